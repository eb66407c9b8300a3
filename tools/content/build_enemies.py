"""Ground enemies: robots and big cats in the enemies' palette (dark grey and red with glowing
accents), their animator controllers and attack clips, their shots, and the enemies of Career 1.

An enemy is one object: its model, a body collider the player's shots strike, a navigation
agent, an animator, an audio source, health (its hurt and death call the AI), the AI itself and
three children: the gun (spawn point of its shots), the detection sphere and a floating health
bar that its health shows at the first hit."""

from build_minimap import enemy_marker
from build_pickups import with_target
from ui import calls

# The enemies' palette: the hero models' parts with their own materials ("Enemy..." in the
# material library).
ENEMY_PAINT = {"materialPrefix": "Enemy", "primary": "#3A3C42", "accent": "#D42A2A"}

KINDS = {
    # model, collider (radius, height), gun position, attack distance, speeds, health, shot,
    # cool-down, agent height; the robots hover a little on their jets (and sink when they die)
    "robot": {"model": "RobotModel", "radius": 0.6, "height": 2.2, "gun": [0.45, 1.5, 0.9],
              "attack": 14, "walk": 2.0, "run": 3.0, "health": 100, "shot": "#enemyBolt",
              "delay": 1.8, "agentHeight": 2.2, "offset": 0.4},
    "animal": {"model": "AnimalModel", "radius": 0.7, "height": 1.4, "gun": [0, 0.9, 1.4],
               "attack": 4, "walk": 2.0, "run": 5.0, "health": 80, "shot": "#enemyClaw",
               "delay": 1.2, "agentHeight": 1.4, "offset": 0},
}


def _rot(path, keys):
    return {"path": path, "property": "rotation", "interpolation": "smooth",
            "keys": [{"t": t, "v": v} for t, v in keys]}


def attack_clip(kind):
    """The enemy's one attack: an aimed arm (robot) or a lunge of the head (animal); the event
    at the firing moment calls OnAttack(0)."""
    if kind == "robot":
        curves = [_rot("Body/ArmR", [(0, [0, 0, 0]), (0.3, [-85, 0, 0]), (0.6, [-85, 0, 0]),
                                     (0.9, [0, 0, 0])])]
        fire = 0.45
    else:
        curves = [_rot("Body", [(0, [0, 0, 0]), (0.2, [-12, 0, 0]), (0.35, [10, 0, 0]),
                                (0.7, [0, 0, 0])]),
                  _rot("Body/Head", [(0, [0, 0, 0]), (0.3, [20, 0, 0]), (0.7, [0, 0, 0])])]
        fire = 0.3
    return {"name": "attack0", "length": 0.9 if kind == "robot" else 0.7, "loop": False,
            "curves": curves, "events": [{"time": fire, "function": "OnAttack", "int": 0}]}


def controller(kind):
    """Idle / Walk / Follow by the AI's booleans, Hit and Attack0 from any of them, Dead for
    good. The moves borrow the hero form's clips: the parts have the same names."""
    form = "robot" if kind == "robot" else "animal"
    moves = ["Idle", "Walk", "Follow"]
    clip = {"Idle": "anim/%s/idle" % form, "Walk": "anim/%s/walk" % form,
            "Follow": "anim/%s/run" % form, "Hit": "anim/%s/hurt" % form,
            "Dead": "anim/%s/death" % form, "Attack0": "anim/enemy_%s/attack0" % kind}
    params = [{"name": b, "type": "bool"} for b in moves] + \
        [{"name": t, "type": "trigger"} for t in ("Hit", "Dead", "Attack0")]
    states = [{"name": s, "clip": clip[s]} for s in moves + ["Hit", "Attack0", "Dead"]]
    transitions = []
    for a in moves:
        for b in moves:
            if a != b:
                transitions.append({"from": a, "to": b, "duration": 0.15,
                                    "conditions": [{"parameter": b, "mode": "If"}]})
    # A hit or an attack interrupts the moves, never the death pose.
    for src in moves + ["Hit", "Attack0"]:
        for trig in ("Hit", "Attack0"):
            if src != trig:
                transitions.append({"from": src, "to": trig, "duration": 0.05,
                                    "conditions": [{"parameter": trig, "mode": "If"}]})
    for src in ("Hit", "Attack0"):
        transitions.append({"from": src, "to": "Idle", "hasExitTime": True, "exitTime": 1.0,
                            "duration": 0.1})
    any_state = [{"to": "Dead", "duration": 0.05,
                  "conditions": [{"parameter": "Dead", "mode": "If"}]}]
    return {"parameters": params, "defaultState": "Idle", "states": states,
            "transitions": transitions, "anyState": any_state}


