// The GL backend drawing offscreen (SDL's offscreen driver, Mesa llvmpipe): what lands where the
// projection says, re-uploaded meshes, the sky, shadows and the 2D pass. No exact pixel values:
// colours are checked by which channel dominates.
#include "engine/platform/gl_backend.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Mesa unloads its driver when the last GL context goes, and LeakSanitizer then reports the driver's
// still-referenced allocations as leaks of an unknown module. Pinning the driver keeps them visible
// as reachable, so a leak report from these tests is ours.
const bool kDriverPinned = [] {
  // Tries the paths in turn and stops at the first library that loads. RTLD_NODELETE is what keeps
  // it in the process after its last handle is closed. This runs during static initialisation,
  // before a test can open a GL context.
  for (const char* path :
       {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
    if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) return true;
  return false;
}();

struct Pixel {
  int r, g, b;
  // Red must pass 120 and be more than double both other channels: (200, 60, 60) counts, (200,
  // 110, 0) does not because 2 * 110 is 220.
  bool Reddish() const { return r > 120 && r > 2 * g && r > 2 * b; }
  // Neighbouring channels may differ by up to 24, and the floor on red keeps near-black pixels
  // from passing as grey.
  bool Greyish() const { return std::abs(r - g) < 25 && std::abs(g - b) < 25 && r > 40; }
};

class GlTest : public ::testing::Test {
 protected:
  static constexpr int kW = 320, kH = 240;

  // Builds a fresh window, runtime and render system, so quality levels and settings must be set
  // after this call. Tests that loop over cases pair it with TearDown.
  void Open(GlApi api = GlApi::Auto) {
    WindowSettings ws;
    ws.width = kW, ws.height = kH, ws.offscreen = true, ws.vsync = false, ws.api = api;
    platform = Platform::Open(ws);
    ASSERT_NE(platform, nullptr);
    runtime = std::make_unique<Runtime>();
    // The runtime owns the render system; this pointer is valid only until the runtime is reset.
    render = &runtime->AddSystem(platform->CreateRenderSystem());
  }

  Camera& AddCamera(const Vector3& position, const Vector3& target) {
    SceneObject& o = runtime->activeScene().CreateObject("Camera");
    o.SetTag("MainCamera");
    o.transform().SetPosition(position);
    // The position has to be set first, because the direction to the target is taken from where
    // the object stands.
    o.transform().LookAt(target);
    return o.AddComponent<Camera>();
  }

  // The mesh and material are shared, not cloned, so a test can keep its own pointer and edit them
  // after this call. The returned renderer belongs to the scene and goes away with the runtime.
  MeshRenderer& Add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Vector3& position) {
    SceneObject& o = runtime->activeScene().CreateObject("Thing");
    o.transform().SetPosition(position);
    o.AddComponent<MeshFilter>().mesh = std::move(mesh);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.material = std::move(material);
    return r;
  }

  // Runs one frame of the whole runtime and then reads the picture back, which also sets width and
  // height. At and AtWorld look at this copy, so a change to the scene shows up only after another
  // Draw.
  void Draw() {
    runtime->Frame(1 / 60.0f);
    ASSERT_TRUE(platform->backend().ReadPixels(pixels, width, height));
  }

  // x, y in pixels from the bottom-left, as screen points are.
  Pixel At(float x, float y) const {
    const int px = std::clamp(static_cast<int>(x), 0, width - 1);
    // The rows are stored from the top, so y is flipped: with a height of 240, y = 0 reads row 239
    // and y = 239 reads row 0. Clamping keeps a point on or past the edge inside the buffer.
    const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
    const std::uint8_t* p = &pixels[(static_cast<size_t>(py) * width + px) * 4];
    return {p[0], p[1], p[2]};
  }
  // Depth is ignored, so the result is the colour of whatever is drawn at that spot. A probe must
  // be a point the camera can see, not one hidden behind something nearer.
  Pixel AtWorld(const Camera& c, const Vector3& world) const {
    const Vector3 s = c.WorldToScreenPoint(world);
    return At(s.x, s.y);
  }

  // The runtime goes first because it holds the render system that the platform created. Resetting
  // an empty pointer does nothing, so gtest's own call after a test that already called this has
  // no effect.
  void TearDown() override {
    runtime.reset();
    platform.reset();
  }

  std::unique_ptr<Platform> platform;
  std::unique_ptr<Runtime> runtime;
  RenderSystem* render = nullptr;
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(GlTest, ARedCubeOnAGreyPlaneIsWhereTheProjectionSays) {
  struct Case {
    const char* what;
    GlApi api;
    ShaderKind shader;
    int msaa;
    float scale;
  };
  const Case cases[] = {
      {"lit", GlApi::Auto, ShaderKind::Lit, 4, 1.0f},
      {"unlit", GlApi::Auto, ShaderKind::Unlit, 1, 1.0f},
      {"lit at half resolution", GlApi::Auto, ShaderKind::Lit, 1, 0.5f},
      {"lit on GLES", GlApi::ES, ShaderKind::Lit, 2, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.api);
    render->quality.level(render->quality.level()).msaa = c.msaa;
    render->quality.level(render->quality.level()).resolutionScale = c.scale;
    SceneObject& sun = runtime->activeScene().CreateObject("Sun");
    sun.transform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    Camera& cam = AddCamera({0, 4, -8}, {0, 0, 0});
    auto red = Material::Lit(Color::Red());
    red->shader = c.shader;
    Add(MakeBox({2, 2, 2}), red, {0, 1, 0});
    Add(MakePlane(30, 30), Material::Lit(Color::Gray()), {});
    Draw();

    // The box is 2 units wide and centred at y = 1, so it spans y from 0 to 2 and z from -1 to 1.
    // The camera at (0, 4, -8) sees both the front and the top.
    EXPECT_TRUE(AtWorld(cam, {0, 1, -1}).Reddish());  // the front face
    EXPECT_TRUE(AtWorld(cam, {0, 2, 0}).Reddish());   // the top
    const Pixel ground = AtWorld(cam, {-5, 0, -3});
    EXPECT_TRUE(ground.Greyish()) << ground.r << " " << ground.g << " " << ground.b;
    for (const Pixel corner : {At(2, height - 3.0f), At(2, 2), At(width - 3.0f, 2)}) EXPECT_FALSE(corner.Reddish());
    TearDown();
  }
}

TEST_F(GlTest, AMeshEditedAfterUploadDrawsItsNewShape) {
  Open();
  Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0});
  cam.clearFlags = CameraClearFlags::SolidColor;
  cam.backgroundColor = Color::Black();
  // At y = -0.9 the slanted edge of this triangle is at x = -1.05, so the probe at x = 1 starts
  // outside it.
  auto tri =
      std::make_shared<Mesh>(std::vector<Vector3>{{-2, -1, 0}, {-2, 1, 0}, {-1, -1, 0}}, std::vector<int>{0, 1, 2});
  Add(tri, Material::Unlit(Color::White()), {});
  Draw();
  const Vector3 probe(1.0f, -0.9f, 0);
  EXPECT_LT(AtWorld(cam, probe).r, 30);
  EXPECT_GT(AtWorld(cam, {-1.8f, -0.8f, 0}).r, 200);
  EXPECT_EQ(platform->backend().stats().meshUploads, 1);

  // The slanted edge now crosses y = -0.9 at x = 1.325, which puts the probe at x = 1 inside.
  tri->SetPosition(2, {1.5f, -1, 0});  // stretch the triangle over the probe
  Draw();
  EXPECT_GT(AtWorld(cam, probe).r, 200);
  // The counters cover one frame: the first frame's upload is no longer counted. Moving one vertex
  // sends three floats of 4 bytes, hence the 12 below, and not the whole mesh.
  EXPECT_EQ(platform->backend().stats().meshUploads, 0);
  EXPECT_EQ(platform->backend().stats().meshRangeUploads, 1);
  EXPECT_EQ(platform->backend().stats().uploadedBytes, 12);  // one position

  // New triangles (more of them) reach the GPU too.
  tri->SetPositions({{-2, -1, 0}, {-2, 1, 0}, {-1, -1, 0}, {2, 1, 0}, {2, 1.5f, 0}, {2.5f, 1, 0}});
  // The positions are replaced first because indices 3 to 5 refer to vertices that exist only
  // after that. The first triangle is back in its old shape, so the probe goes dark again, and
  // (2.1, 1.1) lies inside the second one.
  tri->SetTriangles({0, 1, 2, 3, 4, 5});
  Draw();
  EXPECT_LT(AtWorld(cam, probe).r, 30);
  EXPECT_GT(AtWorld(cam, {2.1f, 1.1f, 0}).r, 200);
}

