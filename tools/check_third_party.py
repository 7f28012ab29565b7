#!/usr/bin/env python3
"""Checks that third_party/recastnavigation is upstream's code plus the patches listed beside it, and
nothing else: a copy of the vendored files with every patch of patches/ taken back out (`patch -R`,
no fuzz) must be, file for file, the blobs UPSTREAM names (git's blob hashes, so no copy of upstream
is needed to check), and the folder holds no file that UPSTREAM does not name besides README.md,
UPSTREAM and the patches. One line per fault; exit 1 on any.

    tools/check_third_party.py [FOLDER]     (default: third_party/recastnavigation)
"""

import hashlib
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
OWN_FILES = {"README.md", "UPSTREAM"}


def blob_hash(data):
    return hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()


def read_upstream(folder):
    """{path: blob hash} from UPSTREAM's `git ls-tree -r` lines."""
    blobs = {}
    for line in (folder / "UPSTREAM").read_text().splitlines():
        if line.startswith("#") or line.startswith("repository ") or line.startswith("commit ") or not line:
            continue
        meta, path = line.split("\t", 1)
        _mode, kind, sha = meta.split()
        if kind == "blob":
            blobs[path] = sha
    return blobs


def check(folder):
    faults = []
    blobs = read_upstream(folder)
    patches = sorted((folder / "patches").glob("*.patch"))
    present = {p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file()}
    allowed = set(blobs) | OWN_FILES | {p.relative_to(folder).as_posix() for p in patches}
    faults += [f"{folder.name}/{p}: not an upstream file, nor a patch or note of ours" for p in sorted(present - allowed)]
    faults += [f"{folder.name}/{p}: missing (UPSTREAM names it)" for p in sorted(set(blobs) - present)]
    with tempfile.TemporaryDirectory(prefix="fortfall-third-party-") as tmp:
        copy = pathlib.Path(tmp)
        for path in blobs:
            if (folder / path).is_file():
                (copy / path).parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(folder / path, copy / path)
        for patch in reversed(patches):
            done = subprocess.run(["patch", "-R", "-p1", "--fuzz=0", "--batch", "--no-backup-if-mismatch", "-s",
                                   "-d", str(copy), "-i", str(patch)], capture_output=True, text=True)
            if done.returncode != 0:
                faults.append(f"{patch.relative_to(folder.parent)}: does not come back out of the vendored files: "
                              + " ".join((done.stdout + done.stderr).split()))
        for path, sha in sorted(blobs.items()):
            if (copy / path).is_file() and blob_hash((copy / path).read_bytes()) != sha:
                faults.append(f"{folder.name}/{path}: differs from upstream's {sha[:12]} by more than the patches")
    return faults


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "third_party" / "recastnavigation"
    if shutil.which("patch") is None:
        print("check_third_party: the patch tool is missing (scripts/install-deps installs it)", file=sys.stderr)
        return 1
    faults = check(folder.resolve())
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"check_third_party: {folder.name} is upstream's {len(read_upstream(folder))} files plus "
              f"{len(list((folder / 'patches').glob('*.patch')))} patch(es)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
