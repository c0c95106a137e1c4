/*
 * Checks a car lamp that is either switched hard, by swapping materials, or soft, by fading an
 * emission colour in the renderer's property block. The fixture builds a lamp with a child beam,
 * optionally prepares soft switching, and runs one frame so that the start state is applied. Tests
 * then call Switch, Kill and RestoreObject, step whole frames, and compare the logical state, the
 * beam object, the material, the emission and the animator flags. Frame time and switch speeds are
 * chosen so that fade colours can be worked out by hand. The fixture's pointers follow the lamp
 * built last.
 */
#include "game/damage/light_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/render/animator.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace game {
namespace {

// 1/16 s frames and speeds in quarters keep the fade's timer exact.
constexpr float kDt = 0.0625f;

struct LampOptions {
  bool soft = false;
  bool enableOnStart = false;
  bool withRenderer = true;
  bool withAnimator = false;
  bool initSoftSwitch = true;  // what the car's lighting controller does for soft lamps
};

// Alpha is compared along with the colour, since the fades move it too, from 1 when off to 2 when
// fully lit.
void ExpectColor(const engine::Color& actual, const engine::Color& expected, const std::string& what = {}) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " channel " << i;
}

class LampTest : public ::testing::Test {
 protected:
  // Builds the lamp and runs its first frame.
  LightObject& MakeLamp(const LampOptions& o) {
    // A second call adds another lamp to the same scene and redirects the fixture's pointers, so
    // checks on an earlier lamp's beam or emission must come before it.
    engine::Scene& s = rt.activeScene();
    {
      // The inner scope closes the batch before soft switching is prepared and the first frame
      // runs, so both see a fully configured lamp.
      engine::Scene::CreationBatch batch(s);
      engine::SceneObject& o2 = s.CreateObject("HeadLamp");
      lampObject = &o2;
      renderer = o.withRenderer ? &o2.AddComponent<engine::MeshRenderer>() : nullptr;
      if (renderer) renderer->material = glass;
      animator = o.withAnimator ? &o2.AddComponent<engine::Animator>() : nullptr;
      light = &s.CreateObject("Beam", &o2.transform()).AddComponent<engine::Light>();
      light->type = engine::LightType::Spot;
      lamp = &o2.AddComponent<LightObject>();
      lamp->Health = 5.0f;
      lamp->BrokenGlassMaterial = broken;
      lamp->OnLightMaterial = lit;
      lamp->LightGO = light;
      lamp->IsSoftSwitch = o.soft;
      lamp->EnableOnStart = o.enableOnStart;
      // This brightness is why kFull has 2 in its channels.
      lamp->Intensity = 2.0f;
      lamp->OnSwitchSpeed = 4.0f;   // a quarter per frame
      lamp->OffSwitchSpeed = 2.0f;  // an eighth per frame
    }
    // Has to come before the first frame, which writes the start emission only for a prepared
    // lamp; the initSoftSwitch option leaves the step out to show the difference.
    if (o.soft && o.initSoftSwitch) lamp->TryInitSoftSwitch();
    rt.Frame(kDt);
    return *lamp;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
  }
  engine::Color Emission() const {
    // Reads what the lamp wrote to the renderer, not a value kept by the lamp. Needs a lamp built
    // with a renderer. An unwritten colour comes back as Clear, so HasEmission() is the way to
    // tell that nothing was written.
    engine::MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    return block.GetColor(engine::Material::kEmissionColor, engine::Color::Clear());
  }
  bool HasEmission() const {
    engine::MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    return block.Has(engine::Material::kEmissionColor);
  }
  // Looks at the beam object's own flag, so an inactive lamp above it does not make the beam read
  // as off.
  bool BeamOn() const { return light->object().activeSelf(); }

  static constexpr engine::Color kOff{0, 0, 0, 1};
  static constexpr engine::Color kFull{2, 2, 2, 2};

