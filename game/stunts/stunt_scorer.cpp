/*
 * Runs the shared life of a stunt on screen: score, multiplier, best result and panels. A subclass
 * calls Evaluate regularly; the first call in a stunt opens the score panel and starts the
 * multiplier sequence, and the first call outside one closes both. A new best is stored, announced
 * and counted up on its own panel, which a named call hides afterwards. Widgets are fetched
 * through the subclass and may be null.
 */
#include "game/stunts/stunt_scorer.h"

#include <cmath>
#include <string>

#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"

namespace game {

// The stored best is loaded here so that OnStart can already display it.
void StuntScorer::OnCreate() {
  score_.SetBest(Read(runtime().store(), kind_.bestKey));
  shownBest_ = score_.Best();
  RegisterCall(kind_.hideCall, [this] { HideBestPanel(); });
}

void StuntScorer::OnStart() {
  const Widgets w = widgets();
  ShowBest(shownBest_);
  if (w.scorePanel) w.scorePanel->SetActive(false);
  if (w.bestPanel) w.bestPanel->SetActive(false);
}

void StuntScorer::Evaluate(bool inStunt, float speed) {
  const Widgets w = widgets();
  if (inStunt) {
    if (score_.Add(speed / kind_.divisor)) {
      if (w.scorePanel) w.scorePanel->SetActive(true);
      StopSequence(kind_.factorSequence);
      StartSequence(kind_.factorSequence, FactorSequence());
    }
    // Shows the raw score without the multiplier: 12.7 reads as 12.
    if (w.score) w.score->text = std::to_string(static_cast<long long>(std::floor(score_.Score())));
    return;
  }
  // Has to be read before Idle(), which clears the flag.
  const bool wasInStunt = score_.InStunt();
  const std::optional<StuntScore::Ending> ending = score_.Idle();
  if (wasInStunt) {
    if (w.scorePanel) w.scorePanel->SetActive(false);
    StopSequence(kind_.factorSequence);
  }
  if (ending && ending->newBest) EndStunt();
}

void StuntScorer::EndStunt() {
  const int best = score_.Best();
  // Saved before any animation: a scene left during the count keeps the new best.
  Write(runtime().store(), kind_.bestKey, best);
  NewBestAction.SafeInvoke(best);
  const Widgets w = widgets();
  if (w.bestPanel) w.bestPanel->SetActive(true);
  // A hide still pending from an earlier record would close the panel in the middle of this count.
  CancelCall(kind_.hideCall);
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  if (!tweens) {
    ShowBest(best);
    ScheduleCall(kind_.hideCall, kBestPanelHold);
    return;
  }
  // Two counts running together would both write the same text. The new one begins at shownBest_,
  // so an interrupted count goes on from the number on screen.
  tweens->Kill(bestCount_);
  bestCount_ = tweens
                   ->To<int>(
                       this, [this](int v) { ShowBest(v); }, shownBest_, best, kBestCountSeconds)
                   .OnComplete([this] { ScheduleCall(kind_.hideCall, kBestPanelHold); })
                   .handle();
}

void StuntScorer::HideBestPanel() {
  if (engine::SceneObject* panel = widgets().bestPanel) panel->SetActive(false);
}

// Never ends by itself; Evaluate stops it. With a delay of 1 s it shows 1x at once, 2x after one
// second and 3x after two.
engine::Sequence StuntScorer::FactorSequence() {
  for (;;) {
    ShowFactor();
    co_await engine::WaitSeconds{widgets().factorDelay};
    score_.StepFactor();
  }
}

void StuntScorer::ShowFactor() {
  if (engine::Text* factor = widgets().factor)
    factor->text = std::to_string(static_cast<long long>(score_.Factor())) + "x";
}

// Remembers the number on display, which during a count lags behind the real best.
void StuntScorer::ShowBest(int value) {
  shownBest_ = value;
  if (engine::Text* best = widgets().best) best->text = std::to_string(value);
}

}  // namespace game
