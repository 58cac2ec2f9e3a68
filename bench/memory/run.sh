#!/bin/sh
# Peak memory per entry of `vpkcli list` and `vpkcli test` on archives of stored one-byte entries, as
# a script's zipfile writes them by default. Per entry = (peak at the large count - peak at the small)
# divided by the difference, so the program's fixed base drops out.
#   bench/memory/run.sh [build-dir] [small-count] [large-count]
set -e
build=${1:-build}
small=${2:-100000}
large=${3:-1000000}
work=${TMPDIR:-/tmp}/vpk-memory-bench
mkdir -p "$work"
make_archive() {
    archive="$work/stored-$1.zip"
    if [ ! -f "$archive" ]; then
        python3 - "$archive" "$1" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_STORED) as z:
    for i in range(count):
        z.writestr(f"d{i // 1000}/f{i:06d}", b"x")
PY
        mv "$archive.part" "$archive"
    fi
    echo "$archive"
}
# Prints "<peak KiB> <seconds>" of one run.
measure() {
    /usr/bin/time -f "%M %e" "$build/install/vpkcli" "$@" 2>&1 >/dev/null | tail -1
}
a_small=$(make_archive "$small")
a_large=$(make_archive "$large")
for verb in list test; do
    set -- $(measure "$verb" "$a_small")
    peak_small=$1 secs_small=$2
    set -- $(measure "$verb" "$a_large")
    peak_large=$1 secs_large=$2
    per_entry=$(( (peak_large - peak_small) * 1024 / (large - small) ))
    echo "$verb: ${peak_small} KiB at $small (${secs_small}s), ${peak_large} KiB at $large (${secs_large}s): $per_entry bytes per entry"
done
