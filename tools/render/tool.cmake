# orva9-render: renders audio files offline through the built ORVA9.vst3,
# hosted like a DAW hosts it (orva_host_juce). orva_render_host holds the
# hosting and file code, shared with the plot generator.

add_library(orva_render_host STATIC
    "${CMAKE_CURRENT_LIST_DIR}/OrvaHost.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/RenderFiles.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Float64Wav.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PanelLimits.cpp")
target_include_directories(orva_render_host PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
# The program and parameter tables, for the panel limits the renderer warns
# about and the parameters it finds in the module.
target_include_directories(orva_render_host PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(orva_render_host PUBLIC orva_host orva_headless)

add_executable(orva9-render "${CMAKE_CURRENT_LIST_DIR}/Main.cpp")
target_link_libraries(orva9-render PRIVATE orva_render_host)
# The module of this build, used when none is installed and none is named.
target_compile_definitions(orva9-render PRIVATE
    ORVA9_BUILD_VST3_BUNDLE="${ORVA9_VST3_BUNDLE}"
    ORVA9_VERSION="${PROJECT_VERSION}")
add_dependencies(orva9-render ORVA9_VST3)
