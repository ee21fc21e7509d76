#!/bin/bash
# Installs, builds, lays out the program folder and starts KDX_Lumo.exe under
# Wine with the simulated mouse. Without a display it brings up Xvfb and saves
# a screenshot of the window. Runs until interrupted.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
export WINEPREFIX=${WINEPREFIX:-$HOME/.kdx-wine}
"$ROOT/scripts/wine-prefix.sh"
PORT=${KORVIX3_SIMULATED_MOUSE:-47193}
SHOT="$ROOT/out/screenshot.png"
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB=$!
    export DISPLAY=:77
    trap 'kill $XVFB 2>/dev/null; wineserver -k 2>/dev/null' EXIT
    HEADLESS=1
fi
cd "$ROOT/out/KDX_Lumo"
echo "run: KDX_Lumo.exe with the simulated mouse; control port 127.0.0.1:$PORT"
KORVIX3_SIMULATED_MOUSE=$PORT KORVIX3_SIMULATED_MOUSE_LOG="$ROOT/out/mouse.log" WINEDEBUG=-all wine KDX_Lumo.exe &
PROGRAM=$!
if [ -n "${HEADLESS:-}" ]; then
    for _ in $(seq 100); do xdotool search --name '^KORVIX3$' >/dev/null 2>&1 && break; sleep 0.2; done
    sleep 2
    import -window root "$SHOT"
    echo "run: screenshot of the window saved to $SHOT"
fi
echo "run: running; press Ctrl+C to stop"
wait $PROGRAM
