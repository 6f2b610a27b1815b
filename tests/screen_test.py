# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""Both programs in a real terminal (a tmux pane), checked by the screen a
person sees: echo, the cursor, keys at skyrend's pause, clearing, signals."""

import itertools
import os
import pty
import select
import signal
import subprocess
import tempfile
import termios
import time
import unittest

from programs import PACEWELL, SKYREND, WINDOWS, argv
from tmuxscreen import DEADLINE, Screen

# What only a POSIX terminal has: job control, signals, the stty modes.
posix_only = unittest.skipIf(WINDOWS, "POSIX terminals only")

MASS = "To calculate escape velocity (km/s), enter body mass (kg) and press enter: "
RADIUS = "To calculate escape velocity (km/s), enter planet radius (km) and press enter: "
PAUSE = "Press enter to recalculate."
MENU = "Type 1 (speed), 2 (distance) or 3 (time) and press enter: "
PROMPT = "shell$ "

# The signals of a fault, which a handler must not simply return from.
FAULTS = ["SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGTRAP", "SIGSYS", "SIGABRT"]
# The build with the address sanitizer, whose handlers report these.
SANITIZED = os.environ.get("CALC_SANITIZE") == "ON"
ASAN_HANDLED = ["SIGSEGV", "SIGBUS", "SIGFPE"]


def type_line(screen, text):
    """Types text and Enter at the cursor and waits for their echo."""
    x, y = screen.cursor()
    screen.type(text)
    screen.press("Enter")
    screen.wait(lambda lines: lines[y][x:] == text and screen.cursor()[1] > y, f"the echo of {text!r}")


def answer(screen, prompt, text):
    """Waits for skyrend's prompt, with the cursor on the line below it, then
    types text and Enter."""
    def asked(lines):
        x, y = screen.cursor()
        return x == 0 and y > 0 and not lines[y] and lines[y - 1].endswith(prompt.rstrip())
    screen.wait(asked, f"the prompt {prompt!r}")
    type_line(screen, text)


def earth(screen):
    """Answers the two prompts with Earth's figures, as a person would."""
    answer(screen, MASS, "5.972e24")
    answer(screen, RADIUS, "6371")


EARTH = [MASS, "5.972e24", RADIUS, "6371", "", "Escape velocity is: 11.1824 km/s", "", PAUSE]
MOON = ["7.342e22", RADIUS, "1737.4", "", "Escape velocity is: 2.3743 km/s", "", PAUSE]


def child_pid(screen, program):
    """The process id of program, started by the pane's shell."""
    shell = screen.value("#{pane_pid}")
    found = subprocess.run(["pgrep", "-P", shell, "-x", os.path.basename(program)[:15]],
                           stdout=subprocess.PIPE).stdout.split()
    return int(found[0]) if found else None


def process_state(pid):
    """The state letter of a process (R, S, T, ...), or None if it is not
    there."""
    if pid is None:
        return None
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    # Gone before the file was opened, or between opening and reading it.
    except (FileNotFoundError, ProcessLookupError):
        return None


def wait_channel(pid):
    """Where in the kernel the process sleeps, or "" where that is not shown."""
    try:
        with open(f"/proc/{pid}/wchan") as f:
            channel = f.read().strip()
    except OSError:
        return ""
    return "" if channel == "0" else channel


def context_switches(pid):
    """How often the process has given up the processor so far."""
    with open(f"/proc/{pid}/status") as f:
        return sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)


class Shell(Screen):
    """An interactive bash in the pane, with a prompt of its own, for what
    only a shell shows: exit statuses, job control, the terminal's modes."""

    def __init__(self):
        self._rc = tempfile.NamedTemporaryFile("w", suffix=".bashrc", delete=False)
        self._rc.write(f"PS1='{PROMPT}'\nHISTFILE=\n")
        self._rc.close()
        super().__init__(["bash", "--noprofile", "--rcfile", self._rc.name, "-i"], height=50)
        self.wait_prompt(0)

    def close(self):
        super().close()
        os.unlink(self._rc.name)

    @staticmethod
    def count_prompts(lines):
        return sum(line.startswith(PROMPT.rstrip()) for line in lines)

    def prompts(self):
        return self.count_prompts(self.lines())

    def start(self, command):
        self.type(command)
        self.press("Enter")

    def wait_prompt(self, seen):
        """Waits for a new prompt, after the seen ones, with the cursor on it."""
        self.wait(lambda lines: self.count_prompts(lines) > seen
                  and lines[self.cursor()[1]] == PROMPT.rstrip(), "the shell's prompt")

    def run(self, command):
        """Types command at the prompt and waits until the shell is back."""
        seen = self.prompts()
        self.start(command)
        self.wait_prompt(seen)


def setUpModule():
    # Wine's console can take many seconds to bring the first keys typed to
    # a program, in a new prefix above all; once it has, it is as quick as a
    # terminal. Waiting for that once keeps the deadlines of the tests.
    if WINDOWS:
        with Screen(argv(SKYREND)) as s:
            s.wait(lambda lines: lines[0] == MASS.rstrip(), "the first prompt under Wine", deadline=120)
            s.type("1")
            s.press("Enter")
            s.wait(lambda lines: lines[1] == "1", "the first keys under Wine", deadline=120)


