# Engine tests: the DSP alone (fast to build), and the block frame around it,
# which needs a processor.
include("${CMAKE_CURRENT_LIST_DIR}/EngineTestSources.cmake")
orva_add_gtest(orva_engine_tests
    SOURCES ${ORVA9_ENGINE_TEST_SOURCES}
    LIBS orva_engine GTest::gtest GTest::gtest_main
    LABELS engine)
target_include_directories(orva_engine_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(orva_engine_tests PRIVATE ORVA9_ENGINE_REFERENCE="${ORVA9_ENGINE_REFERENCE_FILE}")

# Records fixtures/engine-reference.bin again; run by hand on x86-64 when the
# sound is meant to change.
add_executable(orva_engine_reference_writer "${CMAKE_CURRENT_LIST_DIR}/ReferenceWriter.cpp")
target_link_libraries(orva_engine_reference_writer PRIVATE orva_engine)
target_include_directories(orva_engine_reference_writer PRIVATE "${PROJECT_SOURCE_DIR}/tests")

orva_add_gtest(orva_frame_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/BlockFrameTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/ProgramControlsTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/RobustnessTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/GoldenOutputTest.cpp"
    LIBS orva_test_main
    LABELS engine)

# The AVX2 kernels share no compiled function with the baseline.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT ORVA9_ENGINE_SCALAR_ONLY AND CMAKE_NM)
    add_test(NAME orva_engine_avx2_symbols
             COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DOBJECTS=$<TARGET_OBJECTS:orva_engine>" -P "${CMAKE_CURRENT_LIST_DIR}/Avx2Symbols.cmake")
    set_tests_properties(orva_engine_avx2_symbols PROPERTIES LABELS engine)
endif()
