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
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

KEYS = b"C:\\DEST\r"
PLAIN = "plaincopy"
SAME = "same-technique copy"
KERNEL = "copy_file_range"
TAR = "tar -xf + sync -f"
CP = "cp -r + sync -f"
INSTALLER = "vlinstal"
REINSTALL = "vlinstal, reinstall"
SAME_AGAIN = "same-technique copy, over the tree"
IN_TMUX = "vlinstal in tmux"
_REMOVERS = 8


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


def timed(argv, paths, **options):
    memory = os.path.join(paths.run, "time.txt")
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v", "-o", memory] + argv, **options)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{shlex.join(argv)[:300]} failed with {done.returncode}")
    return _usage(seconds, memory)


def install(argv, paths, drives, cwd):
    """One unattended installation into C:\\DEST, its screen kept; it counts
    only when the screen says "Installation complete !"."""
    screen_file = os.path.join(paths.run, "screen.txt")
    with open(screen_file, "wb") as screen:
        result = timed(argv, paths, cwd=cwd, input=KEYS, stdout=screen, env=dict(os.environ, VLINSTAL_DRIVES=drives))
    with open(screen_file, encoding="utf-8", errors="replace") as text:
        if "Installation complete !" not in text.read():
            raise RuntimeError(f"{argv[0]} did not report \"Installation complete !\"")
    return result


class Contender:
    """What every contender shares: it reads the package folder. again: the
    name under which a second run, straight over the tree the first one
    left, is timed (every folder is there, every file is written anew)."""
    again = None

    def names(self):
        return [self.name] + ([self.again] if self.again else [])

    def inputs(self, paths):
        return [paths.pkg]


class Installer(Contender):
    name = INSTALLER

    def __init__(self, binary, again=None):
        self.binary, self.again = binary, again

    def run(self, paths):
        return install([self.binary], paths, paths.drives(), paths.pkg)


class InstallerInTmux(Contender):
    """The installer drawing into a real terminal: a tmux pane of 80 × 25 of
    a tmux server of our own; the keys still come piped."""
    name = IN_TMUX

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


class Tar(Contender):
    name = TAR

    def inputs(self, paths):
        return [os.path.join(paths.home, "tree.tar")]

    def run(self, paths):
        tree = os.path.join(paths.home, "tree.tar")
        return timed(["sh", "-c", 'mkdir "$1" && tar -xf "$2" -C "$1" && sync -f "$1"', "sh", paths.dest, tree],
                     paths)


class Cp(Contender):
    name = CP

    def inputs(self, paths):
        return [paths.src]

    def run(self, paths):
        return timed(["sh", "-c", 'cp -r "$2" "$1" && sync -f "$1"', "sh", paths.dest, paths.src], paths)


class Copy(Contender):
    """plaincopy.cpp in one of its ways: read/write, the same with the
    installer's techniques, or the kernel's copy."""

    def __init__(self, binary, name, way=None, again=None):
        self.binary, self.name, self.way, self.again = binary, name, way, again

    def run(self, paths):
        return timed([self.binary] + ([self.way] if self.way else []) + [paths.pkg, paths.dest], paths)


def _side_by_side(act, paths):
    shares = [paths[i::_REMOVERS] for i in range(_REMOVERS)]
    with ThreadPoolExecutor(_REMOVERS) as pool:
        list(pool.map(lambda share: [act(path) for path in share], shares))


def _rmdir(folder):
    try:
        os.rmdir(folder)
    except OSError:  # something the walk does not take apart is left in it: rm -rf below
        pass


def remove(top):
    """rm -rf top, by several threads at once: removing a file or folder
    whose blocks are on the disk mostly waits (0.2 ms a file, 2 ms a folder
    on a busy ext4), and the waits overlap (a tree of 20,000 files goes 2 to
    8 times faster)."""
    walked = list(os.walk(top))
    _side_by_side(os.unlink, [os.path.join(folder, name) for folder, _, names in walked for name in names])
    depth = {folder: folder.count(os.sep) for folder, _, _ in walked}
    for level in sorted(set(depth.values()), reverse=True):
        _side_by_side(_rmdir, [folder for folder in depth if depth[folder] == level])
    if os.path.lexists(top):  # such as a link to a folder
        subprocess.run(["rm", "-rf", top], check=True)


def fresh(paths):
    """An empty run folder, with the removal of the last one on the disk
    already, so that it costs the next contender nothing."""
    remove(paths.run)
    os.makedirs(paths.drive)
    subprocess.run(["sync", "-f", os.path.dirname(paths.run)], check=True)


def warm(inputs):
    """Reads a contender's sources, so that every contender finds its own in
    the page cache, whatever ran before it."""
    buffer = bytearray(1 << 20)
    for top in inputs:
        files = [top] if os.path.isfile(top) else \
            [os.path.join(folder, name) for folder, _, names in os.walk(top) for name in names]
        for path in files:
            with open(path, "rb", buffering=0) as source:
                while source.readinto(buffer):
                    pass


def same_tree(left, right):
    """Whether two trees hold the same folders and files, byte for byte."""
    compare = filecmp.dircmp(left, right)
    if compare.left_only or compare.right_only or compare.funny_files:
        return False
    _, mismatch, errors = filecmp.cmpfiles(left, right, compare.common_files, shallow=False)
    if mismatch or errors:
        return False
    return all(same_tree(os.path.join(left, d), os.path.join(right, d)) for d in compare.common_dirs)
