# The editor in a real X window under Xvfb, operated with real X input events
# (xdotool), checked against the processor's state; screenshots land in
# <build>/gui-check. Skipped (exit 77) where Xvfb, xdotool or import is missing.
if(ORVA9_BUILD_TOOLS)
    add_test(NAME orva_gui_check
        COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/gui_check.sh" "$<TARGET_FILE:orva_guihost>" "${CMAKE_BINARY_DIR}/gui-check")
    set_tests_properties(orva_gui_check PROPERTIES
        LABELS gui
        SKIP_RETURN_CODE 77
        TIMEOUT 180
        RUN_SERIAL TRUE
        ENVIRONMENT "${ORVA9_TEST_ENV}")
endif()