  engine::Runtime rt;
  std::shared_ptr<engine::Material> glass = engine::Material::Glass({1, 1, 1, 0.4f}, "LampGlass");
  std::shared_ptr<engine::Material> broken = engine::Material::Glass({1, 1, 1, 0.7f}, "LampCracked");
  std::shared_ptr<engine::Material> lit = engine::Material::Unlit({1, 1, 0.9f, 1}, "LampLit");
  engine::SceneObject* lampObject = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  engine::Animator* animator = nullptr;
  engine::Light* light = nullptr;
  LightObject* lamp = nullptr;
};

TEST_F(LampTest, FirstFrameAppliesTheStartStateWithoutAFade) {
  for (bool soft : {false, true}) {
    for (bool on : {false, true}) {
      SCOPED_TRACE(testing::Message() << (soft ? "soft" : "hard") << (on ? " on" : " off"));
      LightObject& l = MakeLamp({.soft = soft, .enableOnStart = on});
      EXPECT_EQ(l.LightIsOn(), on);
      EXPECT_EQ(BeamOn(), on);
      EXPECT_FALSE(l.IsFading());
      if (soft) {
        EXPECT_EQ(renderer->material, lit) << "a soft lamp keeps its lit material";
        ExpectColor(Emission(), on ? kFull : kOff);
      } else {
        EXPECT_EQ(renderer->material, on ? lit : glass);
        EXPECT_FALSE(HasEmission());
      }
    }
  }
}

TEST_F(LampTest, HardSwitchSwapsTheMaterialAndTheBeam) {
  // Force makes no difference to a hard lamp: both values give the same result at once, with no
  // frame in between.
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    LightObject& l = MakeLamp({});
    l.Switch(true, force);
    EXPECT_TRUE(l.LightIsOn());
    EXPECT_EQ(renderer->material, lit);
    EXPECT_TRUE(BeamOn());
    // Without arguments Switch toggles the logical state.
    l.Switch();
    EXPECT_FALSE(l.LightIsOn());
    EXPECT_EQ(renderer->material, glass);
    EXPECT_FALSE(BeamOn());
    l.Switch();
    EXPECT_TRUE(l.LightIsOn());
    EXPECT_TRUE(BeamOn());
  }
}

TEST_F(LampTest, ADeadLampCannotBeLitButCanBeSwitchedOff) {
  for (bool soft : {false, true}) {
    SCOPED_TRACE(soft ? "soft" : "hard");
    LightObject& off = MakeLamp({.soft = soft});
    off.Kill();
    // Even a forced switch is refused, so neither the state nor the beam changes.
    off.Switch(true, true);
    EXPECT_FALSE(off.LightIsOn());
    EXPECT_FALSE(BeamOn());
    EXPECT_EQ(renderer->material, broken);
    if (soft) ExpectColor(Emission(), kOff);

    LightObject& on = MakeLamp({.soft = soft, .enableOnStart = true});
    on.Kill();
    EXPECT_TRUE(on.LightIsOn()) << "breaking leaves the logical state alone";
    EXPECT_FALSE(BeamOn());
    EXPECT_EQ(renderer->material, broken);
    // The toggle goes from on to off, which a dead lamp accepts; the next toggle asks for on and
    // is refused.
    on.Switch();
    EXPECT_FALSE(on.LightIsOn());
    EXPECT_EQ(renderer->material, broken) << "no material swap on a dead lamp";
    on.Switch();
    EXPECT_FALSE(on.LightIsOn());
    if (soft) ExpectColor(Emission(), kOff);
  }
}

TEST_F(LampTest, RestoreRelightsTheBeamAndPutsTheDefaultGlassBack) {
  LightObject& l = MakeLamp({.enableOnStart = true});
  l.Kill();
  l.RestoreObject();
  EXPECT_TRUE(l.LightIsOn());
  EXPECT_TRUE(BeamOn());
  EXPECT_EQ(renderer->material, glass) << "until the lamp is switched again";
  // The state was still on after the restore, so the lamp goes off first to make the second call a
  // real change that brings the lit material back.
  l.Switch(false, false);
  l.Switch(true, false);
  EXPECT_EQ(renderer->material, lit);

  // Restoring follows the logical state: a lamp that was off when it broke stays dark.
  LightObject& dark = MakeLamp({});
  dark.Kill();
  dark.RestoreObject();
  EXPECT_FALSE(BeamOn());
}

