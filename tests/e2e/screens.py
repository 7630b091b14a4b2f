"""A tour of every screen of the real glyphtrail, with a screenshot of each, at one window size.

Usage: screens.py GLYPHTRAIL OUTDIR [WxH] [--check]
It walks: splash, the terms and consent pages, the board and stage tutorials, the guided demonstration
(a trace in progress), the exit, stage-completed and time's-up dialogs, the side menu, the data-settings
dialog, the message popup, the board and the statistics; then a second session on the same data dir, with
stages 1 to 4 solved and the demonstration seen, opens stage 5 for the extra-time offer. With --check it
also checks that each screen was reached and each screenshot holds a picture (a smoke test of every screen).
Every session must log no error (a missing image or font logs one).
"""
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402


def main():
    binary, outdir = sys.argv[1], sys.argv[2]
    size = next((a for a in sys.argv[3:] if "x" in a and not a.startswith("--")), "540x960")
    checking = "--check" in sys.argv
    os.makedirs(outdir, exist_ok=True)
    check = gt.Checks()

    work = tempfile.mkdtemp()
    logs = []
    try:
        data = os.path.join(work, "data")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")

        def start(session):
            log = open(os.path.join(work, "session%d.log" % session), "w+")
            logs.append(log)
            return gt.Game(binary, data, outdir, ["--headless", "--seed", str(session + 2), "--window", size], env,
                           stderr=log)

        def check_log(session):
            log = logs[session - 1]
            log.seek(0)
            errors = [line.rstrip() for line in log if line.startswith("[error]")]
            for line in errors[:10]:
                print("     " + line)
            check(not errors, "session %d logs no error (%d logged)" % (session, len(errors)))

        game = start(1)
        shots = []

        def shot(name, scene=None):
            shots.append(name)
            game.screenshot(name)
            if scene:
                dump = game.dump()
                check(dump["scene"] == scene, "%s shows %s (got %s)" % (name, scene, dump["scene"]))
                return dump
            return None

        def tap_node(dump, predicate, what):
            node = next((n for n in dump["nodes"] if predicate(n) and n["visible"]), None)
            check(node is not None, "found " + what)
            if node:
                game.send("tap %.1f %.1f" % gt.centre(node))
            return node

        by_name, by_text = gt.by_name, gt.by_text

        game.wait(1.0)
        shot("01-splash", "SplashScene")
        game.send("platform prompt-consent")  # the splash then hands over to the terms page
        game.wait(3.5)
        dump = shot("02-terms", "PrivacyScene")
        tap_node(dump, by_name("terms_accept"), "the terms accept button")
        game.wait(0.5)
        dump = shot("03-consent", "PrivacyScene")
        tap_node(dump, by_name("accept"), "the consent accept button")
        game.wait(1.0)
        dump = shot("04-home-tutorial", "HomeScene")
        waiting = os.path.join(work, "tutorial-message.json")
        with open(waiting, "w") as f:
            json.dump({"showCustomMessage": True, "cmTitleText": "A message during the tutorial",
                       "cmButtonText": "OK", "cmButtonLink": "https://example.com/"}, f)
        game.send("platform params " + waiting)
        game.wait(1.0)
        dump = shot("04b-home-tutorial-message-waits", "HomeScene")
        check(not any(n["class"] == "VMessagePopup" for n in dump["nodes"]),
              "a message during the tutorial waits for it")
        tap_node(dump, by_name("animals"), "the animals tile")
        game.wait(2.5)
        dump = shot("04c-stages-message-after-tutorial", "StageSelectScene")
        check(any(n["class"] == "VMessagePopup" for n in dump["nodes"]),
              "the message follows the tutorial, on the stage selection")
        game.send("key back")
        game.wait(1.0)
        dump = shot("05-stages-tutorial", "StageSelectScene")
        tap_node(dump, by_text("1"), "stage 1")
        game.wait(4.0)
        shot("06-puzzle-demonstration", "GameScene")
        game.wait(9.0)
        game.send("key back")
        game.wait(0.5)
        dump = shot("07-exit-dialog", "GameScene")
        tap_node(dump, by_text("Keep Playing"), "Keep Playing")
        game.wait(0.5)
        game.trace_hidden_words()
        game.wait(1.0)
        dump = shot("08-stage-completed", "GameScene")
        tap_node(dump, by_text("Next Stage"), "Next Stage")
        game.wait(3.0)
        dump = game.dump()
        keys = gt.board(dump)
        words = gt.hidden_words(dump)
        if words:
            path = gt.path_of(words[0], keys)
            if path and len(path) > 2:
                # A trace in progress would need a held finger; a found word shows the trace colours.
                game.send(gt.drag_line([keys[k][1] for k in path]))
                shot("10-puzzle-found-word", "GameScene")
        game.wait(240)
        dump = shot("11-times-up", "GameScene")
        tap_node(dump, lambda n: n.get("frame") == "dialog-close.png", "the time's-up close button")
        game.wait(1.5)
        dump = shot("12-stages", "StageSelectScene")
        tap_node(dump, by_name("menu"), "the menu button")
        game.wait(1.0)
        dump = shot("13-side-menu", "StageSelectScene")
        tap_node(dump, by_text("Data Settings"), "the data settings row")
        game.wait(1.0)
        shot("14-data-settings", "StageSelectScene")
        game.send("key back")
        game.wait(1.0)
        params = os.path.join(work, "message.json")
        with open(params, "w") as f:
            json.dump({"showCustomMessage": True, "cmTitleText": "Daily puzzle pack",
                       "cmButtonText": "Play now", "cmButtonLink": "gtl://stats"}, f)
        game.send("platform params " + params)
        game.wait(1.0)
        shot("15-message-popup", "StageSelectScene")
        game.send("key back")
        game.wait(1.0)
        long_message = os.path.join(work, "long-message.json")
        with open(long_message, "w") as f:
            json.dump({"showCustomMessage": True,
                       "cmTitleText": "A title of many words that the remote service sent, far longer than the "
                                      "two lines that fit beside the button of this popup",
                       "cmButtonText": "A caption far too long for the button",
                       "cmButtonLink": "https://example.com/"}, f)
        game.send("platform params " + long_message)
        game.wait(1.0)
        shot("15b-message-popup-long", "StageSelectScene")
        game.send("key back")
        game.wait(1.0)
        game.send("key back")
        game.wait(1.5)
        shot("16-home", "HomeScene")
        game.send("deeplink gtl://stats")
        game.wait(2.0)
        shot("17-stats", "StatsScene")
        code = game.quit()
        check(code == 0, "glyphtrail exits cleanly (exit code %s)" % code)
        check_log(1)

        # Second session: stages 1 to 4 of animals solved and the demonstration seen, so stage 5 opens with
        # the extra-time offer before its countdown.
        settings_path = os.path.join(data, "settings.json")
        with open(settings_path) as f:
            settings = json.load(f)
        settings.update({"animals_pos": 4, "helped": True, "tut1_shown": True, "tut2_shown": True})
        with open(settings_path, "w") as f:
            json.dump(settings, f)
        game = start(2)
        game.wait(4.5)
        dump = game.dump()
        check(dump["scene"] == "HomeScene", "the second session opens on the board (got %s)" % dump["scene"])
        tap_node(dump, by_name("animals"), "the animals tile")
        game.wait(2.5)
        dump = game.dump()
        tap_node(dump, by_text("5"), "stage 5")
        game.wait(4.0)
        dump = shot("09-extra-time", "GameScene")
        tap_node(dump, lambda n: n.get("frame") == "dialog-close.png", "the extra-time close button")
        game.wait(1.0)
        dump = game.dump()
        check(not any(n.get("frame") == "dialog-close.png" and n["visible"] for n in dump["nodes"]),
              "the extra-time offer closes")
        code = game.quit()
        check(code == 0, "glyphtrail exits cleanly after the second session (exit code %s)" % code)
        check_log(2)

        for name in shots:
            path = os.path.join(outdir, name + ".png")
            if not os.path.exists(path):
                check(False, name + ".png was written")
                continue
            if checking and name == "13-side-menu":
                # The menu's shadow darkens the dimmed scene along the panel's left edge (design x 350 of
                # 800), fading out 128 points to the left.
                width, height, rows = gt.read_png(path)
                row = rows[int(height * 0.9)]
                near, far = row[int(342 * width / 800)], row[int(150 * width / 800)]
                check(sum(near) < sum(far), "the side menu's shadow darkens its left edge (%s vs %s)" % (near, far))
            if checking:
                width, height, rows = gt.read_png(path)
                colours = {rows[y][x] for y in range(0, height, max(1, height // 24))
                           for x in range(0, width, max(1, width // 16))}
                check(len(colours) > 3, "%s.png holds a picture (%d colours sampled)" % (name, len(colours)))
    finally:
        for log in logs:
            log.close()
        shutil.rmtree(work, ignore_errors=True)
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
