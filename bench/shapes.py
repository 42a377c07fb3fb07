"""The four package shapes: their trees, built once and kept between runs.

Each shape lives in SCRATCH/<name>/: src/ (the tree), pkg/ (vlinstal.log and
setup.pak made by vlpack from src), tree.tar (an uncompressed tar of src's
contents). A stamp file tells a later run that all three are complete.
"""

import os
import subprocess
from dataclasses import dataclass

GIB = 1 << 30
MIB = 1 << 20


@dataclass(frozen=True)
class Shape:
    name: str
    label: str
    folders: int  # 0: the files lie in the tree's root
    files: int
    total: int  # bytes, spread evenly; the first files take the remainder

    def sizes(self):
        base, extra = divmod(self.total, self.files)
        return [base + (1 if i < extra else 0) for i in range(self.files)]

    def paths(self):
        """The files' paths relative to the tree, folder by folder."""
        if self.folders == 0:
            return [f"f{i:05d}.bin" for i in range(self.files)]
        per = -(-self.files // self.folders)
        return [f"d{i // per:03d}/f{i:05d}.bin" for i in range(self.files)]


SHAPES = [
    Shape("big", "1 GiB, 1,000 files in 20 folders", 20, 1000, GIB),
    Shape("small", "20,000 x 4 KiB in 200 folders", 200, 20000, 20000 * 4096),
    Shape("single", "one file of 200 MiB", 0, 1, 200 * MIB),
    Shape("flat", "20,000 x 4 KiB in one folder", 0, 20000, 20000 * 4096),
]


def _stamp(shape):
    return f"{shape}\n"


def _write_tree(shape, src):
    # Random bytes: nothing on the way can shortcut repeated contents.
    for path, size in zip(shape.paths(), shape.sizes()):
        full = os.path.join(src, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            for start in range(0, size, 16 * MIB):
                out.write(os.urandom(min(16 * MIB, size - start)))


def prepare(shape, scratch, vlpack):
    """Builds the shape's folder unless a complete one is there; returns it."""
    home = os.path.join(scratch, shape.name)
    stamp = os.path.join(home, "stamp")
    if os.path.exists(stamp) and open(stamp).read() == _stamp(shape):
        return home
    subprocess.run(["rm", "-rf", home], check=True)
    src, pkg = os.path.join(home, "src"), os.path.join(home, "pkg")
    os.makedirs(src)
    print(f"  generating {shape.label} ...", flush=True)
    _write_tree(shape, src)
    subprocess.run([vlpack, "build", src, pkg, "--title", f"Benchmark: {shape.label}"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["tar", "-cf", os.path.join(home, "tree.tar"), "-C", src, "."], check=True)
    with open(stamp, "w") as out:
        out.write(_stamp(shape))
    return home
