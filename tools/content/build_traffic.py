"""City life of the gameplay scene and the vehicle form's driving: traffic car and pedestrian
looks built from primitives (city palette of warm greys, sand and muted teal for people; cars
brighter), their groups and spawners, the bus's driving body and chase camera, and its touch
controls (pedals and handbrake in place of Jump and Run).

Looks live under the inactive root "TrafficTemplates"; the spawners copy them into the groups
NPC_Cars and NPC_Humans, which the level controller switches on and off."""

import json
import os

from build_combat import EXPLOSION, effect
from ui import ACTIVATOR, calls

CAR_LOOKS = [("CarRed", "TrafficRed"), ("CarYellow", "TrafficYellow"), ("CarBlue", "TrafficBlue"),
             ("CarWhite", "TrafficWhite")]
WALKER_LOOKS = [("WalkerTeal", "WalkerTeal"), ("WalkerSand", "WalkerSand"),
                ("WalkerGrey", "WalkerGrey")]


def traffic_materials():
    return {"TrafficRed": {"color": "#D8412F"}, "TrafficYellow": {"color": "#E8B923"},
            "TrafficBlue": {"color": "#3C8FD8"}, "TrafficWhite": {"color": "#E9E6DC"},
            "TrafficTyre": {"color": "#1E1E22"}, "TrafficBurnt": {"color": "#2A2624"},
            "WalkerTeal": {"color": "#4F8A8B"}, "WalkerSand": {"color": "#C9B38A"},
            "WalkerGrey": {"color": "#8C8279"}, "WalkerSkin": {"color": "#C89A78"},
            "WalkerTrousers": {"color": "#3A3F4A"}}


def _id(name):
    return name[0].lower() + name[1:]


def part(name, mesh, material, pos, scale, rot=(0, 0, 0), id=None):
    o = {"name": name, "transform": {"position": list(pos), "rotation": list(rot),
                                     "scale": list(scale)},
         "components": [{"type": "MeshFilter", "mesh": mesh},
                        {"type": "MeshRenderer", "materials": [material]}]}
    if id:
        o["id"] = id
    return o


def car(name, paint):
    """A small car, 1.9 x 4.2 m: it follows its lanes, and the player's shots or a crash can
    wreck it (its health's death blows it up; the traffic kit's removal takes the wreck away)."""
    cid = _id(name)
    wheels = [part("Wheel%s" % n, "cylinder", "TrafficTyre", (x, 0.32, z), (0.64, 0.26, 0.64),
                   (0, 0, 90)) for n, x, z in (("FL", -0.86, 1.35), ("FR", 0.86, 1.35),
                                                ("BL", -0.86, -1.35), ("BR", 0.86, -1.35))]
    return {"name": name, "id": cid, "components": [
        {"type": "Rigidbody", "mass": 1000, "useGravity": False, "freezeRotation": True},
        {"type": "BoxCollider", "size": [1.9, 1.3, 4.2], "center": [0, 0.95, 0]},
        {"type": "TrafficCar"},
        {"type": "VehicleRemoval"},
        {"type": "HealthController", "MaxHealth": 60,
         "OnDead": calls(("#" + cid, "ExplodeAndDestroy", "ExplodeVehicle"))},
        {"type": "ExplodeAndDestroy", "ExplossionEffect": "#%s/Explosion" % cid, "Force": 4000,
         "DestroyTime": 5, "DestroyedMat": "TrafficBurnt", "Skin": "#%sBody" % cid}],
        "children": [part("Body", "roundedbox", paint, (0, 0.7, 0), (1.9, 0.75, 4.2),
                          id=cid + "Body"),
                     part("Cabin", "roundedbox", "Glass", (0, 1.32, -0.25), (1.7, 0.6, 2.1)),
                     effect("Explosion", EXPLOSION, active=False)] + wheels}


def walker(name, shirt):
    """A person walking the sidewalks: legs, torso in the city palette, head."""
    return {"name": name, "id": _id(name), "components": [{"type": "Pedestrian"}], "children": [
        part("Legs", "box", "WalkerTrousers", (0, 0.42, 0), (0.36, 0.84, 0.24)),
        part("Torso", "roundedbox", shirt, (0, 1.17, 0), (0.5, 0.66, 0.3)),
        part("Head", "sphere", "WalkerSkin", (0, 1.68, 0), (0.3, 0.3, 0.3))]}


