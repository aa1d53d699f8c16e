#!/usr/bin/env bash
# scripts/install.sh [PREFIX]: builds the plug-in and hvxhost and installs them
# under PREFIX (default ~/.local): PREFIX/bin/hvxhost, and the plug-in it
# loads in PREFIX/lib/DeduroziZodi/. Installs what the machine lacks first.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PREFIX="${1:-$HOME/.local}"
mkdir -p "$PREFIX"
PREFIX="$(cd "$PREFIX" && pwd)"

install_missing "${INSTALL_PACKAGES[@]}"

log "building the plug-in and hvxhost"
configure_and_build linux --target hvxhost >/dev/null

log "installing into $PREFIX"
cmake --install "$BUILD/linux" --prefix "$PREFIX" >/dev/null
"$PREFIX/bin/hvxhost" --version
echo
echo "hvxhost is $PREFIX/bin/hvxhost"
case ":$PATH:" in
  *":$PREFIX/bin:"*) ;;
  *) echo "$PREFIX/bin is not on PATH; add it with: export PATH=\"$PREFIX/bin:\$PATH\"" ;;
esac
