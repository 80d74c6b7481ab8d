# Locates JUCE 8: either the tree scripts/setup unpacks into third_party/juce,
# or one the user names with -DORVA9_JUCE_DIR=<path>.

set(ORVA9_JUCE_DIR "${PROJECT_SOURCE_DIR}/third_party/juce" CACHE PATH "Path to a JUCE 8 source tree")

if(NOT EXISTS "${ORVA9_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found at ${ORVA9_JUCE_DIR}. Run scripts/setup, or pass -DORVA9_JUCE_DIR=<path to JUCE 8>.")
endif()

file(STRINGS "${ORVA9_JUCE_DIR}/CMakeLists.txt" _orva_juce_project REGEX "^project\\(JUCE VERSION")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" ORVA9_JUCE_VERSION "${_orva_juce_project}")
if(ORVA9_JUCE_VERSION VERSION_LESS 8.0)
    message(FATAL_ERROR "ORVA9 needs JUCE 8; ${ORVA9_JUCE_DIR} holds '${ORVA9_JUCE_VERSION}'")
endif()
message(STATUS "ORVA9: JUCE ${ORVA9_JUCE_VERSION} from ${ORVA9_JUCE_DIR}")

add_subdirectory("${ORVA9_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Debian's JUCE source package strips the bundled zlib, libpng and libjpeg:
# its juce_core links "z" and every JUCE target links libpng and libjpeg found
# through pkg-config, all as shared libraries. A plug-in should need as little
# as possible on the user's machine, so the static archives of libpng and
# libjpeg replace the shared libraries wherever they can go into a shared
# object (Debian's amd64 archives are not position-independent and stay
# shared; its arm64 libjpeg.a is). zlib always stays the system's: a Debian
# package must not carry a copy of its own (lintian's embedded-library error),
# and the arm64 libz.a would otherwise go in. Plugin.cmake hides the symbols
# of what is linked statically.
if(EXISTS "${ORVA9_JUCE_DIR}/debian/patches/series" AND UNIX AND NOT APPLE)
    set(ORVA9_JUCE_IS_DEBIAN ON)
    include(CheckCSourceCompiles)

    # An archive can be linked into a shared object only if it was built as
    # position-independent code: try it.
    function(orva_static_archive_usable out archive symbol)
        set(CMAKE_REQUIRED_LINK_OPTIONS "-shared;-fPIC")
        set(CMAKE_REQUIRED_LIBRARIES "${archive};m")
        set(CMAKE_REQUIRED_QUIET ON)
        check_c_source_compiles("extern char ${symbol}(); char orva_probe(void) { return ${symbol}(); } int main(void) { return 0; }" ${out})
    endfunction()

    set(_orva_img_libs "")
    set(ORVA9_LINK_Z z)
    foreach(entry "PNG;libpng16.a;png_create_read_struct;png16" "JPEG;libjpeg.a;jpeg_CreateDecompress;jpeg")
        list(GET entry 0 key)
        list(GET entry 1 archive_name)
        list(GET entry 2 symbol)
        list(GET entry 3 shared_name)
        find_library(ORVA9_STATIC_${key} NAMES ${archive_name})
        set(ORVA9_STATIC_${key}_OK OFF)
        if(ORVA9_STATIC_${key})
            orva_static_archive_usable(ORVA9_STATIC_${key}_PIC "${ORVA9_STATIC_${key}}" ${symbol})
            if(ORVA9_STATIC_${key}_PIC)
                set(ORVA9_STATIC_${key}_OK ON)
            endif()
        endif()
        if(ORVA9_STATIC_${key}_OK)
            set(ORVA9_LINK_${key} "${ORVA9_STATIC_${key}}")
            message(STATUS "ORVA9: ${archive_name} linked statically")
        else()
            set(ORVA9_LINK_${key} ${shared_name})
            message(STATUS "ORVA9: ${archive_name} cannot go into a shared object; linking lib${shared_name}.so")
        endif()
    endforeach()

    if(TARGET pkgconfig_JUCE_IMG_LINUX_DEPS)
        set_target_properties(pkgconfig_JUCE_IMG_LINUX_DEPS PROPERTIES
            INTERFACE_LINK_LIBRARIES "${ORVA9_LINK_PNG};${ORVA9_LINK_JPEG};${ORVA9_LINK_Z};m")
    endif()
    get_target_property(_orva_core_libs juce_core INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM _orva_core_libs REPLACE "^z$" "${ORVA9_LINK_Z}")
    set_target_properties(juce_core PROPERTIES INTERFACE_LINK_LIBRARIES "${_orva_core_libs}")
endif()

# Same for the audio formats module, used only by tools that read and write
# audio files (the plug-in itself does not).
set(ORVA9_JUCE_AUDIO_FORMAT_LIBS "")
if(ORVA9_JUCE_IS_DEBIAN)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ORVA9_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    set(ORVA9_JUCE_AUDIO_FORMAT_LIBS PkgConfig::ORVA9_CODECS)
endif()
