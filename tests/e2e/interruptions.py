"""End to end: overlays and links that arrive at awkward moments, on the real glyphtrail.

Usage: interruptions.py GLYPHTRAIL
- A message popup sent while the side menu is open waits for the menu; once both are closed the menu
  button still opens the menu.
- A time-out over the open side menu gives the menu button back; a menu tap just before a time-out
  leaves the time's-up dialog up; a message over the extra-time offer waits and the countdown starts.
- "gtl://stats" during the splash: the splash still hands over after 4 s (to the terms page first when
  it is due), then the statistics open with their icons and a title.
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402

SEEN = {"tut1_shown": True, "tut2_shown": True, "helped": True}


def main():
    binary = sys.argv[1]
    check = gt.Checks()

    work = tempfile.mkdtemp()
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    sessions = []

    def start(name, settings=None):
        data = os.path.join(work, name)
        os.makedirs(data, exist_ok=True)
        if settings is not None:
            with open(os.path.join(data, "settings.json"), "w") as f:
                json.dump(settings, f)
        game = gt.Game(binary, data, os.path.join(work, "shots"), ["--headless", "--seed", "7"], env,
                       stderr=open(os.path.join(work, name + ".log"), "w"))
        sessions.append(game)
        return game

    def params_file(name, params):
        path = os.path.join(work, name + ".json")
        with open(path, "w") as f:
            json.dump(params, f)
        return path

    message = params_file("message", {"showCustomMessage": True, "cmTitleText": "Hello",
                                      "cmButtonText": "OK", "cmButtonLink": "https://example.com/"})

    limits = params_file("limits", {"progressionTimeChange": "4"})

    def overlay(dump):
        """Class of the overlay on the dim layer (its first visible child), or None."""
        dim = gt.find(dump, "dimLayer")
        if not dim:
            return None
        tops = gt.children(dump, dim["id"])
        return tops[-1]["class"] if tops else None

    def tap_named(game, dump, name):
        node = gt.find(dump, name)
        check(node is not None, "found " + name)
        if node:
            game.send("tap %.1f %.1f" % gt.centre(node))

    def open_stage(game, stage):
        game.wait(4.5)
        dump = game.dump()
        tap_named(game, dump, "animals")
        game.wait(2.5)
        dump = game.dump()
        one = next((n for n in dump["nodes"] if n.get("text") == str(stage) and n["visible"]), None)
        check(one is not None, "stage %d is offered" % stage)
        if one:
            game.send("tap %.1f %.1f" % gt.centre(one))
        game.wait(2.0)  # the entry animation ends; the countdown or the offer starts

    def countdown(dump):
        return next((n["text"] for n in dump["nodes"] if n.get("name") == "countdownLabel"), None)

    def section0():
            game = start("menu", SEEN)
            game.wait(4.5)
            dump = game.dump()
            tap_named(game, dump, "menu")
            game.wait(1.0)
            check(overlay(game.dump()) == "SideMenu", "the board's menu button opens the side menu")
            game.send("platform params " + message)
            game.wait(1.0)
            check(overlay(game.dump()) == "SideMenu", "a message while the menu is open waits")
            game.send("key back")
            game.wait(1.0)
            check(overlay(game.dump()) == "VMessagePopup", "the message follows the closed menu")
            game.send("key back")
            game.wait(1.0)
            dump = game.dump()
            check(overlay(dump) is None, "the message closes")
            tap_named(game, dump, "menu")
            game.wait(1.0)
            check(overlay(game.dump()) == "SideMenu", "the menu button still opens the side menu")
            check(game.quit() == 0, "exits cleanly (menu session)")

    def section1():
            game = start("timeout", SEEN)
            game.send("platform params " + limits)
            open_stage(game, 1)
            dump = game.dump()
            tap_named(game, dump, "menu")
            game.wait(0.6)
            check(overlay(game.dump()) == "SideMenu", "the play scene's menu button opens the side menu")
            game.wait(5.0)
            dump = game.dump()
            check(overlay(dump) == "TimesUpDialog", "the time-out shows the time's-up dialog")
            bars = [n for n in dump["nodes"] if (n.get("frame") or "").startswith("close-menu-tile-")
                    and n["parent"] != -1 and n["visible"] and n["x"] > 600]
            check(len(bars) == 3, "the menu bars are back on the play scene's top bar (%d)" % len(bars))
            game.send("platform reward-success")  # as if the time's-up video had been watched
            game.wait(1.5)
            check(game.quit() == 0, "exits cleanly (time-out session)")

    def section2():
            game = start("late-menu", SEEN)
            game.send("platform params " + limits)
            open_stage(game, 1)
            for _ in range(80):
                dump = game.dump()
                if countdown(dump) == "0:00":
                    break
                game.wait(0.1)
            game.wait(0.85)
            tap_named(game, game.dump(), "menu")
            game.wait(1.0)
            dump = game.dump()
            check(overlay(dump) == "TimesUpDialog", "a menu tap just before the time-out opens no menu over it "
                  "(got %s)" % overlay(dump))
            check(game.quit() == 0, "exits cleanly (late menu session)")

    def section3():
            game = start("offer", dict(SEEN, animals_pos=4))
            open_stage(game, 5)
            check(overlay(game.dump()) == "ExtraTimeDialog", "stage 5 offers extra time")
            game.send("platform params " + message)
            game.wait(1.0)
            check(overlay(game.dump()) == "ExtraTimeDialog", "a message over the offer waits")
            game.send("key back")
            game.wait(1.0)
            check(overlay(game.dump()) == "VMessagePopup", "the message follows the offer")
            game.wait(2.0)
            shown = countdown(game.dump())
            check(shown is not None and shown < "3:30", "the countdown runs (%s)" % shown)
            check(game.quit() == 0, "exits cleanly (offer session)")

    def section4():
            for terms in (False, True):
                game = start("link-terms" if terms else "link", {"show_terms": True} if terms else None)
                game.wait(1.0)
                game.send("deeplink gtl://stats")
                game.wait(1.0)
                check(game.dump()["scene"] == "SplashScene", "the splash stays up for its 4 s")
                game.wait(2.5)
                dump = game.dump()
                if terms:
                    check(dump["scene"] == "PrivacyScene", "the terms page still comes first")
                    tap_named(game, dump, "terms_accept")
                    game.wait(0.5)
                    tap_named(game, game.dump(), "accept")
                game.wait(1.0)
                dump = game.dump()
                check(dump["scene"] == "StatsScene", "the link leads to the statistics (got %s)" % dump["scene"])
                icons = [n for n in dump["nodes"]
                         if (n.get("frame") or "").endswith(("stat_sel.png", "stat_unsel.png"))]
                title = next((n.get("text") for n in dump["nodes"] if n["name"] == "titleLabel"), "")
                check(len(icons) > 0, "the statistics show the category icons (%d)" % len(icons))
                check(bool(title), "the statistics show a title (%r)" % title)
                check(game.quit() == 0, "exits cleanly (link session)")

    try:
        sections = [
            (section0, 'Case 1: the message waits for the side menu; the menu button keeps working.'),
            (section1, 'Case 2: a time-out over the open side menu gives the menu button back.'),
            (section2, "Case 2: a menu tap 0.1 s before the time-out leaves the time's-up dialog up."),
            (section3, 'Case 2: a message over the extra-time offer waits; declining the offer starts the countdown.'),
            (section4, 'Case 3: a statistics link during the splash, with and without the terms page due.'),
        ]
        for section, what in sections:
            try:
                section()
            except (RuntimeError, BrokenPipeError) as error:
                check(False, "%s: the session broke off (%s)" % (what, error))
    finally:
        for game in sessions:
            if game.proc.poll() is None:
                game.proc.kill()
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
