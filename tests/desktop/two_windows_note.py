#!/usr/bin/env python3
"""Two phones in two windows on one X display, against one reference server:
every click and every key goes through the X server (xdotool), as a person's
mouse and keyboard would. Ann and Ben sign up and add each other by their
friend codes; Ann types a note in Japanese with an emoji and sends it; Ben
opens it, reads it, and it burns. What Ben's window shows is checked: the
exact text, and that no character of it was drawn with the fallback glyph.

    two_windows_note.py QUORVEL QUORVEL_DEVSERVER [SCREENSHOT_DIR]

SCREENSHOT_DIR (or $QV_SHOT_DIR) keeps what the windows showed: Ann's note as
typed, Ben's paper, and both screens when a step fails.

Run it on an X display (DISPLAY), for example under xvfb-run. Each window
plays driver commands from its standard input (quorvel --script -): `where`
says where on the screen a view can be clicked, `text` and `glyphs` what the
window shows.
"""
import json
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

NOTE = "こんにちは 😀"
XKEYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xkeys.py")
START = "StartCanvas"
PAD = START + "/Pin/PinPad"
ADD = "MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel"
FRIENDS = "MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List"
INBOX = "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message"
SEE = "MainCanvas/Message/SeeMsg"
WRITE = "MainCanvas/Contact/Write Message"
DEADLINE = time.monotonic() + 150  # the whole road


