/*
 * Runs small records through the JSON writer and reader and checks the exact text, the values that
 * come back and what is logged. A Describe overload lists a record's fields once against a
 * JsonArchive, and ToJson and FromJson work from that list, so its order is the order of the keys
 * written. FromJson logs the problems it meets, while ReadJson hands them back as a list beside
 * the value. LogCapture objects live for one case or block so that counts start from zero there.
 * The last tests go through real files in a temporary folder.
 */
#include "engine/json/json_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

// Shaped like the level builder's records: string arrays that may be missing, a recursive child
// array, and key/value extras.
struct Extra {
  std::string id;
  std::string val;
  bool operator==(const Extra&) const = default;
};
// The record comes in by non-const reference because reading fills it through the same Field calls
// that list it for writing.
void Describe(JsonArchive& a, Extra& e) {
  a.Field("id", e.id);
  a.Field("val", e.val);
}

// The two kinds of array differ on purpose in the tests: an optional vector without a value is
// left out of the text, while a plain empty vector is written as []. Holding vectors of Item
// inside Item works because std::vector accepts an incomplete element type.
struct Item {
  std::optional<std::vector<std::string>> pos;
  std::string n;
  // These initial values are what a reader sees when a key is missing or has the wrong type.
  int id = 0;
  float w = 0;
  bool on = false;
  std::optional<std::vector<Item>> c;
  std::vector<Extra> ex;
  // Compares recursively through c, and compares w exactly, so a round trip has to return the same
  // float and not a near one.
  bool operator==(const Item&) const = default;
};
void Describe(JsonArchive& a, Item& it) {
  a.Field("pos", it.pos);
  a.Field("n", it.n);
  a.Field("id", it.id);
  a.Field("w", it.w);
  a.Field("on", it.on);
  a.Field("c", it.c);
  a.Field("ex", it.ex);
}

// Every supported scalar, for the number and type tests.
struct Scalars {
  // Mostly non-zero starting values, so a field that was left alone can be told from one that was
  // read as zero.
  int i = -1;
  long long big = -1;
  unsigned u = 1;
  float f = -1;
  double d = -1;
  bool b = false;
  std::string s = "default";
};
void Describe(JsonArchive& a, Scalars& v) {
  a.Field("i", v.i);
  a.Field("big", v.big);
  a.Field("u", v.u);
  a.Field("f", v.f);
  a.Field("d", v.d);
  a.Field("b", v.b);
  a.Field("s", v.s);
}

// Numbers with ranges, for the issue tests.
struct RangedRecord {
  // The default lies inside the range; an out-of-range number leaves it at 0.5.
  float unit = 0.5f;       // 0..1
  std::vector<int> small;  // each 0..9
};
void Describe(JsonArchive& a, RangedRecord& r) {
  a.Field("unit", r.unit, {0, 1});
  // On an array the range applies to the elements, and an issue names the index, as in 'small[1]'.
  a.Field("small", r.small, {0, 9});
}

// Leaves pos and c without a value, so neither key shows up in the text unless a test sets it.
Item Leaf(std::string name, int id) {
  Item it;
  it.n = std::move(name);
  it.id = id;
  return it;
}

TEST(JsonRecord, WritesCompactTextInDescribedOrder) {
  Item it = Leaf("Building", 7);
  it.pos = std::vector<std::string>{"0.0", "0.5", "12.0"};
  // 0.1f is not exactly 0.1; widened to double it would print as 0.10000000149011612. The expected
  // text holds the shortest form that gives the same float back.
  it.w = 0.1f;
  it.on = true;
  it.c = std::vector<Item>{};
  it.ex = {{"theme", "1"}};
  EXPECT_EQ(
      ToJson(it),
      R"({"pos":["0.0","0.5","12.0"],"n":"Building","id":7,"w":0.1,"on":true,"c":[],"ex":[{"id":"theme","val":"1"}]})");
}

