#!/usr/bin/env python3
"""Archive benchmark: vpkcli against 7zz and bsdtar, with cp -r as the physical yardstick.

Builds a corpus of about 590 MB in about 37,500 files (copies of /usr/share/doc, /usr/include, part of
/usr/share/locale, /usr/share/man, some shared libraries, a few large files; about a third of the bytes
already compressed), then times side by side, median of --runs runs (at least 3):
full build at level 1 and at level 6, update after 1 % of the files changed, extract all, test all.
The tools compared in a task take turns run by run; every run that writes a tree writes a new one.
Peak memory comes from /usr/bin/time -v.

    bench/run_bench.py --vpk build/install/vpkcli [--work /tmp/vpk-bench] [--runs 3] [--keep]
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time

LOCALE_BYTES = 150 << 20
SHARED_LIBRARY_BYTES = 40 << 20
LARGE_FILES = [("large/recording.bin", 64 << 20, "random"), ("large/server.log", 16 << 20, "text")]


def copy_tree(source, target, budget=None):
    """Copies regular files of source below target; stops once budget bytes were copied."""
    copied = 0
    for root, dirs, files in os.walk(source):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if not os.path.isfile(path) or os.path.islink(path):
                continue
            size = os.path.getsize(path)
            if budget is not None and copied + size > budget:
                return copied
            # ":" cannot appear in the Windows paths the programs speak; such names are renamed here.
            dest = os.path.join(target, os.path.relpath(path, source).replace(":", "_"))
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            try:
                shutil.copyfile(path, dest)
            except OSError:
                continue
            copied += size
    return copied


def make_corpus(corpus):
    if os.path.isdir(corpus):
        return
    os.makedirs(corpus)
    for source in ["/usr/share/doc", "/usr/include", "/usr/share/man"]:
        copy_tree(source, os.path.join(corpus, source.strip("/").replace("/", "_")))
    copy_tree("/usr/share/locale", os.path.join(corpus, "usr_share_locale"), LOCALE_BYTES)
    libs = os.path.join(corpus, "lib")
    os.makedirs(libs)
    copied = 0
    for name in sorted(os.listdir("/usr/lib/x86_64-linux-gnu")):
        path = os.path.join("/usr/lib/x86_64-linux-gnu", name)
        if ".so" in name and os.path.isfile(path) and not os.path.islink(path):
            size = os.path.getsize(path)
            if copied + size <= SHARED_LIBRARY_BYTES:
                shutil.copyfile(path, os.path.join(libs, name))
                copied += size
    rng = random.Random(7)
    for relative, size, kind in LARGE_FILES:
        path = os.path.join(corpus, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            if kind == "random":
                out.write(rng.randbytes(size))
            else:
                line = 0
                written = 0
                while written < size:
                    text = f"2026-05-{line % 28 + 1:02d} 12:{line % 60:02d} worker {line % 17} handled request {line}\n"
                    out.write(text.encode())
                    written += len(text)
                    line += 1


def corpus_figures(corpus):
    files = total = compressed = 0
    for root, _, names in os.walk(corpus):
        for name in names:
            size = os.path.getsize(os.path.join(root, name))
            files += 1
            total += size
            if name.endswith((".gz", ".bz2", ".xz", ".zip", ".png", ".jpg")) or name == "recording.bin":
                compressed += size
    return files, total, compressed


def timed(command, cwd):
    """Runs command under /usr/bin/time -v; returns (seconds, peak RSS in MB)."""
    start = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(command)}\n{result.stderr[-2000:]}")
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return seconds, (int(peak.group(1)) / 1024 if peak else 0.0)


def medians_of(runs, tasks, cwd):
    """tasks: (key, prepare, command) each; command may be a function giving it. The tools take turns,
    run by run, so that a machine getting slower or faster meanwhile does not favour one of them.
    Returns {key: (median seconds, highest peak MB)}."""
    times = {key: [] for key, _, _ in tasks}
    peaks = {key: [] for key, _, _ in tasks}
    for _ in range(runs):
        for key, prepare, command in tasks:
            prepare()
            os.sync()  # no run pays for writing back what the preparation or the run before left
            seconds, peak = timed(command() if callable(command) else command, cwd)
            times[key].append(seconds)
            peaks[key].append(peak)
    return {key: (statistics.median(times[key]), max(peaks[key])) for key in times}


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vpk", required=True)
    parser.add_argument("--work", default="/tmp/vpk-bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", action="store_true", help="keep the corpus and archives afterwards")
    parser.add_argument("--only", help="measure only what matches this expression (archives of an earlier "
                        "--keep run stand in for the others)")
    args = parser.parse_args()
    vpk = os.path.abspath(args.vpk)
    runs = max(3, args.runs)
    work = args.work
    os.makedirs(work, exist_ok=True)
    corpus = os.path.join(work, "corpus")
    make_corpus(corpus)
    files, total, compressed = corpus_figures(corpus)
    print(f"corpus: {files} files, {total / 1e6:.0f} MB, {100 * compressed / total:.0f} % already compressed")

    results = {}

    def measure(*tasks):
        chosen = [task for task in tasks if not args.only or re.search(args.only, task[0])]
        for key, (seconds, peak) in medians_of(runs, chosen, work).items():
            results[key] = (seconds, peak)
            print(f"  {key:24s} {seconds:7.2f} s  peak {peak:6.1f} MB", flush=True)

    archives = {name: os.path.join(work, name) for name in
                ["ours1.zip", "ours6.zip", "7z1.zip", "7z5.zip", "bsd1.zip", "bsd6.zip", "upd_ours.zip", "upd_7z.zip"]}
    # A run that writes a tree writes a new one: out-1, out-2, ... Deleting the last run's tree just
    # before would measure the file system instead of the tools. On ext4 without a journal (the disk of
    # the machines this was written on) a new inode is never one freed in the last minute (six minutes
    # while its table block is dirty, which new files in the same block make it), and the allocator tests
    # every such inode on its way to a free one: after 39,000 deletions each tool spent most of an
    # extraction in that search (bsdtar 20 s instead of 3 s). So every tree stays until the end (about
    # 8 GB), and a bench started within minutes of another one's end waits for its deletions to age.
    trees = []
    deletion_mark = os.path.join(work, ".trees-deleted")  # when the last run's trees were deleted

    def new_tree(name):
        path = os.path.join(work, f"{name}-{len(trees) + 1}")
        remove(path)
        trees.append(path)
        return path

    def delete_trees():
        if not trees:
            return
        for path in trees:
            remove(path)
        trees.clear()
        os.sync()
        with open(deletion_mark, "w") as f:
            f.write(str(time.time()))

    def settle():
        try:
            with open(deletion_mark) as f:
                wait = float(f.read()) + 370 - time.time()
        except (OSError, ValueError):
            return
        if wait > 0:
            print(f"  (waiting {wait:.0f} s for the last run's deletions to age)", flush=True)
            time.sleep(wait)

    settle()
    measure(("cp -r", lambda: new_tree("copy"), lambda: ["cp", "-r", "corpus", os.path.basename(trees[-1])]))
    for level, ours, seven, bsd, mx in [(1, "ours1.zip", "7z1.zip", "bsd1.zip", "1"), (6, "ours6.zip", "7z5.zip", "bsd6.zip", "5")]:
        measure((f"build L{level} vpk", lambda a=archives[ours]: remove(a),
                 [vpk, "add", ours, "corpus", "-r", "-l", str(level)]),
                (f"build L{level} 7zz", lambda a=archives[seven]: remove(a),
                 ["7zz", "a", "-tzip", f"-mx{mx}", seven, "corpus"]),
                (f"build L{level} bsdtar", lambda a=archives[bsd]: remove(a),
                 ["bsdtar", "--format", "zip", "--options", f"zip:compression-level={level}", "-cf", bsd, "corpus"]))

    # Update after 1 % of the files changed: the same files for every run and every tool, changed once
    # after the full builds; each run starts from a fresh copy of that tool's level-1 archive.
    all_files = sorted(os.path.join(root, n) for root, _, names in os.walk(corpus) for n in names)
    changed_at = time.time() + 5
    for path in random.Random(11).sample(all_files, len(all_files) // 100):
        with open(path, "ab") as f:
            f.write(b"\nchanged\n")
        os.utime(path, (changed_at, changed_at))

    def prepare_update(source, target):
        def prepare():
            shutil.copyfile(archives[source], archives[target])
        return prepare

    measure(("update 1% vpk", prepare_update("ours1.zip", "upd_ours.zip"),
             [vpk, "add", "upd_ours.zip", "corpus", "-r", "-u", "-l", "1"]),
            ("update 1% 7zz", prepare_update("7z1.zip", "upd_7z.zip"),
             ["7zz", "u", "-tzip", "-mx1", "upd_7z.zip", "corpus"]))

    # Extract and test the same archive (ours at level 6) with every tool.
    def fresh_out():
        os.makedirs(new_tree("out"))

    def out():
        return os.path.basename(trees[-1])

    settle()
    measure(("extract vpk", fresh_out, lambda: [vpk, "extract", "ours6.zip", "-d", out(), "-o"]),
            ("extract 7zz", fresh_out, lambda: ["7zz", "x", "-y", "-o" + out(), "ours6.zip"]),
            ("extract bsdtar", fresh_out, lambda: ["bsdtar", "-xf", "ours6.zip", "-C", out()]))
    measure(("test vpk", lambda: None, [vpk, "test", "ours6.zip"]),
            ("test 7zz", lambda: None, ["7zz", "t", "ours6.zip"]))
    delete_trees()

    if args.only:
        return
    size = {k: os.path.getsize(v) / 1e6 for k, v in archives.items() if os.path.exists(v)}
    t = {k: v[0] for k, v in results.items()}
    rows = [
        ("full build L1 vs 7zz", t["build L1 7zz"] / t["build L1 vpk"], ">= 3x"),
        ("full build L1 vs bsdtar", t["build L1 bsdtar"] / t["build L1 vpk"], ""),
        ("full build L6 vs 7zz", t["build L6 7zz"] / t["build L6 vpk"], ">= 6x"),
        ("full build L6 vs bsdtar", t["build L6 bsdtar"] / t["build L6 vpk"], ""),
        ("1% update vs 7zz u", t["update 1% 7zz"] / t["update 1% vpk"], ">= 2x"),
        ("extract vs bsdtar", t["extract bsdtar"] / t["extract vpk"], ">= 3x"),
        ("extract vs 7zz", t["extract 7zz"] / t["extract vpk"], ""),
        ("test vs 7zz t", t["test 7zz"] / t["test vpk"], ">= 4x"),
    ]
    print("\nratios (peer time / our time; above 1 means we are faster):")
    for name, ratio, target in rows:
        print(f"  {name:26s} {ratio:5.2f}x  {target}")
    print(f"  1% update / our L1 build   {100 * t['update 1% vpk'] / t['build L1 vpk']:5.1f} %  (< 15 %)")
    print(f"  archive size L1: ours {size['ours1.zip']:.0f} MB, 7zz {size['7z1.zip']:.0f} MB, "
          f"bsdtar {size['bsd1.zip']:.0f} MB (ours no larger than 7zz's); L6: ours {size['ours6.zip']:.0f} MB, 7zz -mx5 {size['7z5.zip']:.0f} MB")
    print(f"  our peak memory: {max(v[1] for k, v in results.items() if 'vpk' in k):.1f} MB (< 64 MB)")
    print(f"  cp -r yardstick {t['cp -r']:.2f} s")
    if not args.keep:
        for path in archives.values():
            remove(path)


if __name__ == "__main__":
    main()
