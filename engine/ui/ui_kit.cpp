/*
 * Builds UI objects in a scene and gives them their look from a theme. Each builder goes through
 * MakeNode, which creates the child object and places its rect, then adds one graphic component
 * and fills it in. StyleAsButton works on a widget that already exists: it sets up the face first,
 * then hangs a focus ring, an icon and a label under it as child nodes and registers them with the
 * widget.
 */
#include "engine/ui/ui_kit.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {

RectTransform& MakeNode(SceneObject& parent, std::string name, const UiPlace& place) {
  SceneObject& o = parent.scene().CreateObject(std::move(name), &parent.transform());
  auto& rect = o.AddComponent<RectTransform>();
  rect.ApplyPreset(place.anchor);
  rect.anchoredPosition = place.position;
  rect.sizeDelta = place.size;
  return rect;
}

RoundedBox& MakePanel(SceneObject& parent, std::string name, const UiPlace& place, PanelStyle style,
                      const Theme& theme) {
  auto& box = MakeNode(parent, std::move(name), place).object().AddComponent<RoundedBox>();
  // Hit tests skip a panel, so a pointer over it reaches whatever raycast target lies beneath.
  box.raycastTarget = false;
  switch (style) {
    case PanelStyle::kSurface:
      box.color = theme.palette.surface;
      box.cornerRadius = theme.panelRadius;
      box.shadow = theme.panelShadow;
      break;
    case PanelStyle::kOverlay:
      box.color = theme.palette.overlay;
      box.cornerRadius = theme.panelRadius;
      box.shadow = theme.buttonShadow;
      // Fades the box's own shadow, just assigned above: a theme alpha of 0.5 becomes 0.3 here.
      box.shadow.color = box.shadow.color.WithAlpha(box.shadow.color.a * 0.6f);
      break;
    case PanelStyle::kInset:
      box.color = theme.palette.track;
      box.cornerRadius = theme.smallRadius;
      break;
  }
  return box;
}

Text& MakeLabel(SceneObject& parent, std::string name, const UiPlace& place, std::string text, TextRole role,
                TextAnchor alignment, const Theme& theme) {
  auto& label = MakeNode(parent, std::move(name), place).object().AddComponent<Text>();
  label.text = std::move(text);
  switch (role) {
    case TextRole::kTitle:
      label.fontSize = theme.fonts.title;
      break;
    case TextRole::kHeading:
      label.fontSize = theme.fonts.heading;
      break;
    case TextRole::kButton:
      label.fontSize = theme.fonts.button;
      break;
    case TextRole::kBody:
      label.fontSize = theme.fonts.body;
      break;
    case TextRole::kCaption:
      label.fontSize = theme.fonts.caption;
      break;
  }
  label.color = role == TextRole::kCaption ? theme.palette.textDim : theme.palette.text;
  label.alignment = alignment;
  // Only body text wraps; the other roles do not break to fit the width of their place.
  label.wrap = role == TextRole::kBody;
  // A soft shadow keeps labels readable over the 3D view as well as on panels.
  label.effect = TextEffect::kShadow;
  label.effectColor = {0, 0, 0, 0.55f};
  label.effectDistance = {0, -2};
  label.raycastTarget = false;
  return label;
}

Icon& MakeIcon(SceneObject& parent, std::string name, const UiPlace& place, IconKind kind, std::optional<Color> color,
               const Theme& theme) {
  auto& icon = MakeNode(parent, std::move(name), place).object().AddComponent<Icon>();
  icon.kind = kind;
  icon.color = color.value_or(theme.palette.text);
  return icon;
}

// The result refers into `theme`, so it must not be kept longer than the theme lives.
const ColorBlock& ButtonColors(ButtonStyle style, const Theme& theme) {
  switch (style) {
    case ButtonStyle::kPrimary:
      return theme.primaryButton;
    case ButtonStyle::kHud:
      return theme.hudButton;
    case ButtonStyle::kNormal:
      break;
  }
  return theme.button;
}

