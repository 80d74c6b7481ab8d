# orva9-plots: impulse-response and energy-decay plots of every program,
# rendered through the built ORVA9.vst3. `cmake --build <dir> --target
# orva_plots` regenerates docs/plots (committed, shown in the README).

add_executable(orva9-plots
    "${CMAKE_CURRENT_LIST_DIR}/Main.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Measure.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Plot.cpp")
target_link_libraries(orva9-plots PRIVATE orva_render_host)
# The parameter table, to name the parameters it reads.
target_include_directories(orva9-plots PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(orva9-plots PRIVATE ORVA9_BUILD_VST3_BUNDLE="${ORVA9_VST3_BUNDLE}")
add_dependencies(orva9-plots ORVA9_VST3)

add_custom_target(orva_plots
    COMMAND orva9-plots --plugin "${ORVA9_VST3_BUNDLE}" --out "${PROJECT_SOURCE_DIR}/docs/plots"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Rendering the impulse-response plots into docs/plots"
    VERBATIM)
