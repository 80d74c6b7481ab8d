#!/usr/bin/env bash
# The project's one version number, as every built product reports it: the
# VST3 bundle's moduleinfo.json, the LV2 bundle's dsp.ttl and
# `orva9-render --version`. The VST3 factory's class versions are checked by
# orva_module_tests, the packages' by scripts/test-packages.
#
#   check_version.sh <version> [vst3=<ORVA9.vst3>] [lv2=<ORVA9.lv2>] [render=<orva9-render>]
#
# ORVA9_TARGET_EMULATOR, when set, is put in front of orva9-render (qemu for
# the arm64 build).
set -euo pipefail
version="$1"; shift
fail=0
checked=0

[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "not a version: '$version'"; exit 1; }
minor="${BASH_REMATCH[2]}"
micro="${BASH_REMATCH[3]}"

expect() { # <what> <found>
    checked=$((checked + 1))
    if [ "$2" = "$3" ]; then
        echo "$1: $2"
    else
        echo "$1: '$2', expected '$3'"; fail=1
    fi
}

for arg in "$@"; do
    what="${arg%%=*}" path="${arg#*=}"
    case "$what" in
        vst3)
            info="$path/Contents/Resources/moduleinfo.json"
            [ -f "$info" ] || { echo "missing $info"; fail=1; continue; }
            expect "moduleinfo.json Version" "$(sed -n 's/^  "Version": "\(.*\)",$/\1/p' "$info")" "$version"
            expect "moduleinfo.json class versions" "$(sed -n 's/^ *"Version": "\(.*\)",$/\1/p' "$info" | sort -u | tr '\n' ' ')" "$version "
            ;;
        lv2)
            ttl="$path/dsp.ttl"
            [ -f "$ttl" ] || { echo "missing $ttl"; fail=1; continue; }
            expect "LV2 doap:revision" "$(sed -n 's/.*doap:revision "\(.*\)".*/\1/p' "$ttl")" "$version"
            expect "LV2 lv2:minorVersion" "$(sed -n 's/.*lv2:minorVersion \([0-9]*\).*/\1/p' "$ttl")" "$minor"
            expect "LV2 lv2:microVersion" "$(sed -n 's/.*lv2:microVersion \([0-9]*\).*/\1/p' "$ttl")" "$micro"
            ;;
        render)
            expect "orva9-render --version" "$(${ORVA9_TARGET_EMULATOR:-} "$path" --version)" "orva9-render $version"
            ;;
        *) echo "unknown product '$what'"; exit 2 ;;
    esac
done
[ $checked -gt 0 ] || { echo "nothing checked"; exit 1; }
exit $fail
