# orva9-demo-signal: the synthesised drum pattern that scripts/build renders
# through a few programs for the demo.
add_executable(orva9-demo-signal "${CMAKE_CURRENT_LIST_DIR}/DemoSignal.cpp")
target_link_libraries(orva9-demo-signal PRIVATE orva_host)
