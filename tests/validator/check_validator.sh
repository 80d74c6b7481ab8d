#!/usr/bin/env bash
# Steinberg's VST3 validator (the SDK's own host test suite, extensive mode)
# on an ORVA9.vst3 bundle. Fails on any failed test, a crash, a missing
# summary, or any warning or error that is not listed below with its reason.
#
#   check_validator.sh <validator> <ORVA9.vst3>
#
# ORVA9_TARGET_EMULATOR, when set, is put in front of the validator (qemu for
# the arm64 build's validator and module).
set -uo pipefail
validator="$1"
bundle="$2"

if [ ! -x "$validator" ]; then
    echo "VST3 validator not found at $validator: run scripts/setup"
    exit 1
fi
[ -d "$bundle" ] || { echo "missing VST3 bundle $bundle"; exit 1; }

# Messages the validator prints that come from JUCE's VST3 wrapper and that
# ORVA9 keeps on purpose: "<pattern>|<why it stays>".
KNOWN=(
    "^Warning: The module contains a moduleinfo.json file and the module factory exports a IPluginCompatibility class. The moduleinfo.json one is preferred.$|JUCE's wrapper always registers the Plugin Compatibility class (the third class hosts see; it declares no replaced plug-in), and the bundle carries the moduleinfo.json that JUCE generates from the same factory, which hosts read without loading the module. The validator warns whenever both exist; its check of the class's compatibility JSON itself passes."
)

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
${ORVA9_TARGET_EMULATOR:-} "$validator" -e "$bundle" >"$log" 2>&1
status=$?

fail=0
if [ $status -ge 128 ]; then
    echo "the validator was killed by signal $((status - 128))"; fail=1
elif [ $status -ne 0 ]; then
    echo "the validator exited with status $status"; fail=1
fi

summary="$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed$' "$log")"
if [ "$(grep -c . <<<"$summary")" -ne 1 ]; then
    echo "no single 'Result: N tests passed, M tests failed' line in the validator's output"; fail=1
else
    echo "$summary"
    read -r passed failed < <(sed -E 's/^Result: ([0-9]+) tests passed, ([0-9]+) tests failed$/\1 \2/' <<<"$summary")
    [ "$failed" -eq 0 ] || { echo "$failed validator tests failed"; fail=1; }
    [ "$passed" -gt 0 ] || { echo "the validator ran no test"; fail=1; }
    succeeded="$(grep -c '^\[Succeeded\]$' "$log")"
    [ "$succeeded" -eq "$passed" ] || { echo "$succeeded tests report success, the summary says $passed"; fail=1; }
fi
grep -q '^TestSuite : ORVA9$' "$log" || { echo "the validator did not test the ORVA9 audio component"; fail=1; }
if grep -q 'Failed\]$' "$log"; then
    echo "failed tests:"; grep -B1 'Failed\]$' "$log" | grep '^\[' | grep -v 'Failed\]$'; fail=1
fi

# Every warning or error line must be a known one.
while IFS= read -r line; do
    known=0
    for entry in "${KNOWN[@]}"; do
        if grep -Eq -- "${entry%%|*}" <<<"$line"; then
            echo "known: $line"
            echo "  why: ${entry#*|}"
            known=1
            break
        fi
    done
    [ $known -eq 1 ] || { echo "unexpected: $line"; fail=1; }
done < <(grep -Ei '^(warning|error)|failed to teardown|invalid module|could not' "$log")

if [ $fail -ne 0 ]; then
    echo "---- validator output (last 80 lines) ----"
    tail -n 80 "$log"
fi
exit $fail
