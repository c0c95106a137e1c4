// Cameras: the main camera, pixel rects, and projecting points to the screen and back.
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Runtime rt;
  EXPECT_EQ(Camera::main(rt), nullptr);
  SceneObject& untagged = rt.activeScene().CreateObject("Untagged");
  untagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(rt), nullptr);

  SceneObject& a = rt.activeScene().CreateObject("A");
  a.SetTag("MainCamera");
  Camera& ca = a.AddComponent<Camera>();
  SceneObject& b = rt.activeScene().CreateObject("B");
  b.SetTag("MainCamera");
  Camera& cb = b.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(rt), &ca);

  ca.SetEnabled(false);
  EXPECT_EQ(Camera::main(rt), &cb);
  b.SetActive(false);
  EXPECT_EQ(Camera::main(rt), nullptr);
  ca.SetEnabled(true);
  EXPECT_EQ(Camera::main(rt), &ca);
  rt.activeScene().Destroy(a);
  EXPECT_EQ(Camera::main(rt), nullptr);          // gone at once, though freed at the end of the frame
  EXPECT_EQ(Camera::allCameras(rt).size(), 2u);  // the untagged one and the destroyed one until then
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(Camera::allCameras(rt).size(), 1u);

  Runtime other;  // another runtime's cameras are its own
  SceneObject& c = other.activeScene().CreateObject("C");
  c.SetTag("MainCamera");
  c.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(rt), nullptr);
  EXPECT_NE(Camera::main(other), nullptr);
}

TEST(Camera, ViewportRectToPixelRect) {
  Runtime rt;
  Camera& c = rt.activeScene().CreateObject("C").AddComponent<Camera>();
  struct Case {
    Rect viewport;
    Rect pixels;
  };
  const Case cases[] = {
      {{0, 0, 1, 1}, {0, 0, 1280, 720}},
      {{0.5f, 0, 0.5f, 1}, {640, 0, 640, 720}},
      {{0, 0.5f, 0.25f, 0.5f}, {0, 360, 320, 360}},
      {{-0.5f, 0.25f, 1, 2}, {0, 180, 640, 540}},  // clipped to the screen
      {{1.2f, 0, 0.5f, 1}, {1280, 0, 0, 720}},     // off the screen: empty
  };
  for (const Case& k : cases) {
    c.rect = k.viewport;
    EXPECT_EQ(c.PixelRect({1280, 720}), k.pixels) << ToText(k.viewport);
  }
  // Without a render system the screen is 1280x720; with one, the backend's size.
  c.rect = Rect(0, 0, 0.5f, 0.5f);
  EXPECT_EQ(c.pixelRect(), Rect(0, 0, 640, 360));
  auto backend = std::make_unique<NullRenderBackend>();
  backend->size = {800, 600};
  rt.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(c.pixelRect(), Rect(0, 0, 400, 300));
}

TEST(Camera, WorldToScreenAndBack) {
  Runtime rt;
  SceneObject& o = rt.activeScene().CreateObject("C");
  Camera& c = o.AddComponent<Camera>();
  o.transform().SetPosition({0, 2, -10});
  o.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x
  const Vector3 ahead = c.WorldToScreenPoint({10, 2, -10});
  EXPECT_NEAR(ahead.x, 640, 1e-3f);
  EXPECT_NEAR(ahead.y, 360, 1e-3f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
  // Up is up on the screen.
  EXPECT_GT(c.WorldToScreenPoint({10, 4, -10}).y, 360);
  EXPECT_GT(c.WorldToScreenPoint({10, 2, -12}).x, 640);  // camera right = world -z after a +90 yaw
  EXPECT_LT(c.WorldToScreenPoint({-10, 2, -10}).z, 0);   // behind

  for (const Vector3 world : {Vector3(10, 2, -10), Vector3(25, 5, -3), Vector3(4, -1, -14)}) {
    const Vector3 screen = c.WorldToScreenPoint(world);
    EXPECT_LT(Vector3::Distance(c.ScreenToWorldPoint(screen), world), 1e-3f) << ToText(screen);
  }
  Vector3 origin, direction;
  c.ScreenPointToRay({640, 360}, origin, direction);
  EXPECT_NEAR(Vector3::Distance(direction, Vector3::Right()), 0, 1e-4f);
  EXPECT_NEAR(origin.x, 0.3f, 1e-4f);
}

}  // namespace
}  // namespace engine
