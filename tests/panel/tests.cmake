file(GLOB ORVA9_PANEL_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
orva_add_gtest(orva_panel_tests
    SOURCES ${ORVA9_PANEL_TEST_SOURCES}
    LIBS orva_test_main
    LABELS panel)
