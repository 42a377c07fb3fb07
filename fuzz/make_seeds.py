#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/.

Run once when the seeds change; `scripts/fuzz merge` then folds what the
fuzzers found in with them. The images of the volume targets are made by
the tools people make them with (mtools, dosfstools, sfdisk, genisoimage,
zip, 7z, tar); a seed whose tool is missing is left out, with a word why. Each seed is a small, complete case: the sample
installation, scripts with a marker missing, a byte 26 in each section,
CR-only and LF-only line ends, 300-byte lines, and names that try to climb
out of the drives.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SEP = b"\n~~~~\n"
MARKERS = [b"[install info]", b"[install info end]", b"[installscript]",
           b"[installscript end]", b"[userscript begin]", b"[userscript end]"]


def script(lines, end=b"\r\n"):
    return end.join(lines) + end


def sample_lines(entries=None, user=None, info=None):
    info = info if info is not None else [b"datafile=setup.pak", b"installtitle=Example Product 2.0",
                                          b"totalbytes=150"]
    entries = entries if entries is not None else [b"create dir", b"bin", b"bin\\tool.exe", b"100",
                                                   b"readme.txt", b"50"]
    user = user if user is not None else [b"move:%installdir+readme.txt,c:\\docs;",
                                          b"addini:c:\\config\\setup.ini,path=%installdir;"]
    return ([b"any lines here are passed over", MARKERS[0], b"comment lines hold a #, like this one"] + info +
            [MARKERS[1], MARKERS[2]] + entries + [MARKERS[3], MARKERS[4]] + user + [MARKERS[5]])


PACK = bytes(range(256))[:100] + b"readme\r\n\x1a" + b"x" * 41
KEYS = b"C:\\EXAMPLE\r"


def whole_run_seeds():
    seeds = {}
    base = sample_lines()
    seeds["sample"] = script(base) + SEP + PACK + SEP + KEYS
    for i, marker in enumerate(MARKERS):
        lines = [line for line in base if line != marker]
        seeds[f"marker-missing-{i}"] = script(lines) + SEP + PACK + SEP + KEYS
    for i, marker in enumerate(MARKERS):
        at = base.index(marker) + 1
        lines = base[:at] + [b"\x1a"] + base[at:]
        seeds[f"eof-byte-after-{i}"] = script(lines) + SEP + PACK + SEP + KEYS
    seeds["cr-only"] = script(base, b"\r") + SEP + PACK + SEP + KEYS
    seeds["lf-only"] = script(base, b"\n") + SEP + PACK + SEP + KEYS
    seeds["only-eof-byte"] = b"\x1a" + SEP + SEP + KEYS
    long_line = b"installtitle=" + b"T" * 287
    seeds["long-title-line"] = script(sample_lines(info=[b"datafile=setup.pak", long_line])) + SEP + PACK + SEP + KEYS
    seeds["long-entry-name"] = script(sample_lines(entries=[b"n" * 300, b"10"])) + SEP + PACK + SEP + KEYS
    seeds["short-pack"] = script(base) + SEP + PACK[:60] + SEP + KEYS
    seeds["esc-in-box"] = script(base) + SEP + PACK + SEP + b"C:\\X\x1b"
    seeds["keys-end-in-box"] = script(base) + SEP + PACK + SEP + b"C:\\X"
    seeds["root-install"] = script(base) + SEP + PACK + SEP + b"C:\\\r"
    seeds["drive-d"] = script(base) + SEP + PACK + SEP + b"D:\\A\\B\\C\\D\r"
    seeds["editing-keys"] = script(base) + SEP + PACK + SEP + b"C:\\ABX\x08\x7f\x1b[D\x1b[C\x1b[H\x1b[3~Q\r"
    seeds["pack-from-input"] = (script(sample_lines(info=[b"totalbytes=4"], entries=[b"a.txt", b"4"])) + SEP + SEP +
                                b"C:\\IN\rdata")
    seeds["hex-and-signs"] = (script(sample_lines(entries=[b"a", b"  $10 bytes", b"b", b"-5", b"c", b"\r\n\r\n 7"]))
                              + SEP + PACK + SEP + KEYS)
    seeds["bad-size"] = script(sample_lines(entries=[b"a", b"12x"])) + SEP + PACK + SEP + KEYS
    climbs = [b"..\\..\\..\\x", b"C:\\..\\..\\x", b"link\\x", b"abslink\\x", b"\\..\\outside\\y",
              b"link\\secret.txt", b"D:..\\z"]
    entries = []
    for name in climbs:
        entries += [b"create dir", name + b"d", name, b"3"]
    seeds["climb-entries"] = script(sample_lines(entries=entries)) + SEP + b"abc" * 10 + SEP + KEYS
    seeds["climb-root-entries"] = script(sample_lines(entries=entries)) + SEP + b"abc" * 10 + SEP + b"C:\\\r"
    user = [b"move:link\\secret.txt,c:\\docs;", b"move:abslink\\secret.txt,c:\\;",
            b"move:%installdir+readme.txt,link;", b"move:%installdir+readme.txt,..\\..\\outside;",
            b"move:c:\\config\\setup.ini,link\\sub;",
            b"addini:link\\sub\\setup.ini,x=1;", b"addini:c:\\..\\..\\outside\\secret.txt,y=2;",
            b"addini:abslink\\secret.txt,%installdir+z;", b"addini:,to the screen;"]
    seeds["climb-user-script"] = script(sample_lines(user=user)) + SEP + PACK + SEP + KEYS
    seeds["climb-datafile"] = (script(sample_lines(info=[b"datafile=link\\secret.txt", b"totalbytes=8"],
                                                   entries=[b"copy.txt", b"8"])) + SEP + SEP + KEYS)
    seeds["climb-install-dir"] = script(base) + SEP + PACK + SEP + b"link\\NEW\r"
    seeds["climb-install-dir-up"] = script(base) + SEP + PACK + SEP + b"..\\..\\..\\NEW\r"
    seeds["devices"] = (script(sample_lines(info=[b"datafile=NUL"], entries=[b"CON", b"4", b"nul.txt", b"3"],
                                            user=[b"addini:PRN,x;", b"move:NUL,c:\\d;"])) + SEP + SEP + KEYS)
    seeds["reinstall"] = script(sample_lines(entries=[b"create dir", b"docs", b"docs\\a", b"2"])) + SEP + b"ab" + SEP + b"C:\\\r"
    return seeds


