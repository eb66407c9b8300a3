"""The level selection and loading scenes."""

from ui import ACCENT, ACTIVATOR, GOLD, PANEL, button, calls, image, obj, panel, rect, text

SEL = "#selection"
MODES = [("Career", 5), ("Transport", 3)]


TILE, PITCH = 220, 250  # a tile and the distance between tiles: the selection frame fits between


def level_button(mode, i, count):
    bid = "%s%d" % (mode[0].lower(), i)
    return obj("Level%d" % (i + 1), [
        rect(size=(TILE, TILE), pos=((i - (count - 1) / 2) * PITCH, 0)),
        {"type": "Image", "color": "#2B3A4A"},
        {"type": "Button"},
        {"type": "LevelButton", "LevelNo": i, "LevelText": "#" + bid + "Text",
         "Stars": "#" + bid + "Stars", "SelectEffect": "#" + bid + "Sel",
         "LockIcon": "#" + bid + "Lock"},
    ], [
        image("Selected", ACCENT, size=(236, 236), id=bid + "Sel", active=False, raycast=False),
        text("Number", literal=str(i + 1), size=(200, 120), pos=(0, 20), font=90, id=bid + "Text"),
        obj("Stars", [rect(size=(180, 40), pos=(0, -70))],
            [image("Star%d" % s, GOLD, size=(40, 40), pos=(-50 + 50 * s, 0), raycast=False)
             for s in range(3)], id=bid + "Stars", active=False),
        # A locked tile dims its number and says so below it, where an open tile shows stars.
        image("Lock", "#000000A8", size=(TILE, TILE), id=bid + "Lock", raycast=False,
              children=[text("LockText", "Level/Locked", size=(200, 40), pos=(0, -72), font=26)]),
    ], id=bid)


def mode_panel(mode, count):
    mid = mode.lower()
    content = obj("Content", [rect(size=(1320, 260))],
                  [level_button(mode, i, count) for i in range(count)], id=mid + "Content")
    view = obj("Viewport", [rect(size=(1320, 280)), {"type": "RectMask2D"}], [content],
               id=mid + "View")
    scroll = obj("Scroll", [rect(size=(1320, 280), pos=(0, 20)),
                            {"type": "ScrollRect", "content": "#" + mid + "Content",
                             "viewport": "#" + mid + "View", "horizontal": True,
                             "vertical": False},
                            {"type": "CenterScrollItems", "maskTransform": "#" + mid + "View"}],
                 [view])
    bar = image("ProgressBack", "#00000088", size=(900, 30), pos=(0, -135),
                children=[obj("Progress", [rect(stretch=(0, 0, 1, 1), size=(-6, -6)),
                                           {"type": "Image", "color": ACCENT,
                                            "imageType": "Filled", "fillMethod": "Horizontal",
                                            "fillAmount": 0.0, "raycastTarget": False}],
                              id=mid + "Bar")])
    p = panel(mode + "Panel", [text("Title", "Mode/" + mode, pos=(0, 195), font=56), scroll, bar],
              size=(1500, 500), pos=(0, -90), id=mid + "Panel", active=False)
    p["components"].append(ACTIVATOR)
    return p


def music(clip):
    """A scene's music loop, played through the mixer group that "MusicVol" sets."""
    return {"name": "Music", "components": [{"type": "AudioSource", "clip": clip, "loop": True,
                                             "playOnAwake": True, "outputGroup": "Music",
                                             "volume": 0.6}]}


