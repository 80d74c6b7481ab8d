# snapshot: renders the editor for a given panel state straight into a PNG,
# without a window (for reviewing the look and for the pixel tests).
add_executable(orva_snapshot "${CMAKE_CURRENT_LIST_DIR}/Snapshot.cpp")
target_link_libraries(orva_snapshot PRIVATE orva_plugin_code orva_headless)
set_target_properties(orva_snapshot PROPERTIES OUTPUT_NAME snapshot
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")

# The tool renders the panel at the two sizes a reviewer looks at; the PNGs stay
# in <build>/snapshots.
if(ORVA9_BUILD_TESTS)
    add_test(NAME orva_snapshot_small
        COMMAND orva_snapshot --out "${CMAKE_BINARY_DIR}/snapshots/program12-1498.png"
                --scale 0.5891424 --program 12 --function 2 --peak 0.5)
    add_test(NAME orva_snapshot_large
        COMMAND orva_snapshot --out "${CMAKE_BINARY_DIR}/snapshots/echo-entry-3813.png"
                --scale 1.5 --program 7 --function 1 --keys 25 --press key:5 --time 1040)
    set_tests_properties(orva_snapshot_small PROPERTIES LABELS tools PASS_REGULAR_EXPRESSION "1498x273"
                         ENVIRONMENT "${ORVA9_TEST_ENV}")
    set_tests_properties(orva_snapshot_large PROPERTIES LABELS tools PASS_REGULAR_EXPRESSION "3813x696"
                         ENVIRONMENT "${ORVA9_TEST_ENV}")
endif()