TEST(JsonRecord, NestedRecursiveRecordRoundTrips) {
  Item root = Leaf("Root", 1);
  root.c = std::vector<Item>{Leaf("A", 2), Leaf("B", 3)};
  // Points into the vector held by root.c, so root.c must not grow or be reassigned while b is in
  // use.
  Item& b = (*root.c)[1];
  b.c = std::vector<Item>{Leaf("B1", 4)};
  (*b.c)[0].c = std::vector<Item>{Leaf("B1a", 5)};
  (*b.c)[0].ex = {{"speed", "12.5"}, {"lane", "2"}};
  b.pos = std::vector<std::string>{"-3.5", "0.0", "1.25"};
  b.w = 2.75f;

  LogCapture cap;
  std::string text = ToJson(root);
  std::optional<Item> back = FromJson<Item>(text);
  // ASSERT rather than EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, root);
  // Comparing the text again catches what == cannot see, such as 0.0 against -0.0.
  EXPECT_EQ(ToJson(*back), text);
  EXPECT_TRUE(cap.Lines().empty());
}

TEST(JsonRecord, MissingArrayIsNotAnEmptyArray) {
  // Writing: nothing is left out, an empty one is [].
  Item missing = Leaf("x", 0);
  Item empty = Leaf("x", 0);
  empty.c = std::vector<Item>{};
  empty.pos = std::vector<std::string>{};
  EXPECT_EQ(ToJson(missing), R"({"n":"x","id":0,"w":0,"on":false,"ex":[]})");
  EXPECT_EQ(ToJson(empty), R"({"pos":[],"n":"x","id":0,"w":0,"on":false,"c":[],"ex":[]})");

  // Reading: the same distinction back; null counts as missing.
  struct Case {
    const char* text;
    // Whether c should hold a vector at all; when it does, that vector must be empty.
    bool hasC;
  };
  const Case cases[] = {
      {R"({"n":"x"})", false},
      {R"({"n":"x","c":null})", false},
      {R"({"n":"x","c":[]})", true},
  };
  for (const Case& k : cases) {
    std::optional<Item> it = FromJson<Item>(k.text);
    ASSERT_TRUE(it.has_value()) << k.text;
    EXPECT_EQ(it->c.has_value(), k.hasC) << k.text;
    if (it->c) {
      EXPECT_TRUE(it->c->empty()) << k.text;
    }
  }
}

TEST(JsonRecord, UnknownKeysAreReportedAndMissingKeysKeepDefaults) {
  LogCapture cap;
  std::optional<Scalars> v =
      FromJson<Scalars>(R"({"zzz":[1,{"deep":true}],"i":5,"other":{"i":99},"s":"set","nested":null})");
  ASSERT_TRUE(v.has_value());
  // The 99 sits inside the unknown 'other', so it must not reach the field of the same name at the
  // top.
  EXPECT_EQ(v->i, 5);
  EXPECT_EQ(v->s, "set");
  // big and f do not occur in the text and stay at their -1.
  EXPECT_EQ(v->big, -1);
  EXPECT_EQ(v->f, -1.0f);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 3) << "one per unknown key, none for what is inside them";
  for (const char* key :
       {"'zzz' is not a known field", "'other' is not a known field", "'nested' is not a known field"})
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, key)) << key;
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST(JsonRecord, ReadJsonGivesTheIssuesWithTheirPathsAndLogsNothing) {
  struct Case {
    const char* text;
    // Compared as a whole list, so an extra issue or a different order fails as well.
    std::vector<std::string> issues;  // JsonIssue::Text() of each, in order
    float unit;                       // as read
  };
  // -1e300 and 1e39 do not fit a float, yet they are reported against the range with the value as
  // written, not as a wrong type. With a repeated key the first value, 0.1, stays and the second
  // only adds an issue.
  const Case cases[] = {
      {R"({"unit":0.25,"small":[1,2]})", {}, 0.25f},
      {R"({"unit":2})", {"'unit' = 2 is outside 0..1"}, 0.5f},
      {R"({"unit":-1e300})", {"'unit' = -1e+300 is outside 0..1"}, 0.5f},
      {R"({"unit":1e39})", {"'unit' = 1e+39 is outside 0..1"}, 0.5f},
      {R"({"small":[1,20,3]})", {"'small[1]' = 20 is outside 0..9"}, 0.5f},
      {R"({"unit":"x","unti":1})", {"'unit' should be a number, found a string", "'unti' is not a known field"}, 0.5f},
      {R"({"unit":0.1,"unit":0.9})", {"'unit' appears twice; the first is used"}, 0.1f},
  };
  for (const Case& c : cases) {
    LogCapture cap;
    JsonRead<RangedRecord> read = ReadJson<RangedRecord>(c.text);
    // Issues do not make the read fail: a value comes back in all of these cases, with defaults
    // where a field was refused.
    ASSERT_TRUE(read.value) << c.text;
    std::vector<std::string> texts;
    for (const JsonIssue& issue : read.issues) texts.push_back(issue.Text());
    EXPECT_EQ(texts, c.issues) << c.text;
    EXPECT_EQ(read.value->unit, c.unit) << c.text;
    EXPECT_TRUE(cap.Lines().empty()) << c.text;
  }
  // The wrong kind at the top is different: there is no value, and the reason is in error instead
  // of the list.
  JsonRead<RangedRecord> bad = ReadJson<RangedRecord>("[1]");
  EXPECT_FALSE(bad.value);
  EXPECT_EQ(bad.error, "expected an object at the top level, found an array");
}

