#!/usr/bin/env python3
"""Writes the radar and minimap marker templates and the marker settings of each kind of marked
object (missions, vehicles, shops, enemies). Run from the repository root after changing a colour:
    python3 tools/navigation-markers.py"""
import json, os

KINDS = {
    # kind: (colour, dot size on radar and minimap, shows on the compass strip and as an indicator)
    "Mission": ([1.0, 0.82, 0.1, 1], 22, True),
    "Shop": ([0.25, 0.9, 0.35, 1], 20, True),
    "Vehicle": ([0.35, 0.65, 1.0, 1], 12, False),
    "Enemy": ([1.0, 0.25, 0.2, 1], 14, False),
}

def rect(anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5), pos=(0, 0), size=(20, 20), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}

def arrow(name, ident, y, colour):
    return {"name": name, "id": ident, "active": False,
            "components": [rect(pos=(0, y), size=(8, 8)), {"type": "Image", "color": colour, "raycastTarget": False}]}

def dot_marker(kind, colour, size, which):
    cls = "QVXRadarPrefab" if which == "Radar" else "QVXMinimapPrefab"
    return {"format": 1, "name": f"{which}Marker{kind}", "id": "marker",
            "$comment": f"The {which.lower()} marker of a {kind.lower()}: a round icon and the arrows above and below it.",
            "components": [rect(size=(size, size)),
                           {"type": cls, "Icon": "@icon#Image", "ArrowAbove": "@above", "ArrowBelow": "@below"}],
            "children": [{"name": "Icon", "id": "icon",
                          "components": [rect((0, 0), (1, 1), size=(0, 0)),
                                         {"type": "Image", "sprite": "QvxDot", "color": colour, "raycastTarget": False}]},
                         arrow("ArrowAbove", "above", size * 0.5 + 5, [1, 1, 1, 0.9]),
                         arrow("ArrowBelow", "below", -size * 0.5 - 5, [0.1, 0.1, 0.1, 0.9])]}

def compass_marker(kind, colour):
    return {"format": 1, "name": f"CompassMarker{kind}", "id": "marker",
            "$comment": f"The compass-strip marker of a {kind.lower()}: an icon and its distance under it.",
            "components": [rect(size=(16, 16)), {"type": "QVXCompassBarPrefab", "Icon": "@icon#Image", "DistanceText": "@dist#Text"}],
            "children": [{"name": "Icon", "id": "icon", "components": [rect((0, 0), (1, 1), size=(0, 0)),
                          {"type": "Image", "sprite": "QvxDot", "color": colour, "raycastTarget": False}]},
                         {"name": "Distance", "id": "dist", "components": [rect(pos=(0, -18), size=(90, 20)),
                          {"type": "Text", "text": "", "fontSize": 17, "alignment": "MiddleCenter", "raycastTarget": False}]}]}

def indicator(kind, colour):
    return {"format": 1, "name": f"Indicator{kind}", "id": "marker",
            "$comment": f"The indicator of a {kind.lower()}: a pin over it on screen, an arrow at the screen's border when it is off screen.",
            "components": [rect(size=(36, 36)),
                           {"type": "QVXIndicatorPrefab", "OnscreenRect": "@on#RectTransform", "OnscreenIcon": "@onIcon#Image",
                            "OffscreenRect": "@off#RectTransform", "OffscreenPointer": "@pointer#RectTransform",
                            "OffscreenIcon": "@offIcon#Image", "OnscreenDistanceText": "@onText#Text",
                            "OffscreenDistanceText": "@offText#Text"}],
            "children": [
                {"name": "Onscreen", "id": "on", "components": [rect((0, 0), (1, 1), size=(0, 0))], "children": [
                    {"name": "Icon", "id": "onIcon", "components": [rect(size=(26, 26)),
                     {"type": "Image", "sprite": "QvxDot", "color": colour, "raycastTarget": False}]},
                    {"name": "Distance", "id": "onText", "components": [rect(pos=(0, 26), size=(120, 24)),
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
        write(f"assets/templates/navigation/Indicator{kind}.json", indicator(kind, colour))
        prefabs["CompassBarPrefab"] = f"CompassMarker{kind}"
        prefabs["IndicatorPrefab"] = f"Indicator{kind}"
    settings = {"format": 1, "type": "QuorvexElementSettings",
                "$comment": f"How a {kind.lower()} shows on the radar, the minimap" + (", the compass strip and as an indicator." if wide else "."),
                "Prefabs": prefabs, "rotateWithGameObject": False, "rotateWithGameObjectMM": False}
    if not wide:
        settings["showIndicator"] = False
    write(f"assets/data/navigation/{kind}Markers.json", settings)
