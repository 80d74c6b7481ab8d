# Reliability under hostile conditions: three threads at once, hostile host
# calls, the shared stores file, editors opened and closed, instances created
# and destroyed. Runs in the main build and, under the sanitizers, in
# scripts/check. The editor tests need a display: with_display.sh provides a
# private Xvfb when there is none.
file(GLOB ORVA9_RELIABILITY_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
add_executable(orva_reliability_tests ${ORVA9_RELIABILITY_TEST_SOURCES})
target_link_libraries(orva_reliability_tests PRIVATE orva_test_main Threads::Threads)
# The framework loads Xlib at run time and unloads it at exit, before the
# leak checker runs: Xlib's process-wide locale cache (built when the first
# window is titled, never freed, still referenced from Xlib's globals) then
# looks leaked. Linking Xlib keeps it loaded to the end, so the leak check
# sees through to real leaks without any suppression.
find_library(ORVA9_XLIB X11)
if(ORVA9_XLIB)
    target_link_libraries(orva_reliability_tests PRIVATE "-Wl,--no-as-needed" "${ORVA9_XLIB}" "-Wl,--as-needed")
endif()
add_test(NAME orva_reliability_tests
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/with_display.sh" $<TARGET_FILE:orva_reliability_tests> --gtest_color=no)
set_tests_properties(orva_reliability_tests PROPERTIES ENVIRONMENT "${ORVA9_TEST_ENV}" LABELS reliability)
