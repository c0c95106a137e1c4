/*
 * Checks a text popup that appears at full opacity, holds, then fades to nothing. Both tests share
 * one fixture, whose popup holds for 1 s and fades for 0.5 s, and both measure time by counting
 * frames of 0.02 s after Show().
 */
#include "game/feedback/popup_text.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"

namespace game {
namespace {

constexpr float kDt = 0.02f;  // real seconds per frame

struct Notice {
  Notice() {
    engine::SceneObject& o = rt.activeScene().CreateObject("Notice");
    text = &o.AddComponent<engine::Text>();
    // Starts neither opaque nor gone, so that Show() must be what raises the alpha to 1.
    text->color.a = 0.3f;
    popup = &o.AddComponent<PopupText>();
    popup->ShowTime = 1.0f;
    popup->FadeTime = 0.5f;
  }
  // Real seconds until the text is fully transparent, or -1 within `limit`.
  float SecondsUntilGone(float limit) {
    for (int frame = 1; frame * kDt <= limit; ++frame) {
      rt.Frame(kDt);
      if (text->color.a == 0.0f) return frame * kDt;
    }
    return -1;
  }
  engine::Runtime rt;
  engine::Text* text = nullptr;
  PopupText* popup = nullptr;
};

TEST(PopupText, HoldsThenFadesOnTheRealClockWhateverTheTimeScale) {
  for (const float scale : {1.0f, 0.1f, 2.0f}) {
    SCOPED_TRACE(scale);
    Notice n;
    EXPECT_EQ(n.popup->Text.get(), n.text) << "the text on its own object";
    n.rt.time().setTimeScale(scale);
    n.popup->Show();
    EXPECT_EQ(n.text->color.a, 1.0f);
    for (int frame = 0; frame < 45; ++frame) n.rt.Frame(kDt);  // 0.9 s: still holding
    EXPECT_EQ(n.text->color.a, 1.0f);
    for (int frame = 0; frame < 15; ++frame) n.rt.Frame(kDt);  // 1.2 s: fading
    // 0.2 s into a 0.5 s fade is 40 %, so a linear fade stands near 0.6 here.
    EXPECT_GT(n.text->color.a, 0.2f);
    EXPECT_LT(n.text->color.a, 0.9f);
    const float gone = n.SecondsUntilGone(2.0f);
    EXPECT_NEAR(1.2f + gone, 1.5f, 2.5f * kDt);
    EXPECT_FALSE(n.popup->IsShowing());
  }
}

TEST(PopupText, ShowingAgainStartsTheHoldOver) {
  Notice n;
  n.popup->Show();
  for (int frame = 0; frame < 60; ++frame) n.rt.Frame(kDt);  // 1.2 s, mid-fade
  ASSERT_LT(n.text->color.a, 1.0f);
  n.popup->Show();
  EXPECT_EQ(n.text->color.a, 1.0f);
  // An earlier fade left running would end 0.3 s after this second Show(), well inside these 0.9
  // s.
  for (int frame = 0; frame < 45; ++frame) n.rt.Frame(kDt);
  EXPECT_EQ(n.text->color.a, 1.0f) << "the earlier fade was stopped";
  EXPECT_NEAR(0.9f + n.SecondsUntilGone(2.0f), 1.5f, 2.5f * kDt);
}

}  // namespace
}  // namespace game
