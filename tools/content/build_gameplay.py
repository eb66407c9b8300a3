"""The gameplay scene: the city, the three hero forms with their cameras and controls, the HUD of
the scene, and the level catalogue (5 Career, 3 Transport and 1 Survival level)."""

from build_combat import (attack_buttons, attack_children, attack_components, career1_children,
                          sound_player, templates)
from build_flight import flight_buttons, robot_children, robot_health, robot_movement
from build_frontend import music as music_loop
from build_levels import level_children, templates as level_templates
from build_looks import player_data
from build_transform import switch_clicks, transform_objects
from build_minimap import minimap_widget
from build_pickups import add_pickups, crosshair, form_parts
from build_traffic import chase, drive, pedals, traffic_objects
import build_transport
from ui import ACCENT, ACTIVATOR, GOLD, button, calls, image, obj, panel, rect, show, text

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


def start_yaw(x, z):
    """A start faces along its street, toward the middle of the town."""
    if x > 0:
        return -90
    if x < 0:
        return 90
    return 180 if z > 0 else 0


def level_objects(starts):
    children = []
    for sid, content, (x, z) in starts:
        children.append({"name": "Start " + sid, "id": sid,
                         "transform": {"position": [x, 0.1, z],
                                       "rotation": [0, start_yaw(x, z), 0]}})
    contents = []
    for i in range(len(CAREER)):
        c = {"name": "Career%d" % (i + 1), "id": "lvlC%d" % i, "active": False}
        if i == 0:
            c["children"] = career1_children()
        contents.append(c)
    for i in range(len(TRANSPORT)):
        contents.append({"name": "Transport%d" % (i + 1), "id": "lvlT%d" % i, "active": False})
    for i in range(len(SURVIVAL)):
        contents.append({"name": "Survival%d" % (i + 1), "id": "lvlS%d" % i, "active": False})
    filled = level_children()
    filled.update(build_transport.level_children())
    for c in contents:
        if c["name"] in filled:
            c["children"] = filled[c["name"]]
    add_pickups(contents, starts)
    return [{"name": "StartPoints", "children": children},
            {"name": "LevelContent", "children": contents}]


def form(name, model, fid, height, radius, controller, mover, health, kind):
    """A hero form: its model, body, movement and health; the death report fails the level.

    A hit plays the controller's "hurt" trigger: the health component fires it, and a ground
    controller's PlayHurtAnim (bound to the hit) fires the same trigger, so it is taken once."""
    hurt = {"type": "HealthController", "isPlayer": True, "MaxHealth": health,
            "HurtTrigger": "hurt", "OnDead": calls(("#gm", "GameManager", "OnPlayerDead"))}
    movers = mover if isinstance(mover, list) else [mover]
    if movers[0]["type"] == "GenericPlayerController":
        hurt["onReceiveDamage"] = calls(("#" + fid, "GenericPlayerController", "PlayHurtAnim"))
    if kind == "robot":
        robot_health(hurt)
    comps = [{"type": model},
             {"type": "CharacterController", "height": height, "radius": radius,
              "center": [0, height / 2, 0]},
             {"type": "CharacterMotor"},
             {"type": "Animator", "controller": controller}] + movers + [
             hurt] + attack_components(fid, kind)
    if kind != "vehicle":
        comps.append({"type": "HitSounds"})
    aim_and_pickups, gun = form_parts(fid, kind, height)
    return {"name": name, "id": fid, "tag": "Player", "active": False,
            "components": comps + aim_and_pickups,
            "children": attack_children(fid, height, radius + 0.9, gun=kind != "vehicle") + gun +
            (robot_children() if kind == "robot" else [])}


def camera(name, cid, target, distance, steers, fov=60):
    """A form's orbit rig. A rig that steers turns its form with the "Horizontal" axis (the ground
    controller never turns it); otherwise the form turns by itself toward where it moves, or (the
    robot) its flight controller heads it along the rig's angle."""
    return {"name": name, "id": cid, "tag": "MainCamera", "active": False,
            "components": [{"type": "Camera", "fieldOfView": fov, "farClipPlane": 500},
                           {"type": "OrbitCameraRig", "target": target, "distance": distance,
                            "rotateTarget": steers},
                           {"type": "AudioListener"}]}


def stick():
    """The movement stick: the on-screen joystick fed by the UI's pointer events."""
    g = image("Joystick", "#FFFFFF30", anchor=(0, 0), size=(300, 300), pos=(240, 240),
              children=[image("Knob", "#FFFFFF80", size=(120, 120), raycast=False)], id="stick")
    g["components"] += [{"type": "VirtualJoystick", "radius": 150},
                        {"type": "OnScreenStick", "fitToRect": True}]
    return g


