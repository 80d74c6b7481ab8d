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

add_library(orva_test_main STATIC "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
target_include_directories(orva_test_main PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(orva_test_main PUBLIC orva_plugin_code GTest::gtest)

# orva_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...])
function(orva_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ORVA9_TEST_ENV}" LABELS "${ARG_LABELS}")
endfunction()

file(GLOB ORVA9_TEST_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*/tests.cmake")
foreach(f IN LISTS ORVA9_TEST_FILES)
    include("${f}")
endforeach()
