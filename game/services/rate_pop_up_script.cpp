/*
 * Connects two scene components to the rating service, which decides whether a prompt appears.
 * Each asks on start and logs when the prompt closes. All calls do nothing when the runtime has no
 * rating service.
 */
#include "game/services/rate_pop_up_script.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/rating_service.h"

namespace game {

namespace {

engine::RatingService* Service(engine::Runtime& runtime) {
  return engine::RatingSystem::Of(runtime);
}

}  // namespace

void RatePopUpScript::OnStart() {
  engine::RatingService* service = Service(runtime());
  if (!service) return;
  // The answer can come after the scene has changed, so the callback holds a Ref and drops the
  // answer if the component is gone.
  engine::Ref<RatePopUpScript> self(this);
  service->ShowIfConditionsMet([self](engine::RatingAnswer answer) {
    if (RatePopUpScript* script = self.get()) script->PopupClosedMethod(answer);
  });
  service->ShowIfConditionsMet();
}

void RatePopUpScript::IncreaseCustomEvents() {
  if (engine::RatingService* service = Service(runtime())) service->IncreaseCustomEvents();
}

// Uses ForceShow in place of the conditional request that OnStart makes, with the same handling of
// the answer.
void RatePopUpScript::ForceShowPopup() {
  engine::RatingService* service = Service(runtime());
  if (!service) return;
  engine::Ref<RatePopUpScript> self(this);
  service->ForceShow([self](engine::RatingAnswer answer) {
    if (RatePopUpScript* script = self.get()) script->PopupClosedMethod(answer);
  });
}

void RatePopUpScript::PopupClosedMethod(engine::RatingAnswer answer) {
  engine::Log::Info("Popup Closed-> ButtonPresed: {0} -> Resume Game", engine::ToText(answer));
}

void RateUsGame::OnStart() {
  engine::RatingService* service = Service(runtime());
  if (!service) return;
  engine::Ref<RateUsGame> self(this);
  // The answer is ignored; this variant logs only that the prompt closed.
  service->ShowIfConditionsMet([self](engine::RatingAnswer) {
    if (RateUsGame* script = self.get()) script->PopupClosedMethod();
  });
}

void RateUsGame::PopupClosedMethod() {
  engine::Log::Info("Popup Closed -> Resume Game");
}

void RateUsGame::AddEvent() {
  if (engine::RatingService* service = Service(runtime())) service->IncreaseCustomEvents();
}

}  // namespace game
