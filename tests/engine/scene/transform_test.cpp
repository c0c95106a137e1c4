/*
 * Builds small object hierarchies in a live scene and compares world and local readings after one
 * link of the chain changes. Objects come from Make, which creates them in the active scene of the
 * fixture's Runtime, so the references it returns hold only within one test. The expected vectors
 * are worked out by hand from right-angle turns and whole-number scales.
 */
#include "engine/scene/transform.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {
namespace {

class TransformTest : public ::testing::Test {
 protected:
  Runtime rt;
  Transform& Make(const char* name, Transform* parent = nullptr) {
    return rt.activeScene().CreateObject(name, parent).transform();
  }
};

TEST_F(TransformTest, ChildPoseComposesThroughRotatedAndScaledParents) {
  Transform& car = Make("Car");
  car.SetPosition({10, 0, 0});
  car.SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));  // forward now points along +x
  car.SetLocalScale({2, 2, 2});
  Transform& wheel = Make("Wheel", &car);
  wheel.SetLocalPosition({0, 0, 1});

  EXPECT_EQ(car.forward(), Vector3::Right());
  // The local offset (0,0,1) is scaled to (0,0,2), turned 90 degrees to (2,0,0), then moved by the
  // car's (10,0,0) to (12,0,0).
  EXPECT_EQ(wheel.position(), Vector3(12, 0, 0));
  EXPECT_EQ(car.TransformPoint({0, 0, 1}), Vector3(12, 0, 0));
  EXPECT_EQ(car.InverseTransformPoint({12, 0, 0}), Vector3(0, 0, 1));
  EXPECT_EQ(car.TransformDirection(Vector3::Forward()), Vector3::Right()) << "directions ignore scale";
  // A vector takes rotation and scale but not position, so the length becomes 2 and the car's x of
  // 10 stays out.
  EXPECT_EQ(car.TransformVector(Vector3::Forward()), Vector3(2, 0, 0));
  EXPECT_EQ(wheel.lossyScale(), Vector3(2, 2, 2));

  car.SetPosition({0, 5, 0});
  EXPECT_EQ(wheel.position(), Vector3(2, 5, 0)) << "children follow a moved parent";
}

TEST_F(TransformTest, NonUniformScaleUnderRotationRoundTrips) {
  Transform& a = Make("A");
  a.SetRotation(Quaternion::Euler(30, 45, 10));
  a.SetLocalScale({1, 3, 0.5f});
  Transform& b = Make("B", &a);
  // The quarter turn lays b's x axis along a's z axis, so b's x scale of 2 meets a's 0.5 and gives
  // 1. Multiplying the two scales component by component would give 2, and the round trip would
  // miss.
  b.SetLocalRotation(Quaternion::Euler(0, 90, 0));
  b.SetLocalScale({2, 1, 1});
  const Vector3 points[] = {{1, 2, 3}, {-4, 0.5f, 7}, {0, 0, 0}};
  for (const Vector3& p : points) {
    Vector3 back = b.InverseTransformPoint(b.TransformPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
  }
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPoseAsAsked) {
  Transform& parent = Make("Parent");
  parent.SetPosition({0, 0, 10});
  parent.SetRotation(Quaternion::AngleAxis(180, Vector3::Up()));

  Transform& kept = Make("Kept");
  kept.SetPosition({1, 0, 0});
  kept.SetParent(&parent, true);
  EXPECT_EQ(kept.position(), Vector3(1, 0, 0));
  // The world offset from the parent is (1,0,-10); undoing the half turn flips x and z, which
  // gives (-1,0,10).
  EXPECT_EQ(kept.localPosition(), Vector3(-1, 0, 10));

  Transform& moved = Make("Moved");
  moved.SetPosition({1, 0, 0});
  moved.SetParent(&parent, false);
  EXPECT_EQ(moved.localPosition(), Vector3(1, 0, 0));
  // Here the local (1,0,0) is kept, so the half turn makes it (-1,0,0) and the parent's position
  // brings it to (-1,0,10).
  EXPECT_EQ(moved.position(), Vector3(-1, 0, 10));

  moved.SetParent(nullptr, true);
  EXPECT_EQ(moved.parent(), nullptr);
  EXPECT_EQ(moved.position(), Vector3(-1, 0, 10));
  EXPECT_EQ(parent.childCount(), 1);
}

TEST_F(TransformTest, HierarchyNavigationAndCycles) {
  LogCapture cap;
  Transform& root = Make("World");
  Transform& a = Make("A", &root);
  Transform& b = Make("B", &root);
  Transform& c = Make("C", &a);
  // Paths start at the children of the object asked, so its own name is not part of them.
  EXPECT_EQ(root.Find("A/C"), &c);
  EXPECT_EQ(root.Find("B"), &b);
  EXPECT_EQ(root.Find("A/Nope"), nullptr);
  EXPECT_TRUE(c.IsDescendantOf(root));
  EXPECT_FALSE(root.IsDescendantOf(root)) << "strict";
  EXPECT_EQ(&c.root(), &root);

  root.SetParent(&c);  // would make a cycle
  // The request is refused as a whole: the root stays without a parent and one error is logged.
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);

  // The order A, B becomes B, A, so A ends at index 1. An index past the end gives null.
  a.SetAsLastSibling();
  EXPECT_EQ(root.GetChild(0), &b);
  EXPECT_EQ(a.GetSiblingIndex(), 1);
  EXPECT_EQ(root.GetChild(5), nullptr);
}

TEST_F(TransformTest, LookAtAndRotate) {
  Transform& cam = Make("Camera");
  cam.SetPosition({0, 0, -5});
  cam.LookAt({0, 0, 0});
  EXPECT_EQ(cam.forward(), Vector3::Forward());
  cam.Rotate({0, 90, 0});
  EXPECT_EQ(cam.forward(), Vector3::Right());
  cam.Translate(Vector3::Forward());
  EXPECT_EQ(cam.position(), Vector3(1, 0, -5)) << "local translate follows the rotated forward";
}

TEST_F(TransformTest, PoseVersionMovesWithAnyAncestor) {
  Transform& car = Make("Car");
  Transform& wheel = Make("Wheel", &car);
  // Only the inequality counts, not the size of the step. The wheel itself is left untouched, so
  // the change has to come from its parent.
  auto before = wheel.poseVersion();
  car.SetPosition({1, 0, 0});
  EXPECT_NE(wheel.poseVersion(), before);
}

}  // namespace
}  // namespace engine
