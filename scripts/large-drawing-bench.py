#!/usr/bin/env python3
"""Measures drawings of real size: the synthetic drawings of synthetic-dxf.sh --mix (DXF 2000,
and DWG 2013 and 2000 saved from it by the first build's lumdex-dwgconvert, and a DXF 2000 the
same program writes from the DWG) of each SIZE, read, drawn and shown in the viewer, by each build
and by the peers found, in turn within one run, and prints every figure beside its target.

  scripts/large-drawing-bench.py [--build DIR]... [--sections LIST] [--quick] [SIZE ...]

The sections (--sections, by default all of them: read,corpus,start,render,viewer,open,print):
- read: lumdex_read_drawing of each build (read, every object opened) on the DXF, the DXF the
  program wrote and the DWG 2013 and 2000 files, against ezdxf 1.4.4's readfile (up to
  --ezdxf-limit entities) and LibreDWG's dwgread from the peers folder (--peers, by default
  ../shared/peers, unpacked by its setup.sh; never Debian's python3-ezdxf, which is 0.18.1), and
  LibreCAD's dxf2pdf (read and printed to a PDF file, up to --librecad-limit entities) where it is
  on PATH;
- corpus: every corpus DWG (--corpus, by default ../shared/corpus) that lumdex_read_drawing reads,
  one process a file, by each build and by dwgread, the loop's total;
- start: a tool's start, lumdex-dwginfo on the smallest corpus DWG it reads and lumdex-dwgconvert
  printing its usage, in instructions (valgrind's callgrind, else perf stat) and wall time
  against lumdex_open_map_baseline (a program that only maps the file) where it is built;
- render: lumdex-render of the DWG file into a PNG file, and once more on --render-cores (4
  cores): its cpu time against its wall time is the cores' worth it uses;
- viewer: lumdex-viewer on samples/sample_AC1018.dwg and on the DWG file, under Xvfb when there is
  no display, watched from outside through screen grabs: the main window on screen (mapped and
  drawn), the first picture in its view, the first picture in a part of the view the splash does
  not cover ("to uncovered"), the view settled (unchanged for --quiet seconds), "read to picture"
  from the read's end (the command window's line that names the drawing's release, read from
  LUMDEX_OUTPUT_LOG) to the first picture, then a wheel notch in at the view's centre, a pan (a
  middle-button drag of 200 pixels), 全图显示 (Z, A typed in the command window) and a wheel
  notch at that full view, each until the view has settled; on the drawings of SIZE, in a session
  of its own, a wheel notch as soon as the first picture is in the view ("wheel zoom just after
  the first picture", while the cache may still be filled behind it); the status bar's progress pane is
  read by grabs throughout the open (the share of its bar that is filled), every fall by more
  than 2 % of the bar is listed, and those that last (the next reading stays below; not a bar
  drawn empty for one reading) are counted;
- open: the viewer on the DWG file again, probed while it opens: "repaint" maps a small window of
  the script's own over the command window and, once it shows, unmaps it and times until none of
  its pixels are left; "menu" clicks the menu bar's first menu and times until its window is
  mapped and drawn (and closes it with a second click); "Escape" types Esc and times until the
  command window says the open was stopped; each row says whether the open was still going
  ("in open");
- print: the viewer on the DWG file with the fake spooler's printer and answered dialogs
  (LUMDEX_RESPONDER): Ctrl+P and the page set-up's window on screen ("page set-up"), Ctrl+P with
  the page set-up answered with 充满 (the plot area), A4 and OK until the print dialog is asked
  ("充满, OK"), and Ctrl+P with the page set-up's preview button until the preview's page (a
  large white page in the view) has settled ("preview page").

Each figure is the median of --repeats runs (--quick: one run, and ezdxf and LibreCAD only up to
100k entities), the programs taking turns within each repeat, with the cpu time (user and system)
against the wall time and the peak resident memory of the process (in the viewer: by the end of
each phase; the open's times count from the start, a view change's from its input); "x first" is
the wall time against the first row of the same drawing and phase. The last table gives each
figure the issue of large drawings names beside its target, "met" or "not met" ("indicative" where
the target is set for another size, which is then named). The machine's cores and load are
printed before and after. The builds are Release builds without sanitizers (README: "Read speed
from a build without sanitizers") with lumdex-viewer, lumdex-render, lumdex-dwgconvert,
lumdex_read_drawing and lumdex-dwginfo built (lumdex_open_map_baseline for the start's baseline);
the default build is build/bench. --pin CPUS runs every program on those cores (taskset's list,
e.g. 0-3). --drawings DIR keeps the drawings for later runs (made only when missing; a
synthetic-mix-SIZE.dxf put there beforehand is used as it is).
"""

import argparse
import ctypes
import ctypes.util
import glob
import hashlib
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARED = os.path.join(os.path.dirname(ROOT), "shared")
SAMPLE = os.path.join(ROOT, "samples", "sample_AC1018.dwg")
SCREEN = "1280x1024x24"
# The command window's lines of an open (the program's own texts).
READ_DONE = "当前打开的图纸是<"
OPEN_STOPPED = "已取消打开图纸<"


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


