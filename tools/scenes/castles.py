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
# How high a built part's painter stands, in metres above the part's foot.
FILL_HEIGHTS = [4.6, 8.0, 8.0, 7.4, 14.5]
# The fill raises a painter 0.6 local units per step (3 diamonds); these are the local heights at which each
# part counts as built, chosen so a castle costs about 1.5 passes through its biome's five levels (a pass
# pays about 2,250-2,500 diamonds, docs/levels.md): about 3,400 diamonds for biome 0, and 5 % more per
# later biome. A part is squashed along y by FILL_HEIGHTS / FILL_VALUES so its painter's climb of
# FILL_VALUES local units is FILL_HEIGHTS metres; its look and overlay are stretched back.
FILL_VALUES = [74, 101, 101, 115, 150]
BIOME_COST = [1.0, 1.05, 1.1]


def castle_name(biome):
    """The object name of biome b's castle, the same at home and in battle: the two share the count of
    built parts and the damage of the part being stormed."""
    return f"Castle{biome}"


def fill_values(biome):
    return [round(v * BIOME_COST[biome], 1) for v in FILL_VALUES]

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
    fills = fill_values(biome)
    parts = []
    for k, part_name in enumerate(CASTLE_PARTS):
        centre = CASTLE_PART_CENTRES[k]
        squash = FILL_HEIGHTS[k] / fills[k]
        stretch = [1, 1 / squash, 1]
        parts.append(obj(f"{key}{part_name}", scale=[1, squash, 1], comps=[
            comp("TweenComponent", id="Shake", tweenType="ShakePosition", endValue=[0.12, 0.04, 0.12],
                 duration=0.4, vibrato=12, loops=-1, autoPlay=False),
        ], children=[
            # In front of the castle's face, so the climb shows.
            obj(f"{key}{part_name}Painter", pos=[centre[0], 0, -2.4], comps=[
                comp("MeshRenderer", mesh="sphere", material="Painter"),
            ], scale=[0.8, 0.8 / squash, 0.8]),
            obj("Look", scale=stretch, comps=[model(f"Castle{biome}{part_name}", castShadow=True)]),
            obj(f"{key}{part_name}Overlay", scale=stretch, comps=[model(f"CastleShape{part_name}", "CastleDark")]),
        ]))
    root = f"@{path}"
    refs = [f"{root}/{key}{p}" for p in CASTLE_PARTS]
    return obj(name, pos=position, comps=[
        comp("CastleScript", allParts=refs, damage=[PART_DAMAGE] * len(CASTLE_PARTS),
             painter=[f"{r}/{key}{p}Painter" for r, p in zip(refs, CASTLE_PARTS)], fillValues=fills,
             blackTextures=[f"{r}/{key}{p}Overlay" for r, p in zip(refs, CASTLE_PARTS)],
             groundParts=[f"{r}/{key}{p}Overlay" for r, p in zip(refs, CASTLE_PARTS)], groundMat=BUILT_MATERIAL),
    ], children=parts)
