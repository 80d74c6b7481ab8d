# Sourced by the Ardour test cases (tests/ardour/*.sh) as
#   [ardour_period=N] source ardour.sh <case-name>
# Gives the case a private Ardour 7: HOME, configuration and caches in the
# case's own folder (nothing leaks between runs or cases, so cases run in
# parallel), the Dummy backend, the build's VST3 and LV2 and no others on
# Ardour's search paths, the VST3 scan done; then ardour_run (one Lua script
# headless), make_input (the test input as a region) and compare_bounces.
#
# Environment (set by tests.cmake): ORVA9_VST3 and ORVA9_LV2 (the built
# bundles), ORVA9_RENDER, ORVA9_DEMO_SIGNAL, ORVA9_PROGRAMS_H, ORVA9_ARDOUR_WORK.

set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
case_name="$1"

if ! command -v ardour7-lua >/dev/null 2>&1; then
    echo "ardour7-lua is not installed (Debian's ardour package): skipped"
    exit 77
fi
for v in ORVA9_VST3 ORVA9_LV2 ORVA9_RENDER ORVA9_DEMO_SIGNAL ORVA9_PROGRAMS_H ORVA9_ARDOUR_WORK; do
    [ -n "${!v:-}" ] || { echo "$v is not set"; exit 1; }
done
# Debian's ardour keeps its VST3 scanner and libraries here.
ardour_lib=/usr/lib/ardour7
[ -x "$ardour_lib/ardour-vst3-scanner" ] || { echo "$ardour_lib/ardour-vst3-scanner is missing"; exit 1; }

work="$ORVA9_ARDOUR_WORK/$case_name"
rm -rf "$work"
mkdir -p "$work/home/.config/ardour7" "$work/renders"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share"

vst3_dir="$(cd "$(dirname "$ORVA9_VST3")" && pwd)"
lv2_dir="$(cd "$(dirname "$ORVA9_LV2")" && pwd)"
# Ardour lists the Dummy backend only when told to; the build's VST3 folder
# is added to its own (~/.vst3, empty here, and the system folders).
cat >"$XDG_CONFIG_HOME/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$vst3_dir"/>
  </Config>
</Ardour>
EOF
# lilv (Ardour's LV2 loader) reads LV2_PATH instead of its default folders.
export LV2_PATH="$lv2_dir"
# Without its GUI, Ardour takes VST3 plug-ins only from its scan cache, which
# its scanner writes (into XDG_CACHE_HOME).
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -q "$vst3_dir/$(basename "$ORVA9_VST3")" \
    >"$work/vst3-scan.log" 2>&1 || { echo "Ardour's VST3 scanner failed:"; cat "$work/vst3-scan.log"; exit 1; }
# Ardour trusts the cache only if the module is older than it in whole
# seconds; a module built in the same second as the scan would be left out.
module="$(find "$ORVA9_VST3/Contents" -name '*.so' | head -n 1)"
cache="$(find "$XDG_CACHE_HOME/ardour7/vst" -name '*.v3i' | head -n 1)"
[ -n "$module" ] && [ -n "$cache" ] || { echo "Ardour's VST3 scanner wrote no cache for $ORVA9_VST3"; exit 1; }
touch -d "@$(($(stat -c %Y "$module") + 1))" "$cache"

# What the Lua scripts read (lua/orva.lua).
export ORVA9_ARDOUR_LUA="$here/lua" ORVA9_VST3_DIR="$vst3_dir" ORVA9_PROGRAMS_H ORVA9_PARAMS="$work/params.txt"
"$ORVA9_RENDER" --plugin "$ORVA9_VST3" --list-params >"$ORVA9_PARAMS"

