# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""./run, which builds the programs into build/run and starts the one named:
its arguments, standard streams and exit status are the program's, and the
program runs in the caller's working directory."""

import os
import shutil
import subprocess
import tempfile
import unittest

from dialogue_test import MASS

RUN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "run")


class Run(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="run-")
        self.addCleanup(self.folder.cleanup)

    def run_script(self, arguments, data=b""):
        """Runs ./run with arguments and data on standard input, in a
        folder of its own; returns (status, output, errors)."""
        done = subprocess.run([RUN, *arguments], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=self.folder.name, start_new_session=True, timeout=600)
        return done.returncode, done.stdout, done.stderr

    def test_arguments_and_standard_streams_are_passed_on(self):
        bodies = b"mass,radius\n5.972e24,6371\n4.867e24,n/a\n7.342e22,1737.4\n"
        cases = [  # arguments, standard input, status, output, errors
            (["skyrend", "--batch"], bodies, 1, b"escape_velocity_km_s\n11.1824\n\n2.3743\n",
             b"skyrend: line 3: field 2 ('n/a') is not a number\n"),
            (["pacewell", "-b", "--"], b"2 3 4\n", 0, b"12\n", b""),
            (["skyrend", "--bogus"], b"", 2, b"", b"skyrend: unknown option '--bogus'; see 'skyrend --help'\n"),
        ]
        for arguments, data, status, out, err in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_script(arguments, data), (status, out, err))
        status, out, err = self.run_script(["pacewell", "--help"])
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out.startswith(b"Usage: pacewell "), out)

    def test_only_the_programs_are_run(self):
        for arguments in ([], ["cmake"], ["--help"]):
            with self.subTest(arguments=arguments):
                status, out, err = self.run_script(arguments)
                self.assertEqual((status, out), (2, b""))
                self.assertIn(b"usage: ./run skyrend | pacewell", err)

    def test_a_failed_build_shows_its_output(self):
        # ./run beside a project whose one source does not compile: the
        # compiler's error is what tells the user what to mend.
        source = os.path.join(self.folder.name, "source")
        os.mkdir(source)
        shutil.copy(RUN, source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.20)\nproject(broken CXX)\nadd_executable(skyrend broken.cpp)\n")
        with open(os.path.join(source, "broken.cpp"), "w") as f:
            f.write("int main() { return no_such_name; }\n")
        done = subprocess.run([os.path.join(source, "run"), "skyrend"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.folder.name,
                              start_new_session=True, timeout=600)
        self.assertEqual((done.returncode, done.stdout), (1, b""))
        self.assertIn(b"broken.cpp", done.stderr)
        self.assertIn(b"no_such_name", done.stderr)

    @unittest.skipUnless(os.path.isdir("/proc/self"), "needs /proc to see a process's working directory")
    def test_the_program_runs_in_the_callers_folder(self):
        with subprocess.Popen([RUN, "skyrend"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              cwd=self.folder.name, start_new_session=True) as program:
            # The first prompt comes from skyrend itself, which ./run has
            # become, keeping its process.
            self.assertEqual(program.stdout.read(len(MASS)), MASS)
            self.assertEqual(os.readlink(f"/proc/{program.pid}/cwd"), os.path.realpath(self.folder.name))
            program.stdin.close()
            self.assertEqual(program.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