def shot_templates():
    """The enemies' shots, under the inactive templates root: a red bolt and a short claw blow,
    both hurting only the player."""
    body = [{"type": "Rigidbody", "useGravity": False, "freezeRotation": True}]
    trail = {"type": "ParticleSystem", "duration": 5, "loop": True, "startLifetime": 0.3,
             "startSpeed": 0.2, "startSize": 0.35, "startColor": "#FF4030C0",
             "endColor": "#FF403000", "endSizeMultiplier": 0.2, "emissionRate": 80,
             "coneAngle": 10, "gravityModifier": 0.0, "shapeRadius": 0.0, "maxParticles": 400}
    return [
        {"name": "EnemyBolt", "id": "enemyBolt", "tag": "Bullet",
         "components": body + [
             {"type": "SphereCollider", "radius": 0.25},
             {"type": "ProjectileMoveScript", "speed": 30, "accuracy": 100,
              "muzzleTemplate": "#fxMuzzle", "hitTemplate": "#fxSparks", "hitSFX": "hit"},
             {"type": "DamageController", "OpponentTag": "Player", "MinDamage": 6,
              "MaxDamage": 10, "AutoDestructTime": 2},
             {"type": "AudioSource", "spatialBlend": 1, "outputGroup": "Sound"},
             trail]},
        {"name": "EnemyClaw", "id": "enemyClaw", "tag": "Bullet",
         "components": body + [
             {"type": "SphereCollider", "radius": 0.6},
             {"type": "ProjectileMoveScript", "speed": 18, "accuracy": 100,
              "hitTemplate": "#fxSparks", "hitSFX": "hit"},
             {"type": "DamageController", "OpponentTag": "Player", "MinDamage": 8,
              "MaxDamage": 12, "AutoDestructTime": 0.4}]},
    ]


def health_bar(eid, height):
    """A flat red bar on a dark back above the enemy, hidden until the first hit."""
    return {"name": "HealthBar", "id": eid + "Bar", "active": False,
            "transform": {"position": [0, height + 0.6, 0]},
            "components": [{"type": "EnemyHealthBar", "Fill": "#%sBar/Fill" % eid,
                            "Width": 1.2}],
            "children": [
                {"name": "Back", "transform": {"position": [0, 0, 0.01],
                                               "scale": [1.3, 0.22, 0.02]},
                 "components": [{"type": "MeshFilter", "mesh": "box"},
                                {"type": "MeshRenderer", "materials": ["EnemyBarBack"]}]},
                {"name": "Fill", "transform": {"scale": [1.2, 0.14, 0.02]},
                 "components": [{"type": "MeshFilter", "mesh": "box"},
                                {"type": "MeshRenderer", "materials": ["EnemyBarFill"]}]}]}


