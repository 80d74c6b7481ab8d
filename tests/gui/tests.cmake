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

# The LV2 editor in jalv.gtk3 under Xvfb, resized with its corner grip by real
# pointer drags: window sizes, the size hints the host reads, no GTK warning
# of a natural size below the minimum; screenshots land in <build>/gui-check-lv2.
# Skipped (exit 77) where Xvfb, xdotool, xwininfo, xprop, import, jalv.gtk3 or
# JACK is missing.
if(TARGET ORVA9_LV2)
    add_test(NAME orva_lv2_editor_resize
        COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/lv2_resize_jalv.sh"
                "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>" "${CMAKE_BINARY_DIR}/gui-check-lv2")
    set_tests_properties(orva_lv2_editor_resize PROPERTIES
        LABELS gui
        SKIP_RETURN_CODE 77
        TIMEOUT 120
        RUN_SERIAL TRUE
        ENVIRONMENT "${ORVA9_TEST_ENV}")
endif()
