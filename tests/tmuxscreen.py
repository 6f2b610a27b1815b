# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""A program running in a real terminal: a tmux pane, read back as the screen
a person would see. Waits are for an expected screen, with a deadline; a wait
that fails shows the whole screen."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

# Generous, since only a failing wait takes this long: a Windows program's
# first keys can take seconds to reach it through Wine's console.
DEADLINE = 30.0


class Screen:
    """One tmux server of its own, running one command in a window of the
    given size. The pane stays readable after the command has ended."""

    def __init__(self, argv, width=120, height=30, env=None, history=2000):
        self._dir = tempfile.mkdtemp(prefix="screen-")
        self._socket = os.path.join(self._dir, "tmux.sock")
        conf = os.path.join(self._dir, "tmux.conf")
        with open(conf, "w") as f:
            f.write(f"set -g remain-on-exit on\nset -g status off\nset -g history-limit {history}\n")
        server_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self._dir,
                      "TERM": "xterm", "LANG": "C.UTF-8"}
        # Wine's settings reach a Windows program run under it.
        server_env.update({k: v for k, v in os.environ.items() if k.startswith("WINE")})
        server_env.update(env or {})
        self._env = server_env
        # Started in a folder of its own, where a test may leave files.
        self.folder = self._dir
        self._tmux("-f", conf, "new-session", "-d", "-c", self._dir, "-x", str(width), "-y", str(height),
                   " ".join(shlex.quote(a) for a in argv))

    def _tmux(self, *args):
        return subprocess.run(["tmux", "-S", self._socket, *args], env=self._env, check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self._socket, "kill-server"], env=self._env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self._dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def lines(self):
        """The visible screen, one string a line, trailing blanks dropped."""
        return [line.rstrip() for line in self._tmux("capture-pane", "-p").split("\n")[:-1]]

    def history(self):
        """The lines scrolled off the top into the scrollback, oldest first."""
        if self.value("#{history_size}") == "0":
            return []
        return [line.rstrip() for line in self._tmux("capture-pane", "-p", "-S", "-", "-E", "-1").split("\n")[:-1]]

    def record(self, path):
        """Appends everything the program writes to the terminal from now
        on to the file at path."""
        self._tmux("pipe-pane", "-O", f"cat >> {shlex.quote(path)}")

    def value(self, fmt):
        return self._tmux("display-message", "-p", fmt).strip()

    def cursor(self):
        """The cursor as (column, line), both counted from 0."""
        x, y = self.value("#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def type(self, text):
        """Types text literally, all of it in one write to the terminal."""
        self._tmux("send-keys", "-l", text)

    def paste(self, text):
        """Pastes text, as a terminal pastes the clipboard: in writes as
        large as the terminal makes them."""
        path = os.path.join(self._dir, "paste.txt")
        with open(path, "w") as f:
            f.write(text)
        self._tmux("load-buffer", path)
        self._tmux("paste-buffer", "-d", "-r")

    def press(self, *keys):
        """Presses keys by their tmux names: Enter, Left, F5, C-c, ..."""
        self._tmux("send-keys", *keys)

    def resize(self, width, height):
        """Makes the window width columns wide and height lines high."""
        self._tmux("resize-window", "-x", str(width), "-y", str(height))

    def dump(self):
        shown = "\n".join(f"{n + 1:3}|{line}" for n, line in enumerate(self.lines()))
        return f"screen (cursor at column, line {self.cursor()}):\n{shown}"

    def wait(self, predicate, what, deadline=None):
        """Waits until predicate(lines) holds, and fails showing the screen if
        it does not within deadline seconds (by default DEADLINE)."""
        end = time.monotonic() + (deadline or DEADLINE)
        while True:
            lines = self.lines()
            if predicate(lines):
                return lines
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}\n{self.dump()}")
            time.sleep(0.02)

    def wait_screen(self, expected, cursor=None):
        """Waits until the screen starts with exactly the expected lines, all
        further lines are empty and, if given, the cursor is at cursor."""
        expected = [line.rstrip() for line in expected]

        def shows(lines):
            return (lines[:len(expected)] == expected and not any(lines[len(expected):])
                    and (cursor is None or self.cursor() == cursor))
        try:
            return self.wait(shows, "the expected screen")
        except AssertionError as e:
            wanted = "\n".join(f"{n + 1:3}|{line}" for n, line in enumerate(expected))
            raise AssertionError(f"{e}\nexpected (cursor {cursor}):\n{wanted}") from None
