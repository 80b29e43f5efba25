#!/usr/bin/env python3
"""Peak memory and time to the first frame on Wayland against X11: the game and the bare window under a private weston (and sway where installed), then under Xvfb.

usage: python3 bench/wayland_startup.py [--runs N] [--settle-ms MS] PROBE GAME FLOOR

PROBE is bench/tolp_startup_probe, which measures X11 (exec to the first damage of the first
window, and VmHWM); this script measures Wayland the same way: exec to the first buffer the
program commits to its toplevel surface, as weston's protocol log stamps it, then VmHWM MS
(200) ms later, and whether a GPU stack (Mesa's EGL driver, a DRI or Gallium driver, LLVM) is
mapped. Under sway, which draws the frames itself, the frame is timed by when it shows in
libwayland's own log of what sway receives (WAYLAND_DEBUG=server). Prints each run, the medians, and the summary table's rows
(lines starting "| "). Every server is private to the run and stopped at its end.
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

GPU_STACK = re.compile(r"/dri/|libEGL_mesa|libgallium|libLLVM")
# "[2026-12-31 23:52:59.060][proto] client 0x55... rq wl_surface@7.commit()"; weston's versions
# differ in the date and in what follows the client's address.
PROTO_LINE = re.compile(
    r"^\[(?:(\d{4}-\d\d-\d\d) )?(\d\d):(\d\d):(\d\d)\.(\d+)\].*? client (0x[0-9a-f]+)(?=[ (]).*? rq (\S+)"
)


def fail(message):
    print(f"wayland_startup: {message}", file=sys.stderr)
    sys.exit(1)


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    fail(f"no VmHWM for process {pid}")


def gpu_stack(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({line.split()[-1] for line in maps if GPU_STACK.search(line)})


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(3)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_for(test, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return
        time.sleep(0.01)
    fail(f"{what} within {seconds} s")


def stamp_seconds(match, start):
    """A protocol log stamp as seconds since the epoch, in the local time weston writes."""
    date, hours, minutes, seconds, fraction = match.group(1, 2, 3, 4, 5)
    if date is None:
        date = time.strftime("%Y-%m-%d", time.localtime(start))
    whole = time.mktime(time.strptime(f"{date} {hours}:{minutes}:{seconds}", "%Y-%m-%d %H:%M:%S"))
    return whole + int(fraction) / 10 ** len(fraction)


class Weston:
    """A private weston on its headless backend, drawing in memory, with its protocol log read."""

    def __init__(self, folder):
        self.runtime = os.path.join(folder, "weston")
        os.mkdir(self.runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.server = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=1024", "--height=768",
             "--socket=wayland-bench", "--shell=desktop-shell.so", "--no-config", "--idle-time=0", "--debug",
             f"--log={folder}/weston.log"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(f"{self.runtime}/wayland-bench"), 10, "weston made no socket")
        self.env["WAYLAND_DISPLAY"] = "wayland-bench"
        self.proto_path = os.path.join(folder, "proto.log")
        self.proto_file = open(self.proto_path, "w")
        # Line by line, so that each line reaches the file as weston sends it.
        self.proto = subprocess.Popen(["stdbuf", "-oL", "weston-debug", "proto"], env=self.env, stdout=self.proto_file,
                                      stderr=subprocess.DEVNULL)
        # The log holds only what happens once weston-debug has subscribed; the first run is a warm-up.
        time.sleep(0.5)

    def run(self, program, settle):
        with open(self.proto_path) as log:
            log.seek(0, os.SEEK_END)
            env = dict(self.env, XDG_SESSION_TYPE="wayland")
            env.pop("DISPLAY", None)
            start = time.time()
            process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The toplevel's surface: the one its xdg_surface was made for. Its first commit after a
            # buffer was attached to it is the first frame.
            client, surfaces, surface, attached, frame = None, {}, None, False, None
            end = time.monotonic() + 20
            while frame is None:
                line = log.readline()
                if not line:
                    if time.monotonic() > end or process.poll() is not None:
                        stop(process)
                        fail(f"{program} committed no frame to weston within 20 s")
                    time.sleep(0.005)
                    continue
                match = PROTO_LINE.match(line)
                if not match:
                    continue
                request = match.group(7)
                made = re.search(r"get_xdg_surface\(new id (xdg_surface@\d+), (wl_surface@\d+)\)", line)
                if made:
                    surfaces[(match.group(6), made.group(1))] = made.group(2)
                elif surface is None and ".get_toplevel(" in request:
                    client = match.group(6)
                    surface = surfaces.get((client, request.split(".")[0]))
                elif match.group(6) == client and request.startswith(f"{surface}.attach(wl_buffer@"):
                    attached = True
                elif match.group(6) == client and attached and request == f"{surface}.commit()":
                    frame = stamp_seconds(match, start)
        time.sleep(settle)
        sample = ((frame - start) * 1000, peak_mib(process.pid), gpu_stack(process.pid))
        stop(process)
        return sample

    def close(self):
        stop(self.proto)
        stop(self.server)
        self.proto_file.close()


class Sway:
    """A private sway on wlroots' headless backend; as root it runs as nobody, which it insists on."""

    def __init__(self, folder):
        self.folder = os.path.join(folder, "sway")
        os.mkdir(self.folder, 0o711)
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as out:
            out.write("xwayland disable\ndefault_border normal\n")
        command = ["sway", "--config", config]
        if os.getuid() == 0:
            shutil.chown(self.folder, "nobody")
            shutil.chown(runtime, "nobody")
            os.chmod(os.path.dirname(self.folder), 0o711)
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        env = {"PATH": os.environ["PATH"], "HOME": self.folder, "XDG_RUNTIME_DIR": runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        # libwayland's own log of every message sway receives, each line stamped.
        env["WAYLAND_DEBUG"] = "server"
        self.log_path = os.path.join(folder, "sway.log")
        self.log_file = open(self.log_path, "w")
        self.server = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=self.log_file)

        def sockets():
            names = os.listdir(runtime)
            return [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        wait_for(sockets, 10, "sway made no socket")
        self.display = os.path.join(runtime, sockets()[0])

    def run(self, program, settle):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY=self.display, XDG_SESSION_TYPE="wayland")
        with open(self.log_path, "rb") as log:
            log.seek(0, os.SEEK_END)
            start = time.monotonic()
            process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The first commit of a buffer to the toplevel's surface; the other clients of the run
            # (the game's probes of the compositor) make no surfaces. libwayland's versions stamp
            # and name objects differently ("wl_surface@7", "wl_surface#7"), so a line is timed by
            # when it reaches the log, which sway writes unbuffered, read every millisecond or so.
            surface, attached, frame = None, False, None
            while frame is None and time.monotonic() - start < 20 and process.poll() is None:
                line = log.readline()
                if not line.endswith(b"\n"):
                    log.seek(-len(line), os.SEEK_CUR)
                    time.sleep(0.001)
                    continue
                line = line.decode(errors="replace")
                made = re.search(r"get_xdg_surface\(new id xdg_surface[@#]\d+, (wl_surface)[@#](\d+)\)", line)
                if made and surface is None:
                    surface = rf"\b{made.group(1)}[@#]{made.group(2)}\."
                elif surface and re.search(surface + r"attach\(wl_buffer[@#]", line):
                    attached = True
                elif surface and attached and re.search(surface + r"commit\(\)", line):
                    frame = (time.monotonic() - start) * 1000
        if frame is None:
            stop(process)
            fail(f"sway's log shows no frame of {program}")
        time.sleep(settle)
        sample = (frame, peak_mib(process.pid), gpu_stack(process.pid))
        stop(process)
        return sample

    def close(self):
        stop(self.server)
        self.log_file.close()


