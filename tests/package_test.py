# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""The packages as a user gets them: made by cpack from this build, unpacked
into a temporary folder, and the programs run from there.

CALC_BUILD_DIR names the build, CPACK the cpack to run, CALC_PACKAGE the kind
of package (DEB or ZIP) and CALC_VERSION the version it must carry."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from dialogue_test import MASS, MENU, pace_pass, sky_pass
from programs import argv, as_written

BUILD = os.environ["CALC_BUILD_DIR"]
KIND = os.environ["CALC_PACKAGE"]
VERSION = os.environ["CALC_VERSION"]
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def make_package(folder):
    """Runs cpack for this build into folder and returns the package's path."""
    subprocess.run([os.environ["CPACK"], "-G", KIND, "-B", folder, "--config",
                    os.path.join(BUILD, "CPackConfig.cmake")], check=True, stdout=subprocess.DEVNULL)
    made = glob.glob(os.path.join(folder, "*.deb" if KIND == "DEB" else "*.zip"))
    if len(made) != 1:
        raise AssertionError(f"cpack made {made}")
    return made[0]


def read_source(name):
    """The bytes of the source file name, a path relative to the top folder."""
    with open(os.path.join(SOURCE, name), "rb") as f:
        return f.read()


def licence_words(text):
    """The words of an MIT licence from its grant of permission on: the part
    every copy carries unchanged, however it is wrapped or indented."""
    return text[text.index("Permission is hereby granted"):].split()


def copyright_holder():
    """What the LICENSE file names after "Copyright (c)": year and holder."""
    return re.search(r"^Copyright \(c\) (.+)$", read_source("LICENSE").decode(), re.MULTILINE).group(1)


def dep5_paragraphs(text):
    """The paragraphs of a machine-readable Debian copyright file, each a dict
    from field name to value. The lines that continue a field are joined to
    it with newlines, without their leading blank; a lone "." is a blank line."""
    paragraphs = []
    for block in text.strip("\n").split("\n\n"):
        fields = {}
        for line in block.split("\n"):
            if line.startswith(" "):
                fields[name] += "\n" + ("" if line == " ." else line[1:])
            else:
                name, colon, value = line.partition(":")
                if not colon:
                    raise AssertionError(f"not a field: {line!r}")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def check_programs(test, skyrend, pacewell):
    for program, data, expected in [(skyrend, b"5.972e24 6371\n", sky_pass("11.1824") + MASS),
                                    (pacewell, b"2 3 4\n", pace_pass("distance", "12") + MENU + b"\n")]:
        done = subprocess.run(argv(program), input=data, stdout=subprocess.PIPE, start_new_session=True,
                              timeout=60)
        test.assertEqual((done.returncode, done.stdout), (0, as_written(expected)))


