# The effects engine: plain C++ value types, no JUCE, so DSP tests and the
# engine benchmark build in seconds. Also included on its own by the engine's
# portability project (tests/portability), which has no JUCE.

set(ORVA9_ENGINE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
file(GLOB ORVA9_ENGINE_SOURCES CONFIGURE_DEPENDS "${ORVA9_ENGINE_ROOT}/source/engine/*.cpp" "${ORVA9_ENGINE_ROOT}/source/engine/simd/*.cpp")

# The engine without its vector code (every kernel on the scalar lane type),
# to prove the build for processors it has no vector code for.
option(ORVA9_ENGINE_SCALAR_ONLY "Build the engine without vector code" OFF)

add_library(orva_engine STATIC ${ORVA9_ENGINE_SOURCES})
target_include_directories(orva_engine PUBLIC "${ORVA9_ENGINE_ROOT}/source")
target_compile_definitions(orva_engine PUBLIC ORVA_SCALAR_ONLY=$<BOOL:${ORVA9_ENGINE_SCALAR_ONLY}>)

# Floating point pinned: no compiler may fuse a * b + c into one rounding
# where the processor has FMA (aarch64 always has it), so every build does
# the arithmetic written. Public, since the engine's inline primitives are
# compiled into its users as well. MSVC's default /fp:precise holds already;
# never fast-math.
target_compile_options(orva_engine PUBLIC $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-ffp-contract=off>)

# GCC notes at each function that takes a 256-bit vector by value that the
# calling convention for it changed in GCC 4.6. Those functions are the AVX2
# lane type's, always inlined into the AVX2 kernels and never called across
# objects, so the note says nothing about the engine; it is silenced for the
# one file that builds them (a pragma there does not reach it).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties("${ORVA9_ENGINE_ROOT}/source/engine/simd/KernelsAvx2.cpp" PROPERTIES COMPILE_OPTIONS -Wno-psabi)
endif()

if(TARGET juce::juce_recommended_config_flags)
    target_link_libraries(orva_engine
        PRIVATE
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
else()
    # Built without JUCE: the same optimisation as JUCE's release flags.
    target_compile_options(orva_engine PRIVATE $<$<CONFIG:Release>:-O3> -Wall -Wextra -Wshadow)
endif()
