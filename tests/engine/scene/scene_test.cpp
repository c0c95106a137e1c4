/*
 * Exercises object lifetime, creation hooks, callback order, queries and scene loads through a
 * real runtime. Most tests attach probes that write their hooks to one journal, run frames and
 * compare the entries, filtered to one hook kind where the others don't matter. Two timings matter
 * throughout: destroying hides an object from refs and queries at once but frees it at the end of
 * a frame, and a scene load happens at once outside a frame but waits for the end inside one.
 */
#include "engine/scene/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/core/log.h"
#include "probe.h"

namespace engine {
namespace {

using testing::AddProbe;
using testing::Journal;
using testing::kFrame;
using testing::Only;
using testing::Probe;

// Not derived from Component, so finding it through an object or holding it in a Ref has to work
// across to an unrelated base of the same instance.
struct IDriver {
  virtual ~IDriver() = default;
  virtual float Throttle() const = 0;
};
class Vehicle : public Component {};
class Car : public Vehicle, public IDriver {
 public:
  float Throttle() const override { return 0.5f; }
};

class SceneTest : public ::testing::Test {
 protected:
  Journal j;  // outlives the runtime: probes journal their destroy hooks at shutdown
  Runtime rt;
  // Asked for anew each time, because a scene load changes which scene is active.
  Scene& scene() { return rt.activeScene(); }
};

// ---- Null-on-destroy and when Destroy takes effect ----

TEST_F(SceneTest, RefsReadNoneAtOnceButMemoryLivesToTheEndOfFrame) {
  SceneObject& o = scene().CreateObject("Car");
  Probe& p = AddProbe(o, j, "p");
  Ref<SceneObject> objRef = &o;
  Ref<Probe> compRef = &p;
  Ref<Transform> childRef = &scene().CreateObject("Wheel", &o.transform()).transform();

  // Called outside any frame, so everything up to the next Frame call sees the object destroyed
  // but not yet freed.
  scene().Destroy(o);
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(childRef) << "destroying an object destroys its descendants";
  EXPECT_EQ(scene().FindByName("Car"), nullptr);
  EXPECT_EQ(p.object().name(), "Car") << "still in memory for the rest of the frame";
  EXPECT_TRUE(Only(j, "destroy").empty()) << "OnDestroy waits for the end of the frame";

  rt.Frame(kFrame);
  // Filtered by kind, since the journal also holds the create and enable entries written when the
  // probe was added.
  EXPECT_EQ(Only(j, "destroy"), Journal{"p:destroy"});
  EXPECT_EQ(Only(j, "disable"), Journal{"p:disable"});
  // The wheel is gone as well: the count covers descendants, not just the object passed to
  // Destroy.
  EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(SceneTest, DestroyStopsCallbacksInTheSameFrame) {
  // The first component destroys the second during the frame callbacks: the second is not called.
  struct Killer : Component {
    // A Ref, not a pointer: it reads as none after the first destroy, so a later frame would not
    // touch the freed component.
    Ref<Component> victim;
    void OnFrame() override {
      if (victim) scene().Destroy(*victim);
    }
  };
  // A is created before B, so as the earlier root its component runs first and can destroy the
  // probe before the probe's turn.
  SceneObject& a = scene().CreateObject("A");
  SceneObject& b = scene().CreateObject("B");
  Killer& k = a.AddComponent<Killer>();
  Probe& p = AddProbe(b, j, "b");
  k.victim = &p;
  rt.Frame(kFrame);
  EXPECT_TRUE(Only(j, "frame").empty());
  EXPECT_EQ(Only(j, "destroy"), Journal{"b:destroy"});
}

TEST_F(SceneTest, ReplacingAComponentWhileTheOldOneIsPendingDestroy) {
  // A restore destroys a body's component and adds a fresh one in the same call.
  SceneObject& o = scene().CreateObject("Wheel");
  // Both probes sit on the object until the frame ends, so queries and callbacks have to pass over
  // the dying one.
  Probe& old = AddProbe(o, j, "old");
  scene().Destroy(old);
  Probe& fresh = AddProbe(o, j, "new");
  EXPECT_EQ(o.GetComponent<Probe>(), &fresh);
  EXPECT_EQ(o.GetComponents<Probe>().size(), 1u);
  rt.Frame(kFrame);
  // Looked up again after the old component is freed, to show that freeing it did not disturb the
  // new one's entry.
  EXPECT_EQ(o.GetComponent<Probe>(), &fresh);
  EXPECT_EQ(Only(j, "frame"), Journal{"new:frame"});
}

TEST_F(SceneTest, DestroyingTheTransformIsRefused) {
  LogCapture cap;
  SceneObject& o = scene().CreateObject("Box");
  scene().Destroy(o.transform());
  EXPECT_TRUE(o.IsAlive());
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

TEST_F(SceneTest, DelayedDestroyRunsOnGameTime) {
  SceneObject& o = scene().CreateObject("Splash");
  Ref<SceneObject> ref = &o;
  rt.Destroy(o, 0.5f);
  // The 0.5 s delay falls between the two checks: 20 frames are 0.33 s, 40 are 0.67 s.
  for (int i = 0; i < 20; ++i) rt.Frame(kFrame);  // 0.33 s
  EXPECT_TRUE(ref);
  for (int i = 0; i < 20; ++i) rt.Frame(kFrame);
  EXPECT_FALSE(ref);
}

// ---- Creation hooks ----

TEST_F(SceneTest, AddComponentOnActiveObjectRunsCreateAndEnableBeforeReturning) {
  struct Counter : Component {
    int created = 0, enabled = 0;
    void OnCreate() override { ++created; }
    void OnEnable() override { ++enabled; }
  };
  // No frame is run, so both counts can only come from AddComponent itself.
  Counter& c = scene().CreateObject("X").AddComponent<Counter>();
  EXPECT_EQ(c.created, 1);
  EXPECT_EQ(c.enabled, 1);
}

TEST_F(SceneTest, InstantiateRunsTheCopysCreationHooksInHierarchyOrderBeforeReturning) {
  // The builder runs once per copy and fills the root it is given; the hooks wait until it has
  // finished. If they ran as each probe was added, the wheel's entries would come first.
  Template t = rt.templates().Register("Car", [this](SceneObject& root) {
    SceneObject& wheel = scene().CreateObject("Wheel", &root.transform());
    AddProbe(wheel, j, "wheel");  // added first, but the root comes first in hierarchy order
    AddProbe(root, j, "body");
  });
  SceneObject* copy = scene().Instantiate(t, Vector3(1, 2, 3), Quaternion::Identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Car(Clone)");
  EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
  // Each object gets its create and enable together before the next object gets its own.
  EXPECT_EQ(j, (Journal{"body:create", "body:enable", "wheel:create", "wheel:enable"}));
}

TEST_F(SceneTest, InstantiateWithoutATemplateLogsAndReturnsNone) {
  LogCapture cap;
  EXPECT_EQ(scene().Instantiate(Template{}), nullptr);
  // Checked before the lookup below, which logs an error of its own.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_FALSE(rt.templates().Get("Missing"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Missing"));
}

TEST_F(SceneTest, LoadedSceneRunsEveryCreateBeforeAnyStart) {
  rt.scenes().Add(1, "Level", [this](Scene& s) {
    for (const char* name : {"A", "B", "C"}) {
      SceneObject& o = s.CreateObject(name);
      // Added without a creation batch, yet "A:create" is journaled with its label although that
      // is set afterwards: the scene build itself holds the hooks back until the builder is done.
      Probe& p = o.AddComponent<Probe>();
      p.journal = &j;
      p.label = name;
    }
  });
  ASSERT_TRUE(rt.LoadScene("Level"));
  rt.Frame(kFrame);
  // Three objects with create and enable make six entries, then three starts; what follows in the
  // journal are the frame's callbacks. The copy needs at least nine entries to exist.
  Journal firsts(j.begin(), j.begin() + 9);
  EXPECT_EQ(firsts, (Journal{"A:create", "A:enable", "B:create", "B:enable", "C:create", "C:enable", "A:start",
                             "B:start", "C:start"}));
}

TEST_F(SceneTest, InactiveObjectDefersCreationToFirstActivationAndGetsNoCallbacks) {
  SceneObject& o = scene().CreateObject("Ads");
  o.SetActive(false);
  // The object is already inactive here, so closing the probe's batch runs no hooks and the first
  // frame leaves the journal empty.
  Probe& p = AddProbe(o, j, "ads");
  rt.Frame(kFrame);
  EXPECT_TRUE(j.empty());
  p.Note("called");  // still callable while inactive
  o.SetActive(true);
  rt.Frame(kFrame);
  // The direct call comes first, which shows that creation waited for the activation and not for
  // the call or the frame before it.
  EXPECT_EQ(Journal(j.begin(), j.begin() + 4), (Journal{"ads:called", "ads:create", "ads:enable", "ads:start"}));
}

// ---- Order and activity ----

TEST_F(SceneTest, CallbackOrderIsHierarchyPreOrderThenComponentOrder) {
  SceneObject& a = scene().CreateObject("A");
  SceneObject& b = scene().CreateObject("B");
  SceneObject& a1 = scene().CreateObject("A1", &a.transform());
  // Probes are added in an order unlike the expected one, so running them in the order they were
  // added would fail the check.
  AddProbe(b, j, "B");
  AddProbe(a1, j, "A1");
  AddProbe(a, j, "A.0");
  AddProbe(a, j, "A.1");
  rt.Frame(kFrame);
  EXPECT_EQ(Only(j, "frame"), (Journal{"A.0:frame", "A.1:frame", "A1:frame", "B:frame"}));

  j.clear();
  b.transform().SetAsFirstSibling();
  rt.Frame(kFrame);
  EXPECT_EQ(Only(j, "frame"), (Journal{"B:frame", "A.0:frame", "A.1:frame", "A1:frame"}));
}

// Each tree keeps its callback lists until something in it changes: after every kind of change,
// to one tree or between two, the frame order is still the scene's hierarchy order, walked afresh.
TEST_F(SceneTest, CallbackOrderFollowsEveryChangeToATreeOrBetweenTrees) {
  // Pointers to the objects by name. Entries of destroyed objects stay in the map but dangle, so a
  // change may not use a name after the row that destroys it or its ancestor.
  std::map<std::string, SceneObject*> at;
  // The parent is looked up with at(), so it must have been made earlier; the table below
  // therefore lists parents before their children.
  auto make = [&](const std::string& name, const char* parent) {
    SceneObject& o = scene().CreateObject(name, parent ? &at.at(parent)->transform() : nullptr);
    AddProbe(o, j, name);
    at[name] = &o;
  };
  for (auto [name, parent] : {std::pair<const char*, const char*>{"A", nullptr}, {"A1", "A"}, {"A2", "A"},
                              {"A21", "A2"}, {"B", nullptr}, {"B1", "B"}, {"C", nullptr}})
    make(name, parent);
  // Builds the right answer from the hierarchy alone: an object's own probes first, then its
  // children in sibling order, root by root. It shares nothing with the cached lists it is
  // compared to.
  auto expected = [&] {
    Journal out;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
      for (const Probe* p : o.GetComponents<Probe>()) out.push_back(p->label + ":frame");
      for (const Transform* child : o.transform().children()) walk(child->object());
    };
    for (const SceneObject* root : scene().roots()) walk(*root);
    return out;
  };
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The rows build on each other, so their order matters. For example, C is a root at first, then
  // hangs under A21, gains a second probe there, and goes when A21 is destroyed. At the end the
  // frame order is A, B, A2, B2, E, D; A1 still lives but has lost its probe.
  const Change changes[] = {
      {"nothing", [] {}},
      {"a subtree to another tree", [&] { at["A2"]->transform().SetParent(&at["B"]->transform()); }},
      {"a child made a root", [&] { at["B1"]->transform().SetParent(nullptr); }},
      {"a root under another tree's leaf", [&] { at["C"]->transform().SetParent(&at["A21"]->transform()); }},
      {"siblings reordered", [&] { at["A2"]->transform().SetAsFirstSibling(); }},
      {"roots reordered", [&] { at["B1"]->transform().SetAsFirstSibling(); }},
      {"a component on a deep child", [&] { AddProbe(*at["C"], j, "C.second"); }},
      {"a new object inside a tree", [&] { make("B2", "B"); }},
      {"a new root", [&] { make("D", nullptr); }},
      {"a component destroyed", [&] { scene().Destroy(*at["A1"]->GetComponent<Probe>()); }},
      {"a child destroyed", [&] { scene().Destroy(*at["A21"]); }},
      {"a root destroyed", [&] { scene().Destroy(*at["B1"]); }},
      {"an object built where a destroyed one was", [&] { make("E", "B2"); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    rt.Frame(kFrame);  // the change takes effect; destroyed ones are freed at its end
    j.clear();
    // The compared frame makes no change itself, so it shows whether the lists were brought up to
    // date by the one before.
    rt.Frame(kFrame);
    EXPECT_EQ(Only(j, "frame"), expected());
  }
}

TEST_F(SceneTest, DeactivatingAParentSilencesChildrenAndReactivatingResumes) {
  SceneObject& parent = scene().CreateObject("P");
  SceneObject& child = scene().CreateObject("C", &parent.transform());
  AddProbe(child, j, "c");
  rt.Frame(kFrame);
  j.clear();
  parent.SetActive(false);
  // The child's own flag is untouched; only the state that takes its ancestors into account
  // changes. That is why reactivating the parent alone is enough.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  rt.Frame(kFrame);
  // The whole journal is compared, so this also shows that no step, frame or late hook reached the
  // child.
  EXPECT_EQ(j, Journal{"c:disable"});
  j.clear();
  parent.SetActive(true);
  rt.Frame(kFrame);
  // The third frame brings game time to 0.05 s, past the second step at 0.04 s, so a step follows
  // the enable. Start already ran in the first frame.
  EXPECT_EQ(Journal(j.begin(), j.begin() + 2), (Journal{"c:enable", "c:step"})) << "start runs only once";
}

TEST_F(SceneTest, DisabledComponentGetsNoCallbacksAndStartWaitsForEnable) {
  SceneObject& o = scene().CreateObject("X");
  Probe& p = AddProbe(o, j, "p");
  // The probe was live when AddProbe returned, so it has had create and enable; start is still
  // owed because no frame has run.
  p.SetEnabled(false);
  rt.Frame(kFrame);
  EXPECT_EQ(j, (Journal{"p:create", "p:enable", "p:disable"}));
  j.clear();
  p.SetEnabled(true);
  rt.Frame(kFrame);
  // Two frames make 0.033 s, so the first 0.02 s step falls in this one. Steps come before frame
  // callbacks, so start must run ahead of the step, not just ahead of the frame hook.
  EXPECT_EQ(Journal(j.begin(), j.begin() + 3), (Journal{"p:enable", "p:start", "p:step"}))
      << "start comes before the first callback of any kind";
}

// ---- Queries ----

TEST_F(SceneTest, GetComponentMatchesBaseClassesAndInterfaces) {
  SceneObject& o = scene().CreateObject("Car");
  Car& car = o.AddComponent<Car>();
  EXPECT_EQ(o.GetComponent<Vehicle>(), &car);
  ASSERT_NE(o.GetComponent<IDriver>(), nullptr);
  EXPECT_FLOAT_EQ(o.GetComponent<IDriver>()->Throttle(), 0.5f);
  EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
  // The component converts to its interface base here, yet the ref still has to notice when the
  // component is destroyed.
  Ref<IDriver> driver = &car;
  scene().Destroy(car);
  EXPECT_FALSE(driver) << "interface refs follow their component's life";
}

TEST_F(SceneTest, ParentAndChildrenQueriesFollowTheirOrder) {
  // The tree is Root with children A and B, and A1 under A. A itself has no vehicle, so searches
  // from it must go up or down.
  SceneObject& root = scene().CreateObject("Root");
  SceneObject& a = scene().CreateObject("A", &root.transform());
  SceneObject& a1 = scene().CreateObject("A1", &a.transform());
  SceneObject& b = scene().CreateObject("B", &root.transform());
  Vehicle& vRoot = root.AddComponent<Vehicle>();
  Vehicle& vA1 = a1.AddComponent<Vehicle>();
  Vehicle& vB = b.AddComponent<Vehicle>();

  EXPECT_EQ(a1.GetComponentInParent<Vehicle>(), &vA1) << "self first";
  EXPECT_EQ(a.GetComponentInParent<Vehicle>(), &vRoot);
  // Hierarchy order, not nearest first: A1 is deeper than B but comes before it, because A's whole
  // subtree is walked first.
  EXPECT_EQ(root.GetComponentsInChildren<Vehicle>(), (std::vector<Vehicle*>{&vRoot, &vA1, &vB}));
  EXPECT_EQ(a.GetComponentInChildren<Vehicle>(), &vA1);

  // This hides A1 as well, although its own flag is still set, so the default queries lose its
  // vehicle.
  a.SetActive(false);
  EXPECT_EQ(root.GetComponentsInChildren<Vehicle>(), (std::vector<Vehicle*>{&vRoot, &vB}));
  EXPECT_EQ(root.GetComponentsInChildren<Vehicle>(true).size(), 3u);
  EXPECT_EQ(a1.GetComponentInParent<Vehicle>(), &vRoot) << "inactive self and parent are skipped";
  // Passing true counts inactive objects again; the results run from the object itself upwards.
  EXPECT_EQ(a1.GetComponentsInParent<Vehicle>(true), (std::vector<Vehicle*>{&vA1, &vRoot}));
}

TEST_F(SceneTest, SceneQueriesByTypeTagAndName) {
  SceneObject& a = scene().CreateObject("Player");
  a.SetTag("Player");
  SceneObject& b = scene().CreateObject("Hidden");
  b.SetTag("Player");
  a.AddComponent<Car>();
  b.AddComponent<Car>();
  // Both objects share the tag and the component type, so from here on only activity tells them
  // apart in the queries.
  b.SetActive(false);
  EXPECT_EQ(scene().FindAll<Car>().size(), 1u);
  EXPECT_EQ(scene().FindAll<Car>(true).size(), 2u);
  // Searching by interface must reach the same instance from the scene as from its object.
  EXPECT_EQ(scene().FindFirst<IDriver>(), a.GetComponent<IDriver>());
  EXPECT_EQ(scene().FindWithTag("Player"), &a);
  EXPECT_EQ(scene().FindAllWithTag("Player").size(), 1u);
  EXPECT_EQ(scene().FindByName("Hidden"), nullptr) << "name search sees active objects only";
  EXPECT_EQ(scene().FindByName("Player"), &a);
}

TEST_F(SceneTest, LayersOutsideTheThirtyTwoAreRefused) {
  LogCapture cap;
  SceneObject& o = scene().CreateObject("X");
  // 31 is the highest valid layer. The two refused calls log one error each and leave it in place.
  o.SetLayer(31);
  o.SetLayer(32);
  o.SetLayer(-1);
  EXPECT_EQ(o.layer(), 31);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

// ---- Scene loads and survivors ----

TEST_F(SceneTest, SceneLoadDestroysTheOldSceneButKeepsSurvivors) {
  rt.scenes().Add(0, "Boot", [this](Scene& s) {
    SceneObject& ads = s.CreateObject("Ads");
    Probe& p = ads.AddComponent<Probe>();
    p.journal = &j;
    p.label = "ads";
    // Marked during the build, so the object and its probe are carried over when the next scene is
    // loaded.
    rt.KeepAcrossLoads(ads);
    s.CreateObject("Logo");
  });
  rt.scenes().Add(1, "Main menu sahnesi", [](Scene& s) { s.CreateObject("Menu"); });
  struct Loader : Component {
    // Points to a local of the test, because the loader is destroyed with its scene before the
    // result is read.
    bool* logoSeenAfterRequest = nullptr;
    void OnFrame() override {
      runtime().LoadScene(1);
      *logoSeenAfterRequest = runtime().FindByName("Logo") != nullptr;
    }
  };
  // Outside a frame, so Boot is already the active scene when the loader object is added to it
  // below.
  ASSERT_TRUE(rt.LoadScene(0));
  bool logoSeen = false;
  rt.activeScene().CreateObject("Loader").AddComponent<Loader>().logoSeenAfterRequest = &logoSeen;
  rt.Frame(kFrame);
  EXPECT_TRUE(logoSeen) << "a load asked for inside a frame waits for its end";
  EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi");
  EXPECT_EQ(rt.FindByName("Logo"), nullptr);
  EXPECT_NE(rt.FindByName("Ads"), nullptr);
  // The probe's journal pointer is valid until the runtime goes, so a destroyed survivor would
  // have left an entry here.
  EXPECT_TRUE(Only(j, "destroy").empty());
  rt.Frame(kFrame);
  // One frame entry from the frame that asked for the load and one from the frame after it.
  EXPECT_EQ(Only(j, "frame").size(), 2u) << "the survivor keeps getting frames";
}

TEST_F(SceneTest, UnknownSceneLogsAndKeepsTheCurrentOne) {
  LogCapture cap;
  rt.scenes().Add(0, "Boot", [](Scene& s) { s.CreateObject("Logo"); });
  rt.LoadScene(0);
  EXPECT_FALSE(rt.LoadScene("NoSuchScene"));
  EXPECT_FALSE(rt.LoadScene(7));
  // A frame is run to show that the refused requests, one by name and one by index, left no load
  // waiting for its end.
  rt.Frame(kFrame);
  EXPECT_EQ(rt.activeScene().name(), "Boot");
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

}  // namespace
}  // namespace engine