def script_reading_seeds(whole):
    seeds = {}
    ops_sets = [bytes([0, 0, 0, 1]), bytes([2, 7, 12, 17, 22, 27]), bytes([1, 3, 1, 4, 0, 1]),
                bytes([2, 0, 4, 1, 3, 0, 4]), bytes([])]
    for index, (name, data) in enumerate(sorted(whole.items())):
        text = data.split(SEP)[0]
        ops = ops_sets[index % len(ops_sets)]
        seeds[name] = bytes([len(ops)]) + ops + text
    lines300 = b"a" * 300 + b"\r\n" + b"b" * 300 + b"\r" + b"[install info]\r\n"
    seeds["300-byte-lines"] = bytes([3, 0, 0, 0]) + lines300
    numbers = b"\r\n".join([b"123", b" 123", b"123 ", b"$FF", b"-$10", b"2147483648", b"-2147483648", b"",
                            b"$FFFFFFFF", b"$100000000", b"$000000001", b"+", b"$", b"1024 bytes", b"\t5",
                            b"12x", b"9" * 40])
    seeds["numbers-by-line"] = bytes([16] + [0, 4] * 8) + numbers
    seeds["numbers-by-token"] = bytes([12] + [1, 3] * 6) + numbers
    seeds["lf-in-line"] = bytes([2, 0, 0]) + b"a\nb\r\n\nc\r\r\n\x1a"
    return seeds


def check_seeds(whole):
    # The same packages, the destination typed as vlpack check takes it, and
    # the install-info lines that check judges apart from the installer.
    seeds = {}
    for name, data in whole.items():
        parts = data.split(SEP)
        keys = parts[2].rstrip(b"\r") if len(parts) > 2 else b""
        seeds[name] = SEP.join(parts[:2] + [keys])
    infos = {
        "title-with-total": [b"totalbytes=150", b"installtitle=Demo totalbytes=2", b"datafile=setup.pak"],
        "title-over-frame": [b"datafile=setup.pak", b"installtitle=" + b"T" * 59, b"totalbytes=150"],
        "keys-in-comment": [b"datafile=setup.pak #", b"totalbytes=150", b"# [install info end]"],
        "end-in-total": [b"datafile=setup.pak", b"totalbytes=150 [install info end]"],
    }
    for name, info in infos.items():
        seeds[name] = script(sample_lines(info=info)) + SEP + PACK + SEP + b"C:\\EXAMPLE"
    seeds["pack-longer"] = script(sample_lines()) + SEP + PACK + b"old bytes" + SEP + b"D:\\GAMES\\NEW"
    seeds["long-names"] = (script(sample_lines(entries=[b"create dir", b"Program Files", b"Program Files\\read me.text",
                                                        b"150"])) + SEP + PACK + SEP + b"C:\\" + b"L" * 37)
    return seeds


