/*
 * Supplies the character-specific steps of the chooser: the free characters of a first run, and
 * what is stored when one is selected or unselected. The rating and advert services are optional,
 * and the choice is stored before either is called.
 */
#include "game/garage/character_chooser.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/rating_service.h"
#include "engine/storage/key_value_store.h"
#include "game/services/ads_manager.h"

namespace game {

void CharacterChooser::FirstRun() {
  engine::KeyValueStore& store = runtime().store();
  if (Has(store, keys::kFirstRunC)) return;
  // Marks indices 0 to 2 as owned.
  for (int i = 0; i < kFreeCharacters; ++i) SetOwned(store, ChrIdKey(i));
}

void CharacterChooser::SelectCharacter() {
  engine::KeyValueStore& store = runtime().store();
  Write(store, keys::kChrId, ID);
  Write(store, keys::kCharacter, ID);
  if (engine::RatingService* rating = engine::RatingSystem::Of(runtime())) rating->IncreaseCustomEvents();
  if (AdsManager* ads = AdsManager::Instance(runtime())) ads->ShowInterstitial();
  engine::Log::Info("{0} Numaral\u0131 character se\u00e7ildi", ID);
}

void CharacterChooser::UnSelectCharacter() {
  // Removes kChrId only; kCharacter keeps the last selected ID.
  Delete(runtime().store(), keys::kChrId);
  engine::Log::Info("{0} Numaral\u0131 ara\u00e7 se\u00e7ilmedi", ID);
}

}  // namespace game