# ardour_run <step> <seed-session|-> <session> <script> [args...]
# Runs ardour7-lua on lua/<script> with the session folder (a fresh copy of
# the seed, if there is one) and the arguments. Prints the script's report;
# the bounces it makes are listed in $work/<step>.manifest. A run is complete
# when the script's last line (orva9-done) is out; if Ardour crashes (or
# hangs) after that, while it closes, the step runs again, up to three
# times, and says so.
# Returns 0 when every check passed, 1 when some failed, 2 when the run did
# not complete.
ardour_run() {
    local step="$1" seed="$2" session="$3" script="$4"
    shift 4
    local attempt status log="$work/$step.log"
    for attempt in 1 2 3 4; do
        rm -rf "$session"
        mkdir -p "$(dirname "$session")"
        [ "$seed" = - ] || cp -a "$seed" "$session"
        : >"$work/$step.manifest"
        status=0
        ORVA9_MANIFEST="$work/$step.manifest" timeout 120 ardour7-lua "$here/lua/$script" "$session" "$@" \
            >"$log" 2>&1 || status=$?
        grep -E '^(orva9: |orva9-fail: |\[ERROR\])' "$log" | sed 's/^orva9: /  /; s/^orva9-fail: /FAIL /' || true
        if ! grep -q '^orva9-done:' "$log"; then
            echo "FAIL $step: Ardour stopped before the end of $script (exit status $status); the end of its output:"
            tail -n 25 "$log" | sed 's/^/    /'
            return 2
        fi
        [ "$status" -ne 0 ] || break
        local how="crashed on closing (exit status $status)"
        [ "$status" -ne 124 ] || how="did not close within 120 s"
        if [ "$attempt" -eq 4 ]; then
            echo "FAIL $step: Ardour $how four times in a row"
            return 2
        fi
        echo "Ardour $how after $script completed; running $step again (repeat $attempt of 3)"
    done
    grep -q '^orva9-done: 0 failures$' "$log" || return 1
}

# make_input <frames>: the first <frames> of the demo drum loop as
# $work/input.wav, and $work/seed/orva9, a session whose "input" track holds
# it as a region.
make_input() {
    local frames="$1" left right
    "$ORVA9_DEMO_SIGNAL" "$work/demo.wav" --bars 1 >/dev/null
    ardour_run make-input - "$work/seed/orva9" make_input.lua "$frames" >/dev/null || {
        echo "FAIL: Ardour could not make the input session:"; cat "$work/make-input.log"; exit 1; }
    IFS=$'\t' read -r left right < <(sed -n 's/^orva9-input: //p' "$work/make-input.log")
    python3 "$here/fill_input.py" "$work/demo.wav" "$frames" "$work/input.wav" "$left" "$right"
    rm -f "$work/seed/orva9/peaks/"*
}

# compare_bounces <step>: the step's bounces against orva9-render.
compare_bounces() {
    python3 "$here/compare_bounces.py" --manifest "$work/$1.manifest" --input "$work/input.wav" \
        --render "$ORVA9_RENDER" --plugin "$ORVA9_VST3" --period "$ORVA9_ARDOUR_PERIOD" --work "$work/renders"
}

# bounce_case <step> <script> <frames> [args...]: the test input (<frames> of
# the drum loop) in a copy of the seed session, lua/<script> run on it, its
# bounces compared with orva9-render; the case's exit status.
bounce_case() {
    local step="$1" script="$2" frames="$3" status=0
    shift 3
    make_input "$frames"
    ardour_run "$step" "$work/seed/orva9" "$work/$step/orva9" "$script" "$@" || status=$?
    [ "$status" -eq 2 ] || compare_bounces "$step" || status=1
    return "$status"
}

# The engine period (lua/orva.lua sets it). Ardour bounces in chunks of
# 8192 samples and re-activates a VST3 whose block size changes; at this
# period a bounce runs the plug-in as the engine does, so an instance lives
# once, from its start to its last bounce, as in one orva9-render run. A case
# that does not bounce may ask for another (ardour_period=N before sourcing).
export ORVA9_ARDOUR_PERIOD="${ardour_period:-8192}"