def enemy(kind, i, x, z, yaw=180):
    k = KINDS[kind]
    eid = "enemy%d" % i
    me = "#" + eid
    ai = {"type": "AIController", "moveFreely": True, "Aggressive": True, "walkTime": 4,
          "idleTime": 2, "MoveRadius": 30, "DetectRange": 18, "LostSightDistance": 45,
          "AttackDistance": k["attack"], "AgentOffset": k["offset"], "walkSpeed": k["walk"], "runSpeed": k["run"],
          "DeathSoundClip": "explosion", "HurtSound": "hit",
          "RoboSounds": ["alert"],
          "Attacks": [{"shotTemplate": k["shot"], "spawnPoints": [me + "/Gun"],
                       "attackDelay": k["delay"]}]}
    health = {"type": "HealthController", "MaxHealth": k["health"], "RewardPoints": 200,
              "OnDead": calls((me, "AIController", "Kill_Enemy")),
              "onReceiveDamage": calls((me, "AIController", "HurtEnemy")),
              "HealthCanvas": me + "Bar"}
    return with_target({"name": "Enemy%s%d" % ("Robot" if kind == "robot" else "Animal", i), "id": eid,
            "tag": "Enemy", "transform": {"position": [x, 0, z], "rotation": [0, yaw, 0]},
            "components": [
                dict({"type": k["model"]}, **ENEMY_PAINT),
                {"type": "CapsuleCollider", "radius": k["radius"], "height": k["height"],
                 "center": [0, k["height"] / 2, 0]},
                {"type": "NavMeshAgent", "radius": k["radius"], "height": k["agentHeight"],
                 "speed": k["walk"]},
                {"type": "Animator", "controller": "anim/enemy_%s/enemy_%s" % (kind, kind)},
                {"type": "AudioSource", "spatialBlend": 1, "outputGroup": "Sound"},
                health, ai, enemy_marker()],
            "children": [
                {"name": "Gun", "transform": {"position": k["gun"]}},
                {"name": "Detector", "components": [
                    {"type": "SphereCollider", "radius": 18, "isTrigger": True},
                    {"type": "EnemyDetector", "AI": me}]},
                health_bar(eid, k["height"])]}, k["height"])


# Career 1 starts at the crossing (0, 0) facing +Z: the enemies stand down the street ahead,
# far enough apart that the robot meets them one or two at a time. Five rewards of 200 make
# the level's goal of 1,000 points.
CAREER1_ENEMIES = [("robot", 0, 24), ("robot", -5, 44), ("animal", 5, 60), ("robot", 0, 78),
                   ("animal", -4, 96)]


def career1_enemies():
    return [enemy(kind, i, x, z) for i, (kind, x, z) in enumerate(CAREER1_ENEMIES)]


def enemy_materials():
    return {"EnemyBarBack": {"color": "#1C1C20", "lit": False},
            "EnemyBarFill": {"color": "#E8302A", "lit": False}}


# --- enemy craft and enemy cars ---------------------------------------------------------------

def _part(name, mesh, pos, scale, material, rot=None, children=None, id=None):
    p = {"name": name, "transform": {"position": pos, "scale": scale},
         "components": [{"type": "MeshFilter", "mesh": mesh},
                        {"type": "MeshRenderer", "materials": [material]}]}
    if rot:
        p["transform"]["rotation"] = rot
    if children:
        p["children"] = children
    if id:
        p["id"] = id
    return p


def _blast(eid):
    """The wreck's explosion: a burst of fire, then flames and smoke that last until removal."""
    from build_combat import EXPLOSION, particles
    return {"name": "Explosion", "id": eid + "Blast", "active": False,
            "components": [EXPLOSION],
            "children": [
                {"name": "Fire", "components": [particles(6, 0.7, 45, 1.1, "#FFB040E0",
                                                          "#FF300000", speed=2.5, cone=20,
                                                          loop=True, radius=0.6)]},
                {"name": "Smoke", "components": [particles(6, 1.8, 25, 1.4, "#303034C0",
                                                           "#10101000", speed=3, cone=15,
                                                           loop=True, end_size=3, radius=0.5)]}]}


def _gun(eid, at, barrel):
    """The turning gun: a red mount with a barrel and the muzzle its shots leave from."""
    return {"name": "Shooter", "id": eid + "Gun", "transform": {"position": at},
            "components": [{"type": "MeshFilter", "mesh": "box"},
                           {"type": "MeshRenderer", "materials": ["EnemyRed"]}],
            "children": [_part("Barrel", "box", [0, 0, barrel / 2], [0.18, 0.18, barrel],
                               "EnemyHull"),
                         {"name": "Muzzle", "transform": {"position": [0, 0, barrel + 0.1]}}]}


