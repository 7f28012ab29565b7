#!/usr/bin/env python3
"""Plays every level of every battle scene headless, once with the autoplay bot and once with nobody at
the controls, plays the whole road from a fresh save (the bot taking the multiplier, shopping and building
the home castle), and writes docs/levels.md: the level design with the measured results.

    tools/scenes/measure_levels.py --app build/dev/fortfall            print the results
    tools/scenes/measure_levels.py --app build/dev/fortfall --doc      also write docs/levels.md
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

# The generator's modules sit beside it; leave no compiled copies in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from battle import CASTLE_AFTER, FIRST_CANNON_Z, STAGE_PITCH, WALL_FROM, WALL_TO, stage_z  # noqa: E402
from levels import POWER_SCALE, SPAWN_DELAY, layouts  # noqa: E402
from palette import BIOME_NAMES  # noqa: E402
from templates import ENEMY_SPEEDS  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
LIMIT_SECONDS = 200


def _run(app, args, prefs):
    # An argument vector, never a shell: paths go to the game as they are.
    return subprocess.run([str(app), "--headless", "--prefs", str(prefs)] + args, capture_output=True, text=True,
                          env=dict(os.environ, SDL_AUDIODRIVER="dummy"), check=False)


def play(app, scene, level, bot):
    """One level from a save that has reached it; the report of the run."""
    with tempfile.TemporaryDirectory(prefix="fortfall-levels-") as tmp:
        prefs = pathlib.Path(tmp) / "prefs.sqlite"
        report = pathlib.Path(tmp) / "report.json"
        # A first short run makes the save file and its table.
        _run(app, ["--scene", str(scene), "--seconds", "0.1"], prefs)
        with sqlite3.connect(prefs) as db:
            db.execute("INSERT OR REPLACE INTO prefs VALUES (?, 'int', ?)", ("LevelCount", level))
        args = ["--scene", str(scene), "--until", "outcome", "--seconds", str(LIMIT_SECONDS), "--report", str(report)]
        if bot:
            args.append("--autoplay")
        done = _run(app, args, prefs)
        if done.returncode != 0 or not report.exists():
            raise RuntimeError(f"scene {scene} level {level}: the game stopped with {done.returncode}: {done.stderr}")
        result = json.loads(report.read_text())
        result["stderr"] = done.stderr.strip()
        return result


def in_a_row(app, seconds=240):
    """A fresh save, the bot at the controls, the home scene in between: how far it gets."""
    with tempfile.TemporaryDirectory(prefix="fortfall-levels-") as tmp:
        prefs = pathlib.Path(tmp) / "prefs.sqlite"
        report = pathlib.Path(tmp) / "report.json"
        _run(app, ["--scene", "1", "--autoplay", "--seconds", str(seconds), "--report", str(report)], prefs)
        result = json.loads(report.read_text())
        wins = sum(1 for line in result["log"] if line == "Level updated")
        fails = sum(1 for line in result["log"] if line == "Faileddd")
        return wins, fails, result["prefs"].get("LevelCount", 0)


ROAD_LEVELS = 16
ROAD_FLAGS = ["--autoplay", "--autoplay-multiplier", "--autoplay-shop", "--autoplay-fill"]


def road_after(app, wins):
    """A fresh save played from the home scene until `wins` levels have finished: the store at that win
    panel (the castle fill for that win's diamonds is still to come)."""
    with tempfile.TemporaryDirectory(prefix="fortfall-road-") as tmp:
        prefs = pathlib.Path(tmp) / "prefs.sqlite"
        report = pathlib.Path(tmp) / "report.json"
        done = _run(app, ["--scene", "0", "--seed", "1", "--levels", str(wins), "--seconds", "6000", "--report",
                          str(report)] + ROAD_FLAGS, prefs)
        if done.returncode != 0 or not report.exists():
            raise RuntimeError(f"road after {wins} levels: the game stopped with {done.returncode}: {done.stderr}")
        result = json.loads(report.read_text())
        p = result["prefs"]
        return {"outcome": result["outcome"], "castles": [p.get(f"Castle{b}", 0) for b in range(3)],
                "biome": p.get("Biome", 0), "coins": p.get("TotalCoin", 0), "diamonds": p.get("TotalDiamond", 0),
                "items": [s["item"][len("Shop"):] for s in result["shop"]],
                "factors": [m["factor"] for m in result["multiplier"]]}


def measure(app):
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for biome in range(len(BIOME_NAMES)):
            for level in range(5):
                for bot in (True, False):
                    jobs[(biome, level, bot)] = pool.submit(play, app, biome + 1, level, bot)
        row = pool.submit(in_a_row, app)
        road = [pool.submit(road_after, app, n) for n in range(1, ROAD_LEVELS + 1)]
        results = {key: job.result() for key, job in jobs.items()}
        return results, row.result(), [job.result() for job in road]


def _outcome(r):
    return f"{r['outcome']} at {r['gameSeconds']:.1f} s"


def _stage_lines(stage, k):
    z = stage_z(k)
    forts = ", ".join(f"{p} (x {x:+g}, {e}/wave)" for x, _d, p, e in stage["forts"])
    gates = ", ".join(f"X{v} (x {x:+g}, {d:g} m)" for x, d, v in stage["gates"])
    extra = []
    if stage.get("portal"):
        x, d, ex, ed = stage["portal"]
        extra.append(f"portal at x {x:+g}, {d:g} m to x {ex:+g}, {ed:g} m")
    if stage.get("boulders"):
        extra.append("boulders at " + ", ".join(f"x {x:+g}, {d:g} m" for x, d in stage["boulders"]))
    extra.append(f"passage at x {stage['gap']:+g}")
    return f"stage {k} (cannon at z {z}): forts {forts}; gates {gates}; " + "; ".join(extra)


def _road_lines(road):
    out = ["## The road: coins, the shop and the home castles", "",
           "The bot from a fresh save, starting at home: it takes the win panel's multiplier, buys the cheapest "
           "item its coins cover and spends every diamond on the home castle at each visit home "
           f"(`{' '.join(ROAD_FLAGS)}`, seed 1). Each row is the save at the win panel of that level, before "
           "that win's diamonds are spent.", "",
           "- A home castle and its biome's level castle share their object name (`Castle0`..`Castle2`), so the "
           "part the battles storm is the part being built at home: the battle wears it down (its damage is stored "
           "under the castle's name and the part's index) and may take it; a taken part stays hidden in later "
           "battles, and once home has built it the next battle storms the next part. A level castle taken whole "
           "opens the next item of each shop list; only the home castle's fifth part moves the road on.",
           "- Castle prices: each part's fill value (`tools/scenes/castles.py`) is priced so a castle costs about "
           "one and a half passes through its biome's five levels; later biomes cost 5 % and 10 % more.",
           "- Completing the last castle keeps the last biome for good (the end of the road).", "",
           "| Won | Castles built (parts) | Biome | Coins | Diamonds | Items bought | This win's multiplier |",
           "| --- | --- | --- | --- | --- | --- | --- |"]
    for n, r in enumerate(road, start=1):
        out.append(f"| {n} ({r['outcome']}) | {' / '.join(str(c) for c in r['castles'])} | {r['biome']} | "
                   f"{r['coins']:g} | {r['diamonds']} | {', '.join(r['items']) or '-'} | "
                   f"{'x' + str(r['factors'][-1]) if r['factors'] else '-'} |")
    done = [next((n for n, r in enumerate(road, start=1) if r["castles"][b] >= 5 and r["outcome"] == "win"), None)
            for b in range(3)]
    out += ["", "Castles finished by the visit home after won level: " +
            ", ".join(f"castle {b} after {d - 1}" if d else f"castle {b} not within {len(road)}"
                      for b, d in enumerate(done)) + ".", ""]
    return out


def document(results, row, road):
    out = ["# Levels", "",
           "Made by `tools/scenes/build_scenes.py` from the tables in `tools/scenes/levels.py`; the results below "
           "are measured by `tools/scenes/measure_levels.py` (headless, 60 frames a second, the autoplay bot or "
           "no input, from a save whose LevelCount names the level). A time is game seconds from the scene's "
           "load to one second after the win or fail panel showed; it includes the 6.6 s castle countdown. "
           "Forts are listed as power (x position, enemies per wave); gates as value (x, metres in front of the "
           "stage's cannon).", "",
           "## The field", "",
           f"- The lane runs along +z, 12 m wide (x from -6 to 6). Stage k's cannon stands at z = {FIRST_CANNON_Z} + "
           f"{STAGE_PITCH} k in every layout, so one stage camera per stage index serves all five layouts; a stage's "
           "`cannonPos` is the next stage's cannon position.",
           "- A stage: multiplier gates 7-15 m in front of the cannon, a rampart across the lane from "
           f"{WALL_FROM} to {WALL_TO} m with one passage 2.6 m wide, then the spawn forts 33-37 m out. Agents "
           "walk up the passage and every enemy walks down it, so the crowd always meets the waves; the rampart is "
           "the stage's obstacles and opens when the stage is cleared.",
           f"- The level castle stands {CASTLE_AFTER} m beyond the last stage's cannon. There is one castle per "
           "scene; each layout object carries an animator whose looping clip holds the castle (with its win camera, "
           "nav destination and confetti) at that layout's end while the layout is shown.",
           "- The castle's five parts are walls of colliders one behind the other across the lane, so an agent "
           "strikes the first standing part once. A part takes 200 blows (the game reads the current part's "
           "damage from the save with that default), which the blows of several levels add up to.",
           "- Enemies walk at 2.3 / 2.45 / 2.6 m/s in biomes 0 / 1 / 2, every "
           f"{SPAWN_DELAY[0]} / {SPAWN_DELAY[1]} / {SPAWN_DELAY[2]} s from every standing fort of the stage; fort "
           f"power is scaled by {POWER_SCALE[0]:g} / {POWER_SCALE[1]:g} / {POWER_SCALE[2]:g}.", ""]
    for biome, name in enumerate(BIOME_NAMES):
        out += [f"## Biome {biome}: {name} (build index {biome + 1})", "",
                f"Enemy speed {ENEMY_SPEEDS[biome]} m/s, a wave every {SPAWN_DELAY[biome]} s.", "",
                "| Level | Stages | Forts | Fort power | Bot | No input |", "| --- | --- | --- | --- | --- | --- |"]
        for level, stages in enumerate(layouts(biome)):
            powers = " / ".join("+".join(str(p) for _x, _d, p, _e in s["forts"]) for s in stages)
            out.append(f"| {level} | {len(stages)} | {sum(len(s['forts']) for s in stages)} | {powers} | "
                       f"{_outcome(results[(biome, level, True)])} | {_outcome(results[(biome, level, False)])} |")
        out.append("")
        for level, stages in enumerate(layouts(biome)):
            bot = results[(biome, level, True)]
            idle = results[(biome, level, False)]
            out.append(f"### Level {level}: {len(stages)} stage{'s' if len(stages) > 1 else ''}, "
                       f"total fort power {sum(p for s in stages for _x, _d, p, _e in s['forts'])}")
            out.append("")
            for k, stage in enumerate(stages):
                out.append(f"- {_stage_lines(stage, k)}")
            out.append(f"- bot: {_outcome(bot)}; {bot['agentsFired']} agents fired, peak crowd {bot['peakAgents']}, "
                       f"{bot['fortsFallen']} forts fallen, {bot['coins']} coins and {bot['diamonds']} diamonds")
            out.append(f"- no input: {_outcome(idle)}")
            out.append("")
    wins, fails, level = row
    out += ["## From a fresh save", "",
            f"The bot, starting a new game in build index 1 and going home after every win, won {wins} levels in a "
            f"row in 240 s of play ({fails} lost); LevelCount was then {level}.", ""]
    out += _road_lines(road)
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", type=pathlib.Path, required=True, help="the fortfall executable")
    parser.add_argument("--doc", action="store_true", help="write docs/levels.md")
    args = parser.parse_args()
    if not args.app.is_file():
        print(f"error: no game at {args.app}", file=sys.stderr)
        return 2
    results, row, road = measure(args.app.resolve())
    text = document(results, row, road)
    for (biome, level, bot), r in sorted(results.items()):
        print(f"biome {biome} level {level} {'bot ' if bot else 'idle'}: {_outcome(r)}"
              + (f"  [{r['stderr']}]" if r["stderr"] else ""))
    print(f"in a row from a fresh save: {row[0]} won, {row[1]} lost, LevelCount {row[2]}")
    if args.doc:
        (ROOT / "docs" / "levels.md").write_text(text + "\n", encoding="utf-8")
        print(f"wrote {ROOT / 'docs' / 'levels.md'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
