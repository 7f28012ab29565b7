#!/usr/bin/env python3
"""Plays every level of every battle scene headless with several player models (the autoplay bot, nobody
at the controls, a finger held at the centre, a finger slid to one edge and held, and random touches from
fixed seeds), checks how far scripted sideways swipes move the cannon, plays the whole road from a fresh
save (the bot taking the multiplier, shopping and building the home castle), and writes docs/levels.md:
the level design with the measured results.

    tools/scenes/measure_levels.py --app build/dev/fortfall            print the results
    tools/scenes/measure_levels.py --app build/dev/fortfall --doc      also write docs/levels.md
    tools/scenes/measure_levels.py --app build/dev/fortfall --levels-only   only the levels, for tuning

Every play is a game process of its own, as many at once as the machine has processors (--jobs N for
fewer, on a machine shared with other work).
"""

import argparse
import concurrent.futures
import json
import math
import os
import pathlib
import random
import sqlite3
import subprocess
import sys
import tempfile
import time
import zlib

# The generator's modules sit beside it; leave no compiled copies in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from castles import part_diamonds  # noqa: E402
from shop import FIRST_PRICES, STARTER_PRICES  # noqa: E402
from battle import CASTLE_AFTER, FIRST_CANNON_Z, GATE_VALUES, LANE_WIDTHS, STAGE_PITCH, stage_z  # noqa: E402
from levels import HELP_BIOME, LEVELS, SPAWN_DELAY, layouts  # noqa: E402
from palette import BIOME_NAMES  # noqa: E402
from templates import ENEMY_SPEEDS  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
LIMIT_SECONDS = 200


def _run(app, args, prefs):
    # An argument vector, never a shell: paths go to the game as they are.
    return subprocess.run([str(app), "--headless", "--prefs", str(prefs)] + args, capture_output=True, text=True,
                          env=dict(os.environ, SDL_AUDIODRIVER="dummy"), check=False)


# Player models. Each level is the first scene of its run, so the long loading screen covers the field until
# it has faded out (its bar fills from 0.6 s to 4.6 s, then it fades for 0.5 s): the cannon takes the finger
# and the waves start only then. The scripted models put the finger down at that moment and the bot waits
# for it too, so every model starts on equal terms.
FIELD_SHOWS = 5.1
FRAME = 1 / 60
WIDTH, HEIGHT = 540, 960
RANDOM_SEEDS = (1, 2, 3)
MODELS = [("bot", "Bot"), ("idle", "Idle"), ("centre", "Centre-hold"), ("edge", "Edge-hold")] + [
    (f"random{s}", f"Random {s}") for s in RANDOM_SEEDS]


def _at(t):
    return f"{t:.4f}"


def _frame_time(start, i):
    """The time of the i-th frame after the one holding `start`: half a frame into it, so each event lands in
    exactly one frame whatever the rounding of the game clock."""
    return (math.floor(start / FRAME + 1e-6) + i + 0.5) * FRAME


def _slide(start, x0, x1, y, px_per_frame):
    """Move events from x0 to x1 at a steady speed, one per frame; the time after the last."""
    lines = []
    steps = max(1, int(round(abs(x1 - x0) / px_per_frame)))
    for i in range(1, steps + 1):
        lines.append(f"{_at(_frame_time(start, i))} move {x0 + (x1 - x0) * i / steps:.1f} {y}")
    return lines, _frame_time(start, steps)


def centre_script():
    """The finger goes down at the centre of the screen and stays there, never moving."""
    return [f"{_at(FIELD_SHOWS)} down {WIDTH / 2:g} {HEIGHT / 2:g}"]


def edge_script():
    """Down at the centre, a slow slide (2 px a frame) to 10 % of the width, then held there."""
    lines = [f"{_at(FIELD_SHOWS)} down {WIDTH / 2:g} {HEIGHT / 2:g}"]
    moves, _ = _slide(FIELD_SHOWS, WIDTH / 2, WIDTH * 0.1, HEIGHT / 2, 2)
    return lines + moves


