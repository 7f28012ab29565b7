"""Templates shared by the battle scenes: agents, enemies, the six cannon models, forts, gates, portals,
barricades, effects, screen icons, the loading screens and the battle's manager object with its HUD."""

from palette import BIOME_NAMES, GATE_LOOKS
from scenelib import call, comp, mesh, model, obj

LAYERS = ["Default", "Agent", "Enemy", "Gate", "Fort", "Castle", "Cannon", "Ui"]
# Agents pass through each other; enemies ignore forts, gates and the castle and only meet agents and the
# cannon's defence line.
KEPT_PAIRS = {("Agent", "Enemy"), ("Agent", "Gate"), ("Agent", "Fort"), ("Agent", "Castle"), ("Enemy", "Cannon")}


def physics_file():
    """Layers and the layer collision matrix, the same in every battle scene."""
    ignored = []
    for i, a in enumerate(LAYERS):
        for b in LAYERS[i:]:
            if (a, b) not in KEPT_PAIRS and (b, a) not in KEPT_PAIRS:
                ignored.append([a, b])
    return {"settings": {"layers": LAYERS, "ignoreCollisions": ignored}}


# Gate formations, the one table of gate values: a gate of value n puts its n clones on the n points of
# the formation of that value (the game finds it by its number of points). Points are 0.5 m apart, centred
# on the agent and a little ahead of it, so the clones walk on as one tidy group.
def _rows(counts, spacing=0.5, ahead=0.45):
    points = []
    for r, n in enumerate(counts):
        for i in range(n):
            points.append([(i - (n - 1) / 2) * spacing, 0, ahead + r * spacing])
    return points


FORMATIONS = [(2, _rows([2])), (3, _rows([2, 1])), (4, _rows([2, 2])), (6, _rows([3, 3])),
              (10, _rows([4, 3, 2, 1]))]
for _value, _points in FORMATIONS:
    if len(_points) != _value:
        raise ValueError(f"the formation for X{_value} has {len(_points)} points")
# The values a gate may take.
GATE_VALUES = tuple(n for n, _ in FORMATIONS)

MOBS = [("MobBlue", "MobBlue"), ("MobTeal", "MobTeal"), ("MobPurple", "MobPurple")]
CHAMPIONS = [("ChampionBlue", "ChampBlue"), ("ChampionTeal", "ChampTeal"), ("ChampionPurple", "ChampPurple")]
# Walking speed of each unit kind over the starter's, what a bought mob or champion is better at (the
# shop's cards say so).
UNIT_SPEED_UP = {"MobTeal": 1.1, "MobPurple": 1.2, "ChampionTeal": 1.1, "ChampionPurple": 1.2}


def _scale(giant):
    return 1.55 if giant else 1.0


def _formations_name(giant):
    return "ChampionFormations" if giant else "MobFormations"


def _formations(giant):
    """One set of formations per unit size, shared by the templates of that size: a shot or a clone copies
    the unit alone. The game lays a set out in the unit's own frame, so its root stays at the origin."""
    scale = _scale(giant)
    return obj(_formations_name(giant), children=[
        obj(f"Formation{n}", children=[obj(f"P{i}", pos=[p[0] * scale, 0, p[2] * scale])
                                       for i, p in enumerate(points)])
        for n, points in FORMATIONS])


def _agent(name, material, giant):
    scale = _scale(giant)
    formations = _formations_name(giant)
    speed = round((4.6 if giant else 5.2) * UNIT_SPEED_UP.get(name, 1.0), 2)
    return obj(name, layer="Agent", comps=[
        comp("AiAgent", agentType="GIANT" if giant else "NORMAL", moveSpeed=speed,
             canGiantDie=False, body=f"${name}/Body", burstPos=f"${name}/BurstPos",
             spawnPositions=[f"${formations}/Formation{n}" for n, _ in FORMATIONS]),
        # On from the start: the launch tween moves the agent by teleporting it, and an agent whose launch
        # a portal cuts short still walks on.
        comp("NavAgent", speed=5.2, radius=0.36 if giant else 0.24, height=1.6 if giant else 1.0,
             acceleration=30),
        comp("SphereCollider", radius=0.55 if giant else 0.36, center=[0, 0.45 * scale, 0]),
        comp("Rigidbody"),
    ], children=[
        # Drawn a quarter larger than the unit's reach, so a crowd reads at phone size.
        obj("Body", scale=[scale * LOOK_SCALE] * 3, comps=[model("Champion" if giant else "Mob", material,
                                                                 castShadow=True)]),
        obj("BurstPos", pos=[0, 0.6 * scale, 0]),
    ])


LOOK_SCALE = 1.25

# Enemies walk a little faster in every biome.
ENEMY_SPEEDS = [2.3, 2.45, 2.6]


def _enemy(biome):
    name = f"Enemy{biome}"
    speed = ENEMY_SPEEDS[biome]
    return obj(name, tag="Enemy", layer="Enemy", rot=[0, 180, 0], comps=[
        comp("EnemyAgent", moveSpeed=speed, burstPos=f"${name}/BurstPos"),
        comp("NavAgent", speed=speed, radius=0.24, height=1.0, acceleration=20),
        # A wide reach: an enemy passing close to the crowd is caught.
        comp("SphereCollider", radius=0.5, center=[0, 0.45, 0]),
        comp("Rigidbody"),
    ], children=[
        obj("Body", scale=[LOOK_SCALE] * 3, comps=[model("Enemy", "EnemyRed", castShadow=True)]),
        obj("BurstPos", pos=[0, 0.6, 0]),
    ])


