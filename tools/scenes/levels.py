"""The level design: five layouts per biome, each of one to three stages, each biome's its own. Distances are
metres up the lane from the stage's cannon; x runs across the lane (its width is the layout's).

A stage is a field of multiplier gates (7-15 m), then ramparts across the lane with narrow passages that
agents and enemies both walk through, so the crowd always meets the enemy waves, then the spawn forts
(33-38 m).

What decides a stage is the passages: a single file of unmultiplied agents lets the waves slip past it to
the cannon, a multiplied crowd fills it. So each stage's big gate stands near a lane edge, where only a
deliberate aim sends the shots; the straight line from the centre of the lane to the passages misses it.
The big gates change sides from stage to stage, so no one place to hold wins a level. The first biome's
first two levels teach: they add a gate straight ahead of the cannon (`help`), so holding still wins them.

Each biome has a character of its own:
- Green Meadow: a 12 m lane, one rampart with one passage per stage, the big gate on the passage's side.
- Desert Dunes: a wide lane (13 m) crossed by dune walls with two passages, one near each edge, so the
  waves come down both sides; deep dunes, and a portal over a dune wall.
- Snow Peaks: a narrow lane (11 m) of ice walls in two rows whose passages are offset (a zigzag the crowd
  must wind through), ice boulders in the field and gates in line one behind the other.
"""

# A level: {"lane": lane width in metres, "stages": [stage, ...]}. A stage:
#   "forts":    [(x, distance, power, enemies per wave)]
#   "gates":    [(x, distance, value)]
#   "ramparts": [(from, to, [(passage x, passage width), ...])], rows across the lane, nearest first
#   "portals":  [(x, distance, exit x, exit distance)]
#   "boulders": [(x, distance)]
#   "help":     gates that only the first biome places

PASSAGE = 2.6


def _wall(gap, frm=18, to=25, width=PASSAGE):
    """One rampart across the lane with one passage centred on x = gap."""
    return [(frm, to, [(gap, width)])]


MEADOW = [
    # Level 0: one stage, two forts; the gate ahead of the cannon is enough in the first biome.
    {"lane": 12, "stages": [
        {"forts": [(-2.5, 34, 60, 2), (2.5, 34, 60, 2)], "ramparts": _wall(1.5),
         "gates": [(4.4, 8, 6)], "help": [(0, 10, 3)]},
    ]},
    # Level 1: two stages, the big gate on the right and then on the left.
    {"lane": 12, "stages": [
        {"forts": [(-3, 33, 50, 2), (3, 33, 50, 2)], "ramparts": _wall(0),
         "gates": [(4.4, 7, 6), (-3.4, 12, 2)], "help": [(0, 10, 3)]},
        {"forts": [(-3.5, 34, 40, 2), (0, 37, 35, 2), (3.5, 34, 40, 2)], "ramparts": _wall(0.5),
         "gates": [(-4.5, 7, 10), (3.8, 9, 2)], "help": [(0.2, 9, 3), (0.4, 14, 2)]},
    ]},
    # Level 2: two stages, three enemies a wave; a portal by the left edge sends shots past the rampart.
    {"lane": 12, "stages": [
        {"forts": [(-3.5, 34, 45, 3), (0, 36, 40, 3), (3.5, 34, 45, 3)], "ramparts": _wall(2.5),
         "gates": [(4.6, 7, 10), (-2.8, 9, 2)], "portals": [(-4.3, 14, -3.8, 29)]},
        {"forts": [(-3, 35, 70, 3), (3, 35, 70, 3)], "ramparts": _wall(-2.5),
         "gates": [(-4.6, 7, 10), (2.6, 10, 3)]},
    ]},
    # Level 3: three stages, left, right, left; a boulder stands on the centre line.
    {"lane": 12, "stages": [
        {"forts": [(-3, 34, 45, 3), (3, 34, 45, 3)], "ramparts": _wall(-2.5),
         "gates": [(-4.6, 7, 6), (2.8, 9, 2)]},
        {"forts": [(-3.5, 34, 40, 3), (0, 37, 40, 3), (3.5, 34, 40, 3)], "ramparts": _wall(2.5),
         "gates": [(4.6, 7, 10), (-3.0, 10, 3)], "boulders": [(0, 14)]},
        {"forts": [(-3.2, 35, 62, 3), (3.2, 35, 62, 3)], "ramparts": _wall(-2),
         "gates": [(-4.6, 7, 10), (3.0, 9, 2)]},
    ]},
    # Level 4: three stages, the strongest forts; the last stage's big gate is an X6 behind which an X2
    # waits on the same line.
    {"lane": 12, "stages": [
        {"forts": [(-3.5, 34, 50, 3), (0, 37, 40, 3), (3.5, 34, 50, 3)], "ramparts": _wall(2.5),
         "gates": [(4.6, 7, 10), (-2.6, 11, 3)]},
        {"forts": [(-3, 34, 62, 3), (3, 34, 62, 3)], "ramparts": _wall(-2.5),
         "gates": [(-4.6, 7, 10), (2.8, 8, 2)], "portals": [(4.3, 13.5, 3.6, 30)]},
        {"forts": [(-3.5, 34, 62, 3), (0, 37, 45, 3), (3.5, 34, 62, 3)], "ramparts": _wall(2.5),
         "gates": [(4.6, 7, 6), (4.6, 12, 2), (-2.6, 9, 4)]},
    ]},
]