class Peers:
    """The peers' programs: dwgread and ezdxf 1.4.4 (its source, on the system's python3 with
    numpy), from an unpacked peers folder or unpacked by its setup.sh into `work`."""

    def __init__(self, folder, work):
        self.dwgread, self.python, self.ezdxf_env, self.ezdxf_version = None, None, None, None
        unpacked = folder
        if folder and not os.path.isdir(os.path.join(folder, "ezdxf", "src")) and \
                os.path.exists(os.path.join(folder, "setup.sh")):
            unpacked = os.path.join(work, "peers")
            subprocess.run(["bash", os.path.join(folder, "setup.sh"), unpacked],
                           capture_output=True)
        if unpacked and os.access(os.path.join(unpacked, "dwgread"), os.X_OK):
            self.dwgread = os.path.join(unpacked, "dwgread")
        source = os.path.join(unpacked or "", "ezdxf", "src")
        if unpacked and os.path.isdir(source):
            for candidate in ("/usr/bin/python3", shutil.which("python3")):
                if not candidate:
                    continue
                env = dict(os.environ, PYTHONPATH=source)
                found = subprocess.run([candidate, "-c", "import ezdxf; print(ezdxf.__version__)"],
                                       capture_output=True, text=True, env=env)
                if found.returncode == 0:
                    self.python, self.ezdxf_env = candidate, env
                    self.ezdxf_version = found.stdout.strip()
                    break

    def describe(self):
        return (f"peers: dwgread {self.dwgread or 'not found'}; ezdxf "
                f"{self.ezdxf_version + ' (' + self.python + ')' if self.python else 'not found'}")


class Run:
    """One measured process: wall and cpu seconds, peak resident KiB."""

    def __init__(self, wall, cpu, peak):
        self.wall, self.cpu, self.peak = wall, cpu, peak


# Where GNU time writes a measured process's peak (in the run's work folder).
PEAK_FILE = os.path.join(tempfile.gettempdir(), f"large-drawing-bench.peak.{os.getpid()}")


def measure(command, env=None, check=True):
    # A process started from here begins as a copy of this one, whose resident size its own peak
    # would keep: GNU time, small, starts it and gives its peak.
    timed = ["/usr/bin/time", "-f", "%M", "-o", PEAK_FILE] if os.access("/usr/bin/time",
                                                                        os.X_OK) else []
    started = time.monotonic()
    child = subprocess.Popen(timed + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             env=env)
    errors = child.stderr.read().decode(errors="replace")
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    child.stderr.close()
    if status != 0 and check:
        raise SystemExit(f"{' '.join(command)} failed ({status}):\n{errors[-2000:]}")
    peak = usage.ru_maxrss
    if timed:
        try:
            with open(PEAK_FILE) as f:
                peak = int(f.read().split()[-1])
        except (OSError, ValueError, IndexError):
            pass
    return Run(wall, usage.ru_utime + usage.ru_stime, peak)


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

    def runs(self, drawing, program, what):
        for row in self.rows:
            if row[:3] == (drawing, program, what):
                return row[3]
        return []

    def wall(self, drawing, program, what):
        runs = self.runs(drawing, program, what)
        return statistics.median(r.wall for r in runs) if runs else None

    def cpu(self, drawing, program, what):
        runs = self.runs(drawing, program, what)
        return statistics.median(r.cpu for r in runs) if runs else None

    def peak(self, drawing, program, what):
        runs = self.runs(drawing, program, what)
        return max(r.peak for r in runs) if runs else None

    def print(self):
        print(f"\n== {self.title} (load {load()})")
        print(f"{'drawing':<34} {'program':<22} {'what':<18} {'wall s':>8} {'cpu s':>8} "
              f"{'cpu/wall':>8} {'peak MiB':>9} {'x first':>8}")
        first = {}
        for drawing, program, what, runs in self.rows:
            wall = statistics.median(r.wall for r in runs)
            cpu = statistics.median(r.cpu for r in runs)
            peak = max(r.peak for r in runs) / 1024
            base = first.setdefault((drawing, what), wall)
            ratio = wall / base if base > 0 else float("nan")
            print(f"{drawing:<34} {program:<22} {pad(what, 18)} {wall:8.3f} {cpu:8.3f} "
                  f"{(cpu / wall if wall > 0 else 0):8.2f} {peak:9.1f} {ratio:8.2f}")
        sys.stdout.flush()


def size_name(size):
    if size >= 1000000 and size % 1000000 == 0:
        return f"{size // 1000000}M"
    if size >= 1000 and size % 1000 == 0:
        return f"{size // 1000}k"
    return str(size)


class Figures:
    """The figures beside their targets. A target is given per size ({size: limit}, None for one
    of every size); a size without its own takes the nearest larger one's (else the largest's),
    as an indication."""

    def __init__(self):
        self.rows = []  # (figure, size label, value text, target text, verdict)

    def add(self, figure, size, value, targets, kind="<=", unit="", digits=2):
        if value is None:
            self.rows.append((figure, size_name(size) if size else "", "not measured", "", ""))
            return
        limit, named = None, None
        if targets is not None:
            if not isinstance(targets, dict):
                limit, named = targets, size
            elif size in targets:
                limit, named = targets[size], size
            elif targets:
                larger = sorted(s for s in targets if size is None or s > size)
                named = larger[0] if larger else max(targets)
                limit = targets[named]
        text = value if isinstance(value, str) else f"{value:.{digits}f}{unit}"
        if limit is None:
            self.rows.append((figure, size_name(size) if size else "", text, "", ""))
            return
        met = {"<=": lambda v: v <= limit, "<": lambda v: v < limit,
               ">=": lambda v: v >= limit, "==": lambda v: v == limit}[kind](value)
        target = f"{kind} {limit:g}{unit}" if not isinstance(limit, str) else f"{kind} {limit}"
        if named != size and named:
            target += f" (at {size_name(named)})"
        verdict = ("met" if met else "not met") + (" (indicative)" if named != size and named
                                                    else "")
        self.rows.append((figure, size_name(size) if size else "", text, target, verdict))

    def print(self):
        print(f"\n== figures and targets (load {load()})")
        print(f"{pad('figure', 52)} {'size':>5} {'measured':>14}  {pad('target', 22)} verdict")
        for figure, size, value, target, verdict in self.rows:
            print(f"{pad(figure, 52)} {size:>5} {value:>14}  {pad(target, 22)} {verdict}")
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


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


RED = 0xFF0000


