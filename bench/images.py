"""A package on the media it was shipped on: a FAT32 disk image, an ISO 9660
image, a ZIP stored or deflated, each made by the tool people make them
with, with the package's files in its root. Three ways of installing from
it: straight from the image (`--from IMAGE`), the user's way without that
(unpack with the standard tool into a folder, then install from there), and
from the package folder itself.

The images live beside the package they hold (SCRATCH/<shape>/images/) and
are made once; the tree's own stamp covers them, since a new tree removes
the shape's folder.
"""

import os
import shlex
import shutil
import subprocess
from dataclasses import dataclass

import contenders
import shapes

FROM_IMAGE = "vlinstal --from image"
FROM_FOLDER = "vlinstal from the folder"
NO_IMAGES = "skipped: the installer reads no images"
# The partition of the disk image starts at 1 MiB, as partitioning tools
# place the first one.
_PARTITION = 1 << 20


# What the image shapes run, and the Debian package each tool comes from.
TOOLS = {"sfdisk": "fdisk", "mkfs.fat": "dosfstools", "mcopy": "mtools", "genisoimage": "genisoimage",
         "bsdtar": "libarchive-tools", "zip": "zip", "unzip": "unzip"}


def _tool(name):
    """The tool's path: some live in sbin, which a user's PATH may lack."""
    return shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin") or name


def missing_tools():
    return [f"{tool} (Debian's package {package})" for tool, package in TOOLS.items()
            if not os.path.isabs(_tool(tool))]


def _package_bytes(pkg):
    return sum(os.path.getsize(os.path.join(pkg, name)) for name in os.listdir(pkg))


def _files(pkg):
    return sorted(os.path.join(pkg, name) for name in os.listdir(pkg))


