/*
 * Builds the career overlay of a level: the title, hint, skip button and "GO!" text of the start,
 * and the fail and claim screens of the end. Everything hangs under one canvas, and the objects to
 * be shown or hidden later are handed to the UiManagerGame as pointers. The end screens and the
 * "GO!" text start inactive; nothing here shows them. Button presses go straight to the
 * LevelControllerScript, so this code holds no game state of its own.
 */
#include "content/ui/career_screens.h"

#include <functional>
#include <string>

#include "content/hud/hud_widgets.h"
#include "engine/core/format.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/level_controller_script.h"
#include "game/flow/level_finish_controller.h"
#include "game/flow/submit_shortcut.h"
#include "game/flow/timed_text.h"
#include "game/flow/ui_manager_game.h"

namespace content {
namespace {

using engine::AnchorPreset;
using engine::Color;
using engine::SceneObject;
using engine::TextAnchor;

constexpr Color kDim{0.02f, 0.03f, 0.05f, 0.55f};
constexpr Color kCard{0.07f, 0.09f, 0.13f, 0.94f};
constexpr Color kEntry{0.16f, 0.19f, 0.25f, 1.0f};
constexpr Color kGold{1.0f, 0.78f, 0.2f, 1};
constexpr Color kGreen{0.16f, 0.55f, 0.3f, 1};
constexpr Color kRed{0.85f, 0.25f, 0.2f, 1};

// Callers place the buttons 110 apart; at a height of 84 that leaves a gap of 26 between them.
engine::Button& AddButton(SceneObject& parent, const char* name, const char* label, float y, const Color& color,
                          game::LevelControllerScript& controller, std::function<void()> action) {
  engine::Image& back = hud::Panel(parent, name, AnchorPreset::kTopCenter, {0, y}, {480, 84}, color, nullptr, true);
  auto& button = back.object().AddComponent<engine::Button>();
  hud::Label(back.object(), "Label", AnchorPreset::kStretchAll, {}, {}, label, 38);
  button.onClick.Subscribe(&controller, std::move(action));
  return button;
}

// A full-screen dim with a card in the middle, hidden until the level ends.
SceneObject& Screen(SceneObject& root, const char* name, const char* title, const Color& titleColor, float height,
                    SceneObject*& card) {
  engine::Image& dim = hud::Panel(root, name, AnchorPreset::kStretchAll, {}, {}, kDim, nullptr, true);
  engine::Image& back = hud::Panel(dim.object(), "Card", AnchorPreset::kMiddleCenter, {}, {620, height}, kCard);
  hud::Label(back.object(), "Title", AnchorPreset::kTopCenter, {0, -28}, {600, 80}, title, 58,
             TextAnchor::kMiddleCenter, titleColor);
  // Two objects go back to the caller: the card, to be filled with labels and buttons, and the
  // dim, which is the card's parent, so switching it shows or hides the whole screen.
  card = &back.object();
  dim.object().SetActive(false);
  return dim.object();
}

}  // namespace

void AddCareerScreens(engine::Scene& scene, game::UiManagerGame& ui, game::LevelControllerScript& controller,
                      const CareerScreenText& text) {
  SceneObject& root = scene.CreateObject("CareerScreens");
  // Over the gameplay UI (50), under the development overlay.
  hud::AddHudCanvas(root, 60);
  // The button actions run long after this function has returned, so they copy this pointer. The
  // controller must still exist whenever a button can be pressed.
  game::LevelControllerScript* c = &controller;

  // The intro: the level's title, a line of advice, and a way past the camera flight.
  ui.StartTextLogo = &hud::Label(root, "StartTextLogo", AnchorPreset::kTopCenter, {0, -90}, {1600, 110}, text.title, 76,
                                 TextAnchor::kMiddleCenter, kGold)
                          .object();
  // Without a hint no object is made at all. The label starts empty because Show supplies the
  // text, once the label and the times are set.
  if (!text.hint.empty()) {
    engine::Text& hint = hud::Label(root, "LevelHint", AnchorPreset::kTopCenter, {0, -172}, {1700, 56}, "", 34);
    auto& timed = hint.object().AddComponent<game::TimedText>();
    timed.Label = &hint;
    timed.HoldSeconds = 9;
    timed.FadeSeconds = 1.5f;
    timed.Show(text.hint);
  }
  engine::Image& skip = hud::Panel(root, "LevelStartCameraSkipButton", AnchorPreset::kTopRight, {-60, -60}, {260, 90},
                                   kEntry, nullptr, true);
  auto& skipButton = skip.object().AddComponent<engine::Button>();
  skip.object().AddComponent<game::SubmitShortcut>().Target = &skipButton;
  hud::Label(skip.object(), "Label", AnchorPreset::kStretchAll, {}, {}, "SKIP", 42);
  ui.LevelStartCameraSkipButton = &skip.object();
  engine::Text& go = hud::Label(root, "GoText", AnchorPreset::kMiddleCenter, {0, 120}, {800, 200}, "GO!", 150,
                                TextAnchor::kMiddleCenter, kGold);
  // Inactive from the start, so the UI manager's pointer is the way to bring it up.
  go.object().SetActive(false);
  ui.GoText = &go.object();

  // Reused for both end screens: the second Screen call overwrites it, so everything on the fail
  // card must be added before then.
  SceneObject* card = nullptr;
  ui.FailScreen = &Screen(root, "FailScreen", "Level failed", kRed, 420, card);
  hud::Label(*card, "Reason", AnchorPreset::kTopCenter, {0, -110}, {600, 50}, "Stuck for too long", 32);
  // Restart, like Next level and Replay below, calls TimeControl before its own action; the main
  // menu buttons do not.
  engine::Button& restart = AddButton(*card, "Restart", "Restart", -180, kEntry, controller, [c] {
    c->TimeControl();
    c->RestartGame();
  });
  // Sits on the screen object, not on the button, and points at Restart, the choice that tries the
  // level again.
  ui.FailScreen->AddComponent<game::SubmitShortcut>().Target = &restart;
  AddButton(*card, "MainMenu", "Main menu", -290, kEntry, controller, [c] { c->MainMenu(); });

  ui.ClaimScreen = &Screen(root, "ClaimScreen", "Level complete", kGold, 700, card);
  // The amount comes from the constant in LevelFinishController, so the label follows when the
  // reward changes.
  hud::Label(*card, "Reward", AnchorPreset::kTopCenter, {0, -110}, {600, 60},
             engine::Format("+{0} coins", game::LevelFinishController::kReward), 44);
  engine::Text& complete = hud::Label(*card, "CareerComplete", AnchorPreset::kTopCenter, {0, -165}, {600, 50},
                                      "Career complete!", 34, TextAnchor::kMiddleCenter, kGold);
  // Hidden until the UI manager's pointer is used to show it. Its row stays reserved: the buttons
  // start at -230 here, against -180 on the fail card.
  complete.object().SetActive(false);
  ui.CareerCompleteText = &complete.object();
  // Pays once, when the advert service reports the reward; pressing again after that does nothing.
  AddButton(*card, "ClaimDouble", "Claim x2 (advert)", -230, kGreen, controller, [c] { c->ClaimReward(); });
  engine::Button& next = AddButton(*card, "NextLevel", "Next level", -340, kEntry, controller, [c] {
    c->TimeControl();
    c->NextLevel();
  });
  // The shortcut goes to Next level, although the advert button stands above it.
  ui.ClaimScreen->AddComponent<game::SubmitShortcut>().Target = &next;
  AddButton(*card, "Replay", "Replay", -450, kEntry, controller, [c] {
    c->TimeControl();
    c->LevelEndRestart();
  });
  AddButton(*card, "MainMenu", "Main menu", -560, kEntry, controller, [c] { c->MainMenu(); });
}

}  // namespace content
