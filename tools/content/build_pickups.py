"""Pickups, targeting and their look: the coins, guns and health placed in the levels, the aim
assist and pickup manager of every hero form, the HUD's crosshair, the targeting point on every
enemy, and the assets these use (materials, the spin-and-bob clip, the crosshair picture).

Pickups are saturated and easy to spot (coins gold, health green, guns cyan); each spins slowly
and bobs. A taken pickup sparkles and chimes, and comes back after a few seconds."""

import json
import math
import os
import struct
import zlib

# --- looks --------------------------------------------------------------------------------------

MATERIALS = {
    "PickupGold": {"color": "#F5C542", "emission": [0.30, 0.22, 0.02], "lit": True},
    "PickupHealth": {"color": "#3DDC5A", "emission": [0.06, 0.28, 0.09], "lit": True},
    "PickupHealthCore": {"color": "#F4FFF6", "emission": [0.2, 0.2, 0.2], "lit": True},
    "PickupGun": {"color": "#2EE6F0", "emission": [0.05, 0.28, 0.30], "lit": True},
    "PickupGunDark": {"color": "#1B4E58", "lit": True},
}

SPIN_CLIP = "anim/pickup/spin"


def spin_clip():
    """One slow turn of the visible item in 4 s, bobbing twice on the way."""
    bob = [(t, [0, 1.0 + (0.25 if t % 2 else 0), 0]) for t in range(5)]
    return {"name": "spin", "length": 4, "loop": True, "curves": [
        {"path": "Item", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]},
                                                         {"t": 4, "v": [0, 360, 0]}]},
        {"path": "Item", "property": "position", "interpolation": "smooth",
         "keys": [{"t": t, "v": v} for t, v in bob]}]}


def crosshair_png(size=128):
    """A white ring with four inward ticks and a centre dot, outlined dark, on transparency."""
    c = (size - 1) / 2.0
    rows = []
    for y in range(size):
        row = bytearray([0])  # filter: none
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            tick = (abs(dx) < 3 and 26 < abs(dy) < 44) or (abs(dy) < 3 and 26 < abs(dx) < 44)
            white = 46 <= r <= 54 or tick or r <= 4
            dark = (43 <= r <= 57 or r <= 7 or
                    (abs(dx) < 6 and 23 < abs(dy) < 47) or (abs(dy) < 6 and 23 < abs(dx) < 47))
            if white:
                row += bytes([255, 255, 255, 235])
            elif dark:
                row += bytes([20, 24, 30, 170])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def write_pickup_assets(content, write):
    """Materials through `write` (the scene writer); the clip and the picture directly."""
    for name, data in MATERIALS.items():
        write("materials/%s.json" % name, data)
    clip_path = os.path.join(content, SPIN_CLIP + ".clip.json")
    os.makedirs(os.path.dirname(clip_path), exist_ok=True)
    with open(clip_path, "w", encoding="utf-8") as f:
        json.dump(spin_clip(), f, indent=1)
        f.write("\n")
    png = os.path.join(content, "textures", "Crosshair.png")
    with open(png, "wb") as f:
        f.write(crosshair_png())
    print("wrote", os.path.relpath(clip_path, os.path.dirname(content)))
    print("wrote", os.path.relpath(png, os.path.dirname(content)))


# --- pieces -------------------------------------------------------------------------------------

def _part(name, mesh, material, pos, scale, rot=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(pos), "rotation": list(rot),
                                        "scale": list(scale)},
            "components": [{"type": "MeshFilter", "mesh": mesh},
                           {"type": "MeshRenderer", "materials": [material]}]}


def _sparkle(color, loop, bursts=None, rate=0.0):
    ps = {"type": "ParticleSystem", "duration": 1.0, "loop": loop, "startLifetime": 0.7,
          "startSpeed": 2.5, "startSize": 0.3, "startColor": color, "endColor": color[:7] + "00",
          "endSizeMultiplier": 0.3, "emissionRate": rate, "coneAngle": 180,
          "gravityModifier": -0.1, "shapeRadius": 0.4, "maxParticles": 200}
    if bursts:
        ps["bursts"] = [{"time": t, "count": n} for t, n in bursts]
    return ps


MODELS = {
    "Coins": lambda: [_part("Coin", "cylinder", "PickupGold", (0, 0, 0), (0.9, 0.12, 0.9),
                            (90, 0, 0))],
    "Heal": lambda: [_part("Upright", "box", "PickupHealth", (0, 0, 0), (0.3, 0.9, 0.3)),
                     _part("Across", "box", "PickupHealth", (0, 0, 0), (0.9, 0.3, 0.3)),
                     _part("Core", "box", "PickupHealthCore", (0, 0, 0), (0.34, 0.34, 0.34))],
    "Gun": lambda: [_part("Body", "box", "PickupGun", (0, 0, 0), (0.28, 0.32, 0.9)),
                    _part("Barrel", "cylinder", "PickupGunDark", (0, 0.05, 0.6),
                          (0.14, 0.4, 0.14), (90, 0, 0)),
                    _part("Grip", "box", "PickupGunDark", (0, -0.3, -0.2), (0.2, 0.4, 0.22),
                          (-15, 0, 0))],
}
COLORS = {"Coins": "#FFE27AFF", "Heal": "#7CFF96FF", "Gun": "#7FF6FFFF"}


