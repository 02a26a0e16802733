#!/usr/bin/python3
"""Stands in for the Brisendal window in the demonstration's test: reads the
demo site from the profile it is given (with profiletool), logs in to that
server anonymously, and writes what it found to $DEMO_REPORT as
"key value" lines. With $DEMO_STAY set it then stays until it is ended,
as a window that the user keeps open."""
import ftplib
import os
import re
import subprocess
import sys
import time

profile = sys.argv[1]
dump = subprocess.run([os.path.join(os.environ["BRISENDAL_BUILD"], "profiletool"), "dump", profile],
                      capture_output=True, text=True, check=True).stdout
block = dump[dump.index('site "Brisendal Demo Server"'):]
host = re.search(r'm_strHostAddress = "([^"]*)"', block).group(1)
port = int(re.search(r"m_nPort = (\d+)", block).group(1))
lines = ["host %s" % host, "port %d" % port,
         "default-sites %d" % ('folder "Company Sites"' in dump)]
ftp = ftplib.FTP()
ftp.connect(host, port, timeout=20)
ftp.login()  # anonymous
lines.append("root " + " ".join(sorted(ftp.nlst())))
chunks = []
ftp.retrbinary("RETR readme.txt", chunks.append)
lines.append("readme " + b"".join(chunks).decode().splitlines()[0])
ftp.quit()
with open(os.environ["DEMO_REPORT"], "w") as out:
    out.write("\n".join(lines) + "\n")
if os.environ.get("DEMO_STAY"):
    for _ in range(600):  # bounded: at most a minute
        time.sleep(0.1)
