"""Castles: the level castle a battle ends at, and the home castles built with diamonds. Part, painter and
overlay names are save keys, so every castle's names are unique across the game."""

import math

from palette import BIOMES, CASTLE_PART_CENTRES, CASTLE_PARTS
from scenelib import Scatter, comp, mesh, model, obj

PART_DAMAGE = 200
# The castle's front face is at z = 0 of the castle; each part's collider is a wall across the lane, one
# behind the other, so an agent stops at the first standing part and strikes that one only.
SLAB_SPACING = 1.5
NAV_DESTINATION_Z = 8.5
# What a built part's overlay turns into: clear, so the part's own colours show.
BUILT_MATERIAL = "CastleBuilt"
# Where each part's painter climbs, in metres above the castle's foot: from where the part first shows
# above the parts built before it (the towers and the keep stand behind the gatehouse, the crown on the
# keep) to its top, so the part's own look rises into view from the first diamond.
FILL_RANGES = [(0.0, 5.0), (4.9, 9.6), (4.9, 9.6), (4.9, 7.6), (7.5, 15.1)]
# What each part costs, in diamonds. The first is paid by two won levels of a new player (the weakest
# winning model, the centre-hold finger, earns about 150 and 290 on the first two levels: docs/levels.md),
# and the castle as a whole takes the bot about eight won levels in biome 0 and seven in biome 1 (docs/levels.md,
# "The road"); biome 2's costs 5 % more.
PART_DIAMONDS = [300, 750, 850, 900, 1100]
BIOME_COST = [1.0, 1.0, 1.05]
# The game raises a painter this many local units per diamond (CastleProgress::HeightPerDiamond); a part
# is squashed along y so that its price in local units is its climb in metres. Its look and overlay are
# stretched back.
HEIGHT_PER_DIAMOND = 0.2


def castle_name(biome):
    """The object name of biome b's castle, the same at home and in battle: the two share the count of
    built parts and the damage of the part being stormed."""
    return f"Castle{biome}"


def part_diamonds(biome):
    return [int(round(d * BIOME_COST[biome] / 10.0)) * 10 for d in PART_DIAMONDS]


def fill_layout(biome):
    """Per part: (squash, painter start, fill value), the heights in the painter's local units."""
    out = []
    for (low, high), diamonds in zip(FILL_RANGES, part_diamonds(biome)):
        climb = diamonds * HEIGHT_PER_DIAMOND
        squash = (high - low) / climb
        # Millimetres, as the scene files keep them, so the fill value is exactly the price above the start.
        start = round(low / squash, 3)
        out.append((squash, start, round(start + climb, 3)))
    return out

def _burst(name, at, colors, repeat, **extra):
    fields = dict(count=10, colors=colors, minSpeed=0.6, maxSpeed=1.8, direction=[0, 1, 0], spreadDegrees=35,
                  gravity=-1.2, lifetime=1.4, size=0.7, endSize=1.4, repeatEvery=repeat)
    fields.update(extra)
    return obj(name, active=False, pos=at, comps=[comp("ParticleBurst", **fields)])


# Each part's face as the storm sees it, in castle coordinates: the centre of the side facing the field,
# how far blows land to either side of it, the face's height, and the radius of a round part (0: flat).
STORM_FACES = [
    ([0, 2.2, 0.0], 5.0, 3.4, 0),      # gatehouse wall
    ([-4.6, 4.8, 1.2], 0.7, 4.0, 1.4),  # left tower, above the gatehouse
    ([4.6, 4.8, 1.2], 0.7, 4.0, 1.4),   # right tower
    ([0, 4.8, 3.3], 2.6, 4.2, 0),       # keep
    ([0, 9.2, 4.4], 0.7, 1.6, 1.4),     # crown
]
# The share of a part's damage taken at which each crack stage shows: the first crack comes with the
# first few blows of a storm, the last as the part is nearly taken.
CRACK_AT = [0.06, 0.25, 0.45, 0.7]


