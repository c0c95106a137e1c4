// The render system with the null backend: culling, visibility, draw-list order, lights, shadows.
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Builds small scenes of cubes, cameras and lights, runs a frame and reads the result back from
// the frame description the render system leaves behind: visibility, draw lists, shadow casters
// and lights. Scene changes show up in that description only after the next frame, so each test
// follows the order change, frame, check. The fixture owns the runtime, one render system and one
// main camera at the origin. The last test needs none of this and covers the quality levels by
// themselves.
constexpr float kFrame = 1.0f / 60.0f;

class RenderSystemTest : public ::testing::Test {
 protected:
  RenderSystemTest() : render(rt.AddSystem(std::make_unique<RenderSystem>())) {
    SceneObject& c = rt.activeScene().CreateObject("Camera");
    c.SetTag("MainCamera");
    camera = &c.AddComponent<Camera>();  // at the origin looking along +z, 60 degrees, 16:9
  }

  // The box is centred on the position. With no material given, the draw falls back to the
  // renderer's default material, which the property block test relies on.
  MeshRenderer& Cube(const Vector3& position, float size = 1, std::shared_ptr<Material> mat = nullptr) {
    SceneObject& o = rt.activeScene().CreateObject("Cube");
    o.transform().SetPosition(position);
    o.AddComponent<MeshFilter>().mesh = MakeBox({size, size, size});
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.material = std::move(mat);
    return r;
  }

  // Must stay declared before render, whose initializer adds the system to it.
  Runtime rt;
  RenderSystem& render;
  Camera* camera = nullptr;
};

TEST_F(RenderSystemTest, VisibleInsideTheFrustumOnly) {
  // At 10 m the view is 5.77 m high and 10.26 m wide on each side of the axis.
  struct Case {
    Vector3 position;
    float size;
    bool visible;
    const char* what;
  };
  // Half the height at 10 m is 10 * tan(30) = 5.77, and 16:9 makes the half width 10.26. A cube of
  // size 1 at x = 10.6 reaches in to 10.1 and is seen, while at x = 12 it ends at 11.5 and is
  // culled. The last one is centred far outside at x = 30, but its half size of 22.5 brings it in
  // to 7.5.
  const Case cases[] = {
      {{0, 0, 10}, 1, true, "straight ahead"},
      {{0, 0, -10}, 1, false, "behind"},
      {{9.5f, 0, 10}, 1, true, "near the right edge"},
      {{10.6f, 0, 10}, 1, true, "straddling the right edge"},
      {{12, 0, 10}, 1, false, "right of the view"},
      {{0, 5.5f, 10}, 1, true, "near the top"},
      {{0, 7, 10}, 1, false, "above the view"},
      {{0, 0, 0.1f}, 1, true, "around the near plane"},
      {{0, 0, 999}, 4, true, "straddling the far plane"},
      {{0, 0, 1100}, 4, false, "beyond the far plane"},
      {{30, 0, 10}, 45, true, "big enough to reach in"},
  };
  std::vector<MeshRenderer*> renderers;
  for (const Case& c : cases) renderers.push_back(&Cube(c.position, c.size));
  // Visibility is a result of rendering, so nothing counts as visible before the first frame.
  for (const MeshRenderer* r : renderers) EXPECT_FALSE(r->isVisible());
  rt.Frame(kFrame);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(renderers[i]->isVisible(), cases[i].visible) << cases[i].what;
  // The number of rows marked true above; keep the two in step when adding a case.
  EXPECT_EQ(render.lastFrame().stats.visible, 7);
}

TEST_F(RenderSystemTest, DisabledInactiveOrMaskedOutIsNotVisible) {
  MeshRenderer& disabled = Cube({0, 0, 10});
  MeshRenderer& inactive = Cube({1, 0, 10});
  MeshRenderer& layered = Cube({-1, 0, 10});
  MeshRenderer& seen = Cube({0, 1, 10});
  rt.Frame(kFrame);
  // All four must be seen first, otherwise the checks after the changes would prove nothing.
  for (MeshRenderer* r : {&disabled, &inactive, &layered, &seen}) ASSERT_TRUE(r->isVisible());

  disabled.SetEnabled(false);
  inactive.object().SetActive(false);
  layered.object().SetLayer(5);
  // Clears bit 5 alone, so the camera goes on drawing the other layers, among them the one the
  // cube called seen is on.
  camera->cullingMask = ~(1u << 5);
  rt.Frame(kFrame);
  EXPECT_FALSE(disabled.isVisible());
  EXPECT_FALSE(inactive.isVisible());
  EXPECT_FALSE(layered.isVisible());
  EXPECT_TRUE(seen.isVisible());
  EXPECT_EQ(render.lastFrame().cameras[0].opaque.size(), 1u);

  // No live camera: nothing is visible.
  camera->SetEnabled(false);
  rt.Frame(kFrame);
  EXPECT_FALSE(seen.isVisible());
  EXPECT_TRUE(render.lastFrame().cameras.empty());
}

