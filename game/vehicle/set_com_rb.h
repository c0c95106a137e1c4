#pragma once
// Puts the centre of mass of the rigid body on its object at a configured point, on the first frame:
// props and loads that must sit low or off-centre without a COM marker of their own.
#include "engine/core/vector3.h"
#include "engine/scene/component.h"

namespace game {

class SetCOMRB : public engine::Component {
 public:
  engine::Vector3 ComPos;  // centre of mass in the rigid body's own space (m)

  void OnStart() override;
};

}  // namespace game