def units_file():
    templates = [_formations(False), _formations(True)] + [_agent(n, m, False) for n, m in MOBS] + \
        [_agent(n, m, True) for n, m in CHAMPIONS] + [_enemy(b) for b in range(3)]
    return {"templates": templates}


# The cannon controller's delay between shots, the firing types that switch its burst mode on (which uses
# the model's burst value instead) and those that switch its volley mode on (a shot sends the model's
# multiply value of units): CannonScript.CheckType. The shop's cards work out fire rates from them.
ORG_FIRE_DELAY = 0.2
BURST_KINDS = ("RAPIDFIRE", "BIGBERTHA")
VOLLEY_KINDS = ("SHOTGUN", "BIGBERTHA")
# Shop order: REGULAR, RAPIDFIRE, SHOTGUN, LUCKYSHOT, BIGBERTHA, TRIPLE.
CANNONS = [
    ("CannonRegular", "REGULAR", "CannonGrey", "Barrel", 1, 0.1),
    ("CannonRapid", "RAPIDFIRE", "CannonRed", "Barrel", 1, 0.06),
    ("CannonShotgun", "SHOTGUN", "CannonGreen", "ShortBarrel", 3, 0.1),
    ("CannonLucky", "LUCKYSHOT", "CannonGold", "Barrel", 1, 0.1),
    ("CannonBigBertha", "BIGBERTHA", "CannonBlack", "BigBarrel", 2, 0.16),
    ("CannonTriple", "TRIPLE", "CannonBlue", "TripleBarrel", 1, 0.1),
]


def _cannon(name, kind, material, barrel_model, multiply, burst):
    root = f"${name}"
    barrel = obj("Barrel", pos=[0, 0.95, 0.95], rot=[-8, 0, 0], comps=[
        # Listed before the animator: the fire clip's "Play" event flashes the muzzle on every shot.
        comp("ParticleBurst", count=10, colors=["#fff3b0", "#ffc040", "#ff8a20"], minSpeed=2, maxSpeed=5,
             direction=[0, 0.15, 1], spreadDegrees=28, gravity=1, lifetime=0.22, size=0.32, endSize=0.05,
             playOnEnable=False),
        comp("Animator", clips=[{
            "name": "Fire", "length": 0.3,
            "events": [{"time": 0.05, "method": "FireCannon"}, {"time": 0.05, "method": "Play"}],
            "positionKeys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.06, "value": [0, 0, -0.32]},
                             {"time": 0.3, "value": [0, 0, 0]}],
        }], triggers=[{"name": "Fire", "clip": "Fire"}]),
        comp("AnimationEventScript"),
        model(barrel_model, material),
    ], children=[
        # The code switches the muzzle flash on at the first shot and never off: a one-off burst.
        obj("FireParticles", active=False, pos=[0, 0, 0.15], comps=[
            comp("ParticleBurst", count=18, colors=["#fff7c8", "#ffcf4a", "#ff7a1a", "#9a9a9a"], minSpeed=1.5,
                 maxSpeed=4.5, direction=[0, 0.3, 1], spreadDegrees=40, gravity=-0.5, lifetime=0.5, size=0.4,
                 endSize=0.1),
        ]),
    ])
    return obj(name, comps=[
        comp("CannonScript", cannonAnimator=f"{root}/Base/Barrel#Animator", releasePrompt=f"{root}/ReleasePrompt",
             spawnPoint=f"{root}/SpawnPoint", fireParticles=f"{root}/Base/Barrel/FireParticles",
             cannonBase=f"{root}/Base#TweenComponent", multiplyValue=multiply, burstValue=burst, cannonType=kind),
    ], children=[
        obj("Base", comps=[
            comp("TweenComponent", id="Rotate90", tweenType="LocalRotate", endValue=[0, 90, 0], duration=0.35,
                 autoPlay=False),
            comp("TweenComponent", id="Rotate0", tweenType="LocalRotate", endValue=[0, 0, 0], duration=0.35,
                 autoPlay=False),
            model("CannonCarriage", castShadow=True),
        ], children=[barrel]),
        obj("SpawnPoint", pos=[0, 0, 1.7]),
        obj("ReleasePrompt", active=False, pos=[0, 2.6, 0.6], scale=[0.01, 0.01, 0.01], comps=[
            comp("TweenComponent", id="ScaleUp", tweenType="Scale", endValue=[1, 1, 1], duration=0.35,
                 ease="OutBack", autoPlay=False),
        ], children=[
            obj("Arrow", pos=[0, 0, 0], rot=[180, 0, 0], comps=[mesh("cone", "Prompt")],
                scale=[0.7, 0.7, 0.7]),
            obj("Label", pos=[0, 1.1, 0], comps=[
                comp("TextLabel", text="RELEASE!", pixelHeight=70, color="#ffe14d", outlineColor="#5a3a00",
                     keepOnScreen=True),
            ]),
        ]),
        # Enemies come straight down the field; this line catches them wherever the cannon stands.
        obj("DefenceLine", tag="Cannon", layer="Cannon", pos=[0, 1, 0], comps=[
            comp("BoxCollider", isTrigger=True, size=[20, 2, 1.5]),
        ]),
    ])


def cannons_file():
    return {"templates": [_cannon(*c) for c in CANNONS]}