def random_script(seed, until=LIMIT_SECONDS):
    """Random touches from a fixed seed: the finger is up for 0.2-1.5 s, then goes down anywhere on the
    screen and stays 0.3-3 s, in strokes of 0.1-0.6 s that each rest (two in five) or drag sideways at
    2-12 px a frame to the left or right (stopping at the screen's edge), then lifts."""
    rng = random.Random(seed)
    lines = []
    t = FIELD_SHOWS
    while t < until:
        t += rng.uniform(0.2, 1.5)
        x = rng.uniform(0.05, 0.95) * WIDTH
        y = round(rng.uniform(0.15, 0.85) * HEIGHT)
        lines.append(f"{_at(t)} down {x:.1f} {y}")
        end = t + rng.uniform(0.3, 3.0)
        frame = 0
        while _frame_time(t, frame) < end:
            stroke = max(1, int(rng.uniform(0.1, 0.6) / FRAME))
            speed = 0.0 if rng.random() < 0.4 else rng.uniform(2, 12) * rng.choice((-1, 1))
            for _ in range(stroke):
                frame += 1
                if speed and _frame_time(t, frame) < end:
                    x = min(WIDTH - 1.0, max(1.0, x + speed))
                    lines.append(f"{_at(_frame_time(t, frame))} move {x:.1f} {y}")
        t = end
        lines.append(f"{_at(t)} up")
    return lines


def script_of(model):
    if model == "centre":
        return centre_script()
    if model == "edge":
        return edge_script()
    if model.startswith("random"):
        return random_script(int(model[len("random"):]))
    return None


def play(app, scene, level, model):
    """One level from a save that has reached it, played by `model`; the report of the run."""
    with tempfile.TemporaryDirectory(prefix="fortfall-levels-") as tmp:
        prefs = pathlib.Path(tmp) / "prefs.sqlite"
        report = pathlib.Path(tmp) / "report.json"
        # A first short run makes the save file and its table.
        _run(app, ["--scene", str(scene), "--seconds", "0.1"], prefs)
        with sqlite3.connect(prefs) as db:
            db.execute("INSERT OR REPLACE INTO prefs VALUES (?, 'int', ?)", ("LevelCount", level))
        args = ["--scene", str(scene), "--until", "outcome", "--seconds", str(LIMIT_SECONDS), "--report", str(report)]
        if model == "bot":
            args.append("--autoplay")
        script = script_of(model)
        if script is not None:
            path = pathlib.Path(tmp) / "input.txt"
            path.write_text("\n".join(script) + "\n")
            args += ["--input", str(path)]
        done = _run(app, args, prefs)
        if done.returncode != 0 or not report.exists():
            raise RuntimeError(f"scene {scene} level {level} {model}: the game stopped with {done.returncode}: "
                               f"{done.stderr}")
        result = json.loads(report.read_text())
        result["stderr"] = done.stderr.strip()
        return result


def _png_rows(path):
    """The rows of an 8-bit RGB or RGBA PNG as (width, bytes per pixel, rows of bytes)."""
    data = pathlib.Path(path).read_bytes()
    pos, idat, width, bpp = 8, b"", 0, 3
    while pos < len(data):
        size, kind = int.from_bytes(data[pos:pos + 4], "big"), data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] not in (2, 6) or body[12] != 0:
                raise RuntimeError(f"{path}: not an 8-bit RGB(A) non-interlaced PNG")
            bpp = 3 if body[9] == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, bpp, rows


def cannon_x(path):
    """Where the cannon stands across the lane in a battle picture of biome 0, in metres: the middle of its
    wooden carriage, measured against the 12 m of sand between the curbs on the row where the carriage
    meets the ground (the same depth as the cannon, so no camera model is needed)."""
    width, bpp, rows = _png_rows(path)

    def wood(px):
        r, g, b = px
        return 40 <= r <= 160 and g < 0.75 * r and b < g

    def sand(px):
        r, g, b = px
        return r > 150 and g > 110 and b > 60 and r - b > 60 and g < 0.92 * r

    xs, bottom = [], None
    for y in range(int(len(rows) * 0.68), int(len(rows) * 0.86)):
        row = rows[y]
        found = [x for x in range(width) if wood(tuple(row[x * bpp:x * bpp + 3]))]
        if len(found) > 5:
            xs += found
            bottom = y
    if not xs:
        raise RuntimeError(f"{path}: no cannon in the picture")
    row = rows[bottom]
    lane = [x for x in range(width) if sand(tuple(row[x * bpp:x * bpp + 3]))]
    left, right = min(lane), max(lane) + 1
    centre = sum(xs) / len(xs)
    return (centre - (left + right) / 2) / (right - left) * 12.0


