if(NOT ORVA9_BUILD_BENCHMARKS)
    return()
endif()
find_package(benchmark REQUIRED)

# The main every benchmark binary links (bench/support/BenchMain.cpp).
add_library(orva_bench_main STATIC "${PROJECT_SOURCE_DIR}/bench/support/BenchMain.cpp")
target_include_directories(orva_bench_main PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(orva_bench_main PUBLIC orva_plugin_code benchmark::benchmark PRIVATE orva_headless)

file(GLOB ORVA9_BENCH_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/*.cmake")
foreach(f IN LISTS ORVA9_BENCH_FILES)
    include("${f}")
endforeach()
