"""The persistent UI hub: main menu, character screen and gameplay HUD with its panels."""

from build_adconfig import promo_popup
from build_shop import character_screen
from ui import (ACCENT, ACTIVATOR, GOLD, PANEL, WHITE, button, calls, image, obj, panel, rect,
                show, stretch_root, text)

HUB = "#hub"


def hub_call(method, arg=None):
    return (HUB, "UIManager", method) if arg is None else (HUB, "UIManager", method, arg)


def main_menu():
    column = [
        button("Play", "Menu/Play", calls(hub_call("MM_PlayLevel")), pos=(0, 150), size=(520, 130),
               font=56),
        button("Character", "Menu/Character",
               calls(hub_call("ButtonSound"), show("#characters"), show("#mainMenu", False)),
               pos=(0, 20)),
        button("More", "Menu/MoreGames", calls(hub_call("More")), pos=(0, -100)),
        button("Rate", "Menu/Rate", calls(hub_call("RateNow")), pos=(0, -220)),
        button("Exit", "Menu/Quit", calls(hub_call("Exit")), pos=(0, -340), color="#8A3B2E"),
    ]
    # Each menu panel sits on a backdrop that dims the menu and takes its clicks.
    lang_row = [text("LanguageLabel", "Menu/Language", pos=(-300, -90), size=(300, 70),
                     align="MiddleLeft")] + [
        button(name, None, calls(hub_call("ButtonSound"),
                                 ("#settings", "LanguageButton", "SetLanguage", code)),
               literal=label, pos=(x, -90), size=(200, 90), font=34)
        for name, code, label, x in (("English", "en", "English", -20),
                                     ("Spanish", "es", "Español", 200),
                                     ("German", "de", "Deutsch", 420))]
    settings = backdrop("SettingsPanel", panel("Dialog", [
        text("Title", "Menu/Settings", pos=(0, 260), font=56),
        text("MusicLabel", "Menu/Music", pos=(-300, 130), size=(300, 70), align="MiddleLeft"),
        slider("MusicSlider", "ChangeMusicVolume", pos=(160, 130), id="musicSlider"),
        text("SoundLabel", "Menu/Sound", pos=(-300, 20), size=(300, 70), align="MiddleLeft"),
        slider("SoundSlider", "ChangeSoundVolume", pos=(160, 20), id="soundSlider"),
    ] + lang_row + [
        button("Back", "Menu/Back", calls(hub_call("ButtonSound"), show("#settings", False)),
               pos=(0, -250)),
    ], size=(1100, 720), color=OPAQUE), id="settings")
    settings["components"] += [ACTIVATOR, {"type": "LanguageButton"}]
    # On a first launch both the language offer and the consent come up: the language dialog
    # covers the consent dialog exactly, so one shows at a time, language first.
    languages = backdrop("LanguagePnl", panel("Dialog", [
        text("Title", "Menu/Language", pos=(0, 240), font=56),
        button("English", None, calls(("#language", "LanguageButton", "SetLanguage", "en"),
                                      show("#language", False)), literal="English", pos=(0, 90)),
        button("Spanish", None, calls(("#language", "LanguageButton", "SetLanguage", "es"),
                                      show("#language", False)), literal="Español", pos=(0, -40)),
        button("German", None, calls(("#language", "LanguageButton", "SetLanguage", "de"),
                                     show("#language", False)), literal="Deutsch", pos=(0, -170)),
    ], size=DIALOG, color=OPAQUE), id="language")
    languages["components"] += [ACTIVATOR, {"type": "LanguageButton"}]
    privacy = backdrop("PrivacyPanel", panel("Dialog", [
        text("Title", "Privacy/Title", pos=(0, 240), font=52),
        text("Body", "Privacy/Body", pos=(0, 90), size=(780, 200), font=34),
        button("Policy", "Privacy/Read", calls(("#hub", "privacy", "link")), pos=(0, -70),
               color="#3C6E8F"),
        button("Agree", "Privacy/Agree", calls(("#hub", "privacy", "Agree"), show("#privacy", False)),
               pos=(-230, -230)),
        button("Exit", "Privacy/Decline", calls(("#hub", "privacy", "Exit")), pos=(230, -230),
               color="#8A3B2E"),
    ], size=DIALOG, color=OPAQUE), id="privacy")
    privacy["components"].append(ACTIVATOR)
    settings_button = button("Settings", "Menu/Settings",
                             calls(hub_call("ButtonSound"), show("#settings")),
                             anchor=(1, 1), pos=(-200, -90), size=(300, 100), font=36)
    title = text("Title", literal="TRIFORM", anchor=(0.5, 1), pos=(0, -150), size=(1400, 200),
                 font=150, color=GOLD)
    # Later children draw on top: the language offer comes before the consent panel.
    root = stretch_root("MainMenuRoot", [title, obj("Buttons", [rect(size=(0, 0), pos=(0, -60))],
                                                    column),
                                         settings_button, settings, privacy, languages],
                        id="mainMenu")
    root["components"].append(ACTIVATOR)
    return root


