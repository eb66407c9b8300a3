"""Combat content of the gameplay scene: shot and effect templates, each form's attack slots,
spawn points and power-attack effects, the HUD's attack buttons with cool-down fills, the
sound-effect player and the water volume of Career 1 (its enemies come from build_enemies).

Templates live under the inactive root "CombatTemplates": a copy made at the top level of the
scene comes alive at once, while the templates themselves never run."""

from build_enemies import career1_enemies, shot_templates
from ui import calls, image, obj, rect, text

# --- particle looks -----------------------------------------------------------------------------


def particles(duration, lifetime, rate, size, start, end, speed=1.0, cone=25, loop=False,
              bursts=None, gravity=0.0, end_size=1.0, radius=0.0):
    ps = {"type": "ParticleSystem", "duration": duration, "loop": loop,
          "startLifetime": lifetime, "startSpeed": speed, "startSize": size,
          "startColor": start, "endColor": end, "endSizeMultiplier": end_size,
          "emissionRate": rate, "coneAngle": cone, "gravityModifier": gravity,
          "shapeRadius": radius, "maxParticles": 400}
    if bursts:
        ps["bursts"] = [{"time": t, "count": n} for t, n in bursts]
    return ps


def effect(name, ps, id=None, children=None, active=True, extra=()):
    o = {"name": name, "components": [ps] + list(extra)}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


MUZZLE = particles(0.15, 0.12, 0, 0.6, "#FFE9A0FF", "#FF8A2000", speed=3, cone=20,
                   bursts=[(0, 12)])
SPARKS = particles(0.3, 0.35, 0, 0.25, "#FFF2B0FF", "#FF600000", speed=7, cone=70,
                   bursts=[(0, 24)], gravity=1.0)
EXPLOSION = particles(0.6, 0.8, 0, 1.6, "#FFD070FF", "#80202000", speed=6, cone=180,
                      bursts=[(0, 60), (0.1, 30)], end_size=2.5)


def trail(color, rate=60):
    return particles(5, 0.35, rate, 0.35, color, color[:7] + "00", speed=0.2, cone=10, loop=True,
                     end_size=0.2)


def shot_body(radius, gravity=False):
    return [{"type": "Rigidbody", "useGravity": gravity, "freezeRotation": True},
            {"type": "SphereCollider", "radius": radius}]


# --- templates ----------------------------------------------------------------------------------

