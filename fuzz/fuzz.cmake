# libFuzzer targets for the two readers of outside data (scripts/fuzz builds
# and runs them). ORVA9_BUILD_FUZZERS already instruments every target for
# coverage (cmake/Sanitizers.cmake); the fuzz executables add libFuzzer's main.

if(NOT ORVA9_BUILD_FUZZERS)
    return()
endif()

# orva_add_fuzzer(<target> <source>)
function(orva_add_fuzzer name source)
    add_executable(${name} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE orva_plugin_code)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

orva_add_fuzzer(orva_fuzz_state StateFuzzer.cpp)
orva_add_fuzzer(orva_fuzz_stores StoresFuzzer.cpp)
