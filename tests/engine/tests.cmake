# Engine tests: the DSP alone (fast to build), and the block frame around it,
# which needs a processor.
orva_add_gtest(orva_engine_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/PrimitivesTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/PreparationTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/UpdateTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/ReverbTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/ReverbReferenceTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/AlgorithmsTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/WideVectorsTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/BufferWrapTest.cpp"
    LIBS orva_engine GTest::gtest GTest::gtest_main
    LABELS engine)
target_include_directories(orva_engine_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")

orva_add_gtest(orva_frame_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/BlockFrameTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/RobustnessTest.cpp"
    LIBS orva_test_main
    LABELS engine)