# What the game reads from the on-screen action buttons: the jump is both the "Jump" button (the
# motor's jump) and the "Jump" axis (the animators' jump trigger); run is key R, fire is key K.
JUMP = {"buttonName": "Jump", "axisName": "Jump"}
RUN = {"keyCode": 114}
FIRE = {"keyCode": 107}


def control_button(name, term, pos, size, color, bid, mapping):
    """An on-screen action button holding input names or an emulated key (`mapping`)."""
    b = image(name, color, anchor=(1, 0), size=(size, size), pos=pos, id=bid,
              children=[text("Label", term, size=(size, size), font=int(size * 0.28))])
    vb = {"type": "VirtualButton"}
    vb.update(mapping)
    b["components"] += [vb, {"type": "OnScreenButton"}]
    return b


def hud():
    stars = obj("Stars", [rect(anchor=(0.5, 1), size=(300, 80), pos=(0, -140))],
                [image("Star%d" % i, GOLD, size=(80, 80), pos=(-100 + 100 * i, 0), id="star%d" % i,
                       active=False) for i in range(3)], id="stars", active=False)
    # Each form has its own group of action buttons under the shared controls; the level
    # controller switches the form's group on and the shared group with the HUD.
    groups = []
    for f in ("robot", "vehicle", "animal"):
        groups.append(obj(f.capitalize() + "Controls", [rect(stretch=(0, 0, 1, 1), size=(0, 0))], [
            control_button("Jump", "Hud/Jump", (-180, 180), 170, "#2B3A4AC0", f + "Jump", JUMP),
            control_button("Fire", "Hud/Fire", (-380, 140), 150, "#8A3B2EC0", f + "Fire", FIRE),
            control_button("Run", "Hud/Run", (-560, 110), 120, "#2B3A4AC0", f + "Run", RUN),
        ] + attack_buttons(f, f) + (flight_buttons(f) if f == "robot" else []),
            id=f + "Controls", active=False))
    pedals(groups[1], control_button)
    # The form switches go with the shared controls, so they show only with the HUD; the level
    # start decides whether the mode offers them at all.
    switches = obj("TransformButtons", [rect(anchor=(1, 0.5), size=(180, 560), pos=(-110, 40))], [
        button("ToRobot", "Hud/Robot", switch_clicks(0), pos=(0, 190), size=(150, 150),
               id="swRobot"),
        button("ToVehicle", "Hud/Vehicle", switch_clicks(1), pos=(0, 20), size=(150, 150),
               id="swVehicle"),
        button("ToAnimal", "Hud/Animal", switch_clicks(2), pos=(0, -150), size=(150, 150),
               id="swAnimal"),
    ], id="switches", active=False)
    controls = obj("MainControls", [rect(stretch=(0, 0, 1, 1), size=(0, 0))],
                   [stick()] + groups + [switches], id="controls", active=False)
    pause = button("Pause", None, calls(("#relay", "HubRelay", "Pause")), anchor=(1, 1),
                   pos=(-110, -90), size=(130, 130), literal="II", font=60, color="#2B3A4A",
                   id="pauseBtn", active=False, components=[ACTIVATOR])
    dialogue = panel("DialoguePnl", [
        text("txtDialogue", literal="", size=(1500, 200), font=44, id="txtDialogue",
             align="MiddleLeft"),
    ], anchor=(0.5, 0), size=(1600, 260), pos=(0, 180), id="dialogue", active=False)
    steps = [("stick", "Tutorial/Move", (380, 420)), ("robotJump", "Tutorial/Jump", (1620, 380)),
             ("robotFire", "Tutorial/Fire", (1420, 340)), ("switches", "Tutorial/Switch", (1650, 560)),
             ("pauseBtn", "Tutorial/Pause", (1700, 860))]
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
                              calls(("#tutorial", "Tutorial", "SkipTutorial")), anchor=(0.5, 0),
                              pos=(0, 90), size=(280, 100), color="#2B3A4A")],
                   id="tutorial", active=False)
    dialogue["components"].append(ACTIVATOR)
    hud_canvas = obj("CanvasHUD", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                                   {"type": "Canvas", "sortingOrder": 5}],
                     [minimap_widget(), crosshair(), stars] + build_transport.hud_widgets() +
                     [controls, pause, tutorial], id="hudCanvas")
    # The cut-scene dialogue has a canvas of its own: it shows while the HUD is hidden.
    dialogue_canvas = obj("CanvasDialogue", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                                             {"type": "Canvas", "sortingOrder": 6}], [dialogue])
    return [hud_canvas, dialogue_canvas]