def level_selection_scene():
    game_levels = []
    for mode, count in MODES:
        mid = mode.lower()
        game_levels.append({"LevelSelectionObject": "#" + mid + "Panel", "Type": mode,
                            "MaxLevel": count - 1, "ImageProgressBar": "#" + mid + "Bar",
                            "LevelInfo": [{"LevelBtn": "#%s%d" % (mode[0].lower(), i)}
                                          for i in range(count)]})
    game_levels.append({"Type": "Survival", "MaxLevel": 0, "LevelInfo": []})
    play = panel("InsPnl", [
        button("Previous", None, calls((SEL, "MyLevelSelection", "PreviousLevel")),
               pos=(-300, 0), size=(150, 130), literal="<", font=70),
        button("Play", "Menu/Play", calls((SEL, "MyLevelSelection", "StartLevel")), pos=(0, 0),
               size=(380, 130), font=56),
        button("Next", None, calls((SEL, "MyLevelSelection", "NextLevel")), pos=(300, 0),
               size=(150, 130), literal=">", font=70),
    ], anchor=(0.5, 0), size=(820, 170), pos=(0, 100), id="insPnl", active=False)
    canvas = obj("Canvas", [rect(stretch=(0, 0, 1, 1), size=(0, 0)), {"type": "Canvas"}], [
        image("Backdrop", "#1B2A3A", stretch=(0, 0, 1, 1), size=(0, 0), raycast=False),
        text("Title", "Menu/SelectLevel", anchor=(0.5, 1), pos=(0, -90), font=80, size=(1200, 120)),
        text("Score", literal="0", anchor=(1, 1), pos=(-220, -90), size=(360, 90), font=54,
             color=GOLD, id="score"),
        button("Career", "Mode/Career", calls((SEL, "MyLevelSelection", "selectMissionType", 0)),
               anchor=(0.5, 1), pos=(-460, -230), size=(400, 110)),
        button("Transport", "Mode/Transport",
               calls((SEL, "MyLevelSelection", "selectMissionType", 1)), anchor=(0.5, 1),
               pos=(0, -230), size=(400, 110)),
        button("Survival", "Mode/Survival",
               calls((SEL, "MyLevelSelection", "selectMissionType", 2)), anchor=(0.5, 1),
               pos=(460, -230), size=(400, 110)),
        mode_panel("Career", 5), mode_panel("Transport", 3), play,
        # Left-aligned with the mode panel, level with the play row.
        button("Home", "Menu/MainMenu", calls((SEL, "MyLevelSelection", "GoToMainMenu")),
               anchor=(0, 0), pivot=(0, 0.5), pos=(210, 185), size=(320, 110), color="#2B3A4A"),
    ])
    return {"objects": [
        {"name": "LevelSelection", "id": "selection",
         "components": [{"type": "MyLevelSelection", "GameLevels": game_levels,
                         "CurrentScore": "#score", "InsPnl": "#insPnl",
                         "SceneToload": "Loading"}]},
        {"name": "Camera", "tag": "MainCamera",
         "components": [{"type": "Camera", "clearFlags": "SolidColor",
                         "backgroundColor": "#1B2A3A"}]},
        music("music_menu"),
        canvas,
    ]}


def loading_scene():
    tips = [text("Tip%d" % i, "Loading/Tip%d" % (i + 1), anchor=(0.5, 0), pos=(0, 260),
                 size=(1500, 140), font=40, id="ltip%d" % i, active=False) for i in range(4)]
    canvas = obj("Canvas", [rect(stretch=(0, 0, 1, 1), size=(0, 0)), {"type": "Canvas"}], [
        image("Backdrop", "#16202B", stretch=(0, 0, 1, 1), size=(0, 0), raycast=False),
        text("Title", literal="TRIFORM", pos=(0, 200), size=(1400, 220), font=160, color=GOLD),
        text("Loading", "Menu/Loading", anchor=(0.5, 0), pos=(0, 180), size=(600, 70), font=40),
        image("BarBack", "#00000099", anchor=(0.5, 0), size=(1200, 46), pos=(0, 120),
              children=[obj("Fill", [rect(stretch=(0, 0, 1, 1), size=(-8, -8)),
                                     {"type": "Image", "color": ACCENT, "imageType": "Filled",
                                      "fillMethod": "Horizontal", "fillAmount": 0.0,
                                      "raycastTarget": False}], id="fill")]),
    ] + tips)
    return {"objects": [
        {"name": "Loading", "components": [{"type": "Loading", "sceneName": "MainScene",
                                            "imgLoadingFill": "#fill",
                                            "Tips": ["#ltip%d" % i for i in range(4)]}]},
        {"name": "Camera", "tag": "MainCamera",
         "components": [{"type": "Camera", "clearFlags": "SolidColor",
                         "backgroundColor": "#16202B"}]},
        canvas,
    ]}