def _vehicle_enemy(eid, name, vehicle, transform, kind_components, model, collider, health,
                   reward, detect, delay, bar_height, extra_children=(), stops=()):
    """What craft and cars share: body, health, attacks, explosion, removal and a health bar.
    At its death the health calls KillEnemy and switches off whatever moved it (`stops`)."""
    me = "#" + eid
    on_dead = [(me, "EnemyShipAttack", "KillEnemy")]
    if stops:
        on_dead.append((me, "BehaviourSwitch", "Disable"))
    comps = kind_components + [
        {"type": "Rigidbody", "isKinematic": True, "mass": collider["mass"]},
        {"type": "BoxCollider", "size": collider["size"], "center": collider["center"]},
        {"type": "AudioSource", "spatialBlend": 1, "outputGroup": "Sound"},
        {"type": "HealthController", "MaxHealth": health, "RewardPoints": reward,
         "OnDead": calls(*on_dead), "HealthCanvas": me + "Bar"},
        {"type": "EnemyShipAttack", "Vehicle": vehicle,
         "DetectRange": detect, "Shooter": me + "Gun", "RoboSounds": ["alert"],
         "Attacks": [{"shotTemplate": "#enemyBolt", "spawnPoints": [me + "Gun/Muzzle"],
                      "attackDelay": delay}]},
        {"type": "ExplodeAndDestroy", "ExplossionEffect": me + "Blast",
         "Force": collider["force"], "DestroyTime": 5, "DestroyedMat": "EnemyBurnt",
         "Skin": me + "Hull"},
        {"type": "VehicleRemoval"}, enemy_marker()]
    if stops:
        comps.append({"type": "BehaviourSwitch", "behaviours": list(stops)})
    bar = health_bar(eid, bar_height)
    bar["transform"]["scale"] = 2.2
    # The targeting point sits at the middle of the body.
    return with_target({"name": name, "id": eid, "tag": "Enemy", "transform": transform,
                        "components": comps, "children": [model,
                         {"name": "Detector", "components": [
                             {"type": "SphereCollider", "radius": detect, "isTrigger": True},
                             {"type": "EnemyDetector", "ESA": me}]},
                         bar, _blast(eid)] + list(extra_children)}, collider["center"][1] * 2)


# A craft circles its centre with the centre ahead of it, so it travels sideways: the model is
# turned a quarter inside its object to fly nose first (to the left for a clockwise circle seen
# from above, a positive speed), banked into the turn.
def craft_model_turn(speed):
    return [0, -90, -14] if speed > 0 else [0, 90, 14]

CRAFT = {"health": 120, "reward": 300, "detect": 40, "delay": 2.2, "span": 5.4}


def craft_model(eid, speed):
    hull = _part("Hull", "roundedbox", [0, 0, 0], [1.3, 0.8, 4.4], "EnemyHull", id=eid + "Hull")
    return {"name": "Model", "transform": {"rotation": craft_model_turn(speed)}, "children": [
        hull,
        _part("Nose", "sphere", [0, 0, 2.2], [1.0, 0.66, 1.5], "EnemyRed"),
        _part("Canopy", "sphere", [0, 0.42, 0.9], [0.7, 0.45, 1.2], "EnemyGlow"),
        _part("Wings", "box", [0, -0.05, -0.3], [CRAFT["span"], 0.14, 1.7], "EnemyHull"),
        _part("WingTipL", "box", [-CRAFT["span"] / 2, 0.05, -0.4], [0.25, 0.3, 1.4], "EnemyRed"),
        _part("WingTipR", "box", [CRAFT["span"] / 2, 0.05, -0.4], [0.25, 0.3, 1.4], "EnemyRed"),
        _part("TailFin", "box", [0, 0.65, -1.85], [0.14, 1.1, 1.0], "EnemyRed"),
        _part("TailWing", "box", [0, 0.1, -1.95], [2.0, 0.1, 0.7], "EnemyHull"),
        _part("EngineL", "cylinder", [-0.45, -0.05, -2.25], [0.45, 0.12, 0.45], "EnemyGlow",
              rot=[90, 0, 0]),
        _part("EngineR", "cylinder", [0.45, -0.05, -2.25], [0.45, 0.12, 0.45], "EnemyGlow",
              rot=[90, 0, 0]),
        _gun(eid, [0, -0.95, 0.8], 1.3)]}


