#!/bin/sh
# Installs ORVA9 from this folder for the current user:
#   ORVA9.vst3            -> ~/.vst3
#   ORVA9.clap            -> ~/.clap
#   ORVA9.lv2             -> ~/.lv2
#   ORVA9, orva9-render   -> ~/.local/bin
#   man pages             -> ~/.local/share/man/man1
#   menu entry and icon   -> ~/.local/share/applications, ~/.local/share/icons
# VST3_INSTALL_DIR, CLAP_INSTALL_DIR, LV2_INSTALL_DIR and BIN_INSTALL_DIR move
# the first four.
# An earlier ORVA9 in those places is replaced; uninstall.sh removes it all.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/install-paths.sh"

for f in ORVA9.vst3 ORVA9.clap ORVA9.lv2 bin/ORVA9 bin/orva9-render; do
    [ -e "$here/$f" ] || { echo "install.sh: $here/$f is missing" >&2; exit 1; }
done

mkdir -p "$VST3_DIR" "$CLAP_DIR" "$LV2_DIR" "$BIN_DIR" "$MAN_DIR" "$APPS_DIR" "$ICON_DIR"
rm -rf "$VST3_DIR/ORVA9.vst3" "$LV2_DIR/ORVA9.lv2"
cp -R "$here/ORVA9.vst3" "$VST3_DIR/"
cp -R "$here/ORVA9.lv2" "$LV2_DIR/"
rm -f "$CLAP_DIR/ORVA9.clap"
cp "$here/ORVA9.clap" "$CLAP_DIR/ORVA9.clap"
chmod 644 "$CLAP_DIR/ORVA9.clap"
echo "VST3:       $VST3_DIR/ORVA9.vst3"
echo "CLAP:       $CLAP_DIR/ORVA9.clap"
echo "LV2:        $LV2_DIR/ORVA9.lv2"
for b in ORVA9 orva9-render; do
    rm -f "$BIN_DIR/$b"
    cp "$here/bin/$b" "$BIN_DIR/$b"
    chmod 755 "$BIN_DIR/$b"
done
echo "Standalone: $BIN_DIR/ORVA9"
echo "Renderer:   $BIN_DIR/orva9-render"
for m in ORVA9.1 orva9-render.1; do
    cp "$here/man/$m" "$MAN_DIR/$m"
done
cp "$here/share/orva9.png" "$ICON_DIR/orva9.png"
# The menu starts the app by its full path: ~/.local/bin is not on every
# desktop session's PATH.
sed "s|^Exec=.*|Exec=$BIN_DIR/ORVA9|" "$here/share/orva9.desktop" > "$APPS_DIR/orva9.desktop"
echo "Menu entry: $APPS_DIR/orva9.desktop"

case ":${PATH:-}:" in
    *":$BIN_DIR:"*) ;;
    *) echo "note: $BIN_DIR is not on your PATH; add it with: export PATH=\"$BIN_DIR:\$PATH\"" ;;
esac
echo "Rescan the plug-ins in your host, then insert ORVA9 by Brackwold."