TEST_F(RenderSystemTest, AMovedObjectIsCulledWhereItIsNow) {
  MeshRenderer& r = Cube({0, 0, 10});
  rt.Frame(kFrame);
  EXPECT_TRUE(r.isVisible());
  r.transform().SetPosition({0, 0, -10});
  rt.Frame(kFrame);
  EXPECT_FALSE(r.isVisible());
  // A child moves with its parent.
  SceneObject& parent = rt.activeScene().CreateObject("Parent");
  // With false the local position is kept rather than the world one, so z = -10 now counts from
  // the parent: 20 - 10 = 10, back in view.
  r.transform().SetParent(&parent.transform(), false);
  parent.transform().SetPosition({0, 0, 20});
  rt.Frame(kFrame);
  EXPECT_TRUE(r.isVisible());
  EXPECT_EQ(r.bounds().center, Vector3(0, 0, 10));
}

TEST_F(RenderSystemTest, OpaqueFrontToBackTransparentBackToFront) {
  auto glass = Material::Glass(Color(1, 1, 1, 0.5f));
  auto early = Material::Lit(Color::White());
  // An earlier queue outranks distance: this cube at 40 is drawn before the one at 5.
  early->renderQueue = render_queue::kBackground;
  auto overlay = Material::Glass(Color(1, 1, 1, 0.5f));
  Cube({0, 0, 20});
  Cube({0, 0, 5});
  Cube({0, 0, 40}, 1, early);
  Cube({0, 0, 10});
  Cube({0, 0, 8}, 1, glass);
  Cube({0, 0, 30}, 1, glass);
  MeshRenderer& onTop = Cube({0, 0, 50}, 1, overlay);
  // Sorting order outranks distance among the transparent draws. By depth alone the cube at 50
  // would come first, being the farthest.
  onTop.sortingOrder = 1;
  Cube({0, 0, 15}, 1, glass);
  rt.Frame(kFrame);

  const CameraPass& pass = render.lastFrame().cameras.at(0);
  std::vector<float> opaque, transparent;
  for (const DrawItem& d : pass.opaque) opaque.push_back(d.renderer->transform().position().z);
  for (const DrawItem& d : pass.transparent) transparent.push_back(d.renderer->transform().position().z);
  EXPECT_EQ(opaque, (std::vector<float>{40, 5, 10, 20}));       // the background queue first
  EXPECT_EQ(transparent, (std::vector<float>{30, 15, 8, 50}));  // a higher sorting order last
}

TEST_F(RenderSystemTest, CamerasRenderInDepthOrderIntoTheirPixelRects) {
  SceneObject& o = rt.activeScene().CreateObject("Mirror");
  Camera& mirror = o.AddComponent<Camera>();
  mirror.depth = 1;
  mirror.rect = Rect(0.75f, 0.75f, 0.25f, 0.25f);
  // Lower depth renders first, so the full-screen camera is drawn before the small view in the
  // corner.
  camera->depth = -1;
  rt.Frame(kFrame);
  const auto& cams = render.lastFrame().cameras;
  ASSERT_EQ(cams.size(), 2u);
  EXPECT_EQ(cams[0].camera, camera);
  EXPECT_EQ(cams[1].camera, &mirror);
  // On the default 1280x720 screen: 0.75 * 1280 = 960, 0.75 * 720 = 540, and a quarter of each for
  // the size.
  EXPECT_EQ(cams[1].pixelRect, Rect(960, 540, 320, 180));
}

TEST_F(RenderSystemTest, PropertyBlocksTravelWithTheDraw) {
  MeshRenderer& r = Cube({0, 0, 10});
  MaterialPropertyBlock block;
  block.SetColor("color", Color::Blue());
  r.SetPropertyBlock(block);
  rt.Frame(kFrame);
  const DrawItem& d = render.lastFrame().cameras[0].opaque.at(0);
  ASSERT_NE(d.overrides, nullptr);
  EXPECT_EQ(d.overrides->GetColor(Material::kColor), Color::Blue());
  // The override sits beside the material in the draw; the default material, shared with other
  // renderers, is not replaced by a copy.
  EXPECT_EQ(d.material, Renderer::DefaultMaterial().get());
  r.ClearPropertyBlock();
  rt.Frame(kFrame);
  EXPECT_EQ(render.lastFrame().cameras[0].opaque.at(0).overrides, nullptr);
}

