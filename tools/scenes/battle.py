"""A battle scene for one biome: five level layouts on one lane, the level castle, cameras, the cannon
models, the managers and the scenery of the biome."""

from castles import castle_name as castles_name, level_castle, storm_effects
from levels import SPAWN_DELAY, check_distinct, layouts
from palette import GATE_LOOKS, SKY
from scenelib import Scatter, comp, mesh, model, obj
from templates import (CANNONS, GATE_VALUES, LABEL_RANGE, LABEL_Y_FORT, LABEL_Y_GATE, LABEL_Y_PORTAL,
                       LOADING_REFS)

# Stage k's cannon stands at the same z in every layout, so one camera per stage index serves them all.
FIRST_CANNON_Z = 4
STAGE_PITCH = 46
# The castle's front stands this far beyond the last stage's cannon; the castle is placed per layout.
CASTLE_AFTER = 50
MAX_STAGES = 3
CASTLE_REST_Z = FIRST_CANNON_Z + STAGE_PITCH * (MAX_STAGES - 1) + CASTLE_AFTER
# The cannon's travel is x -4.5 to 4.5 whatever the lane: it must fit between the curbs.
LANE_WIDTHS = (11, 13)
GATE_COLOURED = {v for v, _panel, _top in GATE_LOOKS}

INCLUDES = ["shared/physics.json", "shared/materials.json", "shared/units.json", "shared/cannons.json",
            "shared/battlefield.json", "shared/effects.json", "shared/ui.json", "shared/managers.json"]


def stage_z(k):
    return FIRST_CANNON_Z + STAGE_PITCH * k


def castle_z(stage_count):
    return stage_z(stage_count - 1) + CASTLE_AFTER


def _segments(passages, edge):
    """The stretches of wall between the passages of one row, from lane edge to lane edge."""
    out, x = [], -edge
    for gap, width in sorted(passages):
        out.append((x, gap - width / 2))
        x = gap + width / 2
    out.append((x, edge))
    return [(a, b) for a, b in out if b - a > 0.05]


def _barricades(ramparts, z0, biome, half):
    """The ramparts across the lane, each row leaving its passages open. Every enemy walks down them and
    every agent walks up them, so the crowd always meets the waves."""
    edge = half + 0.5
    out = []
    for r, (frm, to, passages) in enumerate(ramparts):
        for i, (a, b) in enumerate(_segments(passages, edge)):
            out.append(obj(f"Barricade{r}{i}", instance=f"Barricade{biome}",
                           pos=[(a + b) / 2, 0, z0 + (frm + to) / 2], scale=[b - a, 1, to - frm]))
    return out


def _check_layout(level, k, stage, half):
    """Pieces that would stand in each other or leave the lane: a gate or portal overlapping another, or
    in the first rampart; ramparts out of order or closed; gate values the gates have no formation for."""
    for x, d, value in stage["gates"]:
        if value not in GATE_VALUES:
            raise ValueError(f"level {level} stage {k}: gate X{value} at ({x}, {d}): values are {GATE_VALUES}")
    ramparts = stage["ramparts"]
    if not ramparts:
        raise ValueError(f"level {level} stage {k}: no rampart")
    for r, (frm, to, passages) in enumerate(ramparts):
        if not frm < to or (r and frm < ramparts[r - 1][1]):
            raise ValueError(f"level {level} stage {k}: rampart {r} ({frm}-{to}) overlaps the one before it")
        if not passages or any(w < 1.8 or abs(x) + w / 2 > half + 0.5 for x, w in passages):
            raise ValueError(f"level {level} stage {k}: rampart {r} needs passages 1.8 m wide or more in the lane")
        if to > stage["forts"][0][1] - 6:
            raise ValueError(f"level {level} stage {k}: rampart {r} runs into the forts")
    first = ramparts[0][0]
    pieces = [(x, d, 3.4) for x, d, _ in stage["gates"]] + [(p[0], p[1], 2.6) for p in stage["portals"]]
    for i, (x, d, w) in enumerate(pieces):
        if not (-half + w / 2 - 0.3 <= x <= half - w / 2 + 0.3) or d > first - 2:
            raise ValueError(f"level {level} stage {k}: piece at ({x}, {d}) leaves the field before the rampart")
        for x2, d2, w2 in pieces[i + 1:]:
            if abs(x - x2) < (w + w2) / 2 and abs(d - d2) < 3.5:
                raise ValueError(f"level {level} stage {k}: pieces at ({x}, {d}) and ({x2}, {d2}) overlap")


