"""`cpack -G DEB` of the build: the package holds the installed tree under
/usr and declares its dependencies (the shared libraries found by
dpkg-shlibdeps and xdg-open for the guide)."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import installcheck

BUILD = os.environ["BRISENDAL_BUILD"]
SOURCE = os.environ["BRISENDAL_SOURCE"]


class DebianPackageTest(unittest.TestCase):
    def setUp(self):
        self.out = tempfile.mkdtemp(prefix="brisendal-deb-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def test_package_content_and_dependencies(self):
        # The package is made into a folder of its own, not into build/.
        run = subprocess.run(["cpack", "-G", "DEB", "-B", self.out], cwd=BUILD,
                             capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        debs = [f for f in os.listdir(self.out) if f.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        deb = os.path.join(self.out, debs[0])

        info = subprocess.run(["dpkg-deb", "-I", deb], capture_output=True, text=True, check=True).stdout
        fields = dict(re.findall(r"^ ([A-Za-z-]+): (.*)$", info, re.M))
        self.assertEqual(fields.get("Package"), "brisendal")
        depends = {d.strip().split(" ")[0] for d in fields.get("Depends", "").split(",")}
        for needed in ("libwxgtk3.2-1", "libwxbase3.2-1", "libssl3", "libstdc++6", "libc6", "xdg-utils"):
            self.assertIn(needed, depends)
        recommends = {r.strip().split(" ")[0] for r in fields.get("Recommends", "").split(",")}
        for wanted in ("adwaita-icon-theme", "fonts-liberation"):
            self.assertIn(wanted, recommends)

        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
        files = {line.split()[-1][len("./usr/"):] for line in listing.splitlines()
                 if line.startswith("-")}
        self.assertEqual(installcheck.expected_files() - files, set())

        # The unpacked content passes the same checks as an installed tree.
        root = os.path.join(self.out, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        installcheck.check_tree(self, os.path.join(root, "usr"), SOURCE)


if __name__ == "__main__":
    unittest.main()
