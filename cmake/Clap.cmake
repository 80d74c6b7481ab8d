# ORVA9.clap: the CLAP format, from our own wrapper (source/clap_wrapper)
# over the same shared code library as the VST3, LV2 and Standalone builds.
# JUCE 8 has no CLAP wrapper; the API is the CLAP 1.1.6 headers (MIT) that
# scripts/setup unpacks into third_party/clap. The module exports clap_entry
# and nothing else.

option(ORVA9_BUILD_CLAP "Build the CLAP plug-in" ON)
set(ORVA9_CLAP_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/third_party/clap/include" CACHE PATH
    "Folder holding the CLAP 1.1 headers (clap/clap.h)")

if(NOT ORVA9_BUILD_CLAP)
    return()
endif()
if(NOT EXISTS "${ORVA9_CLAP_INCLUDE_DIR}/clap/clap.h")
    message(FATAL_ERROR "CLAP headers not found in ${ORVA9_CLAP_INCLUDE_DIR}. Run scripts/setup, "
                        "or pass -DORVA9_CLAP_INCLUDE_DIR=<folder with clap/clap.h>, or -DORVA9_BUILD_CLAP=OFF.")
endif()

file(GLOB ORVA9_CLAP_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/clap_wrapper/*.cpp")
add_library(ORVA9_CLAP MODULE ${ORVA9_CLAP_SOURCES})
set_target_properties(ORVA9_CLAP PROPERTIES
    OUTPUT_NAME ORVA9
    PREFIX ""
    SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/ORVA9_artefacts/$<CONFIG>/CLAP"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/source/clap_wrapper/exports.map")
target_include_directories(ORVA9_CLAP SYSTEM PRIVATE "${ORVA9_CLAP_INCLUDE_DIR}")
target_compile_definitions(ORVA9_CLAP PRIVATE ORVA9_VERSION="${PROJECT_VERSION}")
target_link_libraries(ORVA9_CLAP PRIVATE
    orva_plugin_code
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
target_link_options(ORVA9_CLAP PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/source/clap_wrapper/exports.map"
    "LINKER:--exclude-libs,ALL"
    "LINKER:--as-needed")
# A sanitizer's runtime lives in the host executable, so only a plain build
# can insist that the module resolves every symbol itself.
if(NOT ORVA9_SANITIZE AND NOT ORVA9_BUILD_FUZZERS)
    target_link_options(ORVA9_CLAP PRIVATE "LINKER:--no-undefined")
endif()

# The built module, for test commands and compile definitions.
set(ORVA9_CLAP_FILE "$<TARGET_FILE:ORVA9_CLAP>")