DIALOG = (960, 700)
OPAQUE = "#1B2430"


def backdrop(name, dialog, id):
    """A full-screen dimming layer that holds a dialog and takes the clicks meant for the menu."""
    return image(name, "#000000A0", stretch=(0, 0, 1, 1), size=(0, 0), id=id, active=False,
                 children=[dialog])


def slider(name, method, pos, id):
    return obj(name, [rect(size=(420, 40), pos=pos), {"type": "Image", "color": "#FFFFFF40"},
                      {"type": "Slider", "minValue": -80, "maxValue": 0,
                       "fillRect": "#" + id + "Fill",
                       "onValueChanged": [{"target": HUB, "component": "UIManager",
                                           "method": method, "dynamic": True}]}],
               [obj("Fill", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                             {"type": "Image", "color": ACCENT, "raycastTarget": False}],
                    id=id + "Fill")], id=id)


def bar(name, color, pos, id):
    return image(name + "Back", "#00000088", anchor=(0, 1), pivot=(0, 1), size=(520, 44), pos=pos,
                 children=[obj(name, [rect(stretch=(0, 0, 1, 1), size=(-8, -8)),
                                      {"type": "Image", "color": color, "imageType": "Filled",
                                       "fillMethod": "Horizontal", "fillAmount": 1.0,
                                       "raycastTarget": False}], id=id)])


def gameplay():
    main_pnl = stretch_root("MainPnl", [
        bar("HealthBar", "#4CD964", (40, -40), "hpFill"),
        bar("StaminaBar", "#3FA9F5", (40, -100), "stFill"),
        obj("PointsBox", [rect(anchor=(0.5, 1), size=(560, 90), pos=(0, -60))],
            [text("txtPoints", literal="0 / 0", size=(560, 90), font=56, id="txtPoints")]),
        obj("TimeBox", [rect(anchor=(1, 1), size=(300, 90), pos=(-190, -190))],
            [text("txtTime", literal="00:00", size=(300, 90), font=56, id="txtTime")]),
        # The "+N" of a reward belongs to the HUD: it goes with it at the level's end.
        text("FloatingScoreText", literal="+0", anchor=(0.5, 1), pos=(0, -150), size=(400, 80),
             font=60, color=GOLD, id="floating", active=False, components=[ACTIVATOR]),
    ], id="mainPnl")
    main_pnl["components"].append(ACTIVATOR)
    # (The pause button is the gameplay scene's: its tutorial points at it.)
    instruction = panel("InstructionPanel", [
        text("txtIns", literal="", pos=(0, 60), size=(800, 360), font=40, id="txtIns"),
        button("Ok", "Menu/Ok", calls(hub_call("Ok"), show("#insPanel", False)), pos=(0, -230)),
    ], size=(960, 640), id="insPanel", active=False)
    pause = panel("PausePanel", [
        text("Title", "Menu/Pause", pos=(0, 220), font=64),
        button("Resume", "Menu/Resume", calls(hub_call("Resume"), show("#pausePanel", False)),
               pos=(0, 70)),
        button("Restart", "Menu/Restart", calls(hub_call("Restart")), pos=(0, -60)),
        button("MainMenu", "Menu/MainMenu", calls(hub_call("MainMenu")), pos=(0, -190)),
    ], id="pausePanel", active=False)
    success = panel("SuccessPanel", [
        text("Title", "Result/Success", pos=(0, 250), font=70, color=GOLD),
        text("CashLabel", "Result/Coins", pos=(-170, 120), size=(300, 80), align="MiddleRight"),
        text("txtSuccessTotalCash", literal="0", pos=(170, 120), size=(300, 80), font=56,
             color=GOLD, id="txtSuccess", align="MiddleLeft"),
        button("Coins4x", "Result/Coins4x", calls(hub_call("Coin2XWatchVideo")), pos=(0, -10),
               color="#3C8F5A", id="btn2x", components=[ACTIVATOR]),
        # The last row sits side by side, clear of the banner ad at the screen's lower left.
        button("Next", "Result/Next", calls(hub_call("NextLevel")), pos=(-215, -140)),
        button("MainMenu", "Menu/MainMenu", calls(hub_call("MainMenu")), pos=(215, -140),
               color="#2B3A4A"),
    ], size=(900, 720), id="successPanel", active=False)
    fail = panel("FailPanel", [
        text("Title", "Result/Fail", pos=(0, 250), font=70, color="#FF6B5A"),
        text("CashLabel", "Result/Coins", pos=(-170, 120), size=(300, 80), align="MiddleRight"),
        text("txtFailCash", literal="0", pos=(170, 120), size=(300, 80), font=56, color=GOLD,
             id="txtFail", align="MiddleLeft"),
        button("Restart", "Menu/Restart", calls(hub_call("Restart")), pos=(0, -10)),
        button("Skip", "Result/Skip", calls(hub_call("SkipLevel")), pos=(-215, -140),
               color="#3C8F5A"),
        button("MainMenu", "Menu/MainMenu", calls(hub_call("MainMenu")), pos=(215, -140),
               color="#2B3A4A"),
    ], size=(900, 720), id="failPanel", active=False)
    tips = [text("Tip%d" % i, "Survival/Tip%d" % (i + 1), pos=(0, 60), size=(800, 300), font=40,
                 id="tip%d" % i, active=False) for i in range(4)]
    survival = panel("SurvivalPnl", tips + [
        text("Title", "Survival/Title", pos=(0, 240), font=60, color=GOLD),
        button("Ok", "Menu/Ok", calls(hub_call("SurvivalOk")), pos=(0, -230)),
    ], size=(900, 640), id="survivalPnl", active=False)
    for p in (instruction, pause, success, fail, survival):
        p["components"].append(ACTIVATOR)
    return stretch_root("GameplayRoot", [main_pnl, instruction, pause, success, fail, survival],
                        id="gameplay", active=False)


