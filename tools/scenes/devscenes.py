"""Development scenes: the test menu (build index 4) and the crowd test grid (build index 5)."""

from palette import BIOME_NAMES
from scenelib import call, comp, mesh, model, obj
from templates import ui_button, ui_image, ui_rect, ui_text


def test_menu_scene():
    script = "@TestMenu#TestModeScript"
    buttons = [ui_button("Home", "HOME", "#3d7bff", (0.5, 0.78), (0, 0), (700, 120), [call(script, "SelectLevel", 0)])]
    for b, name in enumerate(BIOME_NAMES):
        buttons.append(ui_button(f"Battle{b}", f"BATTLE: {name.upper()}", "#2fb35a", (0.5, 0.70 - 0.07 * b), (0, 0),
                                 (700, 120), [call(script, "SelectLevel", b + 1)], font=48))
    buttons.append(ui_button("Crowd", "CROWD TEST", "#8d5cf2", (0.5, 0.49), (0, 0), (700, 120),
                             [call(script, "SelectLevel", 5)], font=52))
    for level in range(5):
        x = (level - 2) * 190
        buttons.append(ui_button(f"Level{level}", f"L{level}", "#ff9f1a", (0.5, 0.33), (x, 0), (160, 130),
                                 [call(script, "SetLevel", level)], font=56))
    canvas = obj("Menu", comps=[comp("Canvas")], children=[
        obj("Backdrop", comps=[ui_rect(0.5, 0.5, 0, 0, 3400, 3400), ui_image("#1d2b53")]),
        obj("Title", comps=[ui_rect(0.5, 0.88, 0, 0, 1000, 140), ui_text("TEST MENU", 110, "#ffd23a")]),
        obj("LevelCaption", comps=[ui_rect(0.5, 0.4, 0, 0, 1000, 80),
                                   ui_text("Level for the next battle (saved as the test level)", 38)]),
    ] + buttons)
    camera = obj("Main Camera", tag="MainCamera", pos=[0, 5, -10], comps=[comp("Camera")])
    return {"settings": {"sky": "#1d2b53"},
            "objects": [obj("TestMenu", comps=[comp("TestModeScript")]), camera, canvas]}


def crowd_test_scene(width=30, height=30):
    crowd = obj("CrowdMob", children=[obj("Body", comps=[model("Mob", "CrowdIdle")])])
    managers = obj("Managers", comps=[comp("UiManager")])
    spawner = obj("Spawner", comps=[comp("SpawnManager", spawnTemplate="$CrowdMob", gridWidth=width, gridHeight=height,
                                         idle="CrowdIdle", run="CrowdRun")])
    ground = obj("Ground", pos=[(width - 1) / 2, -0.25, (height - 1) / 2], scale=[width + 8, 0.5, height + 8],
                 comps=[mesh("box", "Verge0")])
    camera = obj("Main Camera", tag="MainCamera", pos=[(width - 1) / 2, 40, -20], rot=[52, 0, 0],
                 comps=[comp("Camera", fieldOfView=60, farClip=300)])
    canvas = obj("Hud", comps=[comp("Canvas")], children=[
        obj("Hint", comps=[ui_rect(0.5, 0.94, 0, 0, 1000, 90),
                           ui_text(f"{width * height} units   A: idle   S: run", 52)]),
        ui_button("Back", "BACK", "#3d7bff", (0.5, 0.06), (0, 0), (360, 120),
                  [call("@Managers#UiManager", "LoadLevel", 0)]),
    ])
    return {"include": ["shared/materials.json"], "settings": {"sky": "#9fd6ff"}, "templates": [crowd],
            "objects": [managers, spawner, ground, camera, canvas]}
