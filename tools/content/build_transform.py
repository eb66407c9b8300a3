"""The form switch of the gameplay scene: the transformation controller, its stand-in `Switcher`
and the six transition shows under it, with their animation clips.

Each show holds the old form's model ("From"), the new form's ("To"), its own camera with a camera
shaker, a burst of light at the swap and the transformation whoosh. Its clip flings the old form's
parts outward, spinning and shrinking, and flies the new form's parts in from around it until they
lock into their rest pose; its events shake the camera at the start, the swap and the lock-in, and
finish the switch at the clip's very end (so the clip is over when the show is switched off, and
starts again the next time it is used).

The part table matches the generated models (engine/kits/HeroModels.cpp, docs/forms.md)."""

import math

from build_combat import particles

FORMS = ["Robot", "Vehicle", "Animal"]
MODELS = {"Robot": "RobotModel", "Vehicle": "VehicleModel", "Animal": "AnimalModel"}
SHORT = {"Robot": "Robo", "Vehicle": "Vehicle", "Animal": "Animal"}

# Each form's jointed parts and their rest positions under the model's object.
PARTS = {
    "Robot": [("Body", (0, 1.0, 0)), ("Body/Head", (0, 0.8, 0)), ("Body/ArmL", (-0.58, 0.68, 0)),
              ("Body/ArmR", (0.58, 0.68, 0)), ("Body/Jet", (0, 0.5, -0.26)),
              ("LegL", (-0.2, 1.0, 0)), ("LegR", (0.2, 1.0, 0))],
    "Vehicle": [("Body", (0, 0.5, 0)), ("Body/Cabin", (0, 1.05, -0.1)),
                ("Body/Turret", (0, 2.0, -1.3)), ("WheelFL", (-1.0, 0.5, 1.75)),
                ("WheelFR", (1.0, 0.5, 1.75)), ("WheelBL", (-1.0, 0.5, -1.75)),
                ("WheelBR", (1.0, 0.5, -1.75))],
    "Animal": [("Body", (0, 0.95, 0)), ("Body/Head", (0, 0.28, 0.85)),
               ("Body/Tail", (0, 0.18, -0.78)), ("LegFL", (-0.22, 0.95, 0.55)),
               ("LegFR", (0.22, 0.95, 0.55)), ("LegBL", (-0.22, 0.95, -0.58)),
               ("LegBR", (0.22, 0.95, -0.58))],
}

# Timeline of a show, seconds.
APART_END = 0.75   # the old form's parts are gone
SWAP = 0.7         # the new form's parts set off
LOCK = 1.45        # the new form is whole again
LENGTH = 1.6       # the switch finishes here
SHAKES = [0.05, SWAP, LOCK]


def name(old, new):
    return SHORT[old] + "To" + SHORT[new]


def r(v):
    return [round(x, 3) for x in v]


def outward(i, rest, top_level):
    """Where part `i` flies: away from the form's middle, up, and around a little."""
    ang = 2 * math.pi * i / 7 + 0.6
    if top_level:
        d = (rest[0] * 2.2 + math.cos(ang) * 1.6, 1.4 + 0.3 * (i % 3), rest[2] * 0.8 +
             math.sin(ang) * 1.6)
    else:  # a part under Body moves in Body's space, which flies too
        d = (math.cos(ang) * 0.9, 0.6, math.sin(ang) * 0.9)
    return (rest[0] + d[0], rest[1] + d[1], rest[2] + d[2])


def spin(i, sign):
    return (sign * (160 + 40 * (i % 3)), sign * (120 * ((i % 2) * 2 - 1)), sign * 90 * (i % 4))


def curve(path, prop, keys, interpolation="smooth"):
    return {"path": path, "property": prop, "interpolation": interpolation,
            "keys": [{"t": t, "v": r(v)} for t, v in keys]}


