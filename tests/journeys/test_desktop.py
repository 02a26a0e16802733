"""Journey: the program on a desktop, with a window manager framing and
placing its windows, as a mouse user meets it. A normal start (the splash,
then the main window), a short use (a drive and a folder selected in the
tree, the four view modes, the message that a Go To to a
name of 300 characters gives, a menu opened and closed with the mouse,
the About box) and the exit print no GTK warning or critical
message on the program's stderr, and the main window carries the
program's icon for the window manager (_NET_WM_ICON)."""
import os
import re
import subprocess
import unittest

from journey import BUILD, CJourney, poll, window_property, xdotool

PROFILETOOL = os.path.join(BUILD, "profiletool")

# What GTK, GDK and GLib print when the program hands them something wrong.
TOOLKIT_COMPLAINT = re.compile(r"\b(Gtk|Gdk|GdkPixbuf|GLib|GLib-GObject|GLib-GIO)-(CRITICAL|WARNING)\b")


def icon_sizes(numbers):
    """The sizes of the pictures in a _NET_WM_ICON value: width, height and
    width x height pixels, one after the other."""
    sizes = []
    at = 0
    while at + 2 <= len(numbers):
        width, height = numbers[at], numbers[at + 1]
        sizes.append((width, height))
        at += 2 + width * height
    return sizes, at


class DesktopJourney(unittest.TestCase):
    def test_start_use_and_exit_print_no_toolkit_complaint(self):
        with CJourney("desktop") as j:
            local = os.path.join(j.tmp, "drive-c")
            os.makedirs(os.path.join(local, "alpha", "beta"))
            with open(os.path.join(local, "alpha", "notes.txt"), "w") as f:
                f.write("notes\n")
            j.extra_env = {"BRISENDAL_DRIVES": "C=" + local}
            profile = os.path.join(j.tmp, "Brisendal.dat")
            subprocess.run([PROFILETOOL, "new", profile], check=True, timeout=30)
            j.start_window_manager()
            j.start([profile])
            main = j.wait_window("Brisendal - .*")
            title = lambda: xdotool("getwindowname", main).strip()
            poll("the root selected", lambda: title() == "Brisendal - Brisendal")

            # The icon: pictures of several sizes, whole, 32 and 48 among them.
            icon = poll("the window's icon", lambda: window_property(main, "_NET_WM_ICON"), 5)
            sizes, used = icon_sizes(icon)
            self.assertEqual(used, len(icon), "every picture of the icon is whole")
            self.assertIn((32, 32), sizes)
            self.assertIn((48, 48), sizes)
            self.assertTrue(all(w == h for w, h in sizes), sizes)

            # The drive below the selected root, opened, and its first
            # folder, with the tree's keys (the other journeys choose rows
            # and nodes with the mouse; this one is about what the toolkit
            # prints on the way).
            j.key(main, "Down")
            poll("the drive selected", lambda: title() == "Brisendal - C:")
            j.key(main, "Right")
            j.press_until(main, "Down", "the folder selected", lambda: title() == "Brisendal - C:/alpha",
                          lambda: title() == "Brisendal - C:")
            j.shot("folder-selected", main)

            # The four view modes, from their keys, the folder's content in each.
            for keys in ("alt+7", "alt+8", "alt+9", "alt+0"):
                j.key(main, keys)
            j.shot("details", main)

            # Go To a folder that is not there, named with 300 characters:
            # the message that names it stays within the screen at a sane
            # width, and Enter closes it.
            name = "QuarterlyReport" * 20
            j.key(main, "ctrl+g")
            goto = j.wait_window("Go To")
            j.type_text(goto, "C:/alpha/" + name)
            j.key(goto, "Return")
            box = j.wait_window("Brisendal")
            screen_w, screen_h = (int(v) for v in xdotool("getdisplaygeometry").split())
            x, y, w, h = j.geometry(box)
            self.assertTrue(0 <= x and x + w <= screen_w and 0 <= y and y + h <= screen_h, (x, y, w, h))
            self.assertLessEqual(w, screen_w * 3 // 5)
            self.assertGreaterEqual(w, screen_w // 4)
            j.shot("long-name-message", box)
            j.key(box, "Return")
            j.wait_no_window("Brisendal")

            # The File menu opens with a click on its title and closes with
            # a second one.
            before = j.visible_windows()
            j.click(main, 12, 10)
            menu = j.wait_popup(before)
            j.shot("file-menu")
            j.click(main, 12, 10)
            poll("the menu closed", lambda: menu not in j.visible_windows())

            # The About box, from the Help menu; Esc closes it.
            before = j.visible_windows()
            j.key(main, "alt+h")
            j.wait_popup(before)
            j.key(main, "a")
            about = j.wait_window("About Brisendal")
            j.shot("about", about)
            j.key(about, "Escape")
            j.wait_no_window("About Brisendal")

            j.key(main, "alt+F4")
            self.assertEqual(j.wait_exit(), 0)
            complaints = [line for line in j.program_output().splitlines() if TOOLKIT_COMPLAINT.search(line)]
            self.assertEqual(complaints, [], "the program's stderr:\n" + j.program_output())


if __name__ == "__main__":
    unittest.main()
