# The CLAP format through a host of our own (host/ClapHost.cpp), which loads
# the built ORVA9.clap with dlopen as a DAW does. orva_clap_tests compares it
# with the same processor run in the test process (and runs under the
# sanitizers in scripts/check); orva_clap_vst3_tests (vst3/) compares it with
# the built VST3, hosted as orva9-render hosts it.

if(NOT TARGET ORVA9_CLAP)
    return()
endif()

add_library(orva_clap_testhost STATIC "${CMAKE_CURRENT_LIST_DIR}/host/ClapHost.cpp")
target_include_directories(orva_clap_testhost PUBLIC "${CMAKE_CURRENT_LIST_DIR}/host")
target_include_directories(orva_clap_testhost SYSTEM PUBLIC "${ORVA9_CLAP_INCLUDE_DIR}")
target_compile_definitions(orva_clap_testhost PUBLIC ORVA9_CLAP_FILE="${ORVA9_CLAP_FILE}")
target_link_libraries(orva_clap_testhost PUBLIC ${CMAKE_DL_LIBS} Threads::Threads)

file(GLOB ORVA9_CLAP_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
orva_add_gtest(orva_clap_tests
    SOURCES ${ORVA9_CLAP_TEST_SOURCES}
    LIBS orva_test_main orva_clap_testhost
    LABELS clap)
target_include_directories(orva_clap_tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
target_compile_definitions(orva_clap_tests PRIVATE
    ORVA9_VERSION="${PROJECT_VERSION}"
    ORVA9_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
add_dependencies(orva_clap_tests ORVA9_CLAP)

# Against the VST3, hosted through the renderer's own host code.
if(ORVA9_BUILD_TOOLS AND TARGET ORVA9_VST3)
    file(GLOB ORVA9_CLAP_VST3_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/vst3/*.cpp")
    orva_add_gtest(orva_clap_vst3_tests
        SOURCES ${ORVA9_CLAP_VST3_TEST_SOURCES}
        LIBS orva_render_host orva_clap_testhost GTest::gtest
        LABELS clap host)
    # The plug-in's plain headers (parameter IDs, the program table) are read, never its code.
    target_include_directories(orva_clap_vst3_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/source")
    target_compile_definitions(orva_clap_vst3_tests PRIVATE
        ORVA9_VST3_BUNDLE="${ORVA9_VST3_BUNDLE}"
        ORVA9_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    add_dependencies(orva_clap_vst3_tests ORVA9_CLAP ORVA9_VST3)
    # The parameter test works a knob position out to a plain value as the
    # parameter's range does inside the plug-in, whose code is compiled
    # without fused multiply-adds (Engine.cmake); so is this, or on aarch64,
    # which has them, the value would differ in its last bit.
    target_compile_options(orva_clap_vst3_tests PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-ffp-contract=off>)
endif()

# The panel embedded in a host's X11 window, under a private Xvfb when there
# is no display; the snapshot it is compared with is drawn in this process.
find_library(ORVA9_XLIB X11)
if(ORVA9_XLIB)
    file(GLOB ORVA9_CLAP_GUI_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/gui/*.cpp")
    orva_add_gtest(orva_clap_gui_tests
        SOURCES ${ORVA9_CLAP_GUI_TEST_SOURCES}
        LIBS orva_test_main orva_clap_testhost "${ORVA9_XLIB}"
        LABELS clap gui
        # A screen wider than the panel's largest size: the limits the host is
        # offered are then the editor's own, not the work area's (the editor
        # keeps within the work area; its own tests show that).
        ENVIRONMENT "ORVA9_XVFB_SCREEN=4096x2160x24"
        LAUNCHER bash "${PROJECT_SOURCE_DIR}/tests/reliability/with_display.sh")
    add_dependencies(orva_clap_gui_tests ORVA9_CLAP)
endif()

# The audio thread under watch, with the counting allocator and mutex lock of
# tests/realtime exported to the loaded module.
orva_add_gtest(orva_clap_realtime_tests
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/realtime/ClapAudioThreadTest.cpp" "${PROJECT_SOURCE_DIR}/tests/realtime/CountingHooks.cpp"
    LIBS orva_test_main orva_clap_testhost
    LABELS clap realtime)
target_include_directories(orva_clap_realtime_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests/realtime")
set_target_properties(orva_clap_realtime_tests PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(orva_clap_realtime_tests ORVA9_CLAP)
