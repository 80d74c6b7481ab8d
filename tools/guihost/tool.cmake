# guihost: a minimal host window around one ORVA9 processor and its editor, for
# the GUI check under Xvfb (tests/gui). It reports the panel state into a file.
add_executable(orva_guihost "${CMAKE_CURRENT_LIST_DIR}/GuiHost.cpp")
target_link_libraries(orva_guihost PRIVATE orva_plugin_code)
set_target_properties(orva_guihost PROPERTIES OUTPUT_NAME guihost
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