# Where a stage camera stands from its cannon: up and back [m].
CAMERA_UP = 18.5
CAMERA_BACK = 10.5


def _label_points(stage):
    """The labels of a stage's pieces, as (x, height, distance past the stage's cannon)."""
    points = [(x, LABEL_Y_FORT, d) for x, d, _power, _enemies in stage["forts"]]
    points += [(x, LABEL_Y_GATE, d) for x, d, _value in stage["gates"]]
    points += [(p[0], LABEL_Y_PORTAL, p[1]) for p in stage.get("portals", [])]
    return points


def _check_label_range(level, stages):
    """Every label of the stage being played is within LABEL_RANGE of its camera, and none of the next
    stage's is: those would stand at the top of the screen, under the HUD, before their stage comes."""
    def distance(x, y, d):
        return (x * x + (CAMERA_UP - y) ** 2 + (CAMERA_BACK + d) ** 2) ** 0.5
    for k, stage in enumerate(stages):
        far = max(distance(*p) for p in _label_points(stage))
        if far >= LABEL_RANGE:
            raise ValueError(f"level {level} stage {k}: a label {far:.1f} m from its camera is past LABEL_RANGE")
        if k + 1 < len(stages):
            near = min(distance(x, y, d + STAGE_PITCH) for x, y, d in _label_points(stages[k + 1]))
            if near <= LABEL_RANGE:
                raise ValueError(f"level {level} stage {k + 1}: a label {near:.1f} m from stage {k}'s camera shows early")


def _stage(level, k, stage, last, biome, half):
    _check_layout(level, k, stage, half)
    z0 = stage_z(k)
    path = f"@Level{level}/Stage{k}"
    children = []
    for j, (x, d, _power, _enemies) in enumerate(stage["forts"]):
        children.append(obj(f"Fort{j}", instance=f"SpawnFort{biome}", pos=[x, 0, z0 + d]))
    for j, (x, d, value) in enumerate(stage["gates"]):
        children.append(obj(f"Gate{j}", instance=f"Gate{value}" if value in GATE_COLOURED else "Gate", pos=[x, 0, z0 + d],
                            set_={"GateMultiplier": {"multiplierValue": value}}))
    for j, (x, d, ex, ed) in enumerate(stage["portals"]):
        children.append(obj(f"Portal{j}", instance="Portal", pos=[x, 0, z0 + d],
                            set_={"PortalScript": {"portalOut": f"{path}/PortalExit{j}"}}))
        children.append(obj(f"PortalExit{j}", instance="PortalExit", pos=[ex, 0, z0 + ed]))
    obstacles = _barricades(stage["ramparts"], z0, biome, half)
    for j, (x, d) in enumerate(stage["boulders"]):
        obstacles.append(obj(f"Boulder{j}", instance="Boulder", pos=[x, 0, z0 + d]))
    children.append(obj("Obstacles", children=obstacles))
    if not last:
        children.append(obj("CannonPos", pos=[0, 0, stage_z(k + 1)]))
    record = {
        "name": f"Stage {k}",
        "spawnFort": [f"{path}/Fort{j}" for j in range(len(stage["forts"]))],
        "fortPower": [f[2] for f in stage["forts"]],
        "isCleared": [False] * len(stage["forts"]),
        "enemyAmount": [f[3] for f in stage["forts"]],
        "stageObstacles": f"{path}/Obstacles",
        "isLast": last,
        "canSpawn": True,
    }
    if not last:
        record["cannonPos"] = f"{path}/CannonPos"
    return obj(f"Stage{k}", children=children), record


