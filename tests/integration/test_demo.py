"""The demonstration of scripts/run.sh (scripts/demo.py): it serves its
sample tree on a loopback port, writes a profile with the default sites and
a site for that server, starts the program on it, says so on stdout, and
stops the server when the program ends. A stand-in plays the program."""
import os
import re
import socket
import subprocess
import signal
import tempfile
import time
import unittest
from pathlib import Path

BUILD = Path(os.environ["BRISENDAL_BUILD"])
SOURCE = Path(os.environ["BRISENDAL_SOURCE"])
HERE = Path(__file__).resolve().parent


class DemoTest(unittest.TestCase):

    def argv(self, demo_dir):
        return ["/usr/bin/python3", str(SOURCE / "scripts" / "demo.py"), "--build", str(BUILD),
                "--demo", str(demo_dir), "--program", str(HERE / "demo_stand_in.py")]

    def run_demo(self, demo_dir, report):
        env = dict(os.environ, DEMO_REPORT=str(report))
        return subprocess.run(self.argv(demo_dir), capture_output=True, text=True, timeout=120, env=env,
                              stdin=subprocess.DEVNULL)

    def test_serves_the_sample_tree_to_the_program_and_stops_after_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            demo, report = Path(tmp) / "demo", Path(tmp) / "report"
            out = self.run_demo(demo, report)
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            found = dict(line.split(" ", 1) for line in report.read_text().splitlines())
            port = int(found["port"])
            self.assertEqual(found["host"], "127.0.0.1")
            self.assertEqual(found["default-sites"], "1")
            self.assertEqual(found["root"].split(), sorted(["data.bin", "docs", "pub", "readme.txt", "src"]))
            self.assertEqual(found["readme"], "This is the sample tree of Brisendal's demonstration server.")
            self.assertIn("ftp://127.0.0.1:%d/" % port, out.stdout)
            self.assertIn(str(demo / "Brisendal.dat"), out.stdout)
            self.assertIn("Demonstration server stopped.", out.stdout)
            with self.assertRaises(OSError):
                socket.create_connection(("127.0.0.1", port), timeout=2).close()

            # A second demonstration: a new port, the same profile file with
            # one demo site, the sample tree made afresh.
            (demo / "site" / "pub" / "left-over.txt").write_text("from the last run\n")
            out = self.run_demo(demo, report)
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            dump = subprocess.run([str(BUILD / "profiletool"), "dump", str(demo / "Brisendal.dat")],
                                  capture_output=True, text=True, check=True).stdout
            self.assertEqual(len(re.findall(r'site "Brisendal Demo Server"', dump)), 1)
            self.assertFalse((demo / "site" / "pub" / "left-over.txt").exists())

    def test_ending_the_demonstration_ends_the_window_and_the_server(self):
        with tempfile.TemporaryDirectory() as tmp:
            demo, report = Path(tmp) / "demo", Path(tmp) / "report"
            env = dict(os.environ, DEMO_REPORT=str(report), DEMO_STAY="1")
            proc = subprocess.Popen(self.argv(demo), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    text=True, env=env, stdin=subprocess.DEVNULL)
            try:
                for _ in range(300):
                    if report.exists() and report.read_text().endswith("\n"):
                        break
                    time.sleep(0.1)
                found = dict(line.split(" ", 1) for line in report.read_text().splitlines())
                port = int(found["port"])
                proc.send_signal(signal.SIGTERM)
                output, _ = proc.communicate(timeout=30)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            self.assertIn("Demonstration server stopped.", output)
            with self.assertRaises(OSError):
                socket.create_connection(("127.0.0.1", port), timeout=2).close()
            gone = subprocess.run(["pgrep", "-f", str(HERE / "demo_stand_in.py") + " " + str(demo)],
                                  capture_output=True)
            self.assertNotEqual(gone.returncode, 0, "the stand-in window is still running")


if __name__ == "__main__":
    unittest.main()
