"""The Transport levels: their checkpoints, the transport bus's passengers and cut scenes, and
the HUD's parking ring and checkpoint pointer.

A checkpoint is a box trigger on a street with a glowing pad, a beacon seen from afar and a
minimap marker (pick-up: green stripes, drop-off: orange checks). The bus (the vehicle form)
carries the seated prisoners, shown at its side windows, and the cut-scene rig: its own camera
high above the bus, looking steeply down so that it stays over the street whichever way the bus
is parked, and four prisoners whose clips walk them to the door and in, or out and away; the
events at the clips' ends call PickDropEvent.LoadComplete / DropComplete.

The town is the gameplay scene's city: street centre lines at multiples of 50 m, streets 20 m
wide. Checkpoints sit on a centre line between two crossings."""

from ui import image, obj, rect, text

PICK_GREEN = "#35E27E"
DROP_ORANGE = "#FF9A2E"

# (level content, [(kind, x, z, along)]): kind "pick" or "drop"; `along` is the street's
# direction, "x" or "z". Level 1 is won by boarding, level 2 starts with the prisoners on board,
# level 3 picks up and then drops off across the town. The first two lie ahead along the street
# the level starts on, across a crossing; the third's drop-off is found with the minimap.
LEVELS = {
    "Transport1": [("pick", -15, 50, "x")],
    "Transport2": [("drop", 35, 50, "x")],
    "Transport3": [("pick", 15, -50, "x"), ("drop", -100, 85, "z")],
}

# The rig's timeline, seconds.
BOARD_LENGTH = 4.6
LEAVE_LENGTH = 4.8
PRISONERS = 4
DOOR = (1.5, 0, 1.4)     # beside the bus's right front door, in the bus's space
STAND = 5.2              # how far out to the right the prisoners wait, or go to


def materials():
    return {
        "PrisonerSuit": {"color": "#F0741E"},
        "PrisonerSkin": {"color": "#D9A27A"},
        "PrisonerDark": {"color": "#3A3030"},
        "CheckpointPick": {"color": PICK_GREEN + "90", "emission": [0.2, 0.85, 0.45],
                           "lit": False, "blend": "Additive"},
        "CheckpointDrop": {"color": DROP_ORANGE + "90", "emission": [1.0, 0.55, 0.15],
                           "lit": False, "blend": "Additive"},
    }


def textures():
    return {"PickIcon": {"procedural": "stripes size=32 a=%s b=#FFFFFF count=4" % PICK_GREEN,
                         "filter": "Nearest", "wrap": "Clamp"},
            "DropIcon": {"procedural": "checks size=32 a=%s b=#1A1A1A count=4" % DROP_ORANGE,
                         "filter": "Nearest", "wrap": "Clamp"}}


def part(name, mesh, material, pos, scale, children=None):
    o = {"name": name, "transform": {"position": list(pos), "scale": list(scale)},
         "components": [{"type": "MeshFilter", "mesh": mesh},
                        {"type": "MeshRenderer", "materials": [material]}]}
    if children:
        o["children"] = children
    return o


def joint(name, pos, children):
    return {"name": name, "transform": {"position": list(pos)}, "children": children}


def prisoner(i):
    """A prisoner in an orange suit: body, head and two legs that swing from the hip."""
    leg = lambda side: joint("Leg" + side, (0.13 * (1 if side == "R" else -1), 0.72, 0), [
        part("Mesh", "box", "PrisonerSuit", (0, -0.36, 0), (0.18, 0.72, 0.22))])
    return {"name": "Prisoner%d" % i, "children": [
        part("Body", "roundedbox", "PrisonerSuit", (0, 1.05, 0), (0.52, 0.68, 0.3)),
        part("Head", "sphere", "PrisonerSkin", (0, 1.6, 0), (0.3, 0.32, 0.3)),
        part("Hair", "box", "PrisonerDark", (0, 1.72, -0.02), (0.26, 0.08, 0.26)),
        leg("L"), leg("R")]}


def seated(i):
    """A prisoner seen at a side window of the bus: a head with a cap."""
    side = -1 if i % 2 == 0 else 1
    z = -1.6 if i < 2 else -0.4
    return {"name": "Seated%d" % i, "id": "seated%d" % i,
            "transform": {"position": [side * 1.0, 2.07, z]},
            "children": [part("Head", "sphere", "PrisonerSkin", (0, 0, 0), (0.36, 0.36, 0.36)),
                         part("Cap", "box", "PrisonerSuit", (0, 0.19, 0), (0.3, 0.08, 0.3))]}


