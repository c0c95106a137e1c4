/*
 * Takes the local store service through buying, answering, restoring and reopening its ledger.
 * Make builds a Runtime with a StoreSystem that owns the service, on a small catalogue and a
 * ledger chosen by the test. Purchases are answered either by pressing a button on the
 * confirmation or by a preset answer mode, and frames are run in between so that results can
 * arrive. What was bought is kept in the ledger, from which Restore reads the non-consumables.
 */
#include "engine/services/local_store_service.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"

namespace engine {
namespace {

constexpr const char* kCatalogue = R"({"products": [
  {"name": "money10k", "type": "consumable", "value": 10000, "price": 0.99, "currencyCode": "EUR",
   "localizedPrice": "0,99 €"},
  {"name": "NoAds", "type": "nonConsumable", "price": 2.99, "currencyCode": "USD"},
  {"name": "SportPack", "type": "nonConsumable", "price": 5.99, "currencyCode": "EUR"}
]})";

class LocalStoreServiceTest : public ::testing::Test {
 protected:
  // A ledger in memory leaves nothing behind on disk; a test that needs a file calls Make again
  // with one.
  LocalStoreServiceTest() { Make(KeyValueStore::OpenInMemory()); }

  void Make(std::unique_ptr<KeyValueStore> ledger) {
    rt = std::make_unique<Runtime>();
    // Replacing the Runtime has just destroyed the former service, so the old pointer must not be
    // kept.
    service = nullptr;
    auto owned = std::make_unique<LocalStoreService>(*rt, ParseStoreCatalogue(kCatalogue, "test"), std::move(ledger));
    service = owned.get();
    rt->AddSystem(std::make_unique<StoreSystem>(std::move(owned)));
    // The empty callback discards the result, and the frame below lets initialising finish before
    // a test buys anything.
    service->Initialise({});
    rt->Frame(0.02f);
  }

  // Buys `name`, lets `answer` (run with the confirmation up) answer, and returns what came back.
  std::vector<PurchaseResult> Buy(const std::string& name, const std::function<void()>& answer = {}) {
    std::vector<PurchaseResult> results;
    // The callback writes to a local list, so the purchase has to be settled within the frames run
    // here. A test that leaves one open calls the service directly with an empty callback.
    service->Buy(name, [&](const PurchaseResult& r) { results.push_back(r); });
    rt->Frame(0.02f);
    if (answer) answer();
    rt->Frame(0.02f);
    rt->Frame(0.02f);
    return results;
  }

  std::vector<std::string> Restored() {
    std::vector<std::string> names;
    service->Restore([&](const PurchaseResult& r) {
      EXPECT_EQ(r.status, PurchaseStatus::kSuccess);
      names.push_back(r.product.name);
    });
    rt->Frame(0.02f);
    return names;
  }

  std::unique_ptr<Runtime> rt;
  LocalStoreService* service = nullptr;
};

TEST(StoreCatalogueTest, KeepsGoodEntriesAndLeavesOutBadOnesWithOneErrorEach) {
  LogCapture log;
  // The entries left out are the subscription, the empty name, the second "a" and the four-letter
  // currency "EURO". Of the two named "a" the first one stays, with its value of 5.
  auto products = ParseStoreCatalogue(R"({"products": [
    {"name": "a", "type": "consumable", "value": 5, "price": 1.5, "currencyCode": "EUR"},
    {"name": "b", "type": "subscription", "currencyCode": "EUR"},
    {"name": "", "type": "consumable", "currencyCode": "EUR"},
    {"name": "a", "type": "consumable", "currencyCode": "EUR"},
    {"name": "c", "type": "nonConsumable", "currencyCode": "EURO"},
    {"name": "d", "type": "nonConsumable", "price": 2, "currencyCode": "GBP", "localizedPrice": "£2.00"}
  ]})",
                                      "store.json");
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].name, "a");
  EXPECT_EQ(products[0].value, 5);
  EXPECT_EQ(products[0].localizedPrice, "1.5 EUR") << "no localised text: the price and its code";
  EXPECT_EQ(products[1].type, ProductType::kNonConsumable);
  EXPECT_EQ(products[1].localizedPrice, "£2.00");
  // Counted before the unparsable text below is tried, so only the four entries are in it.
  EXPECT_EQ(log.Count(LogLevel::Error), 4);
  EXPECT_TRUE(ParseStoreCatalogue("not json", "store.json").empty());
}

