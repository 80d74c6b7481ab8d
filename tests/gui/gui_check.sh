#!/usr/bin/env bash
# GUI check: ORVA9's editor in guihost under Xvfb, driven by xdotool.
#   gui_check.sh <guihost> <output folder>
# Exit 0 pass, 1 fail, 77 skipped (no Xvfb, xdotool, xprop or ImageMagick).
set -u

HOST="$1"
OUT="$2"

for tool in Xvfb xdotool xprop import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "gui check skipped: $tool is not installed"
        exit 77
    fi
done

mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/state* "$OUT"/*.log
STATE="$OUT/state"

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

HOST_PID=""
HOST2_PID=""
cleanup() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null && wait "$HOST_PID" 2>/dev/null
    [ -n "$HOST2_PID" ] && kill "$HOST2_PID" 2>/dev/null && wait "$HOST2_PID" 2>/dev/null
    orva_stop_xvfb
}
trap cleanup EXIT

fail() {
    echo "gui check FAILED: $*"
    echo "--- last state:"
    cat "$STATE" 2>/dev/null
    if [ -s "${STATE2:-}" ]; then
        echo "--- last state of the second editor:"
        cat "$STATE2"
    fi
    import -window root "$OUT/failure.png" 2>/dev/null && echo "screenshot: $OUT/failure.png"
    exit 1
}

if ! orva_start_xvfb 91 140 2>"$OUT/xvfb.log"; then
    echo "gui check skipped: no Xvfb could be started"; cat "$OUT/xvfb.log"; exit 77
fi
echo "X display $DISPLAY"
orva_intern_wm_atoms || fail "cannot prepare the X server"

"$HOST" --state "$STATE" >"$OUT/guihost.log" 2>&1 &
HOST_PID=$!

WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --name "ORVA9 guihost")
[ -n "$WINDOW" ] || fail "the editor window did not appear"
WINDOW=$(echo "$WINDOW" | head -n1)
echo "window $WINDOW"

value() { sed -n "s/^$1=//p" "$STATE" 2>/dev/null; }

# Waits (up to 10 s) until the value of key satisfies an awk condition on v, e.g. "v == 11".
wait_for() {
    local key="$1" cond="$2" what="$3"
    for _ in $(seq 200); do
        local v
        v="$(value "$key")"
        if [ -n "$v" ] && awk -v v="$v" "BEGIN { exit !($cond) }"; then
            echo "ok: $what ($key=$v)"
            return 0
        fi
        sleep 0.05
    done
    fail "$what: $key=$(value "$key"), expected $cond"
}

for _ in $(seq 200); do
    [ -s "$STATE" ] && [ "$(value editor | awk '{print $3}')" -gt 0 ] 2>/dev/null && break
    sleep 0.05
done
read -r EX EY EW EH <<<"$(value editor)"
SCALE="$(value scale)"
echo "editor at $EX,$EY size ${EW}x$EH scale $SCALE"
[ "$EW" = 1498 ] && [ "$EH" = 273 ] || fail "the editor did not open at 1498 x 273 on a 1920 x 1080 screen"

# Screen position of a panel point.
screen() { awk -v x="$1" -v y="$2" -v ex="$EX" -v ey="$EY" -v s="$SCALE" \
    'BEGIN { printf "%d %d\n", ex + (x - 14) * s + 0.5, ey + (y - 54) * s + 0.5 }'; }

# Brightest red in a panel rectangle of a screenshot, 0..1.
max_red() {
    local shot="$1"
    read -r x y <<<"$(screen "$2" "$3")"
    local w h
    w=$(awk -v v="$4" -v s="$SCALE" 'BEGIN { printf "%d", v * s }')
    h=$(awk -v v="$5" -v s="$SCALE" 'BEGIN { printf "%d", v * s }')
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -format "%[fx:maxima.r]" info:
}

# The program window (above button 1) glows on the screen, or is blank.
expect_window_lit() {
    local r
    r="$(max_red "$1" 810 165 70 60)"
    if awk -v r="$r" -v want="$2" 'BEGIN { exit !((want == "lit") ? r > 0.9 : r < 0.5) }'; then
        echo "ok: program window $2 in $(basename "$1") (max red $r)"
    else
        fail "program window should be $2 in $1 (max red $r)"
    fi
}

click() {
    read -r sx sy <<<"$(screen "$1" "$2")"
    xdotool mousemove --sync "$sx" "$sy" click 1
    sleep 0.1
}

# Keypad "1" "2" "#": program 12 (index 11) is loaded.
click 2005 168
click 2075 168
wait_for entry 'v == 12' 'keys 1 and 2 typed'
click 2145.5 367
wait_for program 'v == 11' 'keypad # loads program 12'
sleep 0.3
import -window root "$OUT/1-program-12.png"
expect_window_lit "$OUT/1-program-12.png" lit

# Function button 3 selects the decay; the keyboard types .5 and Return.
click 1111.5 365
wait_for selected 'v == 2' 'button 3 selects the decay'
xdotool key --clearmodifiers period 5
wait_for entry 'v == ".5"' 'keyboard . and 5 typed as *5'
xdotool key --clearmodifiers Return
wait_for decay 'v > 0.49 && v < 0.51' 'Return enters a decay of 0.5 s'
xdotool key --clearmodifiers Up
wait_for decay 'v > 0.59 && v < 0.61' 'the up arrow steps the decay to 0.6 s'

# Drag the input knob up by 20 screen pixels: 20 / scale * 0.005 of the travel,
# from 7 to about 8.53.
read -r kx ky <<<"$(screen 277.5 375)"
xdotool mousemove --sync "$kx" "$ky" mousedown 1
for dy in 4 8 12 16 20; do
    xdotool mousemove --sync "$kx" $((ky - dy))
    sleep 0.03
done
xdotool mouseup 1
wait_for in 'v > 8.45 && v < 8.6' 'dragging the input knob up raises it from 7 to 8.53'
sleep 0.3
import -window root "$OUT/2-decay-and-input.png"

# Power switch: off blanks the display, on again.
click 2338 212
wait_for power 'v == 0' 'the power switch turns the unit off'
sleep 0.3
import -window root "$OUT/3-power-off.png"
expect_window_lit "$OUT/3-power-off.png" blank
# The pointer has rested on the switch past the tooltip's delay: away and
# back, and past the double-click time, the second click is a click of its own.
xdotool mousemove --sync 2 2
sleep 0.5
click 2338 212
wait_for power 'v == 1' 'the power switch turns the unit on'

# The corner resizer: dragged 300 pixels left and 55 up, the panel keeps its
# proportions (the constrainer follows the height when the drag is this steep)
# and the processor remembers the new scale.
wait_for uiScale 'v == 0' 'opening the editor recorded no scale'
cx=$((EX + EW - 6)); cy=$((EY + EH - 6))
xdotool mousemove --sync "$cx" "$cy" mousedown 1
for dx in 50 100 150 200 250 300; do
    xdotool mousemove --sync $((cx - dx)) $((cy - dx * 55 / 300))
    sleep 0.03
done
xdotool mouseup 1
wait_for editor 'split(v, e, " ") == 4 && e[3] >= 1150 && e[3] <= 1250 && (e[3] / e[4] > 5.4 && e[3] / e[4] < 5.56)' \
    'the corner resizer shrinks the panel with its aspect ratio'
wait_for uiScale 'v > 0.45 && v < 0.49' 'the new scale is stored in the processor'
sleep 0.3
import -window root "$OUT/4-resized.png"

# From here on the panel has its new size.
read -r EX EY EW EH <<<"$(value editor)"
SCALE="$(value scale)"

# Hovering over the decay button shows its tooltip after the usual delay.
read -r hx hy <<<"$(screen 1111.5 370)"
xdotool mousemove --sync "$hx" "$hy"
xdotool mousemove --sync $((hx + 2)) "$hy"
wait_for tooltipShowing 'v == 1' 'hovering over the decay button shows a tooltip'
grep -q '^tooltip=Decay time — ' "$STATE" || fail "the tooltip is not the decay button's"
sleep 0.3
import -window root "$OUT/5-tooltip.png"

# Tab walks the controls left to right; Space presses the focused one.
click 1200 440
for _ in 1 2 3 4; do xdotool key --clearmodifiers Tab; sleep 0.05; done
wait_for focusedControl 'v == "Pot link"' 'four Tabs reach the pot link button'
[ "$(value potLinked)" = 0 ] || fail "the pot was linked before Space"
xdotool key --clearmodifiers space
wait_for potLinked 'v == 1' 'Space presses the focused link button (decay is selected, so the pot links)'
sleep 0.3
import -window root "$OUT/6-focus-ring.png"

# The panel menu from the keyboard (M): Panel size > 50 %.
read -r mx my <<<"$(screen 1200 440)"
xdotool mousemove --sync "$mx" "$my"
xdotool key --clearmodifiers m
sleep 0.5
xdotool key --clearmodifiers Down
sleep 0.1
xdotool key --clearmodifiers Right
sleep 0.4
import -window root "$OUT/7-menu.png"
xdotool key --clearmodifiers Return
wait_for editor 'split(v, e, " ") == 4 && e[3] == 1271 && e[4] == 232' 'the menu sets the panel to 50 % (1271 x 232)'
wait_for uiScale 'v > 0.4999 && v < 0.5001' 'the 50 % size is stored as scale 0.5'
read -r EX EY EW EH <<<"$(value editor)"
SCALE="$(value scale)"

# A second editor in its own process: its accessibility tree operated in-process,
# then a sound copied from the first and pasted into it through the menus.
STATE2="$OUT/state2"
"$HOST" --state "$STATE2" --title "ORVA9 second" --at 16 560 --accessibility-check >"$OUT/guihost2.log" 2>&1 &
HOST2_PID=$!
timeout 30 xdotool search --sync --onlyvisible --name "ORVA9 second" >/dev/null || fail "the second editor did not appear"
value2() { sed -n "s/^$1=//p" "$STATE2" 2>/dev/null; }
for _ in $(seq 200); do
    [ -n "$(value2 accessibility)" ] && break
    sleep 0.05
done
case "$(value2 accessibility)" in
    pass*) echo "ok: accessibility: $(value2 accessibility)" ;;
    *) fail "accessibility check of the second editor: $(value2 accessibility)" ;;
esac

SOUND1="$(value sound)"
[ "$(value2 sound)" != "$SOUND1" ] || fail "the two editors already hold the same sound"
xdotool mousemove --sync "$mx" "$my"
read -r mx my <<<"$(screen 1200 440)"
xdotool mousemove --sync "$mx" "$my" click 1
sleep 0.1
xdotool key --clearmodifiers m
sleep 0.5
xdotool key --clearmodifiers Down Down Return
wait_for notice 'v ~ /on the clipboard/' 'Copy sound in the first editor'

read -r X2 Y2 _ _ <<<"$(value2 editor)"
S2="$(value2 scale)"
px=$(awk -v x="$X2" -v s="$S2" 'BEGIN { printf "%d", x + (1200 - 14) * s }')
py=$(awk -v y="$Y2" -v s="$S2" 'BEGIN { printf "%d", y + (440 - 54) * s }')
# The first editor's menu may still hold the pointer for a moment, and on a
# loaded machine the second host reports late: click until the second editor
# has the keyboard, for up to about 10 s.
for _ in $(seq 20); do
    sleep 0.3
    xdotool mousemove --sync "$px" "$py" click 1
    sleep 0.2
    [ "$(value2 focused)" = 1 ] && break
done
[ "$(value2 focused)" = 1 ] || fail "the second editor does not take the keyboard"
xdotool key --clearmodifiers m
sleep 0.5
xdotool key --clearmodifiers Down Down Down Return
for _ in $(seq 200); do
    [ "$(value2 sound)" = "$SOUND1" ] && break
    sleep 0.05
done
[ "$(value2 sound)" = "$SOUND1" ] || fail "Paste sound in the second editor: it holds $(value2 sound), not $SOUND1"
echo "ok: copy and paste moved the sound between the editors ($SOUND1)"
[ "$(value2 modified)" = 1 ] || fail "the pasted sound is not shown as edited"
sleep 0.3
import -window root "$OUT/8-pasted.png"
touch "$STATE2.quit"
wait "$HOST2_PID" || fail "the second guihost exited with an error"

# Close the host through its quit file; it writes a last report.
touch "$STATE.quit"
for _ in $(seq 100); do
    kill -0 "$HOST_PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$HOST_PID" 2>/dev/null && fail "guihost did not quit"
wait "$HOST_PID"
rc=$?
HOST_PID=""
[ "$rc" = 0 ] || fail "guihost exited with $rc"

echo "gui check passed; screenshots:"
ls -1 "$OUT"/*.png