SWIPE_SPEEDS = (3, 8, 15)
SWIPE_AT = 6.0


def swipe(app, px_per_frame):
    """From a fresh save in biome 0: a slow drag parks the cannon at the left end of its travel, then a
    new touch swipes half the screen to the right at `px_per_frame` and lifts; where the cannon stood before
    and after the swipe, in metres."""
    with tempfile.TemporaryDirectory(prefix="fortfall-swipe-") as tmp:
        lines = [f"{_at(SWIPE_AT)} down {WIDTH * 0.9:g} {HEIGHT / 2:g}"]
        moves, t = _slide(SWIPE_AT, WIDTH * 0.9, WIDTH * 0.1, HEIGHT / 2, 3)
        lines += moves + [f"{_at(t + FRAME)} up"]
        start = t + 0.5
        lines.append(f"{_at(start)} down {WIDTH * 0.25:g} {HEIGHT / 2:g}")
        moves, end = _slide(start, WIDTH * 0.25, WIDTH * 0.75, HEIGHT / 2, px_per_frame)
        lines += moves + [f"{_at(end + FRAME)} up"]
        script = pathlib.Path(tmp) / "swipe.txt"
        script.write_text("\n".join(lines) + "\n")
        xs = []
        for at in (start - 0.1, end + 0.3):
            picture = pathlib.Path(tmp) / f"at{at:.2f}.png"
            frames = int(round(at / FRAME))
            done = _run(app, ["--scene", "1", "--input", str(script), "--frames", str(frames), "--seconds",
                              f"{at + 0.1:.3f}", "--screenshot", str(picture)], pathlib.Path(tmp) / "prefs.sqlite")
            if done.returncode != 0 or not picture.exists():
                raise RuntimeError(f"swipe at {px_per_frame} px a frame: the game stopped with {done.returncode}: "
                                   f"{done.stderr}")
            # Every picture is of the first run of a fresh save, as the script's times assume.
            (pathlib.Path(tmp) / "prefs.sqlite").unlink()
            xs.append(cannon_x(picture))
        return {"speed": px_per_frame, "frames": len(moves), "seconds": len(moves) * FRAME, "from": xs[0],
                "to": xs[1]}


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


