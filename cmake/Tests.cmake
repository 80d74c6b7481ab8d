if(NOT ORVA9_BUILD_TESTS)
    return()
endif()

enable_testing()
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# Every test process gets its own HOME (see tests/support/TestMain.cpp); this
# is a second guard for anything that runs before main().
set(ORVA9_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
set(ORVA9_TEST_ENV "HOME=${ORVA9_TEST_HOME}" "XDG_CONFIG_HOME=${ORVA9_TEST_HOME}/.config")

# A cross build's test programs run under the toolchain's emulator (qemu for
# the arm64 build). The test executables get it in front of them; the shell
# checks that start a built program (the validator, orva9-render) read it
# from ORVA9_TARGET_EMULATOR, which ORVA9_TARGET_TEST_ENV adds to the
# environment above. A native build runs everything directly.
set(ORVA9_TARGET_TEST_ENV ${ORVA9_TEST_ENV})
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " _orva_emulator)
    list(APPEND ORVA9_TARGET_TEST_ENV "ORVA9_TARGET_EMULATOR=${_orva_emulator}")
endif()

add_library(orva_test_main STATIC "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
target_include_directories(orva_test_main PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(orva_test_main PUBLIC orva_plugin_code GTest::gtest)

include(GoogleTest)

# orva_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...]
#                [LAUNCHER command...] [TIMEOUT seconds])
#
# Every test case of the executable is a ctest entry of its own (named
# Suite.Case, or Prefix/Suite.Case/Param), so a failure names the case and
# ctest runs the cases in parallel. The cases are listed when ctest runs
# (DISCOVERY_MODE PRE_TEST), so building never runs a test binary; the list
# is taken again whenever the executable is newer than it. Each case runs
# with the private HOME above plus ENVIRONMENT, through LAUNCHER if given (a
# wrapper command put in front of the executable) and, in a cross build, the
# emulator, within TIMEOUT seconds (default 120).
function(orva_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;LAUNCHER" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})

    # The discovery hands its test properties on as one flat list, which
    # splits a list-valued ENVIRONMENT apart; the variables are set by env(1)
    # in front of the executable instead (the discovery's one way to put a
    # command there), for the listing and for every case alike.
    set(_launch "env;${ORVA9_TEST_ENV};${ARG_ENVIRONMENT};${ARG_LAUNCHER}")
    if(CMAKE_CROSSCOMPILING)
        list(APPEND _launch ${CMAKE_CROSSCOMPILING_EMULATOR})
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${_launch}")
    # One line "name label label...": a list's semicolons would split it.
    # The discovery flattens its properties into one list, which would split
    # several labels apart too, so the cases carry the first label; all of
    # them go into the list that scripts/check reads.
    string(REPLACE ";" " " _labels "${ARG_LABELS}")
    set(_case_label "")
    if(ARG_LABELS)
        list(GET ARG_LABELS 0 _case_label)
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVA9_TEST_EXECUTABLES "${name} ${_labels}")
    gtest_discover_tests(${name}
        EXTRA_ARGS --gtest_color=no
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES NO_PRETTY_TYPES
        PROPERTIES LABELS "${_case_label}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

file(GLOB ORVA9_TEST_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*/tests.cmake")
foreach(f IN LISTS ORVA9_TEST_FILES)
    include("${f}")
endforeach()

# The test executables and their labels, one "name label..." a line, for
# scripts/check to build only those it runs (ctest names the cases, not the
# executables, and lists them only once they are built).
get_property(_orva_test_executables GLOBAL PROPERTY ORVA9_TEST_EXECUTABLES)
list(JOIN _orva_test_executables "\n" _orva_test_executables)
file(WRITE "${CMAKE_BINARY_DIR}/test-executables.txt" "${_orva_test_executables}\n")
