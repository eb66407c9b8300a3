"""The finish of the screens: the loading screen's artwork (the three hero forms on a street of the
city, rendered by our own renderer through tools/kits_preview), the HUD's red flash when the
player is hurt, and the earned stars on the success panel.

The artwork is rendered once and kept in content/textures/LoadingArt.png; run this module with
`--render-art` after a release build to draw it again."""

import os
import subprocess
import sys

from scene_walk import find_id, find_name, walk

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PREVIEW = os.path.join(ROOT, "build", "release", "tools", "kits_preview", "kits_preview")
ART = "LoadingArt"


def render_loading_art(content, force=False):
    path = os.path.join(content, "textures", ART + ".png")
    if os.path.exists(path) and not force:
        return
    if not os.path.exists(PREVIEW):
        sys.exit("build_finish: %s is missing and %s is not built" % (path, PREVIEW))
    subprocess.run([PREVIEW, path, "1280", "720", "0"], check=True)
    print("wrote", os.path.relpath(path, ROOT))


def _rect(stretch=None, anchor=(0.5, 0.5), size=(0, 0), pos=(0, 0), pivot=None):
    lo, hi = (stretch[:2], stretch[2:]) if stretch else (anchor, anchor)
    return {"type": "RectTransform", "sizeDelta": list(size), "anchoredPosition": list(pos),
            "anchorMin": list(lo), "anchorMax": list(hi),
            "pivot": list(pivot or (anchor if not stretch else (0.5, 0.5)))}


def _comp(o, kind):
    return next(c for c in o["components"] if c["type"] == kind)


def dress_loading(scene):
    """The artwork fills the screen; a dark band at the bottom keeps the bar and tips readable
    and the title sits near the top, under the banner ad's strip."""
    canvas = find_name(scene["objects"], "Canvas")
    backdrop = find_name([canvas], "Backdrop")
    _comp(backdrop, "Image").update({"sprite": ART, "color": "#FFFFFF"})
    shade = {"name": "Shade", "components": [
        _rect(stretch=(0, 0, 1, 0), size=(0, 560), pivot=(0.5, 0)),
        {"type": "Image", "color": "#FFFFFF", "sprite": "Shade", "raycastTarget": False}]}
    kids = canvas["children"]
    kids.insert(kids.index(backdrop) + 1, shade)
    title = find_name([canvas], "Title")
    title["components"][0] = _rect(anchor=(0.5, 1), size=(1400, 220), pos=(0, -170))


def dress_gameplay(scene):
    """The red flash under the HUD's controls, raised by every hit on a player form."""
    hud = find_name(scene["objects"], "CanvasHUD")
    hud["children"].insert(0, {"name": "HitFlash", "id": "hitFlash", "components": [
        _rect(stretch=(0, 0, 1, 1)),
        {"type": "Image", "color": "#FF1E1E00", "raycastTarget": False},
        {"type": "HitFlash"}]})
    for fid in ("robot", "vehicle", "animal"):
        health = _comp(find_id(scene["objects"], fid), "HealthController")
        health.setdefault("onReceiveDamage", []).append(
            {"target": "#hitFlash", "component": "HitFlash", "method": "Flash"})


def dress_hub(template):
    """Three stars on the success panel, lit for the stars the level earned."""
    panel = next(o for o in walk([template]) if o["name"] == "SuccessPanel")
    _comp(panel, "RectTransform")["sizeDelta"][1] += 100
    title = next(k for k in panel["children"] if k["name"] == "Title")
    _comp(title, "RectTransform")["anchoredPosition"][1] += 60
    stars = [{"name": "Star%d" % i, "id": "resultStar%d" % i, "components": [
        _rect(size=(100, 100), pos=(-120 + 120 * i, 0)),
        {"type": "Image", "color": "#FFFFFF", "sprite": "Star", "raycastTarget": False}]}
        for i in range(3)]
    panel["children"].insert(1, {"name": "Stars", "components": [
        _rect(size=(380, 110), pos=(0, 215)),
        {"type": "ResultStars", "stars": ["#resultStar%d" % i for i in range(3)]}],
        "children": stars})


if __name__ == "__main__":
    render_loading_art(os.path.join(ROOT, "content"), force="--render-art" in sys.argv)
