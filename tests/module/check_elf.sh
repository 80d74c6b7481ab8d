#!/usr/bin/env bash
# The Linux module as a host's loader sees it: no soname, only the libraries
# it must need, and the three VST3 entry points exported.
set -euo pipefail
so="$1"
fail=0

[ -f "$so" ] || { echo "missing module $so"; exit 1; }
[ -f "$(dirname "$so")/../Resources/moduleinfo.json" ] || { echo "moduleinfo.json missing beside $so"; fail=1; }

dyn="$(readelf -d "$so")"
if grep -q "(SONAME)" <<<"$dyn"; then
    echo "module has a soname:"; grep "(SONAME)" <<<"$dyn"; fail=1
fi

needed="$(grep "(NEEDED)" <<<"$dyn" | sed -E 's/.*\[(.*)\].*/\1/' | sort)"
echo "NEEDED:"; sed 's/^/  /' <<<"$needed"

# The standard C/C++ runtime, FreeType and Fontconfig, plus the image and
# compression libraries that Debian's JUCE takes from the system wherever
# Debian ships their static archives without position-independent code, which
# cannot be linked into a shared object (all three for amd64; libpng for
# arm64, whose libjpeg and zlib archives go into the module). Nothing else
# (no ALSA, no X11, no curl). The dynamic loader is the one of the module's
# processor.
case "$(readelf -h "$so" | sed -n 's/^ *Machine: *//p')" in
    AArch64) loader='ld-linux-aarch64\.so\.1' ;;
    *) loader='ld-linux-x86-64\.so\.2' ;;
esac
allowed='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|'"$loader"'|libfreetype\.so\.6|libfontconfig\.so\.1|libpng16\.so\.16|libjpeg\.so\.62|libz\.so\.1)$'
while read -r lib; do
    [ -n "$lib" ] || continue
    if ! grep -Eq "$allowed" <<<"$lib"; then
        echo "unexpected NEEDED library: $lib"; fail=1
    fi
done <<<"$needed"

exports="$(nm -D --defined-only "$so" | awk '{print $3}')"
for sym in GetPluginFactory ModuleEntry ModuleExit; do
    grep -qx "$sym" <<<"$exports" || { echo "missing export $sym"; fail=1; }
done

# The zlib/libpng/libjpeg linked into the module must not leak out of it.
if grep -Eq '^(png_|jpeg_|inflate|deflate)' <<<"$exports"; then
    echo "module exports image/zlib symbols:"; grep -E '^(png_|jpeg_|inflate|deflate)' <<<"$exports" | head; fail=1
fi

exit $fail
