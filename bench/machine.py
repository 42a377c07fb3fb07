"""What the figures were measured on: the processor, the kernel, the file
system under the scratch folder and how the kernel writes dirty pages back
(with a long dirty expiry a copy writes almost nothing until its final
flush, and then its time depends on what the kernel's flusher is doing)."""

import datetime
import glob
import os
import platform
import subprocess


def _first_line(command):
    try:
        return subprocess.run(command, capture_output=True, text=True).stdout.strip().splitlines()[0]
    except (OSError, IndexError):
        return "?"


def _cpu():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "?"


def _memory_gib():
    with open("/proc/meminfo") as info:
        for line in info:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) / (1 << 20)
    return 0.0


def write_back():
    """The kernel's write-back settings, as `sysctl vm.dirty_*` shows them."""
    settings = []
    for path in sorted(glob.glob("/proc/sys/vm/dirty*")):
        with open(path) as value:
            settings.append(f"vm.{os.path.basename(path)} = {value.read().strip()}")
    return settings


def load():
    return " ".join(f"{v:.2f}" for v in os.getloadavg())


def describe(scratch):
    fs = _first_line(["findmnt", "-n", "-o", "SOURCE,FSTYPE,OPTIONS", "--target", scratch])
    return ([f"date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC",
             f"machine: {os.cpu_count()} CPUs ({_cpu()}), {_memory_gib():.1f} GiB, "
             f"{platform.system()} {platform.release()}",
             f"scratch: {scratch} on {fs}",
             f"load average at the start: {load()}",
             "write-back:"] + [f"  {line}" for line in write_back()])
