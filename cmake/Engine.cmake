# The effects engine: plain C++ value types, no JUCE, so DSP tests and the
# engine benchmark build in seconds.

file(GLOB ORVA9_ENGINE_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/engine/*.cpp")

# The engine without its vector code (the plain per-sample form only), to
# prove the build for processors it has no vector code for.
option(ORVA9_ENGINE_SCALAR_ONLY "Build the engine without vector code" OFF)

add_library(orva_engine STATIC ${ORVA9_ENGINE_SOURCES})
target_include_directories(orva_engine PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(orva_engine PUBLIC ORVA_SCALAR_ONLY=$<BOOL:${ORVA9_ENGINE_SCALAR_ONLY}>)
target_link_libraries(orva_engine
    PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
