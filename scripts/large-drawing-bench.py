#!/usr/bin/env python3
"""Measures drawings of real size: the synthetic drawings of synthetic-dxf.sh --mix (DXF 2000,
and DWG 2013 saved from it by the first build's lumdex-dwgconvert) of each SIZE, read, drawn and
shown in the viewer, by each build and by the other programs found, in turn within one run.

  scripts/large-drawing-bench.py [--build DIR]... [--sections read,render,viewer] [SIZE ...]

- read: lumdex_read_drawing of each build on the DXF and the DWG file (read, every object
  opened), against ezdxf's readfile (python3-ezdxf), LibreDWG's dwgread and LibreCAD's dxf2pdf
  (read and printed to a PDF file, up to --librecad-limit entities) where they are on PATH;
- render: lumdex-render of the DWG file into a PNG file;
- viewer: lumdex-viewer on samples/sample_AC1018.dwg and on the DWG file, under Xvfb when there is
  no display, watched from outside through screen grabs: the main window on screen (mapped and
  drawn), the first picture in its view, the view settled (unchanged for --quiet seconds), then a
  wheel notch in at the view's centre, a pan (a middle-button drag of 200 pixels) and 全图显示 (Z,
  A typed in the command window), each until the view has settled.

Each figure is the median of --repeats runs, the programs taking turns within each repeat, with
the cpu time (user and system) against the wall time and the peak resident memory of the process
(in the viewer: by the end of each phase; the open's times count from the start, a view change's
from its input); "x first" is the wall time against the first row of the same drawing and phase. The machine's cores and load are printed before and after. The builds are
Release builds without sanitizers (README: "Read speed from a build without sanitizers") with
lumdex-viewer, lumdex-render, lumdex-dwgconvert and lumdex_read_drawing built; the default build
is build/bench. --pin CPUS runs every program on those cores (taskset's list, e.g. 0-3).
--drawings DIR keeps the drawings for later runs (made only when missing).
"""

import argparse
import ctypes
import ctypes.util
import hashlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE = os.path.join(ROOT, "samples", "sample_AC1018.dwg")
SCREEN = "1280x1024x24"


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def ezdxf_python():
    for candidate in (shutil.which("python3"), "/usr/bin/python3"):
        if candidate and subprocess.run([candidate, "-c", "import ezdxf"], capture_output=True
                                        ).returncode == 0:
            return candidate
    return None


class Run:
    """One measured process: wall and cpu seconds, peak resident KiB."""

    def __init__(self, wall, cpu, peak):
        self.wall, self.cpu, self.peak = wall, cpu, peak


def measure(command, env=None):
    started = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    errors = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if status != 0:
        raise SystemExit(f"{' '.join(command)} failed ({status}):\n{errors[-2000:]}")
    return Run(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss)


def pad(text, width):
    """Text padded to the width of a terminal's columns (CJK characters take two)."""
    columns = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)
    return text + " " * max(0, width - columns)


