"""End to end: the real glyphtrail boots through the splash, the board and stage selection, plays stage 1
of "animals" to completion with real drags, and opens stage 2. Then it checks the settings file, the
analytics log and pixels of the screenshots.

Usage: play_stage1.py GLYPHTRAIL [--window]   (--window: a real window, e.g. under xvfb-run)
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402

# The five word colours; the guided demonstration of the first puzzle uses the first.
WORD_COLOURS = [(142, 42, 255), (124, 182, 24), (236, 48, 48), (27, 112, 226), (255, 126, 0)]
HEADER = (63, 39, 91)


def close(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def main():
    binary = sys.argv[1]
    windowed = "--window" in sys.argv[2:]
    check = gt.Checks()

    with tempfile.TemporaryDirectory() as work:
        data, shots = os.path.join(work, "data"), os.path.join(work, "shots")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        if not windowed:
            env["SDL_VIDEODRIVER"] = "offscreen"
        args = ["--seed", "1"] + ([] if windowed else ["--headless"])
        game = gt.Game(binary, data, shots, args, env)

        game.wait(4.5)  # the splash hands over after 4 s
        home = game.dump()
        check(home["scene"] == "HomeScene", "the splash hands over to the category board")
        tile = gt.find(home, "animals")
        game.send("tap %.1f %.1f" % gt.centre(tile))  # the first-visit tutorial lets only this tile through
        game.wait(2.5)  # the board's exit and the stage board's entry animations
        stages = game.dump()
        check(stages["scene"] == "StageSelectScene", "the animals tile opens stage selection")
        one = next(n for n in stages["nodes"] if n.get("text") == "1" and n["visible"])
        game.send("tap %.1f %.1f" % gt.centre(one))
        game.wait(1.5)
        play = game.dump()
        check(play["scene"] == "GameScene", "stage 1 opens the puzzle")
        design_w, design_h = play["nodes"][0]["w"], play["nodes"][0]["h"]
        game.wait(12)  # the first puzzle opens with the guided demonstration

        traced_shot = None
        for attempt in range(12):
            scene = game.dump()
            if scene["scene"] != "GameScene":
                break
            words = gt.hidden_words(scene)
            if not words:
                break
            keys = gt.board(scene)
            path = gt.path_of(words[0], keys)
            check(path is not None, "the word %s can be traced on the board" % words[0])
            if path is None:
                break
            points = [keys[k][1] for k in path]
            if attempt == 0 and len(points) >= 2:
                # A finger held down: the trace in progress shows in a dump, then the finger lifts.
                game.send("press %.1f %.1f" % points[0])
                if len(points) > 2:
                    game.send("move " + " ".join("%.1f %.1f" % p for p in points[1:-1]))
                held = game.dump()
                partial = " ".join(keys[k][0] for k in path[:-1])
                check(any(n.get("text") == partial and n["visible"] for n in held["nodes"]),
                      "a held finger's trace shows in a dump (%s)" % partial)
                game.send("move %.1f %.1f" % points[-1])
                game.send("release")
            else:
                game.send(gt.drag_line(points))
            if traced_shot is None:
                # Right after a find, the traced keys flash in the word's colour.
                traced_shot = (game.screenshot("traced"), keys[path[0]][1])
            game.wait(0.8)
        game.wait(1.0)
        done = game.dump()
        dialog = next((n for n in done["nodes"] if n["class"] == "StageCompletedDialog"), None)
        check(dialog is not None, "finding every word opens the stage-completed dialog")
        dimmed_shot = game.screenshot("completed")
        nxt = next((n for n in done["nodes"] if n.get("text") == "Next Stage" and n["visible"]), None)
        check(nxt is not None, "the dialog offers the next stage")
        if nxt:
            game.send("tap %.1f %.1f" % gt.centre(nxt))
        game.wait(1.5)
        after = game.dump()
        check(after["scene"] == "GameScene", "Next Stage opens the next puzzle")
        code = game.quit()
        check(code == 0, "glyphtrail exits cleanly (exit code %s)" % code)

        with open(os.path.join(data, "settings.json")) as f:
            settings = json.load(f)
        check(settings.get("animals_pos") == 1, "settings.json records animals_pos = 1")

        calls = []
        with open(os.path.join(data, "analytics.jsonl")) as f:
            for line in f:
                entry = json.loads(line)
                if entry["args"]:
                    calls.append((entry["call"], entry["args"][0], entry["args"][1:]))
        names = [name for _, name, _ in calls]
        order = [names.index(n) if n in names else -1 for n in ("Level Start", "Level End", "puzzleCompleted")]
        check(-1 not in order and order == sorted(order), "analytics: Level Start, Level End, puzzleCompleted in order")
        starts = [json.loads(args[0]) for call, name, args in calls if name == "puzzleStarted"]
        check([s.get("puzzleNumber") for s in starts] == [1, 2], "stage 2 started after stage 1")

        if traced_shot:
            png = gt.read_png(traced_shot[0])
            x, y = traced_shot[1]
            colour = gt.pixel_at_design(png, design_w, design_h, x - 45, y - 45)
            check(any(close(colour, c) for c in WORD_COLOURS), "a traced key shows a trace colour (%s)" % (colour,))
        png = gt.read_png(dimmed_shot)
        colour = gt.pixel_at_design(png, design_w, design_h, 20, design_h - 8)
        check(all(c < 40 for c in colour) and not close(colour, HEADER, 10),
              "the dialog darkens the scene behind it (header now %s)" % (colour,))

    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
