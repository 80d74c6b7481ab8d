# The effects engine: plain C++ value types, no JUCE, so DSP tests and the
# engine benchmark build in seconds.

file(GLOB ORVA9_ENGINE_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/engine/*.cpp")

# The engine without its vector code (the plain per-sample form only), to
# prove the build for processors it has no vector code for.
option(ORVA9_ENGINE_SCALAR_ONLY "Build the engine without vector code" OFF)

add_library(orva_engine STATIC ${ORVA9_ENGINE_SOURCES})
target_include_directories(orva_engine PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(orva_engine PUBLIC ORVA_SCALAR_ONLY=$<BOOL:${ORVA9_ENGINE_SCALAR_ONLY}>)
# Floating point pinned: no compiler may fuse a * b + c into one rounding
# where the processor has FMA (aarch64 always has it), so every build does
# the arithmetic written. Public, since the engine's inline primitives are
# compiled into its users as well. MSVC's default /fp:precise holds already;
# never fast-math.
target_compile_options(orva_engine PUBLIC $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-ffp-contract=off>)
target_link_libraries(orva_engine
    PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
