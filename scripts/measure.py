"""The figures of the README's "Performance" table, each beside its reference, in one run.

Called by scripts/measure, which builds the `test` preset first. Sections:
  idle     CPU time of the station alone on darvent-sim over pseudo-terminals, beside the
           bare Qt program bench/idle_floor that runs only the timers the station must run
  trigger  from the first status frame carrying a paging-console contact to 101 = 1 on the
           controller line, beside the protocol's own floor (the same run on the station's
           core in virtual time: bench_trigger_floor)
  bench    receive path, settings save and load without the paced pauses, one drawing half
           of the overview with every panel changing (Google Benchmark programs)
  memory   resident memory of the station after the endurance test and after a demo run
"""
import argparse
import json
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "test")
STATION = os.path.join(BUILD, "src", "darvent-station")
SIM = os.path.join(BUILD, "src", "darvent-sim")
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User plus system time of a process, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def rss_mb(pid, key="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


class Sim:
    """darvent-sim with its pseudo-terminals, its output read line by line with arrival times."""

    def __init__(self, extra=()):
        self.proc = subprocess.Popen([SIM, "--log-commands", "--log-frames", *extra], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.paths = {}
        while len(self.paths) < 2:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("darvent-sim ended at start")
            name, _, path = line.strip().partition(": ")
            self.paths[name] = path

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def lines(self, seconds):
        """(arrival time, line) for every line within the next `seconds`."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                line = self.proc.stdout.readline()
                if not line:
                    return
                yield time.monotonic(), line.strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)


def station_env():
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    return env


def demo_folder():
    folder = tempfile.mkdtemp(prefix="darvent-measure-")
    shutil.copy(os.path.join(ROOT, "data", "demo", "Config.ini"), folder)
    os.makedirs(os.path.join(folder, "messages"))
    for name in os.listdir(os.path.join(ROOT, "data", "messages")):
        shutil.copy(os.path.join(ROOT, "data", "messages", name), os.path.join(folder, "messages"))
    return folder


def start_station(sim, folder, extra=()):
    return subprocess.Popen([STATION, "--workdir", folder, "--controller-port", sim.paths["controller"],
                             "--modbus-port", sim.paths["modbus"], *extra], cwd=folder, env=station_env(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()


def measure_cpu(proc, warmup, seconds):
    time.sleep(warmup)
    start = cpu_seconds(proc.pid)
    time.sleep(seconds)
    return (cpu_seconds(proc.pid) - start) / seconds


def section_idle(args, rows):
    sim = Sim()
    folder = demo_folder()
    station = start_station(sim, folder)
    try:
        station_share = measure_cpu(station, args.warmup, args.idle_seconds)
    finally:
        stop(station)
        sim.close()
        shutil.rmtree(folder, ignore_errors=True)
    floor = subprocess.Popen([os.path.join(BUILD, "bench", "idle_floor")], env=station_env(),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        floor_share = measure_cpu(floor, args.warmup, args.idle_seconds)
    finally:
        stop(floor)
    rows.append(("idle CPU, station alone on darvent-sim", f"{100 * station_share:.2f} % of a core",
                 "bare Qt program with the 10 ms poll and the 50 ms re-arm", f"{100 * floor_share:.2f} % of a core",
                 f"{station_share / floor_share:.2f} ×"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sections", nargs="*", default=["idle", "trigger", "bench", "memory"])
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--warmup", type=float, default=10)
    parser.add_argument("--trials", type=int, default=10)
    args = parser.parse_args()
    rows = []
    for section in args.sections:
        globals()["section_" + section](args, rows)
    print("| figure | measured | reference | reference value | ratio |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
