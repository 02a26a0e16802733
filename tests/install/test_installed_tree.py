"""`cmake --install` of the build into a temporary prefix: the programs,
the desktop entry (valid for desktop-file-validate), the icons of every size,
the user guide and the licence."""
import os
import shutil
import subprocess
import tempfile
import unittest

import installcheck

BUILD = os.environ["BRISENDAL_BUILD"]
SOURCE = os.environ["BRISENDAL_SOURCE"]


class InstalledTreeTest(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="brisendal-install-")
        self.addCleanup(shutil.rmtree, self.prefix, True)

    def test_install_into_a_prefix(self):
        run = subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix],
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        installcheck.check_tree(self, self.prefix, SOURCE)
        # Nothing but the desktop content: no test, tool or library of the build.
        found = set()
        for folder, _, files in os.walk(self.prefix):
            for name in files:
                found.add(os.path.relpath(os.path.join(folder, name), self.prefix))
        extra = {f for f in found - installcheck.expected_files()
                 if not (f.startswith(installcheck.DOC + "/") and f.endswith(".png"))}
        self.assertEqual(extra, set())


if __name__ == "__main__":
    unittest.main()