TEST_F(GlTest, VertexColoursTexturesEmissionBlocksAndGlassReachThePixels) {
  enum Channel { kRed, kGreen, kBlue };
  struct Case {
    const char* what;
    std::function<void(Mesh&, Material&, MeshRenderer&)> setup;
    Channel dominant;
  };
  const Case cases[] = {
      {"vertex colours", [](Mesh& m, Material&, MeshRenderer&) { m.SetColors(std::vector<Color>(4, Color::Green())); },
       kGreen},
      {"texture",
       [](Mesh&, Material& mat, MeshRenderer&) { mat.SetMainTexture(std::make_shared<Texture>(2, 2, Color::Blue())); },
       kBlue},
      {"emission on black",
       [](Mesh&, Material& mat, MeshRenderer&) {
         // A black base colour leaves emission as the source of the red.
         mat.SetColor(Color::Black());
         mat.SetColor("emissionColor", Color::Red());
       },
       kRed},
      {"property block",
       [](Mesh&, Material&, MeshRenderer& r) {
         MaterialPropertyBlock b;
         b.SetColor("color", Color::Green());
         r.SetPropertyBlock(b);
       },
       kGreen},
  };
  // Both lighting paths must carry every one of these inputs, so the four cases run twice, in
  // eight separate scenes.
  for (const bool pixelLighting : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(pixelLighting ? "lit per pixel" : "lit per vertex");
      Open();
      render->quality.level(render->quality.level()).pixelLighting = pixelLighting;
      Camera& cam = AddCamera({0, 0, -3}, {0, 0, 0});
      cam.clearFlags = CameraClearFlags::SolidColor;
      cam.backgroundColor = Color::Black();
      auto quad = MakeQuad(2, 2);
      auto mat = Material::Lit(Color::White());
      MeshRenderer& r = Add(quad, mat, {});
      // Runs after the object is in the scene but before the first frame, so the change is part of
      // the first upload and draw.
      c.setup(*quad, *mat, r);
      Draw();
      const Pixel p = At(width / 2.0f, height / 2.0f);
      const int v[3] = {p.r, p.g, p.b};
      // No Light is added to this scene, so the bar is low: the dominant channel must pass 40 and
      // lead the others by more than 30.
      EXPECT_GT(v[c.dominant], 40) << p.r << " " << p.g << " " << p.b;
      for (int k = 0; k < 3; ++k) {
        if (k == c.dominant) continue;
        EXPECT_GT(v[c.dominant], v[k] + 30) << p.r << " " << p.g << " " << p.b;
      }
      TearDown();
    }

  // Blue glass in front of a red unlit wall: both show through.
  Open();
  Camera& cam = AddCamera({0, 0, -3}, {0, 0, 0});
  Add(MakeQuad(4, 4), Material::Unlit(Color::Red()), {0, 0, 1});
  Add(MakeQuad(2, 2), Material::Glass(Color(0, 0, 1, 0.5f)), {});
  Draw();
  // The wall probe has to miss the glass. The line from the camera at z = -3 to (1.5, 1.5, 1)
  // crosses the glass plane z = 0 at x = y = 1.125, just outside the glass, which ends at 1.
  const Pixel mixed = AtWorld(cam, {0, 0, 0}), wall = AtWorld(cam, {1.5f, 1.5f, 1});
  EXPECT_GT(mixed.b, 60);
  EXPECT_GT(mixed.r, 60);
  EXPECT_LT(mixed.r + 40, wall.r);
}

