"""Materials and primitive models every scene shares: units, cannons, forts, gates, castles and the scenery
of the three biomes. Biome materials carry the biome number as a suffix ("Lane0", "Stone2")."""

from scenelib import part

BIOME_NAMES = ["Green Meadow", "Desert Dunes", "Snow Peaks"]


def _m(color, emissive=None, transparent=False):
    m = {"color": color}
    if emissive:
        m["emissive"] = emissive
    if transparent:
        m["transparent"] = True
    return m


# Gate value, panel colour (with its see-through alpha), beam colour.
GATE_LOOKS = [(0, "#e8453cb0", "#a8231c"), (1, "#9aa3b0a8", "#5e6673"), (2, "#3ccf6ea0", "#1f9a4a"),
              (3, "#22c7d6a0", "#0f8e9a"), (4, "#3a8cffa8", "#1d5fd0"), (6, "#b15cffb0", "#7b2fd0"),
              (10, "#ffc43db8", "#d99a10")]

COMMON = {
    # Units: bodies take the renderer's material, so one model serves every colour.
    "MobBlue": _m("#3d7bff"), "MobTeal": _m("#1fb3a6"), "MobPurple": _m("#8d5cf2"),
    "ChampBlue": _m("#2350d8"), "ChampTeal": _m("#0e8b7f"), "ChampPurple": _m("#6534cc"),
    "Skin": _m("#ffd9b8"), "Eye": _m("#1d1d24"), "Crown": _m("#f2c230", emissive="#3a2a00"),
    "EnemyRed": _m("#e0433a"), "EnemyDark": _m("#7e1f1b"), "Spear": _m("#cfd3da"),
    # Cannons.
    "Iron": _m("#3b404c"), "Steel": _m("#7a8494"), "Wood": _m("#8a5a32"), "WoodDark": _m("#5e3b1f"),
    "CannonGrey": _m("#4b5261"), "CannonRed": _m("#c9372c"), "CannonGreen": _m("#3f9e4a"),
    "CannonGold": _m("#e3b341"), "CannonBlack": _m("#22242a"), "CannonBlue": _m("#3467c9"),
    "Muzzle": _m("#ffd070", emissive="#ff9a20"),
    "Prompt": _m("#ffe14d", emissive="#8a6d00"),
    # Forts, gates, portals, barricades.
    "FortStone": _m("#dccfb6"), "FortStoneDark": _m("#a79a80"), "FortRoof": _m("#c4392f"),
    "FortDoor": _m("#4a2c1a"), "Flag": _m("#ffdd44"),
    "GatePost": _m("#f5f5f7"), "GatePanel": _m("#3aa0ff70", transparent=True),
    "GatePanelGold": _m("#ffc43d78", transparent=True), "GateTop": _m("#2f7fd8"), "GateTopGold": _m("#e0a020"),
    # A gate's colour says its value from the cannon: warm for the big ones, red for a trap.
    **{f"GatePanel{v}": _m(panel, transparent=True) for v, panel, _top in GATE_LOOKS},
    **{f"GateTop{v}": _m(top, emissive=top) for v, _panel, top in GATE_LOOKS},
    "PortalRing": _m("#9b4dff", emissive="#4a1596"), "PortalCore": _m("#c79bff70", emissive="#3a1070",
                                                                        transparent=True),
    "Barricade": _m("#7d838e"), "BarricadeStripe": _m("#f0c23a"), "Spike": _m("#b9bec7"),
    # Castles: the dark overlay of a part not yet built at home, and the doors.
    "CastleDark": _m("#4a4a5e"), "CastleBuilt": _m("#ffffff00", transparent=True), "CastleDoor": _m("#3a2416"), "Painter": _m("#ffd23a", emissive="#553f00"),
    "Banner": _m("#c4392f"),
    # The cracks a storm opens in a castle part.
    "Crack": _m("#2a2420"),
}

