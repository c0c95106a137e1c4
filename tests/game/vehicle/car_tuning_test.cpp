/*
 * Checks how the text of a car description becomes a car, and how a parsed car's weight rests on
 * its wheels. The helpers build the JSON of a small valid car, and cases spoil one thing in it or
 * bring their own text. A problem that leaves no usable car must give an empty result and one
 * error, while a problem in a single optional field costs one warning and the car still loads.
 * Each parse gets its own log capture, so the counts belong to that case alone.
 */
#include "game/vehicle/car_tuning.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

namespace game {
namespace {

// A minimal good car; `mass` and `first` (the first wheel) are spliced in, `extra` adds top-level fields.
std::string Car(const std::string& mass = "600",
                const std::string& first = R"({"name": "A", "position": [0, 0.3, -1]})",
                const std::string& extra = "") {
  // The brace that closes a wheel is already in `w`, so the text before it only opens the object
  // and names the wheel. W1 and W2 stay valid in every car built here, which leaves index 0 as the
  // wheel a case can change.
  const std::string w = R"("position": [0, 0.3, 1], "drive": true})";
  return R"({"name": "T", "mass": )" + mass + R"(, "gearbox": {"gearsRatio": [3], "mainRatio": 4},
      "engine": {"motorTorqueFromRpmCurve": [{"time": 0, "value": 1}]},
      "wheels": [)" +
         first + R"(, {"name": "W1", )" + w + R"(, {"name": "W2", )" + w + "]" + extra + "}";
}

// The minimal car with one more field in its engine block.
std::string WithEngineField(const std::string& field) {
  // The field goes right behind the opening brace of the block, and the added comma joins it to
  // the curve that follows. The search relies on `Car` spelling the block exactly like this.
  std::string text = Car();
  const std::string block = R"("engine": {)";
  return text.insert(text.find(block) + block.size(), field + ", ");
}

// `fields` must hold at least one field, because an empty string would leave a comma before the
// closing brace, which is not valid JSON.
std::string FirstWheel(const std::string& fields) {
  return R"({"name": "A", "position": [0, 0.3, -1], )" + fields + "}";
}

// Exactly one error is expected even where a text also lacks its engine or wheels, so only the
// first problem found is reported. Changing the order of the checks in the parser can change which
// message a case gets.
TEST(CarTuning, ACarThatCannotDriveIsRefusedWithOneLineNamingTheFileAndTheField) {
  struct Case {
    std::string text;
    const char* fragment;
  };
  // Builds `1,1,...,1`: 40010 commas, with every even position turned into a digit and the last
  // comma dropped, make 20005 gears. A ratio of 1 is within range, so only the number of gears is
  // refused.
  std::string gears(20005 * 2, ',');
  for (size_t i = 0; i < gears.size(); i += 2) gears[i] = '1';
  gears.pop_back();
  // The cut text keeps 40 bytes, so the reader runs out at byte 41. In the bottoming-out case the
  // car weighs 1000 * 9.81 = 9810 N, and even a tenth of that on a spring of 100 would compress it
  // by 9.81. 1e309 exceeds the largest double, about 1.8e308, while 1e9 and 1e12 can be read and
  // are refused by a range check.
  const Case cases[] = {
      {Car().substr(0, 40), "malformed at byte 41"},  // cut short: the reader names the position
      {R"({"mass": 1000})", "'name' is missing"},
      {Car("-5"), "'mass' = -5 must be above 0 kg"},
      {Car("1e9"), "'mass' = 1e+09 must be above 0 kg and at most 100 t"},
      {R"({"name": "T", "gearbox": {"gearsRatio": [3], "mainRatio": 4},
          "engine": {"motorTorqueFromRpmCurve": [{"time": 0, "value": 1}]}, "wheels": []})",
       "'wheels' has 0 wheels"},
      {Car("1000", FirstWheel(R"("spring": 100)")), "'wheels[0]' bottoms out at rest"},
      {Car("600", FirstWheel(R"("spring": 2.4e16)")), "'wheels[0].spring' = 2.4e+16 must be above 0 and at most"},
      {Car("600", FirstWheel(R"("antiRollPartner": "Z")")), "'wheels[0].antiRollPartner' = Z names no other wheel"},
      {Car("600", R"({"name": "W1", "position": [0, 0.3, -1]})"), "'wheels[1].name' = W1 is used twice"},
      {Car("600", FirstWheel(R"("radius": -0.3)")), "'wheels[0].radius' = -0.3 must be above 0"},
      {Car("600", FirstWheel(R"("forwardFriction": {"extremumSlip": 2, "asymptoteSlip": 1})")),
       "'wheels[0].forwardFriction' is not a valid friction curve"},
      {R"({"name": "T", "mass": 1000, "gearbox": {"gearsRatio": [3, -2], "mainRatio": 4}})",
       "'gearbox.gearsRatio[1]' = -2"},
      {R"({"name": "T", "mass": 1000, "gearbox": {"gearsRatio": [3, 1e6], "mainRatio": 4}})",
       "'gearbox.gearsRatio[1]' = 1e+06 must be above 0 and at most 50"},
      {R"({"name": "T", "mass": 1000, "gearbox": {"gearsRatio": [)" + gears + R"(], "mainRatio": 4}})",
       "'gearbox.gearsRatio' has 20005 gears; at most 20"},
      {R"({"name": "T", "mass": 1000, "gearbox": {"gearsRatio": [3], "mainRatio": 4},
          "engine": {"motorTorqueFromRpmCurve": [{"time": 0, "value": 1}, {"time": 4, "value": 1e12}]}})",
       "'engine.motorTorqueFromRpmCurve' has the value 1e+12 at 4"},
      {R"({"name": "T", "mass": 1e309})", "malformed"},  // past a double: the parser stops, nothing aborts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    engine::LogCapture cap;
    EXPECT_FALSE(ParseCarTuning(c.text, "cars/car.json"));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1) << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, c.fragment))
        << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "car tuning cars/car.json: "));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "the car is not registered"));
  }
}