// Lighting per vertex (the cheap levels) gives what lighting per pixel gives, within a few steps
// per channel: the sun on the sides of a box, the ground, and a lamp close over a ground whose
// triangles are far larger than the lamp's reach.
TEST_F(GlTest, LightingPerVertexMatchesLightingPerPixel) {
  struct Probe {
    const char* what;
    Vector3 world;
  };
  const Probe probes[] = {
      {"box front", {0, 1, -1}},
      {"box top", {0, 2, 0}},
      {"lit ground", {-6, 0, -2}},
      {"under the lamp", {5, 0, -2}},
      {"ground out of the lamp's reach", {-5, 0, 3}},
  };
  // Row 0 holds the per-pixel colours and row 1 the per-vertex ones. They are stored because the
  // two pictures come from separate scenes, and the first is torn down before the second is
  // opened.
  Pixel seen[2][std::size(probes)];
  for (const bool pixelLighting : {true, false}) {
    Open();
    render->quality.level(render->quality.level()).pixelLighting = pixelLighting;
    // Shadows and fog are off so that a difference between the two pictures comes from the
    // lighting alone.
    render->quality.level(render->quality.level()).shadows = false;
    render->settings.fog = false;
    SceneObject& sun = runtime->activeScene().CreateObject("Sun");
    sun.transform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>().intensity = 0.6f;
    SceneObject& lamp = runtime->activeScene().CreateObject("Lamp");
    lamp.transform().SetPosition({5, 1, -2});
    Light& l = lamp.AddComponent<Light>();
    l.type = LightType::Point;
    l.color = Color(0.2f, 0.3f, 1.0f);
    l.intensity = 2;
    // The ground probe under the lamp is 1 unit away, the far one about 11, and the nearest side
    // of the box 4, so with a range of 3 the lamp reaches only the first of them.
    l.range = 3;
    Camera& cam = AddCamera({0, 6, -12}, {0, 0, 0});
    Add(MakeBox({2, 2, 2}), Material::Lit(Color::Red()), {0, 1, 0});
    Add(MakePlane(60, 60, 1), Material::Lit(Color::Gray()), {});
    Draw();
    for (size_t i = 0; i < std::size(probes); ++i) seen[pixelLighting ? 0 : 1][i] = AtWorld(cam, probes[i].world);
    TearDown();
  }
  for (size_t i = 0; i < std::size(probes); ++i) {
    const Pixel a = seen[0][i], b = seen[1][i];
    SCOPED_TRACE(probes[i].what);
    EXPECT_NEAR(a.r, b.r, 24) << "per pixel " << a.r << " " << a.g << " " << a.b << ", per vertex " << b.r << " " << b.g
                              << " " << b.b;
    EXPECT_NEAR(a.g, b.g, 24);
    EXPECT_NEAR(a.b, b.b, 24);
  }
  // Agreement alone would also pass if neither path drew the lamp, so this compares the probes
  // under and away from it within the per-vertex picture.
  EXPECT_GT(seen[1][3].b, seen[1][4].b + 40) << "the lamp lights the ground under it";
}

