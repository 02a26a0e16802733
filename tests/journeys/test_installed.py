"""The installed program: `cmake --install` of the build into a temporary
prefix, the program started from PREFIX/bin, and Help > "Brisendal Web
Page..." opens the guide installed beside it, not the build tree's."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from journey import BUILD, CJourney, poll


class InstalledJourney(unittest.TestCase):
    def test_web_page_opens_the_installed_guide(self):
        prefix = tempfile.mkdtemp(prefix="brisendal-prefix-")
        self.addCleanup(shutil.rmtree, prefix, True)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       capture_output=True, timeout=300)
        guide = os.path.join(prefix, "share/doc/brisendal/user-guide.html")
        self.assertTrue(os.path.isfile(guide))
        with CJourney("installed") as j:
            j.start(["--no-splash"], program=os.path.join(prefix, "bin/brisendal"))
            # Its first start: the About box, closed with Esc.
            about = j.wait_window("About Brisendal")
            j.key(about, "Escape")
            j.wait_no_window("About Brisendal")
            main = j.wait_window("Brisendal - Brisendal")
            j.key(main, "alt+h")
            time.sleep(0.5)
            j.key(main, "w")
            poll("the guide opened", j.opened_paths, 10)
            self.assertEqual(j.opened_paths(), ["file://" + os.path.realpath(guide)])
            j.key(main, "alt+F4")
            self.assertEqual(j.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