def workers():
    """One play at a time per processor this process may run on: each play is a game process of its own, and
    the threads of the pool only wait for them."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return max(1, os.cpu_count() or 1)


def measure(app, levels_only=False, jobs_at_once=None):
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs_at_once or workers()) as pool:
        if levels_only:
            road, row, swipes = [], None, []
        else:
            # The longest runs first, so the pool does not end on them.
            road = [pool.submit(road_after, app, n) for n in range(ROAD_LEVELS, 0, -1)][::-1]
            row = pool.submit(in_a_row, app)
            swipes = [pool.submit(swipe, app, v) for v in SWIPE_SPEEDS]
        for biome in range(len(BIOME_NAMES)):
            for level in range(5):
                for model, _ in MODELS:
                    jobs[(biome, level, model)] = pool.submit(play, app, biome + 1, level, model)
        results = {key: job.result() for key, job in jobs.items()}
        return (results, row.result() if row else None, [job.result() for job in road],
                [job.result() for job in swipes])


def _outcome(r):
    return f"{r['outcome']} at {r['gameSeconds']:.1f} s"


def _cell(r):
    return f"{r['outcome']} {r['gameSeconds']:.0f} s"


def _wins(results, model, biomes):
    return sum(1 for b in biomes for level in range(5) if results[(b, level, model)]["outcome"] == "win")


def _stage_lines(stage, k):
    z = stage_z(k)
    forts = ", ".join(f"{p} (x {x:+g}, {e}/wave)" for x, _d, p, e in stage["forts"])
    gates = ", ".join(f"X{v} (x {x:+g}, {d:g} m)" for x, d, v in stage["gates"])
    extra = [f"portal at x {x:+g}, {d:g} m to x {ex:+g}, {ed:g} m" for x, d, ex, ed in stage["portals"]]
    if stage["boulders"]:
        extra.append("boulders at " + ", ".join(f"x {x:+g}, {d:g} m" for x, d in stage["boulders"]))
    walls = []
    for frm, to, passages in stage["ramparts"]:
        walls.append(f"{frm:g}-{to:g} m with " + " and ".join(f"a {w:g} m passage at x {x:+g}" for x, w in passages))
    extra.append(("rampart " if len(walls) == 1 else "ramparts ") + "; ".join(walls))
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
           "- Castle prices (`tools/scenes/castles.py`): the parts of biome 0's castle cost "
           f"{' / '.join(str(d) for d in part_diamonds(0))} diamonds, {sum(part_diamonds(0))} in all, about one and "
           "a half passes through its biome's five levels; the first is paid by two won levels of the weakest "
           f"winning model (the goals above); biome 1's castle costs {sum(part_diamonds(1))} and biome 2's "
           f"{sum(part_diamonds(2))}. Every diamond spent raises the part by the same height, so a part takes "
           "exactly its price.",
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


def document(results, row, road, swipes):
    out = ["# Levels", "",
           "Made by `tools/scenes/build_scenes.py` from the tables in `tools/scenes/levels.py`; the results below "
           "are measured by `tools/scenes/measure_levels.py` (headless, 60 frames a second, each player model "
           "below, from a save whose LevelCount names the level). A time is game seconds from the scene's "
           "load to one second after the win or fail panel showed; it includes the 6.6 s castle countdown. "
           "Forts are listed as power (x position, enemies per wave); gates as value (x, metres in front of the "
           "stage's cannon).", "",
           "## The field", "",
           f"- The lane runs along +z, {LANE_WIDTHS[0]}-{LANE_WIDTHS[1]} m wide as each layout has it (the cannon's "
           f"travel is x -4.5 to +4.5 in all). Stage k's cannon stands at z = {FIRST_CANNON_Z} + {STAGE_PITCH} k in "
           "every layout, so one stage camera per stage index serves all five layouts; a stage's `cannonPos` is "
           "the next stage's cannon position.",
           "- A stage: multiplier gates 7-15 m in front of the cannon, then one or two ramparts across the lane "
           "between 15 and 26 m, each with one or two passages 2.2-2.6 m wide, then the spawn forts 33-38 m out. "
           "Agents walk up the passages and every enemy walks down them, so the crowd always meets the waves; the "
           "ramparts are the stage's obstacles and open when the stage is cleared. Portals carry shots over a "
           "rampart; boulders stand in the gate field.",
           "- Each biome's layouts are its own: Green Meadow a 12 m lane with one rampart and one passage a "
           "stage; Desert Dunes a wide lane whose dune walls have a passage near each edge, deep dunes and "
           "portals over them; Snow Peaks a narrow lane of ice walls in two rows with offset passages (a zigzag), "
           "ice boulders and gates in line.",
           f"- The level castle stands {CASTLE_AFTER} m beyond the last stage's cannon. There is one castle per "
           "scene; each layout object carries an animator whose looping clip holds the castle (with its win camera, "
           "nav destination and confetti) at that layout's end while the layout is shown.",
           "- The castle's five parts are walls of colliders one behind the other across the lane, so an agent "
           "strikes the first standing part once. A part takes 200 blows (the game reads the current part's "
           "damage from the save with that default), which the blows of several levels add up to.",
           f"- Enemies walk at {' / '.join(f'{v:g}' for v in ENEMY_SPEEDS)} m/s in biomes 0 / 1 / 2, every "
           f"{SPAWN_DELAY[0]:g} / {SPAWN_DELAY[1]:g} / {SPAWN_DELAY[2]:g} s from every standing fort of the stage "
           "(the first wave a wave's interval after the field shows); the tables below list each fort's power and "
           "enemies per wave.",
           "- Each stage's big gate stands near a lane edge, on a passage's side, and changes sides from stage to "
           "stage; the line from the lane's centre to the passages misses it. Biome "
           f"{HELP_BIOME}'s levels {' and '.join(str(i) for i, lv in enumerate(LEVELS[HELP_BIOME]) if any('help' in s for s in lv['stages']))} "
           "add a gate straight ahead of the cannon (the `help` gates of "
           "`levels.py`), so holding still wins them; the other biomes have none.",
           f"- Gate values are those the gates have a formation for ({', '.join(str(v) for v in GATE_VALUES)}); "
           "gates of 0 or 1 are not placed, since the scene generator's gate check refuses them.", ""]
    out += ["## Player models", "",
            "Every level is played once by each model. The scripted models are `--input` scripts (window pixels of "
            f"the {WIDTH} x {HEIGHT} screen, one event a frame); their finger first goes down at {FIELD_SHOWS:g} s, "
            "when the loading screen of a run's first scene has faded out and the field shows. The bot starts at that "
            "moment too: under a loading screen the cannon takes no finger, and the enemy waves start only once the "
            "field shows (the first wave leaves a wave's interval later). An outcome "
            f"of none means the level was still undecided after {LIMIT_SECONDS} s (seen with random input: "
            "agents and enemies jammed before the forts, neither side getting through).", "",
            "- Bot: `--autoplay`. It holds the pointer down, drags 3 px a frame towards an enemy less than 12 m in "
            "front of the cannon (one and a half times the warning's distance: a player sees it come through the "
            "gates), else towards the best gate ahead of the cannon (else the nearest standing fort), and lifts "
            "when the champion is charged.",
            "- Idle: no input at all.",
            "- Centre-hold: the finger goes down at the centre of the screen and stays there, never moving.",
            "- Edge-hold: the finger goes down at the centre, slides at 2 px a frame to 10 % of the width (the "
            "cannon goes to the left end of its travel) and stays there.",
            "- Random 1-3: random touches from the Python seeds " + ", ".join(str(s) for s in RANDOM_SEEDS) +
            ": the finger is up for 0.2-1.5 s, then goes down anywhere on the screen and stays 0.3-3 s, in "
            "strokes of 0.1-0.6 s that each rest (two in five) or drag sideways at 2-12 px a frame to the left or "
            "right, then lifts; and so on to the end of the level.", "",
            "### Wins per model", "",
            "| Model | " + " | ".join(f"Biome {b}" for b in range(len(BIOME_NAMES))) + " | All 15 |",
            "| --- | " + " | ".join("---" for _ in BIOME_NAMES) + " | --- |"]
    biomes = range(len(BIOME_NAMES))
    for model, label in MODELS:
        out.append(f"| {label} | " + " | ".join(f"{_wins(results, model, [b])} of 5" for b in biomes) +
                   f" | {_wins(results, model, biomes)} of 15 |")
    out.append("")
    out += _goal_lines(results)
    out += _swipe_lines(swipes)
    for biome, name in enumerate(BIOME_NAMES):
        out += [f"## Biome {biome}: {name} (build index {biome + 1})", "",
                f"Enemy speed {ENEMY_SPEEDS[biome]:g} m/s, a wave every {SPAWN_DELAY[biome]:g} s.", "",
                "| Level | Stages | Forts | Fort power | " + " | ".join(label for _m, label in MODELS) + " |",
                "| --- | --- | --- | --- | " + " | ".join("---" for _ in MODELS) + " |"]
        for level, layout in enumerate(layouts(biome)):
            stages = layout["stages"]
            powers = " / ".join("+".join(str(p) for _x, _d, p, _e in s["forts"]) for s in stages)
            out.append(f"| {level} | {len(stages)} | {sum(len(s['forts']) for s in stages)} | {powers} | " +
                       " | ".join(_cell(results[(biome, level, m)]) for m, _ in MODELS) + " |")
        out.append("")
        for level, layout in enumerate(layouts(biome)):
            stages = layout["stages"]
            forts = sum(len(s["forts"]) for s in stages)
            out.append(f"### Level {level}: {len(stages)} stage{'s' if len(stages) > 1 else ''}, "
                       f"total fort power {sum(p for s in stages for _x, _d, p, _e in s['forts'])}, "
                       f"a {layout['lane']:g} m lane")
            out.append("")
            for k, stage in enumerate(stages):
                out.append(f"- {_stage_lines(stage, k)}")
            bot = results[(biome, level, "bot")]
            out.append(f"- bot: {_outcome(bot)}; {bot['agentsFired']} agents fired, peak crowd {bot['peakAgents']}, "
                       f"{bot['fortsFallen']} forts fallen, {bot['coins']} coins and {bot['diamonds']} diamonds")
            for model, label in MODELS[1:]:
                r = results[(biome, level, model)]
                out.append(f"- {label.lower()}: {_outcome(r)}; {r['agentsFired']} agents fired, peak crowd "
                           f"{r['peakAgents']}, {r['fortsFallen']} of {forts} forts fallen")
            out.append("")
    wins, fails, level = row
    out += ["## From a fresh save", "",
            f"The bot, starting a new game in build index 1 and going home after every win, won {wins} levels in a "
            f"row in 240 s of play ({fails} lost); LevelCount was then {level}.", ""]
    out += _road_lines(road)
    return "\n".join(out)


def _goal_lines(results):
    """The difficulty the levels are tuned for, each goal checked against this measurement."""
    biomes = range(len(BIOME_NAMES))
    randoms = [m for m, _ in MODELS if m.startswith("random")]
    lost = lambda model, bs, levels=range(5): sum(1 for b in bs for lv in levels
                                                   if results[(b, lv, model)]["outcome"] != "win")
    total = lambda bs, levels=range(5): len(list(bs)) * len(list(levels))
    later = [(b, lv) for b in biomes for lv in range(5) if (b, lv) not in ((0, 0), (0, 1))]
    centre_later = sum(1 for b, lv in later if results[(b, lv, "centre")]["outcome"] != "win")
    first_two = [results[(0, lv, "centre")]["outcome"] == "win" for lv in (0, 1)]
    others = [sum(_wins(results, m, [b]) for m, _ in MODELS if m != "bot") for b in biomes]
    bot_time = [sum(results[(b, lv, "bot")]["gameSeconds"] for lv in range(5)) / 5 for b in biomes]

    def mark(ok):
        return "met" if ok else "NOT MET"

    random_lost = [sum(lost(m, [b]) for m in randoms) for b in biomes]
    # A new player's first two wins, without the multiplier: every model that wins both, the weakest.
    winners = [m for m, _ in MODELS if all(results[(0, lv, m)]["outcome"] == "win" for lv in (0, 1))]
    two_diamonds = min((sum(results[(0, lv, m)]["diamonds"] for lv in (0, 1)) for m in winners), default=0)
    two_coins = min((sum(results[(0, lv, m)]["coins"] for lv in (0, 1)) for m in winners), default=0)
    first_part = part_diamonds(0)[0]
    cheapest = min(list(FIRST_PRICES.values()) + STARTER_PRICES[1:])
    rows = [
        ("An idle player loses every level", f"lost {lost('idle', biomes)} of 15",
         lost("idle", biomes) == 15),
        ("Centre-hold wins biome 0's levels 0 and 1", f"won {sum(first_two)} of 2", all(first_two)),
        ("Centre-hold loses most later levels", f"lost {centre_later} of {len(later)}", centre_later * 2 > len(later)),
        ("Random input loses most of biome 1", f"lost {random_lost[1]} of {len(randoms) * 5} runs",
         random_lost[1] * 2 > len(randoms) * 5),
        ("Random input loses most of biome 2", f"lost {random_lost[2]} of {len(randoms) * 5} runs",
         random_lost[2] * 2 > len(randoms) * 5),
        ("The bot wins every level", f"won {_wins(results, 'bot', biomes)} of 15", _wins(results, "bot", biomes) == 15),
        ("Each biome is harder than the one before",
         "wins of the other models " + " / ".join(str(w) for w in others) + "; the bot's mean time " +
         " / ".join(f"{t:.0f} s" for t in bot_time),
         all(others[b] >= others[b + 1] and bot_time[b] < bot_time[b + 1] for b in range(len(others) - 1))),
        ("Two won levels pay the first castle part and an item, without the multiplier",
         f"the weakest of the {len(winners)} models that win levels 0 and 1 earns {two_diamonds} diamonds (the part: "
         f"{first_part}) and {two_coins} coins (the cheapest item: {cheapest})",
         bool(winners) and two_diamonds >= first_part and two_coins >= cheapest),
    ]
    out = ["### The goals", "",
           "Checked against the table on every run (\"harder\": the other models win no more than in the biome "
           "before, and the bot takes longer).", "", "| Goal | Measured | |", "| --- | --- | --- |"]
    out += [f"| {goal} | {measured} | {mark(ok)} |" for goal, measured, ok in rows]
    return out + [""]


def _move_speed():
    """The cannon's sideways speed as the generated scenes give it."""
    def find(node):
        if isinstance(node, dict):
            if "horizontolMoveSpeed" in node:
                return node["horizontolMoveSpeed"]
            node = list(node.values())
        if isinstance(node, list):
            for item in node:
                found = find(item)
                if found is not None:
                    return found
        return None
    return find(json.loads((ROOT / "assets" / "scenes" / "shared" / "managers.json").read_text()))


