"""Where the shipped screens ask for ads: interstitial buttons, banner panels and their close
buttons, the rewarded availability indicator and the reload timer. Each slot number is the
mediation slot the controller serves (0 main menu, 1 level success, 2 level failure, 3 rewarded,
4 loading screen)."""


def _find(node, path):
    """The object at `path` ("A/B/C", by names) below `node`, or an error naming the path."""
    for name in path.split("/"):
        children = node.get("children", []) if isinstance(node, dict) else node
        match = [c for c in children if c.get("name") == name]
        if not match:
            raise KeyError("build_ads: no object '%s' on the way to '%s'" % (name, path))
        node = match[0]
    return node


def _add(objects, path, *components):
    _find(objects, path)["components"].extend(components)


def ad(slot):
    return {"type": "Ad", "argu": slot}


def banner(kind):
    return {"type": "ShowNativeBanner", "BanerArgue": kind}


AVAILABLE = {"type": "adAvailable"}
CLOSE_BANNER = {"type": "DestroyNativeBanner"}
RELOAD = {"name": "AdsReload", "components": [{"type": "LoadRewarded"}]}


def place_hub_ads(hub):
    """The hub template: the menu's play button, the result panels, their video buttons."""
    canvas = _find([hub], "UIManager/HubCanvas")
    _add(canvas, "MainMenuRoot/Buttons/Play", ad(0))
    game = "GameplayRoot/"
    _add(canvas, game + "SuccessPanel", banner(0))
    _add(canvas, game + "SuccessPanel/Next", ad(1))
    _add(canvas, game + "SuccessPanel/MainMenu", CLOSE_BANNER)
    _add(canvas, game + "SuccessPanel/Coins4x", AVAILABLE)
    _add(canvas, game + "FailPanel", banner(0))
    _add(canvas, game + "FailPanel/Restart", ad(2))
    _add(canvas, game + "FailPanel/MainMenu", CLOSE_BANNER)
    _add(canvas, game + "FailPanel/Skip", AVAILABLE)
    return hub


def place_scene_ads(main_menu, main_scene, level_selection, loading):
    """The scenes: reload timers where rewarded videos are offered, the level selection's play
    button (it leads to the loading screen) and the loading screen's top banner."""
    main_menu["objects"].append(dict(RELOAD))
    main_scene["objects"].append(dict(RELOAD))
    _add(level_selection["objects"], "Canvas/InsPnl/Play", ad(4))
    _add(loading["objects"], "Canvas", banner(1))