TEST(JsonRecord, KeysAreFoundInAnyOrder) {
  // Written in reverse of the described order, nested too.
  std::optional<Item> it = FromJson<Item>(
      R"({"ex":[{"val":"v","id":"k"}],"c":[{"id":2,"n":"child"}],"on":true,"w":1.5,"id":9,"n":"x","pos":["1"]})");
  ASSERT_TRUE(it.has_value());
  Item expected = Leaf("x", 9);
  expected.pos = std::vector<std::string>{"1"};
  expected.w = 1.5f;
  expected.on = true;
  // The child's text has just id and n, so it equals a plain Leaf: pos and c have no value and the
  // rest keep their defaults.
  expected.c = std::vector<Item>{Leaf("child", 2)};
  expected.ex = {{"k", "v"}};
  EXPECT_EQ(*it, expected);
}

TEST(JsonRecord, MalformedTextGivesNothingAndOneErrorWithPosition) {
  // The syntax is strict: trailing commas, single quotes and text after the closing brace fail
  // like input that stops too early.
  const char* cases[] = {
      "",
      "{",
      R"({"n":"x",})",
      R"({"n":})",
      R"({'n':"x"})",
      R"({"n":"x"} trailing)",
      R"({"c":[{"n":"a"},]})",
      R"({"n":"unterminated)",
  };
  for (const char* text : cases) {
    LogCapture cap;
    // The second argument names the source, and the error has to repeat it so that a bad file can
    // be found from the log.
    EXPECT_FALSE(FromJson<Item>(text, "Levels_1.json").has_value()) << text;
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << text;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Levels_1.json")) << text;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "at byte")) << text;
  }
  LogCapture cap;
  FromJson<Item>(R"({"n":"x",})");
  // The text is ten bytes long and the closing brace after the comma is the tenth, so the position
  // counts from 1.
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "at byte 10")) << cap.Texts(LogLevel::Error).front();
}

