#pragma once
// The garage's character chooser (see chooser.h). Characters 0, 1 and 2 are everyone's; selecting a
// character also stores "Character", counts one rating-prompt event and shows an interstitial.
#include <vector>

#include "engine/scene/ref.h"
#include "game/garage/chooser.h"

namespace game {

class CharacterChooser : public Chooser {
 public:
  static constexpr int kFreeCharacters = 3;

  std::vector<engine::Ref<engine::SceneObject>> Characters;  // display models, by index
  engine::Ref<engine::SceneObject> ActiveCharacter;

  void chooseActiveCharacter(int id) { Show(id); }
  void SelectCharacter();
  void UnSelectCharacter();
  void BuyCharacter() { Buy(); }

 protected:
  const std::vector<engine::Ref<engine::SceneObject>>& Models() const override { return Characters; }
  engine::Ref<engine::SceneObject>& Active() override { return ActiveCharacter; }
  IntKey OwnershipKey(int i) const override { return ChrIdKey(i); }
  const IntKey& SelectionKey() const override { return keys::kChrId; }
  const char* Who() const override { return "CharacterChooser"; }
  void FirstRun() override;
};

}  // namespace game
