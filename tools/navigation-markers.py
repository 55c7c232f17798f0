#!/usr/bin/env python3
"""Writes the radar and minimap marker templates and the marker settings of each kind of marked
object (missions, vehicles, shops, enemies, the pub, buildings for sale and the player's own), and
the indicator that carries a building's panels. Run from the repository root after changing a colour:
    python3 tools/navigation-markers.py"""
import json, os

KINDS = {
    # kind: (colour, dot size on radar and minimap, shows on the compass strip and as an indicator)
    "Mission": ([1.0, 0.82, 0.1, 1], 22, True),
    "Shop": ([0.25, 0.9, 0.35, 1], 20, True),
    "Vehicle": ([0.35, 0.65, 1.0, 1], 12, False),
    "Enemy": ([1.0, 0.25, 0.2, 1], 14, False),
    "Pub": ([1.0, 0.55, 0.15, 1], 20, True),
    "ForSale": ([0.3, 0.85, 0.95, 1], 18, True),
    "Building": ([0.75, 0.45, 1.0, 1], 20, True),
}

# Kinds whose indicator names what it marks, and which show no arrow at the screen's border (the
# buildings for sale are many; they show where the player looks, on the radar and on the big map).
LABELS = {
    "Pub": ("Pub {0}m", True),
    "ForSale": ("For sale {0}m", False),
    "Building": ("Your building {0}m", True),
}

def noun(kind):
    return {"ForSale": "building for sale", "Building": "building the player owns"}.get(kind, kind.lower())

def rect(anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5), pos=(0, 0), size=(20, 20), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}

def arrow(name, ident, y, colour):
    return {"name": name, "id": ident, "active": False,
            "components": [rect(pos=(0, y), size=(8, 8)), {"type": "Image", "color": colour, "raycastTarget": False}]}

def dot_marker(kind, colour, size, which):
    cls = "QVXRadarPrefab" if which == "Radar" else "QVXMinimapPrefab"
    return {"format": 1, "name": f"{which}Marker{kind}", "id": "marker",
            "$comment": f"The {which.lower()} marker of a {noun(kind)}: a round icon and the arrows above and below it.",
            "components": [rect(size=(size, size)),
                           {"type": cls, "Icon": "@icon#Image", "ArrowAbove": "@above", "ArrowBelow": "@below"}],
            "children": [{"name": "Icon", "id": "icon",
                          "components": [rect((0, 0), (1, 1), size=(0, 0)),
                                         {"type": "Image", "sprite": "QvxDot", "color": colour, "raycastTarget": False}]},
                         arrow("ArrowAbove", "above", size * 0.5 + 5, [1, 1, 1, 0.9]),
                         arrow("ArrowBelow", "below", -size * 0.5 - 5, [0.1, 0.1, 0.1, 0.9])]}

def compass_marker(kind, colour):
    return {"format": 1, "name": f"CompassMarker{kind}", "id": "marker",
            "$comment": f"The compass-strip marker of a {noun(kind)}: an icon and its distance under it.",
            "components": [rect(size=(16, 16)), {"type": "QVXCompassBarPrefab", "Icon": "@icon#Image", "DistanceText": "@dist#Text"}],
            "children": [{"name": "Icon", "id": "icon", "components": [rect((0, 0), (1, 1), size=(0, 0)),
                          {"type": "Image", "sprite": "QvxDot", "color": colour, "raycastTarget": False}]},
                         {"name": "Distance", "id": "dist", "components": [rect(pos=(0, -18), size=(90, 20)),
                          {"type": "Text", "text": "", "fontSize": 17, "alignment": "MiddleCenter", "raycastTarget": False}]}]}

