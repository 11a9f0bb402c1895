#!/usr/bin/env python3
"""Cases for check-own-folders.sh: what it must find in the runs it watches,
and what other work of the same user beside them must not make it find.

  python3 scripts/check_own_folders_test.py
"""

import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "check-own-folders.sh")


class OwnFolders(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="own-folders-test.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        planted = subprocess.run([SCRIPT, "plant", self.dir], capture_output=True, text=True, check=True)
        self.env = dict(os.environ)
        self.env.update(line.split("=", 1) for line in planted.stdout.splitlines())

    def runs(self, script):
        """A run of the suite in the stand-in environment: a shell script."""
        subprocess.run(["sh", "-c", script], env=self.env, check=True)

    def check(self):
        return subprocess.run([SCRIPT, "check", self.dir], capture_output=True, text=True)

    def keeps_access_times(self):
        with open(os.path.join(self.dir, "record", "atime")) as f:
            return f.read().strip() == "yes"

    def test_the_runs_get_a_private_temporary_folder_of_their_own(self):
        tmp = os.path.join(self.dir, "tmp")
        for name in ("TMPDIR", "TMP", "TEMP"):
            self.assertEqual(self.env[name], tmp)
        self.assertEqual(self.env["HOME"], os.path.join(self.dir, "users", "home"))
        self.assertEqual(os.stat(self.dir).st_mode & 0o777, 0o700)

    def test_passes_while_other_work_of_the_user_keeps_files_in_tmp(self):
        # Another process of the same user makes files in the shared /tmp
        # all through the runs and keeps them past the check.
        kept = []
        stop = threading.Event()

        def bystander():
            while not stop.is_set():
                fd, path = tempfile.mkstemp(prefix="own-folders-bystander.", dir="/tmp")
                os.close(fd)
                kept.append(path)
                time.sleep(0.05)

        worker = threading.Thread(target=bystander)
        worker.start()
        try:
            time.sleep(0.2)
            # The runs make and remove temporary files of their own.
            self.runs('f=$(mktemp) && echo x > "$f" && rm "$f" && d=$(mktemp -d) && rmdir "$d"')
            time.sleep(0.2)
            result = self.check()
        finally:
            stop.set()
            worker.join()
            for path in kept:
                os.remove(path)
        self.assertTrue(kept)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_passes_when_a_run_looks_into_every_folder_beside_its_temporary_folder(self):
        # A file explorer opened on a folder in TMPDIR lists each folder
        # beside the ones on its way there, to tell whether it holds folders.
        if not self.keeps_access_times():
            self.skipTest("this file system keeps no access times")
        self.runs('for d in "$TMPDIR"/.. "$TMPDIR"/../*/; do ls "$d" > /dev/null; done')
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_names_what_the_runs_left_in_their_temporary_folder(self):
        self.runs('echo x > "$TMPDIR/left.txt" && mkdir "$TMP/left-folder"')
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("left these in their temporary folder", result.stderr)
        self.assertRegex(result.stderr, r"\d\d:\d\d:\d\d  file    left.txt\n")
        self.assertRegex(result.stderr, r"\d\d:\d\d:\d\d  folder  left-folder\n")

    def test_names_a_read_of_the_home_with_its_kind_and_time(self):
        if not self.keeps_access_times():
            self.skipTest("this file system keeps no access times")
        self.runs('cat "$XDG_CONFIG_HOME/varnica/user.reg" > /dev/null')
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  file    \.config/varnica/user\.reg\n")
        # A folder only walked (listed) shows as a folder.
        self.runs('ls "$HOME/.cache" > /dev/null')
        result = self.check()
        self.assertRegex(result.stderr, r"  folder  \.cache\n")
        self.assertNotIn("user.reg", result.stderr)

    def test_names_a_change_of_the_home(self):
        self.runs('echo changed >> "$HOME/tmp/hello.1F2E.AutoSave"')
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("changed the user's home", result.stderr)
        self.assertIn("hello.1F2E.AutoSave", result.stderr)


if __name__ == "__main__":
    unittest.main()
