# Linux packages of the Release build, made by CPack (scripts/package):
#   orva9_<version>_<arch>.deb              system-wide: /usr/lib/vst3, /usr/lib/clap/Brackwold,
#                                           /usr/lib/lv2, /usr/bin, man pages, menu entry, docs
#   orva9-<version>-linux-<processor>.tar.gz  the same for one user, with install.sh
#                                           and uninstall.sh
# for the processor the build is for: amd64 and x86_64 natively, arm64 and
# aarch64 from the arm64 cross build (scripts/test-arm64).
# Each package is an install component of its own ("deb", "tarball");
# packaging/CPackOptions.cmake picks the one of the generator that runs.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT ORVA9_BUILD_TOOLS
   OR NOT TARGET ORVA9_VST3 OR NOT TARGET ORVA9_CLAP OR NOT TARGET ORVA9_LV2 OR NOT TARGET ORVA9_Standalone)
    return()
endif()

# Debian's name for the processor.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(ORVA9_DEB_ARCH amd64)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(ORVA9_DEB_ARCH arm64)
else()
    message(STATUS "ORVA9: no packages for ${CMAKE_SYSTEM_PROCESSOR}")
    return()
endif()

set(ORVA9_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(ORVA9_PACKAGE_OUT "${CMAKE_BINARY_DIR}/packaging")
set(ORVA9_CONTACT "orva9@brackwold.example")
set(ORVA9_HOMEPAGE "https://brackwold.example/orva9")
set(ORVA9_VERSION "${PROJECT_VERSION}")

# The Debian copyright file: the DEP-5 paragraphs with the full text of the
# AGPL from LICENSE, each line indented and blank lines written as " .".
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _orva_license)
# The licence text follows the line of dashes under ORVA9's notice.
string(FIND "${_orva_license}" "\n----" _orva_agpl_start)
if(_orva_agpl_start EQUAL -1)
    message(FATAL_ERROR "LICENSE has no line of dashes before the licence text")
