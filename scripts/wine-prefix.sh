#!/bin/bash
# Prepares the Wine prefix once: wineboot, and a Chinese font standing in for
# the program's 宋体 so that its texts and messages render, and fonts for the
# faces of its other languages.
set -euo pipefail
: "${WINEPREFIX:=$HOME/.kdx-wine}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Imports registry lines (a key, then its values) into the prefix.
import_reg() {
    local reg
    reg=$(mktemp --suffix=.reg)
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '%s\r\n' "$@"
    } | iconv -f UTF-8 -t UTF-16 >"$reg"
    wine regedit /S "$reg" >/dev/null 2>&1 || true
    wineserver -w || true
    rm -f "$reg"
}

if [ ! -f "$WINEPREFIX/.kdx-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    import_reg '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"宋体"="WenQuanYi Zen Hei"' \
        '"SimSun"="WenQuanYi Zen Hei"' \
        '"NSimSun"="WenQuanYi Zen Hei"' \
        '"MS Shell Dlg"="Tahoma"'
    touch "$WINEPREFIX/.kdx-ready"
fi

# The faces the languages name (skins\lang\*.ini), standing for the fonts
# Windows has: Japanese in a proportional Japanese font, the other CJK faces
# in the Chinese one (it carries Hangul and both Chinese scripts), and the
# Latin languages' Segoe UI in DejaVu Sans Condensed, a little wider than it,
# so that a text that fits here fits on Windows.
if [ ! -f "$WINEPREFIX/.kdx-language-fonts" ]; then
    import_reg '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"Yu Gothic UI"="IPAPGothic"' \
        '"Meiryo UI"="IPAPGothic"' \
        '"Malgun Gothic"="WenQuanYi Zen Hei"' \
        '"Gulim"="WenQuanYi Zen Hei"' \
        '"Microsoft JhengHei UI"="WenQuanYi Zen Hei"' \
        '"Microsoft JhengHei"="WenQuanYi Zen Hei"' \
        '"Microsoft YaHei UI"="WenQuanYi Zen Hei"' \
        '"Segoe UI"="DejaVu Sans Condensed"'
    touch "$WINEPREFIX/.kdx-language-fonts"
fi

# No crash debugger and no crash dialog: a program that crashes under the
# tests ends with its exception code at once (automatic start of a debugger
# that is not there), instead of waiting for someone to answer.
if [ ! -f "$WINEPREFIX/.kdx-no-crash-dialog" ]; then
    import_reg '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]' \
        '"Debugger"=""' \
        '"Auto"="1"'
    touch "$WINEPREFIX/.kdx-no-crash-dialog"
fi
