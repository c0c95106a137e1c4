// Mesh colliders: triangle meshes for static geometry, hulls for bodies, rebuilds on reassignment.
#include "engine/physics/mesh_collider.h"

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;

// A square floor of two triangles at y = 0, 10 m wide, facing up.
std::shared_ptr<Mesh> FloorMesh() {
  return std::make_shared<Mesh>(std::vector<Vector3>{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}},
                                std::vector<int>{0, 1, 2, 0, 2, 3});
}

class PhysicsMeshColliderTest : public PhysicsTest {};

TEST_F(PhysicsMeshColliderTest, ReassigningAnEditedMeshRebuildsTheContact) {
  auto mesh = FloorMesh();
  SceneObject& floor = scene().CreateObject("Floor");
  auto& collider = floor.AddComponent<MeshCollider>();
  collider.SetMesh(mesh);
  RigidBody& ball = DynamicSphere("Ball", {0, 1, 0}, 0.5f);
  Step(60);
  ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
  const std::uint64_t before = mesh->version();
  for (int i = 0; i < 4; ++i) mesh->SetPosition(i, mesh->positions()[static_cast<size_t>(i)] + Vector3(0, 0.3f, 0));
  EXPECT_GT(mesh->version(), before);
  Step(10);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << "the collider keeps its shape until reassigned";
  collider.SetMesh(mesh);
  ball.WakeUp();
  Step(60);
  EXPECT_NEAR(ball.transform().position().y, 0.8f, 0.03f) << "rebuilt: the ball rises with the floor";
  collider.SetMesh(nullptr);
  ball.WakeUp();
  Step(30);
  EXPECT_LT(ball.transform().position().y, 0.0f) << "cleared: nothing to stand on";
}

TEST_F(PhysicsMeshColliderTest, OnABodyTheMeshCollidesAsItsHull) {
  Floor();
  // A tetrahedron-ish point cloud with an inner point the hull drops.
  auto mesh = std::make_shared<Mesh>(std::vector<Vector3>{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 2, 0}, {0, 0.5f, 0}},
                                     std::vector<int>{});
  SceneObject& o = scene().CreateObject("Rock");
  o.transform().SetPosition({0, 3, 0});
  o.AddComponent<MeshCollider>().SetMesh(mesh);
  RigidBody& rb = o.AddComponent<RigidBody>();
  Step(100);
  EXPECT_NEAR(rb.transform().position().y, 0.0f, 0.03f) << "rests on its flat base";
  EXPECT_LT(Quaternion::Angle(rb.rotation(), Quaternion::Identity()), 1.0f);
}

TEST_F(PhysicsMeshColliderTest, ASampledHullKeepsTheCornersAndFollowsADent) {
  // A 2 m cube, each face a 10 x 10 grid: 726 vertices.
  std::vector<Vector3> p;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f})
      for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i) {
          Vector3 v;
          v[axis] = sign;
          v[(axis + 1) % 3] = -1.0f + 0.2f * static_cast<float>(i);
          v[(axis + 2) % 3] = -1.0f + 0.2f * static_cast<float>(j);
          p.push_back(v);
        }
  auto mesh = std::make_shared<Mesh>(p, std::vector<int>{});
  SceneObject& o = scene().CreateObject("Box");
  auto& collider = o.AddComponent<MeshCollider>();
  collider.hullSampleVertices = 100;
  collider.SetMesh(mesh);
  RigidBody& rb = o.AddComponent<RigidBody>();
  rb.useGravity = false;
  Step(1);
  const Bounds whole = collider.bounds();  // the box plus Bullet's margin
  EXPECT_NEAR(whole.max().x, 1.05f, 0.01f);
  EXPECT_NEAR(whole.min().y, -1.05f, 0.01f);

  // Push the whole +x face in by 0.5 m, in place: the rebuilt hull follows.
  for (int v = 0; v < mesh->vertexCount(); ++v)
    if (mesh->positions()[static_cast<size_t>(v)].x > 0.99f)
      mesh->SetPosition(v, mesh->positions()[static_cast<size_t>(v)] - Vector3(0.5f, 0, 0));
  collider.SetMesh(mesh);
  Step(1);
  EXPECT_NEAR(collider.bounds().max().x, whole.max().x - 0.5f, 1e-4f);
  EXPECT_NEAR(collider.bounds().min().x, whole.min().x, 1e-4f);

  // Restored: the same hull as at first.
  for (int v = 0; v < mesh->vertexCount(); ++v) mesh->SetPosition(v, p[static_cast<size_t>(v)]);
  collider.SetMesh(mesh);
  Step(1);
  EXPECT_NEAR(collider.bounds().max().x, whole.max().x, 1e-4f);
}

}  // namespace
}  // namespace engine
