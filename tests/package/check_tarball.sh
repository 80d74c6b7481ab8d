#!/usr/bin/env bash
# The tarball as a user meets it: unpacked, its file list is checked, then
# install.sh installs into a temporary HOME (~/.vst3, ~/.clap, ~/.lv2, ~/.local/bin,
# the man pages and the menu entry), the installed orva9-render loads the
# installed VST3, and uninstall.sh removes exactly what was installed,
# leaving another plug-in and the user's stores alone.
#
#   check_tarball.sh <orva9-<version>-linux-<processor>.tar.gz> <version> <source root>
#
# ORVA9_PACKAGE_ARCH is the package's Debian architecture, amd64 unless set
# (arm64 for the arm64 build's tarball, linux-aarch64);
# ORVA9_TARGET_EMULATOR, when set, is put in front of the programs that the
# check starts (qemu for arm64).
set -uo pipefail
tgz="$1" version="$2" src="$3"
fail=0
bad() { echo "FAIL: $*"; fail=1; }
ok() { echo "ok: $*"; }

arch="${ORVA9_PACKAGE_ARCH:-amd64}"
case "$arch" in
    amd64) processor=x86_64 machine=x86-64 ;;
    arm64) processor=aarch64 machine="ARM aarch64" ;;
    *) echo "FAIL: no checks for packages of architecture $arch"; exit 1 ;;
esac
vst3_arch="$processor-linux"
emulator="${ORVA9_TARGET_EMULATOR:-}"

name="orva9-$version-linux-$processor"
[ -f "$tgz" ] || { echo "FAIL: no tarball $tgz"; exit 1; }
[ "$(basename "$tgz")" = "$name.tar.gz" ] || bad "tarball file name $(basename "$tgz")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tar -xzf "$tgz" -C "$work" || { echo "FAIL: tar -x"; exit 1; }
[ "$(ls "$work")" = "$name" ] || bad "the tarball's top folder is '$(ls "$work" | tr '\n' ' ')', not $name"
pkg="$work/$name"

# ---- file list
required=(
    "ORVA9.vst3/Contents/$vst3_arch/ORVA9.so"
    ORVA9.vst3/Contents/Resources/moduleinfo.json
    ORVA9.clap
    ORVA9.lv2/libORVA9.so ORVA9.lv2/manifest.ttl ORVA9.lv2/dsp.ttl
    bin/ORVA9 bin/orva9-render
    install.sh uninstall.sh install-paths.sh
    README.md LICENSE copyright
    man/ORVA9.1 man/orva9-render.1
    share/orva9.desktop share/orva9.png
)
for f in "${required[@]}"; do
    [ -f "$pkg/$f" ] || bad "missing $f"
done
for f in bin/ORVA9 bin/orva9-render install.sh uninstall.sh; do
    [ -x "$pkg/$f" ] || bad "$f is not executable"
done
while IFS= read -r doc; do
    rel="${doc#"$src/"}"
    [ -f "$pkg/$rel" ] || bad "missing $rel"
done < <(find "$src/docs" -type f \( -name '*.md' -o -name '*.png' \))
for f in bin/ORVA9 bin/orva9-render "ORVA9.vst3/Contents/$vst3_arch/ORVA9.so" ORVA9.clap ORVA9.lv2/libORVA9.so; do
    [ -f "$pkg/$f" ] && { grep -q ', stripped' <<<"$(file -b "$pkg/$f")" || bad "$f is not stripped"; }
done
# Every program and module is built for the package's processor.
while IFS= read -r f; do
    type="$(file -b "$pkg/$f")"
    case "$type" in
        ELF*", $machine, "*) ;;
        ELF*) bad "$f is not for $machine: $type" ;;
    esac
done < <(cd "$pkg" && find . -type f -printf '%P\n')
ok "file list"

# ---- install.sh into a temporary HOME that already holds another plug-in
# and the user's stores
home="$work/home"
mkdir -p "$home/.vst3/Other.vst3" "$home/.clap" "$home/.lv2/Other.lv2" "$home/.local/bin" "$home/.config/Brackwold/ORVA9"
echo other > "$home/.vst3/Other.vst3/keep"
echo other > "$home/.clap/Other.clap"
echo other > "$home/.lv2/Other.lv2/keep"
echo other > "$home/.local/bin/other-tool"
echo '<STORES/>' > "$home/.config/Brackwold/ORVA9/stores.xml"
before="$(cd "$home" && find . | sort)"