def _make_fat(pkg, image):
    # Room for the files and FAT32's own tables; FAT32 wants at least 65,525
    # clusters, which 64 MiB gives.
    content = _package_bytes(pkg)
    volume = max(64 << 20, -(-(content + content // 32 + (8 << 20)) // (1 << 20)) << 20)
    with open(image, "wb") as out:
        out.truncate(_PARTITION + volume)
    subprocess.run([_tool("sfdisk"), "-q", image], input=f"start={_PARTITION // 512}, type=c\n", text=True,
                   check=True)
    subprocess.run([_tool("mkfs.fat"), "-F", "32", f"--offset={_PARTITION // 512}", "-n", "VLBENCH", image,
                    str(volume // 1024)], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["mcopy", "-i", f"{image}@@{_PARTITION}"] + _files(pkg) + ["::/"], check=True)


def _make_iso(pkg, image):
    # The primary volume descriptor's names only, as a DOS drive sees them.
    subprocess.run(["genisoimage", "-quiet", "-V", "VLBENCH", "-o", image, pkg], check=True)


def _make_zip(level):
    def make(pkg, image):
        subprocess.run(["zip", "-q", f"-{level}", "-j", image] + _files(pkg), check=True)
    return make


def _mcopy(image, folder):
    return ["mcopy", "-s", "-i", f"{image}@@{_PARTITION}", "::*", folder + "/"]


def _bsdtar(image, folder):
    return ["bsdtar", "-xf", image, "-C", folder]


def _unzip(image, folder):
    return ["unzip", "-q", image, "-d", folder]


@dataclass(frozen=True)
class Kind:
    name: str
    label: str
    file: str
    make: object  # (package folder, image path): makes the image
    tool: str  # the standard tool that unpacks it, as the contender's name shows it
    unpack: object  # (image, folder): the command line that unpacks the image into the folder
    near_folder: bool  # read in place: no slower than a folder, give or take 10 %

    @property
    def unpacking(self):
        """The name of the contender that unpacks first."""
        return f"{self.tool}, then vlinstal"


KINDS = [
    Kind("fat", "a FAT32 disk image", "pkg.img", _make_fat, "mcopy -s", _mcopy, True),
    Kind("iso", "an ISO 9660 image", "pkg.iso", _make_iso, "bsdtar -x", _bsdtar, True),
    Kind("zip", "a stored ZIP", "pkg.zip", _make_zip(0), "unzip", _unzip, False),
    Kind("zip-deflated", "a deflated ZIP", "pkg-deflated.zip", _make_zip(6), "unzip", _unzip, False),
]
BASES = ("big", "small")


@dataclass(frozen=True)
class ImageShape:
    base: shapes.Shape
    kind: Kind

    @property
    def name(self):
        return f"{self.base.name}.{self.kind.name}"

    @property
    def label(self):
        return f"{self.base.label}, on {self.kind.label}"

    @property
    def files(self):
        return self.base.files

    def quick(self):
        return ImageShape(self.base.quick(), self.kind)


def image_shapes():
    by_name = {s.name: s for s in shapes.SHAPES}
    return [ImageShape(by_name[base], kind) for base in BASES for kind in KINDS]


def prepare(shape, scratch, vlpack):
    """The base shape's folder, with this kind's image of its package made
    unless it is there; returns (the folder, the image)."""
    home = shapes.prepare(shape.base, scratch, vlpack)
    image = os.path.join(home, "images", shape.kind.file)
    if not os.path.exists(image):
        print(f"  making {shape.kind.label} of {shape.base.label} ...", flush=True)
        os.makedirs(os.path.dirname(image), exist_ok=True)
        partial = image + ".part"
        subprocess.run(["rm", "-f", partial], check=True)
        shape.kind.make(os.path.join(home, "pkg"), partial)
        os.rename(partial, image)
    return home, image


class FromImage(contenders.Contender):
    name = FROM_IMAGE

    def __init__(self, binary, image):
        self.binary, self.image = binary, image

    def inputs(self, paths):
        return [self.image]

    def run(self, paths):
        return contenders.install([self.binary, "--from", self.image], paths, f"C={paths.drive}", paths.run)


class UnpackThenInstall(contenders.Contender):
    """Unpacked into a folder beside the drive, then installed from there:
    the time of both, the peak memory of the larger."""

    def __init__(self, binary, kind, image):
        self.binary, self.kind, self.image = binary, kind, image
        self.name = kind.unpacking

    def inputs(self, paths):
        return [self.image]

    def run(self, paths):
        folder = os.path.join(paths.run, "unpacked")
        unpack = " ".join(shlex.quote(word) for word in self.kind.unpack(self.image, folder))
        script = (f"mkdir {shlex.quote(folder)} && {unpack} < /dev/null > /dev/null && "
                  f"cd {shlex.quote(folder)} && exec {shlex.quote(self.binary)}")
        return contenders.install(["sh", "-c", script], paths, f"C={paths.drive};D={folder}", paths.run)


class FromFolder(contenders.Installer):
    name = FROM_FOLDER


def unsupported(kind, installer, vlpack, scratch):
    """None when the installer installs a tiny package from this kind of
    image; otherwise why the image shapes of this kind go without it."""
    home = os.path.join(scratch, "probe")
    subprocess.run(["rm", "-rf", home], check=True)
    src, pkg = os.path.join(home, "src"), os.path.join(home, "pkg")
    os.makedirs(src)
    with open(os.path.join(src, "PROBE.TXT"), "wb") as out:
        out.write(b"probe\r\n")
    subprocess.run([vlpack, "build", src, pkg, "--title", "Probe"], check=True, stdout=subprocess.DEVNULL)
    image = os.path.join(home, kind.file)
    kind.make(pkg, image)
    paths = contenders.Paths(os.path.join(home, "run"), home)
    contenders.fresh(paths)
    done = subprocess.run([installer, "--from", image], cwd=paths.run, input=contenders.KEYS,
                          capture_output=True, env=dict(os.environ, VLINSTAL_DRIVES=f"C={paths.drive}"))
    answer = done.stderr.decode(errors="replace").strip().splitlines()
    works = done.returncode == 0 and os.path.isdir(paths.dest) and contenders.same_tree(src, paths.dest)
    subprocess.run(["rm", "-rf", home], check=True)
    if works:
        return None
    return f"{NO_IMAGES} of this kind (it answered exit {done.returncode}" + \
        (f": {answer[0]})" if answer else ")")
