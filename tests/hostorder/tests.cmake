# Host-order tests: a VST3 host of our own on the raw VST3 API and the SDK's
# hosting classes, modelled on Ardour 7's VST3 host, replays a real host's
# order of calls on the built ORVA9.vst3 from a UI thread that is not the
# plug-in's message thread, an audio thread and the plug-in's own thread.
# JUCE's VST3 hosting (tests/host) calls the plug-in from the thread JUCE
# takes for its message thread and cannot show these faults.
#
# The SDK's hosting classes come from the validator build of scripts/setup
# (its static libraries), plus the module loader for Linux, which that build
# compiles into the validator itself. ORVA9_HOSTORDER_BUNDLE in the
# environment runs the tests against another build of the bundle.

set(ORVA9_VST3SDK_DIR "${PROJECT_SOURCE_DIR}/third_party/vst3sdk")
set(ORVA9_VST3SDK_LIB_DIR "${PROJECT_SOURCE_DIR}/third_party/vst3sdk-build/lib/Release")

if(EXISTS "${ORVA9_VST3SDK_LIB_DIR}/libsdk_hosting.a")
    file(GLOB ORVA9_HOSTORDER_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
    orva_add_gtest(orva_hostorder_tests
        SOURCES ${ORVA9_HOSTORDER_SOURCES}
            "${ORVA9_VST3SDK_DIR}/public.sdk/source/vst/hosting/module_linux.cpp"
        LIBS
            "${ORVA9_VST3SDK_LIB_DIR}/libsdk_hosting.a"
            "${ORVA9_VST3SDK_LIB_DIR}/libsdk_common.a"
            "${ORVA9_VST3SDK_LIB_DIR}/libbase.a"
            "${ORVA9_VST3SDK_LIB_DIR}/libpluginterfaces.a"
            GTest::gtest Threads::Threads ${CMAKE_DL_LIBS}
        LABELS host)
    # The plug-in's plain headers (parameter IDs, the program table) and the
    # 1.0.0 fixtures' table are read, never its code.
    target_include_directories(orva_hostorder_tests PRIVATE
        "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/source" "${ORVA9_VST3SDK_DIR}")
    # The SDK's own definitions for a release build, as its libraries were built.
    target_compile_definitions(orva_hostorder_tests PRIVATE RELEASE=1 SMTG_RENAME_ASSERT=1
        ORVA9_VST3_BUNDLE="${ORVA9_VST3_BUNDLE}"
        ORVA9_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    target_compile_options(orva_hostorder_tests PRIVATE -Wall -Wextra -Wno-multichar)
    set_source_files_properties("${ORVA9_VST3SDK_DIR}/public.sdk/source/vst/hosting/module_linux.cpp"
        PROPERTIES COMPILE_OPTIONS "-w")
    add_dependencies(orva_hostorder_tests ORVA9_VST3)
else()
    message(STATUS "Host-order tests left out: no VST3 SDK hosting libraries in ${ORVA9_VST3SDK_LIB_DIR} (scripts/setup builds them)")
endif()
