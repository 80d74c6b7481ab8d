#!/usr/bin/env bash
# The Debian package as dpkg and a user's host see it: unpacked with
# dpkg-deb -x into a temporary root, its control fields, file list, modes and
# stripped binaries are checked, the module test, the ELF check, the LV2
# check and Steinberg's validator run on the unpacked plug-ins, the unpacked
# Standalone app opens its window (under Xvfb), the unpacked orva9-render
# lists the programs of the unpacked VST3, and lintian reports no
# error and no warning that the package does not override.
#
#   check_deb.sh <orva9_<version>_<arch>.deb> <version> <source root> <build dir> <validator>
#
# ORVA9_PACKAGE_ARCH is the package's Debian architecture, amd64 unless set
# (arm64 for the arm64 build's package); the build dir and the validator are
# then that build's. ORVA9_TARGET_EMULATOR, when set, is put in front of the
# programs of that architecture that the checks start (qemu for arm64).
set -uo pipefail
deb="$1" version="$2" src="$3" build="$4" validator="$5"
fail=0
bad() { echo "FAIL: $*"; fail=1; }
ok() { echo "ok: $*"; }

arch="${ORVA9_PACKAGE_ARCH:-amd64}"
case "$arch" in
    amd64) vst3_arch=x86_64-linux machine=x86-64 ;;
    arm64) vst3_arch=aarch64-linux machine="ARM aarch64" ;;
    *) echo "FAIL: no checks for packages of architecture $arch"; exit 1 ;;
esac
emulator="${ORVA9_TARGET_EMULATOR:-}"

[ -f "$deb" ] || { echo "FAIL: no package $deb"; exit 1; }
[ "$(basename "$deb")" = "orva9_${version}_${arch}.deb" ] || bad "package file name $(basename "$deb")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }

# ---- control fields
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() { # <field> <extended regex>
    local value
    value="$(field "$1" | head -n1)"
    if grep -Eq "$2" <<<"$value"; then ok "$1: $value"; else bad "$1 is '$value', expected /$2/"; fi
}
expect_field Package '^orva9$'
expect_field Version "^${version//./\\.}$"
expect_field Architecture "^${arch}\$"
expect_field Section '^sound$'
expect_field Priority '^optional$'
expect_field Maintainer '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$'
expect_field Homepage '^https://'
expect_field Installed-Size '^[0-9]+$'
expect_field Description '^[^ ].{10,79}$'
# Depends, from dpkg-shlibdeps: the C/C++ runtime and the libraries the
# formats link (FreeType and Fontconfig for every one, ALSA for the app, the
# codecs for the renderer), each with a version.
depends="$(field Depends)"
echo "Depends: $depends"
for lib in libc6 libstdc++6 libgcc-s1 libfreetype6 libfontconfig1 libasound2 libflac12 libvorbis0a; do
    grep -Eq "(^|, )${lib//+/\\+} \(>= [^)]+\)(,|$)" <<<"$depends" || bad "Depends lacks a versioned $lib"
done
# Each check reads a command's whole output from a variable: with pipefail, a
# grep -q that stops at its first match can leave the writer killed by
# SIGPIPE, and the pipeline's failure would then hide the match.
info="$(dpkg-deb -I "$deb")"
grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\*? *(postinst|postrm|preinst|prerm)' <<<"$info" \
    && bad "the package has maintainer scripts (nothing here needs one)"

