"""The level design: five layouts per biome, each of one to three stages. Distances are metres up the lane
from the stage's cannon; x runs across the 12 m lane (-6 to 6).

A stage is a field of multiplier gates (7-15 m), then a rampart across the lane (18-25 m) with one narrow
passage that agents and enemies both walk through, so the crowd always meets the enemy waves, then the
spawn forts (33-37 m).
"""

# Fort: (x, distance, power, enemies per wave). Gate: (x, distance, value). Portal: (x, distance, exit x,
# exit distance). Boulders: (x, distance).
BASE = [
    # Level 0: one stage, two forts, two gates close to the cannon.
    [
        {"forts": [(-2.5, 34, 60, 1), (2.5, 34, 60, 1)], "gap": 0,
         "gates": [(1.6, 8, 2), (0.4, 14, 3)]},
    ],
    # Level 1: two stages.
    [
        {"forts": [(-3, 33, 50, 1), (3, 33, 50, 1)], "gap": -0.5,
         "gates": [(-2.2, 7, 2), (1.8, 10, 3), (-0.4, 15, 2)]},
        {"forts": [(-3.5, 34, 40, 1), (0, 37, 35, 1), (3.5, 34, 40, 1)], "gap": 1,
         "gates": [(2.4, 7, 2), (-2.0, 10, 3), (1.2, 15, 4)]},
    ],
    # Level 2: two stages with a portal and a boulder.
    [
        {"forts": [(-3.5, 34, 45, 1), (0, 36, 40, 1), (3.5, 34, 45, 1)], "gap": -1,
         "gates": [(2.5, 7, 3), (-2.5, 10, 2), (-0.8, 15, 4)], "portal": (-4.3, 14, -3.8, 29),
         "boulders": [(3.2, 14)]},
        {"forts": [(-3, 35, 70, 2), (3, 35, 70, 2)], "gap": 0.5,
         "gates": [(-2.6, 7, 2), (2.6, 9, 3), (0.2, 14, 6)]},
    ],
    # Level 3: three stages.
    [
        {"forts": [(-3, 34, 45, 1), (3, 34, 45, 1)], "gap": 1.5,
         "gates": [(-2.8, 7, 2), (2.8, 9, 3), (1.4, 15, 2)]},
        {"forts": [(-3.5, 34, 40, 1), (0, 37, 40, 1), (3.5, 34, 40, 1)], "gap": -1.5,
         "gates": [(3.0, 7, 2), (-3.0, 10, 4), (-1.2, 15, 3)], "boulders": [(3.0, 14)]},
        {"forts": [(-3.2, 35, 62, 2), (3.2, 35, 62, 2)], "gap": 0,
         "gates": [(-3.2, 7, 3), (3.2, 9, 2), (0, 14, 6)], "portal": (4.3, 13.5, 3.6, 30)},
    ],
    # Level 4: three stages, the strongest forts and the widest spread of gates.
    [
        {"forts": [(-3.5, 34, 50, 1), (0, 37, 40, 1), (3.5, 34, 50, 1)], "gap": 0,
         "gates": [(-3.3, 7, 2), (3.3, 8, 3), (0, 14, 4)]},
        {"forts": [(-3, 34, 62, 2), (3, 34, 62, 2)], "gap": 2,
         "gates": [(3.4, 7, 2), (-3.4, 9, 3), (1.6, 15, 6)], "portal": (-4.3, 13.5, -3.6, 30)},
        {"forts": [(-3.5, 34, 62, 2), (0, 37, 45, 2), (3.5, 34, 62, 2)], "gap": -0.5,
         "gates": [(-3.4, 7, 3), (3.4, 9, 2), (-0.6, 14, 10)], "boulders": [(-3.4, 15.5), (3.4, 15.5)]},
    ],
]

# Each biome is a little harder: stronger forts, quicker waves.
POWER_SCALE = [1.0, 1.08, 1.15]
SPAWN_DELAY = [3.2, 2.9, 2.6]


def layouts(biome):
    out = []
    for level in BASE:
        stages = []
        for stage in level:
            s = dict(stage)
            s["forts"] = [(x, d, max(1, int(round(p * POWER_SCALE[biome]))), e) for x, d, p, e in stage["forts"]]
            stages.append(s)
        out.append(stages)
    return out
