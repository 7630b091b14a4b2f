"""End to end under Xvfb: --print-first-present prints one line, 'first present SECONDS', once the first
frame is in the window, where SECONDS is the monotonic clock (the same for every process) between the
program's start and its exit; without the option nothing of the kind is printed. The start-up
benchmark times exec to this line.

Usage: first_present_xvfb.py GLYPHTRAIL   (run under xvfb-run)
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402


def main():
    binary = sys.argv[1]
    if not os.environ.get("DISPLAY"):
        print("no X display (run under xvfb-run)")
        return 77
    check = gt.Checks()

    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "quit.txt")
        with open(script, "w") as f:
            f.write("wait 0.5\nquit\n")
        for option, wanted in [(["--print-first-present"], True), ([], False)]:
            args = [binary, "--window", "540x960", "--data-dir", os.path.join(work, "data"), "--script", script]
            before = time.monotonic()
            run = subprocess.run(args + option, env=env, capture_output=True, text=True, timeout=120)
            after = time.monotonic()
            lines = [line for line in run.stdout.splitlines() if line.startswith("first present")]
            name = "with the option" if wanted else "without it"
            check(run.returncode == 0, f"{name}: the program ends normally ({run.returncode})")
            if not wanted:
                check(not lines, f"{name}: no 'first present' line")
                continue
            check(len(lines) == 1 and run.stdout.startswith("first present "),
                  f"{name}: one 'first present' line, the first thing printed")
            if lines:
                seconds = float(lines[0].split()[2])
                check(before < seconds < after, f"{name}: its time lies between exec and exit")
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