def templates():
    """The inactive root holding every shot and effect template."""
    kids = [
        effect("MuzzleFlash", MUZZLE, id="fxMuzzle"),
        effect("Sparks", SPARKS, id="fxSparks"),
        effect("Explosion", EXPLOSION, id="fxExplosion"),
        effect("MissileVisual", particles(5, 0.2, 40, 0.5, "#FFFFFFFF", "#FFB04000", speed=0.5,
                                          cone=5, loop=True), id="fxMissileVisual",
               children=[effect("SmokeTrail", trail("#C8C8C8C0", 80))]),
        # The laser bolt: moved every frame, a bright core and a trail released at the hit.
        {"name": "LaserBolt", "id": "laserBolt", "tag": "Bullet",
         "components": shot_body(0.25) + [
             {"type": "ProjectileMoveScript", "speed": 45, "accuracy": 97,
              "muzzleTemplate": "#fxMuzzle", "hitTemplate": "#fxSparks",
              "shotSFX": "laser", "hitSFX": "hit", "trails": ["#laserBolt/LaserTrail"]},
             {"type": "DamageController", "MinDamage": 20, "MaxDamage": 35,
              "AutoDestructTime": 2},
             {"type": "AudioSource", "spatialBlend": 1, "outputGroup": "Sound"},
             particles(5, 0.08, 120, 0.45, "#7FF6FFFF", "#2090FF00", speed=0, cone=0, loop=True)],
         "children": [effect("LaserTrail", trail("#40C8FFC0", 90))]},
        # The missile: swept by physics, a seeker when the form has an aim target.
        {"name": "Missile", "id": "missile", "tag": "Bullet",
         "components": shot_body(0.3) + [
             {"type": "Projectile", "speed": 22, "lifetime": 4, "seekRate": 120,
              "seekTag": "Enemy", "targetListUpdateRate": 0.5, "explosion": "#fxExplosion"},
             {"type": "ETFXProjectileScript", "impactParticle": "#fxExplosion",
              "projectileParticle": "#fxMissileVisual", "muzzleParticle": "#fxMuzzle",
              "speed": 22, "colliderRadius": 0.6},
             {"type": "DamageController", "MinDamage": 45, "MaxDamage": 70,
              "AutoDestructTime": 5}]},
        # A bomblet of the cluster bomb: a small blast wherever it lands.
        {"name": "Bomblet", "id": "bomblet", "tag": "Bullet",
         "components": shot_body(0.2, gravity=True) + [
             {"type": "Projectile", "projectileType": "ClusterBomb", "speed": 7, "lifetime": 1.2,
              "explosion": "#bombletBlast"},
             particles(5, 0.2, 40, 0.3, "#FFC060FF", "#FF400000", speed=0, cone=0, loop=True)]},
        {"name": "BombletBlast", "id": "bombletBlast",
         "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                        {"type": "SphereCollider", "radius": 3.5, "isTrigger": True},
                        {"type": "AreaDamage", "DamageRadius": 3.5},
                        particles(0.4, 0.6, 0, 1.0, "#FFD070FF", "#80202000", speed=4,
                                  cone=180, bursts=[(0, 30)], end_size=2)]},
        # The cluster bomb: lobbed, it bursts into bomblets on contact or after its flight.
        {"name": "ClusterBomb", "id": "clusterBomb", "tag": "Bullet",
         "components": shot_body(0.35, gravity=True) + [
             {"type": "Projectile", "projectileType": "ClusterBomb", "speed": 16, "lifetime": 1.4,
              "explosion": "#fxExplosion", "clusterBomb": "#bomblet", "clusterBombCount": 6,
              "clusterSpread": 7},
             particles(5, 0.3, 60, 0.5, "#FFB040FF", "#FF300000", speed=0, cone=0, loop=True)]},
        # The big cat's swipe: a short, wide blow moved a few metres.
        {"name": "ClawSwipe", "id": "clawSwipe", "tag": "Bullet",
         "components": shot_body(0.6) + [
             {"type": "ProjectileMoveScript", "speed": 20, "accuracy": 100,
              "hitTemplate": "#fxSparks", "hitSFX": "hit"},
             {"type": "DamageController", "MinDamage": 25, "MaxDamage": 40,
              "AutoDestructTime": 0.35},
             particles(5, 0.15, 90, 0.8, "#FFFFFFC0", "#FFE0A000", speed=1, cone=60,
                       loop=True)]},
    ]
    kids += shot_templates()
    return {"name": "CombatTemplates", "active": False, "children": kids}


# --- the forms' attacks ---------------------------------------------------------------------------

def power_blast(fid):
    """A form's "Power" effect: a blast that hurts every enemy it reaches, shown at the spawn."""
    return {"name": "PowerBlast", "id": fid + "Blast", "active": False,
            "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                           {"type": "SphereCollider", "radius": 6, "isTrigger": True},
                           {"type": "AreaDamage", "DamageRadius": 6},
                           particles(0.8, 0.7, 0, 2.2, "#9FE8FFFF", "#2060FF00", speed=9,
                                     cone=180, bursts=[(0, 90), (0.15, 40)], end_size=2.2,
                                     radius=1.0)]}