def clip(old, new):
    curves = []
    for i, (path, rest) in enumerate(PARTS[old]):
        p = "From/" + path
        far = outward(i, rest, "/" not in path)
        curves += [curve(p, "position", [(0, rest), (0.12, rest), (APART_END, far)]),
                   curve(p, "rotation", [(0, (0, 0, 0)), (0.12, (0, 0, 0)),
                                         (APART_END, spin(i, 1))]),
                   curve(p, "scale", [(0, (1, 1, 1)), (0.3, (1, 1, 1)), (APART_END, (0, 0, 0))])]
    for i, (path, rest) in enumerate(PARTS[new]):
        p = "To/" + path
        far = outward(i + 3, rest, "/" not in path)
        arrive = SWAP + 0.45 + 0.04 * i  # the parts lock in one after another
        arrive = min(arrive, LOCK)
        curves += [curve(p, "position", [(0, far), (SWAP, far), (arrive, rest)]),
                   curve(p, "rotation", [(0, spin(i, -1)), (SWAP, spin(i, -1)),
                                         (arrive, (0, 0, 0))]),
                   curve(p, "scale", [(0, (0, 0, 0)), (SWAP, (0, 0, 0)),
                                      (SWAP + 0.25, (1, 1, 1))])]
    # A glowing core that swells at the swap and fades out.
    curves.append(curve("Core", "scale", [(0, (0, 0, 0)), (0.35, (0.4, 0.4, 0.4)),
                                          (SWAP, (1.6, 1.6, 1.6)), (LOCK, (0, 0, 0))]))
    events = [{"time": t, "function": "ShakeCamera"} for t in SHAKES]
    events.append({"time": LENGTH, "function": "TransformNow"})
    return {"name": name(old, new), "length": LENGTH, "loop": False, "curves": curves,
            "events": events}


def clips():
    """Clip name -> clip, for content/anim/transform/."""
    return {name(o, n): clip(o, n) for o in FORMS for n in FORMS if o != n}


def show(old, new):
    n = name(old, new)
    big = "Vehicle" in (old, new)
    back, up = (12.5, 4.6) if big else (9.0, 3.4)
    pitch = round(math.degrees(math.atan2(up - 1.2, back)), 2)
    cam_id = "cam" + n
    burst = particles(LENGTH, 0.6, 0, 0.5, "#BFF8FFFF", "#40C8E000", speed=6, cone=180,
                      bursts=[(SWAP - 0.05, 70), (LOCK, 30)], end_size=0.3, radius=0.4)
    return {"name": n, "id": "t" + n, "active": False,
            "components": [{"type": "Animation", "clips": ["anim/transform/" + n], "clip": n},
                           {"type": "TransformEvent"},
                           {"type": "AudioSource", "clip": "transform", "playOnAwake": True,
                            "outputGroup": "Sound"}],
            "children": [
                {"name": "From", "components": [{"type": MODELS[old]}]},
                {"name": "To", "components": [{"type": MODELS[new]}]},
                # The glow and the shaker sit at the middle of the show.
                {"name": "Core", "transform": {"position": [0, 1.2, 0], "scale": [0, 0, 0]},
                 "components": [{"type": "MeshFilter", "mesh": "sphere"},
                                {"type": "MeshRenderer", "materials": ["TransformGlow"],
                                 "castShadows": False},
                                {"type": "CameraShaker", "cameraTransform": "#" + cam_id,
                                 "duration": 0.6, "magnitude": 1.2}]},
                {"name": "Burst", "transform": {"position": [0, 1.2, 0]}, "components": [burst]},
                {"name": "ShowCamera", "id": cam_id, "tag": "MainCamera",
                 "transform": {"position": [0, up, -back], "rotation": [pitch, 0, 0]},
                 "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 500},
                                {"type": "AudioListener"}]},
            ]}


def transform_materials():
    return {"TransformGlow": {"color": "#8FF4FFB0", "emission": [0.25, 0.78, 0.88], "lit": False,
                              "blend": "Additive"}}


def transform_objects():
    """The controller and the stand-in with its six shows, for the gameplay scene's roots."""
    shows = [show(o, n) for o in FORMS for n in FORMS if o != n]
    controller = {"type": "PlayerTransformation", "Switcher": "#switcher",
                  "MainPlayers": ["#robot", "#vehicle", "#animal"]}
    for s in shows:
        controller[s["name"]] = "#" + s["id"]
    return [{"name": "PlayerTransformation", "id": "transformation", "components": [controller]},
            {"name": "Switcher", "id": "switcher", "active": False, "children": shows}]


def switch_clicks(form):
    """The onClick of the HUD button that switches to `form` (0 robot, 1 vehicle, 2 animal)."""
    return [{"target": "#transformation", "component": "PlayerTransformation",
             "method": "TransformPlayer", "argument": form}]