def _lane(half, length, mid, biome):
    """The layout's own lane: its sand (or ice) and the curbs at its edges."""
    return obj("Lane", children=[
        obj("Surface", pos=[0, -0.25, mid], scale=[2 * half, 0.5, length], comps=[mesh("box", f"Lane{biome}")]),
        obj("CurbL", pos=[-half - 0.15, -0.15, mid], scale=[0.3, 0.5, length], comps=[mesh("box", f"Trim{biome}")]),
        obj("CurbR", pos=[half + 0.15, -0.15, mid], scale=[0.3, 0.5, length], comps=[mesh("box", f"Trim{biome}")]),
    ])


def _level(level, layout, castle_name, biome):
    stages = layout["stages"]
    if not 1 <= len(stages) <= MAX_STAGES:
        raise ValueError(f"level {level} has {len(stages)} stages; the scene has cameras for 1 to {MAX_STAGES}")
    _check_label_range(level, stages)
    if not LANE_WIDTHS[0] <= layout["lane"] <= LANE_WIDTHS[1]:
        raise ValueError(f"level {level}: a lane {layout['lane']} m wide; the cannon needs {LANE_WIDTHS[0]} to "
                         f"{LANE_WIDTHS[1]} m")
    half = layout["lane"] / 2
    end = castle_z(len(stages))
    z_min, z_max = -8, end + 14
    lane_len = CASTLE_REST_Z + 40
    children = [obj("Ground", comps=[comp("NavSurface", center=[0, -0.5, (z_min + z_max) / 2],
                                          size=[2 * half, 1, z_max - z_min])]),
                _lane(half, lane_len, lane_len / 2 - 14, biome)]
    records = []
    for k, stage in enumerate(stages):
        o, r = _stage(level, k, stage, k == len(stages) - 1, biome, half)
        children.append(o)
        records.append(r)
    # While this layout is shown its animator holds the level castle just beyond the layout's last stage.
    placer = comp("Animator", defaultClip="CastleSite", clips=[{
        "name": "CastleSite", "length": 1, "loop": True, "target": f"@{castle_name}",
        "positionKeys": [{"time": 0, "value": [0, 0, end - CASTLE_REST_Z]}],
    }])
    layout_obj = obj(f"Level{level}", active=level == 0, comps=[placer], children=children)
    return layout_obj, {"name": f"Level {level}", "currentStage": 0, "stageInfo": records}


def _camera(name, k, active):
    z = stage_z(k)
    # Close enough that units read at phone size, far enough that the stage's forts stay in view.
    return obj(name, active=active, pos=[0, CAMERA_UP, z - CAMERA_BACK], rot=[42, 0, 0], comps=[
        comp("VirtualCamera", priority=10, fieldOfView=62, amplitudeGain=0, frequencyGain=0,
             noise={"positionAmplitude": [0.3, 0.3, 0.1], "rotationAmplitude": [1, 1, 0.5], "frequency": 2}),
        comp("CameraShake"),
    ])


