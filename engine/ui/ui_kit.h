#pragma once
// The one way to build themed UI: nodes, panels, buttons, labels and icons that take their look from
// a Theme (theme.h, the game's own by default).
//
//   RoundedBox& panel = MakePanel(canvas, "Settings", {AnchorPreset::kMiddleCenter, {0, 0}, {900, 700}});
//   MakeLabel(panel.object(), "Title", {AnchorPreset::kTopCenter, {0, -40}, {800, 90}}, "Settings", TextRole::kTitle);
//   Button& back = MakeButton(panel.object(), "Back", {AnchorPreset::kBottomLeft, {28, 28}, {300, 100}},
//                             {.label = "Back", .icon = IconKind::kBack});
//   back.onClick.Subscribe(...);
//
// A button is its face (a RoundedBox on the button's object, tinted by the state colours), a focus
// ring shown while it has the keyboard / game-pad focus, and an optional icon left of an optional
// label. MakeButton<W> builds the same look around any Selectable (the pedals' press-and-hold button).
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/icon.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/theme.h"

namespace engine {

class Button;
class Text;

// Where a node sits in its parent: anchored by a preset (pivot included), at `position`, of `size`.
struct UiPlace {
  AnchorPreset anchor = AnchorPreset::kMiddleCenter;
  Vector2 position;        // canvas units from the anchors' reference point
  Vector2 size{100, 100};  // canvas units; what is added to the anchors' span when they stretch
};

enum class PanelStyle {
  kSurface,  // a menu panel or card over the backdrop, with a drop shadow
  kOverlay,  // a translucent HUD panel over the 3D view
  kInset,    // a sunken well: bar tracks, chips; no shadow
};
enum class ButtonStyle {
  kNormal,   // secondary actions
  kPrimary,  // the screen's main action, in the accent colour
  kHud,      // translucent phone controls over the 3D view; never takes the keyboard focus
};
enum class TextRole { kTitle, kHeading, kButton, kBody, kCaption };

struct ButtonLook {
  std::string label{};             // empty: icon only
  std::optional<IconKind> icon{};  // none: label only
  ButtonStyle style = ButtonStyle::kNormal;
  float fontSize = 0;  // canvas units; 0: the theme's button size
};

RectTransform& MakeNode(SceneObject& parent, std::string name, const UiPlace& place);
RoundedBox& MakePanel(SceneObject& parent, std::string name, const UiPlace& place,
                      PanelStyle style = PanelStyle::kSurface, const Theme& theme = Theme::Default());
Text& MakeLabel(SceneObject& parent, std::string name, const UiPlace& place, std::string text,
                TextRole role = TextRole::kBody, TextAnchor alignment = TextAnchor::kMiddleCenter,
                const Theme& theme = Theme::Default());
// `color` none: the theme's text colour.
Icon& MakeIcon(SceneObject& parent, std::string name, const UiPlace& place, IconKind kind,
               std::optional<Color> color = std::nullopt, const Theme& theme = Theme::Default());

// The state colours of a style, for widgets themed after they were built.
const ColorBlock& ButtonColors(ButtonStyle style, const Theme& theme = Theme::Default());
// Gives `widget` the face, focus ring, icon and label of a themed button on its object (which has
// a RectTransform of `size`).
void StyleAsButton(Selectable& widget, Vector2 size, const ButtonLook& look, const Theme& theme = Theme::Default());

template <typename W = Button>
W& MakeButton(SceneObject& parent, std::string name, const UiPlace& place, const ButtonLook& look,
              const Theme& theme = Theme::Default()) {
  SceneObject& o = MakeNode(parent, std::move(name), place).object();
  W& widget = o.AddComponent<W>();
  StyleAsButton(widget, place.size, look, theme);
  return widget;
}

}  // namespace engine
