#!/usr/bin/env bash
# The LV2 bundle as an LV2 host's scan reads it: manifest.ttl and dsp.ttl
# beside the binary, and, with Debian's lv2info, the plug-in under our URI
# with its name, maker, class, stereo ports, 18 presets and 14 parameters (as
# control ports), its licence and no empty e-mail address.
set -euo pipefail
bundle="$1"
uri="urn:brackwold:orva9"
fail=0

for f in manifest.ttl dsp.ttl libORVA9.so; do
    [ -f "$bundle/$f" ] || { echo "missing $bundle/$f"; fail=1; }
done
[ $fail -eq 0 ] || exit 1

grep -q "<$uri>" "$bundle/manifest.ttl" || { echo "manifest.ttl does not name $uri"; fail=1; }
# The parameters are input control ports, whose values hosts keep themselves
# (14, and the wrapper's free-wheeling and enabled ports), not writable
# properties (they are readable ones, for patch:Get: tests/lv2).
ports="$(grep -c 'a lv2:InputPort , lv2:ControlPort' "$bundle/dsp.ttl" || true)"
[ "$ports" -eq 16 ] || { echo "dsp.ttl has $ports input control ports, not 14 parameters and 2 of the wrapper"; fail=1; }
if grep -q 'patch:writable' "$bundle/dsp.ttl"; then echo "dsp.ttl still offers the parameters as writable properties"; fail=1; fi
for label in "Program" "Pre-Delay" "Decay Time" "Dry/Wet" "Power"; do
    grep -q "lv2:name \"$label\"" "$bundle/dsp.ttl" || { echo "dsp.ttl lacks parameter $label"; fail=1; }
done
grep -q 'doap:license <https://spdx.org/licenses/AGPL-3.0-or-later>' "$bundle/dsp.ttl" || { echo "dsp.ttl names no AGPL-3.0-or-later licence"; fail=1; }

command -v lv2info >/dev/null 2>&1 || { echo "lv2info is missing (lilv-utils, installed by scripts/setup)"; exit 1; }

# The system's LV2 folder too: it holds the plug-in classes that lv2info names.
info="$(LV2_PATH="$(cd "$(dirname "$bundle")" && pwd):/usr/lib/lv2" lv2info "$uri" 2>&1)" || { echo "lv2info failed:"; echo "$info"; exit 1; }
check() {
    grep -Eq "$1" <<<"$info" || { echo "lv2info output lacks: $1"; fail=1; }
}
check '^[[:space:]]*Name:[[:space:]]+ORVA9$'
check '^[[:space:]]*Author:[[:space:]]+Brackwold$'
check '^[[:space:]]*Class:[[:space:]]+Reverb Plugin$'
if grep -q 'Author Email' <<<"$info"; then echo "lv2info shows an author e-mail: the bundle has none"; fail=1; fi
check 'Symbol:[[:space:]]+audio_in_2'
check 'Symbol:[[:space:]]+audio_out_2'
# The symbols that hosts save the parameter values under in their sessions.
for symbol in program predelay decay low high predelayB decayB lowB highB echoside in_2 out_2 mix power; do
    check "Symbol:[[:space:]]+$symbol\$"
done
check '^[[:space:]]+01 AMBIENCE$'
check '^[[:space:]]+18 NONLIN 1$'
presets="$(grep -Ec '^[[:space:]]+[0-9]{2} [A-Z]' <<<"$info" || true)"
[ "$presets" -eq 18 ] || { echo "lv2info lists $presets presets, not 18"; fail=1; }
[ $fail -eq 0 ] || echo "$info"
exit $fail
