# orva_artwork: renders resources/panel_bg.png, toggle_on.png and toggle_off.png.
# Not part of the plug-in build: the PNGs are committed, the plug-in embeds them.
# Regenerate with: build/release/orva_artwork resources
add_executable(orva_artwork
    "${CMAKE_CURRENT_LIST_DIR}/ArtworkMain.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ArtKit.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PanelArt.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ToggleArt.cpp")
target_include_directories(orva_artwork PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(orva_artwork PRIVATE orva_plugin_code)