DESERT = [
    # Level 0: one dune wall with a passage near each edge; the waves come down both sides.
    {"lane": 13, "stages": [
        {"forts": [(-3, 34, 70, 2), (3, 34, 70, 2)], "ramparts": [(18, 24, [(-4.0, 2.4), (4.0, 2.4)])],
         "gates": [(-4.9, 8, 6), (2.2, 11, 2)]},
    ]},
    # Level 1: a deep dune with one passage, then a dune the crowd can jump with the portal by the edge.
    {"lane": 12, "stages": [
        {"forts": [(-3.5, 34, 50, 3), (0, 37, 40, 3), (3.5, 34, 50, 3)], "ramparts": _wall(-2.2, 16, 26, 2.4),
         "gates": [(-4.6, 7, 10), (2.8, 10, 3)]},
        {"forts": [(-3, 35, 76, 3), (3, 35, 76, 3)], "ramparts": [(19, 24, [(-1.0, 2.4), (4.3, 2.4)])],
         "gates": [(4.6, 7, 6), (-2.4, 9, 2)], "portals": [(-4.4, 13, -4.4, 29)]},
    ]},
    # Level 2: three stages across the oasis: a middle passage watched by two forts wide apart, two edge
    # passages round a pair of rocks, then a dune with its passage off the right.
    {"lane": 13, "stages": [
        {"forts": [(-4, 34, 45, 3), (4, 34, 45, 3)], "ramparts": _wall(0, 18, 24, 2.2),
         "gates": [(4.9, 7, 10), (-2.6, 11, 2)]},
        {"forts": [(-3.5, 35, 50, 2), (3.5, 35, 50, 2)], "ramparts": [(20, 25, [(-4.0, 2.4), (4.0, 2.4)])],
         "gates": [(-4.9, 7, 6), (4.9, 9, 4)], "boulders": [(-1.4, 14), (1.4, 14)]},
        {"forts": [(-3.2, 34, 58, 3), (0, 37, 48, 3), (3.2, 34, 58, 3)], "ramparts": _wall(2.6, 18, 25, 2.4),
         "gates": [(4.9, 7, 10), (-2.2, 9, 3)], "portals": [(-4.9, 13, -2.0, 29)]},
    ]},
    # Level 3: two stages of big forts; the first behind two dune walls whose passages step across the
    # lane, the second behind one deep dune, with a portal over it at the right edge.
    {"lane": 13, "stages": [
        {"forts": [(-3, 34, 80, 3), (3, 34, 80, 3)], "ramparts": [(16, 19, [(-3.6, 2.4)]), (22, 25, [(-1.0, 2.4)])],
         "gates": [(-4.9, 7, 10), (2.6, 9, 2)]},
        {"forts": [(-3.5, 35, 62, 4), (0, 38, 54, 4), (3.5, 35, 62, 4)], "ramparts": _wall(-2.4, 17, 25, 2.6),
         "gates": [(-4.9, 7, 10), (2.0, 9, 4)], "portals": [(4.9, 13, 3.2, 30)]},
    ]},
    # Level 4: three stages, four enemies a wave at the last; a gate pair in line at the right edge.
    {"lane": 12, "stages": [
        {"forts": [(-3.5, 34, 54, 3), (0, 37, 44, 3), (3.5, 34, 54, 3)], "ramparts": [(18, 24, [(-3.8, 2.4), (3.8, 2.4)])],
         "gates": [(4.6, 7, 10), (-2.4, 11, 3)]},
        {"forts": [(-3, 34, 68, 3), (3, 34, 68, 3)], "ramparts": _wall(-2.4, 17, 25, 2.4),
         "gates": [(-4.6, 7, 10), (2.6, 9, 2)], "portals": [(4.4, 13, 3.0, 30)]},
        {"forts": [(-3.5, 34, 66, 4), (0, 37, 50, 4), (3.5, 34, 66, 4)], "ramparts": [(18, 25, [(2.6, 2.4)])],
         "gates": [(4.6, 7, 6), (4.6, 12, 3), (-2.6, 9, 2)]},
    ]},
]

