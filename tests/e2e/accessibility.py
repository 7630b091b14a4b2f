"""Contrast and touch targets, measured on the real glyphtrail: it walks the screens (the category
board, the side menu, stage selection, a puzzle with a found word, the exit dialog, the stage-completed
dialog) on a 360 x 740 phone's frame (720 x 1480 pixels, two pixels a CSS pixel), and on each one
checks, from the scene dump and the screenshot taken with it:
- every text on top (behind an open dialog only the dialog's; none that something opaque covers): its colour (the label's tint) against
  the colour under it (the screenshot's pixels inside the text's box that are not the text), as the
  WCAG contrast ratio; 4.5:1 needed, 3:1 for large text (at least 18.66 CSS px tall, the game's font is
  bold);
- every reachable control (the dump's "controls": the area a tap reaches): at least 44 x 44 CSS px.

Usage: accessibility.py GLYPHTRAIL [--mode NAME] [--option ARG ...] [--enforce contrast,targets]
       [--min-target CSS_PX] [--json FILE]
Prints a table per screen (targets below 44 CSS px listed); with --enforce, a failing check of that kind
makes the exit code 1 (for targets: below --min-target, 44 unless given).
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402

CSS_WIDTH = 360.0
WINDOW = "720x1480"
MIN_TARGET_CSS = 44.0
LARGE_TEXT_CSS = 18.66


def luminance(rgb):
    def channel(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def ancestors(dump, node):
    by_id = {n["id"]: n for n in dump["nodes"]}
    while node["parent"] != -1:
        node = by_id[node["parent"]]
        yield node


OPAQUE_CLASSES = ("Sprite", "NineSliceSprite", "ColorLayer", "ImageView", "Button")


def covered(dump, index, node):
    """A node drawn later, opaque and not one of the text's own, lies over the text's centre."""
    x, y = gt.centre(node)
    own = {a["id"] for a in ancestors(dump, node)}
    for later in dump["nodes"][index + 1:]:
        if later["class"] not in OPAQUE_CLASSES or not later["visible"] or later["opacity"] < 255:
            continue
        if later["id"] in own or later["parent"] == node["id"] or later["w"] < 20 or later["h"] < 20:
            continue
        if later["x"] <= x <= later["x"] + later["w"] and later["y"] <= y <= later["y"] + later["h"]:
            return True
    return False


def top_texts(dump):
    """Visible labels with text on the top layer: inside the open overlay if the dim layer holds one."""
    dim = next((n for n in dump["nodes"] if n["name"] == "dimLayer"), None)
    overlay = None
    if dim:
        kids = gt.children(dump, dim["id"])
        overlay = kids[-1] if kids else None
    design_w, design_h = dump["nodes"][0]["w"], dump["nodes"][0]["h"]
    for index, n in enumerate(dump["nodes"]):
        if "text" not in n or not n["text"].strip() or not n["visible"] or n["opacity"] == 0:
            continue
        if covered(dump, index, n):
            continue
        if n["w"] <= 1 or n["h"] <= 1 or n["x"] < 0 or n["y"] < 0 or n["x"] + n["w"] > design_w + 1 \
                or n["y"] + n["h"] > design_h + 1:
            continue
        if any(a["opacity"] == 0 for a in ancestors(dump, n)):
            continue
        if overlay is not None and overlay["id"] not in [a["id"] for a in ancestors(dump, n)]:
            continue
        yield n


def background_under(png, dump, node, text_rgb):
    """The colour under the text: the commonest colour of the box's pixels, leaving out those within a
    small distance of the text's own colour (its glyphs)."""
    width, height, rows = png
    design_w, design_h = dump["nodes"][0]["w"], dump["nodes"][0]["h"]
    x0 = int(node["x"] * width / design_w)
    x1 = int((node["x"] + node["w"]) * width / design_w)
    y0 = int((design_h - node["y"] - node["h"]) * height / design_h)
    y1 = int((design_h - node["y"]) * height / design_h)
    counts = {}
    for y in range(max(0, y0), min(height, y1)):
        for x in range(max(0, x0), min(width, x1)):
            p = rows[y][x]
            if sum(abs(a - b) for a, b in zip(p, text_rgb)) <= 24:
                continue
            counts.setdefault(tuple(c // 4 for c in p), []).append(p)
    if not counts:
        return None
    common = max(counts.values(), key=len)
    return tuple(sorted(c[i] for c in common)[len(common) // 2] for i in range(3))


def text_colour(dump, node):
    """The label's tint, with the opacity it and its parents draw with (over the colour under it)."""
    alpha = node["opacity"] / 255.0
    for a in ancestors(dump, node):
        alpha *= a["opacity"] / 255.0 if a["class"] not in ("ColorLayer", "DimLayer") else 1.0
    return tuple(node["color"]), alpha


def measure(dump, png):
    design_w = dump["nodes"][0]["w"]
    css = CSS_WIDTH / design_w
    texts = []
    for n in top_texts(dump):
        rgb, alpha = text_colour(dump, n)
        under = background_under(png, dump, n, rgb)
        if under is None:
            continue
        shown = tuple(round(alpha * c + (1 - alpha) * u) for c, u in zip(rgb, under))
        large = n["h"] * css >= LARGE_TEXT_CSS
        ratio = contrast(shown, under)
        texts.append({"text": n["text"], "ratio": round(ratio, 2), "needed": 3.0 if large else 4.5,
                      "colour": list(shown), "under": list(under)})
    targets = []
    for c in dump.get("controls", []):
        w, h = c["w"] * css, c["h"] * css
        targets.append({"label": c["label"], "w": round(w, 1), "h": round(h, 1),
                        "ok": w >= MIN_TARGET_CSS - 0.05 and h >= MIN_TARGET_CSS - 0.05})
    return texts, targets


def main():
    argv = sys.argv[1:]
    binary = argv[0]
    mode, options, enforce, json_out, min_target = "default", [], set(), None, MIN_TARGET_CSS
    i = 1
    while i < len(argv):
        if argv[i] == "--mode":
            mode = argv[i + 1]
            i += 2
        elif argv[i] == "--option":
            options.append(argv[i + 1])
            i += 2
        elif argv[i] == "--enforce":
            enforce = set(argv[i + 1].split(","))
            i += 2
        elif argv[i] == "--min-target":
            min_target = float(argv[i + 1])
            i += 2
        elif argv[i] == "--json":
            json_out = argv[i + 1]
            i += 2
        else:
            print("unknown argument " + argv[i])
            return 2
    report = {"mode": mode, "screens": {}}
    with tempfile.TemporaryDirectory() as work:
        data, shots = os.path.join(work, "data"), os.path.join(work, "shots")
        os.makedirs(shots)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
        game = gt.Game(binary, data, shots, ["--seed", "3", "--headless", "--window", WINDOW, *options], env)

        def look(name):
            shot = game.screenshot(name)
            scene = game.dump()  # answered after the screenshot is written
            png = gt.read_png(shot)
            texts, targets = measure(scene, png)
            report["screens"][name] = {"scene": scene["scene"], "texts": texts, "targets": targets}
            return scene

        def tap(node):
            game.send("tap %.1f %.1f" % gt.centre(node))

        game.wait(4.5)
        home = look("board")
        tap(gt.find(home, "animals"))
        game.wait(2.5)
        stages = look("stages")
        tap(next(n for n in stages["nodes"] if n["name"] == "stage" and n["tag"] == 1))
        game.wait(14)  # the first puzzle's demonstration finds one word
        look("puzzle")
        game.send("key back")
        game.wait(0.5)
        dialog = look("exit-dialog")
        keep = next(c for c in dialog["controls"] if c["label"] == "Keep Playing")
        tap(keep)
        game.wait(0.6)
        scene = game.dump()
        tap(gt.find(scene, "menu"))
        game.wait(1.6)
        look("side-menu")
        game.send("key back")
        game.wait(0.8)
        for _ in range(12):
            scene = game.dump()
            words = gt.hidden_words(scene) if scene["scene"] == "GameScene" else []
            if not words:
                break
            keys = gt.board(scene)
            path = gt.path_of(words[0], keys)
            if path is None:
                break
            game.send(gt.drag_line([keys[k][1] for k in path]))
            game.wait(0.8)
        game.wait(1.0)
        look("stage-completed")
        game.quit()

    failed = []
    print("mode %s" % mode)
    print("%-16s %6s %8s %7s %10s %8s" % ("screen", "texts", "min", "below", "min target", "small"))
    for name, screen in report["screens"].items():
        texts, targets = screen["texts"], screen["targets"]
        low = [t for t in texts if t["ratio"] < t["needed"]]
        small = [t for t in targets if not t["ok"]]
        worst = min(texts, key=lambda t: t["ratio"] / t["needed"]) if texts else None
        tiny = min(targets, key=lambda t: min(t["w"], t["h"])) if targets else None
        screen["summary"] = {"texts": len(texts), "minRatio": worst["ratio"] if worst else None,
                             "textsBelow": len(low), "controls": len(targets),
                             "smallestTarget": [tiny["w"], tiny["h"]] if tiny else None,
                             "targetsBelow": len(small)}
        print("%-16s %6d %8s %7d %10s %8d" % (name, len(texts), "%.2f" % worst["ratio"] if worst else "-", len(low),
                                              "%.0fx%.0f" % (tiny["w"], tiny["h"]) if tiny else "-", len(small)))
        for t in low:
            print("    text %-28r %5.2f:1 < %.1f  (%s on %s)" % (t["text"][:28], t["ratio"], t["needed"],
                                                                t["colour"], t["under"]))
        for t in small:
            print("    target %-26r %.0f x %.0f CSS px" % (t["label"][:26], t["w"], t["h"]))
        if "contrast" in enforce and low:
            failed.append("%s: %d texts below their contrast" % (name, len(low)))
        too_small = [t for t in targets if min(t["w"], t["h"]) < min_target - 0.05]
        if "targets" in enforce and too_small:
            failed.append("%s: %d controls smaller than %g x %g CSS px" % (name, len(too_small), min_target, min_target))
        if not texts or not targets:
            failed.append("%s: nothing measured (%d texts, %d controls)" % (name, len(texts), len(targets)))
    if json_out:
        with open(json_out, "w") as f:
            json.dump(report, f, indent=1)
    for f in failed:
        print("FAIL " + f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
