"""The contenders: each one puts a shape's tree into a fresh folder and ends
with the data on the disk. Every run is wrapped in /usr/bin/time -v for the
peak memory; the wall time is taken around it."""

import filecmp
import os
import re
import shlex
import subprocess
import time
import uuid
from dataclasses import dataclass

KEYS = b"C:\\DEST\r"


@dataclass
class Result:
    seconds: float
    peak_kib: int
    cpu_seconds: float  # user + system, less troubled by a busy disk or machine


@dataclass
class Paths:
    """Where one run works: drive C: is RUN/c, the tree lands in RUN/c/DEST."""
    run: str
    home: str  # the shape's folder (src, pkg, tree.tar)

    @property
    def drive(self):
        return os.path.join(self.run, "c")

    @property
    def dest(self):
        return os.path.join(self.drive, "DEST")

    @property
    def pkg(self):
        return os.path.join(self.home, "pkg")

    @property
    def src(self):
        return os.path.join(self.home, "src")

    def drives(self):
        return f"C={self.drive};D={self.pkg}"


def _usage(seconds, time_output):
    """A Result from the wall time and the report of /usr/bin/time -v."""
    with open(time_output) as text:
        report = text.read()

    def number(label):
        found = re.search(label + r": ([\d.]+)", report)
        return float(found.group(1)) if found else -1.0

    cpu = number(r"User time \(seconds\)") + number(r"System time \(seconds\)")
    return Result(seconds, int(number(r"Maximum resident set size \(kbytes\)")), cpu)


def _timed(argv, paths, **options):
    memory = os.path.join(paths.run, "time.txt")
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v", "-o", memory] + argv, **options)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed with {done.returncode}")
    return _usage(seconds, memory)


def _check_screen(paths):
    with open(os.path.join(paths.run, "screen.txt"), encoding="utf-8", errors="replace") as text:
        if "Installation complete !" not in text.read():
            raise RuntimeError("the installer did not report \"Installation complete !\"")


class Installer:
    name = "vlinstal"

    def __init__(self, binary):
        self.binary = binary

    def run(self, paths):
        with open(os.path.join(paths.run, "screen.txt"), "wb") as screen:
            result = _timed([self.binary], paths, cwd=paths.pkg, input=KEYS, stdout=screen,
                            env=dict(os.environ, VLINSTAL_DRIVES=paths.drives()))
        _check_screen(paths)
        return result


class InstallerInTmux:
    """The installer drawing into a real terminal: a tmux pane of 80 × 25 of
    a tmux server of our own; the keys still come piped."""
    name = "vlinstal in tmux"

    def __init__(self, binary):
        self.binary = binary

    def run(self, paths):
        result = os.path.join(paths.run, "pane-result")
        script = os.path.join(paths.run, "pane.sh")
        with open(script, "w") as out:
            out.write(f"cd {shlex.quote(paths.pkg)}\n"
                      "s=$EPOCHREALTIME\n"
                      f"printf 'C:\\\\DEST\\r' | VLINSTAL_DRIVES={shlex.quote(paths.drives())} "
                      f"/usr/bin/time -v -o {shlex.quote(os.path.join(paths.run, 'time.txt'))} "
                      f"{shlex.quote(self.binary)} > /dev/tty\n"
                      "rc=$?\ne=$EPOCHREALTIME\n"
                      f"echo \"$rc $s $e\" > {shlex.quote(result)}.part && mv {shlex.quote(result)}.part {shlex.quote(result)}\n")
        server = ["tmux", "-L", f"vlbench-{uuid.uuid4().hex[:8]}", "-f", "/dev/null"]
        subprocess.run(server + ["new-session", "-d", "-x", "80", "-y", "25", "bash " + shlex.quote(script)],
                       check=True)
        try:
            while not os.path.exists(result):
                time.sleep(0.02)
        finally:
            subprocess.run(server + ["kill-server"], stderr=subprocess.DEVNULL)
        rc, start, end = open(result).read().split()
        if rc != "0":
            raise RuntimeError(f"the installer in tmux failed with {rc}")
        return _usage(float(end) - float(start), os.path.join(paths.run, "time.txt"))


class Tar:
    name = "tar -xf + sync -f"

    def run(self, paths):
        tree = os.path.join(paths.home, "tree.tar")
        return _timed(["sh", "-c", 'mkdir "$1" && tar -xf "$2" -C "$1" && sync -f "$1"', "sh", paths.dest, tree],
                      paths)


class Cp:
    name = "cp -r + sync -f"

    def run(self, paths):
        return _timed(["sh", "-c", 'cp -r "$2" "$1" && sync -f "$1"', "sh", paths.dest, paths.src], paths)


class PlainCopy:
    name = "plaincopy"

    def __init__(self, binary):
        self.binary = binary

    def run(self, paths):
        return _timed([self.binary, paths.pkg, paths.dest], paths)


def fresh(paths):
    """An empty run folder, with the removal of the last one on the disk
    already, so that it costs the next contender nothing."""
    subprocess.run(["rm", "-rf", paths.run], check=True)
    os.makedirs(paths.drive)
    subprocess.run(["sync", "-f", os.path.dirname(paths.run)], check=True)


def same_tree(left, right):
    """Whether two trees hold the same folders and files, byte for byte."""
    compare = filecmp.dircmp(left, right)
    if compare.left_only or compare.right_only or compare.funny_files:
        return False
    _, mismatch, errors = filecmp.cmpfiles(left, right, compare.common_files, shallow=False)
    if mismatch or errors:
        return False
    return all(same_tree(os.path.join(left, d), os.path.join(right, d)) for d in compare.common_dirs)