class Screen:
    """Grabs of the X display's root window (what a person sees), through Xlib; and a window of
    the script's own that covers part of the screen."""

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
        self.x.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                               ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        self.x.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                   ctypes.c_ulong,
                                                   ctypes.POINTER(XSetWindowAttributes)]
        for name in ("XMapRaised", "XUnmapWindow", "XDestroyWindow"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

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

    def cover(self, box):
        """Maps a red window over the box, placed where it is asked (no window manager moves
        it); returns its id."""
        left, top, right, bottom = box
        window = self.x.XCreateSimpleWindow(self.display, self.root, left, top, right - left,
                                            bottom - top, 0, 0, RED)
        attributes = XSetWindowAttributes()
        attributes.override_redirect = 1
        self.x.XChangeWindowAttributes(self.display, window, 1 << 9, ctypes.byref(attributes))
        self.x.XMapRaised(self.display, window)
        self.x.XSync(self.display, 0)
        return window

    def uncover(self, window, destroy=False):
        self.x.XUnmapWindow(self.display, window)
        if destroy:
            self.x.XDestroyWindow(self.display, window)
        self.x.XSync(self.display, 0)


def uniform(data):
    return not data or data.count(data[:4]) * 4 == len(data)


def digest(data):
    return hashlib.blake2b(data, digest_size=16).digest()


def share_of(data, rgb):
    """The share of the grab's pixels (32-bit BGRX) of that colour."""
    if not data:
        return 0.0
    blue, green, red = data[0::4], data[1::4], data[2::4]
    want = (rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)
    hits = sum(1 for b, g, r in zip(blue, green, red) if (b, g, r) == want)
    return hits / len(blue)


def progress_share(screen, box):
    """How much of the status bar's progress pane its bar fills, read from a grab: along the
    pane's middle row, the share of the bar's groove (from the first pixel that differs from the
    pane's ground to the last) that is not the empty groove's white; None when the pane shows no
    bar."""
    left, top, right, bottom = box
    middle = (top + bottom) // 2
    row = screen.grab((left, middle, right, middle + 1))
    if uniform(row):
        return None
    pixels = [(row[i + 2], row[i + 1], row[i]) for i in range(0, len(row), 4)]
    inside = [i for i, p in enumerate(pixels) if p != pixels[0]]
    if len(inside) < 10:
        return None
    # Within its frame of a pixel a side.
    groove = pixels[inside[0] + 1:inside[-1]]
    if not groove:
        return None
    return sum(1 for p in groove if p != (255, 255, 255)) / len(groove)


class Viewer:
    """One viewer process watched from outside."""

    def __init__(self, program, drawing, work, pin, screen, quiet, extra_env=None):
        self.screen, self.quiet, self.work = screen, quiet, work
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.map = os.path.join(work, "map")
        self.log = os.path.join(work, "output.log")
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=runtime,
                   QT_QPA_PLATFORM="xcb", LUMDEX_UPDATE_HOST="127.0.0.1:1",
                   LUMDEX_RESPONDER="/dev/null", LUMDEX_UI_MAP=self.map,
                   LUMDEX_OUTPUT_LOG=self.log, LC_ALL="C.UTF-8")
        env.update(extra_env or {})
        self.errors = open(os.path.join(work, "err"), "wb")
        # The command window's lines: when each was first seen.
        self.lines, self.log_read = [], 0
        # The progress pane's readings (share of the bar filled) while `sampling`.
        self.sampling, self.progress, self.next_sample = False, [], 0.0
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

    def tick(self):
        """What every poll does besides its own look: the command window's new lines timed, the
        progress pane read."""
        now = time.monotonic()
        try:
            with open(self.log, "rb") as f:
                f.seek(self.log_read)
                text = f.read()
        except OSError:
            text = b""
        if text.endswith(b"\n"):
            self.log_read += len(text)
            for line in text.decode(errors="replace").splitlines():
                self.lines.append((now, line))
        if self.sampling and now >= self.next_sample:
            self.next_sample = now + 0.05
            box = self.places().get("progress")
            if box:
                share = progress_share(self.screen, box)
                if share is not None:
                    self.progress.append((now, share))

    def line_seen(self, start):
        """When a command window line beginning so was first seen, or None."""
        for when, line in self.lines:
            if line.startswith(start):
                return when
        return None

    def wait(self, condition, timeout, what):
        limit = time.monotonic() + timeout
        while time.monotonic() < limit:
            self.alive()
            self.tick()
            value = condition()
            if value:
                return value
            time.sleep(0.01)
        raise SystemExit(f"the viewer did not reach {what} within {timeout} s")

    def windows(self, visible=True, name="^Tuvexa"):
        found = subprocess.run(["xdotool", "search"] + (["--onlyvisible"] if visible else []) +
                               ["--pid", str(self.pid), "--name", name], capture_output=True,
                               text=True).stdout
        return found.split()

    @staticmethod
    def window_box(window):
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True).stdout
        geometry = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        try:
            left, top = int(geometry["X"]), int(geometry["Y"])
            return (left, top, left + int(geometry["WIDTH"]), top + int(geometry["HEIGHT"]))
        except (KeyError, ValueError):
            return None

    def window_shown(self):
        """Whether a main window is mapped and drawn (not of one colour) on the screen."""
        for window in self.windows():
            box = self.window_box(window)
            if box and not uniform(self.screen.grab(box)):
                return True
        return False

    @staticmethod
    def window_name(window):
        return subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                              text=True).stdout.strip()

    def splash_gone(self):
        """Whether the program's only visible windows are its main windows (the splash, a window
        of another name that closes on a timer after the start, would take the input)."""
        for window in self.windows(name=""):
            name = self.window_name(window)
            if name and not name.startswith("Tuvexa"):
                return False
        return True

    def focus(self):
        for window in self.windows(visible=False):
            subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)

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

    def uncovered_parts(self, box):
        """The parts of the view that the splash (where the map shows it) leaves uncovered."""
        splash = self.places().get("splash")
        if not splash:
            return [box]
        left, top, right, bottom = box
        s_left, s_top, s_right, s_bottom = splash
        parts = [(left, top, right, min(bottom, s_top)), (left, max(top, s_bottom), right, bottom),
                 (left, max(top, s_top), min(right, s_left), min(bottom, s_bottom)),
                 (max(left, s_right), max(top, s_top), right, min(bottom, s_bottom))]
        return [p for p in parts if p[2] - p[0] > 4 and p[3] - p[1] > 4]

    def settle(self, timeout, before=None, box=None):
        """Waits until the view (or the box, when given) differs from `before` (when given) and
        then stays unchanged for the quiet time; returns when its last change was seen and the
        cpu seconds then."""
        fixed = box
        box = box or self.view_box() or self.wait(self.view_box, timeout, "a view")
        last = digest(self.screen.grab(box))
        changed = (time.monotonic(), self.cpu()) if before is None or last != before else None
        limit = time.monotonic() + timeout
        while time.monotonic() < limit:
            self.alive()
            self.tick()
            time.sleep(0.02)
            box = fixed or self.view_box() or box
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