class SkyrendScreen(unittest.TestCase):
    def test_earth_then_a_key_other_than_enter(self):
        with Screen(argv(SKYREND)) as s:
            s.wait_screen([MASS], cursor=(0, 1))
            earth(s)
            s.wait_screen(EARTH, cursor=(len(PAUSE), 7))
            # Not echoed, no clearing: the next prompt follows on the same line.
            s.press("x")
            s.wait_screen(EARTH[:7] + [PAUSE + MASS], cursor=(0, 8))

    def test_enter_clears_the_window(self):
        # Ctrl-J too on POSIX: an Enter typed before the pause is read
        # reaches it as LF, the terminal's own mode having turned it into one
        # meanwhile.
        for key in ["Enter"] + ([] if WINDOWS else ["C-j"]):
            with self.subTest(key=key), Screen(argv(SKYREND)) as s:
                earth(s)
                s.wait_screen(EARTH)
                s.press(key)
                s.wait_screen([MASS], cursor=(0, 1))
                self.assertEqual(s.value("#{history_size}"), "0", "the scrollback is not cleared")
                earth(s)
                s.wait_screen(EARTH, cursor=(len(PAUSE), 7))

    @posix_only
    def test_an_enter_typed_before_the_program_starts_clears_the_window(self):
        # Typed while the program is yet to start, the answers and the Enter
        # are echoed by the terminal, and the Enter reaches the pause as LF.
        script = f"while [ ! -e go ]; do sleep 0.05; done; exec {SKYREND}"
        with Screen(["sh", "-c", script]) as s:
            s.type("5.972e24\r6371\r\r")
            s.wait(lambda lines: lines[:3] == ["5.972e24", "6371", ""] and s.cursor() == (0, 3), "the echo")
            open(os.path.join(s.folder, "go"), "w").close()
            s.wait_screen([MASS], cursor=(0, 1))

    @posix_only
    def test_enter_clears_nothing_where_output_goes_to_a_file(self):
        with Screen(["sh", "-c", f"{SKYREND} > out.txt"]) as s:
            out = os.path.join(s.folder, "out.txt")

            def written():
                # The shell may not have made the file yet.
                try:
                    with open(out, "rb") as f:
                        return f.read()
                except FileNotFoundError:
                    return b""
            s.type("5.972e24 6371\r")
            pause = (MASS + "\n" + RADIUS + "\n\nEscape velocity is: 11.1824 km/s\n\n" + PAUSE).encode()
            s.wait(lambda lines: written() == pause, "the pause in out.txt")
            # The pause is written before the terminal leaves its line mode,
            # which would hand an Enter typed before that over as a newline.
            tty = s.value("#{pane_tty}")
            s.wait(lambda lines: "-icanon" in subprocess.run(["stty", "-F", tty], stdout=subprocess.PIPE,
                                                             text=True).stdout.split(),
                   "the pause to take the terminal")
            s.press("Enter")
            s.wait(lambda lines: written() == pause + MASS.encode() + b"\n", "the next prompt in out.txt")
            # The terminal shows what reaches it in order: once the echo of
            # the next line is there, a clearing written before it would be
            # too.
            s.type("7.342e22")
            s.wait_screen(["5.972e24 6371", "7.342e22"], cursor=(8, 1))
            self.assertNotIn(b"\x1b", written())

    @posix_only
    def test_enter_clears_the_window_through_a_pipe_not_the_pipe(self):
        with Screen(["sh", "-c", f"{SKYREND} | tee log.txt"]) as s:
            earth(s)
            s.wait_screen(EARTH)
            s.press("Enter")
            s.wait_screen([MASS], cursor=(0, 1))
            with open(os.path.join(s.folder, "log.txt"), "rb") as f:
                self.assertNotIn(b"\x1b", f.read())

    @posix_only
    def test_a_dumb_terminal_gets_no_clearing_sequence(self):
        for setting in ["TERM=dumb", "TERM=", "unset TERM;"]:
            with self.subTest(setting=setting), Screen(["sh", "-c", f"{setting} exec {SKYREND}"]) as s:
                earth(s)
                s.wait_screen(EARTH)
                recorded = os.path.join(s.folder, "recorded.txt")
                s.record(recorded)

                def written():
                    try:
                        with open(recorded, "rb") as f:
                            return f.read()
                    except FileNotFoundError:
                        return b""
                # Stopped and continued, the pause is shown again, over its
                # own line. Alone in its group, it may not stop at all, and
                # goes on as if continued.
                pid = int(s.value("#{pane_pid}"))
                reminded = b"\r" + PAUSE.encode()
                os.kill(pid, signal.SIGTSTP)
                s.wait(lambda lines: process_state(pid) == "T" or reminded in written(), "the stop")
                os.kill(pid, signal.SIGCONT)
                s.wait(lambda lines: reminded in written(), "the pause shown again")
                s.press("Enter")
                s.wait(lambda lines: written().endswith(MASS.encode() + b"\r\n"), "the next prompt recorded")
                self.assertNotIn(b"\x1b", written())
                s.wait_screen(EARTH[:7] + [PAUSE + MASS], cursor=(0, 8))

    def test_a_key_of_several_bytes_is_one_keystroke(self):
        # Whatever of the key were left behind would reach the next number
        # read, which would refuse it and ask for the mass again, or be taken
        # as the next pause's key.
        keys = [("Left", None), ("C-Left", None), ("Delete", None), ("M-x", None), (None, "é")]
        if not WINDOWS:
            # Wine's console, reading the terminal, makes no key of these.
            keys += [("F5", None), ("Home", None), ("Escape", None), (None, "€"), (None, "😀")]
            # Spelled out, as tmux sends them otherwise: the Linux console's
            # F1, Alt and an arrow, F1 with Shift in SS3, a CSI sequence
            # with parameter and intermediate bytes.
            keys += [(None, "\x1b[[A"), (None, "\x1b\x1b[A"), (None, "\x1bO2P"), (None, "\x1b[?1;2$y")]
        with Screen(argv(SKYREND)) as s:
            for name, text in keys:
                with self.subTest(key=name or text):
                    s.wait_screen([MASS], cursor=(0, 1))
                    earth(s)
                    s.wait_screen(EARTH)
                    if name:
                        s.press(name)
                    else:
                        s.type(text)
                    s.wait_screen(EARTH[:7] + [PAUSE + MASS], cursor=(0, 8))
                    answer(s, MASS, "7.342e22")
                    answer(s, RADIUS, "1737.4")
                    s.wait_screen(EARTH[:7] + [PAUSE + MASS] + MOON, cursor=(len(PAUSE), 14))
                    s.press("Enter")

    @posix_only
    def test_input_typed_ahead_of_the_key_is_kept_for_the_next_read(self):
        with self.subTest(typed="at the pause"), Screen(argv(SKYREND)) as s:
            earth(s)
            s.wait_screen(EARTH)
            # One write: the key, the next mass and its Enter. The mass
            # shows where it is read, at its prompt.
            s.type("x7.342e22\r")
            s.wait_screen(EARTH[:7] + [PAUSE + MASS, "7.342e22", RADIUS], cursor=(0, 10))
            answer(s, RADIUS, "1737.4")
            s.wait_screen(EARTH[:7] + [PAUSE + MASS] + MOON, cursor=(len(PAUSE), 14))
        with self.subTest(typed="before the pause"), Screen(argv(SKYREND)) as s:
            answer(s, MASS, "5.972e24")
            s.wait_screen(EARTH[:3], cursor=(0, 3))
            # The radius, the key and the next mass typed in one go, before
            # the program has reached its pause: each shows where it is read.
            s.type("6371\rx7.342e22\r")
            s.wait_screen(EARTH[:7] + [PAUSE + MASS, "7.342e22", RADIUS], cursor=(0, 10))

    @posix_only
    def test_the_pause_reads_the_keyboard_not_standard_input(self):
        # The input stays open, so the program is still there to be seen.
        command = f"(printf '5.972e24 6371\\n7.342e22 1737.4\\n'; exec sleep 60) | {SKYREND}"
        with Screen(["sh", "-c", command]) as s:
            first = [MASS, RADIUS, "", "Escape velocity is: 11.1824 km/s", "", PAUSE]
            s.wait_screen(first, cursor=(len(PAUSE), 5))
            s.press("x")
            s.wait_screen(first[:5] + [PAUSE + MASS, RADIUS, "", "Escape velocity is: 2.3743 km/s", "", PAUSE],
                          cursor=(len(PAUSE), 10))
            s.press("Enter")
            s.wait_screen([MASS], cursor=(0, 1))

    @posix_only
    def test_signals_at_the_pause_restore_the_terminal(self):
        # A plain sh without job control, which leaves the terminal's modes
        # as the program left them, and survives the Ctrl-C meant for it.
        script = (f"stty -g > before.stty; trap true INT QUIT; {SKYREND}; printf '\\nstatus %s\\n' $?;"
                  " stty -g | cmp - before.stty && echo 'modes kept'; exec sleep 60")

        def kill(sig):
            return lambda s: os.kill(child_pid(s, SKYREND), sig)
        cases = [("Ctrl-C", lambda s: s.press("C-c"), 130), ("Ctrl-\\", lambda s: s.press("C-\\"), 131)]
        # Every asynchronous signal whose default action ends the process.
        ending = ["SIGTERM", "SIGHUP", "SIGALRM", "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGXCPU", "SIGXFSZ",
                  "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR"]
        cases += [(name, kill(getattr(signal, name)), 128 + getattr(signal, name))
                  for name in ending if hasattr(signal, name)]
        for name, send, status in cases:
            with self.subTest(signal=name), Screen(["sh", "-c", script]) as s:
                earth(s)
                s.wait_screen(EARTH)
                send(s)
                s.wait(lambda lines: s.value("#{pane_current_command}") == "sleep", "the script to end")
                lines = s.lines()
                self.assertIn(f"status {status}", lines, s.dump())
                self.assertIn("modes kept", lines, s.dump())

    @posix_only
    def test_every_signal_that_ends_the_program_restores_the_terminal(self):
        # At the pause and in the line editor, under a plain sh, which leaves
        # the modes as the program left them: the signals the C library
        # leaves to programs, and the fault signals sent by kill, which end
        # the program by their old action, with no core file left behind.
        rtmin, rtmax = signal.SIGRTMIN, signal.SIGRTMAX
        sent = [("SIGSTKFLT", getattr(signal, "SIGSTKFLT", 16)), ("SIGRTMIN", rtmin), ("SIGRTMIN+5", rtmin + 5),
                ("SIGRTMAX", rtmax)]
        sent += [(name, getattr(signal, name)) for name in FAULTS]
        for program, where in [(SKYREND, "the pause"), (PACEWELL, "the editor")]:
            script = (f"ulimit -c 0; stty -g > before.stty; {program}; printf '\\nstatus %s\\n' $?;"
                      " stty -g | cmp - before.stty && echo 'modes kept'; exec sleep 60")
            for name, number in sent:
                with self.subTest(signal=name, at=where), Screen(["sh", "-c", script]) as s:
                    if program == SKYREND:
                        earth(s)
                        s.wait_screen(EARTH)
                    else:
                        at_prompt(s, MENU)
                        s.type("12")
                        s.wait(lambda lines: lines[0] == MENU + "12", "the line being edited")
                    os.kill(child_pid(s, program), number)
                    s.wait(lambda lines: s.value("#{pane_current_command}") == "sleep", "the script to end")
                    lines = s.lines()
                    self.assertIn("modes kept", lines, s.dump())
                    if SANITIZED and name in ASAN_HANDLED:
                        # The sanitizer's own handler, put back, reports it.
                        self.assertTrue(any("AddressSanitizer" in line for line in lines), s.dump())
                        self.assertIn("status 1", lines, s.dump())
                    else:
                        self.assertIn(f"status {128 + number}", lines, s.dump())

    @posix_only
    def test_a_fault_in_key_mode_restores_the_terminal_and_takes_its_course(self):
        # A real fault, not a signal sent: the handler puts the old action
        # back and returns, and the fault happens again; a stack overflow
        # too, the handler running on a stack of its own. Under the
        # sanitizers, theirs is the old action, and their report comes.
        faulting = os.path.abspath(os.environ["KEY_MODE_FAULT"])
        script = (f"ulimit -c 0; stty -g > before.stty; {faulting} \"$0\" 2> report.txt; printf 'status %s\\n' $?;"
                  " stty -g | cmp - before.stty && echo 'modes kept'; exec sleep 60")
        cases = [("unreadable", signal.SIGSEGV, "SEGV on unknown address"), ("overflow", signal.SIGSEGV, "stack-overflow"),
                 ("abort", signal.SIGABRT, None)]
        for how, sig, report in cases:
            with self.subTest(fault=how), Screen(["sh", "-c", script, how]) as s:
                s.wait(lambda lines: s.value("#{pane_current_command}") == "sleep", "the script to end")
                lines = s.lines()
                self.assertIn("in key mode", lines, s.dump())
                self.assertIn("modes kept", lines, s.dump())
                with open(os.path.join(s.folder, "report.txt")) as f:
                    reported = f.read()
                if SANITIZED and report:
                    self.assertIn(report, reported)
                    self.assertIn("status 1", lines, s.dump())
                else:
                    self.assertIn(f"status {128 + sig}", lines, s.dump())

    @posix_only
    def test_a_fault_sent_on_the_way_in_or_out_of_key_mode_takes_its_course(self):
        # Sent at any moment while the program goes in and out of key mode
        # again and again, the signal must still find its old action put
        # back, not a handler that catches it for ever; and the modes are
        # restored. Each round sends it at another moment.
        faulting = os.path.abspath(os.environ["KEY_MODE_FAULT"])
        rounds = 30
        script = (f"ulimit -c 0; stty -g > before.stty; for i in $(seq {rounds}); do printf 'round %s: ' $i;"
                  f" {faulting} cycle 2> report.txt; s=$?; stty -g | cmp -s - before.stty && m=kept || m=changed;"
                  " echo \"status $s, modes $m\"; done; exec sleep 60")
        status = 1 if SANITIZED else 128 + signal.SIGSEGV
        with Screen(["sh", "-c", script], height=rounds + 5) as s:
            for n in range(1, rounds + 1):
                begun = f"round {n}: cycling"
                s.wait(lambda lines: any(line.startswith(begun) for line in lines), f"round {n}")
                pid = child_pid(s, faulting)
                if pid is not None:
                    os.kill(pid, signal.SIGSEGV)
                ended = s.wait(lambda lines: any(line.startswith(begun + " status") for line in lines),
                               f"the end of round {n}")
                self.assertIn(f"{begun} status {status}, modes kept", ended, s.dump())

    @posix_only
    def test_instances_sharing_a_terminal_leave_its_modes_as_they_were(self):
        # Each pause saves the modes it finds and puts them back: one that
        # found another's key mode would leave the terminal in key mode.
        # Started together, their pauses interleave differently each round.
        # With standard error on the terminal, and with no standard stream
        # on it at all.
        for round in range(8):
            errors = "" if round % 2 else "2>&1"
            script = (f"stty -g > before.stty; for i in 1 2 3 4; do yes 1 | head -n 10 | {SKYREND} > /dev/null"
                      f" {errors} & done; wait; stty -g | cmp -s - before.stty && echo 'modes kept'"
                      " || echo 'modes changed'; exec sleep 60")
            with self.subTest(round=round, errors=errors), Screen(["sh", "-c", script]) as s:
                deadline = time.monotonic() + 60
                # The keys typed after the last pause are echoed, before and
                # after the verdict.
                while not any("modes " in line for line in s.lines()) and time.monotonic() < deadline:
                    s.type("x")
                    time.sleep(0.05)
                self.assertTrue(any(line.endswith("modes kept") for line in s.lines()), s.dump())

    @posix_only
    def test_another_reader_of_the_terminal_does_not_block_signals(self):
        # The other reader takes some of the keys; the pause must go on
        # waiting for the next, still open to signals, not sit in a read
        # with them blocked.
        script = ("yes 5.972e24 6371 | head -n 1000 > bodies.txt; stty -g > before.stty;"
                  " cat < /dev/tty > /dev/null & reader=$!;"
                  f" {SKYREND} < bodies.txt > /dev/null; echo \"status $?\"; kill $reader;"
                  " stty -g | cmp - before.stty && echo 'modes kept'; exec sleep 60")
        with Screen(["sh", "-c", script]) as s:
            s.wait(lambda lines: process_state(child_pid(s, SKYREND)) == "S", "the pause")
            pid = child_pid(s, SKYREND)
            # Keys one by one, until one was taken by the other reader while
            # the pause had seen it coming, if that ever happens.
            for _ in range(30):
                s.type("x")
                s.wait(lambda lines: process_state(pid) == "S", "the pause")
                if not any(word in wait_channel(pid) for word in ("", "poll", "select")):
                    break
            os.kill(pid, signal.SIGTERM)
            s.wait(lambda lines: "modes kept" in lines and "status 143" in lines, "the program to end by SIGTERM")

    @posix_only
    def test_sigttou_ignored_in_the_background_ends_the_pause_at_once(self):
        # Ignoring SIGTTOU would let the pause change the modes under the
        # shell in the foreground: it does not wait, nor spin, but goes on.
        with Shell() as s:
            with open(os.path.join(s.folder, "one.txt"), "w") as f:
                f.write("5.972e24 6371\n")
            s.run("stty -g > before.stty")
            s.run(f"(trap '' TTOU; exec {SKYREND} < one.txt > out.txt) &")
            s.run('wait $!; echo "status $?"; stty -g | cmp - before.stty && echo "modes kept"')
            self.assertIn("status 0", s.lines(), s.dump())
            self.assertIn("modes kept", s.lines(), s.dump())
            with open(os.path.join(s.folder, "out.txt")) as f:
                self.assertIn("Escape velocity is: 11.1824 km/s", f.read())

    @posix_only
    def test_output_that_cannot_be_written_ends_the_program_without_a_pause(self):
        # A closed standard output must not become the terminal, opened for
        # the pause; a full one is noticed before the pause waits.
        for output, why in ((">&-", "Bad file descriptor"), ("> /dev/full", "No space left on device")):
            script = (f"printf '5.972e24 6371\\n' > one.txt; {SKYREND} < one.txt {output}; echo \"status $?\";"
                      " exec sleep 60")
            with self.subTest(output=output), Screen(["sh", "-c", script]) as s:
                lines = s.wait(lambda lines: any(line.startswith("status") for line in lines), "the program to end")
                self.assertIn(f"skyrend: cannot write to standard output: {why}", lines, s.dump())
                self.assertIn("status 1", lines, s.dump())
                self.assertFalse(any("escape velocity" in line for line in lines), s.dump())

    @posix_only
    def test_stops_and_continues_at_the_pause_leave_one_reminder(self):
        # A job of its own in the foreground, whose parent does not take the
        # terminal back when it stops: each continuation writes the reminder
        # again, over its own line.
        job = ("import os, signal, sys\n"
               "child = os.fork()\n"
               "if child == 0:\n"
               "    os.setpgid(0, 0)\n"
               "    signal.signal(signal.SIGTTOU, signal.SIG_IGN)\n"
               "    os.tcsetpgrp(0, os.getpgrp())\n"
               "    signal.signal(signal.SIGTTOU, signal.SIG_DFL)\n"
               "    os.execv(sys.argv[1], sys.argv[1:])\n"
               "os.waitpid(child, 0)\n")
        with Screen(["python3", "-c", job, SKYREND]) as s:
            earth(s)
            s.wait_screen(EARTH)
            shell = s.value("#{pane_pid}")
            pid = int(subprocess.run(["pgrep", "-P", shell], stdout=subprocess.PIPE).stdout.split()[0])
            for _ in range(30):
                os.kill(pid, signal.SIGTSTP)
                s.wait(lambda lines: process_state(pid) == "T", "the stop")
                os.kill(pid, signal.SIGCONT)
                s.wait(lambda lines: process_state(pid) == "S", "the wait again")
            s.wait_screen(EARTH, cursor=(len(PAUSE), 7))
            s.press("x")
            s.wait_screen(EARTH[:7] + [PAUSE + MASS], cursor=(0, 8))

    @posix_only
    def test_ctrl_z_at_the_pause_suspends_and_fg_resumes_the_wait(self):
        with Shell() as s:
            s.run("stty -g > before.stty")
            seen = s.prompts()
            s.start(SKYREND)
            earth(s)
            s.wait(lambda lines: lines[s.cursor()[1]] == PAUSE, "the pause")
            s.press("C-z")
            s.wait_prompt(seen)
            self.assertTrue(any("Stopped" in line for line in s.lines()), s.dump())
            s.run('stty -g | cmp - before.stty && echo "modes kept"')
            self.assertIn("modes kept", s.lines(), s.dump())
            # Continued in the background, it writes nothing and stops again
            # as it reaches for the terminal.
            pid = child_pid(s, SKYREND)
            ran = context_switches(pid)
            s.run("kill -CONT %1")
            s.wait(lambda lines: process_state(pid) == "T" and context_switches(pid) > ran,
                   "the job to run and stop again")
            s.start("fg")
            # In the foreground again, it shows what it waits for, where the
            # shell left the cursor, and waits in key mode: not echoed.
            s.wait(lambda lines: lines[s.cursor()[1]] == PAUSE and s.cursor()[0] == len(PAUSE)
                   and lines[s.cursor()[1] - 1] == SKYREND, "the pause shown again after fg")
            self.assertEqual(sum(line.startswith(PAUSE) for line in s.lines()), 2, s.dump())
            s.press("x")
            s.wait(lambda lines: lines[s.cursor()[1] - 1] == PAUSE + MASS.rstrip()
                   and lines[s.cursor()[1] - 2] == SKYREND, "the next mass prompt after the key")


