#pragma once
// The consent scene ("GDPRYan") and its loader. GDPR shows the consent pop-up while the question is
// unanswered and the game panel once it is; an answer is stored with "result_gdpr" = 1 (so the
// loader goes straight to the menu next time) and the main menu loads. TermsAndPrivacy opens the
// maker's pages in the browser. `loading` picks the menu or the consent scene by "result_gdpr".
//
// `useStoredSettings` off is a tester's switch to see the question again: it forgets the consent
// answer only. Coins, cars and purchases are the player's and no setting clears them.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

inline constexpr int kMainMenuBuildIndex = 1;
inline constexpr const char* kMainMenuSceneName = "Main menu sahnesi";
inline constexpr const char* kConsentSceneName = "GDPRYan";

class GDPR : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> GDPRPopup;     // the consent question
  engine::Ref<engine::SceneObject> gamePanel;     // shown once consent is known
  engine::Ref<engine::SceneObject> PRIVAC_buton;  // the privacy element PRIVACYPOLICY shows
  bool useStoredSettings = true;                  // off: ask again at every start (the answer is forgotten)

  // Stores the answer ("True" / "False") and loads the main menu.
  void SetUserContent(const std::string& value);
  void PRIVACYPOLICY();

  void OnCreate() override;
};

class TermsAndPrivacy : public engine::Component {
 public:
  std::string SiteUrl = "https://crumple.example";  // the maker's site, without a trailing slash

  void PrivacyButton();  // SiteUrl + "/privacy-policy"
  void TermsButton();    // SiteUrl + "/terms-and-conditions"
};

class loading : public engine::Component {  // NOLINT: the scene's own name for it
 public:
  void OnCreate() override;
};

}  // namespace game
