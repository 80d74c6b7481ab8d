# orva9-render from the outside: the built binary is run as a user runs it
# and its files, messages and exit codes are checked.

if(NOT ORVA9_BUILD_TOOLS)
    return()
endif()

orva_add_gtest(orva_render_tests
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/RenderTest.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/MeasureTest.cpp"
            "${PROJECT_SOURCE_DIR}/tools/plots/Measure.cpp"
    LIBS orva_host GTest::gtest_main
    LABELS render)
target_include_directories(orva_render_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tools/plots")
target_compile_definitions(orva_render_tests PRIVATE
    ORVA9_RENDER_BIN="$<TARGET_FILE:orva9-render>"
    ORVA9_VST3_BUNDLE="${ORVA9_VST3_BUNDLE}")
add_dependencies(orva_render_tests orva9-render ORVA9_VST3)
