#!/usr/bin/env bash
# The LV2 bundle's Turtle files against the LV2 vocabularies installed on the
# machine (the schemas lv2-dev ships), with Debian's lv2_validate (lv2-dev, running sord_validate from sordi): no error
# at all. The project amends what JUCE's helper writes (cmake/Lv2Metadata.cmake),
# so no error is left that it has to accept.
set -euo pipefail
bundle="$1"
command -v lv2_validate >/dev/null 2>&1 || { echo "lv2_validate is missing (lv2-dev)"; exit 1; }
command -v sord_validate >/dev/null 2>&1 || { echo "sord_validate is missing (sordi)"; exit 1; }

shopt -s nullglob
files=("$bundle"/*.ttl)
[ ${#files[@]} -ge 3 ] || { echo "expected manifest.ttl, dsp.ttl and ui.ttl in $bundle"; exit 1; }

status=0
out="$(lv2_validate "${files[@]}" 2>&1)" || status=$?
errors="$(grep -c '^error:' <<<"$out" || true)"
if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ] || ! grep -q 'Found 0 errors' <<<"$out"; then
    echo "lv2_validate: exit $status, $errors errors"
    echo "$out"
    exit 1
fi
grep 'Found' <<<"$out"
