"""The home scene: totals, the current biome's name and won-level ticks, the play button, sound and
vibration settings, the shop's tabs and item panels, and the three home castles on their islands, slid so
the one under construction shows."""

import math

from castle_ui import FILL_PANEL, camera_zoom_tweens, castle_select, castles_button, fill_panel, sun
from castles import BUILT_MATERIAL, castle_name, home_castle
from consent import ads_manager, analytics_components
from palette import BIOME_NAMES, SKY
from scenelib import Scatter, call, comp, mesh, model, obj
from shop import ITEMS, item_script
from templates import LOADING_REFS, audio_manager, layout_role, ui_button, ui_counter, ui_image, ui_rect, ui_text

CASTLE_SPACING = 44
TICKS = 5
# Height of the won-level dots' row, as a share of the screen: under the biome's name.
TICK_ROW = 0.705

# The shop: tab bar along the bottom edge, the item panels in the middle of the screen. Canvas rects are
# placed from the screen's anchors, so every card child spells out its own offset from the card's centre.
TABS = [("CastleTab", "CASTLE"), ("CannonsTab", "CANNONS"), ("ChampionsTab", "CHAMPIONS"), ("MobsTab", "MOBS")]
TAB_BAR_HEIGHT = 170
PLAY_Y = 310
PANEL_Y = 25
PANEL_SIZE = (1020, 1110)
CARD_SIZE = (310, 440)
CARD_COLOR = "#fdf6e3"
INK = "#2b2f45"
PLAIN = dict(outline="#00000000", outline_width=0)