class PacewellScreen(unittest.TestCase):
    def test_a_distance_pass(self):
        with Screen(argv(PACEWELL)) as s:
            for prompt, answer in [(MENU, "2"), ("To get distance (m), enter speed (m/s), and press enter: ", "3"),
                                   ("To get distance (m), enter time (s), and press enter: ", "4")]:
                s.wait(lambda lines: lines[s.cursor()[1]] == prompt.rstrip() and s.cursor()[0] == len(prompt),
                       f"the prompt {prompt!r}")
                type_line(s, answer)
            s.wait_screen([MENU + "2", "", "To get distance (m), enter speed (m/s), and press enter: 3",
                           "To get distance (m), enter time (s), and press enter: 4", "",
                           "Distance (m) is: 12", "", MENU], cursor=(len(MENU), 7))

    @posix_only
    def test_ctrl_d_at_the_menu_ends_with_status_0(self):
        with Shell() as s:
            seen = s.prompts()
            s.start(PACEWELL)
            s.wait(lambda lines: lines[s.cursor()[1]] == MENU.rstrip(), "the menu")
            s.press("C-d")
            s.wait_prompt(seen)
            # The shell's prompt is on a line of its own, right below the menu.
            lines = s.lines()
            self.assertEqual(lines[s.cursor()[1] - 1], MENU.rstrip(), s.dump())
            s.run('echo "status $?"')
            self.assertIn("status 0", s.lines(), s.dump())


