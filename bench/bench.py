#!/usr/bin/env python3
"""The installer against tar, cp and plain copies, shape by shape, and from
images of a package against unpacking them first.

Every contender writes the same tree into a fresh folder and ends with the
data on the disk; the contenders take turns within each repetition (the
order rotates), so that a change in the machine's pace hits all of them.

Settings (options, or the environment):
  --build DIR    / BENCH_BUILD   the build folder with vlinstal and vlpack (build)
  --scratch DIR  / BENCH_DIR     where packages and runs live (BUILD/bench-scratch,
                                 BUILD/bench-scratch/quick with --quick)
  --reps N       / BENCH_REPS    repetitions per contender (11; 2 with --quick)
  --shapes LIST  / BENCH_SHAPES  comma-separated shapes or groups (copies,images;
                                 all with --quick): copies = big,small,single,flat;
                                 many = many,manyflat (200,000 files); images =
                                 big.fat,big.iso,big.zip,big.zip-deflated and the
                                 same of small; all = every shape
  --no-tmux      / BENCH_TMUX=0  skip the runs in a tmux pane
  --quick        / BENCH_QUICK=1 small trees, to check the harness: its times
                                 are no figures, and its verdicts set no exit code
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import contenders as c  # noqa: E402
import goals  # noqa: E402
import images  # noqa: E402
import machine  # noqa: E402
import report  # noqa: E402
import shapes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TMUX_SHAPES = ("small", "flat")
REINSTALL_SHAPES = ("many", "manyflat")
ALL_SHAPES = shapes.SHAPES + images.image_shapes()
GROUPS = {
    "copies": [s.name for s in shapes.SHAPES if s.name not in REINSTALL_SHAPES],
    "many": list(REINSTALL_SHAPES),
    "images": [s.name for s in images.image_shapes()],
    "all": [s.name for s in ALL_SHAPES],
}


def chosen_shapes(text, parser):
    names = []
    for word in filter(None, text.split(",")):
        names += GROUPS.get(word, [word])
    unknown = sorted(set(names) - {s.name for s in ALL_SHAPES})
    if unknown:
        parser.error(f"no shape or group {', '.join(unknown)} (groups: {', '.join(GROUPS)})")
    return [s for s in ALL_SHAPES if s.name in names]


def options():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("BENCH_BUILD", "build"))
    parser.add_argument("--scratch", default=os.environ.get("BENCH_DIR"))
    parser.add_argument("--reps", type=int, default=int(os.environ.get("BENCH_REPS", "0")) or None)
    parser.add_argument("--shapes", default=os.environ.get("BENCH_SHAPES"))
    parser.add_argument("--no-tmux", action="store_true", default=os.environ.get("BENCH_TMUX", "1") == "0")
    parser.add_argument("--quick", action="store_true", default=os.environ.get("BENCH_QUICK", "0") == "1")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    default_scratch = os.path.join(args.build, "bench-scratch", *(["quick"] if args.quick else []))
    args.scratch = os.path.abspath(args.scratch or default_scratch)
    if args.reps is None:
        args.reps = 2 if args.quick else 11
    args.shapes = chosen_shapes(args.shapes or ("all" if args.quick else "copies,images"), parser)
    if args.quick:
        args.shapes = [s.quick() for s in args.shapes]
    if not args.shapes or args.reps < 1:
        parser.error("no shape chosen, or fewer than one repetition")
    return args


def build_plaincopy(scratch):
    binary = os.path.join(scratch, "plaincopy")
    source = os.path.join(HERE, "plaincopy.cpp")
    if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
        compiler = os.environ.get("CXX", "c++")
        subprocess.run([compiler, "-std=c++20", "-O2", "-Wall", "-Wextra", "-pthread", "-o", binary, source],
                       check=True)
    return binary


def race(home, lineup, args, label, spent):
    """All repetitions of one shape; each contender's first run is checked
    against the source tree. spent: the seconds of the timed runs and of the
    work between them, added to."""
    paths = c.Paths(os.path.join(args.scratch, "run"), home)
    timings = {name: [] for contender in lineup for name in contender.names()}
    started = time.monotonic()
    for rep in range(args.reps):
        turn = lineup[rep % len(lineup):] + lineup[:rep % len(lineup)]
        for contender in turn:
            c.fresh(paths)
            c.warm(contender.inputs(paths))
            for name in contender.names():
                timings[name].append(contender.run(paths))
                spent["timed"] += timings[name][-1].seconds
                if rep == 0 and not c.same_tree(paths.src, paths.dest):
                    raise RuntimeError(f"{name} did not copy the tree of {label} exactly")
        print(f"  {label}: repetition {rep + 1} of {args.reps} done ({time.monotonic() - started:.1f} s)",
              flush=True)
    c.remove(paths.run)
    spent["raced"] += time.monotonic() - started
    return timings


class Bench:
    """The programs of one run, and what the image shapes may use."""

    def __init__(self, args):
        self.args = args
        self.installer = os.path.join(args.build, "vlinstal")
        self.vlpack = os.path.join(args.build, "vlpack")
        self.plain = build_plaincopy(args.scratch)
        self.tmux = not args.no_tmux and shutil.which("tmux") is not None
        self.unsupported = {}  # image kind: why the installer cannot install from it, or None
        self.spent = {"timed": 0.0, "raced": 0.0}  # seconds

    def copy_shape(self, shape):
        home = shapes.prepare(shape, self.args.scratch, self.vlpack)
        again = shape.name in REINSTALL_SHAPES
        lineup = [c.Installer(self.installer, c.REINSTALL if again else None), c.Tar(), c.Cp(),
                  c.Copy(self.plain, c.PLAIN),
                  c.Copy(self.plain, c.SAME, "--same-technique", c.SAME_AGAIN if again else None),
                  c.Copy(self.plain, c.KERNEL, "--kernel-copy")]
        if self.tmux and shape.name in TMUX_SHAPES:
            lineup.append(c.InstallerInTmux(self.installer))
        timings = race(home, lineup, self.args, shape.label, self.spent)
        best = report.fastest(timings, goals.COPIES)
        best_low = report.fastest(timings, goals.COPIES, by=report.minimum)
        notes = [f"The fastest copy (of {', '.join(goals.COPIES)}): {best}, median "
                 f"{report.median(timings[best]):.3f} s; at its best {best_low}, "
                 f"{report.minimum(timings[best_low]):.3f} s."]
        columns = [("× plaincopy", c.PLAIN), ("× same-technique", c.SAME), ("× fastest copy", best)]
        return timings, report.shape_table(shape, timings, columns, notes), goals.for_shape(shape, timings)

    def image_shape(self, shape):
        home, image = images.prepare(shape, self.args.scratch, self.vlpack)
        kind = shape.kind
        if kind.name not in self.unsupported:
            self.unsupported[kind.name] = images.unsupported(kind, self.installer, self.vlpack, self.args.scratch)
        skipped = self.unsupported[kind.name]
        lineup = ([] if skipped else [images.FromImage(self.installer, image)]) + \
            [images.UnpackThenInstall(self.installer, kind, image), images.FromFolder(self.installer)]
        timings = race(home, lineup, self.args, shape.label, self.spent)
        columns = [("× from the folder", images.FROM_FOLDER), ("× unpacking first", kind.unpacking)]
        notes = [f"{images.FROM_IMAGE}: {skipped}."] if skipped else []
        return timings, report.shape_table(shape, timings, columns, notes), goals.for_shape(shape, timings, skipped)


def main():
    args = options()
    started = time.monotonic()
    for tool in (os.path.join(args.build, "vlinstal"), os.path.join(args.build, "vlpack"), "/usr/bin/time"):
        if not os.access(tool, os.X_OK):
            sys.exit(f"bench: {tool} is missing (build first; /usr/bin/time is Debian's package time)")
    missing = images.missing_tools() if any(isinstance(s, images.ImageShape) for s in args.shapes) else []
    if missing:
        sys.exit(f"bench: the image shapes need {', '.join(missing)}; or choose --shapes copies")
    os.makedirs(args.scratch, exist_ok=True)
    bench = Bench(args)
    head = machine.describe(args.scratch) + [f"repetitions: {args.reps}", ""]
    if args.quick:
        head.insert(0, "QUICK MODE: small trees, to check the harness; the times below are no figures.")
    print("\n".join(head), flush=True)
    tables, verdicts, all_timings, runs = [], [], {}, 0
    for shape in args.shapes:
        measure = bench.image_shape if isinstance(shape, images.ImageShape) else bench.copy_shape
        all_timings[shape.name], table, lines = measure(shape)
        runs += sum(len(results) for results in all_timings[shape.name].values())
        tables += table
        verdicts += lines
    verdicts += goals.across(all_timings, args.shapes)
    total, spent = time.monotonic() - started, bench.spent
    tail = [f"load average at the end: {machine.load()}",
            f"this run: {runs} timed runs of {len(args.shapes)} shapes in {total / 60:.1f} min: {spent['timed']:.0f} s "
            f"timed, {spent['raced'] - spent['timed']:.0f} s of removing, warming and checking between them, "
            f"{total - spent['raced']:.0f} s of making trees and images and probing"]
    if args.quick:
        tail.append("QUICK MODE: the verdicts above only show that every goal can be judged; they set no exit code.")
    print("\n".join([""] + head + tables + ["```"] + verdicts + ["```", ""] + tail))
    return 1 if not args.quick and any(v.startswith("MISS") for v in verdicts) else 0


if __name__ == "__main__":
    sys.exit(main())
