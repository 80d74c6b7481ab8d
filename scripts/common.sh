# Shared by scripts/build and scripts/test: where to build and how to
# configure. Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ORVA9_BUILD_DIR:-$ROOT/build/release}"
JOBS="${ORVA9_JOBS:-$(nproc)}"

# ccache keeps compiled objects between clones of the project on this
# machine; paths below the project root are hashed relative to it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orva9/ccache}"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

# Steinberg's VST3 validator, built by scripts/setup.
VST3_VALIDATOR="$ROOT/third_party/vst3sdk-build/bin/Release/validator"

# The arm64 cross build (scripts/test-arm64; scripts/package --arm64): its
# folder, its toolchain, its validator (scripts/setup --arm64 builds it) and
# how its programs run here.
ARM64_BUILD_DIR="${ORVA9_ARM64_BUILD_DIR:-$ROOT/build/arm64}"
ARM64_TOOLCHAIN="$ROOT/cmake/toolchains/aarch64-linux-gnu-multiarch.cmake"
ARM64_VST3_VALIDATOR="$ROOT/third_party/vst3sdk-build-arm64/bin/Release/validator"
ARM64_EMULATOR="qemu-aarch64-static -L /"

ensure_setup() {
    if [ ! -f "$ROOT/third_party/.setup-done" ] || [ ! -f "$ROOT/third_party/juce/CMakeLists.txt" ] \
        || [ ! -x "$VST3_VALIDATOR" ] || [ ! -f "$ROOT/third_party/clap/include/clap/clap.h" ] \
        || ! diff -rq "$ROOT/patches/juce" "$ROOT/third_party/juce/.orva9-patches" >/dev/null 2>&1; then
        "$ROOT/scripts/setup"
    fi
}

ensure_setup_arm64() {
    ensure_setup
    if [ ! -f "$ROOT/third_party/.setup-arm64-done" ] || [ ! -x "$ARM64_VST3_VALIDATOR" ] \
        || ! dpkg --print-foreign-architectures | grep -qx arm64; then
        "$ROOT/scripts/setup" --arm64
    fi
}

configure_arm64() {
    local dir="$1"; shift
    configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$ARM64_TOOLCHAIN" -DORVA9_BUILD_BENCHMARKS=OFF "$@"
}

configure() {
    local dir="$1"; shift
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
    else
        cmake "$dir" "$@" >/dev/null
    fi
}