SNOW = [
    # Level 0: two stages through ice: a zigzag of two walls, then one wall with its passage at the left.
    {"lane": 11, "stages": [
        {"forts": [(-2.5, 34, 56, 4), (2.5, 34, 56, 4)], "ramparts": [(15, 18, [(2.6, 2.4)]), (21, 24, [(-2.6, 2.4)])],
         "gates": [(4.0, 7, 6), (-1.6, 10, 2)]},
        {"forts": [(-3, 35, 62, 4), (3, 35, 62, 4)], "ramparts": _wall(-2.4, 18, 25, 2.4),
         "gates": [(-4.0, 7, 10), (4.0, 8, 2), (4.0, 12, 3)], "boulders": [(1.0, 14)]},
    ]},
    # Level 1: three short stages; ice boulders in the gate field and gates in line.
    {"lane": 11, "stages": [
        {"forts": [(-3, 34, 46, 4), (3, 34, 46, 4)], "ramparts": _wall(2.2, 18, 24, 2.4),
         "gates": [(4.0, 7, 10), (-3.2, 8, 2), (-3.2, 12, 2)], "boulders": [(0, 13)]},
        {"forts": [(-3.2, 35, 40, 4), (0, 37, 36, 4), (3.2, 35, 40, 4)],
         "ramparts": [(15, 18, [(-2.6, 2.4)]), (21, 24, [(2.6, 2.4)])],
         "gates": [(-4.0, 7, 10), (2.4, 10, 3)]},
        {"forts": [(-3, 35, 56, 4), (3, 35, 56, 4)], "ramparts": _wall(-2.6, 18, 25, 2.4),
         "gates": [(4.0, 7, 6), (4.0, 11, 2), (-1.6, 9, 3)], "boulders": [(1.5, 14)]},
    ]},
    # Level 2: two stages of strong forts behind double walls.
    {"lane": 12, "stages": [
        {"forts": [(-3.5, 34, 58, 4), (0, 37, 48, 4), (3.5, 34, 58, 4)],
         "ramparts": [(15, 18, [(-3.0, 2.4)]), (21, 25, [(3.0, 2.4)])],
         "gates": [(-4.6, 7, 10), (2.6, 9, 2)]},
        {"forts": [(-3, 35, 86, 4), (3, 35, 86, 4)], "ramparts": [(16, 19, [(3.2, 2.4)]), (22, 25, [(0, 2.4)])],
         "gates": [(4.6, 7, 10), (-2.0, 9, 3)], "portals": [(-4.5, 13, -3.0, 29)]},
    ]},
    # Level 3: three stages, five enemies a wave at the last.
    {"lane": 11, "stages": [
        {"forts": [(-3, 34, 52, 4), (3, 34, 52, 4)], "ramparts": [(15, 18, [(-2.6, 2.4)]), (21, 24, [(1.6, 2.4)])],
         "gates": [(-4.0, 7, 6), (1.6, 10, 2)]},
        {"forts": [(-3.2, 34, 46, 4), (0, 37, 46, 4), (3.2, 34, 46, 4)], "ramparts": _wall(2.4, 18, 25, 2.4),
         "gates": [(4.0, 7, 10), (-2.6, 10, 3)], "boulders": [(-0.5, 14)]},
        {"forts": [(-3, 35, 72, 5), (3, 35, 72, 5)], "ramparts": [(15, 18, [(2.6, 2.4)]), (21, 25, [(-2.6, 2.4)])],
         "gates": [(4.0, 7, 10), (-1.6, 9, 2)]},
    ]},
    # Level 4: three stages, the strongest forts; an X6 and an X4 in line at the left edge at the end.
    {"lane": 12, "stages": [
        {"forts": [(-3.5, 34, 58, 4), (0, 37, 46, 4), (3.5, 34, 58, 4)],
         "ramparts": [(16, 19, [(3.2, 2.4)]), (22, 25, [(-0.5, 2.4)])],
         "gates": [(4.6, 7, 10), (-2.6, 11, 3)]},
        {"forts": [(-3, 34, 72, 4), (3, 34, 72, 4)], "ramparts": _wall(-2.6, 18, 25, 2.4),
         "gates": [(-4.6, 7, 10), (2.8, 8, 2)], "portals": [(4.4, 13.5, 3.6, 30)], "boulders": [(1.0, 15)]},
        {"forts": [(-3.5, 34, 72, 5), (0, 37, 54, 5), (3.5, 34, 72, 5)],
         "ramparts": [(15, 18, [(-3.2, 2.4)]), (21, 25, [(2.4, 2.4)])],
         "gates": [(-4.6, 7, 6), (-4.6, 12, 4), (2.6, 9, 2)]},
    ]},
]