# Per biome: lane, verge, foliage, trunk, rock, water, castle stone, roof and trim, plus extras.
BIOMES = [
    {"Lane": "#d9b57c", "Verge": "#7fcf5c", "VergeDark": "#63b548", "Foliage": "#3fa34d", "Foliage2": "#2e8a3e",
     "Trunk": "#7a4e2d", "Rock": "#9ba1a8", "Water": "#3fa8e0b0", "Stone": "#cfc7b8", "Roof": "#b3362d",
     "Trim": "#8c8275", "Accent": "#ff7eb6", "Hill": "#8fd46a"},
    {"Lane": "#e6c88e", "Verge": "#eed49a", "VergeDark": "#e2c07f", "Foliage": "#5aa347", "Foliage2": "#468a37",
     "Trunk": "#c58d52", "Rock": "#c98f5a", "Water": "#37b5c8b0", "Stone": "#dcb77d", "Roof": "#b5532e",
     "Trim": "#a57d4c", "Accent": "#f2a541", "Hill": "#e8c27c"},
    {"Lane": "#c3d1e2", "Verge": "#f5f9ff", "VergeDark": "#e4edf7", "Foliage": "#2f6b53", "Foliage2": "#245a45",
     "Trunk": "#6b4a33", "Rock": "#a9b4c2", "Water": "#a8dcf0c8", "Stone": "#c4ccd8", "Roof": "#3e5fa8",
     "Trim": "#8e98a8", "Accent": "#ffffff", "Hill": "#eef4fb"},
]

SKY = [
    {"sky": "#9fd6ff", "fogColor": "#c9e8ff", "fogStart": 60, "fogEnd": 190},
    {"sky": "#ffd9a0", "fogColor": "#ffe6c2", "fogStart": 55, "fogEnd": 180},
    {"sky": "#cfe2f5", "fogColor": "#e8f1fa", "fogStart": 45, "fogEnd": 160},
]


def materials():
    out = dict(COMMON)
    for b, pal in enumerate(BIOMES):
        for key, color in pal.items():
            transparent = key == "Water"
            out[f"{key}{b}"] = _m(color, transparent=transparent)
        out[f"Snow{b}"] = _m("#fbfdff")
    out["CrowdIdle"] = _m("#3d7bff")
    out["CrowdRun"] = _m("#ff8a3d")
    return out


def _unit_models():
    return {
        # Bodies leave the material empty: the renderer's material colours them.
        "Mob": [
            part("capsule", None, [0, 0.42, 0], None, [0.42, 0.24, 0.42]),
            part("sphere", "Skin", [0, 0.84, 0], None, [0.34, 0.34, 0.34]),
            part("sphere", None, [0, 0.93, -0.02], None, [0.37, 0.2, 0.37]),
            part("box", "Eye", [-0.07, 0.86, 0.16], None, [0.05, 0.07, 0.03]),
            part("box", "Eye", [0.07, 0.86, 0.16], None, [0.05, 0.07, 0.03]),
        ],
        "Champion": [
            part("capsule", None, [0, 0.42, 0], None, [0.46, 0.25, 0.42]),
            part("sphere", None, [-0.26, 0.6, 0], None, [0.2, 0.2, 0.2]),
            part("sphere", None, [0.26, 0.6, 0], None, [0.2, 0.2, 0.2]),
            part("sphere", "Skin", [0, 0.86, 0], None, [0.34, 0.34, 0.34]),
            part("torus", "Crown", [0, 1.03, 0], None, [0.3, 0.5, 0.3]),
            part("box", "Eye", [-0.07, 0.88, 0.16], None, [0.05, 0.07, 0.03]),
            part("box", "Eye", [0.07, 0.88, 0.16], None, [0.05, 0.07, 0.03]),
        ],
        "Enemy": [
            part("capsule", None, [0, 0.42, 0], None, [0.42, 0.24, 0.42]),
            part("sphere", "Skin", [0, 0.84, 0], None, [0.33, 0.33, 0.33]),
            part("sphere", "EnemyDark", [0, 0.94, -0.02], None, [0.37, 0.2, 0.37]),
            part("cone", "EnemyDark", [-0.14, 1.07, 0], [0, 0, 25], [0.08, 0.2, 0.08]),
            part("cone", "EnemyDark", [0.14, 1.07, 0], [0, 0, -25], [0.08, 0.2, 0.08]),
            part("cylinder", "Spear", [0.28, 0.6, 0.05], None, [0.05, 0.45, 0.05]),
            part("cone", "Steel", [0.28, 1.1, 0.05], None, [0.1, 0.16, 0.1]),
        ],
    }