DISTANCE = "To get speed (m/s), enter distance (m), and press enter: "
TIME = "To get speed (m/s), enter time (s), and press enter: "


def keys(screen, typing):
    """Types each string of typing literally and presses each tuple's keys."""
    for item in typing:
        if isinstance(item, tuple):
            screen.press(*item)
        else:
            screen.type(item)


def run_in_foreground(command):
    """In the child of pty.fork: runs command as the terminal's foreground
    job, as a shell with job control does, so that a stop signal stops it,
    and says how it ended and whether the terminal's modes are as they were.
    Never returns."""
    before = termios.tcgetattr(0)
    ready_read, ready_write = os.pipe()
    child = os.fork()
    if child == 0:
        os.setpgid(0, 0)
        os.close(ready_write)
        os.read(ready_read, 1)
        os.execv(command[0], command)
    os.setpgid(child, child)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, child)
    os.write(ready_write, b"go")
    while True:
        _, status = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            break
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)
    os.tcsetpgrp(0, os.getpgrp())
    kept = termios.tcgetattr(0) == before
    os.write(1, f"\r\nstatus {code}\r\n{'modes kept' if kept else 'modes changed'}\r\n".encode())
    os._exit(0)


def read_until(fd, expected, seen=b"", last=None):
    """Reads a pseudo-terminal until what it wrote holds expected (at its
    end, if last is given, that), and returns all of it."""
    deadline = time.monotonic() + DEADLINE
    while not (seen.endswith(last) if last else expected in seen):
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {expected!r}; the end of what came: {seen[-400:]!r}")
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                seen += os.read(fd, 1 << 16)
            except OSError:
                break
    return seen