TEST_F(LampTest, ForcedSoftSwitchIsImmediate) {
  LightObject& l = MakeLamp({.soft = true});
  l.Switch(true, true);
  ExpectColor(Emission(), kFull);
  EXPECT_TRUE(BeamOn());
  EXPECT_FALSE(l.IsFading());
  l.Switch(false, true);
  ExpectColor(Emission(), kOff);
  EXPECT_FALSE(BeamOn());
}

TEST_F(LampTest, FadeOnLightsTheBeamOnlyWhenComplete) {
  LightObject& l = MakeLamp({.soft = true});
  l.Switch(true, false);
  EXPECT_TRUE(l.IsFading());
  // Each pass checks before stepping, so t is 0, 0.25, 0.5 and 0.75. At frame 2 the emission is
  // (1, 1, 1, 1.5) and the beam is still dark; the fourth step completes the fade and lights it.
  for (int frame = 0; frame <= 3; ++frame) {
    const float t = 0.25f * static_cast<float>(frame);
    ExpectColor(Emission(), {2 * t, 2 * t, 2 * t, 1 + t}, "frame " + std::to_string(frame));
    EXPECT_FALSE(BeamOn()) << frame;
    Frames(1);
  }
  ExpectColor(Emission(), kFull);
  EXPECT_TRUE(BeamOn());
  EXPECT_FALSE(l.IsFading());
}

TEST_F(LampTest, FadeOffDarkensTheBeamAtOnce) {
  LightObject& l = MakeLamp({.soft = true, .enableOnStart = true});
  l.Switch(false, false);
  EXPECT_FALSE(BeamOn());
  EXPECT_TRUE(l.IsFading());
  ExpectColor(Emission(), kFull);
  // Speed 2 times 0.0625 s is an eighth per frame, so four frames reach the middle, (1, 1, 1,
  // 1.5), and eight the end.
  Frames(4);
  ExpectColor(Emission(), engine::Color::Lerp(kFull, kOff, 0.5f));
  Frames(4);
  ExpectColor(Emission(), kOff);
  EXPECT_FALSE(l.IsFading());
  EXPECT_FALSE(BeamOn());
}

