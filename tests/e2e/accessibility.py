"""Text contrast and touch targets on every screen of the real glyphtrail, on a 360x740 phone.

Usage: accessibility.py GLYPHTRAIL [OUTDIR] [--mode NAME] [--option ARG ...] [--enforce contrast,targets]
       [--min-target CSS_PX] [--json FILE]

It walks splash, the terms and consent pages, the category board, the stage selection, a puzzle (the
guided demonstration and a found word), the exit, stage-completed, time's-up and extra-time dialogs, the
side menu, the data-settings dialog, the message popup and the statistics. On each screen it measures:
- every text a player is meant to read: its contrast (WCAG relative luminance) against the colour under
  it, the most common colour of the screenshot inside the text's box (the glyphs cover less of the box
  than what lies under them). Texts under a picture or a colour layer drawn over them (a tutorial's veil,
  an open overlay's dim layer: not in play), or clipped by their scroll view, are left out. The rule is
  4.5:1, or 3:1 for large text (a line at least 24 CSS px tall).
- every control's touch area (the dump's "controls", the area a tap reaches) in CSS px, where one CSS px
  is one window pixel.
With --enforce targets a control below 44x44 (or --min-target) fails, unless it is a row of a list
whose pitch is smaller (then its area must be at least 24x24 and meet its neighbour's edge to edge: it
cannot grow without moving the list). With --enforce contrast a text below its rule fails (the modes
meant to meet it; the default look's own colours are measured and recorded). Each --option goes to the
game's command line (a look or text-size mode). Screenshots go to OUTDIR (a temporary folder without
one); the per-screen figures to --json FILE.
"""
import json
import os
import shutil
import sys
import tempfile
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402

WINDOW = (360, 740)
MIN_TARGET_CSS = 44.0
MIN_SPACED_CSS = 24.0
EDGE_TOLERANCE_CSS = 0.5
TEXT_RATIO, LARGE_TEXT_RATIO = 4.5, 3.0
LARGE_LINE_CSS = 24.0


