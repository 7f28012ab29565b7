"""The home screen's castle panels: the fill panel that spends diamonds on the castle under construction,
the castle selection view with its arrows, and the turning sun behind the castles that the view spins a
quarter turn per step."""

from scenelib import call, comp, mesh, obj
from templates import ui_button, ui_image, ui_rect, ui_text

UI = "@Managers#UiManager"
CASTLES = "@Managers#CastleManager"
CLICK = call("@Managers#AudioManager", "ClickSound")
# What the castle view hides while the selection view shows, and shows again when it closes.
HOME_PARTS = ["@HomeUi/HomeView", "@HomeUi/PlayButton", "@HomeUi/Tabs"]

# While the fill panel is open the camera comes down in front of the castle, so the whole castle stands
# above the panel and the play button.
CAMERA_HOME = [0, 14, -25.7]
CAMERA_ZOOMED = [0, 5.6, -31]


def camera_zoom_tweens():
    return [
        comp("TweenComponent", id="ZoomIn", tweenType="LocalMove", endValue=CAMERA_ZOOMED, duration=0.8,
             ease="InOutSine", autoPlay=False),
        comp("TweenComponent", id="ZoomOut", tweenType="LocalMove", endValue=CAMERA_HOME, duration=0.6,
             ease="InOutSine", autoPlay=False),
    ]


FILL_PANEL = "@HomeUi/HomeView/FillPanel"


def fill_panel():
    """Opens by itself at the first home start after a won battle, above the play button (which stays
    reachable): the part being built and how far, what it still needs, BUILD (greyed with nothing to spend,
    SKIP during a fill) and LATER, which leaves the diamonds for another visit. A child of the castle tab's
    view, so the shop's tabs and the selection view hide it with the rest of that view."""
    y = 625
    return obj("FillPanel", active=False, comps=[
        ui_rect(0.5, 0, 0, y, 1000, 420), ui_image("#1d2b53", "RoundedRectangle", cornerRadius=50,
                                                  raycastTarget=True),
    ], children=[
        obj("Part", comps=[ui_rect(0.5, 0, 0, y + 158, 900, 70), ui_text("PART 1 / 5 - 0 %", 54, "#ffd23a")]),
        obj("BarBack", comps=[ui_rect(0.5, 0, 0, y + 95, 880, 40),
                              ui_image("#0b1530", "RoundedRectangle", cornerRadius=20)], children=[
            obj("Fill", comps=[ui_rect(0.5, 0, 0, y + 95, 868, 28),
                               ui_image("#5fe3ff", "RoundedRectangle", cornerRadius=14, fillAmount=0,
                                        fillMethod="Horizontal")]),
        ]),
        obj("Need", comps=[ui_rect(0.5, 0, 0, y + 38, 900, 50), ui_text("", 38, "#d6defa")]),
        obj("Icon", comps=[ui_rect(0.5, 0, -400, y - 62, 80, 80), ui_image("#5fe3ff", "Diamond")]),
        obj("Count", comps=[ui_rect(0.5, 0, -220, y - 62, 240, 80), ui_text("0", 60, align="Center")]),
        ui_button("BuildButton", "BUILD", "#ffb020", (0.5, 0), (230, y - 95), (380, 140),
                  [CLICK, call(UI, "FillCastle")], font=72),
        ui_button("LaterButton", "LATER", "#7b8494", (0.5, 0), (-300, y - 150), (220, 64),
                  [CLICK, call(UI, "CloseFillPanel")], font=32),
    ])


def castles_button():
    """Opens the selection view from the castle tab (a child of the tab's view, so the shop tabs hide it)."""
    open_view = comp("ActiveSwitch", show=["@HomeUi/CastleSelect"], hide=HOME_PARTS)
    return ui_button("CastlesButton", "CASTLES", "#00000066", (0, 1), (36 + 150, -215), (300, 84),
                     [CLICK, call(UI, "ResetCastleSelection"), call("@HomeUi/HomeView/CastlesButton#ActiveSwitch", "Apply")],
                     font=40, extra=[open_view])


def castle_select():
    """The selection view: arrows to the previous and next castle, the shown castle's name, and a close
    button that slides back to the castle under construction."""
    back = comp("ActiveSwitch", show=HOME_PARTS, hide=["@HomeUi/CastleSelect"])
    return obj("CastleSelect", active=False, comps=[back], children=[
        obj("CastleName", comps=[ui_rect(0.5, 0.77, 0, 0, 1000, 130),
                                 ui_text("", 90, "#ffffff", outline="#1d2b53", outline_width=6)]),
        ui_button("LeftArrow", "<", "#3d7bff", (0, 0.45), (110, 0), (150, 150),
                  [call(UI, "SwipeCastles", False)], font=96),
        ui_button("RightArrow", ">", "#3d7bff", (1, 0.45), (-110, 0), (150, 150),
                  [call(UI, "SwipeCastles", True)], font=96),
        ui_button("CloseButton", "CLOSE", "#e8553c", (0.5, 0), (0, 300), (380, 140),
                  [CLICK, call(CASTLES, "SetCurrentCastle"), call("@HomeUi/CastleSelect#ActiveSwitch", "Apply")],
                  font=64),
    ])


def sun(position):
    """A sun disc with rays behind the castles; its pivot turns about the view axis."""
    rays = []
    for i in range(8):
        rays.append(obj(f"Ray{i}", rot=[0, 0, i * 45], children=[
            obj("Beam", pos=[0, 5.6, 0], scale=[0.9, 2.4, 0.2], comps=[mesh("box", "Painter")]),
        ]))
    return obj("SunPivot", pos=position, children=[
        obj("Disc", rot=[90, 0, 0], scale=[7, 0.3, 7], comps=[mesh("cylinder", "Painter")]),
    ] + rays)
