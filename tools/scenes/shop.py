"""The shop's one table of items, read by the home scene (the cards) and by the battle scenes (the hidden
items the unlock step writes to). An item's object name keys its stored level and unlock flag, so names
never change once shipped. docs/shop.md gives the reasoning behind the prices."""

from palette import COMMON
from templates import BURST_KINDS, CANNONS, CHAMPIONS, MOBS, ORG_FIRE_DELAY, VOLLEY_KINDS

LEVELS = 3
# What the first level of each bought item costs, in coins; the first item of each kind is the starter. The
# cheapest is within two won levels' coins without the multiplier (100 + 250); docs/shop.md has the ladder.
FIRST_PRICES = {
    "CannonRapid": 300, "MobTeal": 700, "ChampionTeal": 1200, "CannonShotgun": 1800, "MobPurple": 2500,
    "CannonLucky": 3200, "ChampionPurple": 4000, "CannonBigBertha": 4800, "CannonTriple": 5600,
}
# Starters own level 1 from the start, so their first price is never charged.
STARTER_PRICES = [0, 600, 1500]
# What each item does, as its card says it (docs/shop.md: measured from the cannon and unit tables).
DESCRIPTIONS = {
    "CannonRegular": "1 unit a shot", "CannonRapid": "40 % more shots", "CannonShotgun": "3 units a shot",
    "CannonLucky": "1 unit a shot", "CannonBigBertha": "2 units a shot", "CannonTriple": "1 unit a shot",
    "MobBlue": "The first mob", "MobTeal": "Walks 10 % faster", "MobPurple": "Walks 20 % faster",
    "ChampionBlue": "Beats 2 enemies", "ChampionTeal": "Beats 2, 10 % faster", "ChampionPurple": "Beats 2, 20 % faster",
}

CANNON_NAMES = {
    "CannonRegular": "REGULAR", "CannonRapid": "RAPID FIRE", "CannonShotgun": "SHOTGUN",
    "CannonLucky": "LUCKY SHOT", "CannonBigBertha": "BIG BERTHA", "CannonTriple": "TRIPLE",
}
UNIT_NAMES = {
    "MobBlue": "BLUE MOB", "MobTeal": "TEAL MOB", "MobPurple": "PURPLE MOB",
    "ChampionBlue": "BLUE CHAMP", "ChampionTeal": "TEAL CHAMP", "ChampionPurple": "PURPLE CHAMP",
}

KINDS = ["CANNON", "CHAMPION", "MOB"]


def _hundreds(value):
    # Halves go up, as a price list is read (Python's round() would take 2250 down to 2200).
    return int(value / 100 + 0.5) * 100


def prices(model):
    if model not in FIRST_PRICES:
        return list(STARTER_PRICES)
    p = FIRST_PRICES[model]
    return [p, _hundreds(p * 0.8), _hundreds(p * 1.5)]


def _item(kind, shop_id, model, material, extra):
    item = {
        "name": "Shop" + model, "kind": kind, "shopId": shop_id, "model": model, "preUnlocked": shop_id == 0,
        "totalLevels": LEVELS, "allPrices": prices(model), "color": COMMON[material]["color"],
        "description": DESCRIPTIONS[model],
    }
    item.update(extra)
    return item


def _shot_delay(kind, burst):
    """A cannon's delay between shots at level 1, as the cannon controller takes it: the burst value of the
    models that switch burst mode on, the controller's own delay for the others."""
    return burst if kind in BURST_KINDS else ORG_FIRE_DELAY


def _table():
    out = {"CANNON": [], "CHAMPION": [], "MOB": []}
    for i, (model, kind, material, barrel, multiply, burst) in enumerate(CANNONS):
        out["CANNON"].append(_item("CANNON", i, model, material, {
            "title": CANNON_NAMES[model], "barrel": barrel, "shotDelay": _shot_delay(kind, burst),
            "unitsPerShot": multiply if kind in VOLLEY_KINDS else 1}))
    for i, (model, material) in enumerate(CHAMPIONS):
        out["CHAMPION"].append(_item("CHAMPION", i, model, material, {"title": UNIT_NAMES[model]}))
    for i, (model, material) in enumerate(MOBS):
        out["MOB"].append(_item("MOB", i, model, material, {"title": UNIT_NAMES[model]}))
    names = [it["name"] for kind in KINDS for it in out[kind]]
    if len(set(names)) != len(names):
        raise ValueError("shop item names key stored values and must be unique")
    unpriced = set(FIRST_PRICES) - {it["model"] for kind in KINDS for it in out[kind]}
    if unpriced:
        raise ValueError(f"prices for models the shop does not list: {sorted(unpriced)}")
    for kind in KINDS:
        for it in out[kind]:
            if not it["preUnlocked"] and it["model"] not in FIRST_PRICES:
                raise ValueError(f"{it['name']} is for sale but has no price")
    return out


# Per kind, in shopId order (the order the game's lists and stored selections use).
ITEMS = _table()


def item_script(item, **refs):
    """The item's ShopItemScript: the table's values plus the references the caller's scene gives."""
    return {"type": "ShopItemScript", "itemType": item["kind"], "shopId": item["shopId"],
            "totalLevels": item["totalLevels"], "allPrices": item["allPrices"], "preUnlocked": item["preUnlocked"],
            "description": item["description"],
            **({"shotDelay": item["shotDelay"], "unitsPerShot": item["unitsPerShot"]} if "shotDelay" in item else {}),
            **refs}
