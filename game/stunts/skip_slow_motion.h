#pragma once
// On the skip button: a press ends the running slow motion at once.
#include "engine/scene/component.h"

namespace game {

class SkipSlowMotion : public engine::Component {
 public:
  void OnStart() override;
};

}  // namespace game
