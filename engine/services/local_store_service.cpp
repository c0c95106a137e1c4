/*
 * Sells products from a catalogue without a real payment. Buy records the purchase in open_ and
 * puts up a confirmation; a button press, the answer mode or the loss of the overlay then goes
 * through Answer, which updates the ledger and reports the result. Initialisation, refused
 * purchases and restores are reported through posted_, which Update drains. Initialise has to come
 * before Buy, because Product finds nothing until then.
 */
#include "engine/services/local_store_service.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "engine/run/runtime.h"
#include "engine/services/service_overlay.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"

namespace engine {

namespace {

struct CatalogueEntry {
  std::string name;
  std::string storeId;
  std::string type = "consumable";
  int value = 0;
  std::string title;
  double price = 0;
  std::string currencyCode;
  std::string localizedPrice;
};

void Describe(JsonArchive& a, CatalogueEntry& e) {
  a.Field("name", e.name);
  a.Field("storeId", e.storeId);
  a.Field("type", e.type);
  a.Field("value", e.value, {0, 1e9});
  a.Field("title", e.title);
  a.Field("price", e.price, {0, 1e6});
  a.Field("currencyCode", e.currencyCode);
  a.Field("localizedPrice", e.localizedPrice);
}

struct Catalogue {
  std::vector<CatalogueEntry> products;
};

void Describe(JsonArchive& a, Catalogue& c) {
  a.Field("products", c.products);
}

// The prefix forms the ledger entry for a product: "cars" is kept under "owned.cars".
std::string LedgerKey(std::string_view name) {
  return "owned." + std::string(name);
}

}  // namespace

const char* ToText(PurchaseStatus status) {
  switch (status) {
    case PurchaseStatus::kSuccess:
      return "Success";
    case PurchaseStatus::kFailed:
      return "Failed";
    case PurchaseStatus::kCancelled:
      return "Cancelled";
  }
  return "Unknown";
}

// The match is exact and case-sensitive, so "Approve" gives nullopt.
std::optional<StoreAnswer> ParseStoreAnswer(std::string_view text) {
  if (text == "ask") return StoreAnswer::kAsk;
  if (text == "approve") return StoreAnswer::kApprove;
  if (text == "decline") return StoreAnswer::kDecline;
  if (text == "fail") return StoreAnswer::kFail;
  return std::nullopt;
}

// Text that cannot be read as a catalogue gives an empty list. Otherwise entries are checked one
// by one, and a bad one costs only itself.
std::vector<StoreProduct> ParseStoreCatalogue(std::string_view text, std::string_view source) {
  std::vector<StoreProduct> out;
  std::optional<Catalogue> read = FromJson<Catalogue>(text, source);
  if (!read) return out;
  for (size_t i = 0; i < read->products.size(); ++i) {
    const CatalogueEntry& e = read->products[i];
    const bool known = e.type == "consumable" || e.type == "nonConsumable";
    // Names are compared with the entries accepted so far: the first good entry keeps a name and
    // later duplicates are dropped, while a rejected entry does not reserve its name.
    const bool named =
        !e.name.empty() && std::none_of(out.begin(), out.end(), [&](auto& p) { return p.name == e.name; });
    if (!known || !named || e.currencyCode.size() != 3) {
      Log::Error(
          "{0}: products[{1}] needs a new name, a type of consumable or nonConsumable and a 3-letter "
          "currency code; left out",
          source, i);
      continue;
    }
    StoreProduct p;
    p.name = e.name;
    // Optional texts fall back on required ones: the store id and title on the name, and the shown
    // price on the amount followed by the currency code.
    p.storeId = e.storeId.empty() ? e.name : e.storeId;
    p.type = e.type == "consumable" ? ProductType::kConsumable : ProductType::kNonConsumable;
    p.value = e.value;
    p.title = e.title.empty() ? e.name : e.title;
    p.price = e.price;
    p.currencyCode = e.currencyCode;
    p.localizedPrice = e.localizedPrice.empty() ? Format("{0} {1}", e.price, e.currencyCode) : e.localizedPrice;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<StoreProduct> LoadStoreCatalogue(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = ReadTextFile(file, why);
  if (!text) {
    Log::Error("{0}: cannot be read ({1}); the store has no products", file.string(), why);
    return {};
  }
  return ParseStoreCatalogue(*text, file.string());
}

LocalStoreService::LocalStoreService(Runtime& runtime, std::vector<StoreProduct> catalogue,
                                     std::unique_ptr<KeyValueStore> ledger)
    : runtime_(runtime), catalogue_(std::move(catalogue)), ledger_(std::move(ledger)) {
  // The other methods use ledger_ without a null check, so a missing ledger is replaced here.
  if (!ledger_) ledger_ = KeyValueStore::OpenInMemory();
}

LocalStoreService::~LocalStoreService() = default;

// Products can be looked up as soon as this returns, before the callback runs. An empty catalogue
// is reported as a failure, yet the service still counts as initialised.
void LocalStoreService::Initialise(std::function<void(const StoreInitResult&)> done) {
  initialised_ = true;
  Post([this, done = std::move(done)] {
    if (!done) return;
    StoreInitResult result;
    result.ok = !catalogue_.empty();
    if (!result.ok) result.error = "no products in the catalogue";
    result.products = catalogue_;
    done(result);
  });
}

// The pointer leads into catalogue_, which is not changed after construction, so it stays valid as
// long as the service does.
const StoreProduct* LocalStoreService::Product(std::string_view name) const {
  if (!initialised_) return nullptr;
  auto it = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const StoreProduct& p) { return p.name == name; });
  return it == catalogue_.end() ? nullptr : &*it;
}

bool LocalStoreService::Owns(std::string_view name) const {
  return ledger_->GetInt(LedgerKey(name)) == 1;
}

void LocalStoreService::Buy(std::string_view name, std::function<void(const PurchaseResult&)> done) {
  // Refusals are queued rather than reported inside Buy, so the caller's code is not re-entered.
  // The lambda moves done away, which works because each path that calls it returns at once. The
  // result carries the product when the name is known.
  auto fail = [&](std::string message) {
    PurchaseResult result{PurchaseStatus::kFailed, std::move(message), {}};
    if (const StoreProduct* p = Product(name)) result.product = *p;
    Post([done = std::move(done), result] {
      if (done) done(result);
    });
  };
  if (!initialised_) return fail("the store is not initialised");
  const StoreProduct* product = Product(name);
  if (!product) return fail(Format("no product named '{0}'", name));
  if (open_) return fail("another purchase is waiting for its answer");
  // The purchase keeps its own copy of the product, which Answer later moves into the result.
  open_ = Open{*product, std::move(done)};
  BuildOverlay(*product);
  Log::Info("LocalStoreService: confirm buying {0} for {1}?", product->name, product->localizedPrice);
}

// Goes through the catalogue rather than the ledger, so an owned product that is no longer listed
// is not reported. With nothing owned, the callback does not run.
void LocalStoreService::Restore(std::function<void(const PurchaseResult&)> restored) {
  for (const StoreProduct& p : catalogue_) {
    if (p.type != ProductType::kNonConsumable || !Owns(p.name)) continue;
    Post([restored, p] {
      if (restored) restored(PurchaseResult{PurchaseStatus::kSuccess, "", p});
    });
  }
}

void LocalStoreService::Answer(PurchaseStatus status, std::string message) {
  if (!open_) return;
  Open open = std::move(*open_);
  // open_ is emptied before the callback runs, so the callback can start another purchase, and a
  // second answer to this one returns at the top.
  open_.reset();
  if (SceneObject* root = overlay_.get()) ServiceOverlay::Destroy(runtime_, *root);
  overlay_ = {};
  buyButton_ = {};
  cancelButton_ = {};
  // The ledger has it before the game hears of it: a purchase the game grants is never one the store forgot.
  if (status == PurchaseStatus::kSuccess && open.product.type == ProductType::kNonConsumable)
    ledger_->SetInt(LedgerKey(open.product.name), 1);
  Log::Info("LocalStoreService: {0} {1}", open.product.name, ToText(status));
  PurchaseResult result{status, std::move(message), std::move(open.product)};
  // Called directly, not through posted_: after a button press it runs within that click.
  if (open.done) open.done(result);
}

void LocalStoreService::Update(Runtime& /*runtime*/) {
  // Checked before the answer mode, so an overlay that has vanished cancels the purchase even
  // under kApprove.
  if (open_ && !overlay_) Answer(PurchaseStatus::kCancelled, "the confirmation was taken down");
  if (open_ && answer != StoreAnswer::kAsk) {
    switch (answer) {
      case StoreAnswer::kApprove:
        Answer(PurchaseStatus::kSuccess, "");
        break;
      case StoreAnswer::kDecline:
        Answer(PurchaseStatus::kCancelled, "declined");
        break;
      case StoreAnswer::kFail:
        Answer(PurchaseStatus::kFailed, "the payment was refused");
        break;
      case StoreAnswer::kAsk:
        break;
    }
  }
  // Drained after the answer step, so a purchase opened by one of these callbacks is looked at in
  // the next Update at the earliest.
  std::vector<std::function<void()>> due;
  due.swap(posted_);
  for (auto& call : due) call();
}

void LocalStoreService::BuildOverlay(const StoreProduct& product) {
  ServiceOverlay overlay(runtime_, "StoreConfirmation", {900, 480});
  overlay.AddText("Confirm purchase", {0, 160}, {840, 80}, 48);
  overlay.AddText(product.title, {0, 60}, {840, 80}, 44);
  overlay.AddText(product.localizedPrice, {0, -20}, {840, 70}, 40);
  Button& buy = overlay.AddButton("Buy", "Buy", {-200, -150}, {320, 110});
  Button& cancel = overlay.AddButton("Cancel", "Cancel", {200, -150}, {320, 110});
  overlay.SetCancel(cancel);
  buy.onClick.Subscribe([this] { Answer(PurchaseStatus::kSuccess, ""); });
  cancel.onClick.Subscribe([this] { Answer(PurchaseStatus::kCancelled, "cancelled by the player"); });
  // The builder is a local that ends here, so these references are what Answer and Update use to
  // find the overlay again.
  overlay_ = &overlay.root();
  buyButton_ = &buy;
  cancelButton_ = &cancel;
}

}  // namespace engine
