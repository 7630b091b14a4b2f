"""End to end: the real glyphtrail on a data directory it has to share or defend.

- While one copy runs, a second start on the same data directory says so and exits non-zero without
  writing there; the first copy's progress is whole afterwards.
- SIGHUP right after a stage is solved (before the deferred save) still saves it, and the program exits.
- A record torn by an earlier session leaves the next session's records on lines of their own.
- A relative --assets path works from any working directory; a root with no art is a start-up error.

Usage: shared_data_dir.py GLYPHTRAIL ASSET_DIR
"""
import json
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402


def solve_stage1(game):
    """Opens animals stage 1 and finds every word; returns once the last word was traced."""
    game.wait(4.5)
    home = game.dump()
    game.send("tap %.1f %.1f" % gt.centre(gt.find(home, "animals")))
    game.wait(2.5)
    stages = game.dump()
    one = next(n for n in stages["nodes"] if n.get("text") == "1" and n["visible"])
    game.send("tap %.1f %.1f" % gt.centre(one))
    game.wait(1.5)
    game.wait(12)  # the first puzzle opens with the guided demonstration
    game.trace_hidden_words(rounds=12)


def main():
    binary, assets = sys.argv[1], os.path.abspath(sys.argv[2])
    check = gt.Checks()

    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryDirectory() as work:
        data, shots = os.path.join(work, "data"), os.path.join(work, "shots")
        first_log = open(os.path.join(work, "first.log"), "w")
        first = gt.Game(binary, data, shots, ["--seed", "1", "--headless"], env, stderr=first_log)
        first.wait(1)
        first.dump()  # the first copy is up and holds the directory

        second = subprocess.run([binary, "--data-dir", data, "--headless", "--script", "/dev/null"],
                                env=env, capture_output=True, text=True, timeout=60)
        check(second.returncode != 0, "a second copy on the same data directory exits non-zero")
        check("already running" in second.stderr, "the second copy says another one is running")
        os.remove(os.path.join(data, ".lock"))
        third = subprocess.run([binary, "--data-dir", data, "--headless", "--script", "/dev/null"],
                               env=env, capture_output=True, text=True, timeout=60)
        check(third.returncode != 0 and "already running" in third.stderr,
              "with .lock deleted, a second copy is still refused")

        solve_stage1(first)
        first.dump()  # every line so far has run: the stage is solved, its deferred save still pending
        first.proc.send_signal(signal.SIGHUP)
        code = first.proc.wait(timeout=60)
        check(code != 0 and code != -signal.SIGHUP, "SIGHUP ends the program through its own exit")
        with open(os.path.join(data, "settings.json")) as f:
            settings = json.load(f)
        check(settings.get("animals_pos") == 1, "the stage solved just before SIGHUP is saved")

        analytics = os.path.join(data, "analytics.jsonl")
        with open(analytics, "a") as f:
            f.write('{"call":"PCTrackEventDDNA","args":["puzzleNumber')  # a record cut short
        again = gt.Game(binary, data, shots, ["--seed", "1", "--headless"], env)
        again.wait(4.5)
        home = again.dump()
        check(again.quit() == 0, "the next start on the data directory runs and quits cleanly")
        check(home["scene"] == "HomeScene", "the next start reaches the category board")
        with open(analytics) as f:
            lines = f.read().splitlines()
        torn = [line for line in lines if line.startswith('{"call":"PCTrackEventDDNA","args":["puzzleNumber')
                and not line.endswith("}")]
        whole = [line for line in lines if line not in torn]
        check(len(torn) == 1, "the torn record stays on a line of its own")

        def parses(line):
            try:
                json.loads(line)
                return True
            except ValueError:
                return False
        check(len(whole) > len(torn) and all(parses(line) for line in whole),
              "every other analytics line is one whole record")
        with open(os.path.join(data, "settings.json")) as f:
            check(json.load(f).get("animals_pos") == 1, "progress is still there after the next session")

        parent, name = os.path.split(assets)
        relative = subprocess.run([binary, "--data-dir", os.path.join(work, "rel"), "--headless", "--assets",
                                   "./" + name, "--script", "-"], cwd=parent, env=env, input="wait 4.5\ndump\nquit\n",
                                  capture_output=True, text=True, timeout=120)
        check(relative.returncode == 0, "a relative --assets path runs")
        check('"scene":"HomeScene"' in relative.stdout.replace(" ", ""), "a relative --assets path reaches the board")
        check("not found" not in relative.stderr, "a relative --assets path finds every file")

        empty = os.path.join(work, "empty")
        os.makedirs(empty)
        blank = subprocess.run([binary, "--data-dir", os.path.join(work, "blank"), "--headless", "--assets",
                                empty, "--script", "/dev/null"], env=env, capture_output=True, text=True,
                               timeout=60)
        check(blank.returncode != 0, "an asset root with no art is a start-up error")
        check("no readable game art" in blank.stderr, "the error names the missing art")
        first_log.close()

    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
