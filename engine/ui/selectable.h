#pragma once
// Base of the interactive widgets (button, slider, toggle): the interactable switch, the colour
// transitions of its target graphic, and pointer enter / exit / down / up, also as events for game
// code (press-and-hold pedals listen to down and up).
//
// Every "in" notification (enter, down) is delivered only while the widget is interactable, and each
// one delivered is matched by exactly one "out" (exit, up): on the real event, or when the widget is
// disabled or its object deactivated (then up first, then exit). A hidden control scheme therefore
// releases everything it held. Several pointers (fingers) are tracked apart.
//
// The keyboard / game-pad focus (navigation.h) shows as the focused colour and the focus indicator;
// submit and moves reach the focused widget through OnSubmit and OnNavigateMove.
#include <vector>

#include "engine/core/color.h"
#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/ui/graphic.h"
#include "engine/ui/navigation.h"
#include "engine/ui/pointer_handlers.h"

namespace engine {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color focusedColor{0.96f, 0.96f, 0.96f, 1};  // holds the keyboard / game-pad focus
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // s of real time
};

// Pressed wins over focused, focused over highlighted: the keyboard player must see where they are
// even with the mouse resting on another widget.
enum class SelectionState { kNormal, kHighlighted, kFocused, kPressed, kDisabled };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  bool interactable = true;
  bool colorTransition = true;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;   // none: the Graphic on this object
  Ref<Graphic> focusIndicator;  // enabled only while the widget has the focus (a focus ring)
  // Drawn on the face (label, icon): they fade to the disabled colour's alpha with the widget.
  std::vector<Ref<Graphic>> contentGraphics;
  Navigation navigation;  // how the keyboard / game-pad focus reaches and leaves it

  Event<const PointerEventData&> onPointerEnter;
  Event<const PointerEventData&> onPointerExit;
  Event<const PointerEventData&> onPointerDown;
  Event<const PointerEventData&> onPointerUp;

  // Interactable and live.
  bool IsInteractable() const;
  bool isPointerInside() const { return !inside_.empty(); }
  bool isPointerDown() const { return !down_.empty(); }
  bool hasFocus() const { return focused_; }
  SelectionState state() const;

  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  // The focus is the UiSystem's to give (see navigation.h); widgets only show it.
  void SetFocused(bool focused);
  // Submit while focused (Return, the pad's A): buttons click, toggles flip.
  virtual void OnSubmit() {}
  // A move while focused, before the focus moves; true when the widget used it (a slider's value).
  virtual bool OnNavigateMove(Vector2Int /*direction*/) { return false; }

  void OnEnable() override;
  void OnDisable() override;
  // Follows `interactable` flips made by game code.
  void OnFrame() override;

 protected:
  Graphic* transitionGraphic() const;
  void ApplyTransition(bool instant);

 private:
  void ShowFocusIndicator();

  std::vector<int> inside_;  // pointer ids over the widget
  std::vector<int> down_;    // pointer ids pressing it
  bool focused_ = false;     // given by the UiSystem's focus navigation
  SelectionState shown_ = SelectionState::kNormal;
  bool shownValid_ = false;
};

}  // namespace engine
