"""The figures of the README's "Performance" table, each beside its reference, in one run.

Called by scripts/measure, which builds the `test` preset first. Sections:
  idle     CPU time of the station alone on darvent-sim over pseudo-terminals, beside
           bench/idle_floor on a darvent-sim of its own (the timers the station must run and
           the line work the protocol asks for) and beside bench/idle_floor bare (the timers
           only), all three at once on one processor, in rounds (the median round is reported;
           the station's sound output thread is also counted apart)
  trigger  from the first status frame carrying a paging-console contact to 101 = 1 on the
           controller line, beside the protocol's own floor (the same run on the station's
           core in virtual time: bench_trigger_floor)
  bench    receive path, settings save and load without the paced pauses, one drawing half
           of the overview with every panel changing (Google Benchmark programs)
  memory   resident memory of the station after the endurance test and after a demo run
  restart  from kill -9 of an armed station to the next run's "Запуск выполнения сценария
           группы" journal line, with a harness that starts the station again 1 s after it
           died, as the user unit's Restart=on-failure / RestartSec=1 do; the next start is
           plain (armed again by the run record), and a fake service manager on NOTIFY_SOCKET
           stamps where the time goes
"""
import argparse
import json
import os
import re
import select
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "test")
STATION = os.path.join(BUILD, "src", "darvent-station")
SIM = os.path.join(BUILD, "src", "darvent-sim")


