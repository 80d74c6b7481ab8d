# The effects engine: plain C++ value types, no JUCE, so DSP tests and the
# engine benchmark build in seconds.

file(GLOB ORVA9_ENGINE_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/engine/*.cpp")

add_library(orva_engine STATIC ${ORVA9_ENGINE_SOURCES})
target_include_directories(orva_engine PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(orva_engine
    PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