endif()
string(SUBSTRING "${_orva_license}" ${_orva_agpl_start} -1 _orva_agpl)
string(REGEX REPLACE "^\n-+\n+" "" _orva_agpl "${_orva_agpl}")
string(REGEX REPLACE "[ \t]*\n[ \t]*\n" "\n.\n" _orva_agpl "${_orva_agpl}")
string(REGEX REPLACE "[ \t]*\n[ \t]*\n" "\n.\n" _orva_agpl "${_orva_agpl}")
string(REGEX REPLACE "\n+$" "" _orva_agpl "${_orva_agpl}")
string(REGEX REPLACE "\n" "\n " ORVA9_AGPL_TEXT " ${_orva_agpl}")
configure_file("${ORVA9_PACKAGING_DIR}/copyright.in" "${ORVA9_PACKAGE_OUT}/copyright" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

configure_file("${ORVA9_PACKAGING_DIR}/ORVA9.1" "${ORVA9_PACKAGE_OUT}/man/ORVA9.1" @ONLY)
configure_file("${ORVA9_PACKAGING_DIR}/orva9-render.1" "${ORVA9_PACKAGE_OUT}/man/orva9-render.1" @ONLY)

# Compressed as Debian wants them: gzip -9, without name and time stamp.
set(_orva_gzipped "")
foreach(pair "man/ORVA9.1;${ORVA9_PACKAGE_OUT}/man/ORVA9.1"
             "man/orva9-render.1;${ORVA9_PACKAGE_OUT}/man/orva9-render.1"
             "changelog;${ORVA9_PACKAGING_DIR}/changelog")
    list(GET pair 0 name)
    list(GET pair 1 source)
    add_custom_command(OUTPUT "${ORVA9_PACKAGE_OUT}/${name}.gz"
        COMMAND gzip -9nc "${source}" > "${ORVA9_PACKAGE_OUT}/${name}.gz"
        DEPENDS "${source}"
        VERBATIM)
    list(APPEND _orva_gzipped "${ORVA9_PACKAGE_OUT}/${name}.gz")
endforeach()
add_custom_target(orva_package_files ALL DEPENDS ${_orva_gzipped})

set(_orva_vst3 "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(_orva_lv2 "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(_orva_data_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(_orva_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# orva_install_payload(<component> <vst3 folder> <clap folder> <lv2 folder> <bin> <docs>):
# the formats, the programs and the documents. The modules, inside the
# bundles and the CLAP, are data to the system (hosts dlopen them): mode 0644.
function(orva_install_payload component vst3 clap lv2 bin docs)
    foreach(pair "${_orva_vst3}|${vst3}" "${_orva_lv2}|${lv2}")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 bundle)
        list(GET pair 1 destination)
        install(DIRECTORY "${bundle}" DESTINATION "${destination}" COMPONENT ${component}
            FILE_PERMISSIONS ${_orva_data_permissions}
            DIRECTORY_PERMISSIONS ${_orva_dir_permissions})
    endforeach()
    install(FILES "$<TARGET_FILE:ORVA9_CLAP>" DESTINATION "${clap}" COMPONENT ${component}
        PERMISSIONS ${_orva_data_permissions})
    install(PROGRAMS "$<TARGET_FILE:ORVA9_Standalone>" "$<TARGET_FILE:orva9-render>"
        DESTINATION "${bin}" COMPONENT ${component})
    install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${docs}" COMPONENT ${component})
    # The README links into docs/, so the folder keeps its name and layout.
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION "${docs}/docs" COMPONENT ${component}
        FILE_PERMISSIONS ${_orva_data_permissions}
        DIRECTORY_PERMISSIONS ${_orva_dir_permissions}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.svg" PATTERN "*.jpg")
    install(FILES "${ORVA9_PACKAGE_OUT}/copyright" DESTINATION "${docs}" COMPONENT ${component})

    # Symbols and the build's notes stripped as Debian's dh_strip does.
    install(CODE "
        set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        file(GLOB_RECURSE _modules \"\${_root}/${vst3}/ORVA9.vst3/*.so\" \"\${_root}/${lv2}/ORVA9.lv2/*.so\" \"\${_root}/${clap}/ORVA9.clap\")
        list(LENGTH _modules _count)
        if(NOT _count EQUAL 3)
            message(FATAL_ERROR \"expected the VST3, the CLAP and the LV2 module below \${_root}, found: \${_modules}\")
        endif()
        foreach(_f IN LISTS _modules ITEMS \"\${_root}/${bin}/ORVA9\" \"\${_root}/${bin}/orva9-render\")
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note \"\${_f}\"
                RESULT_VARIABLE _failed)
            if(_failed)
                message(FATAL_ERROR \"strip failed on \${_f}\")
            endif()
        endforeach()"
        COMPONENT ${component})
endfunction()

# The Debian package, installed under /usr. The CLAP goes into a folder of
# the maker's own below /usr/lib/clap (hosts search it through): a shared
# object directly below /usr/lib/<folder> is taken by CPack for a system
# library, which would get ldconfig maintainer scripts it has no use for.
orva_install_payload(deb lib/vst3 lib/clap/Brackwold lib/lv2 bin share/doc/orva9)
# ORVA9 is packaged by its makers (a native package): the changelog is changelog.gz.
install(FILES "${ORVA9_PACKAGE_OUT}/changelog.gz" DESTINATION share/doc/orva9 COMPONENT deb)
install(FILES "${ORVA9_PACKAGE_OUT}/man/ORVA9.1.gz" "${ORVA9_PACKAGE_OUT}/man/orva9-render.1.gz"
    DESTINATION share/man/man1 COMPONENT deb)
install(FILES "${ORVA9_PACKAGING_DIR}/orva9.desktop" DESTINATION share/applications COMPONENT deb)
# The menu icon is the data pot's cap, cut from the panel as tools/snapshot
# renders it at scale 1 and reduced to 128 x 128.
install(FILES "${ORVA9_PACKAGING_DIR}/orva9.png" DESTINATION share/icons/hicolor/128x128/apps COMPONENT deb)
# Tags that are particular to one processor's machine code are overridden in
# that processor's package only (lintian-overrides-<arch>, after the common ones).
set(_orva_overrides "${ORVA9_PACKAGING_DIR}/lintian-overrides")
if(EXISTS "${ORVA9_PACKAGING_DIR}/lintian-overrides-${ORVA9_DEB_ARCH}")
    file(READ "${ORVA9_PACKAGING_DIR}/lintian-overrides" _orva_common)
    file(READ "${ORVA9_PACKAGING_DIR}/lintian-overrides-${ORVA9_DEB_ARCH}" _orva_own)
    set(_orva_overrides "${ORVA9_PACKAGE_OUT}/lintian-overrides")
    file(WRITE "${_orva_overrides}" "${_orva_common}${_orva_own}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${ORVA9_PACKAGING_DIR}/lintian-overrides" "${ORVA9_PACKAGING_DIR}/lintian-overrides-${ORVA9_DEB_ARCH}")
endif()
install(FILES "${_orva_overrides}" DESTINATION share/lintian/overrides
    RENAME orva9 COMPONENT deb)

# The tarball: everything in one folder, installed per user by install.sh.
orva_install_payload(tarball "." "." "." bin ".")
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${ORVA9_PACKAGING_DIR}/install-paths.sh"
    DESTINATION "." COMPONENT tarball)
install(PROGRAMS "${ORVA9_PACKAGING_DIR}/install.sh" "${ORVA9_PACKAGING_DIR}/uninstall.sh"
    DESTINATION "." COMPONENT tarball)
install(FILES "${ORVA9_PACKAGE_OUT}/man/ORVA9.1" "${ORVA9_PACKAGE_OUT}/man/orva9-render.1"
    DESTINATION man COMPONENT tarball)
install(FILES "${ORVA9_PACKAGING_DIR}/orva9.desktop" "${ORVA9_PACKAGING_DIR}/orva9.png"
    DESTINATION share COMPONENT tarball)

set(CPACK_PACKAGE_NAME "orva9")
set(CPACK_PACKAGE_VENDOR "Brackwold")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Brackwold <${ORVA9_CONTACT}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVA9_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1980s rack digital reverb as VST3, CLAP, LV2 and Standalone app")
set(CPACK_PACKAGE_DESCRIPTION
"ORVA9 models a rack-mounted digital reverberation unit of the 1980s:
18 factory programs (rooms, halls, plates, ambience, chorus, echo, delay,
reverse, non-linear, image and freeze effects), nine user stores, and an
editor that is a photographic front panel with a keypad, function buttons,
a data pot, level knobs, a power switch and segment displays.

This package holds the VST3 plug-in, the CLAP plug-in, the LV2 plug-in,
the Standalone application (ORVA9) and orva9-render, which renders audio
files offline through the plug-in.")
set(CPACK_PACKAGE_FILE_NAME "orva9-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_orva_dir_permissions})
set(CPACK_STRIP_FILES OFF) # stripped by the install rules above
set(CPACK_PROJECT_CONFIG_FILE "${ORVA9_PACKAGING_DIR}/CPackOptions.cmake")
set(CPACK_ORVA9_BINARY_DIR "${CMAKE_BINARY_DIR}")
set(CPACK_ORVA9_PROJECT "${PROJECT_NAME}")

set(CPACK_DEBIAN_PACKAGE_NAME "orva9")
set(CPACK_DEBIAN_FILE_NAME "orva9_${PROJECT_VERSION}_${ORVA9_DEB_ARCH}.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${ORVA9_DEB_ARCH}")
# A cross build's Depends: dpkg-shlibdeps looks the libraries up for the
# package's architecture (the multiarch arm64 ones), not the build machine's.
if(CMAKE_CROSSCOMPILING)
    set(CPACK_ORVA9_DEB_HOST_ARCH "${ORVA9_DEB_ARCH}")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brackwold <${ORVA9_CONTACT}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVA9_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