def x11_medians(probe, runs, settle_ms, game, floor):
    """The X11 medians the start-up probe prints: first paint and VmHWM of each program."""
    out = subprocess.run([probe, "--runs", str(runs), "--settle-ms", str(settle_ms), game, floor],
                         capture_output=True, text=True)
    if out.returncode != 0:
        fail(f"{probe} failed (status {out.returncode}): " + " / ".join((out.stdout + out.stderr).strip().splitlines()[-3:]))
    medians = {}
    for line in out.stdout.splitlines():
        match = re.match(r"^(exec to first paint|peak resident memory \(VmHWM\))\s+(\S+)\s+([\d.]+)\s", line)
        if match:
            medians[(match.group(1), match.group(2))] = float(match.group(3))
    return medians


def row(*cells):
    print("| " + " | ".join(cells) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle-ms", type=int, default=200)
    parser.add_argument("probe")
    parser.add_argument("game")
    parser.add_argument("floor")
    args = parser.parse_args()
    if not shutil.which("weston") or not shutil.which("weston-debug"):
        fail("weston is missing (Debian package weston)")
    settle = args.settle_ms / 1000
    programs = [args.game, args.floor]
    names = [os.path.basename(p) for p in programs]

    with tempfile.TemporaryDirectory() as folder:
        compositors = [("weston", Weston(folder))]
        if shutil.which("sway"):
            compositors.append(("sway", Sway(folder)))
        else:
            print("wayland_startup: sway is not installed, so only weston is measured (Debian package sway)")
        results = {}
        try:
            for compositor, server in compositors:
                for program in programs:
                    server.run(program, settle)  # the warm-up fills the font caches
                for run in range(args.runs):
                    for k in range(2):
                        which = k if run % 2 == 0 else 1 - k
                        first, peak, stack = server.run(programs[which], settle)
                        results.setdefault((compositor, names[which]), []).append((first, peak, stack))
                        first_text = f"first frame {first:7.1f} ms  " if first is not None else ""
                        print(f"run {run + 1:2d} {compositor:6s} {names[which]:12s} {first_text}"
                              f"peak {peak:6.1f} MiB  GPU stack: {'yes' if stack else 'no'}")
        finally:
            for _, server in compositors:
                server.close()

    print(f"\nX11 (Xvfb): {args.runs} runs each through {os.path.basename(args.probe)}")
    x11 = x11_medians(args.probe, args.runs, args.settle_ms, args.game, args.floor)

    print()
    for (compositor, name), samples in results.items():
        stacks = {file for sample in samples for file in sample[2]}
        peak = statistics.median(s[1] for s in samples)
        x_peak = x11.get(("peak resident memory (VmHWM)", name))
        if x_peak is None:
            fail(f"the start-up probe printed no peak memory for {name}")
        verdict = "met" if peak <= 1.15 * x_peak else "MISSED"
        row(f"peak resident memory (VmHWM), {name} on Wayland ({compositor}) vs on X11 (Xvfb); GPU stack mapped: "
            + ("yes, " + " ".join(os.path.basename(f) for f in sorted(stacks)) if stacks else "no"),
            f"{peak:.1f} MiB", f"{x_peak:.1f} MiB", f"{peak / x_peak:.2f}x", "-", "-", f"<= 1.15x: {verdict}")
        if samples[0][0] is not None:
            first = statistics.median(s[0] for s in samples)
            x_first = x11.get(("exec to first paint", name))
            if x_first is None:
                fail(f"the start-up probe printed no first paint for {name}")
            verdict = "met" if first <= x_first else "MISSED"
            row(f"exec to first frame, {name} on Wayland ({compositor}) vs on X11 (Xvfb)", f"{first:.1f} ms",
                f"{x_first:.1f} ms", f"{first / x_first:.2f}x", "-", "-", f"<= 1.00x: {verdict}")


if __name__ == "__main__":
    main()
