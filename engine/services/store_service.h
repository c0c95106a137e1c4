#pragma once
// The in-app purchase service the game drives: products by name, each with a localised price and an
// ISO currency code, initialisation, buying with a completion, and restoring the non-consumables
// bought before (a new phone, a reinstall). A mobile build wraps the platform store; desktops use
// LocalStoreService. Completions arrive on the main thread from Update.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/service_system.h"

namespace engine {

class Runtime;

enum class ProductType {
  kConsumable,     // bought again and again (coin packs); never restored
  kNonConsumable,  // bought once for good (car packs, no adverts); restored
};

struct StoreProduct {
  std::string name;     // the game's product name ("money10k")
  std::string storeId;  // the id in the platform store ("com.crumple.money10k")
  ProductType type = ProductType::kConsumable;
  int value = 0;               // the product's configured value: coins of a coin pack, else 0
  std::string title;           // shown on the confirmation ("10,000 coins")
  double price = 0;            // in units of currencyCode
  std::string currencyCode;    // ISO 4217 ("EUR")
  std::string localizedPrice;  // the price as the store shows it ("4,99 €")
};

enum class PurchaseStatus {
  kSuccess,
  kFailed,     // the store could not complete it (payment refused, no connection)
  kCancelled,  // the player said no on the confirmation
};

// The status's name as logs show it ("Success").
const char* ToText(PurchaseStatus status);

struct PurchaseResult {
  PurchaseStatus status = PurchaseStatus::kFailed;
  std::string message;  // why, when not a success
  StoreProduct product;
};

struct StoreInitResult {
  bool ok = false;
  std::string error;
  std::vector<StoreProduct> products;
};

class StoreService {
 public:
  static constexpr const char* kName = "StoreService";

  virtual ~StoreService() = default;

  // `done` follows once (also when already initialised).
  virtual void Initialise(std::function<void(const StoreInitResult&)> done) = 0;
  virtual bool IsInitialised() const = 0;
  // None for an unknown name or before initialisation.
  virtual const StoreProduct* Product(std::string_view name) const = 0;
  // `done` follows once with the answer. One purchase at a time: a second while one is open fails.
  virtual void Buy(std::string_view name, std::function<void(const PurchaseResult&)> done) = 0;
  // `restored` runs once per non-consumable bought before, with status kSuccess.
  virtual void Restore(std::function<void(const PurchaseResult&)> restored) = 0;

  // Main-thread pump, once per frame.
  virtual void Update(Runtime&) {}
};

using StoreSystem = ServiceSystem<StoreService>;

}  // namespace engine