TEST(JsonRecord, WrongTypeKeepsTheDefaultAndWarnsWithThePath) {
  struct Case {
    const char* text;
    const char* path;
  };
  // 3000000000 is above the int maximum of 2147483647, and 2.5 has a fraction; both are refused
  // rather than cut to fit.
  const Case cases[] = {
      {R"({"i":"seven"})", "'i'"},    {R"({"i":2.5})", "'i'"},   {R"({"i":true})", "'i'"},
      {R"({"i":3000000000})", "'i'"},                                                       // out of range
      {R"({"u":-1})", "'u'"},         {R"({"f":"1.5"})", "'f'"}, {R"({"f":1e39})", "'f'"},  // past the float range
      {R"({"d":[1]})", "'d'"},        {R"({"b":1})", "'b'"},     {R"({"s":5})", "'s'"},
      {R"({"s":{"a":1}})", "'s'"},
  };
  for (const Case& k : cases) {
    LogCapture cap;
    std::optional<Scalars> v = FromJson<Scalars>(k.text);
    ASSERT_TRUE(v.has_value()) << k.text;
    // A fresh record to compare all but big against, so a bad value that landed in a neighbouring
    // field would show up too.
    Scalars defaults;
    EXPECT_EQ(v->i, defaults.i) << k.text;
    EXPECT_EQ(v->u, defaults.u) << k.text;
    EXPECT_EQ(v->f, defaults.f) << k.text;
    EXPECT_EQ(v->d, defaults.d) << k.text;
    EXPECT_EQ(v->b, defaults.b) << k.text;
    EXPECT_EQ(v->s, defaults.s) << k.text;
    // One warning per bad field, also for the object given to s: the key inside it adds none.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << k.text;
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, k.path)) << k.text;
    EXPECT_EQ(cap.Count(LogLevel::Error), 0) << k.text;
  }
}

TEST(JsonRecord, WrongTypeDeepInsideNamesTheFullPath) {
  LogCapture cap;
  std::optional<Item> it = FromJson<Item>(
      R"({"n":"root","c":[{"n":"a"},{"n":"b","c":[{"n":7,"id":3}]}],"pos":["1",2,"3"],"ex":{"id":"x"}})");
  ASSERT_TRUE(it.has_value());
  // Follows the path c[1].c[0]: the second child of the root, then that child's first child.
  const Item& deep = (*(*it->c)[1].c)[0];
  EXPECT_EQ(deep.n, "");                                          // kept its default
  EXPECT_EQ(deep.id, 3);                                          // the rest of the record still reads
  // The bad element keeps its slot as an empty string; dropping it would move "3" from index 2 to
  // index 1.
  EXPECT_EQ(*it->pos, (std::vector<std::string>{"1", "", "3"}));  // positions kept
  EXPECT_TRUE(it->ex.empty());
  EXPECT_EQ(cap.Count(LogLevel::Warning), 3);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'c[1].c[0].n' should be a string, found an integer"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'pos[1]'"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'ex' should be an array, found an object"));
}

TEST(JsonRecord, WrongKindAtTheTopIsAnError) {
  for (const char* text : {"[1,2]", "\"text\"", "42", "null"}) {
    LogCapture cap;
    EXPECT_FALSE(FromJson<Item>(text).has_value()) << text;
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << text;
  }
  // The kind expected at the top follows from the type asked for, so an array is right for a
  // vector.
  std::optional<std::vector<int>> list = FromJson<std::vector<int>>("[1,-2,3]");
  EXPECT_EQ(list, (std::vector<int>{1, -2, 3}));
}

TEST(JsonRecord, NumbersAreShortestAndRoundTripExactly) {
  struct Case {
    float f;
    const char* text;
  };
  // -0.0 keeps its decimal point because an integer zero has no sign to carry, whereas 1.0f is
  // written as plain 1.
  const Case cases[] = {
      {0.1f, "0.1"},
      {1.0f, "1"},
      {-3.5f, "-3.5"},
      {1e-7f, "1e-07"},
      {16777216.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-0.0f, "-0.0"},
  };
  for (const Case& k : cases) {
    Scalars v;
    v.f = k.f;
    std::string text = ToJson(v);
    // The comma after the number makes this match the whole value; without it "1" would also be
    // found at the start of 16777216. It is there because "d" follows "f".
    EXPECT_NE(text.find(std::string("\"f\":") + k.text + ","), std::string::npos) << text;
    std::optional<Scalars> back = FromJson<Scalars>(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Compares bits because -0.0 == 0.0 is true and would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back->f), std::bit_cast<std::uint32_t>(k.f)) << text;
  }

  Scalars v;
  v.i = std::numeric_limits<int>::min();
  // Far above 2^53, so this value would not survive being passed through a double.
  v.big = std::numeric_limits<long long>::max();
  v.u = std::numeric_limits<unsigned>::max();
  v.d = 0.1;
  EXPECT_EQ(ToJson(v),
            R"({"i":-2147483648,"big":9223372036854775807,"u":4294967295,"f":-1,"d":0.1,"b":false,"s":"default"})");
  std::optional<Scalars> back = FromJson<Scalars>(ToJson(v));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->i, v.i);
  EXPECT_EQ(back->big, v.big);
  EXPECT_EQ(back->u, v.u);
  EXPECT_EQ(back->d, 0.1);

  // A tool writing every number as a double still fills an integer field.
  EXPECT_EQ(FromJson<Scalars>(R"({"i":3.0})")->i, 3);
}