def _gate(name, panel, top):
    return obj(name, tag="MultiplierGate", layer="Gate", comps=[
        comp("BoxCollider", isTrigger=True, size=[3, 3, 0.6], center=[0, 1.5, 0]),
        comp("GateMultiplier", multiplierValue=2, popText="$GatePlus", popHeight=5.4),
        # The gate swells a little each time agents go through.
        comp("TweenComponent", id="Pop", tweenType="PunchScale", endValue=[0.08, 0.08, 0.08], duration=0.25,
             vibrato=6, autoPlay=False),
    ], children=[
        obj("PostL", pos=[-1.6, 1.5, 0], comps=[mesh("cylinder", "GatePost")], scale=[0.26, 1.5, 0.26]),
        obj("PostR", pos=[1.6, 1.5, 0], comps=[mesh("cylinder", "GatePost")], scale=[0.26, 1.5, 0.26]),
        obj("Beam", pos=[0, 3.05, 0], comps=[mesh("box", top)], scale=[3.5, 0.32, 0.32]),
        obj("Panel", pos=[0, 1.5, 0], comps=[mesh("box", panel)], scale=[3, 2.7, 0.06]),
        obj("Label", pos=[0, LABEL_Y_GATE, 0], comps=[
            comp("TextLabel", text="X2", pixelHeight=78, worldHeight=LABEL_GATE, maxDistance=LABEL_RANGE,
                 color="#ffffff", outlineColor="#10305a"),
        ]),
    ])


# World labels are sized in metres, so they shrink with distance like the pieces they name, and are left out
# beyond LABEL_RANGE: the stage camera stands 18.5 m up and 10.5 m behind its cannon, so the labels of the
# stage being played (its forts up to 37 m out) are at most about 50 m from it, and those of the next stage
# (its first gate 7 m past a cannon 46 m on) at least about 65 m: they show once the camera gets there, and
# never run into the HUD's top edge before (battle.py checks the range against every layout).
LABEL_FORT = 2.0
LABEL_GATE = 1.4
LABEL_PORTAL = 0.9
LABEL_RANGE = 57
# Heights of the labels over their pieces' feet [m].
LABEL_Y_GATE = 3.9
LABEL_Y_FORT = 5.0
LABEL_Y_PORTAL = 3.2


def _fort(name, look):
    return obj(name, tag="SpawnFort", layer="Fort", comps=[
        comp("BoxCollider", size=[2.5, 4, 2.5], center=[0, 2, 0]),
        comp("TweenComponent", id="Shake", tweenType="ShakePosition", endValue=[0.22, 0.05, 0.22], duration=0.25,
             vibrato=14, autoPlay=False),
    ], children=[
        obj("Body", comps=[model(look, castShadow=True)]),
        obj("Label", pos=[0, LABEL_Y_FORT, 0], comps=[
            comp("TextLabel", text="0", pixelHeight=84, worldHeight=LABEL_FORT, maxDistance=LABEL_RANGE,
                 color="#ffffff", outlineColor="#5a1010"),
        ]),
    ])


def _barricade(name, look):
    # A barricade is one metre long; scaling it along x sizes both the obstacle and its look.
    return obj(name, comps=[comp("NavObstacle", size=[1, 2, 1], center=[0, 1, 0])], children=[
        obj("Look", comps=[model(look, castShadow=True)]),
    ])


def battlefield_file():
    """Forts and ramparts come in each biome's stone ("SpawnFort1", "Barricade2"); the plain names are the
    biome-free look the tests and tools use."""
    forts = [_fort("SpawnFort", "Fort")] + [_fort(f"SpawnFort{b}", f"Fort{b}") for b in range(len(BIOME_NAMES))]
    barricades = [_barricade("Barricade", "Barricade")] + [_barricade(f"Barricade{b}", f"Barricade{b}")
                                                             for b in range(len(BIOME_NAMES))]
    portal = obj("Portal", tag="Portal", layer="Gate", comps=[
        comp("BoxCollider", isTrigger=True, size=[2.2, 2.8, 0.6], center=[0, 1.4, 0]),
        comp("PortalScript"),
    ], children=[
        obj("Ring", comps=[model("Portal")]),
        obj("Label", pos=[0, LABEL_Y_PORTAL, 0], comps=[
            comp("TextLabel", text="PORTAL", pixelHeight=44, worldHeight=LABEL_PORTAL, maxDistance=LABEL_RANGE,
                 color="#e6d2ff", outlineColor="#2a0a50"),
        ]),
    ])
    portal_exit = obj("PortalExit", comps=[model("PortalExit")])
    boulder = obj("Boulder", comps=[comp("NavObstacle", size=[1.8, 2, 1.6], center=[0, 1, 0])], children=[
        obj("Look", comps=[model("Boulder", "Barricade", castShadow=True)]),
    ])
    gates = [_gate("Gate", "GatePanel", "GateTop")] + [_gate(f"Gate{v}", f"GatePanel{v}", f"GateTop{v}")
                                                       for v, _panel, _top in GATE_LOOKS]
    gate_plus = obj("GatePlus", comps=[comp("SelfDestruct", timer=0.6)], children=[
        obj("Label", comps=[comp("TextLabel", text="+1", pixelHeight=70, worldHeight=LABEL_GATE * 0.9,
                                 maxDistance=LABEL_RANGE, color="#fff6b0", outlineColor="#5a3a00")]),
    ])
    return {"templates": forts + gates + [gate_plus, portal, portal_exit] + barricades + [boulder]}


def _burst(name, **fields):
    fields.setdefault("destroyWhenDone", True)
    return obj(name, comps=[comp("ParticleBurst", **fields)])


