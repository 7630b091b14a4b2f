"""End to end with real X input: under Xvfb, xdotool moves the pointer over the window, clicks, drags along
a hidden word and presses Backspace, so the input takes the whole path a player's does (X server, SDL, the window's
event handling, the mapping from window pixels to design points, the key mapping).

The clicks land while the game clock runs (`wait`), so each is handled as it arrives.
Usage: real_input_xvfb.py GLYPHTRAIL   (run under xvfb-run; needs xdotool)
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402

WINDOW_W, WINDOW_H = 540, 960


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=30).stdout


def main():
    binary = sys.argv[1]
    missing = None
    if not shutil.which("xdotool"):
        missing = "xdotool is not installed (scripts/debian-packages.txt lists it)"
    elif not os.environ.get("DISPLAY"):
        missing = "no X display (run under xvfb-run)"
    if missing:
        # CI sets GT_REQUIRE_TEST_ENVIRONMENT: there the environment must have what this test needs.
        if os.environ.get("GT_REQUIRE_TEST_ENVIRONMENT") == "1":
            print("FAIL: " + missing)
            return 1
        print("SKIP: " + missing)
        return 77
    check = gt.Checks()

    with tempfile.TemporaryDirectory() as work:
        data, shots = os.path.join(work, "data"), os.path.join(work, "shots")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        game = gt.Game(binary, data, shots, ["--seed", "1", "--window", "%dx%d" % (WINDOW_W, WINDOW_H)], env)
        window = xdotool("search", "--sync", "--onlyvisible", "--name", "Glyph Trail").split()[0]
        xdotool("windowfocus", "--sync", window)

        game.wait(4.5)  # the splash hands over after 4 s
        home = game.dump()
        check(home["scene"] == "HomeScene", "the splash hands over to the category board")
        design_w, design_h = home["nodes"][0]["w"], home["nodes"][0]["h"]

        def click(design_x, design_y):
            # Design points (origin bottom-left) to window pixels (origin top-left).
            x = round(design_x * WINDOW_W / design_w)
            y = round((design_h - design_y) * WINDOW_H / design_h)
            xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

        tile = gt.find(home, "animals")
        game.wait(3.0)  # the click below lands while this runs; then the stage board slides in
        click(*gt.centre(tile))
        stages = game.dump()
        check(stages["scene"] == "StageSelectScene", "a real click on the animals tile opens stage selection")

        one = next(n for n in stages["nodes"] if n.get("text") == "1" and n["visible"])
        game.wait(12.0)  # the puzzle opens with its guided demonstration, then the countdown runs
        click(*gt.centre(one))
        play = game.dump()
        check(play["scene"] == "GameScene", "a real click on stage 1 opens the puzzle")

        # A real drag along a hidden word: button down, the pointer through each key, button up.
        words = gt.hidden_words(play)
        keys = gt.board(play)
        path = gt.path_of(words[0], keys) if words else None
        check(path is not None, "a hidden word lies on the board")
        if path:
            def to_window(point):
                return (str(round(point[0] * WINDOW_W / design_w)),
                        str(round((design_h - point[1]) * WINDOW_H / design_h)))
            points = [keys[k][1] for k in path]
            game.wait(2.0)
            xdotool("mousemove", "--window", window, *to_window(points[0]), "mousedown", "1")
            for a, b in zip(points, points[1:]):
                for step in range(1, 5):  # several motion events between keys, as a hand makes
                    p = (a[0] + (b[0] - a[0]) * step / 4, a[1] + (b[1] - a[1]) * step / 4)
                    xdotool("mousemove", "--window", window, *to_window(p))
            xdotool("mouseup", "1")
            after = game.dump()
            check(len(gt.hidden_words(after)) == len(words) - 1,
                  "a real drag along %s finds it" % words[0])

        game.wait(1.0)
        xdotool("key", "BackSpace")
        dialog = game.dump()
        check(any(n.get("text") == "Keep Playing" and n["visible"] for n in dialog["nodes"]),
              "a real Backspace opens the exit dialog")
        code = game.quit()
        check(code == 0, "the program exits cleanly")
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