def _cracks(k, face):
    """The crack stages of part k: each stage two jagged lines of thin dark strips on the part's face, in a
    spot of their own, so the face breaks up further with every stage."""
    centre, spread, height, radius = face
    rng = Scatter(4200 + 31 * k)
    stages = []
    for stage in range(len(CRACK_AT)):
        strips = []
        for line in range(2):
            x = centre[0] + rng.between(-spread, spread) * 0.9
            y = centre[1] + rng.between(-0.35, 0.35) * height
            angle = rng.between(-70, 70)
            for seg in range(3):
                length = rng.between(0.45, 0.9) * (1.6 if radius == 0 else 0.8)
                rad = math.radians(angle)
                mx, my = x + math.cos(rad) * length / 2, y + math.sin(rad) * length / 2
                # On a round part the strip sits on the curve and turns with it.
                dx = max(-0.9 * radius, min(0.9 * radius, mx - centre[0])) if radius else 0
                z = centre[2] - 0.04 + (radius - math.sqrt(radius * radius - dx * dx) if radius else 0)
                turn = math.degrees(math.asin(dx / radius)) if radius else 0
                strips.append(obj(f"S{line}{seg}", pos=[round(mx, 3), round(my, 3), round(z, 3)],
                                  rot=[0, round(-turn, 2), round(angle, 2)], scale=[round(length, 3), 0.09, 0.05],
                                  comps=[mesh("box", "Crack")]))
                x, y = x + math.cos(rad) * length, y + math.sin(rad) * length
                angle += rng.between(35, 70) * (1 if seg % 2 == 0 else -1)
        stages.append(obj(f"Crack{stage}", active=False, children=strips))
    return obj("Cracks", children=stages)


def storm_effects(biome):
    """The storm's effect templates in biome b's stone: the chips of a blow, the rubble of a part taken and
    the dust cloud of its fall."""
    stone, trim = BIOMES[biome]["Stone"], BIOMES[biome]["Trim"]
    return [
        obj(f"CastleDebris{biome}", comps=[comp("ParticleBurst", count=7, colors=[stone, trim, "#6b6258"],
                                                 minSpeed=2.5, maxSpeed=5.5, direction=[0, 0.6, -1],
                                                 spreadDegrees=55, gravity=14, lifetime=0.7, size=0.28,
                                                 endSize=0.2, destroyWhenDone=True)]),
        obj(f"CastleRubble{biome}", comps=[comp("ParticleBurst", count=60, colors=[stone, trim, "#6b6258", "#ffd23a"],
                                                 minSpeed=5, maxSpeed=13, direction=[0, 1, -0.4],
                                                 spreadDegrees=75, gravity=16, lifetime=1.6, size=0.6,
                                                 endSize=0.35, destroyWhenDone=True)]),
        obj(f"CastleFallDust{biome}", comps=[comp("ParticleBurst", count=40, colors=["#d8cfc0", "#c4b8a4", "#ece4d6"],
                                                   minSpeed=2, maxSpeed=7, direction=[0, 0.3, -1],
                                                   spreadDegrees=85, gravity=0.4, lifetime=2.4, size=1.1,
                                                   endSize=2.2, destroyWhenDone=True)]),
    ]


def level_castle(biome, name, path, position):
    """The castle agents storm at the end of a level; `name` prefixes its saved part damage and `path` is
    where the scene puts it."""
    key = f"LC{biome}"
    parts = []
    for k, part_name in enumerate(CASTLE_PARTS):
        centre = CASTLE_PART_CENTRES[k]
        face = STORM_FACES[k]
        parts.append(obj(f"{key}{part_name}", tag="Castle", layer="Castle", comps=[
            comp("BoxCollider", size=[12.6, 3, 1], center=[0, 1.5, 0.5 + SLAB_SPACING * k]),
        ], children=[
            obj("Look", comps=[model(f"Castle{biome}{part_name}", castShadow=True)], children=[_cracks(k, face)]),
            obj("BlowPoint", pos=[face[0][0], face[0][1], face[0][2] - 0.3]),
            _burst("Smoke", centre, ["#6b6b6b", "#8a8a8a", "#4d4d4d"], 0.35),
            _burst("Fire", centre, ["#ffcc40", "#ff7a1a", "#e8401c"], 0.15, count=8, minSpeed=1, maxSpeed=2.6,
                   lifetime=0.7, size=0.55, endSize=0.15, gravity=-2),
            _burst("Explode", centre, ["#ffffff", "#ffd23a", "#ff7a1a", "#7a7a7a"], 0, count=80, minSpeed=4,
                   maxSpeed=12, spreadDegrees=180, gravity=6, lifetime=1.4, size=0.7, endSize=0.2),
        ]))
    root = f"@{path}"
    part_refs = [f"{root}/{key}{p}" for p in CASTLE_PARTS]
    return obj(name, pos=position, comps=[
        comp("CastleScript", allParts=part_refs, damage=[PART_DAMAGE] * len(CASTLE_PARTS),
             smokeParticles=[f"{r}/Smoke" for r in part_refs], fireParticles=[f"{r}/Fire" for r in part_refs],
             explodeParticles=[f"{r}/Explode" for r in part_refs], navDestination=f"{root}/NavDestination"),
        comp("TweenComponent", id="Shake", tweenType="ShakePosition", endValue=[0.35, 0.15, 0.2], duration=0.6,
             vibrato=16, autoPlay=False),
        comp("CastleStorm", looks=[f"{r}/Look" for r in part_refs], cracks=[f"{r}/Look/Cracks" for r in part_refs],
             blowPoints=[f"{r}/BlowPoint" for r in part_refs], blowSpreads=[f[1] for f in STORM_FACES],
             crackAt=CRACK_AT, debris=f"$CastleDebris{biome}", rubble=f"$CastleRubble{biome}",
             fallDust=f"$CastleFallDust{biome}"),
    ], children=parts + [
        obj("NavDestination", pos=[0, 0, NAV_DESTINATION_Z]),
        # The win camera frames the storm wherever the layout has put the castle.
        obj("WinCam", active=False, pos=[0, 13, -27], rot=[22, 0, 0], comps=[
            comp("VirtualCamera", priority=10, fieldOfView=62, amplitudeGain=0, frequencyGain=0,
                 noise={"positionAmplitude": [0.25, 0.25, 0.1], "rotationAmplitude": [0.8, 0.8, 0.4],
                        "frequency": 2.5}),
            comp("CameraShake"),
        ]),
        obj("Confetti", active=False, pos=[0, 9, -3], comps=[
            comp("ParticleBurst", count=70, colors=["#ff4d6d", "#ffd23a", "#3d7bff", "#2fb35a", "#b15cff"],
                 minSpeed=6, maxSpeed=12, direction=[0, 1, -0.3], spreadDegrees=50, gravity=6, lifetime=2.4,
                 size=0.24, endSize=0.18, repeatEvery=0.9),
        ]),
    ])