@unittest.skipUnless(KIND == "DEB", "Debian package")
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="deb-")
        cls.deb = make_package(cls.folder)
        cls.root = os.path.join(cls.folder, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_files(self):
        files = sorted(os.path.relpath(os.path.join(d, f), self.root)
                       for d, _, names in os.walk(self.root) for f in names)
        self.assertEqual(files, ["usr/bin/pacewell", "usr/bin/skyrend",
                                 "usr/share/doc/skyrend-pacewell/changelog.gz",
                                 "usr/share/doc/skyrend-pacewell/copyright",
                                 "usr/share/man/man1/pacewell.1.gz", "usr/share/man/man1/skyrend.1.gz"])

    def test_control_fields(self):
        fields = subprocess.run(["dpkg-deb", "-f", self.deb], stdout=subprocess.PIPE, text=True,
                                check=True).stdout
        for field in ["Package: skyrend-pacewell", f"Version: {VERSION}", "Section: science",
                      "Maintainer: ", "Description: console calculators for escape velocity and uniform motion\n "]:
            self.assertIn(field, fields)

    def test_programs_run_from_the_package(self):
        check_programs(self, os.path.join(self.root, "usr/bin/skyrend"), os.path.join(self.root, "usr/bin/pacewell"))

    def test_manual_pages_as_installed(self):
        for name in ("skyrend", "pacewell"):
            page = os.path.join(self.root, f"usr/share/man/man1/{name}.1.gz")
            shown = subprocess.run(["man", "-l", page], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=dict(os.environ, MANPAGER="cat", LC_ALL="C.UTF-8"), check=True)
            self.assertEqual(shown.stderr, b"")
            self.assertIn(f"{name} - ".encode(), shown.stdout.replace(b"\b", b""))

    def test_copyright_file_names_the_licence(self):
        with open(os.path.join(self.root, "usr/share/doc/skyrend-pacewell/copyright")) as f:
            header, *paragraphs = dep5_paragraphs(f.read())
        self.assertEqual(header.get("Format"), "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual([p["Files"] for p in paragraphs], ["*", "utf8/widths.inc"])
        self.assertEqual(paragraphs[0]["Copyright"], copyright_holder())
        name, _, text = paragraphs[0]["License"].partition("\n")
        # Expat is this format's name for the licence SPDX calls MIT.
        self.assertEqual(name, "Expat")
        self.assertEqual(licence_words(text), licence_words(read_source("LICENSE").decode()))
        self.assertEqual(licence_words(text), licence_words(read_source("LICENSES/MIT.txt").decode()))
        # The table of character columns compiled in, from the Unicode data,
        # with that data's licence.
        name, _, text = paragraphs[1]["License"].partition("\n")
        self.assertEqual(name, "Unicode-DFS-2016")
        self.assertEqual(licence_words(text), licence_words(read_source("LICENSES/Unicode-DFS-2016.txt").decode()))

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_gives_no_tag_at_all(self):
        # Pedantic and informational tags too: each is something a Debian
        # reviewer would point at, the missing hardening among them.
        done = subprocess.run(["lintian", "--pedantic", "--display-info", "--tag-display-limit", "0", self.deb],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(done.stdout)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[A-Z]: ", line)]
        self.assertEqual(tags, [])
        self.assertEqual(done.returncode, 0)

    @unittest.skipUnless(shutil.which("hardening-check"), "hardening-check (Debian's devscripts) is not installed")
    def test_programs_are_hardened(self):
        # Control-flow protection takes a C runtime built for it, which
        # Debian 12 does not have and its package builds do not ask for.
        programs = [os.path.join(self.root, "usr/bin", name) for name in ("skyrend", "pacewell")]
        done = subprocess.run(["hardening-check", "--nocfprotection", *programs], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
        print(done.stdout)
        self.assertEqual(done.returncode, 0, done.stdout)


@unittest.skipUnless(KIND == "ZIP", "Windows archive")
class WindowsArchive(unittest.TestCase):
    def test_archive(self):
        with tempfile.TemporaryDirectory(prefix="zip-") as folder:
            with zipfile.ZipFile(make_package(folder)) as archive:
                top = f"skyrend-pacewell-{VERSION}-win32/"
                files = sorted(n for n in archive.namelist() if not n.endswith("/"))
                self.assertEqual(files, [top + "LICENSE-Unicode.txt", top + "LICENSE-winpthreads.txt",
                                         top + "LICENSE.txt", top + "README.txt", top + "bin/pacewell.exe",
                                         top + "bin/skyrend.exe"])
                readme = archive.read(top + "README.txt")
                self.assertIn(b"skyrend < bodies.txt > velocities.txt", readme)
                self.assertIn(b"press Ctrl-Z and then Enter", readme)
                self.assertEqual(archive.read(top + "LICENSE.txt"), read_source("LICENSE").replace(b"\n", b"\r\n"))
                # The threads library linked into the programs, with its
                # licence beside ours, and not a DLL to ship.
                self.assertEqual(archive.read(top + "LICENSE-winpthreads.txt"),
                                 read_source("packaging/LICENSE-winpthreads.txt").replace(b"\n", b"\r\n"))
                # The table of character columns compiled in, from the
                # Unicode data, with that data's licence.
                self.assertEqual(archive.read(top + "LICENSE-Unicode.txt"),
                                 read_source("LICENSES/Unicode-DFS-2016.txt").replace(b"\n", b"\r\n"))
                for program in ("skyrend.exe", "pacewell.exe"):
                    self.assertNotIn(b"libwinpthread", archive.read(top + "bin/" + program).lower())
                # Windows text: CR-LF line ends, and lines that fit an
                # 80-column window.
                for name in files:
                    if name.endswith(".txt"):
                        with self.subTest(file=name):
                            *lines, last = archive.read(name).split(b"\r\n")
                            self.assertEqual(last, b"")
                            self.assertEqual([line for line in lines if b"\n" in line or b"\r" in line], [])
                            self.assertEqual([line for line in lines if len(line) > 79], [])
                archive.extractall(folder)
            bin_folder = os.path.join(folder, top, "bin")
            check_programs(self, os.path.join(bin_folder, "skyrend.exe"), os.path.join(bin_folder, "pacewell.exe"))


if __name__ == "__main__":
    unittest.main()