def traffic_templates():
    return {"name": "TrafficTemplates", "active": False,
            "children": [car(n, m) for n, m in CAR_LOOKS] + [walker(n, m) for n, m in WALKER_LOOKS]}


def traffic_objects():
    """The traffic entry point (the level controller's AiManager) and the two groups."""
    cars = ["#" + _id(n) for n, _ in CAR_LOOKS]
    return [
        {"name": "Traffic", "id": "traffic", "active": False,
         "components": [{"type": "TrafficManager", "maxVehicles": 10},
                        {"type": "TrafficSpawner", "city": "#city", "carTemplates": cars,
                         "carParent": "#npcCars", "seed": 5}, ACTIVATOR]},
        {"name": "NPC_Cars", "id": "npcCars", "active": False},
        {"name": "NPC_Humans", "id": "npcHumans", "active": False,
         "components": [{"type": "PedestrianSpawner", "traffic": "#traffic", "city": "#city",
                         "templates": ["#" + _id(n) for n, _ in WALKER_LOOKS],
                         "count": 30, "seed": 9}]},
        traffic_templates()]


def drive(form):
    """The vehicle form driven by the driving kit: a heavy body whose box clears the ground on
    its suspension rays, in place of the walking controllers; a hard knock hurts it."""
    comps = []
    for c in form["components"]:
        if c["type"] in ("CharacterController", "CharacterMotor", "GenericPlayerController"):
            if c["type"] == "CharacterController":
                comps += [{"type": "Rigidbody", "mass": 4000, "freezeRotation": True},
                          {"type": "BoxCollider", "size": [2.4, 1.9, 5.5], "center": [0, 1.45, 0]},
                          {"type": "VehicleDriver", "onHardImpact": [
                              {"target": "#" + form["id"], "component": "HealthController",
                               "method": "ApplyDamage", "dynamic": True}]}]
            continue
        if c["type"] == "HealthController":
            c.pop("onReceiveDamage", None)
        comps.append(c)
    form["components"] = comps
    return form


def chase(cam, target):
    """The bus's camera: behind it and following its heading, pulled in front of buildings."""
    cam["components"] = [c if c["type"] != "OrbitCameraRig" else
                         {"type": "ChaseCamera", "target": target, "distance": 11, "height": 4.5}
                         for c in cam["components"]]
    return cam


def pedals(group, control_button):
    """The vehicle's buttons: the pedals take Jump's and Run's places, a handbrake beside them."""
    kids = [k for k in group["children"] if k["name"] not in ("Jump", "Run")]
    kids += [control_button("Gas", "Hud/Gas", (-180, 180), 170, "#2E6B3AC0", "vehicleGas",
                            {"axisName": "Vertical", "axisValue": 1.0}),
             control_button("Brake", "Hud/Brake", (-560, 110), 120, "#7A2E2EC0", "vehicleBrake",
                            {"axisName": "Vertical", "axisValue": -1.0}),
             control_button("Handbrake", "Hud/Handbrake", (-840, 110), 120, "#2B3A4AC0",
                            "vehicleHandbrake", {"buttonName": "Handbrake"})]
    group["children"] = kids
    return group


def vehicle_controller(path):
    """The bus does not jump: its controller loses the transitions on the jump trigger."""
    with open(path, encoding="utf-8") as f:
        ctrl = json.load(f)
    jump = {"jump"}

    def keep(t):
        return not any(c.get("parameter") in jump for c in t.get("conditions", []))
    ctrl["transitions"] = [t for t in ctrl.get("transitions", []) if keep(t)]
    ctrl["anyState"] = [t for t in ctrl.get("anyState", []) if keep(t)]
    ctrl["parameters"] = [p for p in ctrl["parameters"] if p["name"] not in jump]
    with open(path, "w", encoding="utf-8") as f:
        json.dump(ctrl, f, indent=1)
        f.write("\n")
    print("updated", os.path.relpath(path, os.path.join(os.path.dirname(path), "..", "..", "..")))