# ---- file list, owners and modes
listing="$(dpkg-deb -c "$deb")"
if grep -vqx 'root/root' <<<"$(awk '{ print $2 }' <<<"$listing")"; then bad "files not owned by root/root"; fi
required=(
    "usr/lib/vst3/ORVA9.vst3/Contents/$vst3_arch/ORVA9.so"
    usr/lib/vst3/ORVA9.vst3/Contents/Resources/moduleinfo.json
    usr/lib/clap/Brackwold/ORVA9.clap
    usr/lib/lv2/ORVA9.lv2/libORVA9.so
    usr/lib/lv2/ORVA9.lv2/manifest.ttl
    usr/lib/lv2/ORVA9.lv2/dsp.ttl
    usr/bin/ORVA9
    usr/bin/orva9-render
    usr/share/applications/orva9.desktop
    usr/share/icons/hicolor/128x128/apps/orva9.png
    usr/share/man/man1/ORVA9.1.gz
    usr/share/man/man1/orva9-render.1.gz
    usr/share/doc/orva9/README.md
    usr/share/doc/orva9/copyright
    usr/share/doc/orva9/changelog.gz
    usr/share/lintian/overrides/orva9
)
for f in "${required[@]}"; do
    [ -f "$root/$f" ] || bad "missing /$f"
done
# Every document of the source tree's docs/ folder (the manual, the plots).
while IFS= read -r doc; do
    rel="${doc#"$src/"}"
    [ -f "$root/usr/share/doc/orva9/$rel" ] || bad "missing /usr/share/doc/orva9/$rel"