TEST(JsonRecord, NonFiniteFloatIsWrittenAsNullWithAWarning) {
  LogCapture cap;
  Scalars v;
  v.f = std::numeric_limits<float>::quiet_NaN();
  // JSON has no way to write NaN, so null takes its place and the text stays valid.
  EXPECT_NE(ToJson(v).find(R"("f":null,)"), std::string::npos);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'f'"));
}

TEST(JsonRecord, UnicodeAndEscapes) {
  Extra e{"Sıra Numaralı", "Ağaç 🌲 \"quoted\" back\\slash\nline\ttab\x01"};
  std::string text = ToJson(e);
  // Non-ASCII text stays readable; only quotes, backslashes and control characters are escaped.
  EXPECT_EQ(text, "{\"id\":\"Sıra Numaralı\",\"val\":\"Ağaç 🌲 \\\"quoted\\\" back\\\\slash\\nline\\ttab\\u0001\"}");
  EXPECT_EQ(FromJson<Extra>(text), e);

  // \u escapes, surrogate pairs included, read back as UTF-8.
  EXPECT_EQ(FromJson<Extra>(R"({"id":"\u0130stanbul \ud83c\udf32"})")->id, "İstanbul 🌲");

  // Bytes that are not UTF-8 would make an unreadable file: replaced, with a warning.
  LogCapture cap;
  // The literal is split because b is a hex digit and would otherwise be read as part of \xff. The
  // lone \xc3 starts a two-byte sequence that never continues.
  Extra bad{"ok", std::string("a\xff"
                              "b\xc3")};
  std::string badText = ToJson(bad);
  // EF BF BD is U+FFFD, the replacement character, in UTF-8; each bad byte becomes one of them.
  EXPECT_EQ(badText,
            "{\"id\":\"ok\",\"val\":\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"}");
  // One warning for the string, although two bytes in it were replaced.
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(FromJson<Extra>(badText).has_value());
}

class JsonFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture do not share a folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("crumple-json-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that never reached TearDown may have left; remove_all on a path that does
    // not exist is not an error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(JsonFileTest, SavesWithALineBreakAndLoadsBack) {
  Item it = Leaf("Building", 3);
  it.c = std::vector<Item>{Leaf("Door", 4)};
  std::filesystem::path file = dir_ / "Levels_1.json";
  ASSERT_TRUE(SaveJsonFile(file, it));
  // Binary mode, so that a platform which translates line ends cannot change the bytes being
  // compared.
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), ToJson(it) + "\n");
  EXPECT_EQ(LoadJsonFile<Item>(file), it);
  // No .tmp file may stay beside the saved one.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Levels_1.json.tmp"));
}

TEST_F(JsonFileTest, MissingFileOrFolderFailsWithOneError) {
  {
    LogCapture cap;
    EXPECT_FALSE(LoadJsonFile<Item>(dir_ / "nope.json").has_value());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "nope.json"));
  }
  {
    LogCapture cap;
    std::string error;
    // The parent folder is not created for the caller. The failure is reported twice, in the
    // string passed in and as one logged error.
    EXPECT_FALSE(SaveJsonFile(dir_ / "no-folder" / "x.json", Leaf("x", 1), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  }
}

}  // namespace
}  // namespace engine
