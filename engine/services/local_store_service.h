#pragma once
// A store that works on a desktop with no account and no network. The products, their prices and
// currencies come from a catalogue file (content/settings/store.json). A purchase opens a
// confirmation overlay ("Buy" / "Cancel") that the player, a scripted click or the answer mode
// answers; the non-consumables bought are kept in the store's own ledger (a key-value file of its
// own in the data folder, apart from the player's data, as a platform store keeps its purchases
// apart from the game's), which Restore reads back.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/services/store_service.h"

namespace engine {

class Button;
class KeyValueStore;
class SceneObject;

// The store ledger inside the data directory.
inline constexpr const char* kStoreLedgerFileName = "store.db";

// How the confirmation is answered.
enum class StoreAnswer {
  kAsk,      // the overlay waits for a press of "Buy" or "Cancel"
  kApprove,  // every purchase succeeds on the next frame
  kDecline,  // every purchase is cancelled on the next frame
  kFail,     // every purchase fails on the next frame
};
// "ask", "approve", "decline", "fail"; nullopt for anything else.
std::optional<StoreAnswer> ParseStoreAnswer(std::string_view text);

// Reads the catalogue; an unreadable file or a bad entry is one error naming the file, and the
// good entries stay.
std::vector<StoreProduct> LoadStoreCatalogue(const std::filesystem::path& file);
std::vector<StoreProduct> ParseStoreCatalogue(std::string_view text, std::string_view source);

class LocalStoreService final : public StoreService {
 public:
  StoreAnswer answer = StoreAnswer::kAsk;

  // `ledger` keeps the non-consumables bought; an in-memory one forgets them at exit.
  LocalStoreService(Runtime& runtime, std::vector<StoreProduct> catalogue, std::unique_ptr<KeyValueStore> ledger);
  ~LocalStoreService() override;

  void Initialise(std::function<void(const StoreInitResult&)> done) override;
  bool IsInitialised() const override { return initialised_; }
  const StoreProduct* Product(std::string_view name) const override;
  void Buy(std::string_view name, std::function<void(const PurchaseResult&)> done) override;
  void Restore(std::function<void(const PurchaseResult&)> restored) override;
  void Update(Runtime& runtime) override;

  // The confirmation on screen, if any (tests press its buttons).
  bool isAsking() const { return open_.has_value(); }
  Button* buyButton() const { return buyButton_.get(); }
  Button* cancelButton() const { return cancelButton_.get(); }
  // The ledger holds this non-consumable.
  bool Owns(std::string_view name) const;

 private:
  struct Open {
    StoreProduct product;
    std::function<void(const PurchaseResult&)> done;
  };

  void Answer(PurchaseStatus status, std::string message);
  void BuildOverlay(const StoreProduct& product);
  void Post(std::function<void()> call) { posted_.push_back(std::move(call)); }

  Runtime& runtime_;
  std::vector<StoreProduct> catalogue_;
  std::unique_ptr<KeyValueStore> ledger_;
  bool initialised_ = false;
  std::optional<Open> open_;
  Ref<SceneObject> overlay_;
  Ref<Button> buyButton_;
  Ref<Button> cancelButton_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace engine
