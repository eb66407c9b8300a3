"""Ground enemies: robots and big cats in the enemies' palette (dark grey and red with glowing
accents), their animator controllers and attack clips, their shots, and the enemies of Career 1.

An enemy is one object: its model, a body collider the player's shots strike, a navigation
agent, an animator, an audio source, health (its hurt and death call the AI), the AI itself and
three children: the gun (spawn point of its shots), the detection sphere and a floating health
bar that its health shows at the first hit."""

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
                health, ai],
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
