#!/usr/bin/env bash
# check_validator.sh must fail on each way a validator run can go wrong, and
# pass a clean run: stand-in validators print a prepared output and exit.
set -uo pipefail
check="$(dirname "${BASH_SOURCE[0]}")/check_validator.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ORVA9.vst3"

clean_run='TestSuite : ORVA9
[Scan Buses]
[Succeeded]
[Process Test]
[Succeeded]
Result: 2 tests passed, 0 tests failed'

# <case name>|<expected check status>|<exit of the stand-in>|<its output>
cases=(
    "clean run|0|0|$clean_run"
    "a failed test|1|255|TestSuite : ORVA9
[Scan Buses]
[Succeeded]
[Process Test]
[XXXXXXX Failed]
Result: 1 tests passed, 1 tests failed"
    "crash after a clean summary|1|SEGV|$clean_run"
    "non-zero exit with a clean summary|1|1|$clean_run"
    "no summary|1|0|TestSuite : ORVA9
[Scan Buses]
[Succeeded]"
    "an unknown warning|1|0|Warning: something nobody has looked at
$clean_run"
    "an error message|1|0|ERROR: Parameter count mismatch
$clean_run"
    "summary disagrees with the tests run|1|0|TestSuite : ORVA9
[Scan Buses]
[Succeeded]
Result: 2 tests passed, 0 tests failed"
    "ORVA9 not tested|1|0|[Scan Buses]
[Succeeded]
Result: 1 tests passed, 0 tests failed"
)

fail=0
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name expected code output <<<"${c%%$'\n'*}"
    rest="${c#*$'\n'}"
    [ "$rest" = "$c" ] && rest="" || output="$output"$'\n'"$rest"
    n=$((n + 1))
    fake="$work/validator-$n"
    printf '%s\n' "$output" >"$work/output-$n"
    if [ "$code" = SEGV ]; then
        printf '#!/usr/bin/env bash\ncat "%s"\nkill -SEGV $$\n' "$work/output-$n" >"$fake"
    else
        printf '#!/usr/bin/env bash\ncat "%s"\nexit %s\n' "$work/output-$n" "$code" >"$fake"
    fi
    chmod +x "$fake"
    bash "$check" "$fake" "$work/ORVA9.vst3" >"$work/check-$n" 2>&1
    got=$?
    [ $got -eq 0 ] || got=1
    if [ "$got" -ne "$expected" ]; then
        echo "FAIL: $name: check exited $got, expected $expected"; sed 's/^/    /' "$work/check-$n"; fail=1
    else
        echo "ok: $name"
    fi
done

# A missing validator is a failure, never a pass.
if bash "$check" "$work/no-such-validator" "$work/ORVA9.vst3" >/dev/null 2>&1; then
    echo "FAIL: a missing validator passed"; fail=1
else
    echo "ok: missing validator"
fi
exit $fail