def indicator(kind, colour, text_width=120):
    return {"format": 1, "name": f"Indicator{kind}", "id": "marker",
            "$comment": f"The indicator of a {noun(kind)}: a pin over it on screen, an arrow at the screen's border when it is off screen.",
            "components": [rect(size=(36, 36)),
                           {"type": "QVXIndicatorPrefab", "OnscreenRect": "@on#RectTransform", "OnscreenIcon": "@onIcon#Image",
                            "OffscreenRect": "@off#RectTransform", "OffscreenPointer": "@pointer#RectTransform",
                            "OffscreenIcon": "@offIcon#Image", "OnscreenDistanceText": "@onText#Text",
                            "OffscreenDistanceText": "@offText#Text"}],
            "children": [
                {"name": "Onscreen", "id": "on", "components": [rect((0, 0), (1, 1), size=(0, 0))], "children": [
                    {"name": "Icon", "id": "onIcon", "components": [rect(size=(26, 26)),
                     {"type": "Image", "sprite": "QvxDot", "color": colour, "raycastTarget": False}]},
                    {"name": "Distance", "id": "onText", "components": [rect(pos=(0, 26), size=(text_width, 24)),
                     {"type": "Text", "text": "", "fontSize": 20, "alignment": "MiddleCenter", "color": colour, "raycastTarget": False}]}]},
                {"name": "Offscreen", "id": "off", "active": False, "components": [rect((0, 0), (1, 1), size=(0, 0))], "children": [
                    {"name": "Pointer", "id": "pointer", "components": [rect(size=(36, 36))], "children": [
                        {"name": "Tip", "components": [rect(pos=(0, 22), size=(10, 12)),
                         {"type": "Image", "color": colour, "raycastTarget": False}]}]},
                    {"name": "Icon", "id": "offIcon", "components": [rect(size=(24, 24)),
                     {"type": "Image", "sprite": "QvxDot", "color": colour, "raycastTarget": False}]},
                    {"name": "Distance", "id": "offText", "components": [rect(pos=(0, -28), size=(120, 22)),
                     {"type": "Text", "text": "", "fontSize": 18, "alignment": "MiddleCenter", "raycastTarget": False}]}]}]}

def write(path, obj):
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")

for kind, (colour, size, wide) in KINDS.items():
    write(f"assets/templates/navigation/RadarMarker{kind}.json", dot_marker(kind, colour, size, "Radar"))
    write(f"assets/templates/navigation/MinimapMarker{kind}.json", dot_marker(kind, colour, size, "Minimap"))
    prefabs = {"RadarPrefab": f"RadarMarker{kind}", "MinimapPrefab": f"MinimapMarker{kind}"}
    if wide:
        write(f"assets/templates/navigation/CompassMarker{kind}.json", compass_marker(kind, colour))
        write(f"assets/templates/navigation/Indicator{kind}.json", indicator(kind, colour, 260 if kind in LABELS else 120))
        prefabs["CompassBarPrefab"] = f"CompassMarker{kind}"
        prefabs["IndicatorPrefab"] = f"Indicator{kind}"
    settings = {"format": 1, "type": "QuorvexElementSettings",
                "$comment": f"How a {noun(kind)} shows on the radar, the minimap" + (", the compass strip and as an indicator." if wide else "."),
                "Prefabs": prefabs, "rotateWithGameObject": False, "rotateWithGameObjectMM": False}
    if not wide:
        settings["showIndicator"] = False
    if kind in LABELS:
        caption, offscreen = LABELS[kind]
        settings["indicatorOnscreenDistanceTextFormat"] = caption
        if not offscreen:
            settings["showOffscreenIndicator"] = False
    write(f"assets/data/navigation/{kind}Markers.json", settings)


# The indicator of a building's map point: it carries the building's panels (buy, confirm, collect
# rent, no rent yet, sell, confirm the sale, not enough coins), shown over the building's door while
# the player stands in front of it. Every button has a name of its own, so a run can tap it.
PANEL = [0.08, 0.09, 0.12, 0.92]
BUTTON = [0.2, 0.22, 0.28, 1]
GO = [0.15, 0.55, 0.3, 1]
BUILDING_COLOUR = KINDS["ForSale"][0]