def _ui():
    ui = "@Managers#UiManager"
    audio = "@Managers#AudioManager"
    # The won-level dots sit on a band of their own, so they read over the sky, the sun and a dark castle.
    ticks = [obj("Band", comps=[ui_rect(0.5, TICK_ROW, 0, 0, TICKS * 124 + 28, 110),
                                ui_image("#1d2b53b3", "RoundedRectangle", cornerRadius=62), layout_role("Ground")])]
    for i in range(TICKS):
        x = (i - (TICKS - 1) / 2) * 124
        tick = obj("Tick", active=False, comps=[ui_rect(0.5, TICK_ROW, x, 0, 80, 80), ui_image("#2fb35a", "Tick")])
        ticks.append(obj(f"Slot{i}", comps=[ui_rect(0.5, TICK_ROW, x, 0, 92, 92), ui_image("#ffffff40", "Circle")],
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
    dev_only = comp("DevOnly", objects=["@HomeUi/DevButton"])
    return obj("HomeUi", comps=[comp("Canvas", sortOrder=0), dev_only], children=[
        ui_counter("CoinCounter", "Coin", "#ffcc33", False),
        ui_counter("DiamondCounter", "Diamond", "#5fe3ff", True),
        # The castle tab's panel: the shop panels take the same middle of the screen.
        obj("HomeView", children=[
            obj("BiomeName", comps=[ui_rect(0.5, 0.77, 0, 0, 1000, 130),
                                    ui_text(BIOME_NAMES[0], 96, "#ffffff", outline="#1d2b53", outline_width=6)]),
            obj("Ticks", children=ticks),
            castles_button(),
            fill_panel(),
        ]),
    ] + _panels() + [
        ui_button("PlayButton", "PLAY", "#2fb35a", (0.5, 0), (0, PLAY_Y), (560, 180),
                [call(audio, "PlayButton"), call(ui, "PlayGame")], font=100),
        _tab_bar(),
        # A way to the development menu (build index 4), shown only with the development aids (--dev).
        ui_button("DevButton", "DEV", "#00000066", (1, 0), (-90, PLAY_Y), (130, 70), [call(ui, "LoadLevel", 4)],
                  font=34, active=False),
        castle_select(),
    ] + settings)


def _tab_bar():
    shop = "@Managers#ShopManager"
    click = call("@Managers#AudioManager", "ClickSound")
    width = 250
    tabs = []
    for i, (name, label) in enumerate(TABS):
        x = (i - (len(TABS) - 1) / 2) * (width + 14)
        rect = ui_rect(0.5, 0, x, TAB_BAR_HEIGHT / 2, width, 124)
        tabs.append(obj(name, comps=[rect, ui_image("#ffffff1f", "RoundedRectangle", cornerRadius=34,
                                                    raycastTarget=True),
                                     comp("Button", onClick=[click, call(shop, "SelectionIndex", i)])], children=[
            # The lit tab: shown by the shop manager for the tab on show.
            obj("Highlight", active=i == 0, comps=[ui_rect(0.5, 0, x, TAB_BAR_HEIGHT / 2, width, 124),
                                                    ui_image("#3d7bff", "RoundedRectangle", cornerRadius=34),
                                                    layout_role("Ground")],
                children=[obj("Underline", comps=[ui_rect(0.5, 0, x, 22, width - 70, 10),
                                                  ui_image("#ffd23a", "RoundedRectangle", cornerRadius=5)])]),
            obj("Label", comps=[ui_rect(0.5, 0, x, TAB_BAR_HEIGHT / 2 + 4, width, 124),
                                ui_text(label, 38, outline="#00000066")]),
            # Shown while the coins buy something in this tab.
            obj("Badge", active=False, comps=[ui_rect(0.5, 0, x + width / 2 - 26, TAB_BAR_HEIGHT / 2 + 44, 42, 42),
                                              ui_image("#e8453c", "Circle")], children=[
                obj("Mark", comps=[ui_rect(0.5, 0, x + width / 2 - 26, TAB_BAR_HEIGHT / 2 + 45, 42, 42),
                                   ui_text("!", 32, outline="#00000000", outline_width=0)]),
            ]),
        ]))
    return obj("Tabs", comps=[ui_rect(0.5, 0, 0, 0, 3400, TAB_BAR_HEIGHT, 0.5, 0),
                              ui_image("#1d2b53e6", raycastTarget=True)], children=tabs)


def _at(cx, cy, dx, dy, w, h):
    return ui_rect(0.5, 0.5, cx + dx, cy + dy, w, h)


def _cannon_look(item, cx, cy):
    color = item["color"]
    barrels = {"Barrel": [(120, 50, 0)], "ShortBarrel": [(92, 66, 0)], "BigBarrel": [(134, 74, 0)],
               "TripleBarrel": [(118, 24, 26), (118, 24, 0), (118, 24, -26)]}[item["barrel"]]
    parts = [obj(f"Barrel{j}", comps=[_at(cx, cy, 34, 16 + dy, w, h),
                                      ui_image(color, "RoundedRectangle", cornerRadius=h / 2 - 2)])
             for j, (w, h, dy) in enumerate(barrels)]
    # An iron band at the muzzle keeps the barrel apart from the body in the darker colours.
    w = barrels[0][0]
    span = max(dy + h / 2 for _, h, dy in barrels) - min(dy - h / 2 for _, h, dy in barrels)
    parts.append(obj("Muzzle", comps=[_at(cx, cy, 34 + w / 2 - 10, 16, 16, span + 10),
                                      ui_image("#3b404c", "RoundedRectangle", cornerRadius=6)]))
    parts.append(obj("Body", comps=[_at(cx, cy, -22, 0, 100, 100), ui_image(color, "Circle")]))
    parts.append(obj("Wheel", comps=[_at(cx, cy, -22, -44, 64, 64), ui_image("#8a5a32", "Circle")]))
    parts.append(obj("Hub", comps=[_at(cx, cy, -22, -44, 22, 22), ui_image("#3b404c", "Circle")]))
    return parts


def _unit_look(item, cx, cy, champion):
    color = item["color"]
    body_w = 118 if champion else 88
    parts = [
        obj("Body", comps=[_at(cx, cy, 0, -28, body_w, 104), ui_image(color, "RoundedRectangle", cornerRadius=42)]),
        obj("Head", comps=[_at(cx, cy, 0, 44, 70, 70), ui_image("#ffd9b8", "Circle")]),
        obj("EyeL", comps=[_at(cx, cy, -12, 44, 9, 14), ui_image("#1d1d24", "RoundedRectangle", cornerRadius=4)]),
        obj("EyeR", comps=[_at(cx, cy, 12, 44, 9, 14), ui_image("#1d1d24", "RoundedRectangle", cornerRadius=4)]),
    ]
    if champion:
        parts.append(obj("Crown", comps=[_at(cx, cy, 0, 88, 62, 24),
                                         ui_image("#f2c230", "RoundedRectangle", cornerRadius=8)]))
    else:
        parts.append(obj("Cap", comps=[_at(cx, cy, 0, 68, 74, 26), ui_image(color, "RoundedRectangle",
                                                                             cornerRadius=13)]))
    return parts


def _card(item, panel, cx, cy):
    """One shop card centred at (cx, cy) from the screen's centre; `panel` is its parent's path."""
    me = f"{panel}/{item['name']}"
    w, h = CARD_SIZE
    click = call("@Managers#AudioManager", "ClickSound")
    script = f"{me}#ShopItemScript"
    kind = item["kind"]
    swatch_y = 95
    look = _cannon_look(item, cx, cy + swatch_y) if kind == "CANNON" else \
        _unit_look(item, cx, cy + swatch_y, kind == "CHAMPION")
    children = [
        # First child, so the card's contents draw over it: a gold frame and a badge over the top edge.
        obj("Selected", active=False, comps=[_at(cx, cy, 0, 0, w + 16, h + 16),
                                             ui_image("#ffd23a", "RoundedRectangle", cornerRadius=44),
                                             layout_role("Ground")], children=[
            obj("Inner", comps=[_at(cx, cy, 0, 0, w - 8, h - 8),
                                ui_image(CARD_COLOR, "RoundedRectangle", cornerRadius=34), layout_role("Ground")]),
            # On the frame's top edge, clear of a champion's crown and a mob's cap.
            obj("Badge", comps=[_at(cx, cy, 0, h / 2 + 8, 200, 44), ui_image("#ffd23a", "RoundedRectangle",
                                                                               cornerRadius=22)], children=[
                obj("Text", comps=[_at(cx, cy, 0, h / 2 + 8, 200, 44), ui_text("SELECTED", 28, "#5a3a00", **PLAIN)]),
            ]),
        ]),
        obj("Swatch", comps=[_at(cx, cy, 0, swatch_y, 136, 136), ui_image("#2b2f451a", "Circle"),
                             layout_role("Picture")], children=look),
        obj("Level", comps=[_at(cx, cy, 90, 8, 110, 24), ui_text("", 22, "#5a6378", **PLAIN)]),
        obj("Name", comps=[_at(cx, cy, 0, -26, w - 20, 40), ui_text(item["title"], 34, INK, **PLAIN)]),
        # What the item does, and what its next level adds.
        obj("Info", comps=[_at(cx, cy, 0, -62, w - 20, 32), ui_text("", 26, "#5a6378", **PLAIN)]),
        obj("Next", comps=[_at(cx, cy, 0, -94, w - 20, 30), ui_text("", 22, "#3d7bff", **PLAIN)]),
        # The price tag, shown while a tap buys the first level.
        obj("ForSale", comps=[_at(cx, cy, 0, -155, 230, 76),
                              ui_image("#2fb35a", "RoundedRectangle", cornerRadius=38)], children=[
            obj("Coin", comps=[_at(cx, cy, -70, -155, 54, 54), ui_image("#ffcc33", "Coin")]),
            obj("Price", comps=[_at(cx, cy, 30, -155, 140, 68), ui_text("", 46, outline="#00000055")]),
        ]),
        obj("Upgrade", active=False, comps=[
            _at(cx, cy, 0, -155, 280, 76), ui_image("#3d7bff", "RoundedRectangle", cornerRadius=38, raycastTarget=True),
            comp("Button", onClick=[click, call(script, "UpgradeItem")]),
        ], children=[obj("UpgradePrice", comps=[_at(cx, cy, 0, -155, 280, 76),
                                                ui_text("", 30, outline="#00000055")])]),
        obj("Owned", active=False, comps=[_at(cx, cy, 0, -155, 180, 70),
                                          ui_image("#8d5cf2", "RoundedRectangle", cornerRadius=35)], children=[
            obj("Text", comps=[_at(cx, cy, 0, -155, 180, 70), ui_text("MAX", 44, outline="#00000055")]),
        ]),
        # Only the test mode's step-by-step unlocks lock an item.
        obj("Lock", active=False, comps=[_at(cx, cy, 0, swatch_y, 110, 110), ui_image("#2b2f45", "Lock")]),
        obj("JumpPos", comps=[_at(cx, cy, 0, 0, 10, 10)]),
    ]
    script_comp = item_script(
        item, levelText=f"{me}/Level", priceText=f"{me}/ForSale/Price", button=me, selected=f"{me}/Selected",
        owned=f"{me}/Owned", jumpPos=f"{me}/JumpPos", lockImg=f"{me}/Lock", forSale=f"{me}/ForSale",
        upgradeButton=f"{me}/Upgrade", upgradePriceText=f"{me}/Upgrade/UpgradePrice", descriptionText=f"{me}/Info",
        nextText=f"{me}/Next")
    return obj(item["name"], comps=[
        _at(cx, cy, 0, 0, w, h), ui_image(CARD_COLOR, "RoundedRectangle", cornerRadius=40, raycastTarget=True),
        comp("Button", onClick=[click, call(script, "SelectItem")]),
        script_comp,
    ], children=children)


def _panel(name, title, items, columns, hint=None):
    w, h = PANEL_SIZE
    top = PANEL_Y + h / 2
    rows = (len(items) + columns - 1) // columns
    pitch_x, pitch_y = CARD_SIZE[0] + 25, CARD_SIZE[1] + 28
    grid_mid = PANEL_Y - 40 if rows > 1 else PANEL_Y + 10
    cards = []
    for k, item in enumerate(items):
        r, c = divmod(k, columns)
        cx = (c - (columns - 1) / 2) * pitch_x
        cy = grid_mid + ((rows - 1) / 2 - r) * pitch_y
        cards.append(_card(item, f"@HomeUi/{name}", cx, cy))
    children = [obj("Title", comps=[_at(0, top, 0, -70, w - 60, 100),
                                    ui_text(title, 76, "#ffd23a", outline="#5a3a00", outline_width=4)])]
    if hint:
        children.append(obj("Hint", comps=[_at(0, grid_mid, 0, -CARD_SIZE[1] / 2 - 70, w - 80, 60),
                                           ui_text(hint, 38, "#d6defa", **PLAIN)]))
    return obj(name, active=False, comps=[_at(0, PANEL_Y, 0, 0, w, h),
                                          ui_image("#1d2b53e6", "RoundedRectangle", cornerRadius=50,
                                                   raycastTarget=True)],
               children=children + cards)


def _panels():
    hint = "Tap a card to buy it, or to take it into battle"
    return [
        _panel("CannonsPanel", "CANNONS", ITEMS["CANNON"], 3),
        _panel("ChampionsPanel", "CHAMPIONS", ITEMS["CHAMPION"], 3, hint),
        _panel("MobsPanel", "MOBS", ITEMS["MOB"], 3, hint),
    ]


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
        out.append(home_castle(b, castle_name(b), f"HomeCastles/{castle_name(b)}", [x0, 0, 0]))
    return obj("HomeCastles", children=out)


def home_scene():
    castles = [f"@HomeCastles/{castle_name(b)}" for b in range(3)]
    audio_comp, sources = audio_manager("@Managers")
    ui_fields = dict(LOADING_REFS)
    ui_fields.update(
        totalCoinText="@HomeUi/CoinCounter/Value", totalDiamondText="@HomeUi/DiamondCounter/Value",
        levelCompleteTicks=[f"@HomeUi/HomeView/Ticks/Slot{i}/Tick" for i in range(TICKS)], levelNames=BIOME_NAMES,
        currentBiomeName="@HomeUi/HomeView/BiomeName", soundBtn="@HomeUi/SoundOn", soundBtnOff="@HomeUi/SoundOff",
        vibrationBtn="@HomeUi/VibrationOn", vibrateBtnOff="@HomeUi/VibrationOff", parentCanvas="@HomeUi",
        allCastles=castles, castles=castles, allScrollCastles=castles, castleParent="@HomeCastles",
        castleMaterials=[BUILT_MATERIAL] * 3, diamondPos="@HomeUi/DiamondCounter/Icon",
        coinImg="@HomeUi/CoinCounter/Icon", noMoneyTemplate="$NoMoneyToast",
        fillBase=FILL_PANEL, diamondsForFill=f"{FILL_PANEL}/Count", fillPartText=f"{FILL_PANEL}/Part",
        fillNeedText=f"{FILL_PANEL}/Need", fillProgressBar=f"{FILL_PANEL}/BarBack/Fill",
        buildButton=f"{FILL_PANEL}/BuildButton", buildLabel=f"{FILL_PANEL}/BuildButton/Label",
        castleTweens="@Main Camera#TweenComponent", leftArrow="@HomeUi/CastleSelect/LeftArrow",
        rightArrow="@HomeUi/CastleSelect/RightArrow", closeBtn="@HomeUi/CastleSelect/CloseButton",
        levelName="@HomeUi/CastleSelect/CastleName", bgObject="@SunPivot", moveValue=CASTLE_SPACING / 2)
    managers = obj("Managers", comps=[
        comp("GameManager", gameState="IDLE", testMode=False),
        comp("UiManager", **ui_fields),
        audio_comp,
        comp("CastleManager", allCastles=castles, scrollCastle="@HomeCastles", fillCastle="@Main Camera",
             movePoints=[-b * CASTLE_SPACING for b in range(3)]),
        comp("ShopManager", **{f"{key}Buttons": [f"@HomeUi/{panel}/{it['name']}" for it in ITEMS[kind]]
                               for key, kind, panel in (("cannon", "CANNON", "CannonsPanel"),
                                                        ("champion", "CHAMPION", "ChampionsPanel"),
                                                        ("mob", "MOB", "MobsPanel"))},
             selectionItems=[f"@HomeUi/Tabs/{name}/Highlight" for name, _ in TABS],
             tabBadges=[f"@HomeUi/Tabs/{name}/Badge" for name, _ in TABS],
             # The castle tab shows the biome's name and ticks; the others hide them under their panel.
             selectionPanels=["@HomeUi/HomeView", "@HomeUi/CannonsPanel", "@HomeUi/ChampionsPanel",
                              "@HomeUi/MobsPanel"]),
        # Purchases fly coins from the counter to the item bought.
        comp("CoinAnimation", parentCanvas="@HomeUi", CoinBar="@HomeUi/CoinCounter", coinTemplate="$CoinIcon",
             diamondTemplate="$DiamondIcon"),
    ] + analytics_components(), children=sources)
    sea = obj("Sea", pos=[40, -0.9, 30], scale=[400, 0.5, 300], comps=[mesh("box", "Water0")])
    seabed = obj("Seabed", pos=[40, -1.6, 30], scale=[400, 0.5, 300], comps=[mesh("box", "Lane0")])
    camera = obj("Main Camera", tag="MainCamera", pos=[0, 14, -25.7], rot=[10, 0, 0], comps=[
        comp("Camera", fieldOfView=60, nearClip=0.3, farClip=400)] + camera_zoom_tweens())
    settings = dict(SKY[0])
    settings["fogStart"] = 80
    settings["fogEnd"] = 260
    return {
        "include": ["shared/materials.json", "shared/ui.json"],
        "settings": settings,
        "objects": [managers, obj("Loading", instance="LoadingScreens"), _ui(), camera, seabed, sea, sun([0, 21, 70]),
                    _islands(), ads_manager()],
    }
