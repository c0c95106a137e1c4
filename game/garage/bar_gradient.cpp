/*
 * Drains a fuel slider frame by frame while a coroutine, started once, tries to replace the tank
 * size with a remote value. OnStart fills the bar first, so the level is playable during the wait.
 * The result of the fetch arrives through SetFuelValue, and each new size passes through
 * ApplyTank, which also refills the bar. OnFrame stops the drain at zero by clearing useFuel, and
 * Repair sets it again.
 */
#include "game/garage/bar_gradient.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/services/remote_config_service.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/services/ads_manager.h"

namespace game {

void BarGradient::OnStart() {
  if (!slider) {
    engine::Log::Error("[{0}] BarGradient without a slider", object().name());
    SetEnabled(false);
    return;
  }
  // The bar starts full of the last applied tank while the configuration is on its way: an empty
  // slider would run out of fuel on the first frame.
  ApplyTank(fuelValue);
  if (engine::SceneObject* panel = benzinbittiPanel.get()) panel->SetActive(false);
  StartSequence(Begin());
}

// Waits by yielding a frame at a time until the callback has filled answer_. An unreachable
// network gives the shipped tank, whereas a failed initialise or sign-in keeps the size last
// applied.
engine::Sequence BarGradient::Begin() {
  engine::RemoteConfigService* remote = engine::RemoteConfigSystem::Of(runtime());
  if (!remote || !remote->IsNetworkReachable()) {
    NoConnectionFunc();
    co_return;
  }
  std::string failure;
  if (remote->CheckInternetConnection()) {
    // The answers may come after this bar is gone: they reach it only while it lives.
    auto finish = [self = engine::Ref<BarGradient>(this)](const engine::RemoteConfigResult& r) {
      if (BarGradient* bar = self.get()) bar->answer_ = r;
    };
    // Cleared before the request goes out, so an old answer cannot end the wait and one delivered
    // during the call itself is kept.
    answer_.reset();
    remote->Initialise(finish);
    while (!answer_) co_await engine::NextFrame();
    if (!answer_->ok) failure = "initialise: " + answer_->error;
    // Sign-in needs a successful initialise and is skipped when a session already exists.
    if (failure.empty() && !remote->IsSignedIn()) {
      answer_.reset();
      remote->SignInAnonymously(finish);
      while (!answer_) co_await engine::NextFrame();
      if (!answer_->ok) failure = "sign in: " + answer_->error;
    }
  }
  if (!failure.empty()) {
    engine::Log::Error("[{0}] BarGradient: remote configuration failed ({1}); the tank stays at {2}", object().name(),
                       failure, fuelValue);
    co_return;
  }
  // Subscribed before Fetch, so that a result which comes back at once is not missed.
  remote->onFetchCompleted.Subscribe(this, [this](const engine::RemoteConfigResult& r) { SetFuelValue(r); });
  remote->SetEnvironmentId(environmentId);
  remote->Fetch({}, {});
  if (engine::SceneObject* panel = benzinbittiPanel.get()) panel->SetActive(false);
}

void BarGradient::ApplyTank(float size) {
  fuelValue = size;
  if (engine::Slider* s = slider.get()) {
    // The maximum goes first because the slider clamps to it: growing from 60 to 180 the other way
    // round would leave the value at 60.
    s->SetMaxValue(size);
    s->SetValue(size);
  }
}

void BarGradient::SetFuelValue(const engine::RemoteConfigResult& response) {
  engine::RemoteConfigService* remote = engine::RemoteConfigSystem::Of(runtime());
  if (!response.ok || !remote) {
    engine::Log::Error("[{0}] BarGradient: fetching the configuration failed ({1}); the tank stays at {2}",
                       object().name(), response.error, fuelValue);
    return;
  }
  const float fetched = remote->GetFloat(kFuelKey, 0);
  // Written as a negated test so that NaN is rejected along with zero and negative numbers; a
  // missing key reads as 0.
  if (!(fetched > 0)) {
    engine::Log::Warning("[{0}] BarGradient: no usable \"{1}\" in the configuration ({2}); a tank of {3}",
                         object().name(), kFuelKey, fetched, shippedFuelValue);
    ApplyTank(shippedFuelValue);
    return;
  }
  ApplyTank(fetched);
}

void BarGradient::NoConnectionFunc() {
  ApplyTank(shippedFuelValue);
}

void BarGradient::OnFrame() {
  engine::Slider* s = slider.get();
  if (!s) return;
  // The tint follows the value before this frame's drain, and is updated even while useFuel is
  // off.
  if (engine::Image* fill = fillImage.get()) fill->color = gradient.Evaluate(s->normalizedValue());
  if (!useFuel) return;
  s->SetValue(s->value() - runtime().time().deltaTime());
  // The exact comparison relies on the slider stopping at 0 instead of passing below it.
  if (s->value() == 0) {
    engine::Log::Info("out of fuel");
    if (engine::SceneObject* panel = benzinbittiPanel.get()) panel->SetActive(true);
    useFuel = false;
  }
}

void BarGradient::Repair() {
  if (AdsManager* ads = AdsManager::Instance(runtime())) ads->ShowInterstitial();
  if (engine::SceneObject* panel = benzinbittiPanel.get()) panel->SetActive(false);
  // Sets the level instead of adding to it: a tank of 180 ends at 100, one of 60 is clamped to 60.
  if (engine::Slider* s = slider.get()) s->SetValue(kRefill);
  useFuel = true;
}

void BarGradient::BackToMain() {
  runtime().LoadScene(0);
}

}  // namespace game
