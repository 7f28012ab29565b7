#!/usr/bin/env python3
"""Generates the game's scene data in assets/scenes/: the manifest, the shared template files and every
scene. The output is deterministic; the generated files are committed and this script is how they change.

    tools/scenes/build_scenes.py            write the files
    tools/scenes/build_scenes.py --check    report files that differ from what the script makes (exit 1)
"""

import argparse
import pathlib
import sys

# The generator's modules sit beside it; leave no compiled copies in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from battle import battle_scene  # noqa: E402
from consent import consent_scene  # noqa: E402
from devscenes import crowd_test_scene, test_menu_scene  # noqa: E402
from home import home_scene  # noqa: E402
from palette import shared_file  # noqa: E402
from scenelib import dumps  # noqa: E402
from templates import (battle_managers_file, battlefield_file, cannons_file, effects_file, physics_file,  # noqa: E402
                       ui_file, units_file)

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "scenes"

# Build index = position in the manifest.
SCENES = [
    ("Home", "home.json", home_scene),
    ("Battle0", "battle0.json", lambda: battle_scene(0)),
    ("Battle1", "battle1.json", lambda: battle_scene(1)),
    ("Battle2", "battle2.json", lambda: battle_scene(2)),
    ("TestMenu", "testmenu.json", test_menu_scene),
    ("CrowdTest", "crowdtest.json", crowd_test_scene),
    # The first scene of a normal start; last, so that the other build indices stay as they are.
    ("Consent", "consent.json", consent_scene),
]

SHARED = [
    ("shared/physics.json", physics_file),
    ("shared/materials.json", shared_file),
    ("shared/units.json", units_file),
    ("shared/cannons.json", cannons_file),
    ("shared/battlefield.json", battlefield_file),
    ("shared/effects.json", effects_file),
    ("shared/ui.json", ui_file),
    ("shared/managers.json", battle_managers_file),
]


def generated():
    files = {"scenes.json": {"scenes": [{"name": name, "file": file} for name, file, _ in SCENES]}}
    for path, make in SHARED:
        files[path] = make()
    for _, file, make in SCENES:
        files[file] = make()
    return {path: dumps(data) for path, data in files.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only report files that are out of date")
    parser.add_argument("--out", type=pathlib.Path, default=OUT, help="folder to write (default: assets/scenes)")
    args = parser.parse_args()
    files = generated()
    stale = []
    for path, text in files.items():
        target = args.out / path
        current = target.read_text(encoding="utf-8") if target.exists() else None
        if current == text:
            continue
        stale.append(path)
        if not args.check:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text, encoding="utf-8")
    # The folder holds only what this script makes: a scene file it no longer makes would still load.
    leftovers = sorted(str(p.relative_to(args.out)) for p in args.out.rglob("*.json")
                       if str(p.relative_to(args.out)) not in files) if args.out.exists() else []
    if args.check:
        for path in stale:
            print(f"out of date: {args.out / path}")
        for path in leftovers:
            print(f"not made by this script: {args.out / path}")
        return 1 if stale or leftovers else 0
    for path in leftovers:
        (args.out / path).unlink()
        print(f"removed {args.out / path}")
    print(f"wrote {len(stale)} file(s) to {args.out}" if stale else f"{args.out} is up to date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
