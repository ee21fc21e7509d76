#!/bin/bash
# Prepares the Wine prefix once: wineboot, and a Chinese font standing in for
# the program's 宋体 so that its texts and messages render.
set -euo pipefail
: "${WINEPREFIX:=$HOME/.kdx-wine}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.kdx-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    reg=$(mktemp --suffix=.reg)
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
        printf '"\xe5\xae\x8b\xe4\xbd\x93"="WenQuanYi Zen Hei"\r\n'
        printf '"SimSun"="WenQuanYi Zen Hei"\r\n'
        printf '"NSimSun"="WenQuanYi Zen Hei"\r\n'
        printf '"MS Shell Dlg"="Tahoma"\r\n'
    } | iconv -f UTF-8 -t UTF-16 >"$reg"
    wine regedit /S "$reg" >/dev/null 2>&1 || true
    wineserver -w || true
    rm -f "$reg"
    touch "$WINEPREFIX/.kdx-ready"
fi

# No crash debugger and no crash dialog: a program that crashes under the
# tests ends with its exception code at once (automatic start of a debugger
# that is not there), instead of waiting for someone to answer.
if [ ! -f "$WINEPREFIX/.kdx-no-crash-dialog" ]; then
    reg=$(mktemp --suffix=.reg)
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\r\n'
        printf '"Debugger"=""\r\n'
        printf '"Auto"="1"\r\n'
    } | iconv -f UTF-8 -t UTF-16 >"$reg"
    wine regedit /S "$reg" >/dev/null 2>&1 || true
    wineserver -w || true
    rm -f "$reg"
    touch "$WINEPREFIX/.kdx-no-crash-dialog"
fi
