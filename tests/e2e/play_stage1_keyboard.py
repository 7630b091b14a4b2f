"""End to end with the keyboard alone: the real glyphtrail boots to the category board; Tab walks a focus
ring to the animals tile and Enter opens it; Tab reaches stage 1 and Space opens it; the arrows, Space
and Enter trace every word; Tab and Enter choose Next Stage on the stage-completed dialog. No touch is
sent. The ring is read from the scene dump (the node "focusRing").

Usage: play_stage1_keyboard.py GLYPHTRAIL
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402

ARROWS = {(1, 0): "right", (-1, 0): "left", (0, 1): "up", (0, -1): "down"}


def ring_box(dump):
    """The outer box (x0, y0, x1, y1) of the visible focus ring drawn last (a control's ring lies over the
    board's), or None."""
    for ring in reversed([n for n in dump["nodes"] if n["name"] == "focusRing" and n["visible"]]):
        edges = gt.children(dump, ring["id"])
        if edges:
            return (min(e["x"] for e in edges), min(e["y"] for e in edges),
                    max(e["x"] + e["w"] for e in edges), max(e["y"] + e["h"] for e in edges))
    return None


def frames(box, node):
    """The ring lies round the node: its centre inside, the ring no more than a band wider each side."""
    if box is None:
        return False
    x, y = gt.centre(node)
    inside = box[0] < x < box[2] and box[1] < y < box[3]
    return inside and box[2] - box[0] <= node["w"] + 40 and box[3] - box[1] <= node["h"] + 40


def main():
    binary = sys.argv[1]
    check = gt.Checks()

    with tempfile.TemporaryDirectory() as work:
        data, shots = os.path.join(work, "data"), os.path.join(work, "shots")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
        game = gt.Game(binary, data, shots, ["--seed", "1", "--headless"], env)

        def tab_to(matches, limit=40):
            """Tab until the ring frames a node that `matches` picks; that node, or None."""
            for _ in range(limit):
                game.send("key tab")
                scene = game.dump()
                box = ring_box(scene)
                for node in scene["nodes"]:
                    if node["visible"] and matches(node, scene) and frames(box, node):
                        return node
            return None

        game.wait(4.5)
        check(game.dump()["scene"] == "HomeScene", "the splash hands over to the category board")
        tile = tab_to(lambda n, _: n["name"] == "animals")
        check(tile is not None, "Tab reaches the animals tile")
        game.send("key enter")
        game.wait(2.5)
        check(game.dump()["scene"] == "StageSelectScene", "Enter on the tile opens stage selection")
        one = tab_to(lambda n, _: n["name"] == "stage" and n["tag"] == 1)
        check(one is not None, "Tab reaches stage 1")
        game.send("key space")
        game.wait(1.5)
        check(game.dump()["scene"] == "GameScene", "Space on stage 1 opens the puzzle")
        game.wait(12)  # the first puzzle opens with the guided demonstration

        focus = None
        for _ in range(12):
            scene = game.dump()
            if scene["scene"] != "GameScene":
                break
            words = gt.hidden_words(scene)
            if not words:
                break
            keys = gt.board(scene)
            path = gt.path_of(words[0], keys)
            if not check(path is not None, "the word %s is on the board" % words[0]):
                break
            for key in path:
                if focus is None:
                    game.send("key down")  # the first arrow shows the focus on the centre key
                    focus = 12
                while focus != key:
                    dc = (key % 5 > focus % 5) - (key % 5 < focus % 5)
                    dr = 0 if dc else (key // 5 > focus // 5) - (key // 5 < focus // 5)
                    game.send("key " + ARROWS[(dc, dr)])
                    focus += dc + 5 * dr
                game.send("key space")
            held = game.dump()
            layer = gt.find(held, "boardLayer")
            last = next(k for k in gt.children(held, layer["id"]) if k.get("tag") == path[-1]
                        and k.get("class") == "Sprite")
            check(frames(ring_box(held), last), "the ring frames the word's last key (%s)" % words[0])
            spelled = " ".join(keys[k][0] for k in path)
            check(any(n.get("text") == spelled and n["visible"] for n in held["nodes"]),
                  "the keyboard's trace shows above the board (%s)" % spelled)
            game.send("key enter")
            game.wait(0.8)
        game.wait(1.0)
        done = game.dump()
        check(any(n["class"] == "StageCompletedDialog" for n in done["nodes"]),
              "every word found by keyboard opens the stage-completed dialog")
        game.screenshot("completed")
        nxt = tab_to(lambda n, scene: n.get("frame") == "button-white.png" and any(
            m.get("text") == "Next Stage" and abs(gt.centre(m)[1] - gt.centre(n)[1]) < 10 for m in scene["nodes"]),
            limit=6)
        check(nxt is not None, "Tab reaches Next Stage")
        game.send("key enter")
        game.wait(1.5)
        check(game.dump()["scene"] == "GameScene", "Enter on Next Stage opens the next puzzle")
        code = game.quit()
        check(code == 0, "glyphtrail exits cleanly (exit code %s)" % code)

        with open(os.path.join(data, "settings.json")) as f:
            check(json.load(f).get("animals_pos") == 1, "settings.json records animals_pos = 1")
        with open(os.path.join(data, "analytics.jsonl")) as f:
            calls = [json.loads(line) for line in f]
        check(not any(c["call"] == "PCTrackEventDDNA" and c["args"][:1] == ["puzzleFailed"] for c in calls),
              "the puzzle was not failed on the way")

    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
