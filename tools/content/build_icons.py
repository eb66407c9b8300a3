"""The HUD's pictures: an icon on every touch button in place of its word (pause, the three form
switches, the attacks, the flight buttons, the pedals), round faces for the buttons, a round
stick base and knob, and a star for the score stars of the HUD and the result panels.

`write_icons(content)` draws the pictures into content/textures/; `dress_hud(scene)` puts them on
the built gameplay scene's HUD and `dress_hub(template)` on the hub's result panels."""

import os

from pictures import (Picture, box, circle, draw, grow, intersect, polygon, ring, segment, star,
                      subtract, union)
from scene_walk import walk

C = 64  # middle of a 128 px icon


def _chevron(cx, cy, w, h, width, direction):
    """A thick chevron pointing right (1, 0), left, up (0, -1) or down (0, 1)."""
    dx, dy = direction
    if dx:
        return union(segment(cx - dx * w, cy - h, cx + dx * w, cy, width),
                     segment(cx + dx * w, cy, cx - dx * w, cy + h, width))
    return union(segment(cx - h, cy - dy * w, cx, cy + dy * w, width),
                 segment(cx, cy + dy * w, cx + h, cy - dy * w, width))


def _pause():
    return union(box(46, C, 11, 36, 4), box(82, C, 11, 36, 4))


def _robot():
    head = subtract(box(C, 72, 38, 30, 9),
                    union(circle(49, 68, 8), circle(79, 68, 8), box(C, 89, 15, 3.5, 2)))
    return union(head, segment(C, 42, C, 24, 7), circle(C, 20, 8), box(20, 72, 5, 13, 2),
                 box(108, 72, 5, 13, 2))


def _vehicle():
    body = subtract(box(C, 60, 54, 26, 9),
                    union(box(34, 52, 11, 9, 2), box(C, 52, 11, 9, 2), box(94, 52, 11, 9, 2),
                          circle(36, 88, 18), circle(92, 88, 18)))
    wheels = subtract(union(circle(36, 88, 13), circle(92, 88, 13)),
                      union(circle(36, 88, 5), circle(92, 88, 5)))
    return union(body, wheels)


def _paw():
    pad = union(circle(C, 84, 22), box(C, 92, 27, 15, 13))
    return union(pad, circle(30, 56, 11), circle(50, 36, 11.5), circle(78, 36, 11.5),
                 circle(98, 56, 11))


def _jump():
    arrow = polygon([(C, 14), (104, 58), (79, 58), (79, 94), (49, 94), (49, 58), (24, 58)])
    return union(arrow, box(C, 110, 38, 5, 3))


def _bolt():
    return polygon([(76, 8), (30, 72), (58, 72), (46, 120), (98, 50), (69, 50), (88, 8)])


def _run():
    return union(_chevron(42, C, 14, 30, 15, (1, 0)), _chevron(76, C, 14, 30, 15, (1, 0)))


def _missile():
    body = union(box(C, 66, 15, 32, 6), polygon([(49, 40), (C, 10), (79, 40)]))
    fins = union(polygon([(50, 74), (28, 104), (50, 98)]), polygon([(78, 74), (100, 104),
                                                                     (78, 98)]))
    flame = polygon([(54, 102), (C, 124), (74, 102)])
    return union(subtract(body, circle(C, 50, 6)), fins, flame)


def _blast():
    return subtract(star(C, C, 58, 28, points=8, turn=-90), circle(C, C, 12))


def _cluster():
    bombs = union(circle(42, 80, 19), circle(86, 80, 19), circle(C, 42, 19))
    return union(bombs, segment(C, 20, C, 8, 5), segment(42, 58, 30, 48, 5),
                 segment(86, 58, 98, 48, 5))


def _jet():
    return union(box(C, 64, 8, 48, 8),
                 polygon([(C, 46), (116, 78), (116, 90), (C, 72), (12, 90), (12, 78)]),
                 polygon([(C, 96), (88, 110), (88, 118), (C, 110), (40, 118), (40, 110)]))


def _flame():
    outer = union(circle(C, 82, 30), polygon([(35, 78), (C, 6), (93, 78)]))
    inner = union(circle(C, 92, 13), polygon([(51, 90), (C, 56), (77, 90)]))
    return subtract(outer, inner)


def _gas():
    grooves = union(*[box(C, y, 13, 3.5, 2) for y in (38, 54, 70, 86)])
    return subtract(box(C, 62, 24, 48, 10), grooves)


def _brake():
    grooves = union(*[box(C, y, 28, 3.5, 2) for y in (56, 70, 84)])
    return subtract(box(C, 70, 42, 30, 10), grooves)


def _handbrake():
    sides = subtract(box(C, C, 64, 64), box(C, C, 38, 64))
    bang = union(box(C, 54, 6, 17, 3), circle(C, 83, 6))
    return union(ring(C, C, 30, 8), intersect(ring(C, C, 50, 8), sides), bang)


def _hand():
    """A hand pointing up with its index finger."""
    return union(box(56, 42, 11, 32, 11), box(70, 90, 30, 28, 13), circle(76, 62, 10),
                 circle(92, 66, 9.5), segment(44, 84, 30, 64, 17))


