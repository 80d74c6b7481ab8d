# bench/denormals: the cost of a decaying tail (down through the denormal
# range) against the cost of full-scale noise, per program.
add_executable(orva_bench_denormals "${CMAKE_CURRENT_LIST_DIR}/denormals/DenormalsBench.cpp")
target_link_libraries(orva_bench_denormals PRIVATE orva_bench_main)
set_target_properties(orva_bench_denormals PROPERTIES OUTPUT_NAME denormals
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