def attack_children(fid, height, reach, gun=True):
    """Spawn points, the power blast, the shoulder gun and the water splash under a form."""
    kids = [{"name": "ShotSpawn", "transform": {"position": [0, height * 0.6, reach]}},
            {"name": "ShotSpawnL", "transform": {"position": [-0.6, height * 0.8, reach]}},
            {"name": "ShotSpawnR", "transform": {"position": [0.6, height * 0.8, reach]}},
            {"name": "BlastSpawn", "transform": {"position": [0, 0.5, 3]}},
            {"name": "LobSpawn", "transform": {"position": [0, height + 0.3, reach],
                                               "rotation": [-30, 0, 0]}},
            {"name": "AimPoint", "transform": {"position": [0, height * 0.55, 0]}},
            power_blast(fid),
            effect("WaterSplash", particles(1, 0.6, 40, 0.5, "#CFEFFFC0", "#CFEFFF00", speed=3,
                                            cone=50, loop=True, gravity=0.6, radius=0.6),
                   active=False)]
    if gun:
        kids.append({"name": "ShoulderGun", "active": False,
                     "transform": {"position": [0.5, height + 0.15, 0.2], "scale": [0.25, 0.25, 0.9]},
                     "components": [{"type": "MeshFilter", "mesh": "box"},
                                    {"type": "MeshRenderer", "materials": ["Steel"]}]})
    return kids


def slot(template, spawns, fill=None, reset=1.0, power=False):
    s = {"shotTemplate": template, "spawnPoints": spawns, "resetTime": reset, "useActive": power}
    if fill:
        s["Fill_Image"] = fill
    return s


def attack_components(fid, kind):
    """The form's projectile controller and attack keys. `kind`: robot, vehicle or animal."""
    me = "#" + fid
    if kind == "vehicle":
        slots = [slot("#laserBolt", [me + "/ShotSpawnL", me + "/ShotSpawnR"]),
                 slot("#missile", [me + "/ShotSpawn"], "#%sMissileFill" % fid, 4)]
    else:
        first = "#laserBolt" if kind == "robot" else "#clawSwipe"
        slots = [slot(first, [me + "/ShotSpawn"]),
                 slot("#missile", [me + "/ShotSpawnL", me + "/ShotSpawnR"],
                      "#%sMissileFill" % fid, 4),
                 slot(me + "/PowerBlast", [me + "/BlastSpawn"], "#%sPowerFill" % fid, 6,
                      power=True),
                 slot("#clusterBomb", [me + "/LobSpawn"], "#%sPower2Fill" % fid, 8)]
    pc = {"type": "ProjectileController", "projectiles": slots, "ShooterTag": "Player",
          "ShootMeAt": me + "/AimPoint"}
    if kind != "vehicle":
        pc["GunToBeActivated"] = me + "/ShoulderGun"
    keys = {"type": "MyAttackScript", "isVehicle": kind == "vehicle", "resetAtk": 0.4,
            "WaterEffects": [me + "/WaterSplash"]}
    return [pc, keys]


# --- HUD ----------------------------------------------------------------------------------------

def attack_button(name, term, pos, size, fid, key, face):
    """A power button: a dark base, the bright face that is its cool-down fill, a label."""
    fill = image("Fill", face, size=(size - 12, size - 12), fill="Vertical",
                 id="%s%sFill" % (fid, name), raycast=False)
    label = text("Label", term, size=(size, size), font=int(size * 0.22))
    b = image(name, "#141A22D0", anchor=(1, 0), size=(size, size), pos=pos,
              id=fid + name, children=[fill, label])
    b["components"] += [{"type": "VirtualButton", "keyCode": key}, {"type": "OnScreenButton"}]
    return b


def attack_buttons(fid, kind):
    # An arc above Run, Fire and Jump that stays left of the form switches on the right edge.
    buttons = [attack_button("Missile", "Hud/Missile", (-660, 290), 120, fid, 104, "#C0602EE0")]
    if kind != "vehicle":
        buttons += [attack_button("Power", "Hud/Power", (-490, 330), 120, fid, 112, "#3E7BD0E0"),
                    attack_button("Power2", "Hud/Power2", (-320, 370), 120, fid, 111,
                                  "#7A48C8E0")]
    return buttons


# --- the world ------------------------------------------------------------------------------------

