/*
 * Runs a shop-like picker over the models a derived class supplies: one model is visible at a
 * time, and ownership, selection and coins live in the key-value store. OnStart shows the stored
 * selection. Show is the central step: it swaps the visible model, moves ID and Active() along,
 * stores an owned item as selected and refreshes the buttons. Buy works on whatever ID points at,
 * so an item has to be shown before it can be bought.
 */
#include "game/garage/chooser.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/garage/car_select_button_properties.h"
#include "game/garage/t_money.h"

namespace game {

const char* ToText(ChoiceState state) {
  switch (state) {
    case ChoiceState::kSelected:
      return "selected";
    case ChoiceState::kOwned:
      return "owned";
    case ChoiceState::kAffordable:
      return "affordable";
    case ChoiceState::kLocked:
      return "locked";
  }
  return "unknown";
}

namespace {

// An empty reference is skipped, so panels and models may be left unset.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// Searches the scene only while no wallet is held, then keeps the result. It can still return
// null, in which case Buy uses the coin count in the store.
T_Money* Chooser::Wallet() {
  if (!shopComponents.tMoney) shopComponents.tMoney = runtime().FindFirst<T_Money>(true);
  return shopComponents.tMoney.get();
}

bool Chooser::IsOwned(int i) const {
  return game::IsOwned(runtime().store(), OwnershipKey(i));
}

// An index outside Values gives 0, which counts as nothing to pay.
int Chooser::Price(int i) const {
  return i >= 0 && i < static_cast<int>(shopComponents.Values.size()) ? shopComponents.Values[static_cast<size_t>(i)]
                                                                      : 0;
}

// The fallback to 0 is only returned, not written to the store. Item 0 itself is not checked for
// ownership, so Show may present it with the price area.
int Chooser::StoredSelection() const {
  if (Count() == 0) return 0;
  const int stored = ReadIndex(runtime().store(), SelectionKey(), Count());
  if (!IsOwned(stored)) {
    engine::Log::Warning("[{0}] {1}: the stored selection {2} is not owned; showing 0", object().name(), Who(), stored);
    return 0;
  }
  return stored;
}

ChoiceState Chooser::State(int i) const {
  // The raw stored index: asked every frame by the panels, so no warnings here.
  if (IsOwned(i)) return i == Read(runtime().store(), SelectionKey()) ? ChoiceState::kSelected : ChoiceState::kOwned;
  // Being const, this reads the reference directly instead of searching through Wallet().
  const T_Money* wallet = shopComponents.tMoney.get();
  const int balance = wallet ? wallet->GetMoney() : Read(runtime().store(), keys::kCoins);
  // An exact match is enough: with 500 coins a price of 500 is affordable and 501 is locked.
  return balance >= Price(i) ? ChoiceState::kAffordable : ChoiceState::kLocked;
}

void Chooser::OnStart() {
  Wallet();
  ID = 0;
  // Goes before StoredSelection, so whatever it writes to the store is already seen when the
  // selection is read.
  FirstRun();
  if (Count() == 0) {
    engine::Log::Error("[{0}] {1} without items to choose from", object().name(), Who());
    return;
  }
  ID = StoredSelection();
  Show(ID);
  UptadePrice();
}

// Writes without a check. Show calls it for owned items only, and other callers must keep to that.
void Chooser::StoreSelection(int id) {
  Write(runtime().store(), SelectionKey(), id);
}

void Chooser::Show(int id) {
  const auto& models = Models();
  if (id < 0 || id >= Count()) {
    engine::Log::Warning("[{0}] {1}: no item {2}", object().name(), Who(), id);
    return;
  }
  for (const auto& model : models) SetActive(model, false);
  SetActive(models[static_cast<size_t>(id)], true);
  ID = id;
  const bool owned = IsOwned(id);
  SetActive(shopComponents.priceArea, !owned);
  // Stored before UptadePrice runs, because that reads the selection back from the store to place
  // the selected marker.
  if (owned) StoreSelection(id);
  if (const int price = Price(id); price != 0)
    if (engine::Text* text = shopComponents.priceText.get()) text->text = std::to_string(price);
  Active() = models[static_cast<size_t>(id)];
  UptadePrice();
  OnShown(id, owned);
}

// Sets lock panels and button markers, not the price text. The panel and button lists may be
// shorter than the model list; items past their end are passed over.
void Chooser::UptadePrice() {
  const int selected = Read(runtime().store(), SelectionKey());
  for (int i = 0; i < Count(); ++i) {
    const size_t n = static_cast<size_t>(i);
    const bool owned = IsOwned(i);
    if (n < shopComponents.LockPanels.size()) SetActive(shopComponents.LockPanels[n], !owned);
    engine::Button* button = n < choseButtons.size() ? choseButtons[n].get() : nullptr;
    auto* markers = button ? button->object().GetComponent<CarSelectButtonProperties>() : nullptr;
    if (!markers) continue;
    // A marker per button: a selected item is not also shown as merely owned.
    SetActive(markers->ownPanel, owned && i != selected);
    SetActive(markers->selectedPanel, owned && i == selected);
  }
}

void Chooser::SetStateChoseButtons(bool state) {
  for (const auto& button : choseButtons)
    if (engine::Button* b = button.get()) b->interactable = state;
}

void Chooser::BackButton() {
  if (Count() == 0) return;
  const int stored = StoredSelection();
  Show(stored);
  ID = stored;
}

// Acts in a fixed order: ownership, balance, marking as owned, payment, then selection. Too few
// coins ends it before anything is written.
void Chooser::Buy() {
  if (ID < 0 || ID >= Count()) return;
  if (IsOwned(ID)) {
    engine::Log::Info("[{0}] {1}: item {2} is owned already; selecting it", object().name(), Who(), ID);
    Show(ID);
    return;
  }
  T_Money* wallet = Wallet();
  const int price = Price(ID);
  const int balance = wallet ? wallet->GetMoney() : Read(runtime().store(), keys::kCoins);
  if (balance < price) {
    if (openCoinShop)
      openCoinShop();
    else
      engine::Log::Warning("[{0}] {1}: no coin shop to open", object().name(), Who());
    engine::Log::Info("not Enough Money");
    return;
  }
  SetOwned(runtime().store(), OwnershipKey(ID));
  // SetMoney takes a change, hence the minus sign, while the store needs the new total: 1500 coins
  // less a price of 1200 writes 300.
  if (wallet)
    wallet->SetMoney(-price);
  else
    Write(runtime().store(), keys::kCoins, balance - price);
  SetActive(shopComponents.priceArea, false);
  Active() = Models()[static_cast<size_t>(ID)];
  UptadePrice();
  // The choice button's own click selects what was just bought; without one, select it here.
  engine::Button* button =
      static_cast<size_t>(ID) < choseButtons.size() ? choseButtons[static_cast<size_t>(ID)].get() : nullptr;
  if (button && button->onClick.Count() > 0)
    button->onClick.SafeInvoke();
  else
    Show(ID);
}

}  // namespace game
