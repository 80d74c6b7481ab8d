# Where install.sh puts ORVA9 and uninstall.sh removes it from. Sourced.
: "${HOME:?HOME is not set}"
VST3_DIR="${VST3_INSTALL_DIR:-$HOME/.vst3}"
LV2_DIR="${LV2_INSTALL_DIR:-$HOME/.lv2}"
BIN_DIR="${BIN_INSTALL_DIR:-$HOME/.local/bin}"
DATA_DIR="${XDG_DATA_HOME:-$HOME/.local/share}"
MAN_DIR="$DATA_DIR/man/man1"
APPS_DIR="$DATA_DIR/applications"
ICON_DIR="$DATA_DIR/icons/hicolor/128x128/apps"
