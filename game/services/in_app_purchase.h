#pragma once
// The coin shop's and the special offers' purchases: starts the store, fills the price labels with
// the store's prices, starts a purchase from a shop button, grants what was bought (purchase_grants.h)
// and reports it to the attribution service, and restores earlier purchases. A result panel (success
// or fail) shows for a second after each purchase.
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
class StoreService;
class Text;
struct PurchaseResult;
struct StoreInitResult;
}  // namespace engine

namespace game {

class T_Money;

class InAppPurchase : public engine::Component {
 public:
  static constexpr float kResultPanelTime = 1.0f;  // s

  engine::Ref<T_Money> tMoney;
  engine::Ref<engine::Text> money10k, money40k, money200k, money500k, NoAds, LuxuryPack, RetroPack, SportPack;
  engine::Ref<engine::Text> LuxuryPackPriceText, RetroPacksPriceText, SportPackPriceText;
  engine::Ref<engine::SceneObject> failPanel, successPanel;

  // 10000, 40000, 200000 or 500000 buys that coin pack; anything else nothing.
  void buyMoney(int value);
  // 0 LuxuryPack, 1 RetroPack, 2 SportPack; anything else nothing.
  void CarPack(int index);
  void noAds();
  void RestorePurchases();
  void CloseFail();
  void CloseSuccess();

  // The purchase's completion; public for the store double of tests.
  void ProductBought(const engine::PurchaseResult& result);
  void ProductRestore(const engine::PurchaseResult& result);

  void OnCreate() override;
  void OnStart() override;

 private:
  engine::StoreService* Store() const;
  void Buy(std::string_view productName);
  void InitComplete(const engine::StoreInitResult& result);
  void FillPrices();
  void Flash(const engine::Ref<engine::SceneObject>& panel, const char* closeCall);
};

}  // namespace game
