#pragma once
// What the car and the character choosers share: a list of display models, one shown at a time; a
// row of choice buttons with owned / selected markers and lock panels; a price area for what the
// player does not own. Browsing to an owned item selects it (stored at once); to one not owned shows
// its price. Buying checks ownership first (an owned item is selected, never paid for twice), then
// the price against the coin wallet; the item is stored as owned before the coins are taken, so a
// game killed in between never took coins for nothing.
//
// The stored selection is checked: an index outside the list, or an item not owned, reads as item 0
// with one warning.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/flow/player_data.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class T_Money;

// What a choice button shows.
enum class ChoiceState {
  kSelected,    // owned and the stored selection
  kOwned,       // owned, not selected
  kAffordable,  // not owned, and the wallet holds its price
  kLocked,      // not owned, too dear for now
};
const char* ToText(ChoiceState state);

struct ShopComponents {
  std::vector<int> Values;  // price of each item in coins; 0: no price shown
  std::vector<engine::Ref<engine::SceneObject>> LockPanels;
  engine::Ref<T_Money> tMoney;  // found in the scene on the first frame when none is set
  engine::Ref<engine::Text> priceText;
  engine::Ref<engine::SceneObject> priceArea;  // shown only for items not owned
};

class Chooser : public engine::Component {
 public:
  int ID = 0;                                             // the item shown
  std::vector<engine::Ref<engine::Button>> choseButtons;  // one per item, each with a CarSelectButtonProperties
  ShopComponents shopComponents;
  // Opens the coin shop when the player cannot pay (the menu's; empty: logged only).
  std::function<void()> openCoinShop;

  // The number of items.
  int Count() const { return static_cast<int>(Models().size()); }
  bool IsOwned(int i) const;
  // The stored selection, checked (see above).
  int StoredSelection() const;
  ChoiceState State(int i) const;
  int Price(int i) const;

  // Refreshes the markers of every choice button.
  void UptadePrice();
  void SetStateChoseButtons(bool state);
  // Shows the stored selection again.
  void BackButton();

  void OnStart() override;

 protected:
  virtual const std::vector<engine::Ref<engine::SceneObject>>& Models() const = 0;
  virtual engine::Ref<engine::SceneObject>& Active() = 0;
  virtual IntKey OwnershipKey(int i) const = 0;
  virtual const IntKey& SelectionKey() const = 0;
  virtual const char* Who() const = 0;
  // The chooser's own first-frame work before the stored selection is shown.
  virtual void FirstRun() = 0;
  // After an item is shown (owned or not).
  virtual void OnShown(int /*id*/, bool /*owned*/) {}

  void Show(int id);
  void Buy();
  void StoreSelection(int id);
  T_Money* Wallet();
};

}  // namespace game
