"""Determinism: two self-played sessions with the same --seed and --clock leave byte-identical analytics
logs and settings files.

Usage: determinism.py GLYPHTRAIL
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def session(binary, data):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    args = [binary, "--headless", "--autoplay", "--autoplay-stages", "2", "--seed", "11", "--clock", "1800000000",
            "--data-dir", data]
    return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=240)


def main():
    binary = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        runs = [os.path.join(work, "one"), os.path.join(work, "two")]
        results = [session(binary, d) for d in runs]
        for r in results:
            if r.returncode != 0 or r.stdout.count("solved") != 2:
                print("FAIL a session did not solve two stages:\n" + r.stdout)
                failures += 1
        for name in ("analytics.jsonl", "settings.json"):
            a, b = (os.path.join(d, name) for d in runs)
            same = os.path.exists(a) and filecmp.cmp(a, b, shallow=False)
            print(("ok   " if same else "FAIL ") + name + " is the same in both sessions")
            failures += 0 if same else 1
    print("%d passed, %d failed" % (4 - failures if failures <= 4 else 0, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
