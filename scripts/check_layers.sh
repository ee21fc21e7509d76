#!/bin/bash
# Checks the include directions of ARCHITECTURE.md: a file under src/ includes
# only its own layer and those below it (base, platform and framework at the
# bottom, then config, macro, device, ui, app), and the portable core (every
# folder but win32/ ones) never includes windows.h. The one exception is
# base/program.h, which gathers the records of every subsystem: it may include
# their record headers, which in turn include nothing of the project above base
# and the ports (device/hid_port.h counts as a port).
# Ends with "layers: N passed, M failed" (one check per rule).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT/src"

rank() {
    case $1 in
        base|platform|framework) echo 0 ;;
        config) echo 1 ;;
        macro) echo 2 ;;
        device) echo 3 ;;
        ui) echo 4 ;;
        app) echo 5 ;;
        *) echo -1 ;;
    esac
}

# The record headers base/program.h gathers.
LEAVES=" config/config_model.h macro/macro_model.h macro/editing_state.h device/device_link.h device/host_action_state.h ui/page_state.h ui/skin/skin_tables.h "

upward=0
windows=0
while IFS= read -r file; do
    layer=${file%%/*}
    own=$(rank "$layer")
    while IFS= read -r included; do
        target=${included%%/*}
        other=$(rank "$target")
        # The HID bus port sits with the platform's ports at the bottom.
        [ "$included" = device/hid_port.h ] && other=0
        if [ "$file" = base/program.h ] && [[ $LEAVES == *" $included "* ]]; then
            continue
        fi
        if [[ $LEAVES == *" $file "* ]] && [ "$other" -gt 0 ]; then
            echo "layers: $file is a record header but includes $included"
            upward=$((upward + 1))
        elif [ "$other" -gt "$own" ]; then
            echo "layers: $file includes $included, a layer above its own"
            upward=$((upward + 1))
        fi
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
    case $file in
        */win32/*) ;;
        *)
            if grep -qiE '^[[:space:]]*#[[:space:]]*include[[:space:]]+<windows\.h>' "$file"; then
                echo "layers: $file is portable but includes windows.h"
                windows=$((windows + 1))
            fi
            ;;
    esac
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

passed=0
failed=0
[ $upward -eq 0 ] && passed=$((passed + 1)) || failed=$((failed + 1))
[ $windows -eq 0 ] && passed=$((passed + 1)) || failed=$((failed + 1))
echo "layers: $passed passed, $failed failed"
[ $failed -eq 0 ]
