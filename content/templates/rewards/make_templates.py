#!/usr/bin/env python3
"""Writes the reward windows (templates/rewards/*.json) and the box clips (assets/rewards/).

The windows share one look with the other screens: dark rounded panels, orange main buttons on a
darker base, green buttons for offers paid with an advertisement, white labels with a soft shadow.
Shapes are ShapeSprite parts, so nothing here needs a picture file. Run it again after a change;
the JSON it writes is what the game reads.

Inside a component setting, a string that starts with "@" is a path relative to the node that
carries the component ("@Face" -> "<that node's path>/Face"); "@" alone is the node itself.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets", "rewards")

WHITE = "#FFFFFF"
SHADOW = "#00000080"
PANEL = "#0F1E3AE6"
PANEL_EDGE = "#F59E2E"
DIM = "#0A1A33E6"
ORANGE, ORANGE_BASE = "#F59E2E", "#B86A12"
GREEN, GREEN_BASE = "#3BB273", "#217347"
GREY, GREY_BASE = "#2B3F63", "#172640"
GOLD, GOLD_DARK = "#FFD54A", "#C9961C"
RED = "#E2463C"


# ---- building blocks -------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(inset=(0, 0), pos=(0, 0)):
    return rect((0, 0), inset, pos, (0.5, 0.5), (1, 1))


def node(name, components=None, children=None, active=True, **extra):
    n = {"name": name}
    if not active:
        n["active"] = False
    n.update(extra)
    n["components"] = components or []
    if children:
        n["children"] = children
    return n


def image(color, raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    c.update(extra)
    return c


def shape(*parts):
    return {"type": "ShapeSprite", "parts": list(parts)}


def box(a=(0, 0), b=(1, 1), radius=0.0, op="Add"):
    return {"kind": "Box", "op": op, "a": list(a), "b": list(b), "radius": radius}


def circle(c=(0.5, 0.5), radius=0.5, op="Add"):
    return {"kind": "Circle", "op": op, "a": list(c), "radius": radius}


def ring(c=(0.5, 0.5), radius=0.4, width=0.1):
    return {"kind": "Ring", "op": "Add", "a": list(c), "radius": radius, "width": width}


def poly(*points, op="Add"):
    return {"kind": "Polygon", "op": op, "points": [list(p) for p in points]}


def segment(a, b, width):
    return {"kind": "Segment", "op": "Add", "a": list(a), "b": list(b), "width": width}


def label(name, text, size, r, color=WHITE, align="MiddleCenter", active=True):
    """A text with the shadow copy the other screens use."""
    return node(name, [r, {"type": "Text", "text": text, "fontSize": size, "color": color, "alignment": align,
                           "raycastTarget": False}],
                [node("Shadow", [stretch(pos=(4, -5)),
                                 {"type": "Text", "text": text, "fontSize": size, "color": SHADOW, "alignment": align,
                                  "raycastTarget": False},
                                 {"type": "CopyText"}])],
                active=active)


def panel(name, r, children=None, color=PANEL, edge=PANEL_EDGE, radius=0.12, active=True):
    kids = []
    if edge:
        kids.append(node("Edge", [stretch(), image(edge), {"type": "ShapeSprite", "outline": 0.03,
                                                           "parts": [box(radius=radius)]}]))
    return node(name, [r, image(color), shape(box(radius=radius))], kids + (children or []), active=active)


def coin(name, r, active=True):
    return node(name, [r, image(GOLD), shape(circle(radius=0.5))],
                [node("Inner", [stretch(), image(GOLD_DARK), shape(ring(radius=0.34, width=0.08))]),
                 node("Mark", [stretch(), image(GOLD_DARK), shape(box((0.44, 0.3), (0.56, 0.7), 0.02))])],
                active=active)


def ad_icon(r):
    return node("AdIcon", [r, image(WHITE), shape(box((0.04, 0.16), (0.96, 0.84), 0.18),
                                                  poly((0.38, 0.32), (0.38, 0.68), (0.7, 0.5), op="Subtract"))])


def button(name, caption, r, face=ORANGE, base=GREEN_BASE, font=64, ad=False, active=True, icon=None,
           caption_name="Label"):
    base = {ORANGE: ORANGE_BASE, GREEN: GREEN_BASE, GREY: GREY_BASE}.get(face, base)
    height = r["sizeDelta"][1]
    inner = []
    label_inset, label_shift = (-40, 0), (0, 0)
    if ad or icon:
        side = height * 0.52
        inner.append(icon or ad_icon(rect((0, 0.5), (side * 1.3, side), (side * 0.65 + 36, 0))))
        label_inset, label_shift = (-(side * 1.3 + 60), 0), ((side * 1.3 + 36) / 2, 0)
    inner.append(label(caption_name, caption, font, stretch(label_inset, label_shift)))
    return node(name, [r, image("#FFFFFF00", raycast=True),
                       {"type": "Button", "targetGraphic": "@Face",
                        "colors": {"normal": "#FFFFFF", "highlighted": "#F2F2F2", "pressed": "#BFBFBF",
                                   "disabled": "#8C8C8CB3"}}],
                [node("Base", [stretch(pos=(0, -round(height * 0.07, 1))), image(base), shape(box(radius=0.5))]),
                 node("Face", [stretch(), image(face), shape(box(radius=0.5))], inner)],
                active=active)


def window(name, title, children, active=False):
    """A full-screen window: the dim cover that takes every tap, a title, the content."""
    return node(name, [stretch(), image(DIM, raycast=True)],
                [label("Title", title, 96, rect((0.5, 1), (1040, 150), (0, -260)))] + children, active=active)


def chest(name, r, clips=True):
    """The box: a glow behind, the body and a lid that the clips lift."""
    comps = [r]
    if clips:
        comps.append({"type": "ClipPlayer", "clips": ["ChestOpen", "ChestRest"], "clip": "Rest",
                      "playAutomatically": True})
    return node(name, comps, [
        node("Glow", [rect(size=(620, 620), pos=(0, 60)), image("#FFD54A66"),
                      shape(circle(radius=0.5))], scale=[0.01, 0.01, 1]),
        node("Body", [rect(size=(420, 250), pos=(0, -90)), image("#8A4F24"), shape(box(radius=0.1))], [
            node("Planks", [stretch(), image("#6E3B18"),
                            shape(box((0.06, 0.36), (0.94, 0.4)), box((0.06, 0.7), (0.94, 0.74)))]),
            node("Bands", [stretch(), image(GOLD), shape(box((0.13, 0), (0.23, 1), 0.02), box((0.77, 0), (0.87, 1), 0.02))]),
            node("Lock", [rect((0.5, 1), (90, 110), (0, -40)), image(GOLD), shape(box(radius=0.2))], [
                node("Hole", [stretch(), image("#5A3412"), shape(circle((0.5, 0.58), 0.16), box((0.44, 0.2), (0.56, 0.55)))])]),
        ]),
        node("Lid", [rect(size=(450, 150), pos=(0, 105)), image("#9C5B2B"), shape(box(radius=0.25))], [
            node("Bands", [stretch(), image(GOLD), shape(box((0.14, 0), (0.24, 1), 0.02), box((0.76, 0), (0.86, 1), 0.02))]),
            node("Rim", [stretch(), image("#6E3B18"), shape(box((0.02, 0), (0.98, 0.12), 0.02))]),
        ]),
    ])


def resolve(n, path=None):
    """Turns "@..." settings into document paths."""
    here = n["name"] if path is None else path + "/" + n["name"]

    def fix(value):
        if isinstance(value, str) and value.startswith("@"):
            rest = value[1:]
            return here + ("/" + rest if rest else "")
        if isinstance(value, list):
            return [fix(v) for v in value]
        if isinstance(value, dict):
            return {k: fix(v) for k, v in value.items()}
        return value

    n["components"] = [fix(c) for c in n.get("components", [])]
    for c in n.get("children", []):
        resolve(c, here)
    if not n["components"]:
        del n["components"]
    return n


def write(name, tree, folder=HERE):
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(resolve(tree), f, indent=1)
        f.write("\n")


# ---- the win screen's reward area ------------------------------------------------------------------

def drop_reward_area():
    return node("DropRewardArea", [rect((0, 0), (0, -900), (0, -420), anchor_max=(1, 1)),
                                   {"type": "CanvasGroup", "alpha": 1}], [
        label("LevelCompleteTitle", "LEVEL 1", 64, rect((0.5, 1), (900, 80), (0, -20)), color=GOLD),
        panel("Money", rect((0.5, 1), (560, 130), (0, -150)), [
            coin("Coin", rect((0, 0.5), (96, 96), (80, 0))),
            label("Amount", "+0", 80, stretch((-170, 0), (55, 0)), align="MiddleLeft"),
        ]),
        panel("Progress", rect((0.5, 1), (940, 250), (0, -380)), [
            label("ProgressTitle", "MYSTERY BOX", 52, rect((0.5, 1), (700, 70), (60, -46))),
            chest_icon("LootboxSilhouette", rect((0, 0.5), (150, 130), (110, 0))),
            plane_icon("PlaneSilhouette", rect((0, 0.5), (150, 130), (110, 0)), active=False),
            node("Bar", [rect((0, 0.5), (520, 60), (480, -40)), image("#0A1426"), shape(box(radius=0.5))], [
                node("Fill", [stretch((-10, -10)), image(GOLD, imageType="Filled", fillMethod="Horizontal",
                                                          fillOrigin=0, fillAmount=0), shape(box(radius=0.5))]),
            ]),
            label("ProgressText", "0%", 52, rect((1, 0.5), (150, 70), (-90, -40))),
        ]),
        node("ContinueWithoutAdsMode", [stretch()], [
            button("Add10PercentButton", "+10% BOX", rect((0.5, 1), (470, 160), (-250, -650)), face=GREEN, ad=True,
                   font=54, caption_name="ProgressButtonText"),
            button("ContinueNormalButton", "CONTINUE", rect((0.5, 1), (470, 160), (250, -650)), font=60),
        ]),
        button("ContinueReceivePlaneButton", "OPEN BOX", rect((0.5, 1), (660, 180), (0, -650)), font=72,
               icon=chest_icon("ChestIcon", rect((0, 0.5), (120, 100), (100, 0)), bare=True), active=False),
        button("PlaneOfferButton", "NEW SKIN", rect((0.5, 1), (460, 120), (0, -860)), face=GREY, font=48,
               icon=plane_icon("PlaneIcon", rect((0, 0.5), (90, 70), (85, 0)), bare=True), active=False),
        node("Flights", [stretch()]),
    ], active=False)


def chest_icon(name, r, active=True, bare=False):
    return node(name, [r, image("#9C5B2B" if not bare else "#FFFFFF"), shape(box((0.05, 0.05), (0.95, 0.62), 0.12),
                                                                          box((0.02, 0.58), (0.98, 0.9), 0.25))],
                [node("Bands", [stretch(), image(GOLD if not bare else ORANGE_BASE),
                                shape(box((0.2, 0.05), (0.3, 0.9)), box((0.7, 0.05), (0.8, 0.9)),
                                      box((0.42, 0.45), (0.58, 0.7), 0.1))])],
                active=active)


def plane_icon(name, r, active=True, bare=False):
    return node(name, [r, image(WHITE if bare else "#DDE6F5"),
                       shape(box((0.05, 0.42), (0.95, 0.58), 0.5), poly((0.38, 0.5), (0.52, 0.95), (0.62, 0.95), (0.6, 0.5)),
                             poly((0.38, 0.5), (0.52, 0.05), (0.62, 0.05), (0.6, 0.5)),
                             poly((0.06, 0.5), (0.1, 0.78), (0.18, 0.78), (0.2, 0.5)))], active=active)


# ---- the windows of the chain ----------------------------------------------------------------------

def weapon_picture(r, name="WeaponImage"):
    """A weapon's picture: the weapon's own sprite, fitted into the rect."""
    return node(name, [r, image(WHITE, preserveAspect=True)])


def weapon_window(name, title, claim, refuse, claim_ad):
    kids = [
        panel("Card", rect(size=(860, 760), pos=(0, 120)), [
            node("Shine", [rect(size=(560, 560), pos=(0, 70)), image("#FFD54A22"), shape(circle(radius=0.5))]),
            weapon_picture(rect(size=(520, 360), pos=(0, 80))),
            label("WeaponNameText", "WEAPON", 72, rect((0.5, 0), (800, 100), (0, 90))),
        ]),
        button("ClaimButton", claim, rect((0.5, 0.5), (620, 170), (0, -420)), face=GREEN if claim_ad else ORANGE,
               ad=claim_ad, font=66),
    ]
    if refuse:
        kids.append(button("RefuseButton", refuse, rect((0.5, 0.5), (500, 120), (0, -610)), face=GREY, font=48))
    return window(name, title, kids)


def money_window():
    return window("GetMoneyWindow", "MONEY PRIZE", [
        panel("Card", rect(size=(860, 640), pos=(0, 140)), [
            node("Shine", [rect(size=(520, 520), pos=(0, 60)), image("#FFD54A22"), shape(circle(radius=0.5))]),
            coin("BigCoin", rect(size=(260, 260), pos=(0, 90))),
            label("MoneyCountText", "0", 110, rect((0.5, 0), (800, 140), (0, 110)), color=GOLD),
        ]),
        button("Claim3XButton", "CLAIM X3", rect((0.5, 0.5), (620, 170), (0, -360)), face=GREEN, ad=True, font=66),
        button("SkipButton", "CLAIM", rect((0.5, 0.5), (500, 120), (0, -550)), face=GREY, font=52),
    ])


def chest_window():
    return window("ChestWindow", "MYSTERY BOX", [
        label("Hint", "WHAT IS INSIDE?", 56, rect((0.5, 1), (1000, 80), (0, -360)), color=GOLD),
        chest("Chest", rect(size=(500, 500), pos=(0, 120))),
        button("OpenChestButton", "OPEN", rect((0.5, 0.5), (600, 180), (0, -420)), font=80),
    ])


def plane_window():
    return window("PlaneReceiveWindow", "NEW SKIN", [
        label("LevelText", "", 56, rect((0.5, 1), (1000, 80), (0, -360)), color=GOLD),
        panel("Card", rect(size=(860, 760), pos=(0, 120)), [
            node("PlaneRawImage", [rect(size=(720, 720)), {"type": "RawImage", "color": WHITE, "raycastTarget": False}]),
        ]),
        button("ClaimButton", "GET IT", rect((0.5, 0.5), (620, 170), (0, -420)), face=GREEN, ad=True, font=66),
        button("RefuseButton", "NO, THANKS", rect((0.5, 0.5), (500, 120), (0, -610)), face=GREY, font=48),
    ])


def reward_windows():
    return node("RewardWindows", [stretch()], [
        chest_window(),
        money_window(),
        weapon_window("GetWeaponWindow", "NEW WEAPON", "GET IT", "NO, THANKS", True),
        weapon_window("TestedWeaponWindow", "KEEP THIS WEAPON?", "KEEP IT", "NO, THANKS", True),
        plane_window(),
        weapon_window("GetWeaponFreeWindow", "WEAPON RECEIVED", "GREAT!", None, False),
    ])


# ---- bonus level -----------------------------------------------------------------------------------

def bonus_window():
    return node("BonusLevelScreen", [stretch(), image("#0A1A33B3", raycast=True)], [
        node("Glow", [rect((0.5, 1), (900, 900), (0, -560)), image("#FFD54A26"), shape(circle(radius=0.5))]),
        label("Title", "BONUS LEVEL", 112, rect((0.5, 1), (1040, 150), (0, -420))),
        label("LevelText", "LEVEL 1", 64, rect((0.5, 1), (900, 80), (0, -540)), color=GOLD),
        panel("Reward", rect(size=(760, 420), pos=(0, 60)), [
            label("Caption", "REWARD", 52, rect((0.5, 1), (600, 70), (0, -60))),
            coin("Coin", rect((0.5, 0.5), (150, 150), (-170, -30))),
            label("MoneyText", "0", 120, rect((0.5, 0.5), (380, 150), (90, -30)), color=GOLD, align="MiddleLeft"),
        ]),
        button("Claim3XButton", "CLAIM X3", rect((0.5, 0.5), (620, 170), (0, -330)), face=GREEN, ad=True, font=66),
        button("ContinueButton", "CONTINUE", rect((0.5, 0.5), (500, 130), (0, -520)), face=GREY, font=54),
        node("Flights", [stretch()]),
    ], active=False)


# ---- gifts -----------------------------------------------------------------------------------------

def gift_icon(r):
    return node("GiftIcon", [r, image("#E2463C"), shape(box((0.1, 0.0), (0.9, 0.62), 0.08), box((0.02, 0.55), (0.98, 0.78), 0.08))],
                [node("Ribbon", [stretch(), image(GOLD), shape(box((0.44, 0.0), (0.56, 0.78)),
                                                               circle((0.36, 0.88), 0.13), circle((0.64, 0.88), 0.13))])])


def gift_menu_button():
    return node("GiftMenuButton", [rect((0, 0), (250, 230), (40, 890), (0, 0)), image("#FFFFFF00", raycast=True),
                                   {"type": "Button", "targetGraphic": "@Face"}], [
        node("Face", [stretch(), image("#0F1E3AE6"), shape(box(radius=0.14))], [
            node("Edge", [stretch(), image(ORANGE), {"type": "ShapeSprite", "outline": 0.03, "parts": [box(radius=0.14)]}]),
            gift_icon(rect((0.5, 1), (130, 120), (0, -80))),
            label("Label", "GIFTS", 56, rect((0.5, 0), (240, 70), (0, 46))),
        ]),
        node("Badge", [rect((1, 1), (84, 84), (-6, -6)), image(RED), shape(circle(radius=0.5))], [
            label("Count", "0", 48, stretch()),
        ]),
    ])


def gift_window():
    return window("GiftsWindow", "GIFTS", [
        label("Subtitle", "WATCH ADS TO GET NEW WEAPONS", 48, rect((0.5, 1), (1000, 70), (0, -360)), color=GOLD),
        node("CloseButton", [rect((1, 1), (124, 124), (-40, -40), (1, 1)), image("#FFFFFF00", raycast=True),
                             {"type": "Button", "targetGraphic": "@Face"}], [
            node("Base", [stretch(pos=(0, -8)), image("#0A1426"), shape(box(radius=0.3))]),
            node("Face", [stretch(), image("#13284A"), shape(box(radius=0.3))], [
                node("Cross", [stretch((-40, -40)), image(WHITE), shape(segment((0.1, 0.1), (0.9, 0.9), 0.16),
                                                                       segment((0.1, 0.9), (0.9, 0.1), 0.16))])]),
        ]),
        node("TableContent", [rect((0.5, 1), (980, 1300), (0, -440), (0.5, 1)),
                              {"type": "VerticalLayoutGroup", "spacing": 28, "childAlignment": "UpperCenter",
                               "childControlWidth": True, "childControlHeight": False,
                               "childForceExpandWidth": True, "childForceExpandHeight": False}]),
    ])


def gift_row():
    return node("GiftRow", [rect(size=(980, 220)), image(PANEL), shape(box(radius=0.14)),
                            {"type": "GiftTableItem", "GunNameText": "@GunNameText", "GunImage": "@Picture/GunImage",
                             "AdsProgressButton": "@AdsProgressButton", "AdsProgressText": "@AdsProgressText",
                             "AdsProgressList": "@AdsProgressList", "SingleAdsButton": "@SingleAdsButton"}], [
        node("Edge", [stretch(), image(PANEL_EDGE), {"type": "ShapeSprite", "outline": 0.025, "parts": [box(radius=0.14)]}]),
        node("Picture", [rect((0, 0.5), (220, 170), (130, 0)), image("#0A1426"), shape(box(radius=0.16))], [
            weapon_picture(stretch((-30, -30)), "GunImage"),
        ]),
        label("GunNameText", "WEAPON", 56, rect((0, 1), (380, 80), (460, -60)), align="MiddleLeft"),
        label("AdsProgressText", "ADS 0/0", 42, rect((0, 0), (300, 60), (410, 120)), color=GOLD, align="MiddleLeft"),
        node("AdsProgressList", [rect((0, 0), (360, 44), (440, 60)),
                                 {"type": "HorizontalLayoutGroup", "spacing": 14, "childAlignment": "MiddleLeft",
                                  "childControlWidth": False, "childControlHeight": False,
                                  "childForceExpandWidth": False, "childForceExpandHeight": False}]),
        button("AdsProgressButton", "WATCH", rect((1, 0.5), (260, 130), (-160, -10)), face=GREEN, ad=True, font=44),
        button("SingleAdsButton", "GET", rect((1, 0.5), (260, 130), (-160, -10)), face=GREEN, ad=True, font=48,
               active=False),
    ])


def gift_placeholder():
    return node("GiftPlaceholder", [rect(size=(980, 220)), image("#0F1E3A80"), shape(box(radius=0.14))], [
        node("Lock", [rect((0, 0.5), (110, 120), (130, 0)), image("#FFFFFF40"),
                      shape(ring((0.5, 0.66), 0.26, 0.1), box((0.1, 0.0), (0.9, 0.58), 0.18))]),
        label("Caption", "MORE GIFTS SOON", 52, rect((0, 0.5), (640, 80), (560, 0)), color="#FFFFFF80",
              align="MiddleLeft"),
    ])


def gift_mark():
    return node("GiftAdMark", [rect(size=(40, 40)), image(WHITE), shape(circle(radius=0.5))])


# ---- boosters --------------------------------------------------------------------------------------

def booster_slot(index, x):
    name = "BoosterSlot%d" % index
    texts = ["@Active/BonusHorizontalList/Name", "@Active/BonusHorizontalList/Plus",
             "@Active/BonusHorizontalList/Value", "@Active/BonusHorizontalList/Percent"]

    def row_text(n, t, size=34):
        return node(n, [rect(size=(10, 60)), {"type": "Text", "text": t, "fontSize": size, "color": WHITE,
                                             "alignment": "MiddleCenter", "wrap": False, "raycastTarget": False},
                        {"type": "LayoutElement", "preferredHeight": 60}])

    return node(name, [rect(size=(320, 500), pos=(x, 0)), image("#FFFFFF00", raycast=True),
                       {"type": "Button", "targetGraphic": "@Active/Frame"},
                       {"type": "BoosterItem", "Active": "@Active", "Disabled": "@Disabled", "Button": "@",
                        "Icon": "@Active/Icon", "SubFrame": "@Active/SubFrame",
                        "BonusHorizontalList": "@Active/BonusHorizontalList", "AdButton": "@Active/AdButton",
                        "FreeButton": "@Active/FreeButton", "BonusListTexts": texts,
                        "GunNameText": "@Active/GunNameText", "TryItText": "@Active/TryItText"}], [
        node("Active", [stretch()], [
            node("Frame", [stretch(), image("#13284A"), shape(box(radius=0.12))]),
            node("SubFrame", [stretch((-16, -16)), image(ORANGE), {"type": "ShapeSprite", "outline": 0.035,
                                                                    "parts": [box(radius=0.11)]}]),
            node("Halo", [rect((0.5, 1), (240, 240), (0, -150)), image("#FFFFFF14"), shape(circle(radius=0.5))]),
            node("Icon", [rect((0.5, 1), (200, 200), (0, -150)), image(WHITE, preserveAspect=True)]),
            node("BonusHorizontalList", [rect((0.5, 0), (300, 70), (0, 190)),
                                         {"type": "HorizontalLayoutGroup", "spacing": 6, "childAlignment": "MiddleCenter",
                                          "childControlWidth": True, "childControlHeight": False,
                                          "childForceExpandWidth": False, "childForceExpandHeight": False}],
                 [row_text("Name", "HEALTH"), row_text("Plus", " +"), row_text("Value", "0"), row_text("Percent", "%")]),
            label("GunNameText", "WEAPON", 44, rect((0.5, 0), (300, 70), (0, 190)), active=False),
            label("TryItText", "TRY IT!", 48, rect((0.5, 0), (300, 70), (0, 190)), color=GOLD, active=False),
            node("FreeButton", [rect((0.5, 0), (240, 90), (0, 70)), image(ORANGE), shape(box(radius=0.5))], [
                label("Label", "FREE", 48, stretch())]),
            node("AdButton", [rect((0.5, 0), (240, 90), (0, 70)), image(GREEN), shape(box(radius=0.5))], [
                ad_icon(rect((0, 0.5), (62, 48), (60, 0))),
                label("Label", "WATCH", 40, stretch((-90, 0), (38, 0)))], active=False),
        ]),
        node("Disabled", [stretch(), image("#0A1426E6"), shape(box(radius=0.12))], [
            node("Check", [rect(size=(150, 150), pos=(0, 60)), image("#34B05C"), shape(circle(radius=0.5))], [
                node("Tick", [stretch((-40, -40)), image(WHITE), shape(segment((0.1, 0.5), (0.4, 0.2), 0.12),
                                                                     segment((0.4, 0.2), (0.9, 0.8), 0.12))])]),
            label("Label", "TAKEN", 52, rect(size=(300, 80), pos=(0, -80))),
        ], active=False),
    ])


def booster_panel():
    return node("BoosterPanel", [stretch()], [
        node("BoosterWindow", [stretch(), image(DIM, raycast=True)], [
            label("Title", "CHOOSE A BOOSTER", 88, rect((0.5, 1), (1040, 140), (0, -360))),
            label("Subtitle", "ONE BOOST IS ON US", 52, rect((0.5, 1), (1000, 80), (0, -460)), color=GOLD),
            node("Slots", [rect(size=(1040, 520), pos=(0, 80))],
                 [booster_slot(1, -345), booster_slot(2, 0), booster_slot(3, 345)]),
            node("SkipText", [rect((0.5, 0.5), (520, 130), (0, -440)), image("#FFFFFF00", raycast=True),
                              {"type": "Button", "targetGraphic": "@Face"}], [
                node("Base", [stretch(pos=(0, -9)), image(GREY_BASE), shape(box(radius=0.5))]),
                node("Face", [stretch(), image(GREY), shape(box(radius=0.5))], [
                    label("Label", "NO, THANKS", 54, stretch())]),
            ], active=False),
        ], active=False),
    ])


# ---- the box clips ---------------------------------------------------------------------------------

def key(t, v):
    return {"time": t, "value": list(v)}


def track(path, prop, keys, interpolation="Smooth"):
    return {"path": path, "property": prop, "interpolation": interpolation, "keys": keys}


def chest_clips():
    shake = [key(0, (0, 0, 0))]
    t = 0.15
    for i, a in enumerate([6, -6, 8, -8, 10, -10, 12, -12, 0]):
        shake.append(key(round(t, 3), (0, 0, a)))
        t += 0.16
    open_clip = {"type": "AnimationClip", "clipName": "Take 001", "length": 3.0, "tracks": [
        track("", "LocalRotation", shake),
        track("", "LocalScale", [key(0, (1, 1, 1)), key(1.5, (1.08, 0.94, 1)), key(1.75, (0.95, 1.06, 1)),
                                  key(2.0, (1, 1, 1))]),
        track("Lid", "LocalPosition", [key(0, (0, 105, 0)), key(1.6, (0, 105, 0)), key(2.0, (0, 300, 0)),
                                       key(3.0, (0, 280, 0))]),
        track("Lid", "LocalRotation", [key(0, (0, 0, 0)), key(1.6, (0, 0, 0)), key(2.0, (0, 0, 18)), key(3.0, (0, 0, 14))]),
        track("Glow", "LocalScale", [key(0, (0.01, 0.01, 1)), key(1.6, (0.01, 0.01, 1)), key(2.2, (1.3, 1.3, 1)),
                                     key(3.0, (1.1, 1.1, 1))]),
    ]}
    rest_clip = {"type": "AnimationClip", "clipName": "Rest", "length": 0.0, "tracks": [
        track("", "LocalRotation", [key(0, (0, 0, 0))], "Step"),
        track("", "LocalScale", [key(0, (1, 1, 1))], "Step"),
        track("Lid", "LocalPosition", [key(0, (0, 105, 0))], "Step"),
        track("Lid", "LocalRotation", [key(0, (0, 0, 0))], "Step"),
        track("Glow", "LocalScale", [key(0, (0.01, 0.01, 1))], "Step"),
    ]}
    return open_clip, rest_clip


if __name__ == "__main__":
    write("DropRewardArea", drop_reward_area())
    write("RewardWindows", reward_windows())
    write("BonusLevelScreen", bonus_window())
    write("GiftsWindow", gift_window())
    write("GiftMenuButton", gift_menu_button())
    write("GiftRow", gift_row())
    write("GiftPlaceholder", gift_placeholder())
    write("GiftAdMark", gift_mark())
    write("BoosterPanel", booster_panel())
    open_clip, rest_clip = chest_clips()
    os.makedirs(ASSETS, exist_ok=True)
    with open(os.path.join(ASSETS, "ChestOpen.json"), "w") as f:
        json.dump(open_clip, f, indent=1)
        f.write("\n")
    with open(os.path.join(ASSETS, "ChestRest.json"), "w") as f:
        json.dump(rest_clip, f, indent=1)
        f.write("\n")
    print("wrote the reward templates and clips")
