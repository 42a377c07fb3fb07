"""Medians, ratios to the plain copy and to the fastest, peak memory, and the
goals' verdicts."""

import statistics

PLAIN = "plaincopy"
# The installer against the plain copy of the same run: level on small
# files, well ahead on large ones (its copy starts the disk's write-back
# behind it).
RATIO_GOALS = {"small": 1.0, "flat": 1.0, "big": 0.75, "single": 0.75}
MEMORY_GOAL_KIB = 8 * 1024


def median(results):
    return statistics.median(r.seconds for r in results)


def peak(results):
    return max(r.peak_kib for r in results)


def shape_table(shape, timings, reference):
    """Lines of one shape's table. reference: the contenders the fastest is
    chosen from (the tmux run is shown beside them, not raced)."""
    fastest = min(median(timings[name]) for name in reference)
    plain = median(timings[PLAIN])
    lines = [f"### {shape.label}", "",
             "| contender | median s | × plaincopy | × fastest | min s | max s | CPU s | peak RSS KiB | µs per file |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for name, results in timings.items():
        m = median(results)
        cpu = statistics.median(r.cpu_seconds for r in results)
        lines.append(f"| {name} | {m:.3f} | {m / plain:.2f} | {m / fastest:.2f} | {min(r.seconds for r in results):.3f} | "
                     f"{max(r.seconds for r in results):.3f} | {cpu:.2f} | {peak(results)} | "
                     f"{m / shape.files * 1e6:.1f} |")
    return lines + [""]


def goals(all_timings, shapes, reference, installer):
    """One line per goal, each starting with PASS or MISS."""
    lines = []
    for shape in shapes:
        timings = all_timings[shape.name]
        ratio = median(timings[installer]) / median(timings[PLAIN])
        goal = RATIO_GOALS[shape.name]
        lines.append(f"{'PASS' if ratio <= goal else 'MISS'}  {shape.label}: vlinstal at "
                     f"{ratio:.2f}× the plain copy (goal ≤ {goal})")
        memory = max(peak(results) for name, results in timings.items() if name.startswith(installer))
        lines.append(f"{'PASS' if memory < MEMORY_GOAL_KIB else 'MISS'}  {shape.label}: vlinstal's peak RSS "
                     f"{memory} KiB (goal < {MEMORY_GOAL_KIB})")
    names = {shape.name: shape for shape in shapes}
    if "small" in names and "flat" in names:
        per = {n: median(all_timings[n][installer]) / names[n].files * 1e6 for n in ("small", "flat")}
        # Within the runs' own scatter: a few per cent either way is the same cost.
        verdict = "PASS" if per["flat"] <= per["small"] * 1.05 else "MISS"
        plain = {n: median(all_timings[n][PLAIN]) / names[n].files * 1e6 for n in ("small", "flat")}
        lines.append(f"{verdict}  one folder {per['flat']:.1f} µs per file against {per['small']:.1f} µs "
                     f"in 200 folders (goal: no slower, 5 % for noise; the plain copy: {plain['flat']:.1f} "
                     f"against {plain['small']:.1f} µs)")
    return lines
