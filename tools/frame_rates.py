#!/usr/bin/env python3
"""Plays every level of every battle scene with the bot at 15, 30, 60 and 120 frames a second, as
tools/scenes/measure_levels.py plays it (a save whose LevelCount names the level, --until outcome), and
checks that each level plays out the same at every rate: the same outcome, game time, counters, sounds and
log. The game steps at 60 a second whatever the frame rate, so only the frame count may differ.

    tools/frame_rates.py --app build/dev/fortfall [--jobs N]
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import sqlite3
import subprocess
import sys
import tempfile

RATES = (15, 30, 60, 120)
SCENES = (1, 2, 3)
LEVELS = range(5)
# What the machine's speed or the run's folder decide, and the frame count, which is the point.
MACHINE_KEYS = ("frames", "wallSeconds", "startupMs", "frameWallMs", "crowdSeconds")


def _run(app, args, prefs):
    return subprocess.run([str(app), "--headless", "--prefs", str(prefs)] + args, capture_output=True, text=True,
                          env=dict(os.environ, SDL_AUDIODRIVER="dummy"), check=False)


def play(app, scene, level, fps):
    with tempfile.TemporaryDirectory(prefix="fortfall-rates-") as tmp:
        prefs = pathlib.Path(tmp) / "prefs.sqlite"
        report = pathlib.Path(tmp) / "report.json"
        _run(app, ["--scene", str(scene), "--seconds", "0.1"], prefs)
        with sqlite3.connect(prefs) as db:
            db.execute("INSERT OR REPLACE INTO prefs VALUES (?, 'int', ?)", ("LevelCount", level))
        done = _run(app, ["--scene", str(scene), "--until", "outcome", "--seconds", "200", "--autoplay", "--fps",
                          str(fps), "--report", str(report)], prefs)
        if done.returncode != 0 or not report.exists():
            raise RuntimeError(f"scene {scene} level {level} at {fps} fps: status {done.returncode}: {done.stderr}")
        r = json.loads(report.read_text())
        frames = r["frames"]
        for key in MACHINE_KEYS:
            r.pop(key, None)
        r["log"] = [line for line in r["log"] if not line.startswith("prefs:")]
        return frames, r


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True, type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=max(1, len(os.sched_getaffinity(0))))
    args = parser.parse_args()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {(s, l, f): pool.submit(play, args.app, s, l, f) for s in SCENES for l in LEVELS for f in RATES}
        results = {key: job.result() for key, job in jobs.items()}
    failures = 0
    for s in SCENES:
        for l in LEVELS:
            base = results[(s, l, 60)][1]
            cells = []
            for f in RATES:
                frames, r = results[(s, l, f)]
                same = r == base
                failures += not same or r["outcome"] != "win"
                cells.append(f"{f} fps {r['outcome']} {r['gameSeconds']:.2f} s in {frames} frames"
                             + ("" if same else " DIFFERS"))
            print(f"scene {s} level {l}: " + "; ".join(cells))
    print("every level the same win at every rate" if failures == 0 else f"{failures} plays differ or lose")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
