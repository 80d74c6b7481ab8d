#!/usr/bin/env bash
# The LV2 editor in jalv.gtk3 under Xvfb, resized with its own corner grip by
# real X pointer drags (xdotool), its window sizes read with xwininfo and the
# size hints that the host reads with xprop:
#   lv2_resize_jalv.sh <ORVA9.lv2> <output folder>
# grown 150 px and shrunk back to the panel's minimum with the grip, the host
# window then shrunk to its own minimum as a user would (which must be the
# panel's minimum, not a size the editor once had), and dragged far past the
# screen's corner (the panel stays within the 1920 x 1080 screen). jalv must
# never warn that the natural size is below the minimum. Screenshots land in the
# output folder. Exit 0 pass, 1 fail, 77 skipped (a tool is missing).
set -u

BUNDLE="$1"
OUT="$2"
uri="urn:brackwold:orva9"

for tool in Xvfb xdotool xwininfo xprop import jalv.gtk3 jackd jack_wait; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "LV2 resize check skipped: $tool is not installed"
        exit 77
    fi
done

mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.log

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

JACK_PID=""
JALV_PID=""
cleanup() {
    [ -n "$JALV_PID" ] && kill "$JALV_PID" 2>/dev/null && wait "$JALV_PID" 2>/dev/null
    [ -n "$JACK_PID" ] && kill "$JACK_PID" 2>/dev/null && wait "$JACK_PID" 2>/dev/null
    orva_stop_xvfb
}
trap cleanup EXIT

fail() {
    echo "LV2 resize check FAILED: $*"
    import -window root "$OUT/failure.png" 2>/dev/null && echo "screenshot: $OUT/failure.png"
    echo "--- jalv's output:"
    tail -n 30 "$OUT/jalv.log" 2>/dev/null
    exit 1
}

if ! orva_start_xvfb 141 190 2>"$OUT/xvfb.log"; then
    echo "LV2 resize check skipped: no Xvfb could be started"; cat "$OUT/xvfb.log"; exit 77
fi
echo "X display $DISPLAY (1920 x 1080)"
orva_intern_wm_atoms || fail "cannot prepare the X server"

export JACK_DEFAULT_SERVER="orva9-lv2-resize-$$"
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$OUT/jackd.log" 2>&1 &
JACK_PID=$!
for _ in $(seq 100); do
    jack_wait -c >/dev/null 2>&1 && break
    sleep 0.1
done
jack_wait -c >/dev/null 2>&1 || fail "the JACK dummy server did not start"

mkdir -p "$OUT/home"
LV2_PATH="$(cd "$(dirname "$BUNDLE")" && pwd):/usr/lib/lv2" HOME="$OUT/home" \
    jalv.gtk3 "$uri" >"$OUT/jalv.log" 2>&1 &
JALV_PID=$!

TOP=$(timeout 30 xdotool search --sync --onlyvisible --name "ORVA9" | head -n1)
[ -n "$TOP" ] || fail "jalv's window did not appear"

# size <window>: "width height"; place <window>: "x y width height" on the screen.
place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                             /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
size() { place "$1" | awk '{ print $3, $4 }'; }
# min_hint <window>: the minimum size in its WM_NORMAL_HINTS, "width height".
min_hint() {
    xprop -id "$1" WM_NORMAL_HINTS | awk '/minimum size/ { print $(NF - 2), $NF }'
}

# The editor's window: the child of the window that jalv's plug (suil's
# wrapper) embeds it in.
for _ in $(seq 100); do
    PLUG=$(xwininfo -id "$TOP" -tree | awk '$2 == "\"jalv.gtk3\":" { print $1; exit }')
    [ -n "$PLUG" ] && UI_WIN=$(xwininfo -id "$PLUG" -children | awk '$1 ~ /^0x/ { print $1; exit }')
    [ -n "${UI_WIN:-}" ] && [ "$(size "$UI_WIN" | awk '{ print $1 }')" -gt 100 ] 2>/dev/null && break
    sleep 0.1