user_env=(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8)
if out="$("${user_env[@]}" sh "$pkg/install.sh" 2>&1)"; then ok "install.sh"; else bad "install.sh failed"; fi
sed 's/^/    /' <<<"$out"
installed=(
    ".vst3/ORVA9.vst3/Contents/$vst3_arch/ORVA9.so"
    .vst3/ORVA9.vst3/Contents/Resources/moduleinfo.json
    .clap/ORVA9.clap
    .lv2/ORVA9.lv2/libORVA9.so .lv2/ORVA9.lv2/manifest.ttl .lv2/ORVA9.lv2/dsp.ttl
    .local/bin/ORVA9 .local/bin/orva9-render
    .local/share/man/man1/ORVA9.1 .local/share/man/man1/orva9-render.1
    .local/share/applications/orva9.desktop
    .local/share/icons/hicolor/128x128/apps/orva9.png
)
for f in "${installed[@]}"; do
    [ -f "$home/$f" ] || bad "install.sh did not install ~/$f"
done
grep -qx "Exec=$home/.local/bin/ORVA9" "$home/.local/share/applications/orva9.desktop" \
    || bad "the installed menu entry does not start ~/.local/bin/ORVA9"
grep -q 'is not on your PATH' <<<"$out" || bad "install.sh does not say that ~/.local/bin is not on PATH"

# The installed renderer, run as the user runs it, with the installed VST3
# (named: without --plugin it would fall back to the build's own bundle).
# shellcheck disable=SC2086 # the emulator is a command with its options
if v="$("${user_env[@]}" $emulator "$home/.local/bin/orva9-render" --version 2>&1)" && [ "$v" = "orva9-render $version" ]; then
    ok "installed orva9-render --version: $v"
else
    bad "installed orva9-render --version: $v"
fi
# shellcheck disable=SC2086
programs="$("${user_env[@]}" $emulator "$home/.local/bin/orva9-render" --plugin "$home/.vst3/ORVA9.vst3" --list-programs 2>&1)"
if [ "$(grep -c '^[0-9][0-9] ' <<<"$programs")" -eq 18 ]; then
    ok "installed orva9-render lists the 18 programs of the installed ~/.vst3/ORVA9.vst3"
else
    bad "installed orva9-render --list-programs:"; sed 's/^/    /' <<<"$programs"
fi

# Installing again over the first install works and changes nothing.
after_first="$(cd "$home" && find . -type f -exec md5sum {} + | sort -k2)"
"${user_env[@]}" sh "$pkg/install.sh" >/dev/null 2>&1 || bad "a second install.sh failed"
[ "$(cd "$home" && find . -type f -exec md5sum {} + | sort -k2)" = "$after_first" ] \
    || bad "a second install.sh left different files"

# ---- uninstall.sh: back to exactly what was there before
if out="$("${user_env[@]}" sh "$pkg/uninstall.sh" 2>&1)"; then ok "uninstall.sh"; else bad "uninstall.sh failed"; fi
sed 's/^/    /' <<<"$out"
left="$(cd "$home" && find . -type f | sort)"
expected_left="$(printf '%s\n' ./.clap/Other.clap ./.config/Brackwold/ORVA9/stores.xml ./.local/bin/other-tool ./.lv2/Other.lv2/keep ./.vst3/Other.vst3/keep)"
[ "$left" = "$expected_left" ] || { bad "after uninstall.sh the home folder holds:"; sed 's/^/    /' <<<"$left"; }
for f in "${installed[@]}"; do
    [ ! -e "$home/$f" ] || bad "uninstall.sh left ~/$f"
done
grep -qx '<STORES/>' "$home/.config/Brackwold/ORVA9/stores.xml" || bad "uninstall.sh touched the user stores"
new_dirs="$(comm -13 <(echo "$before") <(cd "$home" && find . | sort) | grep -v '^\./\.local/share' || true)"
[ -z "$new_dirs" ] || { bad "uninstall.sh left new entries:"; sed 's/^/    /' <<<"$new_dirs"; }

[ $fail -eq 0 ] && echo "tarball: all checks passed" || echo "tarball: checks FAILED"
exit $fail
