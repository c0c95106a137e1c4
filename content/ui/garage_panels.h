#pragma once
// The garage's panels of the main menu, built under a parent the menu gives (a canvas, or an object
// under one). The menu owns the switching: each builder returns the root it shows and hides (built
// active; the menu hides what it does not show), and the buttons the menu binds to its own
// navigation (back, customise, upgrade). The choosers and the shops run their start-up when their
// panel is first shown, so the first garage visit pays the starting gift.
//
// Build order, as content/scenes/garage_shop.cpp does it:
//   auto wallets = BuildWalletLabels(topBar);
//   auto models = BuildGarageModels(turntable);     // 3D models on the garage turntable
//   auto coins = BuildCoinShopPanel(canvas);         // before the offers, which sell through it
//   auto cars = BuildCarShopPanel(canvas, models, hooks);
//   auto paint = BuildCustomisePanel(canvas, hooks);
//   auto upgrade = BuildUpgradePanel(canvas);
//   auto offers = BuildSpecialOffersPanel(canvas);
//   paint.colours->vehicleChooser = cars.chooser;   // the car that is painted
//   upgrade.upgrades->vehicleChooser = cars.chooser;  // and whose bars show
//   cars.chooser->upgradeSystem = upgrade.upgrades;
#include <functional>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace game {
class CharacterChooser;
class InAppPurchase;
class SpecialPackController;
class T_BodyColorSelection;
class T_Diamond;
class T_Money;
class UpgradeSystem;
class VehicleChooser;
}  // namespace game

namespace content::ui {

// What the garage needs of the menu around it.
struct GarageHooks {
  // Opens the coin shop (or the no-connection panel when the device is offline): the choosers call it
  // when the player cannot pay. Empty: the panel logs that there is no shop to open.
  std::function<void()> openCoinShop;
};

// One panel: the menu shows and hides `root`; `back` (may be none) is the panel's own back button,
// which already does the panel's own back work (the car shop shows the stored car again) and which
// the menu binds to its navigation as well.
struct Panel {
  engine::SceneObject* root = nullptr;
  engine::Button* back = nullptr;
};

// The coin and diamond balances (labels with a coin and a diamond icon) and their wallets. Place it
// in the top bar; the wallets live on it.
struct WalletLabels {
  engine::SceneObject* root = nullptr;
  game::T_Money* coins = nullptr;
  game::T_Diamond* diamonds = nullptr;
  engine::Button* freeCoins = nullptr;  // watch an advert for 2000 coins; shown only while one is ready
};
WalletLabels BuildWalletLabels(engine::SceneObject& parent);

// The display models of every car of the car list, children of `turntable` (inactive but the shown
// one), each wearing its stored colour, and of every character beside it.
struct GarageModels {
  std::vector<engine::SceneObject*> cars;
  std::vector<engine::SceneObject*> characters;
};
GarageModels BuildGarageModels(engine::SceneObject& turntable);

// The car shop: the row of car buttons with owned / selected / locked markers, the price and buy
// area, the car's name, and the customise and upgrade entry points (shown for owned cars only).
struct CarShopPanel : Panel {
  game::VehicleChooser* chooser = nullptr;
  engine::Button* customise = nullptr;  // the menu opens the colour panel with it
  engine::Button* upgrade = nullptr;    // the menu opens the upgrade panel with it
};
CarShopPanel BuildCarShopPanel(engine::SceneObject& parent, const GarageModels& models, const GarageHooks& hooks);

// The character chooser: the row of character buttons, price and buy area.
struct CharacterPanel : Panel {
  game::CharacterChooser* chooser = nullptr;
};
CharacterPanel BuildCharacterPanel(engine::SceneObject& parent, const GarageModels& models, const GarageHooks& hooks);

// The colour swatches of the shown car, their not-owned markers, and the purchase window.
struct CustomisePanel : Panel {
  game::T_BodyColorSelection* colours = nullptr;
};
CustomisePanel BuildCustomisePanel(engine::SceneObject& parent, const GarageHooks& hooks);

// The four bars (top speed, power, brake, drift) of the shown car ("UPGRADE" in the top bar).
struct UpgradePanel : Panel {
  game::UpgradeSystem* upgrades = nullptr;
};
UpgradePanel BuildUpgradePanel(engine::SceneObject& parent);

// The coin shop: the four coin packs, "no ads" and restore, with the store's prices, and the
// purchase result panels.
struct CoinShopPanel : Panel {
  game::InAppPurchase* purchases = nullptr;
};
CoinShopPanel BuildCoinShopPanel(engine::SceneObject& parent);

// The special offers: one card per car pack (LuxuryPack, RetroPack, SportPack) with its two cars,
// its coins and its price. `offers->SpecialPackOpen(i)` shows the panel on pack i (the menu's offer
// buttons call it); the panel's back button hides it again.
struct SpecialOffersPanel : Panel {
  game::SpecialPackController* offers = nullptr;
};
SpecialOffersPanel BuildSpecialOffersPanel(engine::SceneObject& parent);

}  // namespace content::ui