// Small parts that look alike draw as one call, each where its own draw would have put it: moved,
// turned, and mirrored (whose faces must still face the camera).
TEST_F(GlTest, SmallPartsOfOneLookDrawInOneCallWhereEachBelongs) {
  Open();
  Camera& cam = AddCamera({0, 0, -10}, {0, 0, 0});
  cam.clearFlags = CameraClearFlags::SolidColor;
  cam.backgroundColor = Color::Black();
  auto red = Material::Unlit(Color::Red());
  const Vector3 places[] = {{-4, 2, 0}, {0, 2, 0}, {4, 2, 0}, {-4, -2, 0}, {0, -2, 0}, {4, -2, 0}};
  for (size_t i = 0; i < std::size(places); ++i) {
    // Every part gets its own mesh, so the single draw call below comes from merging different
    // meshes that share a material.
    MeshRenderer& r = Add(MakeQuad(1.5f, 1.5f), red, places[i]);
    if (i == 1) r.transform().SetLocalEulerAngles({0, 0, 45});
    // A negative scale reverses the winding. If merging did not turn it back, back-face culling
    // would drop this quad and its probe would read the black background.
    if (i == 4) r.transform().SetLocalScale({-1, 1, 1});  // mirrored
  }
  Draw();
  for (const Vector3& p : places) EXPECT_TRUE(AtWorld(cam, p).Reddish()) << p.x << ", " << p.y;
  // The parts reach at most about 1.06 from their centres, so this point is empty unless triangles
  // were joined across parts.
  EXPECT_LT(AtWorld(cam, {2, 0, 0}).r, 30) << "nothing between the parts";
  EXPECT_EQ(platform->backend().stats().drawCalls, 1);
}

