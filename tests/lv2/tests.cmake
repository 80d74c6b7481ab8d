# The LV2 plug-in in a host of our own on lilv, the library that jalv and
# Ardour load LV2 plug-ins with: what the host holds of the parameters, and
# that it is what the unit holds (read from the unit's stored state); what a
# host without the plug-in's UI reads of the values with patch:Get.

if(NOT TARGET ORVA9_LV2)
    return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)

orva_add_gtest(orva_lv2_host_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/Lv2Host.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/ParameterValuesTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/PatchGetTest.cpp"
    LIBS PkgConfig::LILV orva_test_main
    LABELS host)
target_include_directories(orva_lv2_host_tests PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(orva_lv2_host_tests PRIVATE
    ORVA9_LV2_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    ORVA9_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
add_dependencies(orva_lv2_host_tests ORVA9_LV2)

# The plug-in's run() under watch, with the counting allocator and mutex lock
# of tests/realtime exported to the module that lilv loads.
orva_add_gtest(orva_lv2_realtime_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/Lv2Host.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/Lv2AudioThreadTest.cpp"
        "${PROJECT_SOURCE_DIR}/tests/realtime/CountingHooks.cpp"
    LIBS PkgConfig::LILV orva_test_main
    LABELS host realtime)
target_include_directories(orva_lv2_realtime_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests/realtime")
target_compile_definitions(orva_lv2_realtime_tests PRIVATE
    ORVA9_LV2_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
set_target_properties(orva_lv2_realtime_tests PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(orva_lv2_realtime_tests ORVA9_LV2)

# The LV2 editor hosted as suil hosts it (an X window of the host's, instance
# access, idle calls), under an Xvfb of its own: the values the unit set itself
# reach the host's ports through it. Skipped where there is no X display.
find_package(X11 REQUIRED)
orva_add_gtest(orva_lv2_editor_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/Lv2Host.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/EditorWritesTest.cpp"
    LIBS PkgConfig::LILV X11::X11 ${CMAKE_DL_LIBS} orva_test_main
    LABELS gui
    LAUNCHER bash "${PROJECT_SOURCE_DIR}/tests/support/with_xvfb.sh")
target_include_directories(orva_lv2_editor_tests PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(orva_lv2_editor_tests PRIVATE
    ORVA9_LV2_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    ORVA9_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
add_dependencies(orva_lv2_editor_tests ORVA9_LV2)