def _cannon_models():
    wheel = [0, 0, 90]
    carriage = [
        part("box", "WoodDark", [0, 0.35, -0.1], None, [1.1, 0.35, 1.5]),
        part("cylinder", "Wood", [-0.62, 0.42, 0.25], wheel, [0.85, 0.08, 0.85]),
        part("cylinder", "Wood", [0.62, 0.42, 0.25], wheel, [0.85, 0.08, 0.85]),
        part("cylinder", "Wood", [-0.62, 0.36, -0.55], wheel, [0.7, 0.08, 0.7]),
        part("cylinder", "Wood", [0.62, 0.36, -0.55], wheel, [0.7, 0.08, 0.7]),
        part("cylinder", "Iron", [0, 0.42, 0.25], wheel, [0.12, 0.7, 0.12]),
    ]
    # Barrels point along +z with their muzzle at the model's origin; the barrel colour is the renderer's.
    along = [90, 0, 0]
    barrel = [
        part("cylinder", None, [0, 0, -0.75], along, [0.48, 0.75, 0.48]),
        part("torus", "Iron", [0, 0, -0.02], along, [0.62, 0.9, 0.62]),
        part("sphere", None, [0, 0, -1.5], None, [0.56, 0.56, 0.56]),
        part("torus", "Iron", [0, 0, -1.1], along, [0.6, 0.9, 0.6]),
    ]
    big = [
        part("cylinder", None, [0, 0, -0.85], along, [0.72, 0.85, 0.72]),
        part("torus", "Iron", [0, 0, -0.02], along, [0.9, 1.2, 0.9]),
        part("sphere", None, [0, 0, -1.7], None, [0.8, 0.8, 0.8]),
        part("torus", "CannonGold", [0, 0, -1.2], along, [0.88, 1.2, 0.88]),
    ]
    triple = []
    for x in (-0.34, 0, 0.34):
        triple.append(part("cylinder", None, [x, 0, -0.7], along, [0.3, 0.7, 0.3]))
        triple.append(part("torus", "Iron", [x, 0, -0.02], along, [0.38, 0.7, 0.38]))
    triple.append(part("box", "Iron", [0, 0, -1.25], None, [1.05, 0.4, 0.5]))
    short = [
        part("cylinder", None, [0, 0, -0.5], along, [0.62, 0.5, 0.62]),
        part("cone", None, [0, 0, -0.02], [-90, 0, 0], [0.85, 0.3, 0.85]),
        part("sphere", None, [0, 0, -1.05], None, [0.66, 0.66, 0.66]),
    ]
    return {"CannonCarriage": carriage, "Barrel": barrel, "BigBarrel": big, "TripleBarrel": triple,
            "ShortBarrel": short}


def _battlefield_models():
    fort = [
        part("cylinder", "FortStone", [0, 1.55, 0], None, [2.3, 1.55, 2.3]),
        part("cylinder", "FortStoneDark", [0, 0.2, 0], None, [2.5, 0.2, 2.5]),
        part("torus", "FortStoneDark", [0, 3.1, 0], None, [2.7, 1.2, 2.7]),
        part("cone", "FortRoof", [0, 4.0, 0], None, [2.7, 1.6, 2.7]),
        part("box", "FortDoor", [0, 0.75, -1.1], None, [0.9, 1.5, 0.2]),
        part("cylinder", "Iron", [0, 5.1, 0], None, [0.06, 0.5, 0.06]),
        part("box", "Flag", [0.3, 5.35, 0], None, [0.55, 0.32, 0.04]),
    ]
    barricade = [
        part("box", "Barricade", [0, 0.65, 0], None, [1, 1.3, 1]),
        part("box", "BarricadeStripe", [0, 1.05, 0], None, [1.01, 0.22, 1.01]),
        part("box", "BarricadeStripe", [0, 0.45, 0], None, [1.01, 0.22, 1.01]),
    ]
    boulder = [
        part("sphere", None, [0, 0.55, 0], None, [1.7, 1.2, 1.6]),
        part("sphere", None, [0.5, 0.4, 0.4], None, [0.9, 0.8, 0.9]),
    ]
    portal = [
        part("torus", "PortalRing", [0, 1.4, 0], [90, 0, 0], [2.6, 2.6, 2.6]),
        part("cylinder", "PortalCore", [0, 1.4, 0], [90, 0, 0], [2.3, 0.04, 2.3]),
        part("box", "Iron", [0, 0.08, 0], None, [2.8, 0.16, 0.8]),
    ]
    portal_exit = [
        part("torus", "PortalRing", [0, 0.05, 0], None, [2.4, 0.5, 2.4]),
        part("cylinder", "PortalCore", [0, 0.03, 0], None, [2.1, 0.03, 2.1]),
    ]
    out = {"Fort": fort, "Barricade": barricade, "Boulder": boulder, "Portal": portal, "PortalExit": portal_exit}
    # Each biome builds its forts and ramparts in its own stone, roofs and trim.
    recolour = {"FortStone": "Stone", "FortStoneDark": "Trim", "FortRoof": "Roof", "Barricade": "Trim",
                "BarricadeStripe": "Accent"}
    for b in range(len(BIOMES)):
        for name, parts in (("Fort", fort), ("Barricade", barricade)):
            out[f"{name}{b}"] = [dict(p, material=f"{recolour[p['material']]}{b}") if p.get("material") in recolour
                                 else p for p in parts]
    return out


