# Sanitizer and fuzzing configurations. Applied to every target of the build
# (our code and the JUCE modules compiled into it), so this file is included
# before any target is defined.
#   -DORVA9_SANITIZE=address,undefined   or   -DORVA9_SANITIZE=thread
#   -DORVA9_BUILD_FUZZERS=ON             (clang: coverage instrumentation for libFuzzer)

set(ORVA9_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined or thread")
option(ORVA9_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if(ORVA9_SANITIZE)
    add_compile_options(-fsanitize=${ORVA9_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${ORVA9_SANITIZE})
    if(ORVA9_SANITIZE MATCHES "undefined")
        # Every report is fatal. Float-to-integer overflow (a NaN or a huge
        # sample turned into a delay index) is not part of "undefined" and is
        # exactly what hostile input would provoke, so it is added.
        add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=all)
        add_link_options(-fsanitize=float-cast-overflow)
    endif()
    message(STATUS "ORVA9: sanitizers ${ORVA9_SANITIZE}")
endif()

if(ORVA9_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVA9_BUILD_FUZZERS needs clang (libFuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
