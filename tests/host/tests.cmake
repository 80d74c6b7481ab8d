# Host-level tests: a test executable that is a VST3 host of its own (JUCE's
# VST3PluginFormat from orva_host_juce) loads the built ORVA9.vst3 and checks
# what a DAW observes through the wrapper.

file(GLOB ORVA9_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
orva_add_gtest(orva_host_tests
    SOURCES ${ORVA9_HOST_TEST_SOURCES}
    LIBS orva_host orva_headless GTest::gtest
    LABELS host)
# The plug-in's plain headers (the program table) are read, never its code.
target_include_directories(orva_host_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(orva_host_tests PRIVATE ORVA9_VST3_BUNDLE="${ORVA9_VST3_BUNDLE}"
    ORVA9_VERSION="${PROJECT_VERSION}"
    ORVA9_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
add_dependencies(orva_host_tests ORVA9_VST3)

# The other formats built from the same code.
if(TARGET ORVA9_LV2)
    add_test(NAME orva_lv2_bundle
        COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_lv2.sh" "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
    set_tests_properties(orva_lv2_bundle PROPERTIES LABELS host)
    add_test(NAME orva_lv2_validate
        COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_lv2_validate.sh" "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
    set_tests_properties(orva_lv2_validate PROPERTIES LABELS host)
    add_test(NAME orva_lv2_jalv
        COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_lv2_jalv.sh" "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
    set_tests_properties(orva_lv2_jalv PROPERTIES LABELS host TIMEOUT 120)
endif()
if(TARGET ORVA9_Standalone)
    add_test(NAME orva_standalone_window
        COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_standalone.sh" "$<TARGET_FILE:ORVA9_Standalone>")
    set_tests_properties(orva_standalone_window PROPERTIES LABELS host TIMEOUT 120)
    if(CMAKE_CROSSCOMPILING)
        set_tests_properties(orva_standalone_window PROPERTIES ENVIRONMENT "${ORVA9_TARGET_TEST_ENV}")
    endif()
endif()
