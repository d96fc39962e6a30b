#!/usr/bin/env python3
"""The Windows build's serial destination, chosen at start-up, sends through the Win32 serial API to
a pseudo-terminal that Wine presents as COM9: the bytes arrive unchanged with LF CR at 9600 baud.

usage: serialThroughPseudoTerminal.py WINE_RUN PROBE
"""
import os
import pty
import select
import subprocess
import sys
import termios
import time


def main():
    wine_run, probe = sys.argv[1], sys.argv[2]
    # The prefix (and its device folder) exists once Wine has run in it.
    subprocess.run([wine_run, "cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    prefix = os.environ.get("WINEPREFIX") or os.path.join(os.path.dirname(os.path.abspath(wine_run)), "wineprefix")
    master, slave = pty.openpty()
    link = os.path.join(prefix, "dosdevices", "com9")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    try:
        env = dict(os.environ, MOXU_SERIAL_DEVICE="COM9", MOXU_DEBUG_OUTPUT="none",
                   TVL_TRACE_CONFIG="--destination serial 9600")
        run = subprocess.run([wine_run, probe, "over the line"], env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=60)
        received = b""
        deadline = time.time() + 2
        while len(received) < 15 and time.time() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                received += os.read(master, 64)
        speed = termios.tcgetattr(master)[5]
    finally:
        os.remove(link)
    failures = []
    if run.returncode != 0:
        failures.append("the probe ended with %d" % run.returncode)
    if b" --destination serial 9600 " not in run.stdout:
        failures.append("configuration: %r" % run.stdout)
    if received != b"over the line\n\r":
        failures.append("received %r" % received)
    if speed != termios.B9600:
        failures.append("line speed constant %d, expected %d" % (speed, termios.B9600))
    for failure in failures:
        print(failure)
    print("passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
