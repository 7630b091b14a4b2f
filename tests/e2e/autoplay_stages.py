"""End to end: --autoplay plays stage after stage of one category without calling itself stuck.

Usage: autoplay_stages.py GLYPHTRAIL [STAGES]
Consecutive play scenes ("Next Stage") are each a scene of their own for the autoplay's stuck counter;
before, the count ran on across stages and it gave up after stage 9 with "stuck on GameScene".
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    binary = sys.argv[1]
    stages = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
        run = subprocess.run([binary, "--headless", "--autoplay", "--autoplay-stages", str(stages), "--seed", "3",
                              "--data-dir", data], env=env, capture_output=True, text=True, timeout=600)
    solved = [int(m) for m in re.findall(r"autoplay: \S+ stage (\d+) solved", run.stdout)]
    ok = run.returncode == 0 and solved == list(range(1, stages + 1))
    if not ok:
        print(run.stdout[-2000:])
        print(run.stderr[-2000:])
    print("%s autoplay solved stages %s (exit code %d)" % ("ok  " if ok else "FAIL", solved, run.returncode))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
