// The consent scene and its loader: the pop-up while unanswered, the game panel once answered, an
// answer that reaches the loader, the tester's switch that never touches player data, and the
// maker's pages through the URL opener.
#include "game/flow/splash_consent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/url_opener.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

// Fixture with three scenes registered up front: a bare menu, the consent scene put together by
// Build, and a loader scene holding the loading component. Build runs again each time the consent
// scene loads and overwrites the raw pointers below, so a test must read them after the load it is
// interested in.
class ConsentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.scenes().Add(1, "Main menu sahnesi", [](engine::Scene&) {});
    rt.scenes().Add(13, "GDPRYan", [this](engine::Scene& s) { Build(s); });
    rt.scenes().Add(14, "loader", [](engine::Scene& s) { s.CreateObject("loading").AddComponent<loading>(); });
  }
  void Build(engine::Scene& s) {
    popup = &s.CreateObject("GDPRPopup");
    game = &s.CreateObject("gamePanel");
    privacy = &s.CreateObject("PRIVAC_buton");
    privacy->SetActive(false);
    engine::SceneObject& host = s.CreateObject("GDPR");
    // The host stays off while the panels and the switch are filled in, so the component does not
    // come alive with null references.
    host.SetActive(false);
    gdpr = &host.AddComponent<GDPR>();
    gdpr->GDPRPopup = popup;
    gdpr->gamePanel = game;
    gdpr->PRIVAC_buton = privacy;
    gdpr->useStoredSettings = useStoredSettings;
    host.SetActive(true);
  }

  // The runtime owns the scenes and the store; the pointers after it just observe objects of the
  // consent scene and stay null until it is first built.
  engine::Runtime rt;
  bool useStoredSettings = true;
  engine::SceneObject* popup = nullptr;
  engine::SceneObject* game = nullptr;
  engine::SceneObject* privacy = nullptr;
  GDPR* gdpr = nullptr;
};

TEST_F(ConsentTest, ThePopupShowsOnlyWhileUnanswered) {
  for (bool answered : {false, true}) {
    SCOPED_TRACE(answered);
    // Both passes share one store, so wiping it gives each a known start.
    rt.store().DeleteAll();
    // A refusal counts as an answer too: with "False" stored the game panel must show, not the
    // pop-up.
    if (answered) Write(rt.store(), keys::kUseUserContent, "False");
    ASSERT_TRUE(rt.LoadScene("GDPRYan"));
    EXPECT_EQ(popup->activeSelf(), !answered);
    EXPECT_EQ(game->activeSelf(), answered);
  }
}

TEST_F(ConsentTest, AnAnswerIsStoredForTheLoaderAndTheMenuLoads) {
  ASSERT_TRUE(rt.LoadScene("loader"));
  // The loader makes its choice and the scene changes within a single frame.
  rt.Frame(1 / 60.0f);
  ASSERT_EQ(rt.activeScene().name(), "GDPRYan") << "an unanswered question leads to the consent scene";
  // The pointer is valid from here on because the loader's scene change has just run Build.
  gdpr->SetUserContent("False");
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi");
  EXPECT_EQ(Read(rt.store(), keys::kUseUserContent), "False");
  ASSERT_TRUE(rt.LoadScene("loader"));
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi") << "once answered the loader goes straight to the menu";
}

TEST_F(ConsentTest, TheTestersSwitchAsksAgainButKeepsThePlayersData) {
  // Must be set before the load, since Build copies it into the component.
  useStoredSettings = false;
  // Stores an answer that would normally hide the pop-up, next to coins, a car and the no-ads
  // purchase that have to survive.
  Write(rt.store(), keys::kUseUserContent, "True");
  Write(rt.store(), keys::kCoins, 12345);
  SetOwned(rt.store(), CarIdKey(7));
  Write(rt.store(), keys::kNoAds, kOwned);
  ASSERT_TRUE(rt.LoadScene("GDPRYan"));
  EXPECT_TRUE(popup->activeSelf()) << "the switch is there to see the question again";
  EXPECT_EQ(Read(rt.store(), keys::kCoins), 12345);
  EXPECT_TRUE(IsOwned(rt.store(), CarIdKey(7)));
  EXPECT_EQ(Read(rt.store(), keys::kNoAds), kOwned);
}

TEST_F(ConsentTest, PrivacyShowsItsElementAndThePagesGoToTheOpener) {
  // The runtime takes ownership of the system and its service. The downcast holds because the
  // concrete opener is created in the same expression.
  auto& opener = static_cast<engine::LoggingUrlOpener&>(
      *rt.AddSystem(std::make_unique<engine::UrlOpenerSystem>(std::make_unique<engine::LoggingUrlOpener>())).service());
  ASSERT_TRUE(rt.LoadScene("GDPRYan"));
  gdpr->PRIVACYPOLICY();
  EXPECT_TRUE(privacy->activeSelf());
  auto& pages = rt.activeScene().CreateObject("Links").AddComponent<TermsAndPrivacy>();
  pages.SiteUrl = "https://maker.example";
  pages.PrivacyButton();
  pages.TermsButton();
  // Each button appends its own path to SiteUrl, and the list keeps the order of the presses.
  EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://maker.example/privacy-policy",
                                                       "https://maker.example/terms-and-conditions"}));
}

TEST(OpenUrl, WithoutAnOpenerTheAddressIsLogged) {
  engine::Runtime rt;
  engine::LogCapture log;
  // This runtime has no opener system, so the call returns false and the warning is where the
  // address can still be found.
  EXPECT_FALSE(engine::OpenUrl(rt, "https://maker.example/terms-and-conditions"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "https://maker.example/terms-and-conditions"));
}

}  // namespace
}  // namespace game