def fall_list(readings):
    """The progress's falls by more than 2 % of the bar: (seconds since the first reading, the
    highest share before, the share it fell to, whether the next reading was back up: a bar
    drawn empty for a moment)."""
    found, highest = [], None
    for i, (when, share) in enumerate(readings):
        if highest is not None and share < highest - 0.02:
            back = i + 1 < len(readings) and readings[i + 1][1] >= highest - 0.02
            found.append((when - readings[0][0], highest, share, back))
            if back:
                continue
            highest = share
        highest = share if highest is None else max(highest, share)
    return found


def falls(readings):
    """The falls that lasted (the next reading stayed below)."""
    return sum(1 for fall in fall_list(readings) if not fall[3])


def view_centre(viewer):
    left, top, right, bottom = viewer.view_box()
    return (left + right) // 2, (top + bottom) // 2


def wheel_notch(viewer, timeout):
    before = viewer.view_digest()
    viewer.mark()
    xdotool("click", "4")
    return viewer.phase(viewer.settle(timeout, before))


def viewer_session(program, drawing, work, pin, screen, quiet, timeout):
    """The phases of one session: [(what, Run)], and the progress pane's readings."""
    viewer = Viewer(program, drawing, work, pin, screen, quiet)
    phases = []
    try:
        # The open's phases count from the start.
        viewer.sampling = True
        viewer.wait(viewer.window_shown, timeout, "a main window drawn")
        phases.append(("to window", viewer.phase()))
        # The first picture anywhere in the view, and in a part the splash leaves uncovered.
        seen = {}

        def pictures():
            box = viewer.view_box()
            if box:
                if "to picture" not in seen and not uniform(screen.grab(box)):
                    seen["to picture"] = (time.monotonic(), viewer.cpu())
                if "to uncovered" not in seen and any(
                        not uniform(screen.grab(part)) for part in viewer.uncovered_parts(box)):
                    seen["to uncovered"] = (time.monotonic(), viewer.cpu())
            return len(seen) == 2

        viewer.wait(pictures, timeout, "a picture in the view")
        phases.append(("to picture", viewer.phase(seen["to picture"])))
        phases.append(("to uncovered", viewer.phase(seen["to uncovered"])))
        read_done = viewer.line_seen(READ_DONE)
        if read_done is not None:
            phases.append(("read to picture", Run(seen["to picture"][0] - read_done, 0.0,
                                                  viewer.peak())))
        phases.append(("to settled", viewer.phase(viewer.settle(timeout))))
        viewer.sampling = False
        # The input goes to the view only once the splash has closed, and the view settles again
        # when the splash no longer covers it.
        viewer.wait(viewer.splash_gone, timeout, "the splash closed")
        viewer.settle(timeout)
        time.sleep(0.3)
        cx, cy = view_centre(viewer)
        viewer.focus()
        xdotool("mousemove", str(cx), str(cy))
        time.sleep(0.5)
        phases.append(("wheel zoom", wheel_notch(viewer, timeout)))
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
        # A wheel notch in at that full view, at its centre.
        xdotool("mousemove", str(cx), str(cy))
        time.sleep(0.5)
        phases.append(("wheel at full", wheel_notch(viewer, timeout)))
    finally:
        viewer.close()
    return phases, viewer.progress


def early_wheel_session(program, drawing, work, pin, screen, quiet, timeout):
    """A wheel notch in at the view's centre as soon as the first picture is in the view (while
    the cache may still be filled behind it), until the view has settled: [(what, Run)]."""
    viewer = Viewer(program, drawing, work, pin, screen, quiet)
    try:
        viewer.wait(viewer.window_shown, timeout, "a main window drawn")
        viewer.wait(viewer.splash_gone, timeout, "the splash closed")
        box = viewer.wait(viewer.view_box, timeout, "a view")
        cx, cy = view_centre(viewer)
        viewer.focus()
        xdotool("mousemove", str(cx), str(cy))
        viewer.wait(lambda: not uniform(screen.grab(viewer.view_box() or box)), timeout,
                    "a picture in the view")
        return [("wheel zoom just after the first picture", wheel_notch(viewer, timeout))]
    finally:
        viewer.close()


def red_gone(screen, box):
    return share_of(screen.grab(box), RED) < 0.005