def _scenery(biome):
    rng = Scatter(1000 + biome * 77)
    lane_len = CASTLE_REST_Z + 40
    mid = lane_len / 2 - 14
    # The verges reach in under the lane, so a narrow layout's lane (its own, with its curbs) sits on grass.
    inner = LANE_WIDTHS[0] / 2 - 0.5
    items = [
        obj("VergeL", pos=[-inner - 30, -0.3, mid], scale=[60, 0.5, lane_len + 80],
            comps=[mesh("box", f"Verge{biome}")]),
        obj("VergeR", pos=[inner + 30, -0.3, mid], scale=[60, 0.5, lane_len + 80],
            comps=[mesh("box", f"Verge{biome}")]),
    ]
    # Water beside the lane: a river in the meadow, pools in the desert, frozen ponds in the snow.
    if biome == 0:
        for side in (-1, 1):
            items.append(obj(f"River{'L' if side < 0 else 'R'}", pos=[side * 12, -0.02, mid],
                             scale=[3.4, 0.04, lane_len + 60], comps=[mesh("box", "Water0")]))
    else:
        for i in range(7):
            side = -1 if i % 2 == 0 else 1
            z = -6 + i * 26 + rng.between(-4, 4)
            r = rng.between(3, 5.5)
            items.append(obj(f"Pool{i}", pos=[side * rng.between(10, 15), -0.02, z], scale=[r, 0.04, r * 1.4],
                             comps=[mesh("cylinder", f"Water{biome}")]))
    props = []
    for side in (-1, 1):
        z = -14.0
        n = 0
        while z < CASTLE_REST_Z + 30:
            z += rng.between(4.5, 8.5)
            x = side * rng.between(7.6, 9.8) if rng.next() < 0.5 else side * rng.between(14.5, 22)
            kind = rng.pick(["Tree", "Tree", "Tree", "Bush", "Rock"])
            s = rng.between(0.8, 1.35)
            props.append(obj(f"{kind}{'L' if side < 0 else 'R'}{n}", pos=[x, 0, z], rot=[0, rng.between(0, 360), 0],
                             scale=[s, s, s], comps=[model(f"{kind}{biome}", castShadow=kind == "Tree")]))
            n += 1
    for i in range(6):
        x = -60 + i * 24 + rng.between(-5, 5)
        s = rng.between(22, 36)
        props.append(obj(f"Hill{i}", pos=[x, -2, CASTLE_REST_Z + 55 + rng.between(0, 25)], scale=[s, s * 0.8, s],
                         comps=[model(f"Hill{biome}")]))
    return obj("Scenery", children=items + props)


def battle_scene(biome):
    check_distinct()
    castle_name = castles_name(biome)
    levels, records = [], []
    for i, layout in enumerate(layouts(biome)):
        o, r = _level(i, layout, castle_name, biome)
        levels.append(o)
        records.append(r)
    cannons = [obj(name, instance=name, active=False, pos=[0, 0, FIRST_CANNON_Z]) for name, *_ in CANNONS]
    cameras = [_camera(f"Stage{k}Cam", k, k == 0) for k in range(MAX_STAGES)]
    managers = obj("Managers", instance="BattleManagers", set_={
        "StageManager": {"levelInfo": records, "agents": "@Agents", "enemyAgents": "@Enemies",
                         "allLevels": [f"@Level{i}" for i in range(len(levels))], "levelCastle": f"@{castle_name}"},
        "PlayerController": {"cannons": [f"@Cannons/{name}" for name, *_ in CANNONS], "castle": f"@{castle_name}"},
        "EnemyManager": {"enemyTemplate": f"$Enemy{biome}", "spawnDelay": SPAWN_DELAY[biome]},
        "UiManager": dict(LOADING_REFS),
        "CameraManager": {"allCameras": [f"@Cameras/Stage{k}Cam" for k in range(MAX_STAGES)],
                          "winCam": f"@{castle_name}/WinCam"},
        "ParticleManager": {"confetti": f"@{castle_name}/Confetti"},
    })
    first = cameras[0]
    main_camera = obj("Main Camera", tag="MainCamera", pos=first["position"], rot=first["rotation"], comps=[
        # A phone taller than 9:16 sees more of the field above and below, never less of its width.
        comp("Camera", fieldOfView=62, nearClip=0.3, farClip=400, fitWidthAspect=9 / 16),
        comp("CameraBrain", blendTime=1),
    ])
    return {
        "include": INCLUDES,
        # No crowd size: the crowd starts small and doubles when a battle needs more (the biggest measured
        # battle peaks near 260 units), up to the engine's bound, so a battle is never refused a unit that
        # an old fixed size would have had room for.
        "settings": dict(SKY[biome]),
        "templates": storm_effects(biome),
        "objects": [managers, obj("Loading", instance="LoadingScreens"), obj("Agents"), obj("Enemies"),
                    obj("Cannons", children=cannons), obj("Cameras", children=cameras), main_camera] + levels + [
            level_castle(biome, castle_name, castle_name, [0, 0, CASTLE_REST_Z]),
            _scenery(biome),
        ],
    }
