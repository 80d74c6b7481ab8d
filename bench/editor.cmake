# bench/editor: the cost of painting the front panel and of an idle refresh tick.
add_executable(orva_bench_editor "${CMAKE_CURRENT_LIST_DIR}/editor/EditorBench.cpp")
target_link_libraries(orva_bench_editor PRIVATE orva_bench_main)
set_target_properties(orva_bench_editor PROPERTIES OUTPUT_NAME editor
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
