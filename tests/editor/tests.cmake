file(GLOB ORVA9_EDITOR_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
orva_add_gtest(orva_editor_tests
    SOURCES ${ORVA9_EDITOR_TEST_SOURCES}
    LIBS orva_test_main
    LABELS editor
    # The editor tests open no window; a display name that no X server answers keeps
    # JUCE headless (otherwise it attaches to :0, e.g. the GUI check's Xvfb).
    ENVIRONMENT "DISPLAY=:65000")
target_compile_definitions(orva_editor_tests PRIVATE ORVA9_DOCS_DIR="${PROJECT_SOURCE_DIR}/docs")