def run_seconds(pid, thread_prefix=""):
    """Time every thread of a process has run, in seconds, from the scheduler's own count;
    with a prefix, only the threads whose name starts with it.

    Exact to the nanosecond, where user plus system time is sampled at the clock tick and
    favours or spares a program that wakes in step with the tick."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            if thread_prefix:
                with open(f"/proc/{pid}/task/{tid}/comm") as f:
                    if not f.read().startswith(thread_prefix):
                        continue
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


# SDL names the thread that feeds the sound output (a pass every 4096 frames, also while
# nothing plays, so that a message starts at once).
AUDIO_THREAD = "SDLAudio"


def rss_mb(pid, key="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


class Sim:
    """darvent-sim with its pseudo-terminals, its output read line by line with arrival times."""

    def __init__(self, extra=(), log=True):
        logging = ["--log-commands", "--log-frames"] if log else []
        self.proc = subprocess.Popen([SIM, *logging, *extra], stdin=subprocess.PIPE,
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


def pin(cpus):
    """Runs what this script starts from now on on the given processors (where there are)."""
    available = sorted(os.sched_getaffinity(0))
    chosen = {c for c in cpus if c in available}
    os.sched_setaffinity(0, chosen or set(available))


def section_idle(args, rows):
    # Station and floors run side by side on one processor, so all see the same machine; the
    # simulators, which pace their bytes with timers of their own, run on another one. The
    # floor with line work has a darvent-sim of its own, as the station has; the bare floor
    # has none. Each round measures all three over the same seconds; the median round (by
    # the ratio to the floor with line work) is reported.
    everything = sorted(os.sched_getaffinity(0))
    floor_program = os.path.join(BUILD, "bench", "idle_floor")
    rounds = []
    for _ in range(args.idle_rounds):
        pin(everything[:1])
        sim = Sim()
        floor_sim = Sim(log=False)
        pin(everything[-1:])
        folder = demo_folder()
        station = start_station(sim, folder)
        floor = subprocess.Popen([floor_program, "--controller-port", floor_sim.paths["controller"],
                                  "--modbus-port", floor_sim.paths["modbus"]], env=station_env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        bare = subprocess.Popen([floor_program], env=station_env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            time.sleep(args.warmup)
            a0 = run_seconds(station.pid, AUDIO_THREAD)
            s0, f0, b0 = run_seconds(station.pid), run_seconds(floor.pid), run_seconds(bare.pid)
            time.sleep(args.idle_seconds)
            s1, f1, b1 = run_seconds(station.pid), run_seconds(floor.pid), run_seconds(bare.pid)
            a1 = run_seconds(station.pid, AUDIO_THREAD)
        finally:
            stop(station)
            stop(floor)
            stop(bare)
            sim.close()
            floor_sim.close()
            shutil.rmtree(folder, ignore_errors=True)
            pin(everything)
        rounds.append(tuple(v / args.idle_seconds for v in (s1 - s0, f1 - f0, b1 - b0, a1 - a0)))
        s, f, b, a = rounds[-1]
        print(f"idle round: station {100 * s:.2f} % (its audio thread {100 * a:.2f} %), floor with line work "
              f"{100 * f:.2f} %, bare floor {100 * b:.2f} %, {s / f:.2f} × the floor, {s / b:.2f} × the bare "
              f"floor, {(s - a) / f:.2f} × the floor without the audio thread", file=sys.stderr)
    rounds.sort(key=lambda r: r[0] / r[1])
    station_share, floor_share, bare_share, _ = rounds[len(rounds) // 2]
    ratios = [s / f for s, f, _, _ in rounds]
    bare_ratios = sorted(s / b for s, _, b, _ in rounds)
    audio_shares = sorted(a / s for s, _, _, a in rounds)
    without_audio = sorted((s - a) / f for s, f, _, a in rounds)
    rows.append((f"idle CPU, station alone on darvent-sim, {args.idle_seconds:.0f} s",
                 f"{100 * station_share:.2f} % of a core",
                 "Qt program with the 10 ms poll, the 50 ms re-arm and the line work, on a darvent-sim of its own",
                 f"{100 * floor_share:.2f} % of a core",
                 f"{station_share / floor_share:.2f} × (median of {len(rounds)} rounds, "
                 f"{min(ratios):.2f} … {max(ratios):.2f})"))
    rows.append(("idle CPU, the same rounds", f"{100 * station_share:.2f} % of a core",
                 "bare Qt program with the 10 ms poll and the 50 ms re-arm only, beside it",
                 f"{100 * bare_share:.2f} % of a core",
                 f"{bare_ratios[len(bare_ratios) // 2]:.2f} × (median of its own ratios; rounds "
                 f"{bare_ratios[0]:.2f} … {bare_ratios[-1]:.2f})"))
    rows.append(("idle CPU, the same rounds, the station without its audio output thread",
                 f"{100 * (1 - audio_shares[len(audio_shares) // 2]):.0f} % of the station's time "
                 f"(the audio thread {100 * audio_shares[0]:.1f} … {100 * audio_shares[-1]:.1f} %)",
                 "the floor with line work, which has no sound output", "the same rounds",
                 f"{without_audio[len(without_audio) // 2]:.2f} × (median of its own ratios; rounds "
                 f"{without_audio[0]:.2f} … {without_audio[-1]:.2f})"))


def quiet(sim, seconds, limit=30):
    """Reads the simulator until no command has come for `seconds` (or `limit` passes)."""
    last = time.monotonic()
    deadline = last + limit
    for at, line in sim.lines(limit):
        if line.startswith("cmd "):
            last = at
        if at - last >= seconds or at >= deadline:
            return


def section_trigger(args, rows):
    sim = Sim()
    folder = demo_folder()
    # The demo's settings: console 1 chosen, its contact 1 enabled with an armed step.
    station = start_station(sim, folder, ["--run-scenarios"])
    latencies = []
    try:
        quiet(sim, 2.0, limit=30)
        for trial in range(args.trials):
            time.sleep(0.3 + (trial % 7) * 0.13)
            sim.send("contact 1 1 on")
            frame_at = wire_at = None
            for at, line in sim.lines(20):
                if frame_at is None and line.startswith("status dk=") and int(line.split()[1][3:]) & 1:
                    frame_at = at
                elif frame_at is not None and line == "cmd 101 1":
                    wire_at = at
                    break
            if wire_at is None:
                raise RuntimeError(f"trial {trial}: no 101 = 1 within 20 s")
            latencies.append(1000 * (wire_at - frame_at))
            sim.send("contact 1 1 off")
            # The pass ends and BROADCAST goes off again before the next trial.
            for at, line in sim.lines(30):
                if line == "cmd 101 0":
                    break
            quiet(sim, 1.5)
    finally:
        stop(station)
        sim.close()
        shutil.rmtree(folder, ignore_errors=True)
    floor = subprocess.run([os.path.join(BUILD, "bench", "trigger_floor"), str(max(args.trials, 50))],
                           capture_output=True, text=True, check=True).stdout.split()
    fmin, fmed, fmax = (int(v) for v in floor[1:4])
    latencies.sort()
    med = statistics.median(latencies)
    rows.append(("trigger to wire (DK contact frame to 101 = 1), station on darvent-sim",
                 f"median {med:.0f} ms (min {latencies[0]:.0f}, max {latencies[-1]:.0f}, {len(latencies)} trials)",
                 "protocol floor: the same in virtual time (scenario tick walk, one command per exchange tick)",
                 f"median {fmed} ms (min {fmin}, max {fmax})", f"{med - fmed:+.0f} ms"))


def run_bench(name, *extra):
    out = subprocess.run([os.path.join(BUILD, "bench", name), "--benchmark_format=json",
                          "--benchmark_min_time=0.5", *extra], capture_output=True, text=True, check=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def section_bench(args, rows):
    line_rate = 57600 / 10  # bytes a second on the controller line (8N1)
    receive = run_bench("bench_receive")
    for name, what in (("BM_ReceiveCleanStream", "receive path, clean stream"),
                       ("BM_ReceiveStreamWithGarbage", "receive path, stream with garbage")):
        rate = receive[name]["bytes_per_second"]
        rows.append((what, f"{rate / 1e6:.0f} MB/s", "the controller line at 57 600 baud", f"{line_rate:.0f} B/s",
                     f"{rate / line_rate:,.0f} ×".replace(",", " ")))
    settings = run_bench("bench_settings")
    for name, what in (("saveAndLoad/save_on_disk", "settings save (100 playlist entries), on disk, no pauses"),
                       ("saveAndLoad/load_on_disk", "settings load (100 playlist entries), on disk, no pauses")):
        ms = settings[name]["real_time"]
        rows.append((what, f"{ms:.1f} ms", "one receive poll period", "10 ms", f"{ms / 10:.2f} ×"))
    overview = run_bench("bench_overview")
    for name, what in (("BM_DrawAllPanelsChanging", "overview drawing half, every panel changing"),
                       ("BM_DrawNothingChanged", "overview drawing half, nothing changed")):
        us = overview[name]["cpu_time"] / 1000
        rows.append((what, f"{us:.2f} µs CPU", "one exchange tick", "300 ms", f"{us / 300000:.1e} ×"))


def section_memory(args, rows):
    # The endurance test prints its peak resident memory after 24 h of station time.
    endurance = os.path.join(BUILD, "tests", "endurance_tests")
    if os.path.exists(endurance):
        out = subprocess.run([endurance], capture_output=True, text=True, env=station_env()).stdout
        found = re.search(r"peak resident memory ([0-9.]+) (kB|MB)", out)
        if found:
            value = float(found.group(1)) / (1024 if found.group(2) == "kB" else 1)
            rows.append(("resident memory after the endurance run (peak)", f"{value:.0f} MB", "goal", "100 MB",
                         f"{value / 100:.2f} ×"))
    folder = demo_folder()
    env = station_env()
    demo = subprocess.Popen([STATION, "--workdir", folder, "--demo", "--run-scenarios"], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(args.demo_seconds)
        rss = rss_mb(demo.pid)
        peak = rss_mb(demo.pid, "VmHWM")
    finally:
        stop(demo)
        shutil.rmtree(folder, ignore_errors=True)
    rows.append((f"resident memory after {args.demo_seconds / 60:.0f} min in demo mode",
                 f"{rss:.0f} MB (peak {peak:.0f} MB)", "goal", "100 MB", f"{rss / 100:.2f} ×"))


RUN_STARTED = "Запуск выполнения сценария группы".encode("cp1251")


def newest_journal(folder):
    logs = os.path.join(folder, "Logs Recording")
    try:
        names = [os.path.join(logs, n) for n in os.listdir(logs)]
    except FileNotFoundError:
        return None, b""
    if not names:
        return None, b""
    newest = max(names, key=os.path.getmtime)
    with open(newest, "rb") as f:
        return newest, f.read()


def section_restart(args, rows):
    sim = Sim(log=False)
    folder = demo_folder()
    state = tempfile.mkdtemp(prefix="darvent-state-")
    notify_path = os.path.join(state, "notify")
    manager = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    manager.bind(notify_path)
    manager.setblocking(False)
    env = station_env()
    env["XDG_STATE_HOME"] = state
    env["NOTIFY_SOCKET"] = notify_path
    env["WATCHDOG_USEC"] = "10000000"

    def launch(extra):
        return subprocess.Popen([STATION, "--workdir", folder, "--controller-port", sim.paths["controller"],
                                 "--modbus-port", sim.paths["modbus"], *extra], cwd=folder, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def heard():
        messages = []
        while True:
            try:
                messages.append((time.monotonic(), manager.recv(4096).decode()))
            except BlockingIOError:
                return messages

    def wait_armed(after_name, limit=60):
        end = time.monotonic() + limit
        status = ready = None
        while time.monotonic() < end:
            for at, text in heard():
                if text.startswith("STATUS=") and status is None:
                    status = at
                if text == "READY=1" and ready is None:
                    ready = at
            name, data = newest_journal(folder)
            if name != after_name and RUN_STARTED in data:
                return time.monotonic(), status, ready
            time.sleep(0.005)
        raise RuntimeError("the station did not arm")

    totals, starts, loads = [], [], []
    try:
        proc = launch(["--run-scenarios"])
        wait_armed(None)
        for _ in range(args.restart_trials):
            time.sleep(2.5)  # an armed station at work; journal names differ by their second
            name, _ = newest_journal(folder)
            heard()
            killed = time.monotonic()
            proc.kill()
            proc.wait()
            # The service manager starts it again RestartSec=1 after it died.
            time.sleep(max(0.0, 1.0 - (time.monotonic() - killed)))
            restarted = time.monotonic()
            proc = launch([])
            armed, status, ready = wait_armed(name)
            totals.append(armed - killed)
            starts.append((status or armed) - restarted)
            loads.append(armed - (status or armed))
        stop(proc)
    finally:
        sim.close()
        manager.close()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(state, ignore_errors=True)
    median = statistics.median(totals)
    rows.append(("kill -9 of an armed station to the next run's \"Запуск выполнения сценария группы\" "
                 "(a harness restarts it 1 s after it died, as the user unit does; the start is plain and "
                 "arms by the run record)",
                 f"median {median:.2f} s (min {min(totals):.2f}, max {max(totals):.2f}; {len(totals)} kills): "
                 f"1.00 s restart pause, {statistics.median(starts):.2f} s from the new process to the station "
                 f"built (its first STATUS), {statistics.median(loads):.2f} s from there to armed (window, "
                 f"settings load without its pauses, arming)",
                 "goal", "3 s", f"{median / 3:.2f} ×"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sections", nargs="*", default=["idle", "trigger", "bench", "memory", "restart"])
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--idle-rounds", type=int, default=5)
    parser.add_argument("--warmup", type=float, default=10)
    parser.add_argument("--trials", type=int, default=10)
    parser.add_argument("--demo-seconds", type=float, default=3600)
    parser.add_argument("--restart-trials", type=int, default=5)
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
