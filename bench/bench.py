#!/usr/bin/env python3
"""The installer against tar, cp and a plain copy, shape by shape.

Every contender writes the same tree into a fresh folder and ends with the
data on the disk; the contenders take turns within each repetition (the
order rotates), so that a change in the machine's pace hits all of them.

Settings (options, or the environment):
  --build DIR    / BENCH_BUILD   the build folder with vlinstal and vlpack (build)
  --scratch DIR  / BENCH_DIR     where packages and runs live (BUILD/bench-scratch)
  --reps N       / BENCH_REPS    repetitions per contender (5)
  --shapes LIST  / BENCH_SHAPES  comma-separated: big,small,single,flat (all)
  --no-tmux      / BENCH_TMUX=0  skip the runs in a tmux pane
"""

import argparse
import datetime
import os
import platform
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import contenders  # noqa: E402
import report  # noqa: E402
import shapes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TMUX_SHAPES = ("small", "flat")


def options():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("BENCH_BUILD", "build"))
    parser.add_argument("--scratch", default=os.environ.get("BENCH_DIR"))
    parser.add_argument("--reps", type=int, default=int(os.environ.get("BENCH_REPS", "5")))
    parser.add_argument("--shapes", default=os.environ.get("BENCH_SHAPES", ",".join(s.name for s in shapes.SHAPES)))
    parser.add_argument("--no-tmux", action="store_true", default=os.environ.get("BENCH_TMUX", "1") == "0")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.scratch = os.path.abspath(args.scratch or os.path.join(args.build, "bench-scratch"))
    wanted = args.shapes.split(",")
    args.shapes = [s for s in shapes.SHAPES if s.name in wanted]
    if not args.shapes or args.reps < 1:
        parser.error("no shape chosen, or fewer than one repetition")
    return args


def first_line(command):
    try:
        return subprocess.run(command, capture_output=True, text=True).stdout.strip().splitlines()[0]
    except (OSError, IndexError):
        return "?"


def machine(scratch):
    cpu = "?"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    fs = first_line(["findmnt", "-n", "-o", "FSTYPE", "--target", scratch])
    return [f"date: {datetime.date.today().isoformat()}", f"machine: {os.cpu_count()} CPUs ({cpu}), "
            f"{platform.system()} {platform.release()}", f"scratch: {scratch} on {fs}"]


def build_plaincopy(scratch):
    binary = os.path.join(scratch, "plaincopy")
    source = os.path.join(HERE, "plaincopy.cpp")
    if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
        compiler = os.environ.get("CXX", "c++")
        subprocess.run([compiler, "-std=c++20", "-O2", "-Wall", "-Wextra", "-o", binary, source], check=True)
    return binary


def race(shape, home, lineup, args):
    """All repetitions of one shape; each contender's first run is checked
    against the source tree."""
    paths = contenders.Paths(os.path.join(args.scratch, "run"), home)
    timings = {c.name: [] for c in lineup}
    for rep in range(args.reps):
        turn = lineup[rep % len(lineup):] + lineup[:rep % len(lineup)]
        for contender in turn:
            contenders.fresh(paths)
            timings[contender.name].append(contender.run(paths))
            if rep == 0 and not contenders.same_tree(paths.src, paths.dest):
                raise RuntimeError(f"{contender.name} did not copy the tree of {shape.name} exactly")
        print(f"  {shape.name}: repetition {rep + 1} of {args.reps} done", flush=True)
    subprocess.run(["rm", "-rf", paths.run], check=True)
    return timings


def main():
    args = options()
    installer = os.path.join(args.build, "vlinstal")
    vlpack = os.path.join(args.build, "vlpack")
    for tool in (installer, vlpack, "/usr/bin/time"):
        if not os.access(tool, os.X_OK):
            sys.exit(f"bench: {tool} is missing (build first; /usr/bin/time is Debian's package time)")
    use_tmux = not args.no_tmux and shutil.which("tmux") is not None
    os.makedirs(args.scratch, exist_ok=True)
    plain = build_plaincopy(args.scratch)
    reference = [contenders.Installer(installer), contenders.Tar(), contenders.Cp(), contenders.PlainCopy(plain)]
    head = machine(args.scratch) + [f"repetitions: {args.reps}", ""]
    print("\n".join(head), flush=True)
    tables, all_timings = [], {}
    for shape in args.shapes:
        home = shapes.prepare(shape, args.scratch, vlpack)
        lineup = list(reference)
        if use_tmux and shape.name in TMUX_SHAPES:
            lineup.append(contenders.InstallerInTmux(installer))
        all_timings[shape.name] = race(shape, home, lineup, args)
        tables += report.shape_table(shape, all_timings[shape.name], [c.name for c in reference])
    verdicts = report.goals(all_timings, args.shapes, [c.name for c in reference], contenders.Installer.name)
    print("\n".join([""] + head + tables + verdicts))
    return 1 if any(v.startswith("MISS") for v in verdicts) else 0


if __name__ == "__main__":
    sys.exit(main())