TEST_F(LocalStoreServiceTest, TheConfirmationWaitsForThePlayersAnswer) {
  struct Case {
    const char* what;
    bool pressBuy;
    PurchaseStatus status;
  };
  for (const Case& c :
       {Case{"buy", true, PurchaseStatus::kSuccess}, Case{"cancel", false, PurchaseStatus::kCancelled}}) {
    // Opens and cancels a purchase with an empty callback first. The next one must then open
    // normally and get exactly one result, not the leftover answer.
    service->Buy("money10k", {});
    rt->Frame(0.02f);
    ASSERT_TRUE(service->isAsking()) << c.what;
    ASSERT_NE(service->buyButton(), nullptr);
    service->cancelButton()->Press();  // a stray answer for the purchase above, which had no callback
    rt->Frame(0.02f);

    std::vector<PurchaseResult> results = Buy("money10k", [&] {
      // A failed ASSERT leaves only this lambda, not the test. No button is pressed then, and the
      // size check below ends the case.
      ASSERT_TRUE(service->isAsking());
      (c.pressBuy ? service->buyButton() : service->cancelButton())->Press();
    });
    ASSERT_EQ(results.size(), 1u) << c.what;
    EXPECT_EQ(results[0].status, c.status) << c.what;
    EXPECT_EQ(results[0].product.name, "money10k");
    EXPECT_EQ(results[0].product.currencyCode, "EUR");
    EXPECT_FALSE(service->isAsking()) << "the overlay goes with the answer";
  }
}

TEST_F(LocalStoreServiceTest, AnswerModesAnswerEveryPurchase) {
  struct Case {
    StoreAnswer answer;
    PurchaseStatus status;
  };
  for (const Case& c :
       {Case{StoreAnswer::kApprove, PurchaseStatus::kSuccess}, Case{StoreAnswer::kDecline, PurchaseStatus::kCancelled},
        Case{StoreAnswer::kFail, PurchaseStatus::kFailed}}) {
    service->answer = c.answer;
    // No answer function is passed: with a mode set, the result has to come without a button being
    // pressed.
    std::vector<PurchaseResult> results = Buy("money10k");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, c.status) << ToText(c.status);
  }
  EXPECT_EQ(ParseStoreAnswer("approve"), StoreAnswer::kApprove);
  EXPECT_EQ(ParseStoreAnswer("yes"), std::nullopt);
}

TEST_F(LocalStoreServiceTest, UnknownProductsAndASecondPurchaseWhileOneIsOpenFail) {
  // at(0) throws if no result came, which fails the test instead of reading past the end of an
  // empty list.
  EXPECT_EQ(Buy("money20k").at(0).status, PurchaseStatus::kFailed);
  service->Buy("money10k", {});
  // The second purchase is refused straight away, not queued behind the open one.
  EXPECT_EQ(Buy("NoAds").at(0).status, PurchaseStatus::kFailed);
  EXPECT_TRUE(service->isAsking()) << "the first purchase still waits";
}

TEST_F(LocalStoreServiceTest, RestoreListsTheNonConsumablesBoughtAndOnlyThose) {
  service->answer = StoreAnswer::kApprove;
  EXPECT_TRUE(Restored().empty());
  Buy("money10k");
  Buy("SportPack");
  service->answer = StoreAnswer::kFail;
  Buy("NoAds");
  // money10k was bought but is consumable, and the purchase of NoAds failed and so never counted
  // as owned. That leaves SportPack.
  EXPECT_EQ(Restored(), std::vector<std::string>{"SportPack"});
  EXPECT_EQ(Restored(), std::vector<std::string>{"SportPack"}) << "restoring again lists the same";
}

TEST_F(LocalStoreServiceTest, TheLedgerOutlivesTheRunInItsOwnFile) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "store_ledger_test";
  std::filesystem::remove_all(dir);
  Make(KeyValueStore::Open(dir / kStoreLedgerFileName));
  service->answer = StoreAnswer::kApprove;
  Buy("NoAds");
  // The argument of the next Make is evaluated before that function replaces the Runtime. Without
  // this reset the old service would still hold the file while it is being opened again.
  rt.reset();  // the file is held while its store lives
  Make(KeyValueStore::Open(dir / kStoreLedgerFileName));
  // Runtime and service are both new here, so ownership can only have come from the file.
  EXPECT_TRUE(service->Owns("NoAds"));
  EXPECT_EQ(Restored(), std::vector<std::string>{"NoAds"});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