LEVELS = [MEADOW, DESERT, SNOW]

# The waves' rate is what random play cannot keep up with (docs/levels.md has the measured table): each
# biome sends them more often.
SPAWN_DELAY = [3.0, 2.0, 1.8]
# The biome whose levels keep their `help` gates.
HELP_BIOME = 0


def layouts(biome):
    """Biome b's five levels: each {"lane": width, "stages": [...]}, its stages with the gates they place."""
    out = []
    for level in LEVELS[biome]:
        stages = []
        for stage in level["stages"]:
            s = {k: v for k, v in stage.items() if k != "help"}
            s["gates"] = list(stage["gates"]) + (list(stage.get("help", [])) if biome == HELP_BIOME else [])
            s.setdefault("portals", [])
            s.setdefault("boulders", [])
            stages.append(s)
        out.append({"lane": level["lane"], "stages": stages})
    return out


def _shape(layout):
    """What a layout looks like, leaving out the numbers a biome scales: lane, ramparts, where the forts,
    gates, portals and boulders stand."""
    return (layout["lane"], tuple(
        (tuple((f, t, tuple(p)) for f, t, p in s["ramparts"]), tuple((x, d) for x, d, _p, _e in s["forts"]),
         tuple(s["gates"]), tuple(s["portals"]), tuple(s["boulders"])) for s in layout["stages"]))


def check_distinct():
    """Every layout of the game is its own: no biome replays another's (or its own) in new colours."""
    seen = {}
    for biome in range(len(LEVELS)):
        for level, layout in enumerate(layouts(biome)):
            shape = _shape(layout)
            if shape in seen:
                b, lv = seen[shape]
                raise ValueError(f"biome {biome} level {level} has the layout of biome {b} level {lv}")
            seen[shape] = (biome, level)
