/*
 * Two stored keys steer the player between the consent question and the main menu. The answer
 * itself decides which panel GDPR shows, while the "result_gdpr" flag alone decides which scene
 * `loading` opens. SetUserContent writes both before it loads the menu.
 */
#include "game/flow/splash_consent.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/url_opener.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"

namespace game {

void GDPR::OnCreate() {
  engine::KeyValueStore& store = runtime().store();
  // Runs ahead of the read of `asked` below, so an answer forgotten here already counts as missing
  // in this same start.
  if (!useStoredSettings && Has(store, keys::kUseUserContent)) {
    Delete(store, keys::kUseUserContent.name);
    engine::Log::Info("GDPR: useStoredSettings is off; the consent answer is asked again (player data kept)");
  }
  // In the scene with build index 0 both panels keep their state, though the deletion above has
  // still taken place.
  if (scene().buildIndex() == 0) return;
  const bool asked = Has(store, keys::kUseUserContent);
  if (engine::SceneObject* popup = GDPRPopup.get()) popup->SetActive(!asked);
  if (engine::SceneObject* game = gamePanel.get()) game->SetActive(asked);
}

void GDPR::SetUserContent(const std::string& value) {
  engine::KeyValueStore& store = runtime().store();
  Write(store, keys::kUseUserContent, value);
  Write(store, keys::kResultGdpr, kUnlocked);
  engine::Log::Info("consent: {0}", value);
  runtime().LoadScene(kMainMenuBuildIndex);
}

void GDPR::PRIVACYPOLICY() {
  if (engine::SceneObject* privacy = PRIVAC_buton.get()) privacy->SetActive(true);
}

void TermsAndPrivacy::PrivacyButton() {
  engine::OpenUrl(runtime(), SiteUrl + "/privacy-policy");
}

void TermsAndPrivacy::TermsButton() {
  engine::OpenUrl(runtime(), SiteUrl + "/terms-and-conditions");
}

void loading::OnCreate() {
  // Only zero or not matters here; whether the answer was "True" or "False" makes no difference.
  const bool answered = Read(runtime().store(), keys::kResultGdpr) != 0;
  runtime().LoadScene(answered ? kMainMenuSceneName : kConsentSceneName);
}

}  // namespace game
