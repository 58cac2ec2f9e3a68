#!/bin/sh
# The viewer on a 100,000-entry archive against `7zz l` of the same archive, in the same run.
#   bench/viewer/run.sh [build-dir] [entries]
set -e
build=${1:-build}
count=${2:-100000}
work=${TMPDIR:-/tmp}/vpk-viewer-bench
mkdir -p "$work"
archive="$work/entries-$count.zip"
if [ ! -f "$archive" ]; then
    python3 - "$archive" "$count" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(count):
        z.writestr(f"folder{i % 97}/sub{i % 13}/file{i:06d}.txt", "x" * (i % 500))
PY
fi
best() { sort -n | head -1; }
sevenzip=$(for i in 1 2 3; do
    s=$(date +%s.%N); 7zz l "$archive" > /dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; done | best)
viewer=$(for i in 1 2 3; do "$build/bench/viewer_bench" "$archive"; done)
echo "$viewer"
filled=$(echo "$viewer" | awk '/filled_s/ {print $2}' | best)
echo "7zz l: ${sevenzip}s  viewer filled: ${filled}s  ratio: $(echo "scale=2; $filled / $sevenzip" | bc)"
