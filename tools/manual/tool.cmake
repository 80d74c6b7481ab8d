# manual_pictures: the manual's pictures of the panel and its table of controls,
# rendered from the editor and the control table. The build target
# manual_pictures regenerates docs/images/*.png and the table in docs/manual.md;
# the test orva_manual_pictures fails when the committed files have drifted.
add_executable(orva_manual_pictures
    "${CMAKE_CURRENT_LIST_DIR}/ManualPictures.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/ArtKit.cpp")
target_include_directories(orva_manual_pictures PRIVATE "${PROJECT_SOURCE_DIR}/tools/artwork" "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(orva_manual_pictures PRIVATE orva_plugin_code orva_headless)
set_target_properties(orva_manual_pictures PROPERTIES OUTPUT_NAME manual_pictures
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")

add_custom_target(manual_pictures
    COMMAND orva_manual_pictures "${PROJECT_SOURCE_DIR}/docs"
    COMMENT "Rendering the manual's pictures and table of controls into docs/"
    VERBATIM)

if(ORVA9_BUILD_TESTS)
    add_test(NAME orva_manual_pictures COMMAND orva_manual_pictures "${PROJECT_SOURCE_DIR}/docs" --check)
    set_tests_properties(orva_manual_pictures PROPERTIES LABELS tools ENVIRONMENT "${ORVA9_TEST_ENV}")
endif()
