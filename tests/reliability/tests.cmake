# Reliability under hostile conditions: three threads at once, hostile host
# calls, the shared stores file, editors opened and closed, instances created
# and destroyed. Runs in the main build and, under the sanitizers, in
# scripts/check. The editor tests need a display: with_display.sh provides a
# private Xvfb when there is none.
file(GLOB ORVA9_RELIABILITY_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
# Each case runs with an X display: the caller's, or a private Xvfb of its own.
orva_add_gtest(orva_reliability_tests
    SOURCES ${ORVA9_RELIABILITY_TEST_SOURCES}
    LIBS orva_test_main Threads::Threads
    LABELS reliability
    LAUNCHER bash "${CMAKE_CURRENT_LIST_DIR}/with_display.sh")
# The framework loads Xlib at run time and unloads it at exit, before the
# leak checker runs: Xlib's process-wide locale cache (built when the first
# window is titled, never freed, still referenced from Xlib's globals) then
# looks leaked. Linking Xlib keeps it loaded to the end, so the leak check
# sees through to real leaks without any suppression.
find_library(ORVA9_XLIB X11)
if(ORVA9_XLIB)
    target_link_libraries(orva_reliability_tests PRIVATE "-Wl,--no-as-needed" "${ORVA9_XLIB}" "-Wl,--as-needed")
endif()
