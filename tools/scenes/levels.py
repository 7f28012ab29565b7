"""The level design: five layouts per biome, each of one to three stages. Distances are metres up the lane
from the stage's cannon; x runs across the 12 m lane (-6 to 6).

A stage is a field of multiplier gates (7-15 m), then a rampart across the lane (18-25 m) with one narrow
passage that agents and enemies both walk through, so the crowd always meets the enemy waves, then the
spawn forts (33-37 m).

What decides a stage is the passage: a single file of unmultiplied agents lets the waves slip past it to
the cannon, a multiplied crowd fills it. So each stage's big gate stands at a lane edge near the cannon, on
the passage's side, where only a deliberate aim sends the shots; the straight line from the centre of the
lane to the passage misses it. The big gates change sides from stage to stage, so no one place to hold
wins a level. The first biome's first two levels teach: they add a gate straight ahead of the cannon
(`help`), so holding still wins them; later biomes leave it out.
"""

# Fort: (x, distance, power, enemies per wave). Gate: (x, distance, value). Portal: (x, distance, exit x,
# exit distance). Boulders: (x, distance).
BASE = [
    # Level 0: one stage, two forts; the gate ahead of the cannon is enough in the first biome.
    [
        {"forts": [(-2.5, 34, 60, 2), (2.5, 34, 60, 2)], "gap": 1.5,
         "gates": [(4.4, 8, 6)], "help": [(0, 10, 3)]},
    ],
    # Level 1: two stages, the big gate on the right and then on the left.
    [
        {"forts": [(-3, 33, 50, 2), (3, 33, 50, 2)], "gap": 0,
         "gates": [(4.4, 7, 6), (-3.4, 12, 2)], "help": [(0, 10, 3)]},
        {"forts": [(-3.5, 34, 40, 2), (0, 37, 35, 2), (3.5, 34, 40, 2)], "gap": 0.5,
         "gates": [(-4.5, 7, 10), (3.8, 9, 2)], "help": [(0.2, 9, 3), (0.4, 14, 2)]},
    ],
    # Level 2: two stages, three enemies a wave; a portal by the left edge sends shots past the rampart.
    [
        {"forts": [(-3.5, 34, 45, 3), (0, 36, 40, 3), (3.5, 34, 45, 3)], "gap": 2.5,
         "gates": [(4.6, 7, 10), (-2.8, 9, 2)], "portal": (-4.3, 14, -3.8, 29)},
        {"forts": [(-3, 35, 70, 3), (3, 35, 70, 3)], "gap": -2.5,
         "gates": [(-4.6, 7, 10), (2.6, 10, 3)]},
    ],
    # Level 3: three stages, left, right, left; a boulder stands on the centre line.
    [
        {"forts": [(-3, 34, 45, 3), (3, 34, 45, 3)], "gap": -2.5,
         "gates": [(-4.6, 7, 6), (2.8, 9, 2)]},
        {"forts": [(-3.5, 34, 40, 3), (0, 37, 40, 3), (3.5, 34, 40, 3)], "gap": 2.5,
         "gates": [(4.6, 7, 10), (-3.0, 10, 3)], "boulders": [(0, 14)]},
        {"forts": [(-3.2, 35, 62, 3), (3.2, 35, 62, 3)], "gap": -2,
         "gates": [(-4.6, 7, 10), (3.0, 9, 2)]},
    ],
    # Level 4: three stages, the strongest forts; the last stage's big gate is an X6 behind which an X2
    # waits on the same line.
    [
        {"forts": [(-3.5, 34, 50, 3), (0, 37, 40, 3), (3.5, 34, 50, 3)], "gap": 2.5,
         "gates": [(4.6, 7, 10), (-2.6, 11, 3)]},
        {"forts": [(-3, 34, 62, 3), (3, 34, 62, 3)], "gap": -2.5,
         "gates": [(-4.6, 7, 10), (2.8, 8, 2)], "portal": (4.3, 13.5, 3.6, 30)},
        {"forts": [(-3.5, 34, 62, 3), (0, 37, 45, 3), (3.5, 34, 62, 3)], "gap": 2.5,
         "gates": [(4.6, 7, 6), (4.6, 12, 2), (-2.6, 9, 4)]},
    ],
]

# Each biome is harder: stronger forts, more enemies in each wave and waves more often. The waves' rate
# is what random play cannot keep up with (docs/levels.md has the measured table).
POWER_SCALE = [1.0, 1.08, 1.15]
SPAWN_DELAY = [3.0, 2.0, 1.8]
EXTRA_ENEMIES = [0, 1, 2]
# The biome whose levels keep their `help` gates.
HELP_BIOME = 0


def layouts(biome):
    out = []
    for level in BASE:
        stages = []
        for stage in level:
            s = {k: v for k, v in stage.items() if k != "help"}
            s["gates"] = list(stage["gates"]) + (list(stage.get("help", [])) if biome == HELP_BIOME else [])
            s["forts"] = [(x, d, max(1, int(round(p * POWER_SCALE[biome]))), e + EXTRA_ENEMIES[biome])
                          for x, d, p, e in stage["forts"]]
            stages.append(s)
        out.append(stages)
    return out
