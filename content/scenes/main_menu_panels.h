#pragma once
// The main menu's own panels (the garage's and the career's come from their builders): the top bar,
// the main buttons, the mode select, the settings, the loading and no-connection notes, and the
// stand-ins shown where another builder gives no panel. Each builder returns the panel's root,
// inactive unless it is the main menu itself; the caller wires the buttons to MenuCanvasManager.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace game {
class MenuSettings;
}

namespace content::menu {

struct TopBar {
  engine::SceneObject* root = nullptr;
  engine::Text* title = nullptr;           // MenuTopBarText
  engine::SceneObject* wallets = nullptr;  // where the wallet labels go
  engine::Button* settings = nullptr;      // the SettingsButton
};
TopBar BuildTopBar(engine::SceneObject& canvas);

// A column of buttons on the left of the screen, one per caption, top to bottom.
struct ButtonColumn {
  engine::SceneObject* root = nullptr;
  std::vector<engine::Button*> buttons;
};
ButtonColumn BuildButtonColumn(engine::SceneObject& canvas, std::string name, const std::vector<std::string>& captions,
                               bool firstIsPrimary);

// The settings panel: quality buttons (one per level name), sound and music sliders, the consent
// toggle, the privacy and terms links and a back button. The settings component sits on the panel.
struct SettingsPanel {
  engine::SceneObject* root = nullptr;
  game::MenuSettings* settings = nullptr;
  engine::Button* back = nullptr;
};
SettingsPanel BuildSettingsPanel(engine::SceneObject& canvas, const std::vector<std::string>& qualityNames);

// A full-screen note with a line of text and one button.
struct Note {
  engine::SceneObject* root = nullptr;
  engine::Button* button = nullptr;
};
Note BuildNote(engine::SceneObject& canvas, std::string name, std::string title, std::string text, std::string button);

// A stand-in for a panel another builder did not give: its title, a line, and the buttons named.
struct StandIn {
  engine::SceneObject* root = nullptr;
  std::vector<engine::Button*> buttons;
};
StandIn BuildStandIn(engine::SceneObject& canvas, std::string name, std::string title, std::string text,
                     const std::vector<std::string>& buttons);

}  // namespace content::menu