TEST_F(GlTest, TheSkyRunsFromTheTopColourToTheBottomColour) {
  Open();
  render->settings.skyTopColor = Color(0.1f, 0.2f, 0.9f);
  render->settings.skyHorizonColor = Color(0.9f, 0.9f, 0.9f);
  render->settings.skyBottomColor = Color(0.2f, 0.7f, 0.1f);
  Camera& cam = AddCamera({0, 0, 0}, {0, 0, 10});
  // The camera looks level, so the centre row is the horizon, and the wide angle lets the edge
  // rows look far enough up and down to take on the other two colours.
  cam.fieldOfView = 100;
  Draw();
  const Pixel top = At(width / 2.0f, height - 2.0f), middle = At(width / 2.0f, height / 2.0f),
              bottom = At(width / 2.0f, 1);
  EXPECT_GT(top.b, top.r + 60);
  EXPECT_GT(bottom.g, bottom.r + 40);
  EXPECT_GT(bottom.g, bottom.b + 40);
  EXPECT_GT(middle.r, 180);  // the horizon band
  EXPECT_GT(middle.b, 180);
}

TEST_F(GlTest, TheSunsShadowDarkensTheGroundUnderABox) {
  Open();
  SceneObject& sun = runtime->activeScene().CreateObject("Sun");
  sun.transform().SetEulerAngles({90, 0, 0});  // straight down
  Light& light = sun.AddComponent<Light>();
  light.shadowStrength = 1;
  Camera& cam = AddCamera({0, 12, -12}, {0, 0, 0});
  Add(MakeBox({2, 0.5f, 2}), Material::Lit(Color::White()), {0, 3, 0});
  Add(MakePlane(40, 40), Material::Lit(Color::White()), {});
  Draw();
  // With the sun straight above, the shadow covers x and z from -1 to 1, so the first probe is in
  // it and the second is not. The view line to the first passes height 3 at z = -2.55, in front of
  // the box, so it shows the ground.
  const Pixel shade = AtWorld(cam, {0, 0, 0.6f}), lit = AtWorld(cam, {3.5f, 0, 0});
  EXPECT_LT(shade.r + 40, lit.r) << shade.r << " vs " << lit.r;

  light.shadows = LightShadows::None;
  Draw();
  // With shadows off the two spots should be about equally bright; the 10 allows for small
  // differences.
  EXPECT_GT(AtWorld(cam, {0, 0, 0.6f}).r + 10, AtWorld(cam, {3.5f, 0, 0}).r);
}

