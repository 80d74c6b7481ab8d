#!/usr/bin/env bash
# check_deb.sh and check_tarball.sh must fail on packages with the faults
# packaging can bring: each variant below is the real package with one fault
# put in, and each must be refused for that fault. (lintian, slow and
# Debian's own, is left out of these runs; check_deb.sh runs it on the real
# package.)
#
#   selftest.sh <deb> <tarball> <version> <source root> <build dir> <validator>
#
# ORVA9_PACKAGE_ARCH and ORVA9_TARGET_EMULATOR as for check_deb.sh.
set -uo pipefail
deb="$1" tgz="$2" version="$3" src="$4" build="$5" validator="$6"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0

case "${ORVA9_PACKAGE_ARCH:-amd64}" in
    amd64) processor=x86_64 ;;
    arm64) processor=aarch64 ;;
    *) echo "FAIL: no checks for packages of architecture $ORVA9_PACKAGE_ARCH"; exit 1 ;;
esac
so="usr/lib/vst3/ORVA9.vst3/Contents/$processor-linux/ORVA9.so"

# ---- Debian package variants: unpacked raw, changed, packed again.
refused() { # <checker log> <name> <expected reason, extended regex>
    if grep -Eq "^FAIL: .*($3)" "$1"; then
        echo "ok: refused $2 ($(grep -E -m1 "^FAIL: .*($3)" "$1"))"
    elif grep -q '^FAIL' "$1"; then
        echo "FAIL: $2 was refused, but not for /$3/:"; grep '^FAIL' "$1" | sed 's/^/    /'; fail=1
    else
        echo "FAIL: $2 passed the check"; fail=1
    fi
}

deb_variant() { # <name> <expected reason> <shell code run inside the unpacked tree>
    local dir="$work/deb-$1"
    rm -rf "$dir"; mkdir -p "$dir/out"
    dpkg-deb -R "$deb" "$dir/tree"
    ( cd "$dir/tree" && eval "$3" )
    fakeroot dpkg-deb -Znone -b "$dir/tree" "$dir/out/$(basename "$deb")" >/dev/null 2>&1 || { echo "could not pack variant $1"; return 1; }
    ORVA9_CHECK_DEB_LINTIAN=0 bash "$here/check_deb.sh" "$dir/out/$(basename "$deb")" "$version" "$src" "$build" "$validator" >"$dir/log" 2>&1
    refused "$dir/log" "a package with $1" "$2"
}
deb_variant "no man page for orva9-render" "missing /usr/share/man/man1/orva9-render.1.gz" 'rm usr/share/man/man1/orva9-render.1.gz; sed -i "/orva9-render.1.gz/d" DEBIAN/md5sums'
deb_variant "an executable plug-in module" "ORVA9.so has mode 755" "chmod 755 $so"
deb_variant "a different version" "Version is '9.9.9'" 'sed -i "s/^Version: .*/Version: 9.9.9/" DEBIAN/control'
deb_variant "no Depends" "Depends lacks" 'sed -i "/^Depends:/d" DEBIAN/control'
deb_variant "a file outside its folders" "unexpected file /usr/lib/$processor-linux-gnu/" "mkdir -p usr/lib/$processor-linux-gnu && cp usr/lib/lv2/ORVA9.lv2/libORVA9.so usr/lib/$processor-linux-gnu/"
deb_variant "an ldconfig postinst" "maintainer scripts" 'printf "#!/bin/sh\nset -e\nldconfig\n" > DEBIAN/postinst; chmod 755 DEBIAN/postinst'
deb_variant "an executable CLAP module" "ORVA9.clap has mode 755" 'chmod 755 usr/lib/clap/Brackwold/ORVA9.clap'
deb_variant "the CLAP where hosts do not look" "missing /usr/lib/clap/Brackwold/ORVA9.clap" 'mkdir -p usr/lib/clap-plugins && mv usr/lib/clap/Brackwold/ORVA9.clap usr/lib/clap-plugins/ && rm -r usr/lib/clap && sed -i "s|usr/lib/clap/Brackwold/|usr/lib/clap-plugins/|" DEBIAN/md5sums'
deb_variant "a VST3 bundle without its module" "missing /$so|module test|validator" "rm $so; sed -i '/ORVA9.so/d' DEBIAN/md5sums"
# The ELF header's machine field (2 bytes at offset 18) set to 32-bit ARM's:
# a module built for another processor.
deb_variant "an LV2 module for another processor" "libORVA9.so is not for" "printf '\\050\\000' | dd of=usr/lib/lv2/ORVA9.lv2/libORVA9.so bs=1 seek=18 conv=notrunc status=none"

# ---- tarball variants: unpacked, changed, packed again.
tgz_variant() { # <name> <expected reason> <shell code run inside the unpacked top folder>
    local dir="$work/tgz-$1" top="orva9-$version-linux-$processor"
    rm -rf "$dir"; mkdir -p "$dir/tree" "$dir/out"
    tar -xzf "$tgz" -C "$dir/tree"
    ( cd "$dir/tree/$top" && eval "$3" )
    tar -cf - -C "$dir/tree" "$top" | gzip -1 >"$dir/out/$(basename "$tgz")"
    bash "$here/check_tarball.sh" "$dir/out/$(basename "$tgz")" "$version" "$src" >"$dir/log" 2>&1
    refused "$dir/log" "a tarball with $1" "$2"
}
tgz_variant "an uninstall.sh that leaves the renderer" "uninstall.sh left ~/.local/bin/orva9-render" 'sed -i "/remove \"\$BIN_DIR\/orva9-render\"/d" uninstall.sh'
tgz_variant "an uninstall.sh that removes every plug-in" "home folder holds" 'sed -i "s|remove \"\$VST3_DIR/ORVA9.vst3\"|remove \"\$VST3_DIR\"|" uninstall.sh'
tgz_variant "an install.sh that skips the LV2" "did not install ~/.lv2/ORVA9.lv2" 'sed -i "s|^cp -R \"\$here/ORVA9.lv2\".*|:|" install.sh'
tgz_variant "an install.sh that skips the CLAP" "did not install ~/.clap/ORVA9.clap" 'sed -i "s|^cp \"\$here/ORVA9.clap\".*|:|; s|^chmod 644 \"\$CLAP_DIR/ORVA9.clap\"|:|" install.sh'
tgz_variant "an uninstall.sh that leaves the CLAP" "uninstall.sh left ~/.clap/ORVA9.clap" 'sed -i "/remove \"\$CLAP_DIR\/ORVA9.clap\"/d" uninstall.sh'
tgz_variant "no plots" "missing docs/plots/" 'rm -r docs/plots'

exit $fail
