// Where the bot finds, on screen, what a player looks at and taps: the front end's buttons and
// panels, the gameplay HUD and its result panels, by their object paths in the shipped scenes.
#pragma once

#include <string>

#include "game/level/LevelType.h"

namespace game::autoplay::paths {

inline const std::string kHub = "UIManager/HubCanvas/";

// First launch and the main menu.
inline const std::string kEnglish = kHub + "MainMenuRoot/LanguagePnl/Dialog/English";
inline const std::string kAgree = kHub + "MainMenuRoot/PrivacyPanel/Dialog/Agree";
inline const std::string kPlay = kHub + "MainMenuRoot/Buttons/Play";

// The level selection.
inline std::string ModeButton(LevelType m) {
    return "Canvas/" + LevelTypeName(m);
}
inline std::string ModePanel(LevelType m) {
    return "Canvas/" + LevelTypeName(m) + "Panel";
}
inline std::string LevelButton(LevelType m, int level) {
    return ModePanel(m) + "/Scroll/Viewport/Content/Level" + std::to_string(level);
}
inline const std::string kLaunch = "Canvas/InsPnl/Play";

// The gameplay scene.
inline const std::string kTutorial = "CanvasHUD/TutorialPanel";
inline const std::string kTutorialNext = "CanvasHUD/TutorialPanel/Next";
inline const std::string kInstructionOk = kHub + "GameplayRoot/InstructionPanel/Ok";
inline const std::string kSurvivalOk = kHub + "GameplayRoot/SurvivalPnl/Ok";
inline const std::string kResume = kHub + "GameplayRoot/PausePanel/Resume";
inline const std::string kSuccess = kHub + "GameplayRoot/SuccessPanel";
inline const std::string kFail = kHub + "GameplayRoot/FailPanel";
inline const std::string kSuccessCash = kSuccess + "/txtSuccessTotalCash";
inline const std::string kFailCash = kFail + "/txtFailCash";
inline const std::string kStatusPanel = kHub + "GameplayRoot/MainPnl";
inline const std::string kHealthBar = kStatusPanel + "/HealthBarBack/HealthBar";
inline const std::string kControls = "CanvasHUD/MainControls";
inline const std::string kMinimap = "CanvasHUD/Minimap";
// Transport: the pointer to the open checkpoint and the parking ring; the town's cars.
inline const std::string kCheckpointPointer = "CanvasHUD/CheckpointGuide";
inline const std::string kParkingPanel = "CanvasHUD/ParkingPanel";
inline const std::string kTraffic = "NPC_Cars";
inline const std::string kCrosshair = "CanvasHUD/Crosshair";
// Each form's control group and the HUD button that switches to it, in form order.
inline const std::string kFormNames[3] = {"Robot", "Vehicle", "Animal"};
inline std::string FormControls(int form) {
    return kControls + "/" + kFormNames[form] + "Controls";
}
inline std::string FormButton(int form) {
    return kControls + "/TransformButtons/To" + kFormNames[form];
}

// A form's power button's cool-down fill ("Missile", "Power", "Power2").
inline std::string AttackFill(int form, const std::string& attack) {
    return FormControls(form) + "/" + attack + "/Fill";
}

}  // namespace game::autoplay::paths
