# The audio callback under watch: this binary replaces the allocator and the
# mutex lock with counting versions, so it stays a binary of its own.
orva_add_gtest(orva_realtime_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/CountingHooks.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/AudioThreadTest.cpp"
    LIBS orva_test_main
    LABELS realtime)
