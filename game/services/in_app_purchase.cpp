/*
 * Runs the shop's purchases from button press to granted goods. OnCreate starts the store, and its
 * completion fills the price labels. The buy methods map a button to a product name and go through
 * Buy, whose answer comes back to ProductBought; RestorePurchases leads to ProductRestore in the
 * same way. The callbacks hold a Ref to the shop instead of a bare pointer, because the answer may
 * arrive after the shop is gone, and in that case they apply the grant directly through the
 * runtime.
 */
#include "game/services/in_app_purchase.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/services/store_service.h"
#include "engine/ui/text.h"
#include "game/garage/t_money.h"
#include "game/services/attribution_events.h"
#include "game/services/purchase_grants.h"

namespace game {

namespace {

// These names link RegisterCall in OnCreate to ScheduleCall in Flash; both must use the same
// string or the panel will not close.
constexpr const char* kCloseFail = "CloseFail";
constexpr const char* kCloseSuccess = "CloseSuccess";

}  // namespace

engine::StoreService* InAppPurchase::Store() const {
  return engine::StoreSystem::Of(runtime());
}

void InAppPurchase::OnCreate() {
  // Registered before the store check, so the close calls exist even when the component has no
  // store.
  RegisterCall(kCloseFail, [this] { CloseFail(); });
  RegisterCall(kCloseSuccess, [this] { CloseSuccess(); });
  engine::StoreService* store = Store();
  if (!store) {
    engine::Log::Error("[{0}] InAppPurchase without a store service", object().name());
    return;
  }
  store->Initialise([self = engine::Ref<InAppPurchase>(this)](const engine::StoreInitResult& r) {
    if (InAppPurchase* shop = self.get()) shop->InitComplete(r);
  });
}

void InAppPurchase::OnStart() {
  // Covers a store that is already running when the scene starts. Filling twice is harmless, as it
  // only writes the same labels again.
  if (engine::StoreService* store = Store(); store && store->IsInitialised()) FillPrices();
  // A wallet assigned by the scene is kept; the search runs only when the reference is empty.
  if (!tMoney) tMoney = runtime().FindFirst<T_Money>(true);
}

void InAppPurchase::InitComplete(const engine::StoreInitResult& result) {
  if (!result.ok) {
    engine::Log::Warning("[{0}] InAppPurchase: the store did not start ({1})", object().name(), result.error);
    return;
  }
  FillPrices();
}

// Needs a store that knows its products. A product the store does not return leaves its labels as
// they were, and unassigned labels are skipped, so a scene may contain just some of them.
void InAppPurchase::FillPrices() {
  engine::StoreService* store = Store();
  if (!store) return;
  auto fill = [store](std::string_view product, std::initializer_list<engine::Text*> labels) {
    const engine::StoreProduct* p = store->Product(product);
    if (!p) return;
    for (engine::Text* label : labels)
      if (label) label->text = p->localizedPrice;
  };
  fill("money10k", {money10k.get()});
  fill("money40k", {money40k.get()});
  fill("money200k", {money200k.get()});
  fill("money500k", {money500k.get()});
  fill("NoAds", {NoAds.get()});
  // Each car pack has two labels, and both get the same price.
  fill("LuxuryPack", {LuxuryPack.get(), LuxuryPackPriceText.get()});
  fill("RetroPack", {RetroPack.get(), RetroPacksPriceText.get()});
  fill("SportPack", {SportPack.get(), SportPackPriceText.get()});
}

// The value only selects the product. The coins granted come from the product's own configured
// value when the purchase completes.
void InAppPurchase::buyMoney(int value) {
  switch (value) {
    case 10000:
      return Buy("money10k");
    case 40000:
      return Buy("money40k");
    case 200000:
      return Buy("money200k");
    case 500000:
      return Buy("money500k");
    default:
      return;
  }
}

void InAppPurchase::CarPack(int index) {
  static constexpr const char* kPacks[] = {"LuxuryPack", "RetroPack", "SportPack"};
  // The bound must match the number of entries in kPacks.
  if (index >= 0 && index < 3) Buy(kPacks[index]);
}

void InAppPurchase::noAds() {
  Buy("NoAds");
}

void InAppPurchase::Buy(std::string_view productName) {
  engine::StoreService* store = Store();
  if (!store) {
    engine::Log::Error("[{0}] InAppPurchase: no store to buy {1} from", object().name(), productName);
    return;
  }
  // The store may answer after this shop is gone (the player left the menu): the grant is written
  // all the same, only the panels and the event need the shop.
  engine::Runtime& rt = runtime();
  store->Buy(productName, [&rt, self = engine::Ref<InAppPurchase>(this)](const engine::PurchaseResult& r) {
    if (InAppPurchase* shop = self.get()) {
      shop->ProductBought(r);
    } else if (r.status == engine::PurchaseStatus::kSuccess) {
      ApplyGrant(rt, GrantOnPurchase(r.product.name, r.product.value));
      engine::Log::Info("{0} Buying", r.product.name);
    }
  });
}

// Failure shows the fail panel; a status that is neither failure nor success ends here with no
// panel and no grant. On success the panel is shown first, then the grant is applied and the
// purchase reported.
void InAppPurchase::ProductBought(const engine::PurchaseResult& result) {
  if (result.status == engine::PurchaseStatus::kFailed) {
    engine::Log::Info("[{0}] InAppPurchase: {1} failed ({2})", object().name(), result.product.name, result.message);
    Flash(failPanel, kCloseFail);
    return;
  }
  if (result.status != engine::PurchaseStatus::kSuccess) return;
  Flash(successPanel, kCloseSuccess);
  const PurchaseGrant grant = GrantOnPurchase(result.product.name, result.product.value);
  // Reached by an unknown product, and also by a coin pack whose configured value is 0. Such a
  // purchase is not reported to attribution.
  if (grant.empty()) {
    engine::Log::Warning("[{0}] InAppPurchase: {1} grants nothing", object().name(), result.product.name);
    return;
  }
  ApplyGrant(runtime(), grant);
  if (AttributionEvents* events = AttributionEvents::Instance(runtime()))
    events->IapEvent(result.product.price, result.product.currencyCode, result.product.name);
}

void InAppPurchase::RestorePurchases() {
  engine::StoreService* store = Store();
  if (!store) return;
  engine::Runtime& rt = runtime();
  store->Restore([&rt, self = engine::Ref<InAppPurchase>(this)](const engine::PurchaseResult& r) {
    if (InAppPurchase* shop = self.get())
      shop->ProductRestore(r);
    else if (r.status == engine::PurchaseStatus::kSuccess)
      ApplyGrant(rt, GrantOnRestore(rt.store(), r.product.name));
  });
}

void InAppPurchase::ProductRestore(const engine::PurchaseResult& result) {
  if (result.status != engine::PurchaseStatus::kSuccess) return;
  // Must be computed before ApplyGrant, which marks the same items as owned. An empty result is
  // passed on all the same, since applying it changes nothing.
  const PurchaseGrant missing = GrantOnRestore(runtime().store(), result.product.name);
  engine::Log::Info("[{0}] InAppPurchase: restored {1}{2}", object().name(), result.product.name,
                    missing.empty() ? " (nothing missing)" : "");
  ApplyGrant(runtime(), missing);
}

// An unassigned panel is skipped together with its timed close.
void InAppPurchase::Flash(const engine::Ref<engine::SceneObject>& panel, const char* closeCall) {
  engine::SceneObject* p = panel.get();
  if (!p) return;
  p->SetActive(true);
  ScheduleCall(closeCall, kResultPanelTime);
}

void InAppPurchase::CloseFail() {
  if (engine::SceneObject* p = failPanel.get()) p->SetActive(false);
}

void InAppPurchase::CloseSuccess() {
  if (engine::SceneObject* p = successPanel.get()) p->SetActive(false);
}

}  // namespace game