def _swipe_lines(swipes):
    out = ["## Sideways control", "",
           f"The cannon moves at the PlayerController's `horizontolMoveSpeed` ({_move_speed():g} m/s) while the "
           "pointer moves sideways "
           f"(more than the dead zone), and stops when it stops; its travel is x -4.5 to +4.5, 9 m. Measured from "
           "a fresh save in biome 0: a slow drag parks the cannon at the left end, then a new touch swipes half the "
           f"screen ({WIDTH // 2} px, from 25 % to 75 % of the width) to the right and lifts. The cannon's place "
           "is read off the battle picture (its carriage against the 12 m of sand between the curbs).", "",
           "| Swipe | Frames | Seconds | Cannon from | Cannon to | Moved |", "| --- | --- | --- | --- | --- | --- |"]
    for r in swipes:
        out.append(f"| {r['speed']} px a frame | {r['frames']} | {r['seconds']:.2f} | x {r['from']:+.2f} m | "
                   f"x {r['to']:+.2f} m | {r['to'] - r['from']:.1f} m |")
    # Across the lane: from the left end of the travel to within a frame's step of the right end.
    crossed = [r for r in swipes if r["to"] >= 4.4]
    short = [r for r in swipes if r["to"] < 4.4]
    out += ["", "Crossing the lane: " + (" and ".join(f"{r['speed']}" for r in crossed) or "none of the swipes") +
            " px a frame" + (" cross it" if len(crossed) != 1 else " crosses it") +
            "".join(f"; {r['speed']} px a frame (a {r['seconds']:.2f} s flick) moves the cannon "
                    f"{r['to'] - r['from']:.1f} m, as the cannon moves at its one speed only while the pointer moves"
                    for r in short) + "."]
    return out + [""]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", type=pathlib.Path, required=True, help="the fortfall executable")
    parser.add_argument("--doc", action="store_true", help="write docs/levels.md")
    parser.add_argument("--levels-only", action="store_true",
                        help="only the levels and their player models (quicker; not with --doc)")
    parser.add_argument("--jobs", type=int, default=None,
                        help=f"game processes at once (default: one per processor, here {workers()})")
    args = parser.parse_args()
    if args.jobs is not None and args.jobs < 1:
        print("error: --jobs wants a number of processes of at least 1", file=sys.stderr)
        return 2
    if args.doc and args.levels_only:
        print("error: --doc writes the whole measurement; leave out --levels-only", file=sys.stderr)
        return 2
    if not args.app.is_file():
        print(f"error: no game at {args.app}", file=sys.stderr)
        return 2
    began = time.monotonic()
    results, row, road, swipes = measure(args.app.resolve(), args.levels_only, args.jobs)
    took = time.monotonic() - began
    for (biome, level, model), r in sorted(results.items()):
        print(f"biome {biome} level {level} {model:8}: {_outcome(r)}" + (f"  [{r['stderr']}]" if r["stderr"] else ""))
    biomes = range(len(BIOME_NAMES))
    for model, label in MODELS:
        print(f"{label:12} wins: " + " / ".join(str(_wins(results, model, [b])) for b in biomes) +
              f" of 5 each, {_wins(results, model, biomes)} of 15")
    for r in swipes:
        print(f"swipe of {WIDTH // 2} px at {r['speed']} px a frame: cannon from x {r['from']:+.2f} "
              f"to {r['to']:+.2f} m")
    if row:
        print(f"in a row from a fresh save: {row[0]} won, {row[1]} lost, LevelCount {row[2]}")
    print(f"measured in {took:.0f} s")
    if args.doc:
        (ROOT / "docs" / "levels.md").write_text(document(results, row, road, swipes) + "\n", encoding="utf-8")
        print(f"wrote {ROOT / 'docs' / 'levels.md'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
