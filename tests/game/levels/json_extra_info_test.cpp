/*
 * Checks JSONExtraInfo, which keeps pairs of id and text and turns the text into a number when
 * asked. The tests cover ids that are missing or repeated, text that does not fit the asked type,
 * and a component without pairs. The last one repeats number queries under a locale with a decimal
 * comma, which must not change the answers.
 */
#include "game/levels/json_extra_info.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace game {
namespace {

// Puts the process into a comma-decimal locale for the test's length: the C locale from the
// system's German one when it is installed, the C++ global locale always.
class CommaLocale {
 public:
  // Setting the global C++ locale returns the previous one, which cpp_ keeps for the destructor.
  // The new locale owns the Comma facet and deletes it.
  CommaLocale() : cpp_(std::locale::global(std::locale(std::locale::classic(), new Comma))) {
    const char* before = std::setlocale(LC_ALL, nullptr);
    // The name is copied because later setlocale calls may overwrite the text behind the pointer.
    c_ = before ? before : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_ALL, name)) {
        german_ = true;
        break;
      }
  }
  // Both locales apply to the whole process, so without this later tests would run with the comma
  // too.
  ~CommaLocale() {
    std::setlocale(LC_ALL, c_.c_str());
    std::locale::global(cpp_);
  }
  // False when no German locale could be set; the test then still runs under the changed C++
  // locale.
  bool german() const { return german_; }

 private:
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  std::locale cpp_;
  std::string c_;
  bool german_ = false;
};

class JSONExtraInfoTest : public ::testing::Test {
 protected:
  JSONExtraInfo& Info(std::vector<LevelJSONExtraInfo> pairs) {
    JSONExtraInfo& info = rt_.activeScene().CreateObject("Holder").AddComponent<JSONExtraInfo>();
    info.InitExtraInfo(pairs);
    return info;
  }
  engine::Runtime rt_;
};

TEST_F(JSONExtraInfoTest, TypedQueries) {
  JSONExtraInfo& info = Info({{"count", "12"}, {"speed", "7.25"}, {"name", "abc"}, {"count", "99"}, {"neg", "-3"}});
  struct Case {
    const char* id;
    std::optional<int> asInt;
    std::optional<float> asFloat;
  };
  // The whole text has to fit the type: 7.25 gives no int rather than 7, while 12 also reads as a
  // float.
  for (const Case& c : {Case{"count", 12, 12.0f},
                        {"speed", std::nullopt, 7.25f},
                        {"name", std::nullopt, std::nullopt},
                        {"neg", -3, -3.0f},
                        {"missing", std::nullopt, std::nullopt}}) {
    EXPECT_EQ(info.GetInt(c.id), c.asInt) << c.id;
    EXPECT_EQ(info.GetFloat(c.id), c.asFloat) << c.id;
    EXPECT_EQ(info.GetDouble(c.id).has_value(), c.asFloat.has_value()) << c.id;
  }
  EXPECT_EQ(info.GetString("name"), "abc");
  EXPECT_EQ(info.GetString("missing"), std::nullopt);
  EXPECT_EQ(info.GetExtraInfo("count")->val, "12") << "the first pair of an id answers";
  // The second count pair is kept in the list, although queries by id do not reach it.
  EXPECT_EQ(info.GetAllExtraInfo().size(), 5u);
}

TEST_F(JSONExtraInfoTest, NothingStoredAnswersNone) {
  // InitExtraInfo is not called here, so the queries run on a component that was never filled.
  JSONExtraInfo& info = rt_.activeScene().CreateObject("Empty").AddComponent<JSONExtraInfo>();
  EXPECT_TRUE(info.GetAllExtraInfo().empty());
  EXPECT_EQ(info.GetInt("x"), std::nullopt);
  EXPECT_EQ(info.GetString("x"), std::nullopt);
}

// Files are written with a point whatever the author's locale, so they are read that way too.
TEST_F(JSONExtraInfoTest, NumbersReadTheSameUnderACommaLocale) {
  JSONExtraInfo& info = Info({{"playerSpeed", "1.5"}, {"comma", "1,5"}, {"big", "1.25e3"}});
  // Created before the first query, so each number below is read with the comma locale in force.
  CommaLocale comma;
  EXPECT_EQ(info.GetFloat("playerSpeed"), 1.5f) << (comma.german() ? "de_DE" : "C++ locale only");
  EXPECT_EQ(info.GetDouble("playerSpeed"), 1.5);
  // The text is refused as a whole; reading stops short at neither 1 nor 1.5.
  EXPECT_EQ(info.GetFloat("comma"), std::nullopt);
  EXPECT_EQ(info.GetDouble("big"), 1250.0);
}

}  // namespace
}  // namespace game
