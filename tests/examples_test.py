# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""Every example of a shell session in the README and in the manual pages'
EXAMPLES, run as shown: each block whose first line begins with "$ " is run
in bash in a temporary folder, after the files its "$ cat FILE" commands
show are made there, and each command's standard output, standard error and
exit status are compared with the block. A shown line that begins with the
program's name and a colon is a message, on standard error; the others are
standard output. A command that shows a message is to end with status 1, as
batch mode's does, and any other with 0; "$ echo $?" shows the one before."""

import os
import re
import subprocess
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = {"skyrend": os.path.abspath(os.environ["SKYREND"]), "pacewell": os.path.abspath(os.environ["PACEWELL"])}
MESSAGE = re.compile(r"(skyrend|pacewell): ")


def markdown_blocks(text):
    """The indented code blocks of Markdown text that begin with "$ ", each
    a list of lines without the block's indentation."""
    blocks = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        indent = len(line) - len(line.lstrip(" "))
        if indent >= 4 and line.lstrip(" ").startswith("$ ") and (i == 0 or not lines[i - 1].strip()):
            block = []
            while i < len(lines) and (lines[i].startswith(" " * indent) or not lines[i].strip()):
                block.append(lines[i][indent:])
                i += 1
            while block and not block[-1].strip():
                block.pop()
            blocks.append(block)
        else:
            i += 1
    return blocks


def man_blocks(source):
    """The .EX blocks of man(7) source that begin with "$ ", each a list of
    lines as the page shows them."""
    blocks = []
    for block in re.findall(r"^\.EX\n(.*?)^\.EE$", source, re.MULTILINE | re.DOTALL):
        shown = []
        for line in block.rstrip("\n").split("\n"):
            for escape, character in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\&", ""), ("\\e", "\\")):
                line = line.replace(escape, character)
            shown.append(line)
        if shown[0].startswith("$ "):
            blocks.append(shown)
    return blocks


def commands(block):
    """The commands of a block, each (command, lines shown after it)."""
    steps = []
    for line in block:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        else:
            steps[-1][1].append(line)
    return steps


def joined(lines):
    return "".join(line + "\n" for line in lines)


class Examples(unittest.TestCase):
    def run_block(self, block):
        steps = commands(block)
        with tempfile.TemporaryDirectory(prefix="examples-") as top:
            folder, captured, bin_folder = (os.path.join(top, name) for name in ("work", "captured", "bin"))
            for name in (folder, captured, bin_folder):
                os.mkdir(name)
            for name, path in PROGRAMS.items():
                os.symlink(path, os.path.join(bin_folder, name))
            script = ["status=0"]
            for n, (command, shown) in enumerate(steps):
                cat = re.fullmatch(r"cat (\S+)", command)
                if cat:
                    with open(os.path.join(folder, cat.group(1)), "w") as f:
                        f.write(joined(shown))
                out, err = (os.path.join(captured, f"{n}.{kind}") for kind in ("out", "err"))
                # The command's own redirections, inside the braces, come
                # before the capture's; the line end ends a comment in it.
                script.append(f"(exit $status); {{ {command}\n}} > {out} 2> {err}; status=$?; "
                              f"echo $status > {out}.status")
            env = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ["PATH"], LC_ALL="C.UTF-8")
            subprocess.run(["bash", "-c", "\n".join(script)], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                           check=True, timeout=120)
            for n, (command, shown) in enumerate(steps):
                with self.subTest(command=command):
                    expected_err = [line for line in shown if MESSAGE.match(line)]
                    expected_out = [line for line in shown if not MESSAGE.match(line)]
                    got = []
                    for kind in ("out", "err", "out.status"):
                        with open(os.path.join(captured, f"{n}.{kind}")) as f:
                            got.append(f.read())
                    self.assertEqual(got[0], joined(expected_out), "standard output")
                    self.assertEqual(got[1], joined(expected_err), "standard error")
                    self.assertEqual(int(got[2]), 1 if expected_err else 0, "exit status")

    def check_blocks(self, name, blocks, at_least):
        self.assertGreaterEqual(len(blocks), at_least, f"{name} has fewer examples than it had")
        for block in blocks:
            with self.subTest(file=name, example=block[0]):
                self.run_block(block)

    def test_readme(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            self.check_blocks("README.md", markdown_blocks(f.read()), 2)

    def test_manual_pages(self):
        for name in ("skyrend", "pacewell"):
            with open(os.path.join(SOURCE, "man", name + ".1")) as f:
                self.check_blocks(name + ".1", man_blocks(f.read()), 2)


if __name__ == "__main__":
    unittest.main()