def main_scene():
    modes, starts = catalogue()
    players = []
    for fid, cam, ctl, sw, form_name in (("robot", "robotCam", "robotControls", "swRobot",
                                          "Robot"),
                                         ("vehicle", "vehicleCam", "vehicleControls", "swVehicle",
                                          "Vehicle"),
                                         ("animal", "animalCam", "animalControls", "swAnimal",
                                          "Animal")):
        players.append({"player": "#" + fid, "PlayerCam": "#" + cam, "PlayerControls": "#" + ctl,
                        "SwitchBtn": "#" + sw, "PlayerData": player_data(form_name)})
    gm = {"type": "GameManager", "levels": modes, "Players": players,
          "AiManager": "#traffic", "Map": "#map", "NPC_Cars": "#npcCars",
          "NPC_Humans": "#npcHumans",
          "Stars": ["#star0", "#star1", "#star2"], "MainControls": "#controls",
          "TransformButtons": "#switches", "DialoguePnl": "#dialogue",
          "txtDialogue": "#txtDialogue", "CanvasHUD": "#hudCanvas", "TutorialPanel": "#tutorial",
          "ParkingImage": "#parkingRing"}
    # The Career 2 cut scene circles above the crossing where the level starts, clear of the
    # buildings around it.
    cx, cz = STARTS[1]
    cutscenes = [{"name": "CutSceneCareer2", "id": "cutC1", "active": False,
                  "transform": {"position": [cx, 0, cz]},
                  "children": [{"name": "CutCamera", "tag": "MainCamera",
                                "components": [{"type": "Camera", "depth": 5, "fieldOfView": 60},
                                               {"type": "OrbitingCamera", "center": [cx, 0, cz],
                                                "radius": 9, "height": 13, "speed": 10},
                                               {"type": "AudioListener"}]}]}]
    # The hub's game start switches on what a level without an instruction panel needs: its
    # content and the traffic (the instruction's Ok does the same for the others).
    relay = {"name": "HubRelay", "id": "relay",
             "components": [{"type": "HubRelay", "EventGameStart": calls(
                 ("#relay", "HubRelay", "ActivateLevelContent"), show("#traffic"),
                 show("#pauseBtn"))}]}
    music = music_loop("music_play")
    tmpl = templates()
    return {"objects": [
        {"name": "Sun", "transform": {"rotation": [50, -40, 0]},
         "components": [{"type": "Light", "intensity": 1.1}]},
        {"name": "City", "id": "city", "components": [{"type": "CityGenerator", "blocksX": 6, "blocksZ": 6,
                                         "seed": 3, "props": True}]},
        # Baked from the city's static geometry when the scene wakes (after the city is built).
        {"name": "NavMesh", "components": [{"type": "NavMeshSurface", "cellSize": 0.5}]},
        {"name": "GameManager", "id": "gm", "components": [gm]},
        form("Robot", "RobotModel", "robot", 2.2, 0.5, "anim/robot/robot",
             robot_movement("robot", "robotCam"), 100, "robot"),
        build_transport.equip_bus(drive(
            form("Vehicle", "VehicleModel", "vehicle", 2.4, 1.2, "anim/vehicle/vehicle",
                 {"type": "GenericPlayerController"}, 200, "vehicle"))),
        # The big cat moves relative to its camera and turns toward where it goes; R toggles its
        # run as for the other forms.
        form("Animal", "AnimalModel", "animal", 1.4, 0.6, "anim/animal/animal",
             {"type": "BasicBehaviour", "playerCamera": "#animalCam", "runKey": 114}, 80, "animal"),
        # The flight controller heads the robot along its rig's angle and eases the view from 40.
        camera("RobotCam", "robotCam", "#robot", 8, False, fov=40),
        chase(camera("VehicleCam", "vehicleCam", "#vehicle", 11, False), "#vehicle"),
        camera("AnimalCam", "animalCam", "#animal", 7, False),
        {"name": "Minimap", "id": "map", "components": [{"type": "Minimap"}]},
        relay, music, sound_player(), dict(tmpl, children=tmpl["children"] + level_templates()),
    ] + transform_objects() + traffic_objects() + hud() + level_objects(starts) + cutscenes}
