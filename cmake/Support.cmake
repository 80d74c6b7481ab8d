# Small pieces shared by the tests, benchmarks and tools.

# keepJuceHeadless(): for programs that must not attach to an X server.
add_library(orva_headless INTERFACE)
target_include_directories(orva_headless INTERFACE "${PROJECT_SOURCE_DIR}/tools/common")
