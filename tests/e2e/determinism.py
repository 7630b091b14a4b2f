"""Determinism: two self-played sessions with the same --seed and --clock leave byte-identical analytics
logs and settings files, and those match the hashes stored in determinism-expected.txt, so a change of
behaviour that is itself deterministic is caught too.

When behaviour changes on purpose, regenerate the stored hashes with one command and commit the file:
    python3 tests/e2e/determinism.py build/debug/apps/desktop/glyphtrail --update

Usage: determinism.py GLYPHTRAIL [--update]
"""
import filecmp
import hashlib
import os
import subprocess
import sys
import tempfile

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "determinism-expected.txt")
FILES = ("analytics.jsonl", "settings.json")


def session(binary, data):
    # A fixed locale: the country code in the log comes from it.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    args = [binary, "--headless", "--autoplay", "--autoplay-stages", "2", "--seed", "11", "--clock", "1800000000",
            "--data-dir", data]
    return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=240)


def digest(path):
    if not os.path.exists(path):
        return "missing"
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_expected():
    expected = {}
    if os.path.exists(EXPECTED):
        with open(EXPECTED) as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    name, value = line.split()
                    expected[name] = value
    return expected


def main():
    binary = sys.argv[1]
    update = "--update" in sys.argv[2:]
    failures = []

    def check(condition, message):
        print(("ok   " if condition else "FAIL ") + message)
        if not condition:
            failures.append(message)

    with tempfile.TemporaryDirectory() as work:
        runs = [os.path.join(work, "one"), os.path.join(work, "two")]
        results = [session(binary, d) for d in runs]
        for r in results:
            check(r.returncode == 0 and r.stdout.count("solved") == 2,
                  "a session solves two stages" + ("" if r.returncode == 0 else ":\n" + r.stdout))
        for name in FILES:
            a, b = (os.path.join(d, name) for d in runs)
            check(os.path.exists(a) and filecmp.cmp(a, b, shallow=False), name + " is the same in both sessions")
        got = {name: digest(os.path.join(runs[0], name)) for name in FILES}
        if update:
            if failures:
                print("not updating %s: the sessions are not repeatable" % EXPECTED)
                return 1
            with open(EXPECTED, "w") as f:
                f.write("# SHA-256 of one seeded self-played session's files (tests/e2e/determinism.py).\n")
                f.write("# Regenerate on purpose: python3 tests/e2e/determinism.py GLYPHTRAIL --update\n")
                for name in FILES:
                    f.write("%s %s\n" % (name, got[name]))
            print("wrote %s" % EXPECTED)
            return 0
        expected = read_expected()
        for name in FILES:
            same = expected.get(name) == got[name]
            check(same, name + " matches its stored hash")
            if not same:
                with open(os.path.join(runs[0], name), errors="replace") as f:
                    print("  this session's %s:\n%s" % (name, f.read()))
        if any("stored hash" in f for f in failures):
            print("If the change of behaviour is meant, regenerate the hashes and commit them:\n"
                  "  python3 tests/e2e/determinism.py %s --update" % binary)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