TEST(CarTuning, AMisspeltMistypedOrAbsurdFieldCostsOnlyThatField) {
  // The lambdas in the table capture these two by reference. Comparing with them instead of with
  // literals keeps the test right when a default is changed.
  const CarTuning defaults;
  const WheelTuning wheel;
  struct Case {
    std::string text;
    const char* fragment;
    // Not every case looks for a default: `mas` expects the mass of 600 given later in the text,
    // and the repeated name expects the first one, T.
    std::function<bool(const CarTuning&)> keptDefault;
  };
  // Each text holds a single oddity, since exactly one warning is allowed. Cases about a top-level
  // field pass the valid wheel field `radius` only to reach the third parameter of `Car`.
  const Case cases[] = {
      {WithEngineField(R"("maxMotorTorqe": 400)"), "'engine.maxMotorTorqe' is not a known field",
       [&](const CarTuning& t) { return t.Engine.MaxMotorTorque == defaults.Engine.MaxMotorTorque; }},
      {R"({"mas": 1500, )" + Car().substr(1), "'mas' is not a known field",
       [&](const CarTuning& t) { return t.Mass == 600.0f; }},
      {Car("600", FirstWheel("\"radius\": 0.3"), R"(, "aeroDrag": "low")"),
       "'aeroDrag' should be a number, found a string",
       [&](const CarTuning& t) { return t.AeroDrag == defaults.AeroDrag; }},
      {Car("600", FirstWheel(R"("antiRollBar": 2147483648)")), "'wheels[0].antiRollBar' = 2147483648 is outside 0..100",
       [&](const CarTuning& t) { return t.Wheels[0].AntiRollBar == wheel.AntiRollBar; }},
      {Car("600", FirstWheel(R"("width": -0.2)")), "'wheels[0].width' = -0.2 is outside",
       [&](const CarTuning& t) { return t.Wheels[0].Width == wheel.Width; }},
      {Car("600", FirstWheel(R"("sidewaysFriction": {"asymptoteValue": 1e30})")),
       "'wheels[0].sidewaysFriction.asymptoteValue' = 1e+30 is outside 0..10",
       [&](const CarTuning& t) {
         return t.Wheels[0].SidewaysFriction.asymptoteValue == wheel.SidewaysFriction.asymptoteValue;
       }},
      {Car("600", FirstWheel(R"("drive": "yes")")), "'wheels[0].drive' should be a boolean, found a string",
       [&](const CarTuning& t) { return !t.Wheels[0].Drive; }},
      {Car("600", FirstWheel("\"radius\": 0.3"), R"(, "centerOfMass": [0, 3e38, 0])"),
       "'centerOfMass[1]' = 3e+38 is outside -50..50",
       [&](const CarTuning& t) { return t.CenterOfMass == defaults.CenterOfMass; }},
      {Car("600", FirstWheel("\"radius\": 0.3"), R"(, "centerOfMass": [0, -1])"),
       "'centerOfMass' should be three numbers",
       [&](const CarTuning& t) { return t.CenterOfMass == defaults.CenterOfMass; }},
      {Car("600", FirstWheel("\"radius\": 0.3"), R"(, "body": {"length": -4})"), "'body.length' = -4 is outside",
       [&](const CarTuning& t) { return t.Body.Length == defaults.Body.Length; }},
      {Car("600", FirstWheel("\"radius\": 0.3"), R"(, "name": "Dup")"), "'name' appears twice; the first is used",
       [&](const CarTuning& t) { return t.Name == "T"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    engine::LogCapture cap;
    const std::optional<CarTuning> t = ParseCarTuning(c.text, "cars/car.json");
    // Fatal, because `*t` is read next; a failure here also skips the remaining cases.
    ASSERT_TRUE(t) << "the car still loads: " << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
    EXPECT_TRUE(c.keptDefault(*t));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
    ASSERT_EQ(cap.Count(engine::LogLevel::Warning), 1)
        << ::testing::PrintToString(cap.Texts(engine::LogLevel::Warning));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "car tuning cars/car.json: "));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, c.fragment))
        << ::testing::PrintToString(cap.Texts(engine::LogLevel::Warning));
  }
}

