#pragma once
// Keyboard and game-pad focus for menus. One selectable at a time holds the focus (the UiSystem's);
// arrows or the d-pad move it to the nearest navigable selectable in that direction, or to the
// explicit neighbour a widget names; submit (Return, A) presses it; cancel (Escape, B) raises the
// UiSystem's onBack for the menu on screen to go back. Mouse and touch work as before; pressing with
// them drops the focus ring, so it only shows for the player who navigates with keys.
//
// The focus stays among the selectables of the topmost overlay canvas that has any: a dialog on a
// higher canvas keeps the focus to itself. Controls played during driving (pedals, HUD buttons) set
// their mode to kNone so the arrow keys that steer never move a focus ring over them.
#include "engine/core/vector2_int.h"
#include "engine/scene/ref.h"

namespace engine {

class Selectable;

enum class NavigationMode {
  kAutomatic,  // the nearest navigable selectable in the direction
  kExplicit,   // the neighbours named below, none where none is named
  kNone,       // never takes the focus
};

struct Navigation {
  NavigationMode mode = NavigationMode::kAutomatic;
  Ref<Selectable> up, down, left, right;  // kExplicit
  bool focusFirst = false;                // the first move on its screen lands here instead of the top-left widget
};

// One frame of menu input: the moves asked for, pressing the focused widget, going back.
struct NavigationInput {
  Vector2Int move;  // -1, 0 or 1 per axis, y up; at most one axis is used per frame (x first)
  bool submit = false;
  bool cancel = false;
};

}  // namespace engine
