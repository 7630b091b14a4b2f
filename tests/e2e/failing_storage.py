"""End to end: the real glyphtrail on a failing disk (an LD_PRELOAD library makes reads, writes, renames
or folder syncs of the settings file fail). A settings file that cannot be read is never written over
and the player is told; a save that fails is retried and the player is told; a program whose last save
could not be made exits non-zero with one log line.

Usage: failing_storage.py GLYPHTRAIL IO_FAULTS_LIBRARY
"""
import json
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphtrail_driver as gt  # noqa: E402
from shared_data_dir import solve_stage1  # noqa: E402

STORED = '{"animals_pos":4,"session_count":7,"tut1_shown":true,"tut2_shown":true}'
NOT_LOADED = 'message box "Progress not loaded"'
NOT_SAVED = 'message box "Progress not saved"'
LAST_SAVE_LOST = "the last changes could not be saved"


def read(path):
    with open(path) as f:
        return f.read()


def main():
    binary, faults = sys.argv[1], sys.argv[2]
    check = gt.Checks()

    base = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen", LD_PRELOAD=faults,
                GT_FAULT_NAME="settings.json")

    # name, faults, stored file (None: none), what the player is told, the file afterwards (None: any)
    sessions = [
        ("unreadable (EIO)", {"GT_FAULT_READ": "EIO"}, STORED, NOT_LOADED, STORED),
        ("unreadable (EACCES)", {"GT_FAULT_OPEN_READ": "EACCES"}, STORED, NOT_LOADED, STORED),
        ("disk full", {"GT_FAULT_WRITE": "ENOSPC"}, STORED, NOT_SAVED, STORED),
        ("read-only file system", {"GT_FAULT_CREATE": "EROFS"}, None, NOT_SAVED, None),
    ]
    with tempfile.TemporaryDirectory() as work:
        for name, fault, stored, told, left in sessions:
            data = os.path.join(work, name.replace(" ", "-"))
            os.makedirs(data)
            path = os.path.join(data, "settings.json")
            if stored is not None:
                with open(path, "w") as f:
                    f.write(stored)
            run = subprocess.run([binary, "--data-dir", data, "--headless", "--script", "-"],
                                 env=dict(base, **fault), input="wait 6\nquit\n", capture_output=True,
                                 text=True, timeout=120)
            check(run.stderr.count(told) == 1, f"{name}: the player is told once ({told})")
            check(run.returncode == 1 and run.stderr.count(LAST_SAVE_LOST) == 1,
                  f"{name}: the unsaved last changes end the run non-zero with one log line")
            if left is not None:
                check(read(path) == left, f"{name}: the stored file is left as it was")
            else:
                check(not os.path.exists(path), f"{name}: nothing was written")

        # One save of a solved stage fails (the rename, or the folder's sync after it); the game plays
        # on a healthy disk and is killed: the stage is on disk all the same.
        for name, fault, log in [("rename fails once", {"GT_FAULT_RENAME": "EIO:1"}, "will try again"),
                                 ("folder sync fails once", {"GT_FAULT_DIRSYNC": "EIO:1"}, "cannot sync the folder")]:
            data, shots = os.path.join(work, name.replace(" ", "-")), os.path.join(work, "shots")
            arm = os.path.join(work, "armed")
            log_path = os.path.join(work, "game.log")
            with open(log_path, "w") as log_file:
                game = gt.Game(binary, data, shots, ["--seed", "1", "--headless"],
                               dict(base, GT_FAULT_ARM=arm, **fault), stderr=log_file)
                game.wait(4.5)
                game.dump()
                solve_stage1(game)
                game.dump()  # the stage is solved; its deferred save is still pending
                open(arm, "w").close()
                game.wait(20)
                game.dump()
                game.proc.send_signal(signal.SIGKILL)
                game.proc.wait(timeout=60)
                os.remove(arm)
            settings = json.loads(read(os.path.join(data, "settings.json")))
            check(settings.get("animals_pos") == 1, f"{name}: the solved stage is on disk after SIGKILL")
            check(read(log_path).count(log) == 1, f"{name}: the failure is logged once ({log})")

    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
