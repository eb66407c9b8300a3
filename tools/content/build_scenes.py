#!/usr/bin/env python3
"""Writes the game's menu and gameplay scenes, the hub template and their localisation terms.

    python3 tools/content/build_scenes.py      # from the repository root

The JSON it writes is ordinary scene data (docs/scene-format.md); this script keeps the many
similar UI objects consistent. Edit it and run it again rather than editing its output by hand.
"""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))

from build_hub import hub_template  # noqa: E402
from build_adconfig import TERMS as AD_TERMS, reader  # noqa: E402
from build_gameplay import main_scene  # noqa: E402
from build_frontend import level_selection_scene, loading_scene, music  # noqa: E402
from terms import TERMS  # noqa: E402
from build_shop import TERMS as SHOP_TERMS  # noqa: E402
from build_looks import materials, textures  # noqa: E402
from build_combat import add_attack_states, attack_clips  # noqa: E402
from build_enemies import (attack_clip, controller, enemy_materials,  # noqa: E402
                           vehicle_enemy_materials)
from build_transform import clips as transform_clips, transform_materials  # noqa: E402
from build_flight import TERMS as FLIGHT_TERMS, add_flight_states  # noqa: E402
from build_pickups import write_pickup_assets  # noqa: E402
from build_traffic import traffic_materials, vehicle_controller  # noqa: E402
import build_transport  # noqa: E402
from build_ads import place_hub_ads, place_scene_ads  # noqa: E402
import build_sound  # noqa: E402
import build_icons  # noqa: E402
import build_finish  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
HEADER = "// Written by tools/content/build_scenes.py: edit the script, not this file.\n"


def write(rel, data):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEADER)
        f.write(compact(json.dumps(data, indent=1, ensure_ascii=False)))
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def compact(text):
    """Keeps short lists of numbers and short objects on one line, so files stay readable."""
    text = re.sub(r"\[\s*([-0-9.eE,\s]+?)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)

    def flat(m):
        inner = " ".join(part.strip() for part in m.group(0).splitlines())
        inner = re.sub(r"\{ ", "{", inner)
        inner = re.sub(r" \}", "}", inner)
        return inner if len(inner) <= 100 else m.group(0)

    # innermost objects (no nested braces or brackets) that fit on a line
    for _ in range(3):
        text = re.sub(r"\{[^{}\[\]]*\}", flat, text)
    return text


def main_menu_scene():
    return {"objects": [
        {"template": "UIManager", "name": "UIManager"},
        {"name": "AdsSequence", "components": [{"type": "AdsSequence"}]},
        reader(),  # after the controller, which it configures
        {"name": "Sun", "transform": {"rotation": [50, -40, 0]},
         "components": [{"type": "Light", "intensity": 1.1}]},
        {"name": "City", "components": [{"type": "CityGenerator", "blocksX": 5, "blocksZ": 5,
                                         "seed": 7, "props": True}]},
        {"name": "MenuCamera", "tag": "MainCamera",
         "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 600},
                        {"type": "OrbitingCamera", "radius": 170, "height": 95, "speed": 4},
                        {"type": "AudioListener"}]},
        music("music_menu"),
    ]}


def write_attack_animations():
    """The ground forms' power-attack clips and their states in the forms' controllers."""
    for form in ("robot", "animal"):
        for name, clip in attack_clips(form).items():
            clip_path = os.path.join(CONTENT, "anim", form, name + ".clip.json")
            with open(clip_path, "w", encoding="utf-8") as f:
                json.dump(clip, f, indent=1)
                f.write("\n")
            print("wrote", os.path.relpath(clip_path, ROOT))
        path = os.path.join(CONTENT, "anim", form, form + ".controller.json")
        with open(path, encoding="utf-8") as f:
            controller = json.load(f)
        controller = add_attack_states(controller, form)
        if form == "robot":
            controller = add_flight_states(controller)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(controller, f, indent=1)
            f.write("\n")
        print("updated", os.path.relpath(path, ROOT))


