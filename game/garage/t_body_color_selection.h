#pragma once
// The colour panel of the garage: a row of swatches (ColorInformer, ids equal to their positions),
// each with a not-owned marker (its child 1). Tapping a swatch paints the shown car with it at once;
// an owned colour becomes the car's colour, one not owned opens the purchase window with its price.
// Ownership is per car and colour.
#include <vector>

#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class ColorInformer;
class T_BodyColor;
class T_Shop;
class VehicleChooser;

class T_BodyColorSelection : public engine::Component {
 public:
  engine::Ref<VehicleChooser> vehicleChooser;            // its active car is the one painted
  std::vector<engine::Ref<engine::SceneObject>> Colors;  // swatches, by id
  engine::Ref<T_Shop> tShop;                             // found in the scene when none is set

  // Preview `swatch` on the shown car; choose it when owned, else offer it for sale.
  void SelectColor(engine::SceneObject& swatch);
  // Shows the not-owned marker of every swatch the shown car does not own.
  void UptadeOwn();
  // Ends a preview: the shown car takes its stored colour again.
  void UnSelect();

  const ColorInformer* Swatch(int id) const;
  // The shown car's paint; none without a chooser or a painted car.
  T_BodyColor* ShownBody() const;

  void OnCreate() override;

 private:
  engine::Sequence Refresh();
};

}  // namespace game
