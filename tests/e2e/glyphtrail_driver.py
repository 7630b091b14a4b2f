"""Drives the real glyphtrail binary through its script interface on standard input.

The driver sends script lines, asks for scene dumps, and reads the board the way the player sees it:
the letters on the keys and the words in the list. Only the Python standard library is used.
"""
import json
import os
import struct
import subprocess
import zlib



class Checks:
    """The checks of one end-to-end run: each printed as it is made ("ok" or "FAIL"), the failures kept
    for the summary. check(condition, message) returns the condition; quiet=True prints a passing one
    not at all (for checks made by the hundred)."""

    def __init__(self):
        self.passed, self.failures = [], []

    def __call__(self, condition, message, quiet=False):
        if not (quiet and condition):
            print(("ok   " if condition else "FAIL ") + message)
        (self.passed if condition else self.failures).append(message)
        return condition

    def summary(self):
        """Prints the counts; the exit status of the run (1 when anything failed)."""
        print("%d passed, %d failed" % (len(self.passed), len(self.failures)))
        return 1 if self.failures else 0


class Game:
    def __init__(self, binary, data_dir, screenshots, extra_args=(), env=None, stderr=None):
        """stderr: an open file that takes the program's log (default: this process's standard error)."""
        self.screenshots = screenshots
        self.data_dir = data_dir
        args = [binary, "--data-dir", data_dir, "--screenshots", screenshots, "--script", "-", *extra_args]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                                     text=True, env=env, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait(self, seconds):
        self.send(f"wait {seconds}")

    def dump(self):
        """The running scene as parsed JSON (the next line of standard output that is a dump)."""
        self.send("dump")
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("glyphtrail ended before answering a dump")
            line = line.strip()
            if line.startswith("{") and '"nodes"' in line:
                return json.loads(line)

    def trace_hidden_words(self, rounds=10, pause=0.8):
        """Traces the list's hidden words one at a time, as a finger would, while the puzzle is up and each
        next word can be found on the board; at most `rounds` words, `pause` seconds after each."""
        for _ in range(rounds):
            scene = self.dump()
            words = hidden_words(scene) if scene["scene"] == "GameScene" else []
            if not words:
                return
            keys = board(scene)
            path = path_of(words[0], keys)
            if not path:
                return
            self.send(drag_line([keys[k][1] for k in path]))
            self.wait(pause)

    def quit(self, timeout=60):
        self.send("quit")
        self.proc.stdin.close()
        return self.proc.wait(timeout=timeout)

    def screenshot(self, name):
        self.send(f"screenshot {name}")
        return os.path.join(self.screenshots, name + ".png")


def centre(node):
    return node["x"] + node["w"] / 2, node["y"] + node["h"] / 2


def children(dump, parent_id):
    return [n for n in dump["nodes"] if n["parent"] == parent_id]


def find(dump, name):
    for node in dump["nodes"]:
        if node["name"] == name:
            return node
    return None


def board(dump):
    """Key index -> (letter, centre) from the board layer, as drawn."""
    layer = find(dump, "boardLayer")
    keys = {}
    for key in children(dump, layer["id"]):
        if key.get("class") == "Sprite" and 0 <= key["tag"] < 25:
            letter = next((c.get("text", "") for c in children(dump, key["id"]) if "text" in c), "")
            keys[key["tag"]] = (letter, centre(key))
    return keys


def by_name(name):
    """A node test: the node is named `name`."""
    return lambda n: n["name"] == name


def by_text(text):
    """A node test: the node's text is `text`."""
    return lambda n: n.get("text") == text


def hidden_words(dump):
    """Words still to find: visible word slots without a coloured background of their slot index."""
    layer = find(dump, "wordsLayer")
    slots = [n for n in children(dump, layer["id"]) if "text" in n]
    backgrounds = [centre(n) for n in children(dump, layer["id"]) if n.get("class") == "NineSliceSprite"]

    def marked(slot):
        x, y = centre(slot)
        return any(abs(x - bx) < 8 and abs(y - by) < 8 for bx, by in backgrounds)

    return [s["name"] for s in slots if s["visible"] and s["name"] and not marked(s)]


def path_of(word, keys):
    """A path of bonded keys spelling the word (depth-first, lowest key first), or None."""
    def bonded(a, b):
        return a != b and abs(a // 5 - b // 5) <= 1 and abs(a % 5 - b % 5) <= 1

    def extend(path):
        if len(path) == len(word):
            return path
        for k in range(25):
            if k not in path and bonded(path[-1], k) and keys.get(k, ("",))[0] == word[len(path)]:
                found = extend(path + [k])
                if found:
                    return found
        return None

    for k in range(25):
        if keys.get(k, ("",))[0] == word[0]:
            found = extend([k])
            if found:
                return found
    return None


def drag_line(points):
    return "drag " + " ".join(f"{x:.1f} {y:.1f}" for x, y in points)


def read_png(path):
    """(width, height, rows) of an 8-bit RGB or RGBA PNG; rows are lists of (r, g, b) tuples, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB/RGBA"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def pixel_at_design(png, design_w, design_h, x, y):
    """The colour of the screenshot at a design point (origin bottom-left)."""
    width, height, rows = png
    px = min(width - 1, max(0, int(x * width / design_w)))
    py = min(height - 1, max(0, int((design_h - y) * height / design_h)))
    return rows[py][px]
