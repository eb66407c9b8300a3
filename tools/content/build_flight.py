"""The robot's flight: its flight controller and animation driver, the ground ray's origin, the
boost's speed lines and jet sound, the blast of its destruction, the HUD's flight buttons, their
terms, and the flight states of the robot's animator controller.

The flight controller moves the robot on the ground too (at `normalSpeed` through the motor, plus
as much again by its direct move), so the robot carries it instead of a ground controller; the
animation driver mirrors the stick and plays the jump and run poses."""

from build_combat import EXPLOSION, effect, particles
from ui import calls, image, text

# Key codes of the flight keys: U takes off when pressed and climbs while held, I descends and
# lands near the ground.
TAKE_OFF = {"keyCode": 117}
CLIMB = {"keyCode": 117}
DESCEND = {"keyCode": 105}
BOOST = {"buttonName": "Sprint"}

SPEED_LINES = particles(5, 0.35, 70, 0.18, "#FFFFFFC0", "#C8F0FF00", speed=-14, cone=12,
                        loop=True, end_size=0.3, radius=1.4)


def robot_movement(fid, cam_id):
    """The components that move and animate the robot (in place of a ground controller)."""
    me = "#" + fid
    return [{"type": "FlyControllerC", "normalSpeed": 3, "BoostSpeed": 10, "BackSpeed": 3,
             "TurnSpeed": 5, "MaxFlyHeight": 40, "MaxGroundDistance": 5, "TurnAngle": 25,
             "MyCam": "#" + cam_id, "SpeedParticles": [me + "/SpeedLines"],
             "BlastEffect": me + "/ShipBlast", "Anim": me,
             "GrountDetectPoint": me + "/GroundPoint"},
            # The driver's hurt flag is a bool held false; the robot's hurt is the "Hit" trigger.
            {"type": "PlayerMecanimAnimationC", "animator": me, "jumpState": "Jump"}]


def robot_health(hurt):
    """The robot's reactions to its health: a hit fires "Hit" (the health component's trigger
    and HurtMe's are the same, so it is taken once); death blows the robot up, hides the
    controls and, in the air, drops it under strong gravity."""
    hurt["HurtTrigger"] = "Hit"
    hurt["onReceiveDamage"] = calls(("#robot", "FlyControllerC", "HurtMe"))
    hurt["OnDead"] = hurt["OnDead"] + calls(("#robot", "FlyControllerC", "WasDeadInAir"),
                                            ("#robot", "FlyControllerC", "DestroyShip"))
    return hurt


def robot_children():
    """Below the robot: the ground ray's origin just under its feet (so the ray never meets the
    robot itself), the boost's speed lines with the jet sound, and the destruction blast."""
    lines = effect("SpeedLines", SPEED_LINES, active=False,
                   extra=[{"type": "AudioSource", "clip": "jet_boost", "loop": True,
                           "playOnAwake": True, "spatialBlend": 1, "outputGroup": "Sound",
                           "volume": 0.8}])
    lines["transform"] = {"position": [0, 1.1, 1.5]}
    blast = effect("ShipBlast", EXPLOSION, active=False)
    blast["transform"] = {"position": [0, 1.1, 0]}
    return [{"name": "GroundPoint", "transform": {"position": [0, -0.02, 0]}}, lines, blast]


def flight_button(name, term, pos, fid, mapping, color):
    b = image(name, color, anchor=(1, 0), size=(110, 110), pos=pos, id=fid + name,
              children=[text("Label", term, size=(110, 110), font=26)])
    vb = {"type": "VirtualButton"}
    vb.update(mapping)
    b["components"] += [vb, {"type": "OnScreenButton"}]
    return b


def flight_buttons(fid):
    """A row above the attack arc, left of the form switches: take off, climb over descend,
    boost nearest the thumb."""
    return [flight_button("TakeOff", "Hud/TakeOff", (-740, 540), fid, TAKE_OFF, "#2E7D6AC0"),
            flight_button("Climb", "Hud/Climb", (-600, 660), fid, CLIMB, "#2B3A4AC0"),
            flight_button("Descend", "Hud/Descend", (-600, 540), fid, DESCEND, "#2B3A4AC0"),
            flight_button("Boost", "Hud/Boost", (-460, 540), fid, BOOST, "#C07A1EC0")]


TERMS = {
    "en": {"Hud/TakeOff": "Take off", "Hud/Climb": "Climb", "Hud/Descend": "Descend",
           "Hud/Boost": "Boost"},
    "es": {"Hud/TakeOff": "Despegar", "Hud/Climb": "Subir", "Hud/Descend": "Bajar",
           "Hud/Boost": "Turbo"},
    "de": {"Hud/TakeOff": "Abheben", "Hud/Climb": "Steigen", "Hud/Descend": "Sinken",
           "Hud/Boost": "Schub"},
}


def add_flight_states(controller):
    """The robot's controller with its flight: walking states go to "Fly" while the "Fly" bool
    holds and back to Idle when it drops; "Hit" plays the hurt and "Die" the death. The driver's
    "hurt" is a bool, and it plays "Jump" by name (no trigger leads there). Running it again gives
    the same file."""
    params = {p["name"]: p for p in controller["parameters"]}
    if "hurt" in params:
        params["hurt"]["type"] = "bool"
    for name, kind in (("Fly", "bool"), ("Hit", "trigger"), ("Die", "trigger")):
        if name not in params:
            controller["parameters"].append({"name": name, "type": kind})
    controller["anyState"] = [t for t in controller["anyState"]
                              if not any(c["parameter"] in ("hurt", "jump", "Hit", "Die")
                                         for c in t.get("conditions", []))]
    death = [i for i, t in enumerate(controller["anyState"]) if t["to"] == "Death"]
    at = death[0] + 1 if death else len(controller["anyState"])
    controller["anyState"][at:at] = [
        {"to": "Death", "conditions": [{"parameter": "Die", "mode": "If"}]},
        {"to": "Hurt", "conditions": [{"parameter": "Hit", "mode": "If"}]}]
    controller["transitions"] = [t for t in controller["transitions"]
                                 if "Fly" not in (t["from"], t["to"])]
    for state in ("Idle", "Walk", "Run"):
        controller["transitions"].append({"from": state, "to": "Fly", "duration": 0.25,
                                          "conditions": [{"parameter": "Fly", "mode": "If"}]})
    controller["transitions"].append({"from": "Fly", "to": "Idle", "duration": 0.25,
                                      "conditions": [{"parameter": "Fly", "mode": "IfNot"}]})
    return controller
