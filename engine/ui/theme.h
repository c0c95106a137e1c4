#pragma once
// The one look every screen shares: menus, the HUD and the phone controls take their colours, corner
// radii, shadows, state colours and font sizes from here, and the builders of ui_kit.h put them
// together. Sizes are canvas units of the 1920 x 1080 landscape reference the game's canvases scale
// from. A selectable's state colours multiply a white face, so they are the colours seen.
#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/ui/selectable.h"

namespace engine {

struct Palette {
  Color backdrop{0.05f, 0.06f, 0.09f, 1.0f};    // behind full-screen menus
  Color surface{0.11f, 0.13f, 0.18f, 0.94f};    // panels and cards
  Color surfaceHigh{0.17f, 0.2f, 0.27f, 1.0f};  // buttons on a panel
  Color overlay{0.04f, 0.05f, 0.08f, 0.62f};    // HUD panels over the 3D view
  Color control{0.9f, 0.94f, 1.0f, 0.2f};       // phone controls over the 3D view
  Color track{1, 1, 1, 0.12f};                  // empty part of bars and dials
  Color text{0.95f, 0.97f, 1.0f, 1.0f};
  Color textDim{0.68f, 0.73f, 0.8f, 0.9f};
  Color textOnAccent{0.1f, 0.07f, 0.03f, 1.0f};
  Color accent{1.0f, 0.58f, 0.14f, 1.0f};  // primary actions, the focus ring
  Color accentHigh{1.0f, 0.7f, 0.32f, 1.0f};
  Color info{0.3f, 0.78f, 1.0f, 1.0f};  // boost, the turbo needle
  Color positive{0.38f, 0.86f, 0.47f, 1.0f};
  Color warning{1.0f, 0.76f, 0.22f, 1.0f};
  Color danger{0.96f, 0.3f, 0.24f, 1.0f};
  Color coin{1.0f, 0.79f, 0.24f, 1.0f};
  Color diamond{0.46f, 0.86f, 1.0f, 1.0f};
  Color shadow{0, 0, 0, 0.5f};
};

// A soft drop shadow under a panel.
struct ShadowStyle {
  Color color{0, 0, 0, 0.5f};
  Vector2 offset{0, -8};  // canvas units
  float blur = 24;        // canvas units over which it fades; 0: no shadow
  float spread = 0;       // canvas units it grows past the panel before fading
};

struct FontSizes {
  float title = 84;    // canvas units: screen titles
  float heading = 52;  // panel headings
  float button = 38;   // button labels
  float body = 32;     // running text
  float caption = 22;  // small print, gauge labels
};

struct Theme {
  Palette palette;
  FontSizes fonts;

  float panelRadius = 28;   // canvas units
  float buttonRadius = 20;  // canvas units
  float smallRadius = 10;   // canvas units: chips, bars, lamps
  ShadowStyle panelShadow;
  ShadowStyle buttonShadow{{0, 0, 0, 0.45f}, {0, -5}, 14, 0};

  float focusRingWidth = 5;  // canvas units
  float focusRingGap = 5;    // canvas units between the face and the ring
  float padding = 28;        // canvas units inside panels
  float spacing = 18;        // canvas units between stacked widgets
  float buttonHeight = 100;  // canvas units of a standard menu button
  float iconScale = 0.56f;   // an icon's share of its button's shorter side

  // State colours of the three kinds of button (they multiply a white face).
  ColorBlock button{.normalColor = {0.19f, 0.22f, 0.3f, 1},
                    .highlightedColor = {0.25f, 0.29f, 0.39f, 1},
                    .pressedColor = {0.13f, 0.15f, 0.2f, 1},
                    .focusedColor = {0.27f, 0.31f, 0.42f, 1},
                    .disabledColor = {0.16f, 0.17f, 0.2f, 0.55f}};
  ColorBlock primaryButton{.normalColor = {1.0f, 0.58f, 0.14f, 1},
                           .highlightedColor = {1.0f, 0.68f, 0.3f, 1},
                           .pressedColor = {0.82f, 0.44f, 0.08f, 1},
                           .focusedColor = {1.0f, 0.7f, 0.34f, 1},
                           .disabledColor = {0.5f, 0.38f, 0.26f, 0.55f}};
  ColorBlock hudButton{.normalColor = {0.9f, 0.94f, 1.0f, 0.22f},
                       .highlightedColor = {0.9f, 0.94f, 1.0f, 0.3f},
                       .pressedColor = {1.0f, 0.62f, 0.2f, 0.55f},
                       .focusedColor = {0.9f, 0.94f, 1.0f, 0.34f},
                       .disabledColor = {0.6f, 0.6f, 0.6f, 0.12f}};

  // The game's theme.
  static const Theme& Default() {
    static const Theme theme;
    return theme;
  }
};

}  // namespace engine
