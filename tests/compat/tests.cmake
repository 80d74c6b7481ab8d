# Compatibility with what earlier versions saved: the committed state blocks,
# wrapper states and stores files under tests/fixtures, read back into a fresh
# unit and written again to the same bytes. ORVA9_WRITE_FIXTURES=1 in the
# environment writes the files that are missing there instead (only ever for
# a new fixture; an existing file is never rewritten).

file(GLOB ORVA9_COMPAT_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
orva_add_gtest(orva_compat_tests
    SOURCES ${ORVA9_COMPAT_TEST_SOURCES}
    LIBS orva_test_main
    LABELS compat)
target_compile_definitions(orva_compat_tests PRIVATE ORVA9_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