def at_prompt(screen, prompt):
    """Waits for pacewell's prompt with the cursor right behind it."""
    screen.wait(lambda lines: lines[screen.cursor()[1]].endswith(prompt.rstrip())
                and screen.cursor()[0] == len(prompt) % 120, f"the prompt {prompt!r}")


@posix_only
class LineEditing(unittest.TestCase):
    """The programs' own line editor at the number prompts."""

    def test_each_key_reaches_the_editor(self):
        # What each key does to a line is the unit tests' business; here,
        # that the terminal's spelling of it arrives and is drawn.
        cases = [  # typed, keys, typed after them, the line shown
            ("12", ("Left",), "3", "132"), ("12", ("C-b",), "3", "132"),
            ("12", ("Home", "Right"), "3", "132"), ("12", ("C-a", "C-f"), "3", "132"),
            ("12", ("Home",), "3", "312"), ("12", ("C-a",), "3", "312"),
            ("12", ("Home", "End"), "3", "123"), ("12", ("C-a", "C-e"), "3", "123"),
            ("12", ("BSpace",), "3", "13"), ("12", ("C-h",), "3", "13"),
            ("12", ("Left", "DC"), "3", "13"), ("12", ("Left", "C-d"), "3", "13"),
            ("12", ("Home", "C-k"), "3", "3"), ("12", ("C-u",), "3", "3"),
            ("5 12", ("C-w",), "3", "5 3"), ("1", ("Tab",), "2", "1 2"),
            ("1", ("F5", "C-l", "M-x", "C-Left", "PageUp"), "2", "12"),
        ]
        with Screen(argv(PACEWELL)) as s:
            at_prompt(s, MENU)
            for before, pressed, after, shown in cases:
                with self.subTest(keys=pressed):
                    s.type(before)
                    s.press(*pressed)
                    s.type(after)
                    s.wait(lambda lines: lines[0] == MENU + shown
                           and s.cursor() == (len(MENU) + shown.index(after) + 1, 0), f"the line {shown!r}")
                    s.press("C-e", "C-u")
                    s.wait(lambda lines: lines[0] == MENU.rstrip() and s.cursor() == (len(MENU), 0), "the line empty")
            s.type("2")
            s.press("Enter")
            at_prompt(s, ROWS_DISTANCE[0])

    def test_a_sequence_of_several_bytes_leaves_nothing_in_the_line(self):
        # Spelled out, as tmux sends them otherwise: Alt and an arrow, the
        # Linux console's F1, F1 with Shift in SS3, a CSI sequence with
        # parameter and intermediate bytes, Alt and a letter.
        with Screen(argv(PACEWELL)) as s:
            at_prompt(s, MENU)
            for sequence in ["\x1b\x1b[A", "\x1b\x1b[1;5D", "\x1b[[A", "\x1bO2P", "\x1b[?1;2$y", "\x1bx"]:
                with self.subTest(sequence=sequence):
                    s.type("1")
                    s.type(sequence)
                    s.type("2")
                    s.wait(lambda lines: lines[0] == MENU + "12" and s.cursor() == (len(MENU) + 2, 0),
                           "the line '12'")
                    s.press("C-u")
                    s.wait(lambda lines: lines[0] == MENU.rstrip() and s.cursor() == (len(MENU), 0), "the line empty")

    def test_up_recalls_earlier_lines_of_any_prompt(self):
        with Screen(argv(PACEWELL)) as s:
            for prompt, answer in [(MENU, "2"), (ROWS_DISTANCE[0], "3"), (ROWS_DISTANCE[1], "4")]:
                at_prompt(s, prompt)
                type_line(s, answer)
            at_prompt(s, MENU)
            s.press("Up", "Up", "Up")
            s.wait(lambda lines: lines[s.cursor()[1]] == MENU + "2", "the first line recalled")
            s.press("Enter")
            at_prompt(s, ROWS_DISTANCE[0])
            # The newest first, and Down back to the line being edited.
            s.type("7")
            s.press("Up", "Up", "Down")
            s.wait(lambda lines: lines[s.cursor()[1]] == ROWS_DISTANCE[0] + "2", "the newest line recalled")
            s.press("Up", "Down", "Down")
            s.wait(lambda lines: lines[s.cursor()[1]] == ROWS_DISTANCE[0] + "7", "the edit kept")
            s.press("C-p", "C-p", "Enter")
            at_prompt(s, ROWS_DISTANCE[1])
            s.press("C-p", "Enter")
            s.wait(lambda lines: "Distance (m) is: 16" in lines, "the result of recalled lines")

    def test_a_pasted_block_of_lines_reads_as_typed(self):
        with Screen(argv(SKYREND)) as s:
            s.wait_screen([MASS], cursor=(0, 1))
            s.type("5.972e24\r6371\rx7.342e22\r1737.4\r")
            s.wait_screen(EARTH[:7] + [PAUSE + MASS] + MOON, cursor=(len(PAUSE), 14))
            s.press("Enter")
            s.wait_screen([MASS], cursor=(0, 1))

    def test_a_line_longer_than_the_window(self):
        with Screen(argv(PACEWELL), width=40) as s:
            def at_prompt40(prompt):
                rows = [prompt[i:i + 40].rstrip() for i in range(0, len(prompt), 40)]
                s.wait(lambda lines: s.cursor()[0] == len(prompt) % 40
                       and lines[s.cursor()[1] - len(rows) + 1:s.cursor()[1] + 1] == rows, f"the prompt {prompt!r}")
            at_prompt40(MENU)
            s.type("1\r")
            at_prompt40(DISTANCE)
            digits = "123456789012345678901234567890"
            s.type(digits)
            # Back across the wrap, edit there, and forth again.
            s.press("Home", "Right", "Right")
            s.type(".")
            s.press("End", "BSpace")
            line = DISTANCE + "12." + digits[2:-1]
            rows = [line[i:i + 40].rstrip() for i in range(0, len(line), 40)]
            s.wait(lambda lines: lines[3:3 + len(rows)] == rows and not any(lines[3 + len(rows):]),
                   "the wrapped line")
            s.press("Home")
            s.wait(lambda lines: s.cursor() == (len(DISTANCE) % 40, 4), "the cursor at the line's start")
            s.press("Enter")
            at_prompt40(TIME)
            s.type("2\r")
            s.wait(lambda lines: "Speed (m/s) is: 6.17284" in lines, "the speed")

    def test_a_resized_window_shows_the_line_once(self):
        with Screen(argv(PACEWELL), width=80) as s:
            at_prompt(s, MENU)
            type_line(s, "1")
            at_prompt(s, DISTANCE)
            digits = "123456789012345678901234567890"
            s.type(digits)
            s.press("Left", "Left", "Left", "Left", "Left")
            line = DISTANCE + digits
            # The keys taken before the window changes: a line drawn for 80
            # columns that reaches the terminal after it has rewrapped the
            # screen at 30 lands a row off, in any editor, as no program can
            # know when its output is read.
            s.wait(lambda lines: lines[2:4] == [line[:80], line[80:]]
                   and s.cursor() == ((len(line) - 5) % 80, 2 + (len(line) - 5) // 80),
                   "the line, wrapped, the cursor five back")
            s.resize(30, 30)
            s.wait(lambda lines: sum(line[:30] in row for row in lines) == 1
                   and "".join(lines[lines.index(line[:30]):]) == line, "the line at 30 columns")
            s.resize(80, 30)

            def once_and_whole(lines):
                if lines.count(line[:80]) != 1:
                    return False
                row = lines.index(line[:80])
                return (lines[row + 1] == line[80:] and not any(lines[row + 2:])
                        and s.cursor() == (len(line) - 5 - 80, row + 1))
            s.wait(once_and_whole, "the line once, whole, the cursor in place")
            s.type(".")
            s.press("Enter")
            at_prompt(s, TIME)
            s.type("1\r")
            s.wait(lambda lines: "Speed (m/s) is: 1.23457e+24" in lines, "the speed")

    def test_a_resize_leaves_no_stale_rows(self):
        # Narrowed, the terminal rewraps the line and pushes what no longer
        # fits above the cursor into the scrollback; widened, it brings it
        # back. With pacewell's prompt on the line's row, and with skyrend's
        # on a row of its own.
        for program, prompt, shown in [(PACEWELL, MENU, MENU + "12 34 56"), (SKYREND, MASS, "12 34 56")]:
            with self.subTest(program=os.path.basename(program)), Screen(argv(program), width=80, height=24) as s:
                if program == PACEWELL:
                    at_prompt(s, MENU)
                else:
                    s.wait_screen([MASS], cursor=(0, 1))
                s.type("12 34 56")
                row = 0 if program == PACEWELL else 1
                s.wait(lambda lines: lines[row] == shown, "the line")
                s.resize(30, 24)
                s.wait(lambda lines: s.cursor()[0] == len(shown) % 30 and lines[s.cursor()[1]] == shown[-(len(shown) % 30):],
                       "the line rewrapped")
                s.resize(80, 24)
                expected = [shown] if program == PACEWELL else [MASS.rstrip(), shown]
                s.wait_screen(expected, cursor=(len(shown), row))

    def test_a_prompt_behind_another_on_its_row_is_drawn_again_where_it_stands(self):
        # One line answers the menu and the distance: the prompt for the
        # time follows the distance's on their row, and a redraw of the line
        # (Home) must draw that row as it stands, not the prompt from its
        # start.
        with Screen(argv(PACEWELL), width=80, height=24) as s:
            at_prompt(s, MENU)
            type_line(s, "1 5")
            row = DISTANCE + TIME
            s.wait_screen([MENU + "1 5", "", row[:80], row[80:]], cursor=(len(row) - 80, 3))
            s.type("2")
            s.wait_screen([MENU + "1 5", "", row[:80], row[80:] + "2"], cursor=(len(row) - 80 + 1, 3))
            s.press("Home")
            s.type("1")
            s.wait_screen([MENU + "1 5", "", row[:80], row[80:] + "12"], cursor=(len(row) - 80 + 1, 3))
            s.press("Enter")
            s.wait(lambda lines: "Speed (m/s) is: 0.416667" in lines, "the speed")

    def test_a_wide_character_in_the_last_column_goes_whole_to_the_next_row(self):
        with Screen(argv(PACEWELL), width=80, height=24) as s:
            at_prompt(s, MENU)
            # The prompt's 58 columns and 21 digits leave one, too few for it.
            s.type("1" * 21 + "\u4e2d")
            s.wait_screen([MENU + "1" * 21, "\u4e2d"], cursor=(2, 1))
            s.type("5")
            s.wait_screen([MENU + "1" * 21, "\u4e2d5"], cursor=(3, 1))
            s.press("Left", "Left")
            s.type("7")
            s.wait_screen([MENU + "1" * 21 + "7", "\u4e2d5"], cursor=(0, 1))

    def test_emoji_of_the_first_plane_keep_the_cursor_on_the_text(self):
        # Emoji shown as emoji by default take two columns in the terminal,
        # those of the first plane as well as those beyond it.
        with Screen(argv(PACEWELL), width=80, height=24) as s:
            at_prompt(s, MENU)
            s.type("\u2705\u274c\u231a\u2615" + "12")
            s.wait_screen([MENU + "\u2705\u274c\u231a\u2615" + "12"], cursor=(len(MENU) + 10, 0))
            s.press("Home", "End")
            s.type("3")
            s.wait_screen([MENU + "\u2705\u274c\u231a\u2615" + "123"], cursor=(len(MENU) + 11, 0))

    def test_a_paste_is_drawn_in_bytes_proportional_to_it(self):
        # Counted as it reaches the terminal: at most 4 bytes for each byte
        # pasted, and two screens' worth. Past the line's 4,095 bytes the
        # rest is refused, with the bell, and not drawn.
        with Screen(argv(PACEWELL), width=80, height=24) as s:
            at_prompt(s, MENU)
            type_line(s, "1")
            at_prompt(s, DISTANCE)
            out = os.path.join(s.folder, "out.bin")
            s.record(out)
            pasted = 20000
            s.paste("7" * pasted)
            end = len(DISTANCE) + 4095
            s.wait(lambda lines: s.cursor()[0] == end % 80 and lines[s.cursor()[1]] == "7" * (end % 80),
                   "the line's end")
            # The line is no float; the prompt comes again, after it all.
            s.press("Enter")
            at_prompt(s, DISTANCE)
            def written():
                with open(out, "rb") as f:
                    return f.read()
            s.wait(lambda lines: written().endswith(DISTANCE.encode()), "what was written")
            self.assertLessEqual(os.path.getsize(out), 4 * pasted + 2 * 80 * 24)

    def test_a_paste_shows_the_rows_typing_it_would(self):
        # Pasted at the menu, 12 KB of answers, each line ended as a terminal
        # ends it, by CR: every row must be the dialogue's own, with each
        # answer after its prompt, and none the terminal's echo.
        answers = ["1", "2", "3"] * 2048
        transcript = subprocess.run(argv(PACEWELL), input="".join(a + "\n" for a in answers), text=True,
                                    stdout=subprocess.PIPE, check=True).stdout
        shown = transcript
        pieces = shown.split("press enter: ")
        shown = "".join(piece + "press enter: " + (answers[n] + "\n" if n < len(answers) else "")
                        for n, piece in enumerate(pieces[:-1])) + pieces[-1]
        width = 80
        rows = []
        for line in shown.split("\n"):
            rows += [line[i:i + width] for i in range(0, max(len(line), 1), width)]
        rows = [row.rstrip() for row in rows]
        # The newline after the last prompt is the end of the input's.
        while not rows[-1]:
            rows.pop()
        with Screen(argv(PACEWELL), width=width, height=24, history=len(rows) + 100) as s:
            at_prompt(s, MENU)
            s.paste("".join(a + "\r" for a in answers))

            def seen():
                lines = s.lines()
                while lines and not lines[-1]:
                    lines.pop()
                return s.history() + lines
            s.wait(lambda lines: len(seen()) >= len(rows) and s.cursor() == (len(MENU), 23), "the last menu")
            self.assertEqual(seen(), rows)

    def test_signals_while_the_output_waits_act_at_once(self):
        # A paste holds key mode from one line to the next; with the
        # terminal not reading, the program waits to write between two
        # reads. A signal that ends it must end it then, with the modes put
        # back; one that stops it must put them back for the stop, and the
        # dialogue goes on once continued. Short answers fill the output
        # with prompts and results; long lines, which are no number, with
        # the editor's own drawing, whose write may be the one that waits.
        pastes = {"answers": b"1\r2\r3\r" * 4000, "long lines": (b"x" * 4000 + b"\r") * 100}
        for (name, paste), sig in itertools.product(pastes.items(),
                                                    [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGTSTP]):
            with self.subTest(paste=name, signal=sig.name):
                pid, fd = pty.fork()
                if pid == 0:
                    run_in_foreground(argv(PACEWELL))
                try:
                    self.signal_while_writing(pid, fd, sig, paste)
                finally:
                    os.close(fd)
                    os.waitpid(pid, 0)

    def signal_while_writing(self, parent, fd, sig, pasted):
        seen = read_until(fd, MENU.encode())
        program = int(subprocess.run(["pgrep", "-P", str(parent)], stdout=subprocess.PIPE).stdout.split()[0])
        os.set_blocking(fd, False)
        deadline = time.monotonic() + DEADLINE
        while wait_channel(program) != "wait_woken" or process_state(program) != "S":
            try:
                pasted = pasted[os.write(fd, pasted):]
            except BlockingIOError:
                pass
            self.assertLess(time.monotonic(), deadline, "the program never waited to write")
            time.sleep(0.01)
        os.kill(program, sig)
        deadline = time.monotonic() + DEADLINE
        while process_state(program) not in ("T", "Z", None):
            self.assertLess(time.monotonic(), deadline, "the signal did not act at once")
            time.sleep(0.01)
        if sig == signal.SIGTSTP:
            self.assertTrue(termios.tcgetattr(fd)[3] & termios.ECHO, "key mode is still on in the stop")
            os.kill(program, signal.SIGCONT)
            # The rest of the paste is answered; then the end of the input.
            while pasted:
                readable, writable, _ = select.select([fd], [fd], [], DEADLINE)
                self.assertTrue(readable or writable, "the dialogue did not go on")
                if readable:
                    seen += os.read(fd, 1 << 16)
                if writable:
                    pasted = pasted[os.write(fd, pasted[:4096]):]
            read_until(fd, b"", seen=seen, last=MENU.encode())
            os.write(fd, b"\x04")
            sig = 0
        os.set_blocking(fd, True)
        ended = read_until(fd, b"modes kept")
        self.assertIn(f"status {128 + sig if sig else 0}".encode(), ended)

    def test_a_line_taller_than_the_window_is_shown_around_the_cursor(self):
        with Screen(argv(PACEWELL), width=80, height=24) as s:
            at_prompt(s, MENU)
            type_line(s, "1")
            at_prompt(s, DISTANCE)
            digits = "".join(str(i % 10) for i in range(2000))
            s.paste(digits)
            s.press("Home")
            s.type("5")
            line = DISTANCE + "5" + digits
            rows = [line[i:i + 80] for i in range(0, 24 * 80, 80)]
            s.wait_screen(rows, cursor=(len(DISTANCE) + 1, 0))
            s.press("End")
            last = len(line) // 80
            s.wait(lambda lines: s.cursor()[0] == len(line) % 80 and lines[s.cursor()[1]] == line[last * 80:]
                   and lines[s.cursor()[1] - 1] == line[(last - 1) * 80:last * 80], "the line's end")
            # Only what stood above the prompt went into the scrollback.
            self.assertFalse(any("0123456789" in row for row in s.history()), s.history())

    def test_a_line_taller_than_the_window_sends_none_of_its_rows_into_the_scrollback(self):
        # 200 digits in a window of 20x8, then moves and deletions, under
        # skyrend's prompt, which stands on rows of its own above the line,
        # and on pacewell's, which the line's first row begins with. After
        # each step the line is in view around the cursor, whole once it
        # fits again, below what is left of the prompt's own rows; only those
        # may have gone into the scrollback.
        width, height = 20, 8
        sevens = "7" * 200
        cases = [  # each step: the keys, then the line and the cursor in it
            [(("Home",), sevens, 0), (("End",), sevens, 200), (("C-u",), "", 0)],
            [(("Home",), sevens, 0), (("C-k",), "", 0)],
            [(("Home",), sevens, 0), (("End",), sevens, 200), (("C-w",), "", 0)],
            [(("Left",) * 3, sevens, 197), (("C-u",), "777", 0), (("End",), "777", 3)],
            [(("Home",), sevens, 0), (("DC",) * 190, "7" * 10, 0)],
            [(("Home",), sevens, 0), (("End",), sevens, 200), (("BSpace",) * 190, "7" * 10, 10)],
            [(("Home",) + ("Right",) * 100, sevens, 100), (("C-k",), "7" * 100, 100), (("Home",), "7" * 100, 0)],
        ]
        # The prompt's rows above the line, and the prompt on the line's row.
        programs = [(SKYREND, [MASS[i:i + width].rstrip() for i in range(0, len(MASS), width)], ""),
                    (PACEWELL, [], MENU)]
        for program, above, before in programs:
            for steps in cases:
                keys = ", ".join(" ".join(key + (f" x{n}" if (n := len(list(run))) > 1 else "")
                                          for key, run in itertools.groupby(pressed)) for pressed, _, _ in steps)
                with self.subTest(program=os.path.basename(program), keys=keys), \
                        Screen(argv(program), width=width, height=height) as s:
                    def in_view(line, at):
                        """Whether the screen shows the prompt's rows not in the
                        scrollback, then the line's rows from some row on, the
                        cursor on its own, then blank rows."""
                        text = before + line
                        rows = [text[i:i + width].rstrip() for i in range(0, len(text) + 1, width)]
                        row, column = divmod(len(before) + at, width)

                        def shows(lines):
                            kept = above[int(s.value("#{history_size}")):]
                            x, y = s.cursor()
                            first = row - (y - len(kept))
                            if lines[:len(kept)] != kept or x != column or first < 0 or y < len(kept):
                                return False
                            if len(rows) <= height and first != 0:
                                return False
                            shown = rows[first:first + height - len(kept)]
                            return lines[len(kept):] == shown + [""] * (height - len(kept) - len(shown))
                        return shows

                    def scrollback_kept():
                        history = s.history()
                        self.assertLessEqual(len(history), len(above), f"{history}\n{s.dump()}")
                        self.assertEqual(history, above[:len(history)], s.dump())
                    s.wait(in_view("", 0), "the prompt")
                    s.paste(sevens)
                    s.wait(in_view(sevens, 200), "the pasted line")
                    scrollback_kept()
                    for pressed, line, at in steps:
                        s.press(*pressed)
                        s.wait(in_view(line, at), f"{len(line)} digits, the cursor at {at}, after {keys}")
                        scrollback_kept()
                    # The line fits again: scrolled back, the prompt is there
                    # once, right above it or on its row, and no other row.
                    text = before + line
                    rows = [text[i:i + width].rstrip() for i in range(0, len(text) + 1, width)]
                    seen = s.history() + s.lines()
                    while seen and not seen[-1]:
                        seen.pop()
                    self.assertEqual(seen, above + rows if rows[-1] else above + rows[:-1], s.dump())

    def test_ctrl_c_while_editing_restores_the_terminal(self):
        script = (f"stty -g > before.stty; trap true INT; {PACEWELL}; printf '\\nstatus %s\\n' $?;"
                  " stty -g | cmp - before.stty && echo 'modes kept'; exec sleep 60")
        with Screen(["sh", "-c", script]) as s:
            at_prompt(s, MENU)
            s.type("12")
            s.press("Left", "C-c")
            s.wait(lambda lines: s.value("#{pane_current_command}") == "sleep", "the script to end")
            self.assertIn("status 130", s.lines(), s.dump())
            self.assertIn("modes kept", s.lines(), s.dump())

    def test_ctrl_z_and_fg_redraw_the_line_being_edited(self):
        with Shell() as s:
            s.run("stty -g > before.stty")
            seen = s.prompts()
            s.start(PACEWELL)
            at_prompt(s, MENU)
            s.type("12")
            s.press("Left")
            # The terminal drops typed-ahead input when it stops the program:
            # the Left must have been read first.
            s.wait(lambda lines: s.cursor()[0] == len(MENU) + 1, "the cursor moved")
            s.press("C-z")
            s.wait_prompt(seen)
            s.run('stty -g | cmp - before.stty && echo "modes kept"')
            self.assertIn("modes kept", s.lines(), s.dump())
            s.start("fg")
            s.wait(lambda lines: lines[s.cursor()[1]] == MENU + "12" and s.cursor()[0] == len(MENU) + 1
                   and lines[s.cursor()[1] - 1] == PACEWELL, "the line drawn again after fg")
            s.type("3")
            s.press("Enter")
            s.wait(lambda lines: MENU + "132" in lines and DISTANCE.rstrip() in lines, "the edited line's answer")

    def test_input_from_dev_tty_is_edited(self):
        # /dev/tty is the terminal under a device number of its own.
        with Screen(["sh", "-c", f"exec {SKYREND} < /dev/tty"]) as s:
            s.wait_screen([MASS], cursor=(0, 1))
            s.type("123")
            s.press("Left")
            s.type("x")
            s.wait_screen([MASS, "12x3"], cursor=(3, 1))

    def test_a_dumb_terminal_keeps_its_own_echo(self):
        with Screen(["sh", "-c", f"TERM=dumb exec {PACEWELL}"]) as s:
            at_prompt(s, MENU)
            s.type("1737")
            s.press("Left", "Left")
            s.type(".")
            s.press("Enter")
            s.wait(lambda lines: lines[0] == MENU + "1737^[[D^[[D.", "the terminal's own echo")


ROWS_DISTANCE = ("To get distance (m), enter speed (m/s), and press enter: ",
                 "To get distance (m), enter time (s), and press enter: ")


def wait_for_wine_console(screen):
    """Under Wine, waits until Wine's console has taken the terminal out of
    canonical mode: keys typed before that go through the terminal's own line
    editing and reach the program garbled. A program that writes first shows
    by that that it is ready; batch mode writes nothing."""
    if WINDOWS:
        tty = screen.value("#{pane_tty}")
        screen.wait(lambda lines: "-icanon" in subprocess.run(["stty", "-F", tty], stdout=subprocess.PIPE,
                                                              text=True).stdout.split(),
                    "Wine's console to take the terminal")


class BatchScreen(unittest.TestCase):
    def test_one_result_a_line_no_pause_nothing_cleared(self):
        # A bad line gives its message and an empty line, a blank line an
        # empty line.
        bad = "skyrend: line 2: field 2 ('n/a') is not a number"
        with Screen(argv(SKYREND) + ["--batch"]) as s:
            s.wait(lambda lines: s.cursor() == (0, 0), "the program to start")
            wait_for_wine_console(s)
            type_line(s, "5.972e24 6371")
            s.wait_screen(["5.972e24 6371", "11.1824"], cursor=(0, 2))
            type_line(s, "4.867e24 n/a")
            s.wait_screen(["5.972e24 6371", "11.1824", "4.867e24 n/a", bad, ""], cursor=(0, 5))
            # Enter on an empty line neither clears the window nor writes
            # more than its empty line.
            s.press("Enter")
            # Its echo and the empty line batch mode writes for it, before
            # the next line is typed.
            s.wait(lambda lines: s.cursor() == (0, 7), "the Enter's echo and its empty line")
            type_line(s, "7.342e22 1737.4")
            s.wait_screen(["5.972e24 6371", "11.1824", "4.867e24 n/a", bad, "", "", "", "7.342e22 1737.4", "2.3743"],
                          cursor=(0, 9))

    @posix_only
    def test_no_line_editor(self):
        # The terminal's own line input: an arrow key is no edit but three
        # bytes of the line, which the message shows escaped.
        with Screen(argv(SKYREND) + ["--batch"]) as s:
            type_line(s, "5.972e24 6371")
            s.wait_screen(["5.972e24 6371", "11.1824"], cursor=(0, 2))
            s.type("1 x")
            s.press("Left")
            s.type("2")
            s.press("Enter")
            s.wait_screen(["5.972e24 6371", "11.1824", "1 x^[[D2",
                           "skyrend: line 2: field 2 ('x\\x1B[D2') is not a number", ""], cursor=(0, 5))

    @posix_only
    def test_ctrl_d_ends_with_the_status_of_the_lines(self):
        for lines, status in [(["5.972e24 6371"], 0), (["5.972e24 6371", "n/a"], 1)]:
            with self.subTest(lines=lines), Shell() as s:
                seen = s.prompts()
                row = s.cursor()[1]
                s.start(f"{SKYREND} --batch")
                # The command's own Enter echoed first, so the lines typed
                # are looked for on the rows they go to.
                s.wait(lambda screen: s.cursor() == (0, row + 1), "the command's Enter")
                for line in lines:
                    type_line(s, line)
                s.wait(lambda screen: "11.1824" in screen, "the result")
                s.press("C-d")
                s.wait_prompt(seen)
                s.run('echo "status $?"')
                self.assertIn(f"status {status}", s.lines(), s.dump())


if __name__ == "__main__":
    unittest.main()
