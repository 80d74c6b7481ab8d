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
    ORVA9_VST3_SO="$<TARGET_FILE:ORVA9_VST3>")
add_dependencies(orva_module_tests ORVA9_VST3)

add_test(NAME orva_module_elf
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_elf.sh" "$<TARGET_FILE:ORVA9_VST3>")
set_tests_properties(orva_module_elf PROPERTIES LABELS module)