ICONS = {
    "IconHand": _hand,
    "IconPause": _pause, "IconRobot": _robot, "IconVehicle": _vehicle, "IconAnimal": _paw,
    "IconJump": _jump, "IconFire": _bolt, "IconRun": _run, "IconMissile": _missile,
    "IconBlast": _blast, "IconCluster": _cluster, "IconTakeOff": _jet,
    "IconClimb": lambda: _chevron(C, C, 22, 38, 20, (0, -1)),
    "IconDescend": lambda: _chevron(C, C, 22, 38, 20, (0, 1)), "IconBoost": _flame,
    "IconGas": _gas, "IconBrake": _brake, "IconHandbrake": _handbrake,
}

# HUD button name -> its icon.
BUTTON_ICONS = {
    "Pause": "IconPause", "ToRobot": "IconRobot", "ToVehicle": "IconVehicle",
    "ToAnimal": "IconAnimal", "Jump": "IconJump", "Fire": "IconFire", "Run": "IconRun",
    "Missile": "IconMissile", "Power": "IconBlast", "Power2": "IconCluster",
    "TakeOff": "IconTakeOff", "Climb": "IconClimb", "Descend": "IconDescend",
    "Boost": "IconBoost", "Gas": "IconGas", "Brake": "IconBrake", "Handbrake": "IconHandbrake",
}

GOLD = (245, 197, 66, 255)


def _disc(size=256, width=0):
    p = Picture(size)
    m = size / 2
    p.paint(circle(m, m, m - 2) if not width else ring(m, m, m - 2 - width / 2, width),
            (255, 255, 255, 255))
    return p


def _stick_base(size=256):
    p = Picture(size)
    m = size / 2
    p.paint(circle(m, m, m - 3), (255, 255, 255, 60))
    p.paint(ring(m, m, m - 8, 8), (255, 255, 255, 200))
    return p


def _stick_knob(size=256):
    p = Picture(size)
    m = size / 2
    p.paint(circle(m, m, m - 3), (20, 26, 34, 150))
    p.paint(circle(m, m, m - 12), (250, 250, 252, 235))
    p.paint(ring(m, m, m * 0.55, 5), (150, 160, 175, 160))
    return p


def _shade(height=128):
    """Clear at the top to dark at the bottom, for text over a picture."""
    p = Picture(4, height)
    p.paint_rows(lambda v: (11, 17, 24, int(235 * min(1.0, v * 1.6) ** 1.5)))
    return p


def pictures():
    out = {name: draw(shape()) for name, shape in ICONS.items()}
    out["Star"] = draw(star(C, 68, 60, 25), fill=GOLD, outline_width=4)
    out["Disc"] = _disc()
    out["StickBase"] = _stick_base()
    out["StickKnob"] = _stick_knob()
    out["Shade"] = _shade()
    return out


def write_icons(content):
    folder = os.path.join(content, "textures")
    for name, pic in pictures().items():
        path = os.path.join(folder, name + ".png")
        data = pic.png()
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
        print("wrote", os.path.relpath(path, os.path.dirname(content)))


# --- dressing the scenes --------------------------------------------------------------------------

def _icon(name, size):
    """The icon over the middle of a button of `size`, a little inset; it takes no touch."""
    side = int(size * 0.62)
    return {"name": "Icon", "components": [
        {"type": "RectTransform", "sizeDelta": [side, side], "anchoredPosition": [0, 0],
         "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5]},
        {"type": "Image", "color": "#FFFFFF", "sprite": name, "raycastTarget": False}]}


def _comp(o, kind):
    for c in o.get("components", []):
        if c["type"] == kind:
            return c
    return None


def _round(o):
    """A round face for a square button (its colour tints the disc)."""
    img = _comp(o, "Image")
    if img is not None:
        img["sprite"] = "Disc"


def dress_hud(scene):
    hud = next(o for o in scene["objects"] if o["name"] == "CanvasHUD")
    for o in walk([hud]):
        icon = BUTTON_ICONS.get(o["name"])
        kids = o.get("children", [])
        if not icon or not any(k["name"] == "Label" for k in kids):
            continue
        size = _comp(o, "RectTransform")["sizeDelta"][0]
        o["children"] = [k for k in kids if k["name"] != "Label"] + [_icon(icon, size)]
        _round(o)
        for k in o["children"]:
            if k["name"] == "Fill":  # a power button's cool-down face
                _round(k)
        if o["name"] == "Pause":
            _comp(o, "Image")["color"] = "#2B3A4AD0"
    for o in walk([hud]):
        if o["name"] == "Joystick":
            _comp(o, "Image").update({"sprite": "StickBase", "color": "#FFFFFFFF"})
            for k in o.get("children", []):
                if k["name"] == "Knob":
                    _comp(k, "Image").update({"sprite": "StickKnob", "color": "#FFFFFFFF"})
        if o["name"].startswith("Star") and o["name"][4:].isdigit():
            _comp(o, "Image").update({"sprite": "Star", "color": "#FFFFFFFF"})
        if o["name"].startswith("Hand") and o["name"][4:].isdigit():  # the tutorial's pointer
            _comp(o, "Image").update({"sprite": "IconHand", "color": "#FFFFFFFF"})


def dress_hub(template):
    """Stars on the result panels are stars too."""
    for o in walk([template]):
        img = _comp(o, "Image")
        if img is not None and o["name"].startswith("Star") and o["name"][4:].isdigit():
            img.update({"sprite": "Star", "color": "#FFFFFFFF"})