// Call it once per widget: an existing face is reused, but the ring, icon and label are added anew
// each time. `size` is used for the proportions only; the widget's rect is not changed.
void StyleAsButton(Selectable& widget, Vector2 size, const ButtonLook& look, const Theme& theme) {
  SceneObject& o = widget.object();
  RoundedBox* face = o.GetComponent<RoundedBox>();
  if (!face) face = &o.AddComponent<RoundedBox>();
  face->color = Color::White();  // the state colours are the face's colour
  face->raycastTarget = true;
  const float shorter = std::min(size.x, size.y);
  // Half the shorter side is the largest radius that fits: a 300 x 100 button never gets more than
  // 50.
  face->cornerRadius = std::min(theme.buttonRadius, shorter * 0.5f);
  face->shadow = look.style == ButtonStyle::kHud ? ShadowStyle{.blur = 0} : theme.buttonShadow;
  widget.targetGraphic = face;
  widget.colors = ButtonColors(look.style, theme);
  // Phone controls are played while the arrow keys drive: never a focus stop.
  if (look.style == ButtonStyle::kHud) widget.navigation.mode = NavigationMode::kNone;

  RoundedBox& ring = MakeNode(o, "Focus", {AnchorPreset::kStretchAll, {}, {}}).object().AddComponent<RoundedBox>();
  ring.color = theme.palette.accent;
  ring.outset = theme.focusRingGap + theme.focusRingWidth;
  ring.outlineWidth = theme.focusRingWidth;
  ring.cornerRadius = face->cornerRadius;
  ring.raycastTarget = false;
  // The ring starts hidden and is handed to the widget as its focus indicator.
  ring.SetEnabled(false);
  widget.focusIndicator = &ring;

  const Color ink = look.style == ButtonStyle::kPrimary ? theme.palette.textOnAccent : theme.palette.text;
  // Zero or a negative size falls back to the theme's button size.
  const float fontSize = look.fontSize > 0 ? look.fontSize : theme.fonts.button;
  const bool both = look.icon && !look.label.empty();
  // Tall buttons (pedals) stack the icon over the label; others put it on the left.
  const bool stacked = both && size.y >= size.x;
  const float iconSide = (stacked ? size.x : shorter) * theme.iconScale;
  float labelInset = 0;
  UiPlace labelPlace{AnchorPreset::kStretchAll, {}, {}};
  if (look.icon) {
    UiPlace at{AnchorPreset::kMiddleCenter, {}, {iconSide, iconSide}};
    if (stacked) {
      // With a font size of 40 the icon moves up 28 units and the label gets a strip 60 high near
      // the bottom edge.
      at.position.y = fontSize * 0.7f;
      labelPlace = {AnchorPreset::kStretchBottom, {0, theme.padding * 0.5f}, {0, fontSize * 1.5f}};
    } else if (both) {
      // The icon keeps the same gap to the left edge as above and below it, but at least half the
      // padding when it nearly fills the height.
      const float left = std::max((size.y - iconSide) * 0.5f, theme.padding * 0.5f);
      at = {AnchorPreset::kMiddleLeft, {left, 0}, {iconSide, iconSide}};
      labelInset = left + iconSide;
      // Shrinking by the inset and shifting by half of it takes the space from the left side only.
      // On a 300 wide button with left 25 and icon 50, the inset is 75: the label is 225 wide,
      // moved by 37.5, and spans 75 to 300.
      labelPlace = {AnchorPreset::kStretchAll, {labelInset * 0.5f, 0}, {-labelInset, 0}};
    }
    widget.contentGraphics.push_back(&MakeIcon(o, "Icon", at, *look.icon, ink, theme));
  }
  if (!look.label.empty()) {
    Text& label = MakeLabel(o, "Label", labelPlace, look.label, TextRole::kButton, TextAnchor::kMiddleCenter, theme);
    label.fontSize = fontSize;
    label.color = ink;
    widget.contentGraphics.push_back(&label);
    // Has to follow MakeLabel, which gives every label a shadow.
    if (look.style == ButtonStyle::kPrimary) label.effect = TextEffect::kNone;
  }
}

}  // namespace engine