def pickup(kind, pid, x, z, points=0, reset=5.0):
    """A pickup on the street at (x, z): a trigger box the player walks into, the spinning item
    and the sparkle and chime shown while it is taken."""
    me = "#" + pid
    return {"name": "Pickup" + kind, "id": pid, "transform": {"position": [x, 0, z]},
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [1.6, 2.4, 1.6],
                 "center": [0, 1.2, 0]},
                {"type": "PickableItem", "Reward": kind, "RewardPoints": points,
                 "ResetTime": reset, "HitEffect": me + "/Taken", "Item": me + "/Item"},
                {"type": "Animation", "clips": [SPIN_CLIP], "clip": "spin"}],
            "children": [
                {"name": "Item", "transform": {"position": [0, 1.0, 0], "scale": [1.4, 1.4, 1.4]},
                 "children": MODELS[kind]()},
                {"name": "Taken", "active": False, "transform": {"position": [0, 1.0, 0]},
                 "components": [_sparkle(COLORS[kind], True, [(0, 30)], rate=12),
                                {"type": "AudioSource", "clip": "pickup", "playOnAwake": True,
                                 "spatialBlend": 1, "outputGroup": "Sound"}]}]}


# Career 1 starts at the crossing (0, 0) facing +Z, where its enemies are: the pickups lie on the
# cross street, coins to the west and the health and gun to the east, off the enemies' street.
CAREER1 = [("Coins", -10, 0, 50), ("Coins", -14, 0, 50), ("Coins", -18, 0, 50),
           ("Heal", 12, 0, 40), ("Gun", 18, 0, 0)]


# The levels where everything comes at once hold more health on the streets around their start:
# one health pickup does not last a player through Career 5's crowd or Survival's five minutes.
MORE_HEALTH = {"lvlC4": [(30, -50), (-30, -50), (50, -20), (-50, -20)],
               "lvlS0": [(-20, -50), (-80, -50), (-50, -20), (-50, -80)]}


def level_pickups(level_id, start):
    """The pickups of one level's content. Career 1 has its own; the others get a pair of coins,
    a health and a gun on the cross street of their start, beside the way the start faces."""
    if level_id == "lvlC0":
        places = CAREER1
    else:
        x, z = start
        across = (0, 1) if x != 0 else (1, 0)  # starts off the middle face along X
        places = [("Coins", -10, 50), ("Coins", -14, 50), ("Heal", 12, 40), ("Gun", 18, 0)]
        places = [(k, x + across[0] * d, z + across[1] * d, p) for k, d, p in places]
        places += [("Heal", hx, hz, 40) for hx, hz in MORE_HEALTH.get(level_id, [])]
    return [pickup(kind, "%sPickup%d" % (level_id, i), px, pz, points)
            for i, (kind, px, pz, points) in enumerate(places)]


def add_pickups(contents, starts):
    """Adds the pickups to each level's content root (`starts`: (start id, content ref, (x, z)))."""
    start_of = {content.lstrip("#"): pos for _, content, pos in starts}
    for c in contents:
        if c["id"] in start_of:
            c.setdefault("children", []).extend(level_pickups(c["id"], start_of[c["id"]]))


# --- the forms ------------------------------------------------------------------------------------

CROSSHAIR_ID = "crosshair"


def crosshair():
    """The HUD's crosshair: an image the aim assist moves onto its target; at the screen's centre
    while there is none. Shown by the first form's aim assist at its first frame."""
    return {"name": "Crosshair", "id": CROSSHAIR_ID, "active": False, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
         "pivot": [0.5, 0.5], "sizeDelta": [120, 120], "anchoredPosition": [0, 0]},
        {"type": "Image", "color": "#FFFFFF", "sprite": "Crosshair", "raycastTarget": False}]}


# Reach of each form's aim assist: the big cat's swipe carries only a few metres.
ASSIST_RANGE = {"robot": 100, "vehicle": 100, "animal": 40}


def form_parts(fid, kind, height):
    """The components and children a form needs to aim and to collect: its aim assist, its
    pickup manager and the gun it carries for a while after a gun pickup."""
    comps = [{"type": "AimAssist", "aimCrosshair": "#" + CROSSHAIR_ID,
              "assistRange": ASSIST_RANGE[kind]},
             {"type": "PickupManager", "GunItems": ["#%s/PickupGun" % fid], "GunLifeTime": 10}]
    side = -0.55 if kind != "vehicle" else 0
    gun = {"name": "PickupGun", "active": False,
           "transform": {"position": [side, height + 0.1, 0.3]},
           "children": [_part("Body", "box", "PickupGun", (0, 0, 0), (0.22, 0.26, 0.8)),
                        _part("Barrel", "cylinder", "PickupGunDark", (0, 0.04, 0.55),
                              (0.12, 0.35, 0.12), (90, 0, 0))]}
    return comps, [gun]


# --- the enemies ----------------------------------------------------------------------------------

def with_target(enemy, height):
    """Gives an enemy its targeting point at chest height (what the crosshair sits on and shots
    seek) and a gold burst shown when it dies, as the reward it gives."""
    eid = enemy["id"]
    point = {"name": "TargetPoint", "id": eid + "Target",
             "transform": {"position": [0, round(height * 0.55, 2), 0]},
             "components": [{"type": "TargetScript"},
                            {"type": "GivePlayerReward", "GiveParticle": "#%sTarget/Reward" % eid}],
             "children": [{"name": "Reward", "active": False,
                           "components": [_sparkle("#FFD85AFF", False, [(0, 40)])]}]}
    enemy.setdefault("children", []).append(point)
    for c in enemy["components"]:
        if c["type"] == "HealthController":
            c.setdefault("OnDead", []).append({"target": "#%sTarget" % eid,
                                               "component": "GivePlayerReward",
                                               "method": "GiveReward"})
    return enemy
