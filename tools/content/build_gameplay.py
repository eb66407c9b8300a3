"""The gameplay scene: the city, the three hero forms with their cameras and controls, the HUD of
the scene, and the level catalogue (5 Career, 3 Transport and 1 Survival level)."""

from ui import ACCENT, ACTIVATOR, GOLD, button, calls, image, obj, panel, rect, text

# (goal, time limit or None, instruction term or None, opening cut scene)
CAREER = [(1000, None, "Ins Career 1", False),
          (2000, None, None, True),
          (3000, 180, "Ins Career 3", False),
          (4500, None, "Ins Career 4", False),
          (6500, 240, "Ins Career 5", False)]
TRANSPORT = [(None, "Ins Transport 1"), (None, "Ins Transport 2"), (300, "Ins Transport 3")]
SURVIVAL = [(300, "Ins Survival 1")]

# Start points on the streets of the generated city (blocks of 30 m, streets of 20 m).
STARTS = [(0, 0), (50, 0), (0, 50), (-50, 0), (0, -50), (50, 50), (-50, 50), (50, -50), (-50, -50)]


def level_entry(content, start, target=0, time=None, ins=None, cut=None):
    e = {"Level": content, "playerPos": start, "TargetScore": target,
         "hasIns": ins is not None, "instruction": ins or "",
         "UseTime": time is not None, "TimeToComplete": float(time or 120),
         "hasCutScene": cut is not None}
    if cut:
        e["cutScene"] = cut
    return e


def catalogue():
    modes, objects, n = [], [], 0
    career = []
    for i, (goal, time, ins, cut) in enumerate(CAREER):
        sid = "start%d" % n
        career.append(level_entry("#lvlC%d" % i, "#" + sid, goal, time, ins,
                                  "#cutC%d" % i if cut else None))
        objects.append((sid, "#lvlC%d" % i, STARTS[n]))
        n += 1
    transport = []
    for i, (time, ins) in enumerate(TRANSPORT):
        sid = "start%d" % n
        transport.append(level_entry("#lvlT%d" % i, "#" + sid, 0, time, ins))
        objects.append((sid, "#lvlT%d" % i, STARTS[n]))
        n += 1
    survival = []
    for i, (time, ins) in enumerate(SURVIVAL):
        sid = "start%d" % n
        survival.append(level_entry("#lvlS%d" % i, "#" + sid, 0, time, ins))
        objects.append((sid, "#lvlS%d" % i, STARTS[n]))
        n += 1
    modes = [{"Instruction": "Career", "levels": career},
             {"Instruction": "Transport", "levels": transport},
             {"Instruction": "Survival", "levels": survival}]
    return modes, objects


def level_objects(starts):
    children = []
    for sid, content, (x, z) in starts:
        children.append({"name": "Start " + sid, "id": sid,
                         "transform": {"position": [x, 0.1, z], "rotation": [0, 0, 0]}})
    contents = []
    for i in range(len(CAREER)):
        contents.append({"name": "Career%d" % (i + 1), "id": "lvlC%d" % i, "active": False})
    for i in range(len(TRANSPORT)):
        contents.append({"name": "Transport%d" % (i + 1), "id": "lvlT%d" % i, "active": False})
    for i in range(len(SURVIVAL)):
        contents.append({"name": "Survival%d" % (i + 1), "id": "lvlS%d" % i, "active": False})
    return [{"name": "StartPoints", "children": children},
            {"name": "LevelContent", "children": contents}]


def form(name, model, fid, height, radius):
    return {"name": name, "id": fid, "tag": "Player", "active": False,
            "components": [{"type": model},
                           {"type": "CharacterController", "height": height, "radius": radius,
                            "center": [0, height / 2, 0]}]}


def camera(name, cid, target_offset):
    return {"name": name, "id": cid, "tag": "MainCamera", "active": False,
            "transform": {"position": list(target_offset), "rotation": [15, 0, 0]},
            "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 500},
                           {"type": "AudioListener"}]}