def effects_file():
    splash = obj("GroundSplash", comps=[comp("SelfDestruct", timer=1.5)], children=[
        obj("Splat", pos=[0, 0.02, 0], scale=[1.6, 0.01, 1.6], comps=[mesh("cylinder", "Water0")]),
    ])
    return {"templates": [
        _burst("FightSparks", count=14, colors=["#ffffff", "#fff0a0", "#7fb6ff"], minSpeed=2, maxSpeed=5,
               spreadDegrees=75, gravity=6, lifetime=0.45, size=0.16, endSize=0.03),
        _burst("FightSparksRed", count=14, colors=["#ffffff", "#ffb0a0", "#ff5a4a"], minSpeed=2, maxSpeed=5,
               spreadDegrees=75, gravity=6, lifetime=0.45, size=0.16, endSize=0.03),
        _burst("Pop", count=8, colors=["#ffffff", "#cde3ff"], minSpeed=1, maxSpeed=2.5, spreadDegrees=180,
               gravity=0, lifetime=0.3, size=0.14, endSize=0.02),
        _burst("SmokeDust", count=34, colors=["#c9b99a", "#a8977a", "#e0d6c2"], minSpeed=1.5, maxSpeed=4.5,
               direction=[0, 1, 0], spreadDegrees=85, gravity=0.6, lifetime=1.6, size=0.9, endSize=1.6),
        _burst("BigBlueExplosive", count=70, colors=["#3d7bff", "#8fc1ff", "#ffffff", "#1fb3a6"], minSpeed=4,
               maxSpeed=11, spreadDegrees=180, gravity=5, lifetime=1.1, size=0.45, endSize=0.08),
        _burst("Confetti", count=90, colors=["#ff4d6d", "#ffd23a", "#3d7bff", "#2fb35a", "#b15cff", "#ffffff"],
               minSpeed=6, maxSpeed=12, spreadDegrees=45, gravity=6, lifetime=2.6, size=0.22, endSize=0.18),
        splash,
    ]}


def ui_rect(ax, ay, ox, oy, w, h, px=0.5, py=0.5):
    return comp("UiRect", anchorX=ax, anchorY=ay, offsetX=ox, offsetY=oy, width=w, height=h, pivotX=px, pivotY=py)


def ui_image(color, shape="Rectangle", **extra):
    extra.setdefault("raycastTarget", False)
    return comp("Image", color=color, shape=shape, **extra)


def layout_role(role):
    """What a canvas object is to the layout check where the plain rule (a graphic lies only on its own
    parents) does not say it: "Ground" (a background for everything its parent holds), "Picture" (a drawing
    whose parts overlap) or "Flight" (a reward icon on its way to a counter)."""
    return comp("LayoutRole", role=role)


def ui_text(text, size, color="#ffffff", align="Center", outline="#00000099", outline_width=3):
    return comp("Text", text=text, fontSize=size, color=color, alignment=align, outlineColor=outline,
                outlineWidth=outline_width)


def ui_file():
    coin = obj("CoinIcon", comps=[ui_image("#ffcc33", "Coin", width=70, height=70), layout_role("Flight")])
    diamond = obj("DiamondIcon", comps=[ui_image("#5fe3ff", "Diamond", width=70, height=70), layout_role("Flight")])
    loading = obj("LoadingScreens", comps=[comp("Canvas", sortOrder=10)], children=[
        # The first scene after a launch shows this one; every later scene shows the short one.
        obj("LoadingBg", active=False, children=[
            obj("LoadingScreen", comps=[ui_rect(0.5, 0.5, 0, 0, 3400, 3400),
                                        ui_image("#1d2b53", raycastTarget=True)]),
            obj("Title", comps=[ui_rect(0.5, 0.62, 0, 0, 1000, 220),
                                ui_text("FORTFALL", 170, "#ffd23a", outline="#5a3a00", outline_width=8)]),
            obj("Tagline", comps=[ui_rect(0.5, 0.53, 0, 0, 1000, 90),
                                  ui_text("Fire. Multiply. Storm the castle!", 54)]),
            obj("BarBack", comps=[ui_rect(0.5, 0.36, 0, 0, 720, 64), ui_image("#00000080", "RoundedRectangle",
                                                                          cornerRadius=32), layout_role("Ground")]),
            obj("LoadingFill", comps=[ui_rect(0.5, 0.36, 0, 0, 690, 40),
                                      ui_image("#ffd23a", "RoundedRectangle", cornerRadius=20, fillAmount=0,
                                             fillMethod="Horizontal")]),
        ]),
        obj("ShortLoading", active=False, comps=[ui_rect(0.5, 0.5, 0, 0, 3400, 3400),
                                                 ui_image("#1d2b53", raycastTarget=True)], children=[
            obj("Caption", comps=[ui_rect(0.5, 0.52, 0, 0, 800, 100), ui_text("LOADING", 72, "#ffd23a")]),
            obj("ShortFill", comps=[ui_rect(0.5, 0.46, 0, 0, 600, 34),
                                    ui_image("#ffd23a", "RoundedRectangle", cornerRadius=17, fillAmount=0,
                                           fillMethod="Horizontal")]),
        ]),
    ])
    # Instanced on the scene's canvas when a tap cannot pay; it pops in and takes itself away.
    no_money = obj("NoMoneyToast", comps=[
        ui_rect(0.5, 0.5, 0, 0, 760, 170), ui_image("#1d1d24f2", "RoundedRectangle", cornerRadius=60),
        comp("TweenComponent", id="Pop", tweenType="PunchScale", endValue=[0.25, 0.25, 0], duration=0.35,
             autoPlay=True),
        comp("SelfDestruct", timer=1.6),
    ], children=[
        obj("Coin", comps=[ui_rect(0.5, 0.5, -290, 0, 90, 90), ui_image("#ffcc33", "Coin")]),
        obj("Text", comps=[ui_rect(0.5, 0.5, 45, 0, 580, 120), ui_text("NOT ENOUGH COINS", 54, outline="#00000000",
                                                                      outline_width=0)]),
    ])
    return {"templates": [coin, diamond, loading, no_money]}


