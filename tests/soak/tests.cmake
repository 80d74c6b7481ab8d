# The soak test: every program and rate under a hostile host. It replaces the
# allocator entry points with counting ones, so it is a binary of its own.
orva_add_gtest(orva_soak_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/SoakTest.cpp"
    LIBS orva_test_main
    LABELS soak
    # Nothing here opens a window: a display name that no server answers keeps
    # the framework from attaching to some X server at :0.
    ENVIRONMENT "DISPLAY=:65000")
