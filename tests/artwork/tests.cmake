# The embedded panel pictures: resource table, PNG formats, where the controls
# sit in the artwork, and that the generator reproduces the committed files.
if(NOT TARGET orva_binary_data)
    return()
endif()

orva_add_gtest(orva_artwork_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/ResourceTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/PanelGeometryTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/ToggleImageTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/RegenerateTest.cpp"
    LIBS orva_test_main
    LABELS artwork)
target_compile_definitions(orva_artwork_tests PRIVATE
    ORVA9_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")

# The generator is defined later (tools come after tests); the generator
# expression and the dependency are resolved at generation time.
if(ORVA9_BUILD_TOOLS)
    target_compile_definitions(orva_artwork_tests PRIVATE ORVA9_ARTWORK_TOOL="$<TARGET_FILE:orva_artwork>")
    add_dependencies(orva_artwork_tests orva_artwork)
endif()