// Whatever the bytes, reading ends in a car or in one error naming the file; nothing crashes.
TEST(CarTuning, BrokenFilesNeverCrashAndEachSaysSoOnce) {
  const std::string good = Car();
  struct Case {
    const char* what;
    std::string text;
    bool loads;
  };
  // The NUL bytes land after 20 characters, between the key `mass` and its colon, and are built
  // with a count because a plain literal would end at the first one. The nested brackets are
  // balanced, so the reader is strained by their depth and not by a missing end.
  const Case cases[] = {
      {"empty", "", false},
      {"truncated", good.substr(0, good.size() / 2), false},
      {"a byte-order mark", "\xEF\xBB\xBF" + good, true},
      {"NUL bytes", good.substr(0, 20) + std::string(3, '\0') + good.substr(20), false},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), false},
      {"deep nesting in a field", R"({"name": "T", "sound": )" + std::string(5000, '[') + std::string(5000, ']') + "}",
       false},
      {"1e309", R"({"name": "T", "mass": 1e309})", false},
      {"not UTF-8", R"({"name": "\xFF\xFE"})", false},
      {"a syntax error", R"({"mass": 1500,,})", false},
      {"a list", "[1, 2]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture cap;
    EXPECT_EQ(ParseCarTuning(c.text, "cars/broken.json").has_value(), c.loads);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), c.loads ? 0 : 1)
        << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
    if (!c.loads) {
      EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "cars/broken.json"));
    }
  }
}

// With axles at z = 1.5 and -1.5 and the centre of mass at 0.5, the front carries (0.5 + 1.5) / 3
// of 9810 N. That makes 3270 N for each front wheel and 1635 N for each rear one.
TEST(CarTuning, RestCompressionSplitsTheWeightByTheCentreOfMass) {
  CarTuning t;
  t.Mass = 1000.0f;
  t.CenterOfMass = {0, 0.5f, 0.5f};
  WheelTuning front, rear;
  front.Position = {0, 0.3f, 1.5f};
  rear.Position = {0, 0.3f, -1.5f};
  t.Wheels = {front, front, rear, rear};
  // Lever rule: 2/3 of the weight on the front axle, shared by its two wheels.
  EXPECT_NEAR(t.WheelLoad(t.Wheels[0]), 1000.0f * 9.81f / 3.0f, 0.5f);
  EXPECT_NEAR(t.WheelLoad(t.Wheels[2]), 1000.0f * 9.81f / 6.0f, 0.5f);
  // The compression at rest is the target position's part of the travel plus load / spring.
  // `front` can stand in for `t.Wheels[0]`, which is a copy of it.
  EXPECT_NEAR(t.RestCompression(t.Wheels[0]),
              front.TargetPosition * front.SuspensionDistance + 1000.0f * 9.81f / 3.0f / front.Spring, 1e-5f);
}

}  // namespace
}  // namespace game
