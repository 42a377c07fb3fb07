"""Medians and minima, ratios against the yardsticks, one table per shape.

A ratio is taken three ways: of the medians (what the verdicts use), of the
minima (each contender at its best: the plain copies of the largest shape
are bimodal on a disk whose flusher may or may not be busy when their final
flush comes), and paired (the median of the repetitions' own ratios: the
two contenders ran in the same repetition, seconds apart, so a change in
the machine's pace hits both)."""

import statistics
from dataclasses import dataclass


def median(results):
    return statistics.median(r.seconds for r in results)


def minimum(results):
    return min(r.seconds for r in results)


def peak(results):
    return max(r.peak_kib for r in results)


@dataclass
class Ratio:
    median: float
    minimum: float
    paired: float


def ratio(timings, name, against):
    mine, theirs = timings[name], timings[against]
    return Ratio(median(mine) / median(theirs), minimum(mine) / minimum(theirs),
                 statistics.median(a.seconds / b.seconds for a, b in zip(mine, theirs)))


def fastest(timings, among, by=median):
    """The contender of among that was fastest in this run."""
    return min((name for name in among if name in timings), key=lambda name: by(timings[name]))


def shape_table(shape, timings, yardsticks, notes=()):
    """Lines of one shape's table; yardsticks: (column title, contender) for
    each ratio column."""
    lines = [f"### {shape.label}", "",
             "| contender | median s | min s | max s | " + " | ".join(t for t, _ in yardsticks) +
             " | CPU s | peak RSS KiB | µs per file |",
             "|---|" + "---:|" * (len(yardsticks) + 6)]
    for name, results in timings.items():
        m = median(results)
        cpu = statistics.median(r.cpu_seconds for r in results)
        ratios = " | ".join(f"{m / median(timings[y]):.2f}" for _, y in yardsticks)
        lines.append(f"| {name} | {m:.3f} | {minimum(results):.3f} | {max(r.seconds for r in results):.3f} | "
                     f"{ratios} | {cpu:.2f} | {peak(results)} | {m / shape.files * 1e6:.1f} |")
    return lines + [""] + list(notes) + ([""] if notes else [])