def open_session(program, drawing, work, pin, screen, quiet, timeout, probes):
    """Probes while the drawing opens, into `probes`: (what, Run, whether the open was still
    going)."""
    viewer = Viewer(program, drawing, work, pin, screen, quiet)
    # A probe that takes a minute is not waited for further.
    probe = min(timeout, 60.0)

    def opening():
        return viewer.line_seen(READ_DONE) is None or not viewer.view_box() or uniform(
            screen.grab(viewer.view_box()))

    try:
        viewer.wait(viewer.window_shown, timeout, "a main window drawn")
        viewer.wait(lambda: viewer.places().get("output") and viewer.places().get("menu"),
                    timeout, "the command window and the menu bar in the map")
        # A window over the command window, then gone: time until what it uncovered is painted.
        left, top, right, bottom = viewer.places()["output"]
        box = (left + 10, top + 4, min(right - 10, left + 310), min(bottom - 4, top + 104))
        cover = screen.cover(box)
        try:
            viewer.wait(lambda: share_of(screen.grab(box), RED) > 0.9, 10, "the cover shown")
            going = opening()
            screen.uncover(cover)
            viewer.mark()
            viewer.wait(lambda: red_gone(screen, box), probe, "the uncovered part painted")
            probes.append(("repaint", viewer.phase(), going and opening()))
        finally:
            screen.uncover(cover, destroy=True)
        # The first menu of the menu bar: time until its window is mapped and drawn.
        left, top, right, bottom = viewer.places()["menu"]
        shown_before = set(viewer.windows(name=""))
        going = opening()
        viewer.mark()
        xdotool("mousemove", str(left + 16), str((top + bottom) // 2), "click", "1")

        def menu_shown():
            for window in set(viewer.windows(name="")) - shown_before:
                box = viewer.window_box(window)
                if box and not uniform(screen.grab(box)):
                    return True
            return False

        viewer.wait(menu_shown, probe, "the menu's window")
        probes.append(("menu", viewer.phase(), going and opening()))
        # The same title again closes it.
        xdotool("click", "1")
        viewer.wait(lambda: not (set(viewer.windows(name="")) - shown_before), probe,
                    "the menu closed")
        # Esc: time until the command window says the open was stopped.
        going = opening()
        viewer.focus()
        viewer.mark()
        xdotool("key", "Escape")
        try:
            viewer.wait(lambda: viewer.line_seen(OPEN_STOPPED), 10 if not going else timeout,
                        "the open stopped")
            stopped = viewer.line_seen(OPEN_STOPPED)
            probes.append(("Escape", Run(stopped - viewer.mark_time, 0.0, viewer.peak()),
                           going))
        except SystemExit:
            if going:
                raise
    finally:
        viewer.close()


def print_session(program, drawing, work, pin, screen, quiet, timeout, phases):
    """The page set-up and the preview, into `phases`: (what, Run)."""
    os.makedirs(os.path.join(work, "spool"))
    answers = os.path.join(work, "answers")
    questions = os.path.join(work, "questions")
    settings = "\t".join(["1143=Lumdex Test Printer", "1135=A4", "1148=充满"])
    with open(answers, "w", encoding="utf-8") as f:
        f.write("Wait\n" f"OK\t{settings}\n" "Cancel\n" f"OK\t{settings}\t1003=1\n")
    viewer = Viewer(program, drawing, work, pin, screen, quiet, {
        "LUMDEX_SPOOLER": "fake:" + os.path.join(work, "spool"), "LUMDEX_RESPONDER": answers,
        "LUMDEX_RESPONDER_LOG": questions})

    def asked():
        try:
            with open(questions, encoding="utf-8") as f:
                return sum(1 for line in f if line.startswith("Dialog\t打印\t"))
        except OSError:
            return 0

    def dialog():
        # xdotool's pattern also matches the main window: the name is compared here.
        for window in viewer.windows(name="打印"):
            if viewer.window_name(window) != "打印":
                continue
            box = viewer.window_box(window)
            if box and not uniform(screen.grab(box)):
                return window
        return None

    try:
        viewer.wait(viewer.window_shown, timeout, "a main window drawn")
        viewer.wait(lambda: (box := viewer.view_box()) and not uniform(screen.grab(box)),
                    timeout, "a picture in the view")
        viewer.settle(timeout)
        viewer.wait(viewer.splash_gone, timeout, "the splash closed")
        viewer.settle(timeout)
        box = viewer.view_box()
        cx, cy = view_centre(viewer)
        viewer.focus()
        xdotool("mousemove", str(cx), str(cy), "click", "1")
        time.sleep(0.5)
        # The page set-up left on the screen.
        viewer.mark()
        xdotool("key", "ctrl+p")
        window = viewer.wait(dialog, timeout, "the page set-up")
        phases.append(("page set-up", viewer.phase()))
        subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
        xdotool("key", "Escape")
        viewer.wait(lambda: not dialog(), timeout, "the page set-up closed")
        viewer.settle(timeout)
        viewer.focus()
        # Answered: 充满 and OK, until the print dialog is asked (and answered Cancel).
        viewer.mark()
        xdotool("key", "ctrl+p")
        viewer.wait(lambda: asked() >= 3, timeout, "the print dialog")
        phases.append(("充满, OK", viewer.phase()))
        viewer.settle(timeout)
        viewer.focus()
        # The preview button: until a page (a large white area) is in the view and settled.
        before = digest(screen.grab(box))
        viewer.mark()
        xdotool("key", "ctrl+p")
        viewer.wait(lambda: share_of(screen.grab(box), 0xFFFFFF) > 0.2, timeout,
                    "the preview's page")
        # The preview takes the view's place (the map has no view then).
        phases.append(("preview page", viewer.phase(viewer.settle(timeout, before, box))))
    finally:
        viewer.close()


def instructions(command, work):
    """The instructions a process runs (callgrind's count, else perf's of user space), or None."""
    if shutil.which("valgrind"):
        done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" +
                               os.path.join(work, "callgrind.out")] + command,
                              capture_output=True, text=True)
        found = re.search(r"Collected : (\d+)", done.stderr)
        if found:
            return int(found.group(1))
    if shutil.which("perf"):
        done = subprocess.run(["perf", "stat", "-x", ",", "-e", "instructions:u"] + command,
                              capture_output=True, text=True)
        for line in done.stderr.splitlines():
            fields = line.split(",")
            if len(fields) > 2 and fields[2].startswith("instructions") and fields[0].isdigit():
                return int(fields[0])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sizes", nargs="*", type=int, default=[10000, 100000])
    parser.add_argument("--build", action="append", default=[])
    parser.add_argument("--sections", default="read,corpus,start,render,viewer,open,print")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--quick", action="store_true",
                        help="one run of each, ezdxf and LibreCAD up to 100k entities")
    parser.add_argument("--pin", default="")
    parser.add_argument("--render-cores", default="0-3",
                        help="the cores (taskset's list) of the render's cores' worth")
    parser.add_argument("--drawings", default=os.environ.get("LUMDEX_SYNTHETIC_DIR", ""))
    parser.add_argument("--peers", default=os.path.join(SHARED, "peers"))
    parser.add_argument("--corpus", default=os.environ.get("LUMDEX_CORPUS_DIR",
                                                           os.path.join(SHARED, "corpus")))
    parser.add_argument("--size", default="1600x1200", help="the render's picture size")
    parser.add_argument("--ezdxf-limit", type=int, default=1000000,
                        help="the largest size ezdxf reads (1M entities take it minutes)")
    parser.add_argument("--librecad-limit", type=int, default=100000,
                        help="the largest size LibreCAD prints (about 1 ms an entity)")
    parser.add_argument("--quiet", type=float, default=1.0,
                        help="seconds without a change that make a settled view")
    parser.add_argument("--timeout", type=float, default=600.0)
    args = parser.parse_args()
    if args.quick:
        args.repeats = 1
        args.ezdxf_limit = min(args.ezdxf_limit, 100000)
        args.librecad_limit = min(args.librecad_limit, 100000)
    sections = set(args.sections.split(","))
    on_screen = sections & {"viewer", "open", "print"}
    if on_screen and not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            raise SystemExit("no DISPLAY and no xvfb-run: install the Debian package xvfb")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}", sys.executable,
                               os.path.abspath(__file__)] + sys.argv[1:])
    builds = [os.path.abspath(b) for b in (args.build or [os.path.join(ROOT, "build", "bench")])]
    labels = [os.path.relpath(b, os.path.dirname(ROOT)) if len(builds) > 1 else "lumdex"
              for b in builds]
    for build in builds:
        for program in ("bin/lumdex-viewer", "bin/lumdex-render", "fileio/dxf/lumdex-dwgconvert",
                        "fileio/dxf/lumdex_read_drawing", "fileio/dwg/lumdex-dwginfo"):
            if not os.access(os.path.join(build, program), os.X_OK):
                raise SystemExit(f"No {build}/{program}: build it (README, \"Read speed from a "
                                 "build without sanitizers\").")
    pin = ["taskset", "-c", args.pin] if args.pin else []
    work = tempfile.mkdtemp(prefix="large-drawing-bench.")
    global PEAK_FILE
    PEAK_FILE = os.path.join(work, "peak")
    drawings = args.drawings or os.path.join(work, "drawings")
    os.makedirs(drawings, exist_ok=True)
    figures = Figures()
    try:
        print(f"cores: {os.cpu_count()}, pinned to {args.pin or 'none'}; load {load()}")
        peers = Peers(args.peers, work)
        if not peers.dwgread and shutil.which("dwgread"):
            peers.dwgread = shutil.which("dwgread")
        print(peers.describe())
        converter = os.path.join(builds[0], "fileio/dxf/lumdex-dwgconvert")
        files = {}
        for size in args.sizes:
            name = os.path.join(drawings, f"synthetic-mix-{size}")
            dxf, dwg = name + ".dxf", name + ".dwg"
            dwg2000, ours = name + "-2000.dwg", name + "-lumdex.dxf"
            if not os.path.exists(dxf) or os.path.getsize(dxf) == 0:
                subprocess.run([os.path.join(ROOT, "scripts", "synthetic-dxf.sh"), "--mix",
                                str(size), dxf + ".part"], check=True)
                os.replace(dxf + ".part", dxf)
            for made, source, release in ((dwg, dxf, "2013"), (dwg2000, dxf, "2000"),
                                          (ours, dwg, "2000")):
                if not os.path.exists(made):
                    # The converter writes the format the file name ends in.
                    part = "%s.part%s" % os.path.splitext(made)
                    subprocess.run([converter, source, part, "--release", release],
                                   check=True, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
                    os.replace(part, made)
            files[size] = (dxf, dwg, dwg2000, ours)
            print(f"{size} entities: {os.path.getsize(dxf) / 1e6:.1f} MB DXF (ezdxf), "
                  f"{os.path.getsize(ours) / 1e6:.1f} MB DXF (lumdex), "
                  f"{os.path.getsize(dwg) / 1e6:.1f} MB DWG 2013, "
                  f"{os.path.getsize(dwg2000) / 1e6:.1f} MB DWG 2000")
        sys.stdout.flush()

        reads = None
        if "read" in sections:
            reads = table = Table("read")
            librecad = shutil.which("librecad")
            offscreen = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                             XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
            os.makedirs(offscreen["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
            for size, (dxf, dwg, dwg2000, ours) in files.items():
                for _ in range(args.repeats):
                    for build, label in zip(builds, labels):
                        reader = os.path.join(build, "fileio/dxf/lumdex_read_drawing")
                        for path in (dxf, ours, dwg, dwg2000):
                            table.add(os.path.basename(path), label, "read",
                                      measure(pin + [reader, path]))
                    if peers.python and size <= args.ezdxf_limit:
                        table.add(os.path.basename(dxf), f"ezdxf {peers.ezdxf_version}", "read",
                                  measure(pin + [peers.python, "-c",
                                                 "import sys, ezdxf; ezdxf.readfile(sys.argv[1])",
                                                 dxf], peers.ezdxf_env))
                    if peers.dwgread:
                        for path in (dwg, dwg2000):
                            table.add(os.path.basename(path), "dwgread", "read",
                                      measure(pin + [peers.dwgread, path], check=False))
                    if librecad and size <= args.librecad_limit:
                        table.add(os.path.basename(dxf), "LibreCAD dxf2pdf", "read, PDF", measure(
                            pin + [librecad, "dxf2pdf", "-a", "-t", work, dxf], offscreen))
            table.print()
            for size, (dxf, dwg, dwg2000, ours) in files.items():
                for path, release in ((dwg2000, "2000"), (dwg, "2013")):
                    base = os.path.basename(path)
                    mine, theirs = reads.wall(base, labels[-1], "read"), reads.wall(
                        base, "dwgread", "read")
                    figures.add(f"DWG {release} read vs dwgread", size,
                                mine / theirs if mine and theirs else None, {1000000: 0.7},
                                unit="x")
                mine = reads.wall(os.path.basename(ours), labels[-1], "read")
                theirs = reads.wall(os.path.basename(dxf), labels[-1], "read")
                figures.add("read of our DXF vs of ezdxf's", size,
                            mine / theirs if mine and theirs else None, 1.2, unit="x")

        if "corpus" in sections:
            table = Table("corpus, one process a file")
            reader = os.path.join(builds[-1], "fileio/dxf/lumdex_read_drawing")
            found = sorted(glob.glob(os.path.join(args.corpus, "**", "*.dwg"), recursive=True) +
                           glob.glob(os.path.join(args.corpus, "**", "*.DWG"), recursive=True))
            # The files the readers read (the oldest releases are read by neither).
            corpus = [path for path in found
                      if subprocess.run([reader, path], capture_output=True).returncode == 0]
            what = f"{len(corpus)} of {len(found)} DWG"
            for _ in range(args.repeats):
                programs = [(label, [os.path.join(build, "fileio/dxf/lumdex_read_drawing")])
                            for build, label in zip(builds, labels)]
                if peers.dwgread:
                    programs.append(("dwgread", [peers.dwgread]))
                for label, command in programs:
                    runs = [measure(pin + command + [path], check=False) for path in corpus]
                    table.add("corpus", label, what, Run(sum(r.wall for r in runs),
                                                         sum(r.cpu for r in runs),
                                                         max(r.peak for r in runs)))
            table.print()
            mine, theirs = table.wall("corpus", labels[-1], what), table.wall(
                "corpus", "dwgread", what)
            figures.add("corpus loop vs dwgread", None,
                        mine / theirs if mine and theirs else None, 0.8, unit="x")

        if "start" in sections:
            table = Table("tool start")
            dwginfo = os.path.join(builds[-1], "fileio/dwg/lumdex-dwginfo")
            smallest = None
            for path in sorted(glob.glob(os.path.join(args.corpus, "**", "*.dwg"),
                                         recursive=True), key=os.path.getsize):
                if subprocess.run([dwginfo, path], capture_output=True).returncode == 0:
                    smallest = path
                    break
            print(f"\n== tool start: {os.path.relpath(smallest, args.corpus) if smallest else '-'}"
                  f" (load {load()})")
            counted = {}
            for build, label in zip(builds, labels):
                commands = [("lumdex-dwginfo", [os.path.join(build, "fileio/dwg/lumdex-dwginfo"),
                                                smallest]),
                            ("lumdex-dwgconvert usage",
                             [os.path.join(build, "fileio/dxf/lumdex-dwgconvert"), "--help"])]
                baseline = os.path.join(build, "fileio/dwg/lumdex_open_map_baseline")
                if os.access(baseline, os.X_OK):
                    commands.append(("baseline (maps the file)", [baseline, smallest]))
                for what, command in commands:
                    if not smallest and what != "lumdex-dwgconvert usage":
                        continue
                    count = instructions(command, work)
                    counted[(label, what)] = count
                    for _ in range(max(5, args.repeats)):
                        table.add(what, label, "start", measure(pin + command, check=False))
                    print(f"{label:<26} {what:<28} "
                          f"{(f'{count / 1e6:.2f} M instructions' if count else 'not counted')}")
            table.print()
            figures.add("tool start, lumdex-dwginfo (M instructions)", None,
                        (counted.get((labels[-1], "lumdex-dwginfo")) or 0) / 1e6 or None, 1.2,
                        kind="<")

        if "render" in sections:
            table = Table(f"render, {args.size}")
            cores = ["taskset", "-c", args.render_cores]
            for size, (_, dwg, _, _) in files.items():
                for _ in range(args.repeats):
                    for build, label in zip(builds, labels):
                        command = [os.path.join(build, "bin/lumdex-render"), dwg,
                                   os.path.join(work, "render.png"), "--size", args.size]
                        table.add(os.path.basename(dwg), label, "render", measure(pin + command))
                        table.add(os.path.basename(dwg), label, f"on {args.render_cores}",
                                  measure(cores + command))
            table.print()
            for size, (_, dwg, _, _) in files.items():
                what = f"on {args.render_cores}"
                wall = table.wall(os.path.basename(dwg), labels[-1], what)
                cpu = table.cpu(os.path.basename(dwg), labels[-1], what)
                figures.add(f"lumdex-render cores' worth on {args.render_cores}", size,
                            cpu / wall if wall else None, {1000000: 2.5}, kind=">=")

        screen = Screen() if on_screen else None
        viewer_program = [(os.path.join(build, "bin/lumdex-viewer"), label)
                          for build, label in zip(builds, labels)]
        sessions = os.path.join(work, "sessions")

        def session_folder():
            shutil.rmtree(sessions, ignore_errors=True)
            return sessions

        if "viewer" in sections:
            table = Table(f"viewer, screen {screen.width}x{screen.height}")
            shown = [SAMPLE] + [dwg for _, dwg, _, _ in files.values()]
            progress = {}
            for drawing in shown:
                for _ in range(args.repeats):
                    for program, label in viewer_program:
                        phases, readings = viewer_session(program, drawing, session_folder(), pin,
                                                          screen, args.quiet, args.timeout)
                        for what, run in phases:
                            table.add(os.path.basename(drawing), label, what, run)
                        progress.setdefault((drawing, label), []).append(readings)
                        if drawing != SAMPLE:
                            for what, run in early_wheel_session(program, drawing,
                                                                 session_folder(), pin, screen,
                                                                 args.quiet, args.timeout):
                                table.add(os.path.basename(drawing), label, what, run)
            table.print()
            print("progress pane (share of the bar filled, by grabs; readings, lasting falls):")
            for (drawing, label), sessions_read in progress.items():
                print(f"  {os.path.basename(drawing):<28} {label:<20} " + "; ".join(
                    f"{len(r)} readings, {falls(r)} falls" +
                    (f" ({' '.join(f'{s:.2f}' for _, s in r[:: max(1, len(r) // 12)])})"
                     if r else "") +
                    "".join(f"; fell at {t:.1f} s from {a:.2f} to {b:.2f}" +
                            (" for a reading" if back else "")
                            for t, a, b, back in fall_list(r)) for r in sessions_read))
            sample = os.path.basename(SAMPLE)
            figures.add("sample's picture uncovered from the start", None,
                        table.wall(sample, labels[-1], "to uncovered"), 0.5, unit=" s")
            for size, (_, dwg, _, _) in files.items():
                base = os.path.basename(dwg)
                readings = progress.get((dwg, labels[-1]), [])
                figures.add("open: progress falls that last (most of a session's)", size,
                            max((falls(r) for r in readings), default=None)
                            if any(readings) else None, 0, kind="==", digits=0)
                figures.add("open: read's end to the stored view's picture", size,
                            table.wall(base, labels[-1], "read to picture"), 3.0, unit=" s")
                mine, sample_time = table.wall(base, labels[-1], "全图显示"), table.wall(
                    sample, labels[-1], "全图显示")
                figures.add("全图显示 vs the sample's", size,
                            mine / sample_time if mine and sample_time else None, {100000: 3.0},
                            unit="x")
                figures.add("wheel zoom just after the first picture", size,
                            table.wall(base, labels[-1], "wheel zoom just after the first picture"),
                            {1000000: 1.0}, unit=" s")
                for what, figure in (("全图显示", "全图显示"),
                                     ("wheel at full", "wheel step at full view")):
                    figures.add(figure, size, table.wall(base, labels[-1], what),
                                {1000000: 1.0, 3000000: 3.0}, unit=" s")
                peak = max((table.peak(base, labels[-1], what) or 0
                            for what in ("to settled", "全图显示", "wheel at full")), default=0)
                read_peak = reads.peak(base, labels[-1], "read") if reads else None
                figures.add("viewer's peak vs the read's", size,
                            peak / read_peak if peak and read_peak else None, {1000000: 1.5},
                            unit="x")
                figures.add("viewer's peak (GiB)", size, peak / 2**20 if peak else None,
                            {3000000: 4.0}, kind="<")

        if "open" in sections:
            table = Table("open, probed while it goes (* the open was over)")
            for size, (_, dwg, _, _) in files.items():
                for _ in range(args.repeats):
                    for program, label in viewer_program:
                        probes = []
                        try:
                            open_session(program, dwg, session_folder(), pin, screen, args.quiet,
                                         args.timeout, probes)
                        except SystemExit as failure:
                            # What was probed stays; the others are not measured.
                            print(f"open probes of {os.path.basename(dwg)}: {failure}")
                        for what, run, going in probes:
                            table.add(os.path.basename(dwg), label, what + ("" if going else " *"),
                                      run)
            table.print()
            for size, (_, dwg, _, _) in files.items():
                base = os.path.basename(dwg)
                for what, limit in (("repaint", 0.2), ("menu", 0.3), ("Escape", 0.5)):
                    value = table.wall(base, labels[-1], what)
                    if value is None and table.runs(base, labels[-1], what + " *"):
                        value = "open over"
                    figures.add(f"open: {what}", size, value,
                                limit if not isinstance(value, str) else None, unit=" s")

        if "print" in sections:
            table = Table("page set-up and preview")
            for size, (_, dwg, _, _) in files.items():
                for _ in range(args.repeats):
                    for program, label in viewer_program:
                        phases = []
                        try:
                            print_session(program, dwg, session_folder(), pin, screen, args.quiet,
                                          args.timeout, phases)
                        except SystemExit as failure:
                            print(f"page set-up of {os.path.basename(dwg)}: {failure}")
                        for what, run in phases:
                            table.add(os.path.basename(dwg), label, what, run)
            table.print()
            for size, (_, dwg, _, _) in files.items():
                base = os.path.basename(dwg)
                figures.add("page set-up on screen", size, table.wall(base, labels[-1],
                                                                      "page set-up"),
                            {1000000: 1.0}, unit=" s")
                figures.add("page set-up with 充满, OK", size,
                            table.wall(base, labels[-1], "充满, OK"), {1000000: 1.0}, unit=" s")
                figures.add("preview's page", size, table.wall(base, labels[-1], "preview page"),
                            {100000: 1.0, 1000000: 5.0}, unit=" s")

        figures.print()
        print(f"\nload after: {load()}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