def home_castle(biome, name, path, position):
    """A home castle: every part has a painter (its first child) that rises as the part fills, a dark overlay
    that shows until the part is built and a "Shake" tween for the fill. The overlays are also the castle's
    ground parts: a built one takes the clear finished material, so the part's own colours show through."""
    key = f"HC{biome}"
    layout = fill_layout(biome)
    parts = []
    for k, part_name in enumerate(CASTLE_PARTS):
        centre = CASTLE_PART_CENTRES[k]
        squash, start, _fill = layout[k]
        stretch = [1, 1 / squash, 1]
        parts.append(obj(f"{key}{part_name}", scale=[1, squash, 1], comps=[
            # Sideways only: the painter's stored height is read through the part, which must not bob.
            comp("TweenComponent", id="Shake", tweenType="ShakePosition", endValue=[0.12, 0, 0.12],
                 duration=0.4, vibrato=12, loops=-1, autoPlay=False),
        ], children=[
            # In front of the castle's face, so the climb shows: the line the part's look has risen to.
            obj(f"{key}{part_name}Painter", pos=[centre[0], start, -2.4], comps=[
                comp("MeshRenderer", mesh="sphere", material="Painter"),
            ], scale=[0.8, 0.8 / squash, 0.8]),
            obj("Look", scale=stretch, comps=[model(f"Castle{biome}{part_name}", castShadow=True)]),
            obj(f"{key}{part_name}Overlay", scale=stretch, comps=[model(f"CastleShape{part_name}", "CastleDark")]),
            # The celebration when the part is built.
            obj(f"{key}{part_name}Built", pos=[centre[0], centre[1] / squash, centre[2] - 1.5], scale=stretch, comps=[
                comp("ParticleBurst", count=90, colors=["#ffd23a", "#ffffff", "#5fe3ff", "#ff7ab8", "#2fb35a"],
                     minSpeed=5, maxSpeed=12, direction=[0, 1, -0.5], spreadDegrees=70, gravity=8, lifetime=1.8,
                     size=0.6, endSize=0.2, playOnEnable=False),
            ]),
        ]))
    root = f"@{path}"
    refs = [f"{root}/{key}{p}" for p in CASTLE_PARTS]
    return obj(name, pos=position, comps=[
        comp("CastleScript", allParts=refs, damage=[PART_DAMAGE] * len(CASTLE_PARTS),
             painter=[f"{r}/{key}{p}Painter" for r, p in zip(refs, CASTLE_PARTS)],
             fillValues=[round(fill, 3) for _s, _start, fill in layout],
             fillStarts=[round(start, 3) for _s, start, _fill in layout],
             builtBursts=[f"{r}/{key}{p}Built" for r, p in zip(refs, CASTLE_PARTS)],
             blackTextures=[f"{r}/{key}{p}Overlay" for r, p in zip(refs, CASTLE_PARTS)],
             groundParts=[f"{r}/{key}{p}Overlay" for r, p in zip(refs, CASTLE_PARTS)], groundMat=BUILT_MATERIAL),
    ], children=parts)
