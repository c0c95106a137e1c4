/*
 * Puts the stunt scoring on one object: a feeder, a drift scorer and an air scorer, each scorer
 * with its own running score card and new-best card. Both pairs of cards come from one builder,
 * which hands back the widgets for the scorer to drive. The feeder is added first but pointed at
 * the scorers last, once both exist.
 */
#include "content/ui/stunt_panels.h"

#include "content/hud/hud_widgets.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/text.h"
#include "game/stunts/air_manager.h"
#include "game/stunts/drift_manager.h"
#include "game/stunts/stunt_feeder.h"

namespace content {
namespace {

using engine::AnchorPreset;
using engine::Color;
using engine::TextAnchor;

// Copied once during static initialisation, so a later change to the default theme does not reach
// it.
const Color kGold = engine::Theme::Default().palette.coin;

// Pointers into the scene objects just built; this struct only carries them from the builder to a
// scorer and owns nothing.
struct Widgets {
  engine::Text* score;
  engine::Text* factor;
  engine::Text* best;
  engine::SceneObject* scorePanel;
  engine::SceneObject* bestPanel;
};

// One scorer's panels, `x` px from the top centre (left for drifts, right for jumps).
Widgets Build(engine::SceneObject& root, const char* title, float x, const Color& accent) {
  // The score card covers 230 to 380 px below the top and the best card 400 to 530, so both can be
  // up together with 20 px between them.
  engine::RoundedBox& card =
      hud::Card(root, std::string(title) + "Panel", AnchorPreset::kTopCenter, {x, -230}, {340, 150});
  hud::Label(card.object(), "Title", AnchorPreset::kTopCenter, {0, -8}, {320, 40}, title, 30, TextAnchor::kMiddleCenter,
             accent);
  engine::Text& score = hud::Label(card.object(), "Score", AnchorPreset::kBottomLeft, {18, 14}, {200, 80}, "0", 60,
                                   TextAnchor::kMiddleLeft);
  engine::Text& factor = hud::Label(card.object(), "Factor", AnchorPreset::kBottomRight, {-18, 14}, {110, 80}, "1x", 48,
                                    TextAnchor::kMiddleRight, kGold);
  engine::RoundedBox& bestCard =
      hud::Card(root, std::string(title) + "BestPanel", AnchorPreset::kTopCenter, {x, -400}, {340, 130});
  hud::Label(bestCard.object(), "Title", AnchorPreset::kTopCenter, {0, -8}, {320, 40}, std::string("NEW BEST ") + title,
             28, TextAnchor::kMiddleCenter, kGold);
  engine::Text& best = hud::Label(bestCard.object(), "Best", AnchorPreset::kBottomCenter, {0, 10}, {320, 76}, "0", 60);
  return {&score, &factor, &best, &card.object(), &bestCard.object()};
}

}  // namespace

void AddStuntPanels(engine::SceneObject& root) {
  // The feeder first: the scorers on this object read what it wrote in the same step.
  auto& feeder = root.AddComponent<game::StuntFeeder>();
  auto& drift = root.AddComponent<game::DriftManager>();
  const engine::Palette& palette = engine::Theme::Default().palette;
  // At 260 px either side of the centre, cards 340 wide leave the middle 180 px of the screen free
  // for the view of the car.
  const Widgets d = Build(root, "DRIFT", -260, palette.info);
  drift.driftScoreText = d.score;
  drift.driftFactorText = d.factor;
  drift.bestDriftScoreText = d.best;
  drift.scorePanel = d.scorePanel;
  drift.bestScorePanel = d.bestPanel;
  auto& air = root.AddComponent<game::AirManager>();
  const Widgets a = Build(root, "AIR", 260, palette.positive);
  air.airScoreText = a.score;
  air.airFactorText = a.factor;
  air.bestAirScoreText = a.best;
  air.scorePanel = a.scorePanel;
  air.bestScorePanel = a.bestPanel;
  // The feeder had to be added before the scorers, so it can only be given them here.
  feeder.Drift = &drift;
  feeder.Air = &air;
}

}  // namespace content