def castle_part_models(b):
    """The five parts of a castle in biome b, in the order they fall: gatehouse, left and right towers, keep
    and crown. Parts sit at the castle's origin; the castle's front face is at z = 0."""
    s, r, t = f"Stone{b}", f"Roof{b}", f"Trim{b}"
    gate = [part("box", s, [0, 2.0, 0.5], None, [12, 4, 1]),
            part("box", "CastleDoor", [0, 1.3, 0.45], None, [3, 2.6, 1.08]),
            part("box", t, [0, 4.15, 0.5], None, [12.2, 0.3, 1.2])]
    for i in range(7):
        gate.append(part("box", s, [-5.4 + i * 1.8, 4.6, 0.5], None, [0.9, 0.7, 1]))
    towers = []
    for x in (-4.6, 4.6):
        towers.append([part("cylinder", s, [x, 3.6, 2.6], None, [2.8, 3.6, 2.8]),
                       part("torus", t, [x, 7.2, 2.6], None, [3.1, 1.4, 3.1]),
                       part("cone", r, [x, 8.4, 2.6], None, [3.3, 2.2, 3.3]),
                       part("box", "CastleDoor", [x, 4.8, 1.15], None, [0.5, 0.9, 0.1])])
    keep = [part("box", s, [0, 3.6, 5.8], None, [6.4, 7.2, 5]),
            part("box", t, [0, 7.35, 5.8], None, [6.8, 0.4, 5.4]),
            part("box", "CastleDoor", [-1.5, 5, 3.28], None, [0.6, 1.1, 0.1]),
            part("box", "CastleDoor", [1.5, 5, 3.28], None, [0.6, 1.1, 0.1])]
    crown = [part("cylinder", s, [0, 9.2, 5.8], None, [2.8, 1.8, 2.8]),
             part("cone", r, [0, 12.2, 5.8], None, [3.4, 2.6, 3.4]),
             part("cylinder", "Iron", [0, 14.2, 5.8], None, [0.08, 0.8, 0.08]),
             part("box", "Banner", [0.45, 14.6, 5.8], None, [0.9, 0.5, 0.05])]
    return {f"Castle{b}Gate": gate, f"Castle{b}TowerL": towers[0], f"Castle{b}TowerR": towers[1],
            f"Castle{b}Keep": keep, f"Castle{b}Crown": crown}


CASTLE_PARTS = ["Gate", "TowerL", "TowerR", "Keep", "Crown"]
# Where each part's smoke and fire rise, in castle coordinates.
CASTLE_PART_CENTRES = [[0, 4.5, 0.3], [-4.6, 7.5, 2.6], [4.6, 7.5, 2.6], [0, 7.6, 5.8], [0, 11, 5.8]]


def castle_overlay_models():
    """Material-less shapes of the castle parts: the home castles draw them dark until a part is built."""
    out = {}
    base = castle_part_models(0)
    for name in CASTLE_PARTS:
        shape = []
        for p in base[f"Castle0{name}"]:
            q = dict(p)
            q.pop("material", None)
            q["scale"] = [v * 1.02 for v in p.get("scale", [1, 1, 1])]
            shape.append(q)
        out[f"CastleShape{name}"] = shape
    return out