def label(name, text, pos, size, font=22, align="MiddleCenter", colour=None, ident=None):
    t = {"type": "Text", "text": text, "fontSize": font, "alignment": align, "raycastTarget": False}
    if colour:
        t["color"] = colour
    o = {"name": name, "components": [rect(pos=pos, size=size), t]}
    if ident:
        o["id"] = ident
    return o

def button(name, text, method, pos, colour=BUTTON):
    return {"name": name, "components": [rect(pos=pos, size=(210, 56)), {"type": "Image", "color": colour},
                                         {"type": "Button", "onClick": [{"target": "@panels", "component": "PropertyInstanceUIController", "method": method}]}],
            "children": [{"name": name + "Label", "components": [rect((0, 0), (1, 1), size=(0, 0)),
                          {"type": "Text", "text": text, "fontSize": 24, "alignment": "MiddleCenter", "raycastTarget": False}]}]}

def row(name, caption, ident, y):
    # A caption on the left, its value on the right.
    return [label(name + "Caption", caption, (-115, y), (250, 32), align="MiddleLeft"),
            label(name, "", (115, y), (250, 32), align="MiddleRight", colour=BUILDING_COLOUR, ident=ident)]

def panel(name, ident, children, size=(540, 300)):
    return {"name": name, "id": ident, "active": False,
            "components": [rect(size=size), {"type": "Image", "color": PANEL}], "children": children}

