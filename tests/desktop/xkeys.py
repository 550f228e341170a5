#!/usr/bin/env python3
"""Binds every character given that the X keyboard lacks to a key of its own,
once, before anything is typed: xdotool then finds each character on the
keyboard and never remaps a spare key while a window may still be reading the
previous one (a window reading late would see the new binding).

    xkeys.py TEXT...    (DISPLAY names the X server)
"""
import os
import re
import subprocess
import sys
import tempfile


def keysym(c):
    return ord(c) if ord(c) <= 0xFF else 0x1000000 + ord(c)


def main():
    if len(sys.argv) < 2 or not os.environ.get("DISPLAY"):
        sys.exit("usage: DISPLAY=:N xkeys.py TEXT...")
    wanted = sorted({c for text in sys.argv[1:] for c in text if ord(c) > 0x7E})
    if not wanted:
        return
    display = os.environ["DISPLAY"]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "keymap.xkb")
        subprocess.run(["xkbcomp", "-w", "0", "-xkb", display, path], check=True)
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        start = next(i for i, l in enumerate(lines) if l.startswith("xkb_symbols"))
        end = next(i for i in range(start, len(lines)) if lines[i] == "};")
        codes = {}
        for l in lines[:start]:
            m = re.match(r"\s*<(\w+)>\s*=\s*(\d+);", l)
            if m:
                codes[m.group(1)] = int(m.group(2))
        # A key is spare when nothing is bound to it, or only a Unicode keysym
        # (as an earlier run on the same server bound it; the layouts bind none).
        symbols = "\n".join(lines[start:end])
        used = set(re.findall(r"key\s+<(\w+)>", symbols))
        ours = set(re.findall(r"key\s+<(\w+)>\s*\{\s*\[\s*U[0-9A-F]{4,8}\s*\]\s*\};", symbols))
        spare = sorted((n for n in codes if (n not in used or n in ours) and 8 <= codes[n] <= 255),
                       key=lambda n: -codes[n])
        if len(spare) < len(wanted):
            sys.exit(f"xkeys.py: {len(wanted)} characters, {len(spare)} spare keys")
        # Latin-1 keysyms are the code points; the others are 0x1000000 + code point.
        keys = [f"    key <{spare[i]}> {{ [ 0x{keysym(c):X} ] }};" for i, c in enumerate(wanted)]
        lines[end:end] = keys  # later bindings of a key replace earlier ones
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        subprocess.run(["xkbcomp", "-w", "0", path, display], check=True,
                       stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
