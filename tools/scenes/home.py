"""The home scene: totals, the current biome's name and won-level ticks, the play button, sound and
vibration settings, and the three home castles on their islands, slid so the one under construction shows."""

import math

from castles import BUILT_MATERIAL, home_castle
from palette import BIOME_NAMES, SKY
from scenelib import Scatter, call, comp, mesh, model, obj
from templates import LOADING_REFS, audio_manager, ui_button, ui_counter, ui_image, ui_rect, ui_text

CASTLE_SPACING = 44
TICKS = 5


def _ui():
    ui = "@Managers#UiManager"
    audio = "@Managers#AudioManager"
    ticks = []
    for i in range(TICKS):
        x = (i - (TICKS - 1) / 2) * 124
        tick = obj("Tick", active=False, comps=[ui_rect(0.5, 0.71, x, 0, 80, 80), ui_image("#2fb35a", "Tick")])
        ticks.append(obj(f"Slot{i}", comps=[ui_rect(0.5, 0.71, x, 0, 96, 96), ui_image("#00000055", "Circle")],
                         children=[tick]))
    def swap(this, other):
        # The game keeps the setting it read at the scene's start; the button swaps itself for its twin.
        return [comp("ActiveSwitch", show=[f"@HomeUi/{other}"], hide=[f"@HomeUi/{this}"])]

    def switch(this):
        return call(f"@HomeUi/{this}#ActiveSwitch", "Apply")

    settings = [
        ui_button("SoundOn", "SOUND ON", "#3d7bff", (1, 1), (-36 - 150, -200), (300, 96),
                  [call(audio, "Mute"), switch("SoundOn")], font=40, extra=swap("SoundOn", "SoundOff")),
        ui_button("SoundOff", "SOUND OFF", "#7b8494", (1, 1), (-36 - 150, -200), (300, 96),
                  [call(audio, "UnMute"), call(audio, "ClickSound"), switch("SoundOff")], font=40,
                  extra=swap("SoundOff", "SoundOn")),
        ui_button("VibrationOn", "VIBRATE ON", "#3d7bff", (1, 1), (-36 - 150, -310), (300, 96),
                  [call(audio, "ClickSound"), call(audio, "VibrationToggleOff"), switch("VibrationOn")], font=40,
                  extra=swap("VibrationOn", "VibrationOff")),
        ui_button("VibrationOff", "VIBRATE OFF", "#7b8494", (1, 1), (-36 - 150, -310), (300, 96),
                  [call(audio, "ClickSound"), call(audio, "VibrationToggleOn"), switch("VibrationOff")], font=40,
                  extra=swap("VibrationOff", "VibrationOn")),
    ]
    return obj("HomeUi", comps=[comp("Canvas", sortOrder=0)], children=[
        ui_counter("CoinCounter", "Coin", "#ffcc33", False),
        ui_counter("DiamondCounter", "Diamond", "#5fe3ff", True),
        obj("BiomeName", comps=[ui_rect(0.5, 0.77, 0, 0, 1000, 130),
                                ui_text(BIOME_NAMES[0], 96, "#ffffff", outline="#1d2b53", outline_width=6)]),
        obj("Ticks", children=ticks),
        ui_button("PlayButton", "PLAY", "#2fb35a", (0.5, 0.11), (0, 0), (580, 200),
                [call(audio, "PlayButton"), call(ui, "PlayGame")], font=110),
        # A way to the development menu (build index 4).
        ui_button("DevButton", "DEV", "#00000066", (1, 0), (-90, 70), (130, 70), [call(ui, "LoadLevel", 4)], font=34),
    ] + settings)


def _islands():
    out = []
    rng = Scatter(4242)
    for b in range(3):
        x0 = b * CASTLE_SPACING
        out.append(obj(f"Island{b}", pos=[x0, -0.35, 2], scale=[30, 0.7, 26], comps=[mesh("cylinder", f"Verge{b}")]))
        out.append(obj(f"Beach{b}", pos=[x0, -0.5, 2], scale=[33, 0.7, 29], comps=[mesh("cylinder", f"Lane{b}")]))
        for i in range(14):
            a = i / 14 * 6.2832 + rng.between(-0.2, 0.2)
            r = rng.between(10.5, 13.5)
            x, z = x0 + math.cos(a) * r, 2 + math.sin(a) * r * 0.85
            if z < -4 and abs(x - x0) < 9:
                continue  # keep the view to the castle clear
            kind = rng.pick(["Tree", "Tree", "Bush", "Rock"])
            s = rng.between(0.8, 1.3)
            out.append(obj(f"{kind}{b}_{i}", pos=[x, 0, z], rot=[0, rng.between(0, 360), 0], scale=[s, s, s],
                           comps=[model(f"{kind}{b}", castShadow=kind == "Tree")]))
        out.append(home_castle(b, f"HomeCastle{b}", f"HomeCastles/HomeCastle{b}", [x0, 0, 0]))
    return obj("HomeCastles", children=out)


def home_scene():
    castles = [f"@HomeCastles/HomeCastle{b}" for b in range(3)]
    audio_comp, sources = audio_manager("@Managers")
    ui_fields = dict(LOADING_REFS)
    ui_fields.update(
        totalCoinText="@HomeUi/CoinCounter/Value", totalDiamondText="@HomeUi/DiamondCounter/Value",
        levelCompleteTicks=[f"@HomeUi/Ticks/Slot{i}/Tick" for i in range(TICKS)], levelNames=BIOME_NAMES,
        currentBiomeName="@HomeUi/BiomeName", soundBtn="@HomeUi/SoundOn", soundBtnOff="@HomeUi/SoundOff",
        vibrationBtn="@HomeUi/VibrationOn", vibrateBtnOff="@HomeUi/VibrationOff", parentCanvas="@HomeUi",
        allCastles=castles, castles=castles, allScrollCastles=castles, castleParent="@HomeCastles",
        castleMaterials=[BUILT_MATERIAL] * 3, diamondPos="@HomeUi/DiamondCounter/Icon",
        coinImg="@HomeUi/CoinCounter/Icon")
    managers = obj("Managers", comps=[
        comp("GameManager", gameState="IDLE", testMode=False),
        comp("UiManager", **ui_fields),
        audio_comp,
        comp("CastleManager", allCastles=castles, scrollCastle="@HomeCastles",
             movePoints=[-b * CASTLE_SPACING for b in range(3)]),
    ], children=sources)
    sea = obj("Sea", pos=[40, -0.9, 30], scale=[400, 0.5, 300], comps=[mesh("box", "Water0")])
    seabed = obj("Seabed", pos=[40, -1.6, 30], scale=[400, 0.5, 300], comps=[mesh("box", "Lane0")])
    camera = obj("Main Camera", tag="MainCamera", pos=[0, 14, -25.7], rot=[10, 0, 0], comps=[
        comp("Camera", fieldOfView=60, nearClip=0.3, farClip=400)])
    settings = dict(SKY[0])
    settings["fogStart"] = 80
    settings["fogEnd"] = 260
    return {
        "include": ["shared/materials.json", "shared/ui.json"],
        "settings": settings,
        "objects": [managers, obj("Loading", instance="LoadingScreens"), _ui(), camera, seabed, sea, _islands()],
    }
