# The engine tests that need nothing but the engine and GoogleTest: built by
# the main project and by the portability project (tests/portability).
set(ORVA9_ENGINE_TEST_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/PrimitivesTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PreparationTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/UpdateTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ReverbTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PlainFormTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/AlgorithmsTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/WideVectorsTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/LinesKernelTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/BaselineLaneTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/BufferWrapTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ReferenceOutputTest.cpp")
set(ORVA9_ENGINE_REFERENCE_FILE "${CMAKE_CURRENT_LIST_DIR}/fixtures/engine-reference.bin")