def _curve(path, prop, keys, interpolation="linear"):
    return {"path": path, "property": prop, "interpolation": interpolation,
            "keys": [{"t": round(t, 3), "v": v} for t, v in keys]}


def _walk_legs(path, start, end, curves):
    """Legs swinging at two steps a second between `start` and `end`, still before and after."""
    keys_l, keys_r = [(0, [0, 0, 0]), (start, [0, 0, 0])], [(0, [0, 0, 0]), (start, [0, 0, 0])]
    t, sign = start + 0.25, 1
    while t < end:
        keys_l.append((t, [25 * sign, 0, 0]))
        keys_r.append((t, [-25 * sign, 0, 0]))
        t, sign = t + 0.25, -sign
    keys_l.append((end, [0, 0, 0]))
    keys_r.append((end, [0, 0, 0]))
    curves.append(_curve(path + "/LegL", "rotation", keys_l, "smooth"))
    curves.append(_curve(path + "/LegR", "rotation", keys_r, "smooth"))


def _waiting(i):
    return [STAND + 0.4 * (i % 2), 0, 2.2 - 1.5 * i]


def board_clip():
    """The prisoners walk in file from the pavement to the door and step in."""
    curves = []
    for i in range(PRISONERS):
        p = "Prisoner%d" % i
        go = 0.3 + 0.55 * i
        at_door = go + 1.9
        near = [DOOR[0] + 0.8, 0, DOOR[2]]
        curves.append(_curve(p, "position", [(0, _waiting(i)), (go, _waiting(i)),
                                             (go + 1.5, near), (at_door, list(DOOR))]))
        curves.append(_curve(p, "rotation", [(0, [0, -90, 0])], "step"))
        curves.append(_curve(p, "active", [(0, True), (at_door, False)], "step"))
        _walk_legs(p, go, at_door, curves)
    return {"name": "board", "length": BOARD_LENGTH, "loop": False, "curves": curves,
            "events": [{"time": BOARD_LENGTH, "function": "LoadComplete"}]}


def leave_clip():
    """The prisoners step out of the door one after another and walk off onto the pavement."""
    curves = []
    for i in range(PRISONERS):
        p = "Prisoner%d" % i
        out = 0.3 + 0.55 * i
        there = out + 2.0
        curves.append(_curve(p, "position", [(0, list(DOOR)), (out, list(DOOR)),
                                             (out + 0.4, [DOOR[0] + 0.8, 0, DOOR[2]]),
                                             (there, _waiting(i))]))
        curves.append(_curve(p, "rotation", [(0, [0, 90, 0])], "step"))
        curves.append(_curve(p, "active", [(0, False), (out, True)], "step"))
        _walk_legs(p, out, there, curves)
    return {"name": "leave", "length": LEAVE_LENGTH, "loop": False, "curves": curves,
            "events": [{"time": LEAVE_LENGTH, "function": "DropComplete"}]}


def controller():
    return {"parameters": [{"name": "Load", "type": "trigger"}, {"name": "Drop", "type": "trigger"}],
            "defaultState": "Idle",
            "states": [{"name": "Idle"}, {"name": "Boarding", "clip": "anim/transport/board"},
                       {"name": "Leaving", "clip": "anim/transport/leave"}],
            "anyState": [{"to": "Boarding", "conditions": [{"parameter": "Load", "mode": "If"}]},
                         {"to": "Leaving", "conditions": [{"parameter": "Drop", "mode": "If"}]}]}


def animations():
    """Relative path under content/anim/transport -> data."""
    return {"board.clip.json": board_clip(), "leave.clip.json": leave_clip(),
            "prisoners.controller.json": controller()}


def cut_scene_rig():
    """The bus's cut-scene rig, a child of the bus. The camera looks down from 10 m, no more than
    4 m beside the bus, so it is over the street wherever in a checkpoint the bus parks."""
    return {"name": "CutScene", "id": "busCutScene", "active": False,
            "components": [{"type": "Animator", "controller": "anim/transport/prisoners"},
                           {"type": "PickDropEvent", "controller": "#vehicle"}],
            "children": [{"name": "CutCamera", "tag": "MainCamera",
                          "transform": {"position": [3, 10, -2.5], "rotation": [73, -10, 0]},
                          "components": [{"type": "Camera", "depth": 5, "fieldOfView": 55,
                                          "farClipPlane": 400},
                                         {"type": "AudioListener"}]}]
            + [prisoner(i) for i in range(PRISONERS)]}