LOADING_REFS = {
    "loadingBg": "@Loading/LoadingBg",
    "loadingScreen": "@Loading/LoadingBg/LoadingScreen",
    "loadingFillBar": "@Loading/LoadingBg/LoadingFill",
    "shortLoadingScreen": "@Loading/ShortLoading",
    "shortLoadingFillBar": "@Loading/ShortLoading/ShortFill",
}

# Every name the game plays or stops; each plays the synthesised clip of the same name.
SOUNDS = [("Background", 0.45, True, 0), ("Click", 0.7, False, 64), ("PlayButton", 0.8, False, 64),
          ("CannonFire", 0.5, False, 160), ("CannonGiantFire", 0.85, False, 96), ("FortCapture", 0.85, False, 48),
          ("CoinReward", 0.7, False, 96), ("CoinCollectImpact", 0.7, False, 96), ("DestroyCastle", 0.8, False, 48),
          ("CastleBlast", 0.9, False, 48), ("Countdown", 0.85, False, 32), ("Win", 0.9, False, 16),
          ("Lose", 0.9, False, 16), ("Attack", 0.6, False, 128), ("CoinCounter", 0.6, False, 128),
          ("Arrow", 0.6, False, 128), ("Warning", 0.85, False, 24), ("PartBuilt", 0.9, False, 32)]


def audio_manager(owner):
    """The sound manager component and its three direct sources (children named below) for `owner`."""
    sounds = [{"name": n, "clip": n, "volume": v, "loop": loop, "prirority": p} for n, v, loop, p in SOUNDS]
    component = comp("AudioManager", diamondClip=f"{owner}/DiamondSound", burstSound=f"{owner}/FightBurstSound",
                     coinCollect=f"{owner}/CoinCollectSound", sounds=sounds)
    sources = [obj("DiamondSound", comps=[comp("AudioSource", clip="Diamond", volume=0.6, priority=140)]),
               obj("FightBurstSound", comps=[comp("AudioSource", clip="FightBurst", volume=0.55, priority=150)]),
               obj("CoinCollectSound", comps=[comp("AudioSource", clip="CoinCollect", volume=0.6, priority=140)])]
    return component, sources


def ui_button(name, label, color, anchor, offset, size, calls, font=64, extra=(), active=None):
    return obj(name, active=active, comps=[ui_rect(anchor[0], anchor[1], offset[0], offset[1], size[0], size[1]),
                            ui_image(color, "RoundedRectangle", cornerRadius=44, raycastTarget=True),
                            comp("Button", onClick=calls), *extra], children=[
        obj("Label", comps=[ui_rect(anchor[0], anchor[1], offset[0], offset[1], size[0], size[1]),
                            ui_text(label, font, outline="#00000066")]),
    ])


def bump(size=0.22):
    """The punch a counter's icon gives when a flying icon lands on it (CoinAnimation.landingTargets)."""
    return comp("TweenComponent", id="Bump", tweenType="PunchScale", endValue=[size, size, 0], duration=0.18,
                vibrato=4, autoPlay=False)


def ui_counter(name, icon_shape, icon_color, right):
    # Screen-anchored: x offsets are measured from the left or the right edge.
    sign = -1 if right else 1
    ax = 1 if right else 0
    left = 36 if not right else -36 - 320
    pivot_name = "DiamondPivot" if icon_shape == "Diamond" else "CoinPivot"
    return obj(name, comps=[ui_rect(ax, 1, sign * 36, -36, 320, 112, 1 if right else 0, 1),
                            ui_image("#00000066", "RoundedRectangle", cornerRadius=46)], children=[
        # Bumps when a flying icon lands on it.
        obj("Icon", comps=[ui_rect(ax, 1, left + 62, -92, 84, 84), ui_image(icon_color, icon_shape), bump()],
            children=[obj(pivot_name)]),
        obj("Value", comps=[ui_rect(ax, 1, left + 118, -92, 190, 84, 0, 0.5), ui_text("0", 64, align="Left")]),
    ])


# High on the screen, over the castle's roofs: the storm's blows and a falling part show under it.
COUNTDOWN_Y = 0.74
COUNTDOWN_SIZE = 320


def _countdown(name, label, color):
    size = COUNTDOWN_SIZE
    return obj(name, active=False, comps=[
        ui_rect(0.5, COUNTDOWN_Y, 0, 0, size, size), ui_image(color, "Circle"),
        comp("TweenComponent", id="Pop", tweenType="PunchScale", endValue=[0.35, 0.35, 0], duration=0.45),
    ], children=[obj("Text", comps=[ui_rect(0.5, COUNTDOWN_Y, 0, 0, size, size),
                                    ui_text(label, 170 if len(label) < 2 else 110, outline="#00000080",
                                            outline_width=6)])])


def _panel(name, title, title_color, body, size=(860, 980), extra=()):
    backdrop = [ui_rect(0.5, 0.5, 0, 0, 3400, 3400), ui_image("#0b1530b4", raycastTarget=True), *extra]
    return obj(name, active=False, comps=backdrop,
               children=[
                   obj("Card", comps=[ui_rect(0.5, 0.5, 0, 0, size[0], size[1]),
                                      ui_image("#fdf6e3", "RoundedRectangle", cornerRadius=60), layout_role("Ground")]),
                   obj("Title", comps=[ui_rect(0.5, 0.5, 0, size[1] / 2 - 120, size[0] - 40, 130),
                                       ui_text(title, 104, title_color, outline="#ffffff", outline_width=4)]),
               ] + body)


