#pragma once
// The garage's purchase window for a colour not owned: its price, "buy" with coins, and "buy with an
// advert" (the colour is granted when the advert's reward arrives; the button shows only while an
// advert is ready). When the player cannot pay, the coin-purchase panel opens instead.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class T_BodyColor;
class T_Money;
class VehicleChooser;

enum class ItemType { BodyColor = 0 };

class T_Shop : public engine::Component {
 public:
  ItemType itemType = ItemType::BodyColor;
  engine::Ref<engine::SceneObject> IAPpanel;                 // opened when the player cannot pay
  std::vector<engine::Ref<engine::SceneObject>> shopWindow;  // shown and hidden together
  engine::Ref<engine::Text> priceText;
  engine::Ref<engine::SceneObject> adsButton;  // "buy with an advert": shown only while one is ready
  int price = 0;                               // coins
  int carID = 0;                               // body-colour id of the car the item is for
  int itemID = 0;                              // colour id
  engine::Ref<VehicleChooser> vehicleChooser;

  void ShowWindow(bool state);
  void setPrice(int i);
  // Fills the window for colour `item` of car body `car` at `coins`, and shows it.
  void Offer(int car, int item, int coins);
  void BuyItem();
  // Shows a rewarded advert; its reward grants the item offered now. False when none was ready.
  bool BuyItemWithAds();
  bool isOpen() const { return open_; }

  void OnFrame() override;

 private:
  // Marks the item owned and makes it the car's colour.
  void Grant(int car, int item);
  T_Money* Wallet() const;

  bool open_ = false;
};

}  // namespace game
