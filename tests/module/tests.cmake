# Loads the built VST3 module the way a host does: dlopen, ModuleEntry,
# GetPluginFactory, using only the VST3 SDK interface headers inside JUCE.

set(ORVA9_VST3_SDK "${ORVA9_JUCE_DIR}/modules/juce_audio_processors/format_types/VST3_SDK")

orva_add_gtest(orva_module_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/ModuleTest.cpp"
        "${ORVA9_VST3_SDK}/pluginterfaces/base/coreiids.cpp"
        "${ORVA9_VST3_SDK}/pluginterfaces/base/funknown.cpp"
    LIBS GTest::gtest ${CMAKE_DL_LIBS} Threads::Threads
    LABELS module)
target_include_directories(orva_module_tests PRIVATE "${ORVA9_VST3_SDK}" "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(orva_module_tests PRIVATE
    ORVA9_VST3_SO="$<TARGET_FILE:ORVA9_VST3>"
    ORVA9_VERSION="${PROJECT_VERSION}")
add_dependencies(orva_module_tests ORVA9_VST3)

add_test(NAME orva_module_elf
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_elf.sh" "$<TARGET_FILE:ORVA9_VST3>")
set_tests_properties(orva_module_elf PROPERTIES LABELS module)

# The one version number of the project (project() in CMakeLists.txt), as each
# built product reports it.
set(_orva_version_products "vst3=${ORVA9_VST3_BUNDLE}")
if(TARGET ORVA9_LV2)
    list(APPEND _orva_version_products "lv2=$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
endif()
if(ORVA9_BUILD_TOOLS)
    list(APPEND _orva_version_products "render=$<TARGET_FILE:orva9-render>")
endif()
add_test(NAME orva_version
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_version.sh" "${PROJECT_VERSION}" ${_orva_version_products})
set_tests_properties(orva_version PROPERTIES ENVIRONMENT "${ORVA9_TARGET_TEST_ENV}" LABELS module)
