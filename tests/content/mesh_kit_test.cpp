// The mesh kit: where its objects end up and what their materials say.
#include "content/kit/mesh_kit.h"

#include <gtest/gtest.h>

#include "engine/core/mesh.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Each axis gets an absolute tolerance of 1e-5, since a position that went through a rotation
// carries float rounding. `what` tells apart the several vectors one test checks.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(MeshKit, RootsTakeAWorldPoseAndChildrenOneRelativeToTheirParent) {
  engine::Runtime rt;
  engine::Scene& s = rt.activeScene();
  const Quaternion quarterTurn = Quaternion::AngleAxis(90.0f, Vector3::Up());
  auto mesh = engine::MakeBox({1, 1, 1});
  auto paint = kit::Lit({1, 0, 0, 1}, "Paint");
  engine::SceneObject& car = kit::Visual(s, "Car", mesh, paint, {10, 0, 5}, quarterTurn);
  // Passing `car` instead of the scene makes the pose relative to it. The offset (0, 1, 2) turned
  // by the car's quarter turn becomes (2, 1, 0), and adding (10, 0, 5) gives the world position
  // (12, 1, 5) expected below.
  engine::SceneObject& mirror = kit::Visual(car, "Mirror", mesh, paint, {0, 1, 2});

  ExpectNear(car.transform().position(), {10, 0, 5}, "root");
  EXPECT_EQ(mirror.transform().parent(), &car.transform());
  ExpectNear(mirror.transform().localPosition(), {0, 1, 2}, "child, local");
  // A quarter turn about up takes forward (+z) to right (+x).
  ExpectNear(mirror.transform().position(), {12, 1, 5}, "child, world");
  for (engine::SceneObject* o : {&car, &mirror}) {
    EXPECT_EQ(o->GetComponent<engine::MeshFilter>()->mesh, mesh) << o->name();
    EXPECT_EQ(o->GetComponent<engine::MeshRenderer>()->material, paint) << o->name();
  }
}

TEST(MeshKit, LitMaterialsCarryTheirFinish) {
  struct Case {
    float smoothness, metallic;
  };
  // Both values differ within every pair and between the pairs, so swapped arguments or a fixed
  // finish would fail.
  for (const Case c : {Case{0.1f, 0.0f}, Case{0.65f, 0.25f}, Case{0.8f, 0.9f}}) {
    const auto m = kit::Lit({0.5f, 0.5f, 0.5f, 1}, "Finish", c.smoothness, c.metallic);
    EXPECT_EQ(m->name, "Finish");
    // The -1 fallback lies outside the values tested, so a property that was never set cannot pass
    // for a real one.
    EXPECT_FLOAT_EQ(m->properties.GetFloat(engine::Material::kSmoothness, -1), c.smoothness);
    EXPECT_FLOAT_EQ(m->properties.GetFloat(engine::Material::kMetallic, -1), c.metallic);
  }
}

}  // namespace
}  // namespace content
