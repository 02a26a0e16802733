"""scripts/jobs.sh: the build's parallel jobs follow the processors and the
memory available, whichever allows fewer."""
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

JOBS = Path(__file__).resolve().parents[2] / "scripts" / "jobs.sh"
GIB_KB = 1024 * 1024


def jobs(procs, meminfo_text, given=None):
    with tempfile.TemporaryDirectory() as tmp:
        meminfo = Path(tmp) / "meminfo"
        if meminfo_text is not None:
            meminfo.write_text(meminfo_text)
        env = {k: v for k, v in os.environ.items() if k != "BRISENDAL_JOBS"}
        env.update(BRISENDAL_NPROC=str(procs), BRISENDAL_MEMINFO=str(meminfo))
        if given is not None:
            env["BRISENDAL_JOBS"] = given
        out = subprocess.run(["bash", str(JOBS)], env=env, capture_output=True, text=True,
                             check=True, timeout=30)
        return out.stdout.strip()


def meminfo(avail_kb):
    return ("MemTotal:       24000000 kB\n"
            "MemFree:         1000000 kB\n"
            f"MemAvailable:   {avail_kb} kB\n"
            "Buffers:          100000 kB\n")


class BuildJobs(unittest.TestCase):
    def test_jobs_are_the_fewer_of_processors_and_gib_available(self):
        rows = [
            # processors, memory available, jobs
            (16, meminfo(4 * GIB_KB), "4"),         # memory is short: one job per GiB
            (4, meminfo(64 * GIB_KB), "4"),         # processors are short
            (15, meminfo(int(2.9 * GIB_KB)), "2"),  # a part GiB gives no job
            (8, meminfo(300 * 1024), "1"),          # under a GiB: still one job
            (8, "MemTotal: 1 kB\n", "8"),           # no MemAvailable line: processors alone
            (8, None, "8"),                          # no meminfo at all: processors alone
        ]
        for procs, text, expected in rows:
            with self.subTest(procs=procs, meminfo=text):
                self.assertEqual(jobs(procs, text), expected)

    def test_a_given_number_is_taken_as_it_is(self):
        self.assertEqual(jobs(16, meminfo(1 * GIB_KB), given="12"), "12")


if __name__ == "__main__":
    unittest.main()
