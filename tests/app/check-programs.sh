#!/usr/bin/env bash
# The two programs' boundaries, checked on the built files:
#   check-programs.sh links-no-widgets COMMAND   the command's dynamic section names no Qt Widgets
#   check-programs.sh window-arguments WINDOW    the window's program takes a file and Qt's options only
set -euo pipefail
case $1 in
links-no-widgets)
    needed=$(readelf -d "$2" | grep NEEDED)
    # The check means something only where the command names Qt at all.
    grep -q 'libQt6Core' <<<"$needed" || { echo "no Qt library named at all:"; echo "$needed"; exit 1; }
    if grep -q 'libQt6Widgets' <<<"$needed"; then
        echo "the command links Qt Widgets:"; echo "$needed"; exit 1
    fi
    ;;
window-arguments)
    for wrong in "--summary x.txt" "a.txt b.txt" "--export out.png x.txt" "--follow"; do
        set +e
        # shellcheck disable=SC2086
        err=$(QT_QPA_PLATFORM=offscreen "$2" $wrong 2>&1 >/dev/null)
        status=$?
        set -e
        [[ $status == 2 && $(wc -l <<<"$err") == 1 && $err == "quellbrook-statistics-window: the window takes"* ]] || {
            echo "'$wrong': exit $status, said: $err"; exit 1; }
    done
    ;;
esac
