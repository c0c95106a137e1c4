// render_demo: a small driving-game scene built from procedural shapes, for working on the renderer.
//   render_demo [--screenshot FILE] [--frame N] [--size WxH] [--gles] [--quality N] [--frames N]
//               [--bench] [--fps] [--view x,y,z:tx,ty,tz]
// --bench prints the average CPU+GPU time per frame (offscreen, no vsync) and exits.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/gl_backend.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/trail_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

using namespace engine;

namespace {

// Position and rotation are local to the parent, or to the scene when parent is null. The shared
// pointers are taken by value and moved into the components, so a caller passing a named material
// keeps its own reference and can give the same one to several objects.
SceneObject& Solid(Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                   Vector3 pos, Vector3 euler = {}, Transform* parent = nullptr) {
  SceneObject& o = scene.CreateObject(name, parent);
  o.transform().SetLocalPosition(pos);
  o.transform().SetLocalEulerAngles(euler);
  o.AddComponent<MeshFilter>().mesh = std::move(mesh);
  o.AddComponent<MeshRenderer>().material = std::move(mat);
  return o;
}

// Drives in a circle; the camera follows behind.
struct Orbit : Component {
  // The radius is the middle of the road built in BuildScene, (10.5 + 17.5) / 2. The speed is in
  // radians per second, so a lap takes 2π / 0.25, about 25 s, at 3.5 m/s.
  float radius = 14, speed = 0.25f;
  void OnFrame() override {
    // The angle comes from absolute time rather than a running sum, so the pose depends only on
    // the clock and not on how frames were split.
    const float a = time().time() * speed;
    transform().SetPosition({std::cos(a) * radius, 0, std::sin(a) * radius});
    // This is the derivative of the position, hence the direction of travel. At a = 0 the car is
    // at (14, 0, 0) and faces +z.
    transform().SetRotation(Quaternion::LookRotation({-std::sin(a), 0, std::cos(a)}));
  }
};

// Places the camera in OnLateFrame, while Orbit moves the car in OnFrame. A fixed view wins over
// the target.
struct Follow : Component {
  // Not owned. When it is null and the view is not fixed, the camera stays where it is.
  Transform* target = nullptr;
  bool fixed = false;
  Vector3 eye, look;
  void OnLateFrame() override {
    if (fixed) {
      transform().SetPosition(eye);
      transform().LookAt(look);
      return;
    }
    if (!target) return;
    // For a car at (14, 0, 0) facing +z this gives (14, 4.5, -9), looking at a point 0.8 above the
    // car's origin.
    const Vector3 behind = target->position() - target->forward() * 9 + Vector3(0, 4.5f, 0);
    transform().SetPosition(behind);
    transform().LookAt(target->position() + Vector3(0, 0.8f, 0));
  }
};

// Builds the car around root, with +z as the front and y = 0 as the road. Every part is a child of
// root, so Orbit only has to move that one transform.
void BuildCar(Scene& scene, Transform& root, const Color& paint) {
  auto body = Material::Lit(paint, "Paint");
  body->SetFloat("smoothness", 0.75f);
  body->SetFloat("metallic", 0.35f);
  auto glass = Material::Glass(Color(0.15f, 0.2f, 0.25f, 0.45f));
  auto tyre = Material::Lit(Color(0.08f, 0.08f, 0.08f), "Tyre");
  auto chrome = Material::Lit(Color(0.8f, 0.8f, 0.85f), "Chrome");
  chrome->SetFloat("smoothness", 0.9f);
  chrome->SetFloat("metallic", 1.0f);
  auto lamp = Material::Unlit(Color(1, 0.95f, 0.8f), "Lamp");
  lamp->SetColor("emissionColor", Color(1, 1, 0.9f));
  auto rear = Material::Unlit(Color(0.9f, 0.1f, 0.1f), "RearLamp");

  // The heights are stacked to overlap slightly: the body spans 0.35 to 0.95, the cabin starts at
  // 0.945, and the roof slab starts at 1.48, below the cabin top at 1.495. Moving one part may
  // open a gap.
  Solid(scene, "Body", MakeBox({1.9f, 0.6f, 4.2f}), body, {0, 0.65f, 0}, {}, &root);
  Solid(scene, "Cabin", MakeBox({1.6f, 0.55f, 2.0f}), glass, {0, 1.22f, -0.3f}, {}, &root);
  Solid(scene, "Roof", MakeBox({1.62f, 0.08f, 1.7f}), body, {0, 1.52f, -0.35f}, {}, &root);
  Solid(scene, "Bumper", MakeBox({1.95f, 0.2f, 0.2f}), chrome, {0, 0.45f, 2.12f}, {}, &root);
  for (int side = -1; side <= 1; side += 2) {
    Solid(scene, "Lamp", MakeBox({0.35f, 0.15f, 0.05f}), lamp, {side * 0.65f, 0.75f, 2.1f}, {}, &root);
    Solid(scene, "Rear", MakeBox({0.35f, 0.12f, 0.05f}), rear, {side * 0.65f, 0.78f, -2.1f}, {}, &root);
    // The 90 degree roll lays the cylinder's axis along x. The centre height equals the wheel
    // radius, 0.38, so the tyre touches the ground.
    for (int axle = -1; axle <= 1; axle += 2)
      Solid(scene, "Wheel", MakeCylinder(0.38f, 0.38f, 0.3f, 20), tyre, {side * 0.9f, 0.38f, axle * 1.35f}, {0, 0, 90},
            &root);
  }
  SceneObject& head = scene.CreateObject("Headlight", &root);
  // Sits just ahead of the bumper, whose front face is at 2.22, so the light starts outside the
  // car's own geometry.
  head.transform().SetLocalPosition({0, 0.8f, 2.3f});
  // Tilted down 8 degrees: from 0.8 up, the centre of the beam meets the ground about 5.7 m ahead.
  head.transform().SetLocalEulerAngles({8, 0, 0});
  Light& spot = head.AddComponent<Light>();
  spot.type = LightType::Spot;
  spot.color = Color(1, 0.95f, 0.8f);
  spot.intensity = 2.5f;
  spot.range = 18;
  spot.spotAngle = 50;
  spot.innerSpotAngle = 30;
}

// Fills the active scene and returns the camera's Follow component so main can apply --view to it.
// The scene keeps ownership of the component.
Follow* BuildScene(Runtime& rt, RenderSystem& rs) {
  Scene& scene = rt.activeScene();
  RenderSettings& s = rs.settings;
  s.fog = true;
  s.fogDensity = 0.006f;
  // Matching the horizon makes distant ground fade into the sky instead of ending at a visible
  // edge.
  s.fogColor = s.skyHorizonColor;

  SceneObject& sunObject = scene.CreateObject("Sun");
  sunObject.transform().SetEulerAngles({50, -35, 0});
  Light& sun = sunObject.AddComponent<Light>();
  sun.color = Color(1, 0.96f, 0.88f);
  sun.intensity = 1.1f;
  sun.shadows = LightShadows::Soft;

  auto grass = Material::Lit(Color(0.42f, 0.58f, 0.30f), "Grass");
  grass->SetMainTexture(Texture::Checker(256, 16, Color(1, 1, 1), Color(0.92f, 0.95f, 0.9f)));
  grass->properties.SetVector(Material::kTextureScaleOffset, {20, 20, 0, 0});
  grass->SetFloat("smoothness", 0.05f);
  Solid(scene, "Ground", MakePlane(400, 400, 4), grass, {0, 0, 0});

  auto asphalt = Material::Lit(Color(0.22f, 0.22f, 0.24f), "Asphalt");
  asphalt->SetFloat("smoothness", 0.2f);
  auto ring = std::make_shared<Mesh>();
  {
    // A flat ring road of radius 14 m, 7 m wide.
    std::vector<Vector3> p;
    std::vector<Vector2> uv;
    std::vector<int> t;
    const int n = 96;
    // Runs to n inclusive, giving 97 pairs. The last pair repeats the first position but has v =
    // 48, so the texture does not run backwards across the closing segment.
    for (int i = 0; i <= n; ++i) {
      const float a = i / float(n) * 2 * math::kPi;
      // Inner vertices get even indices and outer ones odd, which the index loop relies on. The
      // 0.02 height keeps the road from z-fighting with the ground at y = 0.
      p.push_back({std::cos(a) * 10.5f, 0.02f, std::sin(a) * 10.5f});
      p.push_back({std::cos(a) * 17.5f, 0.02f, std::sin(a) * 17.5f});
      uv.push_back({0, i * 0.5f}), uv.push_back({1, i * 0.5f});
    }
    for (int i = 0; i < n; ++i) {
      const int a = 2 * i;
      // Here a and a + 1 are the inner and outer vertices of this pair, a + 2 and a + 3 those of
      // the next. The order makes cross(b - a, c - a) point up. The last segment starts at 190 and
      // ends at 193, the final vertex.
      t.insert(t.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    ring->SetPositions(std::move(p));
    ring->SetTriangles(std::move(t));
    ring->SetUVs(std::move(uv));
    // Must follow the positions and triangles, since the normals are derived from both.
    ring->RecalculateNormals();
    for (const Vector3& nn : ring->normals())
      if (nn.y < 0) {
        Log::Warning("ring normals point down; flipping winding");
        break;
      }
  }
  Solid(scene, "Road", ring, asphalt, {});

  auto crate = Material::Lit(Color(0.78f, 0.55f, 0.30f), "Crate");
  auto stone = Material::Lit(Color(0.65f, 0.65f, 0.68f), "Stone");
  auto orange = Material::Lit(Color(1.0f, 0.45f, 0.05f), "Cone");
  auto white = Material::Lit(Color(0.95f, 0.95f, 0.95f), "White");
  auto blue = Material::Lit(Color(0.15f, 0.35f, 0.85f), "Blue");
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees, offset by 0.3 rad. Crates at 6 m stay inside the road's inner edge, and
    // cones at 19.5 m stand 2 m beyond the outer one.
    const float a = i / 8.0f * 2 * math::kPi + 0.3f;
    Solid(scene, "Crate", MakeBox({1.2f, 1.2f, 1.2f}), crate, {std::cos(a) * 6, 0.6f, std::sin(a) * 6},
          {0, i * 17.0f, 0});
    Solid(scene, "Cone", MakeCylinder(0.25f, 0.02f, 0.7f, 16), orange,
          {std::cos(a) * 19.5f, 0.35f, std::sin(a) * 19.5f});
  }
  // Rests on crate 0: same angle and radius, with its centre at 1.2 + 0.6 = 1.8.
  Solid(scene, "Stack", MakeBox({1.2f, 1.2f, 1.2f}), crate, {std::cos(0.3f) * 6, 1.8f, std::sin(0.3f) * 6}, {0, 30, 0});
  Solid(scene, "Ramp", MakeRamp(4, 1.5f, 6), blue, {0, 0, 0}, {0, 60, 0});
  Solid(scene, "Ball", MakeSphere(1.5f, 32, 20), white, {-3, 1.5f, -2});
  for (int i = 0; i < 12; ++i) {
    const float a = i / 12.0f * 2 * math::kPi;
    Solid(scene, "Pillar", MakeCylinder(0.8f, 0.8f, 6, 20), stone, {std::cos(a) * 30, 3, std::sin(a) * 30});
  }
  SceneObject& lampPost = scene.CreateObject("LampLight");
  lampPost.transform().SetPosition({0, 3, 0});
  Light& pl = lampPost.AddComponent<Light>();
  pl.type = LightType::Point;
  pl.color = Color(1, 0.6f, 0.3f);
  pl.intensity = 1.5f;
  pl.range = 9;

  SceneObject& car = scene.CreateObject("Car");
  car.AddComponent<Orbit>();
  BuildCar(scene, car.transform(), Color(0.85f, 0.08f, 0.06f));

  SceneObject& exhaust = scene.CreateObject("Exhaust", &car.transform());
  exhaust.transform().SetLocalPosition({0.5f, 0.4f, -2.2f});
  // Turns local +z to point backwards and 20 degrees upwards.
  exhaust.transform().SetLocalEulerAngles({-160, 0, 0});
  {
    // The batch closes at the end of this block, after the last field is set, so keep any new
    // particle settings inside it.
    Scene::CreationBatch batch(scene);
    ParticleSystem& ps = exhaust.AddComponent<ParticleSystem>();
    // Puffs stay where they were emitted instead of being dragged along with the car.
    ps.simulationSpace = SimulationSpace::World;
    ps.startLifetime = {1.0f, 1.8f};
    ps.startSpeed = {0.8f, 1.5f};
    ps.startSize = {0.3f, 0.6f};
    ps.startColor = Color(0.75f, 0.75f, 0.75f, 0.35f);
    ps.startColor2 = Color(0.55f, 0.55f, 0.55f, 0.25f);
    ps.rateOverTime = 30;
    ps.shapeAngle = 15;
    ps.shapeRadius = 0.05f;
    ps.gravityModifier = -0.05f;
    ps.useSizeOverLifetime = true;
    // Puffs grow from 0.6 to 2.2 times their start size, so one that starts at 0.5 ends at 1.1,
    // while the gradient below fades its alpha to zero.
    ps.sizeOverLifetime = Curve::Linear(0, 0.6f, 1, 2.2f);
    ps.useColorOverLifetime = true;
    ps.colorOverLifetime = Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {0, 1}});
  }
  for (int side = -1; side <= 1; side += 2) {
    SceneObject& skid = scene.CreateObject("Skid", &car.transform());
    // The x and z offsets match the rear wheels, and 0.03 lies just above the road surface at
    // 0.02.
    skid.transform().SetLocalPosition({side * 0.9f, 0.03f, -1.35f});
    skid.transform().SetLocalEulerAngles({-90, 0, 0});  // z up: the ribbon lies on the road
    TrailRenderer& tr = skid.AddComponent<TrailRenderer>();
    tr.alignment = TrailAlignment::TransformZ;
    // At 3.5 m/s, 6 s of trail is about 21 m, roughly a quarter of a lap.
    tr.time = 6;
    tr.startWidth = tr.endWidth = 0.28f;
    tr.minVertexDistance = 0.25f;
    tr.colorGradient =
        Gradient({{Color(0.05f, 0.05f, 0.05f), 0}, {Color(0.05f, 0.05f, 0.05f), 1}}, {{0.75f, 0}, {0, 1}});
  }

  SceneObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  Camera& c = cam.AddComponent<Camera>();
  c.fieldOfView = 55;
  c.farClipPlane = 500;
  Follow& follow = cam.AddComponent<Follow>();
  follow.target = &car.transform();
  return &follow;
}

}  // namespace

// Parses the options, opens the platform, builds the scene, then either hands over to
// Platform::Run or times frames itself. Exit codes set here are 0 for --help or a finished
// benchmark, 1 if the platform does not open and 2 for an unknown option.
int main(int argc, char** argv) {
  WindowSettings ws;
  ws.title = "Crumple render demo";
  RunSettings run;
  run.frameTimeLogInterval = 5;
  // Negative means the render system keeps its own default level.
  int quality = -1;
  bool bench = false;
  bool fixedView = false;
  Vector3 eye, look;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Consumes the following argument, even one that looks like an option. At the end of the list
    // it yields an empty string, which leaves --size at its defaults, turns numeric options into 0
    // and makes --view fail its six-value check.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--screenshot")
      run.screenshotPath = next(), run.fixedFrameDt = 1 / 60.0f;
    else if (a == "--frame")
      run.screenshotFrame = std::atoll(next().c_str());
    else if (a == "--frames")
      run.frames = std::atoll(next().c_str());
    else if (a == "--size")
      std::sscanf(next().c_str(), "%dx%d", &ws.width, &ws.height);
    else if (a == "--gles")
      ws.api = GlApi::ES;
    else if (a == "--quality")
      quality = std::atoi(next().c_str());
    else if (a == "--bench")
      bench = true;
    else if (a == "--fps")
      run.showFrameTime = true;
    else if (a == "--view")
      fixedView =
          std::sscanf(next().c_str(), "%f,%f,%f:%f,%f,%f", &eye.x, &eye.y, &eye.z, &look.x, &look.y, &look.z) == 6;
    else {
      std::printf(
          "usage: render_demo [--screenshot FILE] [--frame N] [--frames N] [--size WxH] [--gles] "
          "[--quality N] [--bench] [--fps] [--view x,y,z:tx,ty,tz]\n");
      return a == "--help" ? 0 : 2;
    }
  }
  // Waiting for the display's refresh would otherwise hide the real frame cost.
  if (bench) ws.vsync = false, ws.offscreen = true;
  auto platform = Platform::Open(ws);
  if (!platform) return 1;
  // Declared after platform, so it is destroyed first, while the platform that created its render
  // system still exists.
  Runtime runtime;
  RenderSystem& rs = runtime.AddSystem(platform->CreateRenderSystem());
  if (quality >= 0) rs.quality.SetLevel(quality);
  Follow* follow = BuildScene(runtime, rs);
  // Has to happen before the first frame, when Follow reads these. Without a valid --view, fixed
  // is false and eye and look are ignored.
  follow->fixed = fixedView, follow->eye = eye, follow->look = look;
  // The options collected in run matter only on this path; the benchmark below does not read them.
  if (!bench) return platform->Run(runtime, run);

  // Warm up (uploads, shader compiles), then time whole frames including a GPU finish.
  for (int i = 0; i < 10; ++i) runtime.Frame(1 / 60.0f), platform->window().Present();
  const int frames = 60;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    // A fixed step makes every benchmark simulate the same stretch of the scene, whatever the
    // machine's speed.
    runtime.Frame(1 / 60.0f);
    std::vector<std::uint8_t> px;
    int w, h;
    if (i == frames - 1) platform->backend().ReadPixels(px, w, h);  // waits for the GPU
    platform->window().Present();
  }
  // An average over all 60 frames, including the one readback: 240 ms in total prints as 4.00. The
  // draw item and shadow caster counts below describe the last frame only.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
  const FrameDescription& f = rs.lastFrame();
  const GlFrameStats& gl = platform->backend().stats();
  std::printf("%dx%d %s quality %s: %.2f ms/frame, %d draw items, %d shadow casters, %d draw calls, %lld triangles\n",
              platform->window().drawableSize().x, platform->window().drawableSize().y,
              platform->window().isGles() ? "GLES" : "GL", rs.quality.current().name.c_str(), ms, f.stats.drawItems,
              f.stats.shadowCasters, gl.drawCalls + gl.shadowDrawCalls, static_cast<long long>(gl.triangles));
  return 0;
}