def write_enemy_animations():
    """Each enemy kind's controller and attack clip."""
    for kind in ("robot", "animal"):
        folder = os.path.join(CONTENT, "anim", "enemy_" + kind)
        os.makedirs(folder, exist_ok=True)
        for rel, data in (("attack0.clip.json", attack_clip(kind)),
                          ("enemy_%s.controller.json" % kind, controller(kind))):
            path = os.path.join(folder, rel)
            with open(path, "w", encoding="utf-8") as f:
                json.dump(data, f, indent=1)
                f.write("\n")
            print("wrote", os.path.relpath(path, ROOT))


def write_transform_animations():
    """The six transition shows' clips."""
    folder = os.path.join(CONTENT, "anim", "transform")
    os.makedirs(folder, exist_ok=True)
    for name, clip in transform_clips().items():
        path = os.path.join(folder, name + ".clip.json")
        with open(path, "w", encoding="utf-8") as f:
            f.write(compact(json.dumps(clip, indent=1)))
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))


def write_transport_animations():
    """The transport cut scenes' clips and controller."""
    folder = os.path.join(CONTENT, "anim", "transport")
    os.makedirs(folder, exist_ok=True)
    for rel, data in build_transport.animations().items():
        path = os.path.join(folder, rel)
        with open(path, "w", encoding="utf-8") as f:
            f.write(compact(json.dumps(data, indent=1)))
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))


def merge_terms():
    for code, terms in TERMS.items():
        terms = dict(terms, **FLIGHT_TERMS[code])
        path = os.path.join(CONTENT, "loc", code + ".json")
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
        table["terms"].update(terms)
        table["terms"].update(SHOP_TERMS[code])
        table["terms"].update(build_transport.TERMS[code])
        table["terms"].update(AD_TERMS[code])
        with open(path, "w", encoding="utf-8") as f:
            json.dump(table, f, indent=2, ensure_ascii=False)
            f.write("\n")
        print("updated", os.path.relpath(path, ROOT))


def bake_navigation():
    """Bakes the scenes' navigation meshes into content/nav/ (tools/navbake) once the scenes are
    written; the game loads them instead of baking when a level opens."""
    tool = os.path.join(ROOT, "build", "release", "tools", "navbake", "navbake")
    if not os.path.exists(tool):
        print("build_scenes: %s is not built: the scenes' navigation meshes are not baked ahead "
              "(the game bakes them when a level opens); build it and run it" % tool)
        return
    subprocess.run([tool, "--content", CONTENT], check=True)


if __name__ == "__main__":
    menu, gameplay, selection, loading = (main_menu_scene(), main_scene(),
                                          level_selection_scene(), loading_scene())
    build_sound.dress_gameplay(gameplay)
    build_icons.dress_hud(gameplay)
    build_finish.dress_gameplay(gameplay)
    build_finish.dress_loading(loading)
    place_scene_ads(menu, gameplay, selection, loading)
    hub = hub_template()
    build_icons.dress_hub(hub)
    build_finish.dress_hub(hub)
    write("templates/UIManager.json", place_hub_ads(hub))
    for name, data in zip(("MainMenu", "MainScene", "LevelSelection", "Loading"),
                          (menu, gameplay, selection, loading)):
        write("scenes/%s.json" % name, data)
    for name, data in textures().items():
        write("textures/%s.json" % name, data)
    for name, data in materials().items():
        write("materials/%s.json" % name, data)
    for name, data in (list(enemy_materials().items()) + list(vehicle_enemy_materials().items()) +
                       list(traffic_materials().items())):
        write("materials/%s.json" % name, data)
    for name, data in transform_materials().items():
        write("materials/%s.json" % name, data)
    for name, data in build_transport.materials().items():
        write("materials/%s.json" % name, data)
    for name, data in build_transport.textures().items():
        write("textures/%s.json" % name, data)
    write_transport_animations()
    write_transform_animations()
    write_pickup_assets(CONTENT, write)
    build_icons.write_icons(CONTENT)
    build_finish.render_loading_art(CONTENT)
    vehicle_controller(os.path.join(CONTENT, "anim", "vehicle", "vehicle.controller.json"))
    write_attack_animations()
    build_sound.write_footstep_events(CONTENT)
    write_enemy_animations()
    merge_terms()
    bake_navigation()