def run(*command, cwd=None, stdin=None):
    subprocess.run(command, cwd=cwd, input=stdin, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def sample_tree(root):
    """A package's kind of tree: the script, a pack, a folder with a file."""
    os.makedirs(os.path.join(root, "SUB"))
    with open(os.path.join(root, "VLINSTAL.LOG"), "wb") as out:
        out.write(script(sample_lines()))
    with open(os.path.join(root, "SETUP.PAK"), "wb") as out:
        out.write(PACK * 8)
    with open(os.path.join(root, "SUB", "Read Me.txt"), "wb") as out:
        out.write(b"read me\r\n")


def fat_seeds(work):
    seeds = {}
    image = os.path.join(work, "fat12.img")
    run("mkfs.fat", "-C", image, "40", "-f", "2", "-r", "32", "-s", "1")
    tree = os.path.join(work, "tree")
    sample_tree(tree)
    target = "-i" + image
    run("mcopy", target, "-s", os.path.join(tree, "SUB"), "::/")
    # A file written between two others, one of which is then deleted, and
    # one larger than the hole it leaves: its clusters come in two runs.
    run("mcopy", target, os.path.join(tree, "SETUP.PAK"), "::/A.PAK")
    run("mcopy", target, os.path.join(tree, "VLINSTAL.LOG"), "::/vlinstal.log")
    run("mdel", target, "::/A.PAK")
    run("mcopy", target, os.path.join(tree, "SETUP.PAK"), "::/SETUP.PAK")
    run("mcopy", target, os.path.join(tree, "SETUP.PAK"), "::/SETUP2.PAK")
    run("mlabel", target, "::PACKAGE")
    with open(image, "rb") as data:
        seeds["fat12-tree"] = data.read()
    # The same volume behind a master boot record, its partition at sector 1.
    disk = os.path.join(work, "disk.img")
    with open(disk, "wb") as out:
        out.write(b"\0" * 512 + seeds["fat12-tree"])
    run("sfdisk", "-q", disk, stdin=b"label: dos\nstart=1, size=80, type=1\n")
    with open(disk, "rb") as data:
        seeds["fat12-disk"] = data.read()
    return seeds


def archive_seeds(work):
    seeds = {}
    tree = os.path.join(work, "tree")
    sample_tree(tree)
    makers = {
        "zip": ["zip", "-q", "-r", "../a.zip", "."],
        "7z-solid": ["7z", "a", "-bd", "-ms=on", "../a.7z", "."],
        "tar": ["tar", "-cf", "../a.tar", "."],
        "tar-gz": ["tar", "-czf", "../a.tgz", "."],
        "iso": ["genisoimage", "-quiet", "-no-pad", "-o", "../a.iso", "."],
    }
    for name, command in makers.items():
        if shutil.which(command[0]) is None:
            print(f"make_seeds: {command[0]} is missing: no {name} seed", file=sys.stderr)
            continue
        run(*command, cwd=tree)
        with open(os.path.join(work, command[-2].replace("../", "")), "rb") as data:
            seeds[name] = data.read()
    return seeds


def volume_seeds(maker):
    with tempfile.TemporaryDirectory() as work:
        try:
            return maker(work)
        except (OSError, subprocess.CalledProcessError) as failure:
            print(f"make_seeds: {maker.__name__} left out: {failure}", file=sys.stderr)
            return {}


def drive_differential_seeds():
    # The steps are read from bytes (fuzz/drive_steps.h): one for the
    # operation, one for the open file, then its names or bytes. These walk
    # every operation with names from all over the vocabulary; the fuzzer
    # finds the rest.
    seeds = {"counting": bytes(range(256))}
    for op in range(12):
        seeds[f"op-{op}"] = bytes([op, 1, op * 5 % 6, 2, op * 7, op * 11, 4, 3, 2, 40 - op] * 3)
    seeds["make-enter-write"] = bytes([0, 0, 0, 0, 26, 1, 0, 0, 0, 27, 2, 1, 0, 0, 24, 5, 1, 3, 8, 1])
    return seeds


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed-" + name), "wb") as out:
            out.write(data)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    whole = whole_run_seeds()
    write(os.path.join(root, "whole_run"), whole)
    write(os.path.join(root, "script_reading"), script_reading_seeds(whole))
    write(os.path.join(root, "check"), check_seeds(whole))
    write(os.path.join(root, "fat_volume"), volume_seeds(fat_seeds))
    write(os.path.join(root, "archive_volume"), volume_seeds(archive_seeds))
    write(os.path.join(root, "drive_differential"), drive_differential_seeds())
    return 0


if __name__ == "__main__":
    sys.exit(main())
