# Amends the Turtle files that JUCE's LV2 helper writes into the bundle, run
# right after the helper on every link of ORVA9_LV2:
#   cmake -DBUNDLE=<path to ORVA9.lv2> -DURI=<plug-in URI> -P Lv2Metadata.cmake
#
# What the helper writes cannot be set through JUCE's options; this step puts
# the plug-in in the reverb class, gives it its licence, leaves out the empty
# mailbox and corrects what lv2_validate refuses. Every change looks for the
# helper's exact text and stops the build when it is missing, so a JUCE update
# that writes something else is noticed instead of shipping a half-amended
# bundle. A second run over amended files changes nothing.

if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "Lv2Metadata: BUNDLE=${BUNDLE} is not a bundle folder")
endif()
if(NOT URI)
    message(FATAL_ERROR "Lv2Metadata: no URI given")
endif()
set(uri "${URI}")

# amend(<text variable> <file name> <what the helper wrote> <what we want>)
function(amend text_var file from to)
    set(text "${${text_var}}")
    string(FIND "${text}" "${from}" found)
    if(found GREATER_EQUAL 0)
        string(REPLACE "${from}" "${to}" text "${text}")
    else()
        string(FIND "${text}" "${to}" done)
        if(done LESS 0)
            message(FATAL_ERROR "Lv2Metadata: ${file} no longer holds:\n${from}")
        endif()
    endif()
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

#-------------------------------------------------------------------------------
# dsp.ttl: the plug-in itself
file(READ "${BUNDLE}/dsp.ttl" dsp)
set(dsp_before "${dsp}")

# A reverb, and a DOAP project: doap:maintainer, doap:release and
# doap:license describe a project.
amend(dsp dsp.ttl
    "\ta lv2:Plugin ;\n"
    "\ta lv2:Plugin , lv2:ReverbPlugin , doap:Project ;\n\tdoap:license <https://spdx.org/licenses/AGPL-3.0-or-later> ;\n")

# The maker has no public e-mail address: no mailbox rather than an empty one
# (which hosts read as a relative file path).
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp "${dsp}")

# The parameters must be control ports, whose values hosts keep (Ardour 7
# reads a property's value only from what it set itself). JUCE's own wrapper
# offers them as properties; patches/juce/04-lv2-parameters-as-control-ports.patch
# makes them ports.
string(FIND "${dsp}" "patch:writable" has_properties)
if(has_properties GREATER_EQUAL 0)
    message(FATAL_ERROR "Lv2Metadata: dsp.ttl offers the parameters as properties; the JUCE tree lacks "
                        "patches/juce/04-lv2-parameters-as-control-ports.patch (scripts/setup applies it)")
endif()

string(FIND "${dsp}" "doap:license" has_licence)
string(FIND "${dsp}" "foaf:mbox <>" has_empty_mbox)
if(has_licence LESS 0 OR has_empty_mbox GREATER_EQUAL 0)
    message(FATAL_ERROR "Lv2Metadata: dsp.ttl was not amended as expected")
endif()
if(NOT dsp STREQUAL dsp_before)
    file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")
endif()

#-------------------------------------------------------------------------------
# manifest.ttl: the presets' state key is a property the bundle defines, so
# that a host (and lv2_validate) knows what <...:Program> means.
file(READ "${BUNDLE}/manifest.ttl" manifest)
set(manifest_before "${manifest}")

amend(manifest manifest.ttl
    "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n<${uri}>\n"
    "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n<${uri}:Program>\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;\n\trdfs:comment \"Index of the factory program that a preset loads, 0 to 17.\" ;\n\trdfs:range xsd:int .\n\n<${uri}>\n")

if(NOT manifest STREQUAL manifest_before)
    file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
endif()

#-------------------------------------------------------------------------------
# ui.ttl: ui:noUserResize is a feature, not extension data (and the editor is
# resizable, so it is not declared at all); opts:interface is extension data,
# not a feature.
if(EXISTS "${BUNDLE}/ui.ttl")
    file(READ "${BUNDLE}/ui.ttl" ui)
    set(ui_before "${ui}")

    amend(ui ui.ttl "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n" "\t\topts:interface ,\n\t\tui:resize ;\n")
    amend(ui ui.ttl "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;\n"
                    "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:options ;\n")

    if(NOT ui STREQUAL ui_before)
        file(WRITE "${BUNDLE}/ui.ttl" "${ui}")
    endif()
endif()
