"""The goals' verdicts: one line each, starting with PASS, MISS or SKIP (a
goal that this run cannot judge). The verdicts take the medians; the
minima and the paired ratios stand beside them."""

import contenders as c
import images
import report

# The yardstick: the plain copy given the installer's own techniques. The
# installer's design can do no better than that, so it must do no worse.
SAME_TECHNIQUE = 1.0
# Ahead of every real way of copying the tree.
AHEAD_OF_COPIES = 0.95
COPIES = (c.TAR, c.CP, c.PLAIN, c.KERNEL)
# Well ahead of the plain copy on large files, where the techniques give
# that (on a disk that is fast enough they may not).
LARGE = {"big": 0.75, "single": 0.75}
MEMORY_KIB = 8 * 1024
REINSTALL_MEMORY_KIB = 16 * 1024
# From an image: read in place (FAT, ISO) about as fast as from a folder,
# and from every kind clearly faster than unpacking it first.
NEAR_FOLDER = 1.1
AHEAD_OF_UNPACKING = 0.8


def _line(passed, shape, text):
    return f"{'PASS' if passed else 'MISS'}  {shape.label}: {text}"


def _ratio_goal(shape, timings, name, against, goal, what):
    r = report.ratio(timings, name, against)
    return _line(r.median <= goal, shape, f"{name} at {r.median:.3f}× {what} (goal ≤ {goal}; by the minimum "
                 f"{r.minimum:.3f}×, paired {r.paired:.3f}×)")


def _memory_goal(shape, timings, name, goal):
    memory = report.peak(timings[name])
    return _line(memory < goal, shape, f"{name}'s peak RSS {memory} KiB (goal < {goal})")


def _copy_shape(shape, timings):
    best = report.fastest(timings, COPIES)
    lines = [_ratio_goal(shape, timings, c.INSTALLER, c.SAME, SAME_TECHNIQUE, "the same-technique copy"),
             _ratio_goal(shape, timings, c.INSTALLER, best, AHEAD_OF_COPIES, f"the fastest copy, {best}")]
    if shape.name in LARGE:
        goal = LARGE[shape.name]
        technique = report.ratio(timings, c.SAME, c.PLAIN).median
        if technique <= goal:
            lines.append(_ratio_goal(shape, timings, c.INSTALLER, c.PLAIN, goal, "the plain copy"))
        else:
            lines.append(f"SKIP  {shape.label}: ≤ {goal}× the plain copy: the same-technique copy itself is at "
                         f"{technique:.2f}× here, so the goal against it stands for this one")
    for name in (c.INSTALLER, c.IN_TMUX):
        if name in timings:
            lines.append(_memory_goal(shape, timings, name, MEMORY_KIB))
    if c.REINSTALL in timings:
        lines += [_ratio_goal(shape, timings, c.REINSTALL, c.SAME_AGAIN, SAME_TECHNIQUE, "the same-technique copy "
                              "over the same tree"),
                  _memory_goal(shape, timings, c.REINSTALL, REINSTALL_MEMORY_KIB)]
    return lines


def _image_shape(shape, timings, skipped):
    if skipped:
        return [f"SKIP  {shape.label}: {skipped}"]
    unpacking = shape.kind.unpacking
    lines = []
    if shape.kind.near_folder:
        lines.append(_ratio_goal(shape, timings, images.FROM_IMAGE, images.FROM_FOLDER, NEAR_FOLDER,
                                 "the install from the folder"))
    lines.append(_ratio_goal(shape, timings, images.FROM_IMAGE, unpacking, AHEAD_OF_UNPACKING,
                             f"unpacking first ({unpacking})"))
    return lines + [_memory_goal(shape, timings, images.FROM_IMAGE, MEMORY_KIB)]


def for_shape(shape, timings, skipped=None):
    """The goals of one shape; skipped: why the install from the image did
    not run, for an image shape."""
    if isinstance(shape, images.ImageShape):
        return _image_shape(shape, timings, skipped)
    return _copy_shape(shape, timings)


def across(all_timings, shapes):
    """The goals that compare shapes: one folder costs no more per file than
    200 folders (5 % allowed for the runs' own scatter)."""
    names = {shape.name: shape for shape in shapes}
    if "small" not in names or "flat" not in names:
        return []

    def per_file(name, contender):
        return report.median(all_timings[name][contender]) / names[name].files * 1e6

    mine = {n: per_file(n, c.INSTALLER) for n in ("small", "flat")}
    plain = {n: per_file(n, c.PLAIN) for n in ("small", "flat")}
    verdict = "PASS" if mine["flat"] <= mine["small"] * 1.05 else "MISS"
    return [f"{verdict}  one folder {mine['flat']:.1f} µs per file against {mine['small']:.1f} µs "
            f"in 200 folders (goal: no slower, 5 % for noise; the plain copy: {plain['flat']:.1f} "
            f"against {plain['small']:.1f} µs)"]