class Failure(Exception):
    pass


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Phone:
    """One `quorvel` window, driven through its standard input."""

    def __init__(self, name, number, app, port, work):
        self.name = name
        self.log = open(os.path.join(work, name + ".err"), "w")
        self.proc = subprocess.Popen(
            [app, "--script", "-", "--phone", str(number),
             "--data-dir", os.path.join(work, name),
             "--server", f"127.0.0.1:{port}", "--wallet-url", f"http://127.0.0.1:{port}/wallet"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True,
            bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def ask(self, *commands, timeout=30):
        """Runs the commands in order; returns what they printed. A failed
        command raises, with what it said."""
        for c in commands + ("scene",):  # the answer to `scene` ends the batch
            self.proc.stdin.write(c + "\n")
        self.proc.stdin.flush()
        out, errors, until = [], [], min(DEADLINE, time.monotonic() + timeout)
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, until - time.monotonic()))
            except queue.Empty:
                raise Failure(f"{self.name}: no answer to {commands} in time")
            if line is None:
                raise Failure(f"{self.name}: the window closed during {commands}")
            reply = json.loads(line)
            if "scene" in reply:
                if errors:
                    raise Failure(f"{self.name}: {'; '.join(errors)} (in {commands})")
                return out
            if "error" in reply:
                errors.append(reply["error"])
            else:
                out.append(reply)

    def click(self, path, timeout=15):
        """Clicks the view with the X server's mouse once it can be clicked."""
        until = time.monotonic() + timeout
        while True:
            try:
                at = self.ask("where " + path)[0]
                break
            except Failure as e:
                if "cannot be clicked now" not in str(e) or time.monotonic() > until:
                    raise
                time.sleep(0.1)
        xdotool("mousemove", "--sync", str(at["x"]), str(at["y"]), "click", "1")

    def type_into(self, path, text):
        """Clicks a field and types into it with the X server's keyboard."""
        self.click(path)
        # The keyboard goes to the window clicked, as a window manager would have it.
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True,
                               capture_output=True, text=True).stdout
        window = dict(l.split("=", 1) for l in where.split())["WINDOW"]
        xdotool("windowfocus", "--sync", window)
        self.until(lambda: self.ask("dump " + path)[0]["dump"].get("focused"), path + " focused")
        xdotool("type", "--delay", "40", text)
        self.until(lambda: self.text(path) == text, f"{path} holds {text!r}",
                   lambda: self.text(path))

    def text(self, path):
        return self.ask("text " + path)[0]["text"]

    def shown(self, path, ms=10000):
        self.ask(f'wait-until "{path}" shown {ms}', timeout=ms / 1000 + 10)

    def hidden(self, path, ms=10000):
        self.ask(f'wait-until "{path}" hidden {ms}', timeout=ms / 1000 + 10)

    def until(self, condition, what, show=lambda: "", timeout=15):
        until = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > until:
                raise Failure(f"{self.name}: {what} not reached; now {show()!r}")
            time.sleep(0.1)

    def sign_up(self, pin):
        self.click(START + "/Welcome/SignUpBtn")
        for digit in pin + pin:
            self.click(f"{PAD}/{digit}")
        self.click(START + "/Pin/SignUpPanel/NextSceneBtn")
        self.shown("MainCanvas/Message")

    def own_code(self):
        self.click("MainCanvas/BottomBar/ContactTab")
        self.click("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn")
        self.click("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry")
        self.click("MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel/CopyBtn")
        code = self.ask("clipboard-get")[0]["clipboard"]
        self.click("MainCanvas/AddFriendPopUp/Add Friend/CloseBtn")
        self.hidden("MainCanvas/AddFriendPopUp")
        return code

    def add_friend(self, code, nickname):
        self.click("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn")
        self.click("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/AddFriendEntry")
        self.ask("clipboard-set " + code)
        self.click(ADD + "/FriendQRinfo/PasteBtn")
        self.type_into(ADD + "/NickNameInput", nickname)
        self.click(ADD + "/AddBtn")
        self.click(ADD + "/SuccessView/DoneBtn")
        self.hidden("MainCanvas/AddFriendPopUp")

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
                self.proc.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def road(app, server, shots, work):
    port = free_port()
    srv = subprocess.Popen([server, "--listen", f"127.0.0.1:{port}", "--data-dir",
                            os.path.join(work, "server"), "--no-service-account", "--quiet"])
    phones = []
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        # Every character to be typed gets a key of its own before typing starts.
        subprocess.run([XKEYS, NOTE, "Ann", "Ben"], check=True)
        ann = Phone("ann", 1, app, port, work)
        phones.append(ann)
        ben = Phone("ben", 2, app, port, work)
        phones.append(ben)

        ann.sign_up("1234")
        ben.sign_up("5678")
        ann_code, ben_code = ann.own_code(), ben.own_code()
        if len(ann_code) != 113 or len(ben_code) != 113:
            raise Failure(f"not friend codes: {ann_code!r}, {ben_code!r}")
        ann.add_friend(ben_code, "Ben")
        ben.add_friend(ann_code, "Ann")

        # Ann writes with the keyboard and sends.
        ann.click(FRIENDS + "/FriendRow0/writeMsgBtn")
        ann.shown(WRITE)
        ann.type_into(WRITE + "/MsgInput", NOTE)
        if shots:
            ann.ask(f"screenshot {shots}/ann-compose.png")
        # One click: it ends the edit, which makes the send button usable, and
        # that same click sends.
        ann.click(WRITE + "/QuorvelBtn")
        ann.hidden(WRITE)

        # Ben opens it from the inbox and reads it.
        ben.click("MainCanvas/BottomBar/MessageTab")
        ben.shown(INBOX + "/InboxRow0", 15000)
        if ben.text(INBOX + "/InboxRow0/NickName") != "Ann":
            raise Failure("Ben's inbox row is not Ann's")
        ben.click(INBOX + "/InboxRow0")
        ben.shown(SEE + "/Exit")
        read = ben.text(SEE + "/Paper/MsgText")
        if read != NOTE:
            raise Failure(f"Ben read {read!r}, Ann wrote {NOTE!r}")
        undrawn = ben.ask("glyphs")[0]["undrawn"]
        if shots:
            ben.ask(f"screenshot {shots}/ben-reading.png")
        if undrawn:
            raise Failure(f"Ben's window drew these with the fallback glyph: {undrawn}")
        ben.click(SEE + "/Exit")
        ben.shown(SEE + "/BurningAnimation")
        ben.hidden(SEE, 15000)
        ben.hidden(INBOX + "/InboxRow0")
        if ann.ask("glyphs")[0]["undrawn"]:
            raise Failure("Ann's window drew characters with the fallback glyph")
    except Failure:
        for p in phones if shots else []:  # what each window showed when it failed
            try:
                p.ask(f"screenshot {shots}/failed-{p.name}.png")
            except Failure:
                pass
        raise
    finally:
        for p in phones:
            p.close()
        srv.terminate()
        srv.wait()


def main():
    if len(sys.argv) not in (3, 4) or not os.environ.get("DISPLAY"):
        sys.exit(__doc__)
    work = tempfile.mkdtemp()
    try:
        shots = sys.argv[3] if len(sys.argv) == 4 else os.environ.get("QV_SHOT_DIR", "")
        if shots:
            shots = os.path.abspath(shots)
            os.makedirs(shots, exist_ok=True)
        road(sys.argv[1], sys.argv[2], shots, work)
    except (Failure, subprocess.CalledProcessError) as e:
        for name in ("ann", "ben"):
            path = os.path.join(work, name + ".err")
            if os.path.exists(path):
                sys.stderr.write(f"--- {name}'s window said:\n" + open(path).read()[-3000:])
        sys.exit(f"two_windows_note: {e}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("two_windows_note: Ann's typed note reached Ben's window exactly, every glyph drawn")


if __name__ == "__main__":
    main()