# The win panel's multiplier bar: the factor of each block, left to right, and its colour (by factor).
BAR_FACTORS = [2, 3, 5, 3, 2]
BAR_COLORS = {2: "#3d7bff", 3: "#2fb35a", 5: "#ff9f1a"}
BAR_Y = 40
BLOCK_PITCH = 162


def _multiplier_bar():
    blocks = []
    for i, factor in enumerate(BAR_FACTORS):
        x = (i - (len(BAR_FACTORS) - 1) / 2) * BLOCK_PITCH
        blocks.append(obj(f"Block{i}", comps=[
            ui_rect(0.5, 0.5, x, BAR_Y, 150, 110), ui_image(BAR_COLORS[factor], "RoundedRectangle", cornerRadius=28),
            comp("TweenComponent", id="ScaleUp", tweenType="PunchScale", endValue=[0.3, 0.3, 0], duration=0.28,
                 autoPlay=False),
        ], children=[obj("Label", comps=[ui_rect(0.5, 0.5, x, BAR_Y, 150, 110), ui_text(f"x{factor}", 64)])]))
    # One picture: the lit block swells over its neighbours.
    bar = obj("MultiplierBar", comps=[ui_rect(0.5, 0.5, 0, BAR_Y, 840, 136),
                                      ui_image("#2b2f4526", "RoundedRectangle", cornerRadius=40),
                                      layout_role("Picture")], children=blocks)
    # Below the bar, pointing up at the lit block; the shop manager moves it sideways, the tween bobs it.
    arrow = obj("Arrow", comps=[
        ui_rect(0.5, 0.5, -(len(BAR_FACTORS) - 1) / 2 * BLOCK_PITCH, BAR_Y - 130, 84, 84),
        ui_image("#e8453c", "Arrow"),
        comp("TweenComponent", id="Bob", tweenType="PunchPosition", endValue=[0, 22, 0], duration=0.6, vibrato=1,
             ease="Linear", loops=-1, autoPlay=True),
    ])
    return bar, arrow


STAGE_DOTS = 3


def _progress():
    """The level number and a dot per stage, between the counters at the top."""
    dots = [obj(f"Dot{k}", comps=[ui_rect(0.5, 1, (k - (STAGE_DOTS - 1) / 2) * 52, -138, 30, 30),
                                 ui_image("#ffffff59", "Circle")]) for k in range(STAGE_DOTS)]
    return obj("Progress", children=[
        obj("LevelNumber", comps=[ui_rect(0.5, 1, 0, -82, 320, 70), ui_text("LEVEL 1", 50, outline="#00000080")]),
    ] + dots)


# The hint stands over the field above the cannon, clear of the cannon's bar below it.
HINT_Y = 0.38


def _first_shot_hint():
    """A new player's first battle: a finger that slides to and fro, and what to do."""
    finger = [
        obj("Palm", comps=[ui_rect(0.5, HINT_Y, 0, -40, 110, 120), ui_image("#ffffff", "RoundedRectangle",
                                                                        cornerRadius=50)]),
        obj("Finger", comps=[ui_rect(0.5, HINT_Y, -14, 50, 40, 110), ui_image("#ffffff", "RoundedRectangle",
                                                                         cornerRadius=20)]),
        obj("Tap", comps=[ui_rect(0.5, HINT_Y, -14, 112, 70, 70), ui_image("#ffd23a80", "Circle")]),
    ]
    return obj("Hint", active=False, children=[
        obj("Hand", comps=[
            layout_role("Picture"),
            comp("TweenComponent", id="Slide", tweenType="PunchPosition", endValue=[90, 0, 0], duration=1.6,
                 vibrato=2, loops=-1),
        ], children=finger),
        obj("Text", comps=[ui_rect(0.5, HINT_Y, 0, -190, 900, 150),
                           ui_text("HOLD TO FIRE\nSLIDE TO AIM", 64, "#ffffff", outline="#1d2b53", outline_width=6)]),
    ])


def _quiet_button(name, label, offset, calls):
    """A secondary way on: grey text on a faint pill, well below the panel's main button."""
    return obj(name, comps=[ui_rect(0.5, 0.5, offset[0], offset[1], 320, 90),
                            ui_image("#2b2f4512", "RoundedRectangle", cornerRadius=45, raycastTarget=True),
                            comp("Button", onClick=calls)], children=[
        obj("Label", comps=[ui_rect(0.5, 0.5, offset[0], offset[1], 320, 90),
                            ui_text(label, 40, "#6b7385", outline="#00000000", outline_width=0)]),
    ])
# The fail panel's tips, in the order of the game's FailTip: few shots, a full champion meter never used,
# shots that missed the gates, and a crowd too thin at the passage.
FAIL_TIPS = [
    "TIP: keep your finger down.\nThe cannon fires while you hold.",
    "TIP: when the bar is full, lift\nyour finger to fire a champion.",
    "TIP: slide your shots through the\nX gates. A big crowd holds the passage.",
    "TIP: keep firing into the passage.\nEnemies slip past a thin line.",
]