def equip_bus(vehicle):
    """Adds the passengers and the cut scenes to the vehicle form's object."""
    vehicle["components"].append({"type": "PickDropScene", "CutScene": "#busCutScene",
                                  "SeatedPrisoners": ["#seated%d" % i for i in range(PRISONERS)]})
    vehicle["children"] = vehicle.get("children", []) + [seated(i) for i in range(PRISONERS)] + [
        cut_scene_rig()]
    return vehicle


def checkpoint(level, n, kind, x, z, along, drop_id=None):
    pick = kind == "pick"
    size = [10, 4, 8] if along == "x" else [8, 4, 10]
    cid = "cp%s%d" % (level[-1], n)
    comps = [{"type": "BoxCollider", "isTrigger": True, "size": size, "center": [0, 2, 0]},
             {"type": "MinimapMarker", "color": "#FFFFFF", "size": 34, "keepOnEdge": True},
             {"type": "PickDropCheckPoint", "PickPoint": pick, "PickIcon": "PickIcon",
              "DropIcon": "DropIcon"}]
    if drop_id:
        comps[2]["DropCheckPoint"] = "#" + drop_id
    glow = "CheckpointPick" if pick else "CheckpointDrop"
    o = {"name": ("PickPoint" if pick else "DropPoint"), "id": cid,
         "transform": {"position": [x, 0, z]}, "components": comps,
         "children": [part("Pad", "box", glow, (0, 0.04, 0), (size[0], 0.06, size[2])),
                      part("Beacon", "cylinder", glow, (0, 6, 0), (1.2, 12, 1.2))]}
    # A drop-off armed by a pick-up waits switched off.
    return o


def level_children():
    out = {}
    for level, points in LEVELS.items():
        kids = []
        drop_id = None
        for n, (kind, x, z, along) in reversed(list(enumerate(points))):
            c = checkpoint(level, n, kind, x, z, along, drop_id if kind == "pick" else None)
            if kind == "drop" and any(k == "pick" for k, *_ in points):
                c["active"] = False
                drop_id = c["id"]
            kids.insert(0, c)
        out[level] = kids
    return out


def parking_panel():
    """The parking ring, right of the bus on the HUD: shown while the bus stands in a checkpoint."""
    ring = image("ParkingRing", PICK_GREEN, size=(200, 200), id="parkingRing", fill="Radial360",
                 raycast=False)
    img = ring["components"][1]
    img["fillAmount"] = 0.0
    img["fillOrigin"] = 2
    return image("ParkingPanel", "#101418C0", size=(240, 240), pos=(400, 120), raycast=False,
                 active=False, children=[
                     ring,
                     image("Hole", "#101418E6", size=(150, 150), raycast=False),
                     text("Label", "Hud/Parking", size=(150, 60), font=30)])


def checkpoint_guide():
    """The strip at the top of the HUD, between the bars and the pause button, along which the
    open checkpoint's icon slides."""
    marker = obj("Marker", [rect(size=(60, 60)), {"type": "Image", "color": "#FFFFFF",
                                                  "raycastTarget": False}],
                 [text("Distance", literal="", size=(180, 50), pos=(130, 0), font=32,
                       align="MiddleLeft", id="guideDistance")], id="guideMarker")
    strip = obj("Strip", [rect(anchor=(0.5, 1), size=(720, 70), pos=(0, -45))], [
        image("Track", "#FFFFFF50", size=(600, 6), raycast=False),
        marker,
        text("Left", literal="<", size=(60, 70), pos=(-345, 0), font=64, id="guideLeft",
             active=False),
        text("Right", literal=">", size=(60, 70), pos=(345, 0), font=64, id="guideRight",
             active=False)], id="guideStrip", active=False)
    return obj("CheckpointGuide", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                                   {"type": "CheckpointGuide", "guide": "#guideStrip",
                                    "marker": "#guideMarker", "icon": "#guideMarker",
                                    "txtDistance": "#guideDistance", "arrowLeft": "#guideLeft",
                                    "arrowRight": "#guideRight", "halfWidth": 300,
                                    "fieldAngle": 60}], [strip], id="checkpointGuide")


def hud_widgets():
    return [parking_panel(), checkpoint_guide()]


TERMS = {"en": {"Hud/Parking": "PARKING"}, "es": {"Hud/Parking": "APARCANDO"},
         "de": {"Hud/Parking": "PARKEN"}}
