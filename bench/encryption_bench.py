#!/usr/bin/env python3
"""What encryption costs: vpkcli add / extract / test without a password, with AES-256 and with the
traditional cipher, on one corpus, median of --runs runs (at least 3); 7zz with AES-256 beside it.

The corpus (about 200 MB): copies of /usr/share/doc and /usr/include (many small files: the key
derivation runs once per entry) and two 32 MB files, one of text and one of random bytes.

    bench/encryption_bench.py --vpk build/install/vpkcli [--work /tmp/vpk-aes-bench] [--runs 3]
"""
import argparse
import os
import random
import statistics
import subprocess
import time

from run_bench import copy_tree, remove

PASSWORD = "bench password"


def make_corpus(corpus):
    if os.path.isdir(corpus):
        return
    copy_tree("/usr/share/doc", os.path.join(corpus, "doc"))
    copy_tree("/usr/include", os.path.join(corpus, "include"))
    os.makedirs(os.path.join(corpus, "large"), exist_ok=True)
    words = [w.encode() for w in "backup archive folder query disk night copy restore".split()]
    rnd = random.Random(5)
    with open(os.path.join(corpus, "large", "text.log"), "wb") as f:
        f.write(b" ".join(rnd.choice(words) for _ in range(5_000_000))[: 32 << 20])
    with open(os.path.join(corpus, "large", "random.bin"), "wb") as f:
        f.write(os.urandom(32 << 20))


def median_time(runs, prepare, command, cwd, env):
    times = []
    for _ in range(runs):
        prepare()
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vpk", required=True)
    parser.add_argument("--work", default="/tmp/vpk-aes-bench")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    vpk = os.path.abspath(args.vpk)
    runs = max(3, args.runs)
    work = args.work
    os.makedirs(work, exist_ok=True)
    corpus = os.path.join(work, "corpus")
    make_corpus(corpus)
    files = sum(len(f) for _, _, f in os.walk(corpus))
    total = sum(os.path.getsize(os.path.join(r, n)) for r, _, fs in os.walk(corpus) for n in fs)
    print(f"corpus: {files} files, {total / 1e6:.0f} MB")
    env = dict(os.environ, VPK_PASSWORD=PASSWORD)
    out = os.path.join(work, "out")
    t = {}
    forms = [("plain", []), ("aes256", ["-P"]), ("zipcrypto", ["-P", "--zipcrypto"])]
    for name, options in forms:
        archive = os.path.join(work, name + ".zip")
        t["add " + name] = median_time(runs, lambda a=archive: remove(a),
                                       [vpk, "add", archive, "corpus", "-r", "-l", "6"] + options, work, env)
        t["extract " + name] = median_time(
            runs, lambda: (remove(out), os.makedirs(out)),
            [vpk, "extract", archive, "-d", "out", "-o"] + (["-P"] if options else []), work, env)
        t["test " + name] = median_time(runs, lambda: None, [vpk, "test", archive] + (["-P"] if options else []),
                                        work, env)
        print(f"  {name:10s} add {t['add ' + name]:6.2f} s  extract {t['extract ' + name]:6.2f} s  "
              f"test {t['test ' + name]:6.2f} s", flush=True)
    seven = os.path.join(work, "7z.zip")
    t["add 7zz aes"] = median_time(runs, lambda: remove(seven),
                                   ["7zz", "a", "-tzip", "-mx5", "-mem=AES256", "-p" + PASSWORD, seven, "corpus"],
                                   work, env)
    print(f"  7zz AES-256 -mx5 add {t['add 7zz aes']:6.2f} s")
    print("\ncost of encryption (time with it / time without):")
    for what in ["add", "extract", "test"]:
        print(f"  {what:8s} AES-256 {t[what + ' aes256'] / t[what + ' plain']:5.2f}x   "
              f"traditional {t[what + ' zipcrypto'] / t[what + ' plain']:5.2f}x")
    print(f"  7zz AES-256 add / our AES-256 add: {t['add 7zz aes'] / t['add aes256']:5.2f}x")
    for path in [out] + [os.path.join(work, n + ".zip") for n, _ in forms] + [seven]:
        remove(path)


if __name__ == "__main__":
    main()
