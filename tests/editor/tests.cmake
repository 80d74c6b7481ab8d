file(GLOB ORVA9_EDITOR_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
orva_add_gtest(orva_editor_tests
    SOURCES ${ORVA9_EDITOR_TEST_SOURCES}
    LIBS orva_test_main
    LABELS editor)