PANELS = ["#insPanel", "#pausePanel", "#successPanel", "#failPanel", "#survivalPnl"]


def hub_template():
    ui = {"type": "UIManager",
          "rootMainMenu": "#mainMenu", "rootGameplay": "#gameplay",
          "rootCharacterSelection": "#characters", "LanguagePnl": "#language",
          "Buttonsound": "#hub", "SurvivalPnl": "#survivalPnl",
          "SurvivalInfos": ["#tip%d" % i for i in range(4)],
          "musicSlider": "#musicSlider", "soundSlider": "#soundSlider",
          "levelToLoad": "LevelSelection",
          "imgHealthBar": "#hpFill", "imgStaminaBar": "#stFill",
          "btn2xCoins": "#btn2x", "MainPnl": "#mainPnl",
          "txtSuccessTotalCash": "#txtSuccess", "txtFailCash": "#txtFail", "txtIns": "#txtIns",
          "txtTime": "#txtTime", "txtPoints": "#txtPoints", "FloatingScoreText": "#floating",
          "AudioMaster": "Master",
          # A level starts clean: no panel or "+N" of an earlier level, the four-fold coins
          # offered again, and the HUD hidden until the level start shows it.
          "EventBeforeStart": calls(*[show(p, False) for p in PANELS], show("#floating", False),
                                    show("#btn2x"), show("#mainPnl", False)),
          "EventInstruction": calls(show("#insPanel")),
          "EventGamePause": calls(show("#pausePanel")),
          "EventGameOver": calls(show("#failPanel")),
          "EventLevelUp": calls(show("#successPanel")),
          "EventGameStart": calls(show("#insPanel", False))}
    canvas = obj("HubCanvas", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                               {"type": "Canvas", "sortingOrder": 10}],
                 [main_menu(), character_screen(), gameplay(), promo_popup()])
    return {"name": "UIManager", "id": "hub",
            # The analytics logger lives with the hub, so it reports from every scene and
            # the game start once per run.
            "components": [ui, {"type": "privacy", "priv_Policy": "#privacy"},
                           {"type": "AudioSource", "clip": "click", "outputGroup": "Sound"},
                           {"type": "FbAnalytics"}],
            "children": [canvas]}