TEST_F(GlTest, QuadsOfThe2DPassDrawOverTheScene) {
  Open();
  AddCamera({0, 0, 0}, {0, 0, 10});
  // Quads are queued before the frame that draws them. The first covers x 10 to 60 and the second
  // x 40 to 90, both y 20 to 50, so (20, 30) lies in the first alone and (50, 30) in both.
  render->DrawQuad(Quad2D::FromRect(Rect(10, 20, 50, 30), {0, 0, 1, 1}, nullptr, Color::Red()));
  render->DrawQuad(Quad2D::FromRect(Rect(40, 20, 50, 30), {0, 0, 1, 1}, nullptr, Color(0, 0, 1, 0.5f)));
  Draw();
  EXPECT_TRUE(At(20, 30).Reddish());
  const Pixel blend = At(50, 30);  // half blue over red
  EXPECT_GT(blend.r, 90);
  EXPECT_GT(blend.b, 90);
  EXPECT_FALSE(At(5, 30).Reddish());
  EXPECT_FALSE(At(20, 55).Reddish());
  // Dropped after one frame.
  Draw();
  EXPECT_FALSE(At(20, 30).Reddish());
}

TEST_F(GlTest, ShapedQuadsKeepOnlyTheirRoundedRect) {
  Open();
  AddCamera({0, 0, 0}, {0, 0, 10});
  // A 120 x 80 box at (100, 80) with 36 px corners, and a ring 6 px wide beside it.
  auto shaped = [](Rect r, float radius, float outline) {
    Quad2D q = Quad2D::FromRect(r, {0, 0, 1, 1}, nullptr, Color::Red());
    const Vector2 c = r.center();
    // The shape is measured from the rectangle's centre, so each corner is given relative to it,
    // in pixels. An outline of 0 fills the shape; a positive one keeps a band of that width along
    // the edge.
    for (int i = 0; i < 4; ++i) q.shape.point[i] = q.position[i] - c;
    q.shape.halfSize = r.size() * 0.5f;
    q.shape.radius = radius;
    q.shape.outline = outline;
    return q;
  };
  render->DrawQuad(shaped(Rect(40, 40, 120, 80), 36, 0));
  render->DrawQuad(shaped(Rect(180, 40, 120, 80), 10, 6));
  Draw();
  EXPECT_TRUE(At(100, 80).Reddish()) << "centre";
  EXPECT_TRUE(At(42, 80).Reddish()) << "inside a straight edge";
  // The corner circle is centred at (76, 76) with radius 36. This point is about 48 away and is
  // cut off, while (76, 42) is 34 away and stays.
  EXPECT_FALSE(At(42, 42).Reddish()) << "the corner is rounded away";
  EXPECT_TRUE(At(40 + 36, 42).Reddish()) << "where the rounding ends";
  EXPECT_FALSE(At(240, 80).Reddish()) << "inside the ring";
  EXPECT_TRUE(At(183, 80).Reddish()) << "on the ring";
}

TEST_F(GlTest, ScreenshotWritesAPng) {
  Open();
  AddCamera({0, 0, 0}, {0, 0, 10});
  runtime->Frame(1 / 60.0f);
  const std::string path = ::testing::TempDir() + "crumple_gl_shot.png";
  ASSERT_TRUE(platform->backend().SaveScreenshot(path));
  // Loading the file again shows that it is a readable image of the full window size, not just
  // that something was written.
  auto image = Texture::Load(path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), kW);
  EXPECT_EQ(image->height(), kH);
  // Created after the successful save, so the count covers the failed one alone: it must return
  // false and log exactly one error.
  LogCapture cap;
  EXPECT_FALSE(platform->backend().SaveScreenshot("/no/such/dir/shot.png"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace engine