class Table:
    def __init__(self, title):
        self.title = title
        self.rows = []  # (drawing, program, what, [Run])

    def add(self, drawing, program, what, run):
        for row in self.rows:
            if row[:3] == (drawing, program, what):
                row[3].append(run)
                return
        self.rows.append((drawing, program, what, [run]))

    def print(self):
        print(f"\n== {self.title} (load {load()})")
        print(f"{'drawing':<26} {'program':<26} {'what':<16} {'wall s':>8} {'cpu s':>8} "
              f"{'cpu/wall':>8} {'peak MiB':>9} {'x first':>8}")
        first = {}
        for drawing, program, what, runs in self.rows:
            wall = statistics.median(r.wall for r in runs)
            cpu = statistics.median(r.cpu for r in runs)
            peak = max(r.peak for r in runs) / 1024
            base = first.setdefault((drawing, what), wall)
            ratio = wall / base if base > 0 else float("nan")
            print(f"{drawing:<26} {program:<26} {pad(what, 16)} {wall:8.3f} {cpu:8.3f} "
                  f"{(cpu / wall if wall > 0 else 0):8.2f} {peak:9.1f} {ratio:8.2f}")
        sys.stdout.flush()


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class Screen:
    """Grabs of the X display's root window (what a person sees), through Xlib."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("cannot open the X display")
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.root = self.x.XDefaultRootWindow(self.display)
        for name in ("XDisplayWidth", "XDisplayHeight"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.width = self.x.XDisplayWidth(self.display, 0)
        self.height = self.x.XDisplayHeight(self.display, 0)
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]

    def grab(self, box):
        left, top, right, bottom = box
        left, top = max(0, left), max(0, top)
        right, bottom = min(self.width, right), min(self.height, bottom)
        if right <= left or bottom <= top:
            return b""
        image = self.x.XGetImage(self.display, self.root, left, top, right - left, bottom - top,
                                 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            return b""
        data = ctypes.string_at(image.contents.data,
                                image.contents.bytes_per_line * image.contents.height)
        image.contents.destroy_image(image)
        return data


def uniform(data):
    return not data or data.count(data[:4]) * 4 == len(data)


def digest(data):
    return hashlib.blake2b(data, digest_size=16).digest()


class Viewer:
    """One viewer process watched from outside."""

    def __init__(self, program, drawing, work, pin, screen, quiet):
        self.screen, self.quiet, self.work = screen, quiet, work
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.map = os.path.join(work, "map")
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=runtime,
                   QT_QPA_PLATFORM="xcb", LUMDEX_UPDATE_HOST="127.0.0.1:1",
                   LUMDEX_RESPONDER="/dev/null", LUMDEX_UI_MAP=self.map)
        self.errors = open(os.path.join(work, "err"), "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen(pin + [program, drawing], env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.errors)
        self.pid = self.process.pid
        self.mark_time, self.mark_cpu = self.started, 0.0

    def alive(self):
        if self.process.poll() is not None:
            with open(os.path.join(self.work, "err"), errors="replace") as f:
                raise SystemExit(f"the viewer ended with {self.process.returncode}:\n"
                                 f"{f.read()[-2000:]}")

    def cpu(self):
        # The program itself (taskset execs it): utime and stime of all its threads.
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def phase(self, ended=None):
        """A Run from the last mark to `ended` (a monotonic time and the cpu seconds then; by
        default now)."""
        ended_time, ended_cpu = ended or (time.monotonic(), self.cpu())
        return Run(ended_time - self.mark_time, ended_cpu - self.mark_cpu, self.peak())

    def mark(self):
        self.mark_time, self.mark_cpu = time.monotonic(), self.cpu()

    def wait(self, condition, timeout, what):
        limit = time.monotonic() + timeout
        while time.monotonic() < limit:
            self.alive()
            value = condition()
            if value:
                return value
            time.sleep(0.01)
        raise SystemExit(f"the viewer did not reach {what} within {timeout} s")

    def window_shown(self):
        """Whether a main window is mapped and drawn (not of one colour) on the screen."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid),
                                "--name", "^Tuvexa"], capture_output=True, text=True).stdout
        for window in found.split():
            shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                   capture_output=True, text=True).stdout
            geometry = dict(line.split("=", 1) for line in shell.split() if "=" in line)
            try:
                left, top = int(geometry["X"]), int(geometry["Y"])
                box = (left, top, left + int(geometry["WIDTH"]), top + int(geometry["HEIGHT"]))
            except (KeyError, ValueError):
                continue
            if not uniform(self.screen.grab(box)):
                return True
        return False

    def splash_gone(self):
        """Whether the program's only visible windows are its main windows (the splash, a window
        of another name that closes on a timer after the start, would take the input)."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid),
                                ""], capture_output=True, text=True).stdout
        for window in found.split():
            name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                                  text=True).stdout.strip()
            if name and not name.startswith("Tuvexa"):
                return False
        return True

    def places(self):
        result = {}
        try:
            with open(self.map, encoding="utf-8") as f:
                for line in f:
                    fields = line.rstrip("\n").split("\t")
                    if len(fields) >= 5 and fields[0] not in result:
                        result[fields[0]] = tuple(int(v) for v in fields[1:5])
        except (OSError, ValueError):
            return {}
        return result

    def view_box(self):
        return self.places().get("view")

    def settle(self, timeout, before=None):
        """Waits until the view differs from `before` (when given) and then stays unchanged for
        the quiet time; returns when its last change was seen and the cpu seconds then."""
        box = self.view_box() or self.wait(self.view_box, timeout, "a view")
        last = digest(self.screen.grab(box))
        changed = (time.monotonic(), self.cpu()) if before is None or last != before else None
        limit = time.monotonic() + timeout
        while time.monotonic() < limit:
            self.alive()
            time.sleep(0.02)
            box = self.view_box() or box
            now_digest = digest(self.screen.grab(box))
            now = time.monotonic()
            if now_digest != last:
                last, changed = now_digest, (now, self.cpu())
            elif changed is not None and now - changed[0] >= self.quiet:
                return changed
        raise SystemExit(f"the view did not settle within {timeout} s")

    def view_digest(self):
        return digest(self.screen.grab(self.view_box()))

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.errors.close()


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def viewer_session(program, drawing, work, pin, screen, quiet, timeout):
    """The phases of one session: [(what, Run)]."""
    viewer = Viewer(program, drawing, work, pin, screen, quiet)
    phases = []
    try:
        # The open's phases count from the start.
        viewer.wait(viewer.window_shown, timeout, "a main window drawn")
        phases.append(("to window", viewer.phase()))
        viewer.wait(lambda: (box := viewer.view_box()) and not uniform(screen.grab(box)),
                    timeout, "a picture in the view")
        phases.append(("to picture", viewer.phase()))
        phases.append(("to settled", viewer.phase(viewer.settle(timeout))))
        # The input goes to the view only once the splash has closed, and the view settles again
        # when the splash no longer covers it.
        viewer.wait(viewer.splash_gone, timeout, "the splash closed")
        viewer.settle(timeout)
        time.sleep(0.3)
        left, top, right, bottom = viewer.view_box()
        cx, cy = (left + right) // 2, (top + bottom) // 2
        for window in subprocess.run(["xdotool", "search", "--pid", str(viewer.pid), "--name",
                                      "^Tuvexa"], capture_output=True, text=True).stdout.split():
            subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
        xdotool("mousemove", str(cx), str(cy))
        time.sleep(0.5)
        # A wheel notch in.
        before = viewer.view_digest()
        viewer.mark()
        xdotool("click", "4")
        phases.append(("wheel zoom", viewer.phase(viewer.settle(timeout, before))))
        # A middle-button drag of 200 pixels to the right.
        time.sleep(0.3)
        before = viewer.view_digest()
        xdotool("mousedown", "2")
        viewer.mark()
        for step in range(20, 201, 20):
            xdotool("mousemove", str(cx + step), str(cy))
        xdotool("mouseup", "2")
        phases.append(("pan", viewer.phase(viewer.settle(timeout, before))))
        # 全图显示 typed in the command window.
        time.sleep(0.3)
        prompt = viewer.places().get("prompt")
        if not prompt:
            raise SystemExit("no prompt in the viewer's map")
        xdotool("mousemove", str(prompt[2] + 30), str((prompt[1] + prompt[3]) // 2), "click", "1")
        time.sleep(0.3)
        xdotool("type", "--delay", "30", "Z")
        xdotool("key", "Return")
        time.sleep(0.5)
        before = viewer.view_digest()
        xdotool("type", "--delay", "30", "A")
        viewer.mark()
        xdotool("key", "Return")
        phases.append(("全图显示", viewer.phase(viewer.settle(timeout, before))))
    finally:
        viewer.close()
    return phases


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sizes", nargs="*", type=int, default=[10000, 100000])
    parser.add_argument("--build", action="append", default=[])
    parser.add_argument("--sections", default="read,render,viewer")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--pin", default="")
    parser.add_argument("--drawings", default=os.environ.get("LUMDEX_SYNTHETIC_DIR", ""))
    parser.add_argument("--size", default="1600x1200", help="the render's picture size")
    parser.add_argument("--librecad-limit", type=int, default=100000,
                        help="the largest size LibreCAD prints (about 1 ms an entity)")
    parser.add_argument("--quiet", type=float, default=1.0,
                        help="seconds without a change that make a settled view")
    parser.add_argument("--timeout", type=float, default=600.0)
    args = parser.parse_args()
    sections = set(args.sections.split(","))
    if "viewer" in sections and not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            raise SystemExit("no DISPLAY and no xvfb-run: install the Debian package xvfb")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}", sys.executable,
                               os.path.abspath(__file__)] + sys.argv[1:])
    builds = [os.path.abspath(b) for b in (args.build or [os.path.join(ROOT, "build", "bench")])]
    labels = [os.path.relpath(b, os.path.dirname(ROOT)) if len(builds) > 1 else "lumdex"
              for b in builds]
    for build in builds:
        for program in ("bin/lumdex-viewer", "bin/lumdex-render", "fileio/dxf/lumdex-dwgconvert",
                        "fileio/dxf/lumdex_read_drawing"):
            if not os.access(os.path.join(build, program), os.X_OK):
                raise SystemExit(f"No {build}/{program}: build it (README, \"Read speed from a "
                                 "build without sanitizers\").")
    pin = ["taskset", "-c", args.pin] if args.pin else []
    work = tempfile.mkdtemp(prefix="large-drawing-bench.")
    drawings = args.drawings or os.path.join(work, "drawings")
    os.makedirs(drawings, exist_ok=True)
    try:
        print(f"cores: {os.cpu_count()}, pinned to {args.pin or 'none'}; load {load()}")
        files = {}
        for size in args.sizes:
            dxf = os.path.join(drawings, f"synthetic-mix-{size}.dxf")
            dwg = os.path.join(drawings, f"synthetic-mix-{size}.dwg")
            if not os.path.exists(dxf) or os.path.getsize(dxf) == 0:
                subprocess.run([os.path.join(ROOT, "scripts", "synthetic-dxf.sh"), "--mix",
                                str(size), dxf + ".part"], check=True)
                os.replace(dxf + ".part", dxf)
            if not os.path.exists(dwg):
                subprocess.run([os.path.join(builds[0], "fileio/dxf/lumdex-dwgconvert"), dxf,
                                dwg, "--release", "2013"], check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            files[size] = (dxf, dwg)
            print(f"{size} entities: {os.path.getsize(dxf) / 1e6:.1f} MB DXF, "
                  f"{os.path.getsize(dwg) / 1e6:.1f} MB DWG")

        if "read" in sections:
            table = Table("read")
            python = ezdxf_python()
            dwgread, librecad = shutil.which("dwgread"), shutil.which("librecad")
            offscreen = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                             XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
            os.makedirs(offscreen["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
            for size, (dxf, dwg) in files.items():
                name = f"synthetic-mix-{size}"
                for _ in range(args.repeats):
                    for build, label in zip(builds, labels):
                        reader = os.path.join(build, "fileio/dxf/lumdex_read_drawing")
                        table.add(name + ".dxf", label, "read", measure(pin + [reader, dxf]))
                        table.add(name + ".dwg", label, "read", measure(pin + [reader, dwg]))
                    if python:
                        table.add(name + ".dxf", "ezdxf", "read", measure(
                            pin + [python, "-c", "import sys, ezdxf; ezdxf.readfile(sys.argv[1])",
                                   dxf]))
                    if dwgread:
                        table.add(name + ".dwg", "dwgread", "read", measure(pin + [dwgread, dwg]))
                    if librecad and size <= args.librecad_limit:
                        table.add(name + ".dxf", "LibreCAD dxf2pdf", "read, PDF", measure(
                            pin + [librecad, "dxf2pdf", "-a", "-t", work, dxf], offscreen))
            table.print()

        if "render" in sections:
            table = Table(f"render, {args.size}")
            for size, (_, dwg) in files.items():
                for _ in range(args.repeats):
                    for build, label in zip(builds, labels):
                        table.add(f"synthetic-mix-{size}.dwg", label, "render", measure(
                            pin + [os.path.join(build, "bin/lumdex-render"), dwg,
                                   os.path.join(work, "render.png"), "--size", args.size]))
            table.print()

        if "viewer" in sections:
            screen = Screen()
            table = Table(f"viewer, screen {screen.width}x{screen.height}")
            drawings_shown = [SAMPLE] + [dwg for _, dwg in files.values()]
            for drawing in drawings_shown:
                for repeat in range(args.repeats):
                    for build, label in zip(builds, labels):
                        session = os.path.join(work, f"session-{repeat}")
                        for what, run in viewer_session(
                                os.path.join(build, "bin/lumdex-viewer"), drawing, session, pin,
                                screen, args.quiet, args.timeout):
                            table.add(os.path.basename(drawing), label, what, run)
                        shutil.rmtree(session, ignore_errors=True)
            table.print()
        print(f"\nload after: {load()}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
