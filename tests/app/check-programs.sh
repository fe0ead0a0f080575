#!/usr/bin/env bash
# The programs' boundaries, checked on the built files:
#   check-programs.sh links-no-qt COMMAND         the command's dynamic section names no Qt library,
#                                                 or the command is static and names none anywhere
#   check-programs.sh loads-no-qt COMMAND FILE    the command loads no Qt library for --summary FILE,
#                                                 --totals, --help, --version, wrong command lines, nor before
#                                                 it hands the window over to the window's program:
#                                                 its map while it writes, and the dynamic loader's
#                                                 account (a static command has no loader)
#   check-programs.sh links-no-widgets PROGRAM    the picture's program names Qt Gui but no Qt Widgets
#   check-programs.sh window-arguments WINDOW     the window's program takes a file and Qt's options only
set -euo pipefail
# A program without a dynamic loader to run it.
is_static() {
    ! readelf -l "$1" | grep -q 'INTERP'
}
case $1 in
links-no-qt)
    if is_static "$2"; then
        # Without the dynamic loader a library could only come in through a name the program holds.
        if grep -a -q 'libQt' "$2"; then
            echo "the static command names a Qt library:"; grep -a -o 'libQt[[:alnum:]_.]*' "$2" | sort -u; exit 1
        fi
        exit 0
    fi
    needed=$(readelf -d "$2" | grep NEEDED)
    grep -q 'libc\.so' <<<"$needed" || { echo "no C library named at all:"; echo "$needed"; exit 1; }
    if grep -q 'libQt' <<<"$needed"; then
        echo "the command links Qt:"; echo "$needed"; exit 1
    fi
    ;;
loads-no-qt)
    command=$2
    file=$3
    # The dynamic loader's own account of every library it maps; a static command has no loader
    # and maps no library (links-no-qt shows it names none), so only what it says is checked.
    static=false
    is_static "$command" && static=true
    check() {
        local what=$1
        shift
        local trace
        trace=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" LD_DEBUG=files "$command" "${arguments[@]}" 2>&1 >/dev/null || true)
        $static || grep -q 'transferring control:' <<<"$trace" || { echo "$what: the loader said nothing:"; echo "$trace"; exit 1; }
        if grep -q 'libQt' <<<"$trace"; then
            echo "$what loads Qt:"; grep 'libQt' <<<"$trace"; exit 1
        fi
        if [[ -n ${expected:-} ]] && ! grep -q "$expected" <<<"$trace"; then
            echo "$what did not say '$expected':"; tail -3 <<<"$trace"; exit 1
        fi
    }
    # The process's own map, taken while it writes its output into a pipe that is full: by then it
    # has done all its work, and every library it loaded is mapped.
    maps_while_writing() {
        local what=$1
        local work pid maps=""
        work=$(mktemp -d)
        mkfifo "$work/pipe"
        exec {pipe}<>"$work/pipe"
        head -c 65536 /dev/zero >&"$pipe"
        env -u DISPLAY -u WAYLAND_DISPLAY "$command" "${arguments[@]}" >&"$pipe" 2>&"$pipe" &
        pid=$!
        for _ in $(seq 500); do
            if grep -q 'pipe_write' "/proc/$pid/wchan" 2>/dev/null || [[ $(cut -d' ' -f1 "/proc/$pid/syscall" 2>/dev/null) == 1 ]]; then
                maps=$(cat "/proc/$pid/maps")
                break
            fi
            sleep 0.02
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        exec {pipe}>&-
        rm -rf "$work"
        [[ -n $maps ]] || { echo "$what: never seen writing its output"; exit 1; }
        grep -q "$(basename "$command")" <<<"$maps" || { echo "$what: not the command's map:"; echo "$maps"; exit 1; }
        if grep -q 'libQt' <<<"$maps"; then
            echo "$what maps Qt:"; grep 'libQt' <<<"$maps"; exit 1
        fi
    }
    arguments=(--summary "$file"); maps_while_writing summary
    arguments=(--help); maps_while_writing help
    arguments=(--totals month "$file"); maps_while_writing "totals by month"
    arguments=(--totals week --csv "$file"); maps_while_writing "totals as CSV"
    arguments=(--summary /nonexistent/file.txt); maps_while_writing "summary of a missing file"
    arguments=(--no-such-option); maps_while_writing "a wrong option"

    arguments=(--summary "$file"); check summary
    arguments=(--summary --from 01.01.2020 "$file"); check "summary of days"
    arguments=(--totals month --from 01.01.2020 "$file"); check "totals of days"
    arguments=(--summary /nonexistent/file.txt); check "summary of a missing file"
    arguments=(--help); check help
    arguments=(--version); check version
    arguments=(--no-such-option); check "a wrong option"
    arguments=(--summary); check "a missing file name"
    arguments=(--export x.bmp "$file"); check "a wrong picture name"
    arguments=("$file"); check "the window without a display"
    # Everything the command does before it hands the window or a picture over to their programs:
    # a copy of the command alone finds neither, and says so.
    alone=$(mktemp -d)
    trap 'rm -rf "$alone"' EXIT
    cp "$command" "$alone/"
    command=$alone/$(basename "$command")
    expected="cannot start the window"
    arguments=("$file"); check "the window's start" DISPLAY=:0
    expected="cannot start the picture's program"
    arguments=(--export "$alone/out.png" "$file"); check "a picture's start"
    ;;
links-no-widgets)
    needed=$(readelf -d "$2" | grep NEEDED)
    # The check means something only where the program names Qt at all.
    grep -q 'libQt6Gui' <<<"$needed" || { echo "no Qt Gui named at all:"; echo "$needed"; exit 1; }
    if grep -q 'libQt6Widgets' <<<"$needed"; then
        echo "the picture's program links Qt Widgets:"; echo "$needed"; exit 1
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