done < <(find "$src/docs" -type f \( -name '*.md' -o -name '*.png' \))
[ -n "$(find "$root/usr/share/doc/orva9/docs/plots" -name '*.png' 2>/dev/null)" ] || bad "no plots in /usr/share/doc/orva9/docs/plots"
# Nothing outside the places the package owns.
while IFS= read -r f; do
    case "$f" in
        usr/bin/ORVA9 | usr/bin/orva9-render) ;;
        usr/lib/vst3/ORVA9.vst3/* | usr/lib/lv2/ORVA9.lv2/* | usr/lib/clap/Brackwold/ORVA9.clap) ;;
        usr/share/doc/orva9/* | usr/share/man/man1/ORVA9.1.gz | usr/share/man/man1/orva9-render.1.gz) ;;
        usr/share/applications/orva9.desktop | usr/share/icons/hicolor/128x128/apps/orva9.png) ;;
        usr/share/lintian/overrides/orva9) ;;
        *) bad "unexpected file /$f" ;;
    esac
done < <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
# Modes: programs 0755, everything else (the plug-in modules too) 0644,
# folders 0755.
while read -r mode f; do
    case "$f" in
        usr/bin/*) want=755 ;;
        *) want=644 ;;
    esac
    [ "$mode" = "$want" ] || bad "/$f has mode $mode, expected $want"
done < <(cd "$root" && find . -type f -printf '%m %P\n')
while read -r mode d; do
    [ "$mode" = 755 ] || bad "folder /$d has mode $mode"
done < <(cd "$root" && find . -mindepth 1 -type d -printf '%m %P\n')
for f in usr/bin/ORVA9 usr/bin/orva9-render "usr/lib/vst3/ORVA9.vst3/Contents/$vst3_arch/ORVA9.so" usr/lib/clap/Brackwold/ORVA9.clap usr/lib/lv2/ORVA9.lv2/libORVA9.so; do
    [ -f "$root/$f" ] || continue
    grep -q ', stripped' <<<"$(file -b "$root/$f")" || bad "/$f is not stripped: $(file -b "$root/$f")"
    grep -q '\.comment' <<<"$(readelf -S "$root/$f")" && bad "/$f keeps its .comment section"
done
# Every program and module is built for the package's processor.
while IFS= read -r f; do
    type="$(file -b "$root/$f")"
    case "$type" in
        ELF*", $machine, "*) ;;
        ELF*) bad "/$f is not for $machine: $type" ;;
    esac
done < <(cd "$root" && find . -type f -printf '%P\n')
ok "file list, owners, modes, stripped binaries for $machine"

# ---- documents
doc="$root/usr/share/doc/orva9"
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || bad "copyright is not in the machine-readable format"
for license in AGPL-3.0-or-later AGPL-3.0-only GPL-3.0-only; do
    grep -qx "License: $license" "$doc/copyright" || bad "copyright has no '$license' licence paragraph"
done
top="$(zcat "$doc/changelog.gz" | head -n1)"
[[ "$top" =~ ^orva9\ \(${version//./\\.}\)\  ]] || bad "the changelog's latest entry is '$top', not version $version"
gzip -lv "$doc/changelog.gz" >/dev/null || bad "changelog.gz is not gzip"
for m in ORVA9.1 orva9-render.1; do
    man_out="$(zcat "$root/usr/share/man/man1/$m.gz" | LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null)"
    [ -z "$man_out" ] || bad "man page $m: $man_out"
done
grep -qx 'Exec=ORVA9' "$root/usr/share/applications/orva9.desktop" || bad "the menu entry does not start ORVA9"
ok "copyright, changelog, man pages, menu entry"

# ---- the unpacked plug-ins and programs
vst3="$root/usr/lib/vst3/ORVA9.vst3"
so="$vst3/Contents/$vst3_arch/ORVA9.so"
home="$work/home"
mkdir -p "$home"
run() { # <what> <command...>: runs with a private HOME, prints the output on failure
    local what="$1"; shift
    local out
    if out="$(HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@" 2>&1)"; then
        ok "$what"
    else
        bad "$what"; sed 's/^/    /' <<<"$out"
    fi
    LAST_OUTPUT="$out"
}
# shellcheck disable=SC2086 # the emulator is a command with its options
run "module test on the packaged VST3" env ORVA9_VST3_SO="$so" $emulator "$build/orva_module_tests" --gtest_color=no
run "ELF check on the packaged VST3" bash "$src/tests/module/check_elf.sh" "$so"
# shellcheck disable=SC2086
run "CLAP host tests on the packaged CLAP" env ORVA9_CLAP_FILE="$root/usr/lib/clap/Brackwold/ORVA9.clap" $emulator "$build/orva_clap_tests" --gtest_color=no \
    --gtest_filter='ClapEntry.*:Fixtures/ClapSavedProject.*:ClapPorts.*'
run "LV2 check on the packaged LV2" bash "$src/tests/host/check_lv2.sh" "$root/usr/lib/lv2/ORVA9.lv2"
run "VST3 validator on the packaged VST3" bash "$src/tests/validator/check_validator.sh" "$validator" "$vst3"
grep '^Result:' <<<"$LAST_OUTPUT" | sed 's/^/    /'
run "the packaged Standalone app opens its window" env -u DISPLAY bash "$src/tests/host/check_standalone.sh" "$root/usr/bin/ORVA9"
run "versions of the packaged products" bash "$src/tests/module/check_version.sh" "$version" \
    "vst3=$vst3" "lv2=$root/usr/lib/lv2/ORVA9.lv2" "render=$root/usr/bin/orva9-render"
# shellcheck disable=SC2086
run "packaged orva9-render lists the programs of the packaged VST3" $emulator "$root/usr/bin/orva9-render" --plugin "$vst3" --list-programs
programs="$(grep -c '^[0-9][0-9] ' <<<"$LAST_OUTPUT")"
[ "$programs" -eq 18 ] || bad "orva9-render listed $programs programs, not 18"

# ---- lintian: the full output, no error, no warning left
if [ "${ORVA9_CHECK_DEB_LINTIAN:-1}" = 0 ]; then
    echo "lintian left out (ORVA9_CHECK_DEB_LINTIAN=0, the checker's self-test)"
elif ! command -v lintian >/dev/null 2>&1; then
    bad "lintian is not installed (scripts/setup installs it)"
else
    lint="$(lintian --fail-on error,warning --display-info --pedantic --show-overrides "$deb" 2>&1)"
    status=$?
    echo "lintian (every level; O: are the package's overrides, each with its reason above it):"
    grep -v '^running with root privileges' <<<"$lint" | sed 's/^/    /'
    [ $status -eq 0 ] || bad "lintian exited $status"
    grep -Eq '^[EW]: ' <<<"$lint" && bad "lintian reports errors or warnings"
    ok "lintian"
fi

[ $fail -eq 0 ] && echo "Debian package: all checks passed" || echo "Debian package: checks FAILED"
exit $fail
