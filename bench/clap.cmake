# bench/clap: the CLAP wrapper's cost per block beside the VST3 wrapper's
# through its host, both on the built modules, in one binary.

if(TARGET ORVA9_CLAP AND TARGET orva_clap_testhost AND ORVA9_BUILD_TOOLS AND TARGET ORVA9_VST3)
    add_executable(orva_bench_clap "${CMAKE_CURRENT_LIST_DIR}/clap/ClapWrapperBench.cpp")
    target_include_directories(orva_bench_clap PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/source")
    target_link_libraries(orva_bench_clap PRIVATE orva_render_host orva_clap_testhost benchmark::benchmark)
    target_compile_definitions(orva_bench_clap PRIVATE ORVA9_VST3_BUNDLE="${ORVA9_VST3_BUNDLE}")
    add_dependencies(orva_bench_clap ORVA9_CLAP ORVA9_VST3)
    set_target_properties(orva_bench_clap PROPERTIES
        OUTPUT_NAME clap
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endif()
