"""The package shapes: their trees, built once and kept between runs.

Each shape lives in SCRATCH/<name>/: src/ (the tree), pkg/ (vlinstal.log and
setup.pak made by vlpack from src), tree.tar (an uncompressed tar of src's
contents). A stamp file tells a later run that all three are complete.
"""

import os
import subprocess
from dataclasses import dataclass, replace

GIB = 1 << 30
MIB = 1 << 20
KIB = 1 << 10
# The files' bytes: random, so that nothing on the way can shortcut them,
# but drawn from 16 values, so that a deflated archive of them is about
# half their size, as with real programs and data.
_SIXTEEN = bytes(b"0123456789ABCDEF"[i % 16] for i in range(256))


def _size(count):
    for unit, name in ((GIB, "GiB"), (MIB, "MiB"), (KIB, "KiB")):
        if count >= unit and count % unit == 0:
            return f"{count // unit} {name}"
    return f"{count:,} bytes"


@dataclass(frozen=True)
class Shape:
    name: str
    folders: int  # 0: the files lie in the tree's root
    files: int
    total: int  # bytes, spread evenly; the first files take the remainder
    quick_files: int  # the quick mode's smaller tree: as many folders,
    quick_total: int  # fewer files and bytes

    @property
    def label(self):
        where = "one folder" if self.folders == 0 else f"{self.folders} folders"
        if self.files == 1:
            return f"one file of {_size(self.total)}"
        if self.total % self.files == 0 and self.total // self.files < MIB:
            return f"{self.files:,} x {_size(self.total // self.files)} in {where}"
        return f"{_size(self.total)}, {self.files:,} files in {where}"

    def quick(self):
        return replace(self, files=self.quick_files, total=self.quick_total)

    def sizes(self):
        base, extra = divmod(self.total, self.files)
        return [base + (1 if i < extra else 0) for i in range(self.files)]

    def paths(self):
        """The files' paths relative to the tree, folder by folder."""
        digits = max(5, len(str(self.files - 1)))
        if self.folders == 0:
            return [f"f{i:0{digits}d}.bin" for i in range(self.files)]
        per = -(-self.files // self.folders)
        return [f"d{i // per:03d}/f{i:0{digits}d}.bin" for i in range(self.files)]


SHAPES = [
    Shape("big", 20, 1000, GIB, 39, 40 * MIB),  # files that fill no whole page
    Shape("small", 200, 20000, 20000 * 4096, 1000, 1000 * 4096),
    Shape("single", 0, 1, 200 * MIB, 1, 16 * MIB),
    Shape("flat", 0, 20000, 20000 * 4096, 1000, 1000 * 4096),
    # The name tables' size against the number of names: about 10 s each.
    Shape("many", 200, 200000, 200000 * 4096, 2000, 2000 * 4096),
    Shape("manyflat", 0, 200000, 200000 * 4096, 2000, 2000 * 4096),
]


def _stamp(shape):
    return f"{shape} sixteen values\n"


def _write_tree(shape, src):
    for path, size in zip(shape.paths(), shape.sizes()):
        full = os.path.join(src, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            for start in range(0, size, 16 * MIB):
                out.write(os.urandom(min(16 * MIB, size - start)).translate(_SIXTEEN))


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
