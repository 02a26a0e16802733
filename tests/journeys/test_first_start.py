"""Journey 1: the first start without a profile. The About box opens on its
licence page, the folder tree holds the default sites, Help > "Brisendal Web
Page..." opens the user guide, the settings sheet opens and closes, and closing the window writes the profile
beside the program with those sites and the window's layout."""
import os
import re
import subprocess
import unittest

from journey import BUILD, SOURCE, CJourney, poll, xdotool

PROFILETOOL = os.path.join(BUILD, "profiletool")


def dump(path):
    return subprocess.run([PROFILETOOL, "dump", path], capture_output=True, text=True, check=True,
                          timeout=30).stdout


def site_tree(text):
    """The folder and site lines of a profile dump, without their dates."""
    part = text.split("site tree:", 1)[1].split("\nlayout:", 1)[0]
    return [line for line in part.splitlines() if re.match(r"\s*(folder|site) \"", line)]


class FirstStartJourney(unittest.TestCase):
    def test_first_start(self):
        with CJourney("first-start") as j:
            program = j.program_copy()
            profile = os.path.join(os.path.dirname(program), "Brisendal.dat")
            j.start([], program=program)

            # The About box, on the licence page: its text is the licence.
            about = j.wait_window("About Brisendal")
            j.shot("about-licence", about, j.wait_window("Brisendal - Brisendal"))
            x, y, w, h = j.geometry(about)
            j.drag(about, 20, 20, w - 20, h - 70)
            text = poll("the About box's text selected", lambda: j.primary_selection(), 10)
            self.assertIn("Licence Agreement", text)
            with open(os.path.join(SOURCE, "LICENSE")) as f:
                licence = f.read().split()
            self.assertEqual(text.split()[text.split().index("MIT"):][:30], licence[:30])
            j.key(about, "Escape")
            j.wait_no_window("About Brisendal")

            # The tree: the root is selected, the default site folders below.
            main = j.wait_window("Brisendal - Brisendal")
            title = lambda: xdotool("getwindowname", main).strip()
            j.key(main, "alt+1", "End")
            poll("the last top folder selected", lambda: title() == "Brisendal - Software Archives", 5)
            j.key(main, "Right")
            shown = []
            for _ in range(4):
                before = title()
                j.key(main, "Down")
                shown.append(poll("the next site selected", lambda: title() != before and title(), 5))
            j.shot("default-sites", main)
            subprocess.run([PROFILETOOL, "new", os.path.join(j.tmp, "new.dat")], check=True, timeout=30)
            defaults = site_tree(dump(os.path.join(j.tmp, "new.dat")))
            archive = defaults[defaults.index('    folder "Software Archives"') + 1:][:4]
            self.assertEqual(sorted(shown),
                             sorted("Brisendal - Software Archives/" + re.search(r'"(.*)"', s).group(1)
                                    for s in archive))

            # Help > Web Page: the guide of the build tree (not installed).
            before = j.visible_windows()
            j.key(main, "alt+h")
            j.wait_popup(before)
            j.key(main, "w")
            poll("the guide opened", j.opened_paths, 10)
            self.assertEqual(j.opened_paths(), ["file://" + os.path.realpath(os.path.join(BUILD, "doc/user-guide.html"))])

            # Tools > Settings: the sheet opens on its first page; Esc leaves it.
            j.key(main, "ctrl+shift+s")
            sheet = j.wait_window("Brisendal Settings")
            j.shot("settings", main)
            j.key(sheet, "Escape")
            j.wait_no_window("Brisendal Settings")

            # Close: the profile is written beside the program.
            self.assertFalse(os.path.exists(profile))
            j.key(main, "alt+F4")
            self.assertEqual(j.wait_exit(), 0)
            written = dump(profile)
            self.assertEqual(site_tree(written), defaults)
            self.assertRegex(written, r"m_bLayoutValid = 1")


if __name__ == "__main__":
    unittest.main()