TEST_F(RenderSystemTest, TheSunCastsShadowsFromOutsideTheViewAndLightsAreCapped) {
  SceneObject& s = rt.activeScene().CreateObject("Sun");
  // Pitched 60 degrees down and shining towards +z. The shadow of the cube at height 10 and z = -3
  // moves forward by 10 / tan(60) = 5.77 on its way to y = 0, landing near z = 2.8.
  s.transform().SetEulerAngles({60, 0, 0});
  Light& sun = s.AddComponent<Light>();
  // There must be enough lamps to fill pixelLightCount; with fewer, the size comparison below
  // would fail instead of showing a cap.
  for (int i = 0; i < 12; ++i) {
    SceneObject& l = rt.activeScene().CreateObject("Lamp");
    l.transform().SetPosition({0, 0, 5.0f + i});
    Light& point = l.AddComponent<Light>();
    point.type = LightType::Point;
    point.intensity = 1.0f + static_cast<float>(i);
  }
  MeshRenderer& behind = Cube({0, 10, -3});  // out of view, but its shadow falls in front of the camera
  MeshRenderer& noShadow = Cube({2, 0, 10});
  noShadow.shadowCasting = ShadowCasting::Off;
  rt.Frame(kFrame);

  const FrameDescription& f = render.lastFrame();
  ASSERT_TRUE(f.hasSun);
  EXPECT_EQ(f.sun.direction, sun.transform().forward());
  const CameraPass& pass = f.cameras[0];
  // Not visible and yet a caster: shadow casters are gathered separately from what the camera
  // sees.
  EXPECT_FALSE(behind.isVisible());
  ASSERT_TRUE(pass.shadow.enabled);
  bool found = false;
  for (const DrawItem& d : pass.shadow.casters) {
    found |= d.renderer == &behind;
    EXPECT_NE(d.renderer, &noShadow);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(static_cast<int>(pass.lights.size()), render.quality.current().pixelLightCount);

  // A new level takes effect with the next frame, which drops the shadow pass and applies that
  // level's own light limit.
  render.quality.SetLevel("Low");
  rt.Frame(kFrame);
  EXPECT_FALSE(render.lastFrame().cameras[0].shadow.enabled);
  EXPECT_EQ(static_cast<int>(render.lastFrame().cameras[0].lights.size()), render.quality.current().pixelLightCount);
}

TEST_F(RenderSystemTest, QuadsAreDrawnOnceInOrder) {
  render.DrawQuad(Quad2D::FromRect(Rect(0, 0, 10, 10), {0, 0, 1, 1}, nullptr, Color::Red()));
  render.DrawQuad(Quad2D::FromRect(Rect(5, 5, 10, 10), {0, 0, 1, 1}, nullptr, Color::Green()));
  rt.Frame(kFrame);
  ASSERT_EQ(render.lastFrame().quads.size(), 0u);  // handed over, then dropped
  // A second build shows that the quads from before the frame do not come back.
  const auto& built = render.BuildFrame(rt);
  EXPECT_TRUE(built.quads.empty());
  render.DrawQuad(Quad2D::FromRect(Rect(0, 0, 10, 10), {0, 0, 1, 1}, nullptr, Color::Red()));
  render.DrawQuad(Quad2D::FromRect(Rect(5, 5, 10, 10), {0, 0, 1, 1}, nullptr, Color::Green()));
  // BuildFrame is called directly because a whole frame would have dropped the quads before they
  // could be inspected.
  const auto& next = render.BuildFrame(rt);
  ASSERT_EQ(next.quads.size(), 2u);
  EXPECT_EQ(next.quads[1].color, Color::Green());
}

TEST(QualitySettings, LevelsByIndexAndNameWithBadInputLogged) {
  QualitySettings q;
  EXPECT_EQ(q.levelCount(), 3);
  EXPECT_EQ(q.names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(q.current().name, "High");
  LogCapture cap;
  q.SetLevel(7);
  EXPECT_FALSE(q.SetLevel(std::string("Ultra")));
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  // Both the index out of range and the unknown name leave the level where it was, at High.
  EXPECT_EQ(q.level(), 2);
  EXPECT_TRUE(q.SetLevel(std::string("Low")));
  EXPECT_FALSE(q.current().shadows);
  q.SetLevels({{"Only"}});
  // With a single level left, 0 is the one valid index.
  EXPECT_EQ(q.level(), 0);
}

}  // namespace
}  // namespace engine
