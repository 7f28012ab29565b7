"""The consent scene (the first scene of a normal start, at the end of the manifest) and the scene data of
the platform services that other scenes carry: the advert manager with its units and house adverts, and the
analytics components."""

from palette import BIOME_NAMES
from scenelib import call, comp, obj

# Where the gate's links lead. They are settings of the game, not of the code.
PRIVACY_URL = "https://www.example.com/fortfall/privacy"
TERMS_URL = "https://www.example.com/fortfall/terms"
# The scene the gate hands over to.
NEXT_SCENE = "Home"

# The game's own live units (the manager swaps in the networks' test units in test mode).
ADVERT_UNITS = {
    "twoGbBannerId": "fortfall/banner-light",
    "aboveTwoGbBannerId": "fortfall/banner",
    "twoGbInterstitialId": "fortfall/interstitial-light",
    "aboveTwoGbInterstitialId": "fortfall/interstitial",
    "networkARewardedId": "fortfall/rewarded",
    "networkAAppOpenId": "fortfall/app-open",
    "networkARectBannerId": "fortfall/rect-banner",
    "networkBGameId": "fortfall-game",
    "networkBInterstitialId": "Interstitial_Android",
    "networkBRewardedId": "Rewarded_Android",
}

# What the local networks show: the game's own cards, a biome or a cannon each.
_BIOME_LOOKS = [("#2f7d4f", "#ffd23a"), ("#c98a3a", "#fff1c9"), ("#4f7db3", "#e8f4ff")]
PROMOTIONS = [
    {"title": name.upper(), "tagline": "Build the castle, open the next biome", "background": bg,
     "accent": accent, "picture": "Biome"}
    for name, (bg, accent) in zip(BIOME_NAMES, _BIOME_LOOKS)
] + [
    {"title": "BIG BERTHA", "tagline": "One shot, a whole crowd of mobs", "background": "#3b2f4a", "accent": "#ff9f1a",
     "picture": "Cannon"},
    {"title": "TRIPLE CANNON", "tagline": "Three barrels, three times the army", "background": "#1d3557",
     "accent": "#5fe3ff", "picture": "Cannon"},
]


def ads_manager():
    """The advert manager's object. Every scene that may come first carries one; the first one created is
    kept across scene loads and the others remove themselves."""
    return obj("Ads", comps=[comp("MyAdsManager", adType="TestAds", adPriority="NetworkAFirst", bannerPosition=1,
                                  promotions=PROMOTIONS, **ADVERT_UNITS)])


def analytics_components():
    """Analytics start-up (switched on after consent) and the events of the scene."""
    return [comp("AnalyticsStartup"), comp("AnalyticsEvents")]


def _local_panel(gate):
    # Imported here: templates imports this module for the managers' scene data.
    from templates import layout_role, ui_button, ui_image, ui_rect, ui_text
    ink = "#2b2f45"
    plain = dict(outline="#00000000", outline_width=0)
    body = ("Fortfall is free to play because it shows adverts.\n"
            "We and our advertising partners use data from\n"
            "this device to choose adverts and measure them.\n"
            "\n"
            "Tap ACCEPT to agree and start playing.")

    def link(name, label, method, y):
        return obj(name, comps=[ui_rect(0.5, 0.5, 0, y, 620, 80), ui_image("#00000000", raycastTarget=True),
                                comp("Button", onClick=[call(gate, method)])], children=[
            obj("Label", comps=[ui_rect(0.5, 0.5, 0, y, 620, 80), ui_text(label, 44, "#3d7bff", **plain)])])

    return obj("LocalConsent", active=False, comps=[ui_rect(0.5, 0.5, 0, 0, 3400, 3400),
                                                    ui_image("#0b1530c8", raycastTarget=True)], children=[
        obj("Card", comps=[ui_rect(0.5, 0.5, 0, -20, 920, 1180), ui_image("#fdf6e3", "RoundedRectangle",
                                                                           cornerRadius=60), layout_role("Ground")]),
        obj("Shield", comps=[ui_rect(0.5, 0.5, 0, 430, 150, 150), ui_image("#2fb35a", "Circle")], children=[
            obj("Tick", comps=[ui_rect(0.5, 0.5, 0, 430, 90, 90), ui_image("#ffffff", "Tick")])]),
        obj("Title", comps=[ui_rect(0.5, 0.5, 0, 300, 860, 110), ui_text("Before you play", 84, ink, **plain)]),
        obj("Body", comps=[ui_rect(0.5, 0.5, 0, 90, 860, 300), ui_text(body, 36, "#4a5266", **plain)]),
        ui_button("AcceptButton", "ACCEPT", "#2fb35a", (0.5, 0.5), (0, -170), (620, 150), [call(gate, "Accept")],
                  font=72),
        link("PrivacyLink", "Privacy policy", "PrivacyPolicy", -320),
        link("TermsLink", "Terms and conditions", "TermsAndConditions", -420),
    ])


def consent_scene():
    from templates import ui_image, ui_rect, ui_text
    gate = "@Consent#GDPRConsent"
    canvas = obj("ConsentUi", comps=[comp("Canvas", sortOrder=0)], children=[
        obj("Backdrop", comps=[ui_rect(0.5, 0.5, 0, 0, 3400, 3400), ui_image("#1d2b53")]),
        obj("Title", comps=[ui_rect(0.5, 0.7, 0, 0, 1000, 220),
                            ui_text("FORTFALL", 170, "#ffd23a", outline="#5a3a00", outline_width=8)]),
        obj("Tagline", comps=[ui_rect(0.5, 0.62, 0, 0, 1000, 90), ui_text("Fire. Multiply. Storm the castle!", 54)]),
        _local_panel(gate),
    ])
    camera = obj("Main Camera", tag="MainCamera", pos=[0, 5, -10], comps=[comp("Camera")])
    gdpr = obj("Consent", comps=[comp("GDPRConsent", localConsent="@ConsentUi/LocalConsent", privacyUrl=PRIVACY_URL,
                                      termsAndConditionsUrl=TERMS_URL, SplashScreen=NEXT_SCENE)])
    return {"settings": {"sky": "#1d2b53"}, "objects": [gdpr, camera, canvas]}
