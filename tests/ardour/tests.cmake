# Debian's Ardour 7 driving the built VST3 and LV2 headless (ardour7-lua on
# the Dummy backend), each case in its own Ardour with a private HOME and
# session folders under <build>/ardour-tests/<case>: renders against
# orva9-render, presets (and presets right after the insertion), saved and
# reopened sessions, the Program control, the values the LV2 reports. Skipped (exit 77) where ardour7-lua is missing.

if(NOT ORVA9_BUILD_TOOLS OR NOT TARGET ORVA9_VST3 OR NOT TARGET ORVA9_LV2)
    return()
endif()

set(ORVA9_ARDOUR_ENV
    "ORVA9_VST3=${ORVA9_VST3_BUNDLE}"
    "ORVA9_LV2=$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    "ORVA9_RENDER=$<TARGET_FILE:orva9-render>"
    "ORVA9_DEMO_SIGNAL=$<TARGET_FILE:orva9-demo-signal>"
    "ORVA9_PROGRAMS_H=${PROJECT_SOURCE_DIR}/source/engine/Programs.h"
    "ORVA9_ARDOUR_WORK=${CMAKE_BINARY_DIR}/ardour-tests")

# orva_add_ardour_case(<name> <script> <timeout> [args...]); a case takes
# 5 to 20 s, the timeout leaves room for three repeats of an Ardour run that
# crashed on closing (ardour.sh gives each run 120 s).
function(orva_add_ardour_case name script timeout)
    add_test(NAME orva_ardour_${name}
        COMMAND bash "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script}" ${ARGN})
    set_tests_properties(orva_ardour_${name} PROPERTIES
        LABELS ardour
        TIMEOUT ${timeout}
        SKIP_RETURN_CODE 77
        ENVIRONMENT "${ORVA9_ARDOUR_ENV}")
endfunction()

foreach(format vst3 lv2)
    orva_add_ardour_case(render_${format} render.sh 600 ${format})
    orva_add_ardour_case(presets_${format} presets.sh 600 ${format})
    orva_add_ardour_case(sessions_${format} sessions.sh 600 ${format})
    orva_add_ardour_case(program_${format} program.sh 600 ${format})
    orva_add_ardour_case(insertion_${format} insertion.sh 600 ${format})
endforeach()
orva_add_ardour_case(lv2_values lv2_values.sh 600)