def luminance(rgb):
    def channel(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# The formula against WCAG's own worked figures; a mistake here would make every figure below wrong.
CONTRAST_CASES = [
    ((255, 255, 255), (0, 0, 0), 21.0),
    ((255, 255, 255), (255, 255, 255), 1.0),
    ((118, 118, 118), (255, 255, 255), 4.54),
    ((255, 255, 255), (0, 128, 0), 5.14),
    ((255, 0, 0), (255, 255, 255), 4.0),
]


def background_under(png, design, box):
    """The most common colour of the screenshot inside a design-space box (colours binned by 8 levels,
    then the bin's mean), or None when the box lies off the picture."""
    width, height, rows = png
    sx, sy = width / design[0], height / design[1]
    x0, x1 = max(0, int(box["x"] * sx)), min(width, int((box["x"] + box["w"]) * sx + 0.999))
    y0 = max(0, int((design[1] - box["y"] - box["h"]) * sy))
    y1 = min(height, int((design[1] - box["y"]) * sy + 0.999))
    if x1 <= x0 or y1 <= y0:
        return None
    bins = Counter()
    sums = {}
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            p = row[x]
            key = (p[0] >> 3, p[1] >> 3, p[2] >> 3)
            bins[key] += 1
            s = sums.setdefault(key, [0, 0, 0])
            s[0] += p[0]
            s[1] += p[1]
            s[2] += p[2]
    key, count = bins.most_common(1)[0]
    return tuple(round(c / count) for c in sums[key])


# Nodes that put pixels on screen: a text under one drawn later is hidden, or behind a veil (a
# tutorial's or an open overlay's dim layer) that marks it as not in play.
COVERS = {"Sprite", "ImageView", "NineSliceSprite", "Button", "ColorLayer", "DimLayer"}


def inside(box, point):
    return box["x"] <= point[0] <= box["x"] + box["w"] and box["y"] <= point[1] <= box["y"] + box["h"]


def texts(dump):
    """Every text a player is meant to read: visible, on screen, inside the scroll views it lies in, and
    under no picture or colour layer drawn later."""
    nodes = dump["nodes"]
    by_id = {n["id"]: n for n in nodes}
    design = design_size(dump)
    screen = {"x": 0, "y": 0, "w": design[0], "h": design[1]}

    def ancestors(node):
        while node["parent"] in by_id:
            node = by_id[node["parent"]]
            yield node

    for i, node in enumerate(nodes):
        text = node.get("text", "")
        if not text.strip() or not node["visible"] or node["opacity"] == 0 or node["w"] <= 0 or node["h"] <= 0:
            continue
        point = gt.centre(node)
        if not inside(screen, point):
            continue
        if any(a["class"] == "ScrollView" and not inside(a, point) for a in ancestors(node)):
            continue
        if not any(later["visible"] and later["opacity"] > 0 and later["class"] in COVERS and inside(later, point)
                   and node["id"] not in {a["id"] for a in ancestors(later)} for later in nodes[i + 1:]):
            yield node


def design_size(dump):
    """The design area in points: the dump's own figure, or the scene's size (it covers the design)."""
    return dump.get("design") or [dump["nodes"][0]["w"], dump["nodes"][0]["h"]]


def measure(dump, png):
    """The screen's figures: texts (ratio, rule, label) and controls (w, h in CSS px, label)."""
    design, frame = design_size(dump), dump.get("frame") or WINDOW
    css_x, css_y = frame[0] / design[0], frame[1] / design[1]
    results = {"texts": [], "controls": []}
    for node in texts(dump):
        under = background_under(png, design, node)
        if under is None:
            continue
        colour = tuple(node["color"])
        alpha = node["opacity"] / 255.0
        shown = tuple(round(c * alpha + u * (1 - alpha)) for c, u in zip(colour, under))
        lines = node["text"].count("\n") + 1
        large = node["h"] * css_y / lines >= LARGE_LINE_CSS
        results["texts"].append({"text": node["text"][:40], "ratio": round(contrast(shown, under), 2),
                                 "rule": LARGE_TEXT_RATIO if large else TEXT_RATIO, "color": colour,
                                 "under": under})
    for control in dump.get("controls", []):
        results["controls"].append({"label": control["label"], "x": control["x"] * css_x,
                                    "y": control["y"] * css_y, "w": round(control["w"] * css_x, 1),
                                    "h": round(control["h"] * css_y, 1)})
    return results


def limited_by_pitch(control, controls):
    """A row of a list whose rows stand closer than 44 CSS px: it passes when it reacts over at least
    WCAG's 24x24 and its area meets a neighbour's edge to edge on its short side, so it cannot grow
    without moving the list."""
    if min(control["w"], control["h"]) < MIN_SPACED_CSS:
        return False
    short_is_height = control["h"] < MIN_TARGET_CSS
    for other in controls:
        if other is control:
            continue
        if short_is_height:
            overlap = min(control["x"] + control["w"], other["x"] + other["w"]) - max(control["x"], other["x"])
            edges = (control["y"], control["y"] + control["h"]), (other["y"] + other["h"], other["y"])
        else:
            overlap = min(control["y"] + control["h"], other["y"] + other["h"]) - max(control["y"], other["y"])
            edges = (control["x"], control["x"] + control["w"]), (other["x"] + other["w"], other["x"])
        if overlap > 0 and any(abs(a - b) <= EDGE_TOLERANCE_CSS for a, b in zip(*edges)):
            return True
    return False


def parse(argv):
    """binary, outdir (or None), mode, game options, checks to enforce, least target, json path."""
    binary, outdir = argv[0], None
    mode, options, enforce, min_target, json_out = "default", [], set(), MIN_TARGET_CSS, None
    i = 1
    if i < len(argv) and not argv[i].startswith("--"):
        outdir = argv[i]
        i += 1
    while i < len(argv):
        flag = argv[i]
        if flag not in ("--mode", "--option", "--enforce", "--min-target", "--json") or i + 1 >= len(argv):
            raise SystemExit("unknown or incomplete argument " + flag)
        value = argv[i + 1]
        if flag == "--mode":
            mode = value
        elif flag == "--option":
            options.append(value)
        elif flag == "--enforce":
            enforce = set(value.split(","))
        elif flag == "--min-target":
            min_target = float(value)
        else:
            json_out = value
        i += 2
    return binary, outdir, mode, options, enforce, min_target, json_out


def main():
    binary, outdir, mode, game_args, enforce, min_target, json_out = parse(sys.argv[1:])
    strict = "contrast" in enforce
    check = gt.Checks()

    for a, b, expected in CONTRAST_CASES:
        check(abs(contrast(a, b) - expected) < 0.01, "contrast of %s on %s is %.2f:1" % (a, b, expected))

    figures = {}
    work = tempfile.mkdtemp()
    outdir = outdir or os.path.join(work, "shots")
    os.makedirs(outdir, exist_ok=True)
    print("mode " + mode)
    try:
        data = os.path.join(work, "data")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
        size = "%dx%d" % WINDOW

        def start(seed):
            return gt.Game(binary, data, outdir, ["--headless", "--seed", str(seed), "--window", size, *game_args],
                           env, stderr=subprocess_null())

        def screen(name, scene):
            """Measures the running screen; returns its dump."""
            path = game.screenshot(name)
            dump = game.dump()
            if not check(dump["scene"] == scene, "%s shows %s (got %s)" % (name, scene, dump["scene"])):
                return dump
            found = measure(dump, gt.read_png(path))
            figures[name] = found
            worst = min(found["texts"], key=lambda t: t["ratio"] / t["rule"], default=None)
            small = min(found["controls"], key=lambda c: min(c["w"], c["h"]), default=None)
            print("     %s: worst contrast %s, smallest control %s" % (
                name, "%.2f:1 (%r, %s on %s)" % (worst["ratio"], worst["text"], worst["color"], worst["under"])
                if worst else "-", "%.1fx%.1f (%s)" % (small["w"], small["h"], small["label"]) if small else "-"))
            for control in found["controls"]:
                big = control["w"] >= min_target - 0.05 and control["h"] >= min_target - 0.05
                pitch = not big and limited_by_pitch(control, found["controls"])
                message = "%s: %r reacts over at least %gx%g CSS px%s (%.1fx%.1f)" % (
                    name, control["label"], min_target, min_target, ", or its list's whole pitch" if pitch else "",
                    control["w"], control["h"])
                if "targets" in enforce:
                    check(big or pitch, message, quiet=True)
                elif not (big or pitch):
                    print("     below: " + message)
            low = [t for t in found["texts"] if t["ratio"] < t["rule"]]
            if strict:
                for t in found["texts"]:
                    check(t["ratio"] >= t["rule"], "%s: %r stands out %.2f:1 (at least %.1f:1)" % (
                        name, t["text"], t["ratio"], t["rule"]), quiet=True)
            elif low:
                print("     %s: %d of %d texts below their rule (recorded)" % (name, len(low), len(found["texts"])))
            return dump

        def tap(dump, predicate, what):
            node = next((n for n in dump["nodes"] if predicate(n) and n["visible"]), None)
            if check(node is not None, "found " + what):
                game.send("tap %.1f %.1f" % gt.centre(node))

        by_name, by_text = gt.by_name, gt.by_text

        game = start(3)
        game.wait(1.0)
        screen("01-splash", "SplashScene")
        game.send("platform prompt-consent")
        game.wait(3.5)
        dump = screen("02-terms", "PrivacyScene")
        tap(dump, by_name("terms_accept"), "the terms accept button")
        game.wait(0.5)
        dump = screen("03-consent", "PrivacyScene")
        tap(dump, by_name("accept"), "the consent accept button")
        game.wait(1.5)
        dump = screen("04-board", "HomeScene")
        tap(dump, by_name("animals"), "the animals tile")
        game.wait(2.5)
        dump = screen("05-stages", "StageSelectScene")
        tap(dump, by_text("1"), "stage 1")
        game.wait(4.0)
        screen("06-puzzle-demonstration", "GameScene")
        game.wait(9.0)
        game.send("key back")
        game.wait(0.5)
        dump = screen("07-exit-dialog", "GameScene")
        tap(dump, by_text("Keep Playing"), "Keep Playing")
        game.wait(0.5)
        game.trace_hidden_words()
        game.wait(1.0)
        dump = screen("08-stage-completed", "GameScene")
        tap(dump, by_text("Next Stage"), "Next Stage")
        game.wait(3.0)
        dump = game.dump()
        words, keys = gt.hidden_words(dump), gt.board(dump)
        path = gt.path_of(words[0], keys) if words else None
        if check(path is not None, "a word to find on stage 2"):
            game.send(gt.drag_line([keys[k][1] for k in path]))
            game.wait(0.8)
        screen("09-puzzle", "GameScene")
        game.wait(240)
        dump = screen("10-times-up", "GameScene")
        tap(dump, lambda n: n.get("frame") == "dialog-close.png", "the time's-up close button")
        game.wait(1.5)
        dump = screen("11-stages-progress", "StageSelectScene")
        tap(dump, by_name("menu"), "the menu button")
        game.wait(1.0)
        dump = screen("12-side-menu", "StageSelectScene")
        tap(dump, by_text("Data Settings"), "the data settings row")
        game.wait(1.0)
        screen("13-data-settings", "StageSelectScene")
        game.send("key back")
        game.wait(1.0)
        params = os.path.join(work, "message.json")
        with open(params, "w") as f:
            json.dump({"showCustomMessage": True, "cmTitleText": "Daily puzzle pack",
                       "cmButtonText": "Play now", "cmButtonLink": "gtl://stats"}, f)
        game.send("platform params " + params)
        game.wait(1.0)
        screen("14-message-popup", "StageSelectScene")
        game.send("key back")
        game.wait(1.0)
        game.send("deeplink gtl://stats")
        game.wait(2.0)
        screen("15-statistics", "StatsScene")
        check(game.quit() == 0, "glyphtrail exits cleanly")

        # Stages 1 to 4 solved: stage 5 opens with the extra-time offer.
        settings_path = os.path.join(data, "settings.json")
        with open(settings_path) as f:
            settings = json.load(f)
        settings.update({"animals_pos": 4, "helped": True, "tut1_shown": True, "tut2_shown": True})
        with open(settings_path, "w") as f:
            json.dump(settings, f)
        game = start(4)
        game.wait(4.5)
        dump = game.dump()
        tap(dump, by_name("animals"), "the animals tile")
        game.wait(2.5)
        tap(game.dump(), by_text("5"), "stage 5")
        game.wait(4.0)
        screen("16-extra-time", "GameScene")
        check(game.quit() == 0, "glyphtrail exits cleanly after the second session")
        if json_out:
            with open(json_out, "w") as f:
                json.dump({"mode": mode, "screens": figures}, f, indent=1)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("screen                      worst text     smallest control (CSS px)")
    for name, found in figures.items():
        worst = min((t["ratio"] for t in found["texts"]), default=None)
        small = min(found["controls"], key=lambda c: min(c["w"], c["h"]), default=None)
        print("%-27s %-14s %s" % (name, "%.2f:1" % worst if worst else "-",
                                  "%.1fx%.1f %s" % (small["w"], small["h"], small["label"]) if small else "-"))
    return check.summary()


def subprocess_null():
    return open(os.devnull, "w")


if __name__ == "__main__":
    sys.exit(main())
