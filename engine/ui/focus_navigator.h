#pragma once
// The keyboard / game-pad focus of a UiSystem (see navigation.h): who holds it, where a move takes
// it, what submit presses. Plain code over the live canvases, so it runs and tests headless.
#include <vector>

#include "engine/core/rect.h"
#include "engine/scene/ref.h"
#include "engine/ui/navigation.h"

namespace engine {

class Canvas;
class Runtime;
class Selectable;

// A selectable that can take the focus, with its laid-out bounds on the screen (px).
struct FocusCandidate {
  Selectable* selectable = nullptr;
  Canvas* canvas = nullptr;
  Rect screenRect;
};

class FocusNavigator {
 public:
  // How much a candidate's offset across the direction of the move counts against it, per unit of
  // its distance along it: 2 keeps a move in its row or column while one is there.
  float crossWeight = 2;

  // The holder while it can hold it (alive, interactable, navigable); none otherwise.
  Selectable* focused() const;
  // Moves the focus (none clears it), showing it on the old and the new holder.
  void SetFocus(Selectable* selectable);

  // Applies one frame of input: a move (the first one focuses the top-left candidate), then submit.
  // Cancel is the caller's to raise.
  void Process(Runtime& runtime, const NavigationInput& input);

  // Candidates of the topmost overlay canvas that has any, in hierarchy order.
  static std::vector<FocusCandidate> Candidates(Runtime& runtime);
  // Where a move along `direction` (one axis, unit) from `from` lands among `candidates`; none when
  // nothing lies that way.
  Selectable* Neighbour(const std::vector<FocusCandidate>& candidates, const Selectable& from,
                        Vector2Int direction) const;

 private:
  Ref<Selectable> focused_;
};

}  // namespace engine