def craft(i, center, height, radius, speed, phase):
    """An enemy craft circling `center` (x, z) at `height`, starting at `phase` degrees around
    it; returns the craft and the centre it looks at."""
    import math
    eid = "craft%d" % i
    cx, cz = center
    a = math.radians(phase)
    pos = [round(cx + radius * math.sin(a), 3), height, round(cz + radius * math.cos(a), 3)]
    focus = {"name": "Craft%dCircle" % i, "id": eid + "Circle",
             "transform": {"position": [cx, height, cz]}}
    body = _vehicle_enemy(
        eid, "EnemyCraft%d" % i, "NPC", {"position": pos},
        [{"type": "RotateCameraAround", "ObjectLookAt": "#%sCircle" % eid, "speed": speed}],
        craft_model(eid, speed),
        {"size": [4.6, 1.3, CRAFT["span"]], "center": [0, 0, 0], "mass": 400, "force": 0},
        CRAFT["health"], CRAFT["reward"], CRAFT["detect"], CRAFT["delay"], 0.6,
        stops=["RotateCameraAround"])
    return body, focus


CAR = {"health": 150, "reward": 400, "detect": 35, "delay": 1.6, "speed": 7}


def car_model(eid):
    wheels = []
    for n, x, z in (("FL", -1.1, 1.5), ("FR", 1.1, 1.5), ("BL", -1.1, -1.5), ("BR", 1.1, -1.5)):
        wheels.append(_part("Wheel" + n, "cylinder", [x, 0.42, z], [0.84, 0.3, 0.84],
                            "EnemyTyre", rot=[0, 0, 90]))
    return {"name": "Model", "children": wheels + [
        _part("Hull", "roundedbox", [0, 0.85, 0], [2.2, 0.8, 4.6], "EnemyHull", id=eid + "Hull"),
        _part("Cabin", "roundedbox", [0, 1.55, -0.35], [1.9, 0.65, 2.3], "EnemyHull"),
        _part("Windscreen", "box", [0, 1.55, 0.82], [1.7, 0.45, 0.06], "EnemyGlow"),
        _part("StripeL", "box", [-1.11, 0.95, 0], [0.04, 0.22, 4.0], "EnemyRed"),
        _part("StripeR", "box", [1.11, 0.95, 0], [0.04, 0.22, 4.0], "EnemyRed"),
        _part("Bumper", "box", [0, 0.6, 2.32], [2.1, 0.3, 0.12], "EnemyRed"),
        _part("LampL", "box", [-0.7, 0.9, 2.31], [0.4, 0.16, 0.06], "EnemyGlow"),
        _part("LampR", "box", [0.7, 0.9, 2.31], [0.4, 0.16, 0.06], "EnemyGlow"),
        _gun(eid, [0, 2.05, -0.3], 1.6)]}


def target_arrow(eid):
    """The red marker that floats over an enemy car, shown by the car itself."""
    return {"name": "TargetArrow", "id": eid + "Arrow", "active": False,
            "transform": {"position": [0, 4.2, 0], "rotation": [180, 0, 0]},
            "components": [{"type": "MeshFilter", "mesh": "cone"},
                           {"type": "MeshRenderer", "materials": ["EnemyGlow"]}]}


def car(i, x, z, yaw=0, city="/City"):
    """An enemy car with a roof gun that roams the streets of `city`."""
    eid = "car%d" % i
    c = _vehicle_enemy(
        eid, "EnemyCar%d" % i, "Car", {"position": [x, 0, z], "rotation": [0, yaw, 0]},
        [{"type": "NavMeshAgent", "radius": 1.3, "height": 2.2, "speed": CAR["speed"],
          "acceleration": 12, "angularSpeed": 180},
         {"type": "NavWanderer", "radius": 45, "restTime": 1.5, "city": city}],
        car_model(eid),
        {"size": [2.3, 1.6, 4.7], "center": [0, 1.0, 0], "mass": 900, "force": 120000},
        CAR["health"], CAR["reward"], CAR["detect"], CAR["delay"], 2.3,
        extra_children=[target_arrow(eid)], stops=["NavWanderer", "NavMeshAgent"])
    for comp in c["components"]:
        if comp["type"] == "EnemyShipAttack":
            comp["TargetArrow"] = "#%sArrow" % eid
    return c


def vehicle_enemy_materials():
    return {"EnemyHull": {"color": "#3A3C42"},
            "EnemyRed": {"color": "#C8262A"},
            "EnemyGlow": {"color": "#FF5A3C", "emission": "#FF3A20", "lit": False},
            "EnemyTyre": {"color": "#1A1A1C"},
            "EnemyBurnt": {"color": "#17130F"}}
