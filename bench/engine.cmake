# bench/engine: every program of the unit side by side with the framework's
# own reverb (juce::Reverb) on the same stereo noise, built with the
# plug-in's own flags.

add_executable(orva_bench_engine "${CMAKE_CURRENT_LIST_DIR}/engine/EngineBench.cpp")
target_link_libraries(orva_bench_engine PRIVATE
    orva_bench_main
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
set_target_properties(orva_bench_engine PROPERTIES
    OUTPUT_NAME engine
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
