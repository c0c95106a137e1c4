#pragma once
// A car body's paint: 0.1 s after it is created (and after each time it is shown again) it applies the colour stored
// for its body-colour id (CarID). A body with no stored colour, in the garage only, stores its factory colour (the
// colour panel's swatch firstColorID) and owns it; elsewhere it keeps its material's own colour. The garage model and
// the gameplay car of one car carry the same id, so the car the player drives wears the colour chosen in the garage.
#include <memory>

#include "engine/core/color.h"
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Material;
}

namespace game {

class T_BodyColorSelection;

class T_BodyColor : public engine::Component {
 public:
  static constexpr int kGarageBuildIndex = 1;
  static constexpr float kSetupDelay = 0.1f;  // s after creation

  int CarID = 0;         // body-colour id in the keys
  int firstColorID = 0;  // the factory colour's swatch in the colour panel
  // The painted material; none: the shell's of the car this sits on ("Body/Shell").
  std::shared_ptr<engine::Material> carMat;
  engine::Ref<T_BodyColorSelection> tBodySelection;  // the garage's colour panel

  void SetColor(float r, float g, float b, float a);
  engine::Color color() const;
  // Applies the stored colour, or sets up the factory colour in the garage.
  void SetFirstColor();
  // The colour stored for this body, if any.
  bool HasStoredColor() const;

  void OnEnable() override;

 private:
  engine::Sequence Setup();
};

}  // namespace game
