#!/usr/bin/env python3
"""Cold start to the first painted chapter: the desk (alone, and in the application's window) beside a
bare Qt window with the same text.

Runs build/bench/pane_cold_start in its three modes in turn, each in a fresh home (so the desk is the
seed desk at Genesis 1), on the databases in build/resources, and prints the median and spread of the
time from just before the process is started to its first painted chapter. Needs a display: run it
under xvfb-run on a machine without one.

    xvfb-run -a -s "-screen 0 1440x900x24" bench/cold_start.py [runs]

Xvfb resets itself when its last client leaves, and a client that connects meanwhile waits for the
reset: as each run starts the moment the last one ended, every run (bare and app alike) includes that
wait, some tens of milliseconds. Started with -noreset, the server makes both faster and the ratio
somewhat higher.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HARNESS = os.path.join(ROOT, "build", "bench", "pane_cold_start")
RESOURCES = os.path.join(ROOT, "build", "resources")


def once(mode):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   TOVRAMERE_RESOURCES=RESOURCES)
        start = time.monotonic_ns()
        proc = subprocess.run([HARNESS, mode], env=env, capture_output=True, text=True, timeout=60)
        for line in proc.stdout.splitlines():
            if line.startswith("painted "):
                return (int(line.split()[1]) - start) / 1e6
        raise SystemExit(f"{mode}: no paint reported ({proc.returncode}): {proc.stderr.strip()}")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    times = {"bare": [], "desk": [], "app": []}
    once("bare"), once("desk"), once("app")  # warm the file cache: the figures are for a warm disk
    for _ in range(runs):
        for mode in times:
            times[mode].append(once(mode))
    for mode, values in times.items():
        print(f"{mode:5} median {statistics.median(values):7.1f} ms   min {min(values):7.1f}   max {max(values):7.1f}"
              f"   ({runs} runs)")
    for mode in ("desk", "app"):
        ratio = statistics.median(times[mode]) / statistics.median(times["bare"])
        print(f"{mode} / bare = {ratio:.2f} (goal <= 1.5)")


if __name__ == "__main__":
    main()