def _danger_edge():
    """A red glow along every edge of the screen, shown while an enemy is close to the cannon: three bands
    per edge, brightest outside, so it reads as a glow and leaves the middle of the field clear."""
    bands = []
    for i, alpha in enumerate(("cc", "77", "33")):
        inset = 44 * i
        colour = f"#ff1f2e{alpha}"
        bands += [
            obj(f"Top{i}", comps=[ui_rect(0.5, 1, 0, -inset, 3400, 44, 0.5, 1), ui_image(colour)]),
            obj(f"Bottom{i}", comps=[ui_rect(0.5, 0, 0, inset, 3400, 44, 0.5, 0), ui_image(colour)]),
            obj(f"Left{i}", comps=[ui_rect(0, 0.5, inset, 0, 44, 3400, 0, 0.5), ui_image(colour)]),
            obj(f"Right{i}", comps=[ui_rect(1, 0.5, -inset, 0, 44, 3400, 1, 0.5), ui_image(colour)]),
        ]
    return obj("DangerEdge", active=False, comps=[comp("CanvasGroup", alpha=0, blocksRaycasts=False),
                                                  layout_role("Veil")], children=bands)


def battle_managers_file():
    """The battle's managers on one object: game flow, cannon, enemies, screens, sound, cameras, effects,
    reward flights, and the HUD canvas the screen manager drives. The scene fills in its own references
    (levels, cannons, cameras, castle) with "set"."""
    # The shop's table reads this module's model lists, so it is imported here rather than at the top.
    from shop import ITEMS, KINDS, item_script
    me = "$BattleManagers"
    hud = f"{me}/HUD"
    ui = f"{me}#UiManager"
    audio = f"{me}#AudioManager"
    click = call(audio, "ClickSound")
    shop = f"{me}#ShopManager"
    bar, arrow = _multiplier_bar()
    win_body = [
        obj("CoinsIcon", comps=[ui_rect(0.5, 0.5, -150, 340, 110, 110), ui_image("#ffcc33", "Coin"), bump(0.08)]),
        obj("CoinsWon", comps=[ui_rect(0.5, 0.5, 60, 340, 300, 110), ui_text("0", 92, "#2b2f45", "Left", "#ffffff")]),
        obj("DiamondsIcon", comps=[ui_rect(0.5, 0.5, -150, 210, 110, 110), ui_image("#3fc8f0", "Diamond")]),
        obj("DiamondsWon", comps=[ui_rect(0.5, 0.5, 60, 210, 300, 110),
                                  ui_text("0", 92, "#2b2f45", "Left", "#ffffff")]),
        bar,
        arrow,
        # The tap stops the bar first, so the factor paid is the block the player saw lit. CLAIM is the one
        # big button, its label the factor lit now; the ways on without the reward are quiet text buttons.
        ui_button("ClaimButton", "CLAIM x2", "#ff9f1a", (0.5, 0.5), (0, -250), (600, 170),
                  [click, call(shop, "SelectMultiplier"), call(ui, "GiveMultiplier")], font=88,
                  extra=[comp("TweenComponent", id="Pulse", tweenType="PunchScale", endValue=[0.06, 0.06, 0],
                              duration=0.9, vibrato=1, loops=-1, autoPlay=True)]),
        _quiet_button("HomeButton", "NO THANKS", (-190, -445), [click, call(ui, "LoadLevel", 0)]),
        _quiet_button("NextButton", "NEXT", (190, -445), [click, call(ui, "ContinueLevel")]),
    ]
    fail_body = [
        obj("Reason", comps=[ui_rect(0.5, 0.5, 0, 120, 760, 200),
                             ui_text("An enemy reached\nyour cannon", 64, "#2b2f45", outline="#ffffff")]),
        # One tip, chosen by the screen manager from how the battle was played (FAIL_TIPS).
        obj("Tip", comps=[ui_rect(0.5, 0.5, 0, -110, 740, 170),
                          ui_text(FAIL_TIPS[0], 42, "#5a6478", outline="#ffffff", outline_width=2)]),
        ui_button("RetryButton", "RETRY", "#e8553c", (0.5, 0.5), (200, -330), (340, 150),
                  [click, call(ui, "RestartLevel")]),
        ui_button("HomeButton", "HOME", "#3d7bff", (0.5, 0.5), (-200, -330), (340, 150),
                  [click, call(ui, "LoadLevel", 0)]),
    ]
    hud_canvas = obj("HUD", comps=[comp("Canvas", sortOrder=0)], children=[
        _danger_edge(),
        ui_counter("CoinCounter", "Coin", "#ffcc33", False),
        ui_counter("DiamondCounter", "Diamond", "#5fe3ff", True),
        _progress(),
        _first_shot_hint(),
        # Under the cannon, just clear of the advert banner along the bottom edge: the top of the screen is
        # where the stage's forts stand.
        obj("CastleStrength", comps=[ui_rect(0.5, 0, 0, 196, 620, 64, 0.5, 0),
                                     ui_image("#00000080", "RoundedRectangle", cornerRadius=32)], children=[
            obj("Fill", comps=[ui_rect(0.5, 0, 0, 228, 596, 42),
                               ui_image("#e8453c", "RoundedRectangle", cornerRadius=21, fillMethod="Horizontal"),
                               layout_role("Ground")]),
            obj("Caption", comps=[ui_rect(0.5, 0, -120, 228, 330, 50), ui_text("ENEMY CASTLE", 32, align="Left")]),
            obj("Value", comps=[ui_rect(0.5, 0, 230, 228, 120, 56), ui_text("100", 40)]),
        ]),
        # Placed on the cannon's screen point every frame by the screen manager, which shows it once it has
        # placed it (a battle held still from its start, under an advert, shows no bar in a corner).
        obj("CannonBar", active=False, children=[
            obj("Back", comps=[ui_image("#00000099", "RoundedRectangle", width=270, height=44, cornerRadius=22),
                               layout_role("Ground")]),
            obj("Fill", comps=[ui_image("#ffd23a", "RoundedRectangle", width=252, height=28, cornerRadius=14,
                                      fillAmount=0, fillMethod="Horizontal")]),
        ]),
        # Each count is shown over the last one, which stays: one picture.
        obj("Countdown", comps=[layout_role("Picture")], children=[
            _countdown("Count3", "3", "#3d7bff"),
            _countdown("Count2", "2", "#1fb3a6"),
            _countdown("Count1", "1", "#8d5cf2"),
            _countdown("CountGo", "GO!", "#ff9f1a"),
        ]),
        # The panel starts when the win shows it, and so does the bar.
        _panel("WinPanel", "VICTORY!", "#2fb35a", win_body, size=(900, 1200),
               extra=[comp("StartEvent", calls=[call(shop, "StartMultiplierBar")])]),
        _panel("FailPanel", "DEFEAT", "#e8453c", fail_body),
    ])
    audio_comp, sources = audio_manager(me)
    components = [
        comp("GameManager", gameState="IDLE", testMode=False),
        comp("StageManager"),
        comp("PlayerController", mobs=[f"${n}" for n, _ in MOBS], champions=[f"${n}" for n, _ in CHAMPIONS],
             agentTemplate="$MobBlue", giantTemplate="$ChampionBlue", horizontolMoveSpeed=18,
             orgFireDelay=ORG_FIRE_DELAY),
        comp("EnemyManager", enemyTemplate="$Enemy0", spawnDelay=3, timer=1, timerVal=1),
        comp("UiManager", coinText=[f"{hud}/CoinCounter/Value"], diamondText=[f"{hud}/DiamondCounter/Value"],
             winPanel=f"{hud}/WinPanel", failPanel=f"{hud}/FailPanel", coinsWinScreen=f"{hud}/WinPanel/CoinsWon",
             diamondsWinScreen=f"{hud}/WinPanel/DiamondsWon", coinImg=f"{hud}/WinPanel/CoinsIcon",
             cannonBar=f"{hud}/CannonBar", barOffset=[0, 0, -1.6], cannonFillBar=f"{hud}/CannonBar/Fill",
             diamondPivot=f"{hud}/DiamondCounter/Icon/DiamondPivot", coinPivot=f"{hud}/CoinCounter/Icon/CoinPivot",
             countdowns=[f"{hud}/Countdown/{n}" for n in ("Count3", "Count2", "Count1", "CountGo")],
             castleDamageBar=f"{hud}/CastleStrength/Fill", strengthText=f"{hud}/CastleStrength/Value",
             castlePartText=f"{hud}/CastleStrength/Caption",
             parentCanvas=hud, levelNames=BIOME_NAMES, multiplierBar=f"{hud}/WinPanel/MultiplierBar",
             arrow=f"{hud}/WinPanel/Arrow", levelNumber=f"{hud}/Progress/LevelNumber",
             stageDots=[f"{hud}/Progress/Dot{k}" for k in range(STAGE_DOTS)], firstShotHint=f"{hud}/Hint",
             cannonBarFloor=f"{hud}/CastleStrength",
             # The first enemy wave leaves once the loading screen has gone (nothing in the code starts the
             # spawner): the player sees every enemy from the fort it leaves.
             onFieldShown=[call(f"{me}#EnemyManager", "StartSpawner")],
             failTip=f"{hud}/FailPanel/Tip", failTips=FAIL_TIPS),
        audio_comp,
        comp("CameraManager"),
        # About three seconds of an enemy's walk before it reaches the cannon.
        comp("CannonWarning", edge=f"{hud}/DangerEdge", warnDistance=8, rearmSeconds=2),
        comp("ParticleManager", bigBlueExplosive="$BigBlueExplosive", smokeDust="$SmokeDust",
             groundSplash="$GroundSplash", burstBlue="$FightSparks", burstRed="$FightSparksRed", pop="$Pop",
             fortSmoke="$SmokeDust", castleDestruction="$BigBlueExplosive"),
        comp("CoinAnimation", parentCanvas=hud, CoinBar=f"{hud}/CoinCounter", coinTemplate="$CoinIcon",
             diamondTemplate="$DiamondIcon", landingTargets=[f"{hud}/CoinCounter/Icon", f"{hud}/DiamondCounter/Icon",
                                                            f"{hud}/WinPanel/CoinsIcon"]),
        comp("ShopManager",
             multiplyBlocks=[f"{hud}/WinPanel/MultiplierBar/Block{i}" for i in range(len(BAR_FACTORS))],
             multiplierFactors=BAR_FACTORS, currentMultiplier=0, canAnimateBar=True, arrow=f"{hud}/WinPanel/Arrow",
             claimLabel=f"{hud}/WinPanel/ClaimButton/Label",
             **{f"{key}Buttons": [f"{me}/ShopItems/{it['name']}" for it in ITEMS[kind]]
                for key, kind in (("cannon", "CANNON"), ("champion", "CHAMPION"), ("mob", "MOB"))}),
    ]
    # The battle only writes the items' stored flags (the unlock step); the cards live in the home scene.
    shop_items = obj("ShopItems", active=False, children=[
        obj(it["name"], comps=[item_script(it)]) for kind in KINDS for it in ITEMS[kind]])
    # The platform services: analytics on the managers, the advert manager on its own child (it leaves for
    # the root when it is the first one, to outlive the scene).
    from consent import ads_manager, analytics_components
    components += analytics_components()
    return {"templates": [obj("BattleManagers", comps=components,
                              children=[hud_canvas, shop_items] + sources + [ads_manager()])]}
