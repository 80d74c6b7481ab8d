# snapshot: renders the editor for a given panel state straight into a PNG,
# without a window (for reviewing the look and for the pixel tests).
add_executable(orva_snapshot "${CMAKE_CURRENT_LIST_DIR}/Snapshot.cpp")
target_link_libraries(orva_snapshot PRIVATE orva_plugin_code)
set_target_properties(orva_snapshot PROPERTIES OUTPUT_NAME snapshot
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
