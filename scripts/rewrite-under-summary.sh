#!/usr/bin/env bash
# A writer rewrites a statistics file in place in a loop (emptied, then written anew), alternating
# two versions of it, while the command summarises the file again and again. Every summary must be
# that of one version, or the refusal of a file that changed while it was read; never a mixture.
# Usage: scripts/rewrite-under-summary.sh COMMAND [RUNS] [LINES]
set -euo pipefail
command=$1
runs=${2:-5000}
lines=${3:-18484}
work=$(mktemp -d)
trap 'kill "$writer" 2>/dev/null || true; rm -rf "$work"' EXIT
file=$work/days.txt

python3 - "$file" "$lines" <<'PY' &
import os, sys
path, lines = sys.argv[1], int(sys.argv[2])
versions = [b"".join(b"%02d.03.2026 $ earned on this day: %d\r\n" % (i % 28 + 1, figure) for i in range(lines))
            for figure in (1001, 2002)]
fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
os.write(fd, versions[0])
open(path + ".ready", "w").close()
n = 0
while True:
    n += 1
    os.ftruncate(fd, 0)
    os.pwrite(fd, versions[n % 2], 0)
PY
writer=$!
while [[ ! -e $file.ready ]]; do sleep 0.01; done

# Each summary is classed by its average: exactly one version's figure, or a mixture.
declare -A told=()
mixtures=0
for ((i = 0; i < runs; i++)); do
    out=$("$command" --summary "$file" 2>&1 || true)
    case $out in
        *" 1001 \$"*) class="one version (1001), whole or as far as written" ;;
        *" 2002 \$"*) class="one version (2002), whole or as far as written" ;;
        *"changed while it was being read"*) class="refused: $out" ;;
        "Invalid floating point operation.") class="the file as emptied, before its first line" ;;
        *) class="MIXTURE: $(printf '%s' "$out" | tr '\n' '|')"; mixtures=$((mixtures + 1)) ;;
    esac
    told[$class]=$(( ${told[$class]:-0} + 1 ))
done
for class in "${!told[@]}"; do
    printf '%6d  %s\n' "${told[$class]}" "$class"
done | sort -rn
((mixtures == 0))
