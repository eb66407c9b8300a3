"""Where the game's generated sounds are heard, added to the built gameplay scene: footsteps on
the robot's and the big cat's walk and run (events of their clips), the bus's engine hum that
rises with its speed, the missile's launch, and a sound and a short camera shake on every
explosion (shot blasts, wrecks of enemy craft and cars, the robot's own).

`dress_gameplay(scene)` edits the scene dictionary in place; `write_footstep_events(content)`
adds the step events to the clip files."""

import json
import os

from scene_walk import find_id, walk

STEP_CLIPS = ["robot/walk", "robot/run", "animal/walk", "animal/run"]

# Objects that blow up when they are switched on or made from a template.
BLAST_IDS = ("fxExplosion", "bombletBlast")
BLAST_NAMES = ("Explosion", "ShipBlast")


def write_footstep_events(content):
    """A step where each foot meets the ground: at the start and the middle of every cycle."""
    for rel in STEP_CLIPS:
        path = os.path.join(content, "anim", rel + ".clip.json")
        with open(path, encoding="utf-8") as f:
            clip = json.load(f)
        length = float(clip["length"])
        others = [e for e in clip.get("events", []) if e.get("function") != "Footstep"]
        steps = [{"time": round(length * f, 3), "function": "Footstep"} for f in (0.02, 0.52)]
        clip["events"] = sorted(others + steps, key=lambda e: e["time"])
        with open(path, "w", encoding="utf-8") as f:
            json.dump(clip, f, indent=1)
            f.write("\n")
        print("updated", os.path.relpath(path, os.path.dirname(content)))


def _source(clip, loop=False, volume=1.0, min_distance=8.0):
    return {"type": "AudioSource", "clip": clip, "playOnAwake": True, "loop": loop,
            "spatialBlend": 1, "minDistance": min_distance, "outputGroup": "Sound",
            "volume": volume}


def _shaker():
    """Felt within 40 m, strongest close by; a fraction of a second."""
    return {"type": "CameraShaker", "duration": 0.45, "magnitude": 0.8, "distanceFalloff": 40,
            "intensity": [[0, 1], [1, 0]]}


def _is_blast(o):
    return o.get("id") in BLAST_IDS or o.get("name") in BLAST_NAMES


def dress_gameplay(scene):
    objects = scene["objects"]
    for o in walk(objects):
        types = [c["type"] for c in o.get("components", [])]
        if _is_blast(o) and "ParticleSystem" in types:
            if "AudioSource" not in types:
                o["components"].append(_source("explosion", min_distance=12))
            if "CameraShaker" not in types:
                o["components"].append(_shaker())
        # Enemies walk on the same clips as the heroes: their steps are heard too.
        if "AIController" in types and "HitSounds" not in types:
            o["components"].append({"type": "HitSounds"})
    missile = find_id(objects, "missile")
    missile["components"].append(_source("missile", volume=0.8))

    vehicle = find_id(objects, "vehicle")
    vehicle.setdefault("children", []).append(
        {"name": "Engine", "transform": {"position": [0, 1, 1.5]},
         "components": [_source("engine_hum", loop=True, volume=0.3, min_distance=15),
                        {"type": "EngineSound"}]})

    for o in walk(objects):
        for c in o.get("components", []):
            if c["type"] == "SoundEffects":
                names = {e["name"] for e in c["effects"]}
                if "Footstep2" not in names:
                    c["effects"].append({"name": "Footstep2", "clip": "audio/footstep2"})
                for e in c["effects"]:
                    if e["name"].startswith("Footstep"):
                        e["volume"] = 0.6