def building_panels():
    left, right = (-125, -105), (125, -105)
    buying = panel("BuyingPanel", "buying", [
        label("BuildingName", "", (0, 112), (500, 44), font=32, colour=BUILDING_COLOUR, ident="name"),
        label("BuildingDescription", "", (0, 70), (500, 40), font=19, ident="description"),
        *row("BuildingPrice", "Price", "price", 28),
        *row("BuildingRent", "Rent an hour", "rent", -4),
        label("BuildingRatingCaption", "Rating", (-115, -36), (250, 32), align="MiddleLeft"),
        {"name": "BuildingRatingBack", "components": [rect(pos=(115, -36), size=(250, 16)),
                                                       {"type": "Image", "color": [1, 1, 1, 0.15], "raycastTarget": False}]},
        # The rating bar fills from the left.
        {"name": "BuildingRating", "id": "rating", "components": [rect(pos=(115, -36), size=(250, 16)),
                                                                   {"type": "Image", "fields": {"type": "Filled"}, "fillMethod": "Horizontal",
                                                                    "color": BUILDING_COLOUR, "raycastTarget": False}]},
        button("BuyBuildingButton", "Buy", "PurchaseProperty", left, GO),
        button("CloseBuildingButton", "Not now", "CancelPurchaseProperty", right)])
    confirm = panel("BuyingConfirmationPanel", "confirmBuying", [
        label("ConfirmBuyingTitle", "Buy this building?", (0, 100), (500, 44), font=30),
        *row("ConfirmBuyingPrice", "Price", "confirmPrice", 40),
        *row("ConfirmBuyingRent", "Rent an hour", "confirmRent", 5),
        label("ConfirmBuyingNote", "Collect the rent here, in person.", (0, -35), (500, 30), font=18),
        button("ConfirmBuyBuildingButton", "Yes, buy", "FinalConfirmationToPurchaseProperty", left, GO),
        button("CancelBuyBuildingButton", "Back", "CancelFinalConfirmationToPurchaseProperty", right)])
    rent = panel("RentCollectionPanel", "rentDue", [
        label("RentTitle", "Your building", (0, 100), (500, 44), font=30, colour=BUILDING_COLOUR),
        *row("RentDue", "Rent due", "rentDueText", 35),
        button("CollectRentButton", "Collect", "CollectRent", left, GO),
        button("SellFromRentButton", "Sell", "SalePropertyFromRentMenu", right)])
    no_rent = panel("RentNotAvailablePanel", "noRent", [
        label("NoRentTitle", "Your building", (0, 100), (500, 44), font=30, colour=BUILDING_COLOUR),
        label("NoRentText", "No rent due yet: come back later.", (0, 35), (500, 32), font=22),
        button("CloseNoRentButton", "Close", "CancelPurchaseProperty", left),
        button("SellFromNoRentButton", "Sell", "SalePropertyFromRentMenu", right)])
    sale = panel("SalePanel", "sale", [
        label("SaleTitle", "Sell your building", (0, 100), (500, 44), font=30),
        *row("SaleValue", "It sells for", "saleText", 35),
        label("SaleNote", "Rent not collected is lost.", (0, -10), (500, 30), font=18),
        button("SellBuildingButton", "Sell", "SaleProperty", left),
        button("KeepBuildingButton", "Keep it", "CancelSaleProperty", right, GO)])
    sale_confirm = panel("SaleConfirmationPanel", "confirmSale", [
        label("ConfirmSaleTitle", "Sell this building?", (0, 100), (500, 44), font=30),
        *row("ConfirmSaleValue", "You get", "confirmSaleText", 35),
        button("ConfirmSellButton", "Yes, sell", "FinalConfirmationToSaleProperty", left),
        button("NotSellButton", "Back", "NotSaleNow", right, GO)])
    no_cash = panel("NotEnoughCashPanel", "noCash", [
        label("NotEnoughCashText", "Not enough coins", (0, 0), (500, 60), font=30)], size=(520, 90))
    no_cash["components"][0]["anchoredPosition"] = [0, 200]
    no_cash["components"][1]["color"] = [0.5, 0, 0, 0.92]
    ui = {"type": "PropertyInstanceUIController",
          "buyingPanel": "@buying", "buyingConfirmationPanel": "@confirmBuying", "rentCollectionPanel": "@rentDue",
          "rentNotAvailablePanel": "@noRent", "salePanel": "@sale", "saleConfirmationPanel": "@confirmSale",
          "notEnoughCashPanel": "@noCash",
          "propertyNameText": "@name#Text", "propertyDescriptionText": "@description#Text", "buyingPriceText": "@price#Text",
          "rentalPricePerDayText": "@rent#Text", "buyingPriceText_confirmationPanel": "@confirmPrice#Text",
          "rentalPricePerDayText_confirmationPanel": "@confirmRent#Text", "rentCollectionText": "@rentDueText#Text",
          "saleCollectionText": "@saleText#Text", "saleCollectionText_confirmationPanel": "@confirmSaleText#Text",
          "ratingPng": "@rating#Image"}
    return {"format": 1, "name": "IndicatorBuildingPanels", "id": "marker",
            "$comment": "The indicator of a building's map point: the building's panels over its door while the player stands in front of it.",
            # Its own canvas group: an indicator's usual one lets the pointer through, and these are buttons.
            "components": [rect(size=(0, 0)), {"type": "CanvasGroup", "blocksRaycasts": True, "interactable": True},
                           {"type": "QVXIndicatorPrefab", "OnscreenRect": "@panels#RectTransform"}],
            # Below the door, over the mat the player stands on: clear of the HUD's rows at the top.
            "children": [{"name": "BuildingPanels", "id": "panels", "components": [rect(pos=(0, -480), size=(0, 0)), ui],
                          "children": [buying, confirm, rent, no_rent, sale, sale_confirm, no_cash]}]}

write("assets/templates/navigation/IndicatorBuildingPanels.json", building_panels())
write("assets/data/navigation/BuildingPanelsMarkers.json", {
    "format": 1, "type": "QuorvexElementSettings",
    "$comment": "A building's map point: no radar, minimap or compass marker, only the indicator with the building's panels, kept at its size and fully drawn close up, and hidden while the door is off screen.",
    "Prefabs": {"IndicatorPrefab": "IndicatorBuildingPanels"},
    "rotateWithGameObject": False, "rotateWithGameObjectMM": False,
    "hideInRadar": True, "hideInCompassBar": True, "hideInMinimap": True,
    "showOffscreenIndicator": False, "ignoreIndicatorHideDistance": True, "ignoreIndicatorScaling": True,
    "ignoreIndicatorFading": True,
    "useIndicatorDistanceText": False})
