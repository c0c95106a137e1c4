#include "content/ui/garage_panels.h"

namespace content::ui {

WalletLabels BuildWalletLabels(engine::SceneObject& /*parent*/) { return {}; }
GarageModels BuildGarageModels(engine::SceneObject& /*turntable*/) { return {}; }
CarShopPanel BuildCarShopPanel(engine::SceneObject& /*parent*/, const GarageModels& /*models*/,
                               const GarageHooks& /*hooks*/) {
  return {};
}
CharacterPanel BuildCharacterPanel(engine::SceneObject& /*parent*/, const GarageModels& /*models*/,
                                   const GarageHooks& /*hooks*/) {
  return {};
}
CustomisePanel BuildCustomisePanel(engine::SceneObject& /*parent*/, const GarageHooks& /*hooks*/) { return {}; }
UpgradePanel BuildUpgradePanel(engine::SceneObject& /*parent*/) { return {}; }
CoinShopPanel BuildCoinShopPanel(engine::SceneObject& /*parent*/) { return {}; }
SpecialOffersPanel BuildSpecialOffersPanel(engine::SceneObject& /*parent*/) { return {}; }

}  // namespace content::ui