def _scenery_models():
    out = {}
    # Meadow: round trees, bushes, grey rocks, flowers.
    out["Tree0"] = [part("cylinder", "Trunk0", [0, 0.9, 0], None, [0.32, 0.9, 0.32]),
                    part("sphere", "Foliage0", [0, 2.3, 0], None, [2.0, 1.8, 2.0]),
                    part("sphere", "Foliage20", [0.45, 3.0, 0.2], None, [1.2, 1.1, 1.2])]
    out["Bush0"] = [part("sphere", "Foliage20", [0, 0.4, 0], None, [1.3, 0.9, 1.2]),
                    part("sphere", "Foliage0", [0.5, 0.35, 0.2], None, [0.8, 0.7, 0.8]),
                    part("sphere", "Accent0", [0.1, 0.8, -0.3], None, [0.18, 0.18, 0.18])]
    out["Rock0"] = [part("sphere", "Rock0", [0, 0.35, 0], [0, 30, 0], [1.4, 0.8, 1.1]),
                    part("sphere", "Rock0", [0.6, 0.25, 0.3], None, [0.7, 0.5, 0.6])]
    # Desert: cacti, dry shrubs, sandstone.
    out["Tree1"] = [part("cylinder", "Foliage1", [0, 1.3, 0], None, [0.55, 1.3, 0.55]),
                    part("sphere", "Foliage1", [0, 2.6, 0], None, [0.55, 0.55, 0.55]),
                    part("cylinder", "Foliage1", [0.55, 1.5, 0], None, [0.3, 0.4, 0.3]),
                    part("cylinder", "Foliage1", [0.55, 2.0, 0], None, [0.3, 0.5, 0.3]),
                    part("cylinder", "Foliage1", [-0.5, 1.1, 0], None, [0.28, 0.35, 0.28]),
                    part("cylinder", "Foliage1", [-0.5, 1.55, 0], None, [0.28, 0.45, 0.28]),
                    part("sphere", "Accent1", [0, 2.9, 0], None, [0.22, 0.22, 0.22])]
    out["Bush1"] = [part("sphere", "Foliage21", [0, 0.3, 0], None, [0.9, 0.55, 0.9]),
                    part("cone", "Trunk1", [0.3, 0.45, 0.1], [0, 0, 20], [0.12, 0.6, 0.12])]
    out["Rock1"] = [part("box", "Rock1", [0, 0.6, 0], [0, 20, 4], [2.0, 1.2, 1.5]),
                    part("box", "Rock1", [0.2, 1.45, 0.1], [0, 35, -3], [1.4, 0.6, 1.1])]
    # Snow: pines with snow caps, drifts, icy rocks.
    out["Tree2"] = [part("cylinder", "Trunk2", [0, 0.5, 0], None, [0.3, 0.5, 0.3]),
                    part("cone", "Foliage2", [0, 1.5, 0], None, [2.2, 1.5, 2.2]),
                    part("cone", "Foliage22", [0, 2.5, 0], None, [1.7, 1.3, 1.7]),
                    part("cone", "Foliage2", [0, 3.4, 0], None, [1.2, 1.1, 1.2]),
                    part("cone", "Snow2", [0, 3.85, 0], None, [0.55, 0.35, 0.55])]
    out["Bush2"] = [part("sphere", "Snow2", [0, 0.25, 0], None, [1.6, 0.6, 1.2]),
                    part("sphere", "VergeDark2", [0.6, 0.2, 0.3], None, [0.9, 0.4, 0.8])]
    out["Rock2"] = [part("sphere", "Rock2", [0, 0.4, 0], [0, 15, 0], [1.5, 0.9, 1.2]),
                    part("sphere", "Snow2", [0, 0.75, 0], None, [1.1, 0.35, 0.9])]
    for b in range(3):
        out[f"Hill{b}"] = [part("sphere", f"Hill{b}", [0, 0, 0], None, [1, 0.45, 1])]
    return out


def models():
    out = {}
    out.update(_unit_models())
    out.update(_cannon_models())
    out.update(_battlefield_models())
    for b in range(3):
        out.update(castle_part_models(b))
    out.update(castle_overlay_models())
    out.update(_scenery_models())
    return out


def shared_file():
    return {"materials": materials(), "models": models()}
