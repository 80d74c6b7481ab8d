#!/bin/sh
# Removes what install.sh installed for the current user (with the same
# VST3_INSTALL_DIR, CLAP_INSTALL_DIR, LV2_INSTALL_DIR and BIN_INSTALL_DIR, if
# those were set).
# The user stores (~/.config/Brackwold/ORVA9/stores.xml) are kept.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/install-paths.sh"

remove() {
    if [ -e "$1" ] || [ -L "$1" ]; then
        rm -rf "$1"
        echo "removed $1"
    fi
}
remove "$VST3_DIR/ORVA9.vst3"
remove "$CLAP_DIR/ORVA9.clap"
remove "$LV2_DIR/ORVA9.lv2"
remove "$BIN_DIR/ORVA9"
remove "$BIN_DIR/orva9-render"
remove "$MAN_DIR/ORVA9.1"
remove "$MAN_DIR/orva9-render.1"
remove "$APPS_DIR/orva9.desktop"
remove "$ICON_DIR/orva9.png"
echo "ORVA9 is uninstalled; your user stores stay in ${XDG_CONFIG_HOME:-$HOME/.config}/Brackwold/ORVA9."
