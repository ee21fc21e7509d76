#!/bin/sh
# Runs a Windows program under Wine in the project's shared prefix.
: "${WINEPREFIX:=${KDX_WINEPREFIX:-$HOME/.kdx-wine}}"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