TEST_F(LampTest, ASwitchDuringAFadeContinuesFromTheShownColour) {
  const struct {
    const char* name;
    std::function<void(LightObject&)> before;
    bool to;
    engine::Color shown;
  } cases[] = {
      {"off in the middle of fading on",
       [this](LightObject& l) { l.Switch(true, false), Frames(2); },
       false,
       {1, 1, 1, 1.5f}},
      {"on in the middle of fading off",
       [this](LightObject& l) { l.Switch(true, true), l.Switch(false, false), Frames(4); }, true,
       engine::Color::Lerp(kFull, kOff, 0.5f)},
      {"off from lit", [](LightObject& l) { l.Switch(true, true); }, false, kFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LightObject& l = MakeLamp({.soft = true});
    c.before(l);
    ExpectColor(Emission(), c.shown, "before");
    l.Switch(c.to, false);
    ExpectColor(Emission(), c.shown, "no jump");
    Frames(1);
    const engine::Color target = c.to ? kFull : kOff;
    // The fade restarts its own timer and blends from the shown colour, however far that is from
    // the target. Turning off from (1, 1, 1, 1.5), one frame gives (0.875, 0.875, 0.875, 1.4375);
    // turning on from there gives (1.25, 1.25, 1.25, 1.625).
    ExpectColor(Emission(), engine::Color::Lerp(c.shown, target, c.to ? 0.25f : 0.125f), "one frame on");
    // One frame has already run, so eight more outlast even the slower fade off, which needs eight
    // in total.
    Frames(8);
    ExpectColor(Emission(), target, "done");
    EXPECT_FALSE(l.IsFading());
    EXPECT_EQ(BeamOn(), c.to);
  }
}

TEST_F(LampTest, BeforeAnyEmissionTheFadeStartsFromTheLogicalState) {
  // Lit on its first frame, but soft switching is prepared only afterwards: nothing was written yet.
  LightObject& l = MakeLamp({.soft = true, .enableOnStart = true, .initSoftSwitch = false});
  EXPECT_TRUE(l.LightIsOn());
  EXPECT_FALSE(HasEmission());
  l.TryInitSoftSwitch();
  l.Switch(false, false);
  // With no colour in the block to start from, the fade uses the state before the switch, which
  // was on. One frame later the emission is (1.75, 1.75, 1.75, 1.875).
  ExpectColor(Emission(), kFull);
  Frames(1);
  ExpectColor(Emission(), engine::Color::Lerp(kFull, kOff, 0.125f));
}

TEST_F(LampTest, WithoutPreparationASoftLampOnlyChangesItsState) {
  LightObject& l = MakeLamp({.soft = true, .initSoftSwitch = false});
  const bool beam = BeamOn();
  l.Switch(true, false);
  EXPECT_TRUE(l.LightIsOn());
  EXPECT_FALSE(l.IsFading());
  // As long as the slower fade would take, so a late start of one would show.
  Frames(8);
  EXPECT_FALSE(HasEmission());
  EXPECT_EQ(BeamOn(), beam);
  EXPECT_EQ(renderer->material, glass);
}

TEST_F(LampTest, AnInactiveLampTakesItsEndStateAtOnce) {
  engine::LogCapture cap;
  LightObject& l = MakeLamp({.soft = true});
  // An inactive lamp gets the end colour inside Switch itself; the checks run without a frame, and
  // the capture confirms that nothing is logged.
  lampObject->SetActive(false);
  l.Switch(true, false);
  ExpectColor(Emission(), kFull);
  EXPECT_TRUE(BeamOn());
  EXPECT_EQ(cap.Lines().size(), 0u);
}

TEST_F(LampTest, WithoutARendererOnlyTheStateAndTheAnimatorChange) {
  LightObject& l = MakeLamp({.withRenderer = false, .withAnimator = true});
  // The beam is compared with its own earlier state, since without a renderer the switch leaves it
  // alone in whichever state it is.
  const bool beam = BeamOn();
  l.Switch(false, false);
  l.Switch(true, false);
  EXPECT_TRUE(l.LightIsOn());
  EXPECT_EQ(BeamOn(), beam);
  EXPECT_TRUE(animator->GetBool("LightIsOn"));
}

TEST_F(LampTest, AnimatorFollowsTheLampAndItsDamage) {
  LightObject& l = MakeLamp({.withAnimator = true});
  EXPECT_FALSE(animator->GetBool("LightIsOn"));
  l.Switch(true, false);
  EXPECT_TRUE(animator->GetBool("LightIsOn"));
  // The parameter does not exist until the lamp first breaks, so an intact lamp has not written
  // it.
  EXPECT_FALSE(animator->HasParameter(engine::Animator::StringToHash("IsBroken")));
  l.Kill();
  EXPECT_TRUE(animator->GetBool("IsBroken"));
  // State and animator part here: the dead lamp goes off logically while its flag stays true.
  // After the restore the flag follows the switch again.
  l.Switch();
  EXPECT_FALSE(l.LightIsOn());
  EXPECT_TRUE(animator->GetBool("LightIsOn")) << "left untouched while dead";
  l.RestoreObject();
  EXPECT_FALSE(animator->GetBool("IsBroken"));
  l.Switch(true, false);
  EXPECT_TRUE(animator->GetBool("LightIsOn"));
  l.Switch(false, false);
  EXPECT_FALSE(animator->GetBool("LightIsOn"));
}

}  // namespace
}  // namespace game