EFFECT_SOUNDS = [("Laser", "laser"), ("Missile", "missile"), ("Explosion", "explosion"),
                 ("Hit", "hit"), ("Footstep", "footstep1"), ("RightPunch", "punch_right"),
                 ("LeftPunch", "punch_left"), ("Kick", "kick")]


def sound_player():
    return {"name": "SoundEffects", "components": [
        {"type": "SoundEffects",
         "effects": [{"name": n, "clip": "audio/" + c} for n, c in EFFECT_SOUNDS]}]}


def career1_children():
    kids = career1_enemies()
    kids.append({"name": "Fountain", "tag": "Water", "transform": {"position": [-6, 0, 6]},
                 "components": [{"type": "BoxCollider", "size": [4, 2, 4], "center": [0, 1, 0],
                                 "isTrigger": True},
                                particles(1, 1.2, 30, 0.6, "#8FD8FFC0", "#8FD8FF00", speed=4,
                                          cone=15, loop=True, gravity=0.5, radius=1.2)]})
    return kids


# --- power-attack animations ----------------------------------------------------------------------

def _swing(path, keys):
    return {"path": path, "property": "rotation", "interpolation": "smooth",
            "keys": [{"t": t, "v": v} for t, v in keys]}


def attack_clips(form):
    """The three power-attack clips of a ground form; their events drive the controller."""
    arm = "Body/ArmR" if form == "robot" else "Body/Head"
    return {
        "missile": {"name": "missile", "length": 0.8, "loop": False,
                    "curves": [_swing(arm, [(0, [0, 0, 0]), (0.3, [-80, 0, 0]),
                                            (0.8, [0, 0, 0])])],
                    "events": [{"time": 0.35, "function": "Shoot", "int": 1}]},
        "power": {"name": "power", "length": 1.2, "loop": False,
                  "curves": [_swing("Body", [(0, [0, 0, 0]), (0.3, [25, 0, 0]), (0.45, [-10, 0, 0]),
                                             (1.2, [0, 0, 0])])],
                  "events": [{"time": 0.4, "function": "Shoot", "int": 2},
                             {"time": 0.4, "function": "Kick"},
                             {"time": 1.1, "function": "DeactiveAttack"}]},
        "power2": {"name": "power2", "length": 1.2, "loop": False,
                   "curves": [_swing("Body", [(0, [0, 0, 0]), (0.4, [-15, 0, 0]),
                                              (1.2, [0, 0, 0])])],
                   "events": [{"time": 0.1, "function": "ActivateGun", "int": 0},
                              {"time": 0.5, "function": "Shoot", "int": 3},
                              {"time": 1.0, "function": "ActivateGun", "int": 1}]},
    }


ATTACK_STATES = [("Missile", "missile"), ("Power", "power"), ("Power2", "power2")]


def add_attack_states(controller, form):
    """Adds the power-attack triggers, states and transitions to a form's controller (again
    and again gives the same file)."""
    names = {p["name"] for p in controller["parameters"]}
    for trigger, _ in ATTACK_STATES:
        if trigger not in names:
            controller["parameters"].append({"name": trigger, "type": "trigger"})
    states = {s["name"] for s in controller["states"]}
    for trigger, clip in ATTACK_STATES:
        if trigger not in states:
            controller["states"].append({"name": trigger, "clip": "anim/%s/%s" % (form, clip)})
    controller["transitions"] = [t for t in controller["transitions"]
                                 if t["from"] not in dict(ATTACK_STATES)]
    for trigger, _ in ATTACK_STATES:
        controller["transitions"].append({"from": trigger, "to": "Idle", "hasExitTime": True,
                                          "exitTime": 1.0, "duration": 0.1})
    any_state = [t for t in controller["anyState"] if t["to"] not in dict(ATTACK_STATES)]
    controller["anyState"] = [{"to": t, "conditions": [{"parameter": t, "mode": "If"}]}
                              for t, _ in ATTACK_STATES] + any_state
    return controller
