#!/usr/bin/env bash
# The LV2 plug-in in jalv (the console jalv, playing through JACK's dummy
# driver under a private server name). jalv keeps every parameter in a control
# port of its own, as Ardour does, and its "controls" command prints what it
# holds: all 14 values the unit starts with, and after a preset the program's
# load values with the levels that jalv set before kept.
set -euo pipefail
bundle="$1"
uri="urn:brackwold:orva9"

for tool in jalv jackd jack_wait stdbuf; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing"; exit 1; }
done

work="$(mktemp -d)"
jack_pid=""
cleanup() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export JACK_DEFAULT_SERVER="orva9-jalv-$$"
export LV2_PATH
LV2_PATH="$(cd "$(dirname "$bundle")" && pwd):/usr/lib/lv2"
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || { echo "the JACK dummy server did not start:"; cat "$work/jackd.log"; exit 1; }

# jalv prints every control as it starts and after a preset; "controls"
# prints them again at the end.
{
    sleep 1
    echo "set in_2 5.5"
    echo "set mix 40"
    sleep 0.3
    echo "preset $uri:preset13"
    sleep 0.5
    echo controls
    sleep 0.5
} | HOME="$work" stdbuf -oL -eL timeout 30 jalv "$uri" >"$work/jalv.log" 2>&1 || true

# controls_of first|last: "symbol value" of each control, as jalv printed it first or last.
controls_of() {
    awk -v which="$1" '
        /^(> )*[A-Za-z_][A-Za-z0-9_]* = / {
            line = $0; sub(/^(> )*/, "", line)
            split(line, kv, " = ")
            if (!(kv[1] in first)) first[kv[1]] = kv[2]
            last[kv[1]] = kv[2]
        }
        END { for (k in last) print k, (which == "first" ? first[k] : last[k]) }' "$work/jalv.log" | sort
}

status=0
# expect first|last <symbol=value ...>: jalv printed all 14, with these values.
expect() {
    local section="$1"; shift
    local got; got="$(controls_of "$section")"
    local count; count="$(grep -c . <<<"$got" || true)"
    [ "$count" -eq 14 ] || { echo "$section: jalv printed $count control values, not 14"; status=1; }
    for pair in "$@"; do
        local sym="${pair%%=*}" want="${pair#*=}"
        local have; have="$(awk -v s="$sym" '$1 == s { print $2 }' <<<"$got")"
        awk -v a="$have" -v b="$want" 'BEGIN { exit !(a != "" && (a - b) * (a - b) < 1e-6) }' \
            || { echo "$section: $sym is ${have:-not printed}, expected $want"; status=1; }
    done
    echo "$section: $(tr '\n' ' ' <<<"$got")"
}

expect first program=0 predelay=0 decay=4 low=0 high=-4 predelayB=125 decayB=3 lowB=0 highB=-2 \
             echoside=0 in_2=7 out_2=7 mix=100 power=1

# 13 ROOM B1: its load values; the input level and the mix that jalv set stay.
expect last program=12 predelay=5 decay=0.4 low=0 high=-3 predelayB=125 decayB=3 lowB=0 highB=-2 \
            echoside=0 in_2=5.5 out_2=7 mix=40 power=1

if [ $status -ne 0 ]; then
    echo "== jalv's output"; tail -n 80 "$work/jalv.log"
fi
exit $status