def hud():
    stars = obj("Stars", [rect(anchor=(0.5, 1), size=(300, 80), pos=(0, -140))],
                [image("Star%d" % i, GOLD, size=(80, 80), pos=(-100 + 100 * i, 0), id="star%d" % i,
                       active=False) for i in range(3)], id="stars")
    controls = obj("MainControls", [rect(stretch=(0, 0, 1, 1), size=(0, 0))], [
        image("Joystick", "#FFFFFF30", anchor=(0, 0), size=(300, 300), pos=(240, 240),
              children=[image("Knob", "#FFFFFF80", size=(120, 120), raycast=False)], id="stick"),
        button("Jump", None, [], anchor=(1, 0), pos=(-180, 180), size=(170, 170), literal="↑",
               font=80, color="#2B3A4AC0"),
        button("Fire", None, [], anchor=(1, 0), pos=(-380, 140), size=(150, 150), literal="✦",
               font=70, color="#8A3B2EC0"),
    ], id="controls", active=False)
    switches = obj("TransformButtons", [rect(anchor=(1, 0.5), size=(180, 560), pos=(-110, 40))], [
        button("ToRobot", None, [], pos=(0, 190), size=(150, 150), literal="R", id="swRobot"),
        button("ToVehicle", None, [], pos=(0, 20), size=(150, 150), literal="V", id="swVehicle"),
        button("ToAnimal", None, [], pos=(0, -150), size=(150, 150), literal="A", id="swAnimal"),
    ], id="switches")
    dialogue = panel("DialoguePnl", [
        text("txtDialogue", literal="", size=(1500, 200), font=44, id="txtDialogue",
             align="MiddleLeft"),
    ], anchor=(0.5, 0), size=(1600, 260), pos=(0, 180), id="dialogue", active=False)
    tutorial = panel("TutorialPanel", [
        text("Title", literal="Tutorial", pos=(0, 220), font=60, color=GOLD),
    ], id="tutorial", active=False)
    for p in (dialogue, tutorial):
        p["components"].append(ACTIVATOR)
    return obj("CanvasHUD", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                             {"type": "Canvas", "sortingOrder": 5}],
               [stars, controls, switches, dialogue, tutorial], id="hudCanvas")


def main_scene():
    modes, starts = catalogue()
    players = []
    for fid, cam, ctl, sw in (("robot", "robotCam", "controls", "swRobot"),
                              ("vehicle", "vehicleCam", "controls", "swVehicle"),
                              ("animal", "animalCam", "controls", "swAnimal")):
        players.append({"player": "#" + fid, "PlayerCam": "#" + cam, "PlayerControls": "#" + ctl,
                        "SwitchBtn": "#" + sw, "PlayerData": []})
    gm = {"type": "GameManager", "levels": modes, "Players": players,
          "AiManager": "#traffic", "Map": "#map",
          "Stars": ["#star0", "#star1", "#star2"], "MainControls": "#controls",
          "TransformButtons": "#switches", "DialoguePnl": "#dialogue",
          "txtDialogue": "#txtDialogue", "CanvasHUD": "#hudCanvas", "TutorialPanel": "#tutorial"}
    cutscenes = [{"name": "CutSceneCareer2", "id": "cutC1", "active": False,
                  "transform": {"position": [0, 0, 0]},
                  "children": [{"name": "CutCamera", "tag": "MainCamera",
                                "components": [{"type": "Camera", "depth": 5, "fieldOfView": 45},
                                               {"type": "OrbitingCamera", "radius": 40,
                                                "height": 18, "speed": 10}]}]}]
    return {"objects": [
        {"name": "Sun", "transform": {"rotation": [50, -40, 0]},
         "components": [{"type": "Light", "intensity": 1.1}]},
        {"name": "City", "components": [{"type": "CityGenerator", "blocksX": 6, "blocksZ": 6,
                                         "seed": 3, "props": True}]},
        {"name": "GameManager", "id": "gm", "components": [gm]},
        form("Robot", "RobotModel", "robot", 2.2, 0.5),
        form("Vehicle", "VehicleModel", "vehicle", 2.4, 1.2),
        form("Animal", "AnimalModel", "animal", 1.4, 0.6),
        camera("RobotCam", "robotCam", (0, 4, -8)),
        camera("VehicleCam", "vehicleCam", (0, 5, -11)),
        camera("AnimalCam", "animalCam", (0, 3, -7)),
        {"name": "Traffic", "id": "traffic", "active": False,
         "components": [{"type": "TrafficManager"}, {"type": "TrafficSpawner"}]},
        {"name": "Minimap", "id": "map", "components": [{"type": "Minimap"}]},
        hud(),
    ] + level_objects(starts) + cutscenes}