done
[ -n "${UI_WIN:-}" ] || fail "the editor's window is not in jalv's window"
echo "jalv window $TOP, editor window $UI_WIN"

# wait_size <window> <awk condition on w and h> <what>: up to 5 s.
wait_size() {
    local w h
    for _ in $(seq 100); do
        read -r w h <<<"$(size "$1")"
        if awk -v w="$w" -v h="$h" "BEGIN { exit !($2) }"; then
            echo "ok: $3 (${w} x ${h})"
            return 0
        fi
        sleep 0.05
    done
    fail "$3: the window is ${w} x ${h}"
}

# drag_grip <dx> <dy>: a press on the editor's corner grip, moved by dx, dy in
# ten steps, released.
drag_grip() {
    local x y w h
    read -r x y w h <<<"$(place "$UI_WIN")"
    local cx=$((x + w - 5)) cy=$((y + h - 5))
    xdotool mousemove --sync "$cx" "$cy"
    sleep 0.2
    xdotool mousedown 1
    for i in $(seq 1 10); do
        xdotool mousemove --sync $((cx + $1 * i / 10)) $((cy + $2 * i / 10))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
}

wait_size "$UI_WIN" 'w == 1498 && h == 273' "the editor opens at 1498 x 273 on a 1920 x 1080 screen"
read -r TW TH <<<"$(size "$TOP")"
MENU=$((TH - 273))
sleep 0.5; import -window root "$OUT/1-open.png"

drag_grip 150 27
wait_size "$UI_WIN" 'w >= 1645 && w <= 1651 && w / h > 5.4 && w / h < 5.56' "the grip grows the editor 150 px, in proportion"
wait_size "$TOP" "w >= 1645 && h >= 300 + $MENU" "jalv's window grows with it"
for _ in $(seq 60); do
    read -r mw mh <<<"$(min_hint "$TOP")"
    [ "$mw" = 900 ] && [ "$mh" = $((164 + MENU)) ] && break
    sleep 0.05
done
[ "$mw" = 900 ] && [ "$mh" = $((164 + MENU)) ] \
    || fail "after the grow jalv's window may not be made smaller than ${mw} x ${mh}; the panel's minimum is 900 x 164"
echo "ok: jalv's window may still shrink to the panel's minimum (${mw} x ${mh})"
sleep 0.5; import -window root "$OUT/2-grown.png"

drag_grip -900 -164
wait_size "$UI_WIN" 'w == 900 && h == 164' "the grip shrinks the editor back to the panel's minimum"
read -r ew eh <<<"$(min_hint "$UI_WIN")"
[ "$ew" = 900 ] && [ "$eh" = 164 ] || fail "the editor tells the host a minimum of ${ew} x ${eh}, not 900 x 164"
echo "ok: the editor tells the host its minimum is 900 x 164"
sleep 0.5; import -window root "$OUT/3-shrunk.png"

# jalv's resizable window does not shrink by itself; a user makes it smaller.
read -r mw mh <<<"$(min_hint "$TOP")"
xdotool windowsize "$TOP" "$mw" "$mh"
wait_size "$TOP" "w == 900 && h == 164 + $MENU" "jalv's window shrinks to the panel's minimum"
wait_size "$UI_WIN" 'w == 900 && h == 164' "the editor fills it"
sleep 0.5; import -window root "$OUT/4-host-shrunk.png"

# Dragged to the screen's far corner, the panel stops at the screen's width.
drag_grip 1500 1000
wait_size "$UI_WIN" 'w >= 1600 && w <= 1920 && w / h > 5.4 && w / h < 5.56' "the grip stops at the width of the screen"
wait_size "$TOP" 'w <= 1920' "jalv's window stays on the screen"
sleep 0.5; import -window root "$OUT/5-screen-wide.png"

if grep -q "natural size must be >= min size" "$OUT/jalv.log"; then
    grep -m 3 "natural size must be >= min size" "$OUT/jalv.log"
    fail "jalv warned that the editor's natural size is below its minimum"
fi
echo "ok: jalv never warned of a natural size below the minimum"
echo "LV2 resize check passed; screenshots in $OUT"
