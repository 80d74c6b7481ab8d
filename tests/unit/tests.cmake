file(GLOB ORVA9_UNIT_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
orva_add_gtest(orva_unit_tests
    SOURCES ${ORVA9_UNIT_TEST_SOURCES}
    LIBS orva_test_main
    LABELS unit)
