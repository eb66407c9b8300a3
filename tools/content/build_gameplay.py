"""The gameplay scene: the city, the three hero forms with their cameras and controls, the HUD of
the scene, and the level catalogue (5 Career, 3 Transport and 1 Survival level)."""

from build_looks import player_data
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


def form(name, model, fid, height, radius, controller, mover, health):
    """A hero form: its model, body, movement and health; the death report fails the level."""
    comps = [{"type": model},
             {"type": "CharacterController", "height": height, "radius": radius,
              "center": [0, height / 2, 0]},
             {"type": "CharacterMotor"},
             {"type": "Animator", "controller": controller},
             mover,
             {"type": "HealthController", "isPlayer": True, "MaxHealth": health,
              "OnDead": calls(("#gm", "GameManager", "OnPlayerDead"))}]
    return {"name": name, "id": fid, "tag": "Player", "active": False, "components": comps}


def camera(name, cid, target, distance):
    return {"name": name, "id": cid, "tag": "MainCamera", "active": False,
            "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 500},
                           {"type": "OrbitCameraRig", "target": target, "distance": distance},
                           {"type": "AudioListener"}]}


def stick():
    """The movement stick: the on-screen joystick fed by the UI's pointer events."""
    g = image("Joystick", "#FFFFFF30", anchor=(0, 0), size=(300, 300), pos=(240, 240),
              children=[image("Knob", "#FFFFFF80", size=(120, 120), raycast=False)], id="stick")
    g["components"] += [{"type": "VirtualJoystick", "radius": 150},
                        {"type": "OnScreenStick", "fitToRect": True}]
    return g


def control_button(name, label, pos, size, color, bid, button_name, key=None):
    """An on-screen action button pressing a named input button or an emulated key."""
    b = image(name, color, anchor=(1, 0), size=(size, size), pos=pos, id=bid,
              children=[text("Label", literal=label, size=(size, size), font=int(size * 0.28))])
    vb = {"type": "VirtualButton"}
    if button_name:
        vb["buttonName"] = button_name
    if key is not None:
        vb["keyCode"] = key
    b["components"] += [vb, {"type": "OnScreenButton"}]
    return b


def hud():
    stars = obj("Stars", [rect(anchor=(0.5, 1), size=(300, 80), pos=(0, -140))],
                [image("Star%d" % i, GOLD, size=(80, 80), pos=(-100 + 100 * i, 0), id="star%d" % i,
                       active=False) for i in range(3)], id="stars")
    controls = obj("MainControls", [rect(stretch=(0, 0, 1, 1), size=(0, 0))], [
        stick(),
        control_button("Jump", "Jump", (-180, 180), 170, "#2B3A4AC0", "jumpBtn", "Jump"),
        control_button("Fire", "Fire", (-380, 140), 150, "#8A3B2EC0", "fireBtn", "Fire"),
        control_button("Run", "Run", (-560, 110), 120, "#2B3A4AC0", "runBtn", None, key=114),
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
    steps = [("stick", "Tutorial/Move", (380, 420)), ("jumpBtn", "Tutorial/Jump", (1620, 380)),
             ("fireBtn", "Tutorial/Fire", (1420, 340)), ("switches", "Tutorial/Switch", (1650, 560)),
             ("stars", "Tutorial/Pause", (960, 800))]
    info = panel("InfoPnl", [text("Step%d" % i, term, size=(900, 160), font=42,
                                  id="tutText%d" % i, active=False)
                             for i, (_, term, _) in enumerate(steps)],
                 size=(1000, 220), pos=(0, 60), id="tutInfo", active=False)
    hands = [image("Hand%d" % i, "#FFFFFFB0", anchor=(0, 0), size=(90, 90), pos=pos,
                   id="tutHand%d" % i, active=False, raycast=False)
             for i, (_, _, pos) in enumerate(steps)]
    tutorial = obj("TutorialPanel", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                                     {"type": "Tutorial", "InfoPnl": "#tutInfo",
                                      "Nextbtn": "#tutNext",
                                      "ins": [{"ButtonObj": "#" + b, "animatedHand": "#tutHand%d" % i,
                                               "Discription": "#tutText%d" % i}
                                              for i, (b, _, _) in enumerate(steps)]}],
                   [info] + hands + [
                       button("Next", "Tutorial/Next", calls(("#tutorial", "Tutorial", "Next")),
                              pos=(0, -120), size=(320, 110), id="tutNext", active=False),
                       button("Skip", "Tutorial/Skip",
                              calls(("#tutorial", "Tutorial", "SkipTutorial")), anchor=(1, 1),
                              pos=(-200, -240), size=(280, 100), color="#2B3A4A")],
                   id="tutorial", active=False)
    dialogue["components"].append(ACTIVATOR)
    return obj("CanvasHUD", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                             {"type": "Canvas", "sortingOrder": 5}],
               [stars, controls, switches, dialogue, tutorial], id="hudCanvas")


def main_scene():
    modes, starts = catalogue()
    players = []
    for fid, cam, ctl, sw, form_name in (("robot", "robotCam", "controls", "swRobot", "Robot"),
                                         ("vehicle", "vehicleCam", "controls", "swVehicle",
                                          "Vehicle"),
                                         ("animal", "animalCam", "controls", "swAnimal", "Animal")):
        players.append({"player": "#" + fid, "PlayerCam": "#" + cam, "PlayerControls": "#" + ctl,
                        "SwitchBtn": "#" + sw, "PlayerData": player_data(form_name)})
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
        form("Robot", "RobotModel", "robot", 2.2, 0.5, "anim/robot/robot",
             {"type": "GenericPlayerController", "animator": "#robot"}, 100),
        form("Vehicle", "VehicleModel", "vehicle", 2.4, 1.2, "anim/vehicle/vehicle",
             {"type": "GenericPlayerController", "animator": "#vehicle", "walkSpeed": 10,
              "sprintSpeed": 18}, 200),
        form("Animal", "AnimalModel", "animal", 1.4, 0.6, "anim/animal/animal",
             {"type": "BasicBehaviour"}, 80),
        camera("RobotCam", "robotCam", "#robot", 8),
        camera("VehicleCam", "vehicleCam", "#vehicle", 11),
        camera("AnimalCam", "animalCam", "#animal", 7),
        {"name": "Traffic", "id": "traffic", "active": False,
         "components": [{"type": "TrafficManager"}, {"type": "TrafficSpawner"}]},
        {"name": "Minimap", "id": "map", "components": [{"type": "Minimap"}]},
        hud(),
    ] + level_objects(starts) + cutscenes}
