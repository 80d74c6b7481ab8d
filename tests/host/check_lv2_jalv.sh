#!/usr/bin/env bash
# The LV2 plug-in in jalv (jalv.gtk3 with its generic controls, on a private
# Xvfb, playing through JACK's dummy driver under a private server name):
# the values that jalv's controls show are the ones the plug-in reports, for
# all 14 parameters, at start and after jalv loads a preset.
set -euo pipefail
bundle="$1"
uri="urn:brackwold:orva9"

if [ -z "${ORVA9_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing"; exit 1; }
    ORVA9_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
for tool in jalv.gtk3 jackd jack_wait stdbuf; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing"; exit 1; }
done

work="$(mktemp -d)"
jack_pid=""
jalv_pid=""
cleanup() {
    [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null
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

# reported <dump>: the last value jalv received for each parameter, as "id value".
reported() {
    awk -v prefix="<$uri:" '
        $1 == "patch:property" { id = $2; sub(prefix, "", id); sub(">", "", id) }
        $1 == "patch:value" && id != "" { v = $2; gsub(/"|\^\^xsd:float/, "", v); last[id] = v; id = "" }
        END { for (k in last) print k, last[k] }' "$1" | sort
}

# run_jalv <name> [jalv options...]: runs jalv until it has heard 14 values or 20 s pass.
run_jalv() {
    local name="$1"; shift
    HOME="$work" stdbuf -oL -eL jalv.gtk3 -g -d "$@" "$uri" >"$work/$name.log" 2>&1 &
    jalv_pid=$!
    for _ in $(seq 1 100); do
        [ "$(reported "$work/$name.log" | wc -l)" -ge 14 ] && break
        kill -0 "$jalv_pid" 2>/dev/null || break
        sleep 0.2
    done
    sleep 0.5
    kill "$jalv_pid" 2>/dev/null || true
    wait "$jalv_pid" 2>/dev/null || true
    jalv_pid=""
}

status=0
# expect <name> <id=value ...>: all 14 were reported, with these values among them.
expect() {
    local name="$1"; shift
    local got; got="$(reported "$work/$name.log")"
    local count; count="$(grep -c . <<<"$got" || true)"
    [ "$count" -eq 14 ] || { echo "$name: jalv heard $count parameter values, not 14"; status=1; }
    for pair in "$@"; do
        local id="${pair%%=*}" want="${pair#*=}"
        local have; have="$(awk -v id="$id" '$1 == id { print $2 }' <<<"$got")"
        awk -v a="$have" -v b="$want" 'BEGIN { exit !(a != "" && (a - b) * (a - b) < 1e-6) }' \
            || { echo "$name: $id is ${have:-not reported}, expected $want"; status=1; }
    done
    echo "$name: $(tr '\n' ' ' <<<"$got")"
}

run_jalv start
expect start program=0 predelay=0 decay=4 low=0 high=-4 predelayB=125 decayB=3 lowB=0 highB=-2 \
             echoside=0 in=7 out=7 mix=100 power=1

# 13 ROOM B1: its load values; the level, mix and power values stay and are told too.
run_jalv preset --preset "$uri:preset13"
expect preset program=12 predelay=5 decay=0.4 low=0 high=-3 in=7 out=7 mix=100 power=1

if [ $status -ne 0 ]; then
    for log in "$work"/*.log; do echo "== $log"; tail -n 40 "$log"; done
fi
exit $status
