# Cross-compiling the whole product for 64-bit ARM Linux (the VST3, LV2,
# CLAP and Standalone builds, orva9-render, the tests that load them, and
# Steinberg's validator) with Debian's g++-aarch64-linux-gnu against Debian's
# arm64 libraries, installed beside the amd64 ones through multiarch
# (scripts/setup --arm64). The compiler and the engine's settings are those of
# aarch64-linux-gnu.cmake; this adds what the system libraries need.
include("${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake")

# The arm64 libraries, headers and CMake packages are in the multiarch folders
# below / (/usr/lib/aarch64-linux-gnu, /usr/include/aarch64-linux-gnu), which
# the cross compiler and linker search already; CMake's searches are rooted
# there too, after the cross runtime in /usr/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
list(APPEND CMAKE_FIND_ROOT_PATH /)

# pkg-config sees only the arm64 .pc files. A program rather than an
# environment variable: JUCE's configure step clears PKG_CONFIG_LIBDIR from
# its environment when it builds juceaide for the host.
set(PKG_CONFIG_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu-pkg-config" CACHE FILEPATH
    "pkg-config for the arm64 libraries")

# Target programs (JUCE's VST3 and LV2 helpers, which load the built module,
# and the tests) run under qemu with the multiarch arm64 C library and its
# loader, the ones the arm64 libraries were built against.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /)
