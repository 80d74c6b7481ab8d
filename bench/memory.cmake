# bench/memory: the heap memory one instance takes, counted by a replacement
# allocator (the soak test's), at each sample rate.
add_executable(orva_bench_memory
    "${CMAKE_CURRENT_LIST_DIR}/memory/MemoryBench.cpp"
    "${PROJECT_SOURCE_DIR}/tests/soak/AllocationCounter.cpp")
target_include_directories(orva_bench_memory PRIVATE "${PROJECT_SOURCE_DIR}/tests/soak")
target_link_libraries(orva_bench_memory PRIVATE orva_bench_main)
set_target_properties(orva_bench_memory PROPERTIES OUTPUT_NAME memory
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
