// Tests of the JSON reader, writer and visitor.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "JSONKeyHash.h"
#include "JSONStreams.h"
#include "QORHashCollisions.h"

// Bytes held, counted over the whole program.
#define QOR_ALLOCATION_COUNTER_DEFINE
#include "QORAllocationCounter.h"
// Byte comparisons, counted over the whole program.
#define QOR_COMPARISON_COUNTER_DEFINE
#include "QORComparisonCounter.h"

using JSON::JIStream;
using JSON::JOStream;
using JSON::JVisitor;

namespace {

JIStream Parsed(const char* text) {
  JIStream in;
  EXPECT_TRUE(in.Parse(text, true)) << text;
  return in;
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Keys of one length ("m000000", ...), so that every comparison of two of
// them reaches the bytes.
std::string Key(int i) {
  char key[16];
  std::snprintf(key, sizeof key, "m%06d", i);
  return key;
}

// Runs work on a thread whose stack holds stackBytes: work that recursed
// once per level of what it walks overflows it.
void OnSmallStack(size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace

TEST(JOStream, KeysComeOutInTheOrderAdded) {
  JOStream inner;
  inner.Add("z", 1);
  inner.Add("a", "x");
  JOStream out;
  out.Add("status_operation", "success");
  out.Add("bSkipVMUpdate", false);
  out.Add("count", 3);
  out.Add("ratio", 0.5);
  out.Add(QORUnicodeString("name"), QORUnicodeString("Pump \xC3\xA9"));
  out.Add("inner", inner);
  out.Add("texts", std::vector<QORUnicodeString>{"a", "b"});
  out.Add("ints", std::vector<int>{1, -2});
  out.Add("doubles", std::vector<double>{1.5});
  out.Add("flags", std::vector<bool>{true, false});
  out.Add("objects", std::vector<JOStream>{inner, JOStream()});
  out.AddNull("nothing");
  EXPECT_EQ(out.Stringify().str(),
            "{\"status_operation\":\"success\",\"bSkipVMUpdate\":false,\"count\":3,\"ratio\":0.5,"
            "\"name\":\"Pump \xC3\xA9\",\"inner\":{\"z\":1,\"a\":\"x\"},\"texts\":[\"a\",\"b\"],"
            "\"ints\":[1,-2],\"doubles\":[1.5],\"flags\":[true,false],"
            "\"objects\":[{\"z\":1,\"a\":\"x\"},{}],\"nothing\":null}");
}

TEST(JOStream, SecondAddOfAKeyKeepsLastValueInFirstPlace) {
  JOStream out;
  out.Add("a", 1);
  out.Add("b", 2);
  out.Add("a", "again");
  EXPECT_EQ(out.Stringify().str(), "{\"a\":\"again\",\"b\":2}");
}

TEST(JOStream, EmptyWriterAndOddArguments) {
  JOStream out;
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(out.Stringify().str(), "{}");
  out.Add(static_cast<const char*>(nullptr), 1);  // no key: nothing added
  out.Add("text", static_cast<const char*>(nullptr));
  out.Add("empty", std::vector<JOStream>{});
  EXPECT_FALSE(out.Empty());
  EXPECT_EQ(out.Stringify().str(), "{\"text\":\"\",\"empty\":[]}");
}

TEST(JOStream, InvalidUtf8IsReplacedNotThrown) {
  JOStream out;
  out.Add("bad", QORUnicodeString(std::string("a\xFF"
                                              "b")));
  EXPECT_EQ(out.Stringify().str(),
            "{\"bad\":\"a\xEF\xBF\xBD"
            "b\"}");
}

TEST(JOStream, CopiesAreIndependent) {
  JOStream a;
  a.Add("k", 1);
  JOStream b(a);
  b.Add("l", 2);
  JOStream c;
  c = b;
  c.Add("k", 9);
  EXPECT_EQ(a.Stringify().str(), "{\"k\":1}");
  EXPECT_EQ(b.Stringify().str(), "{\"k\":1,\"l\":2}");
  EXPECT_EQ(c.Stringify().str(), "{\"k\":9,\"l\":2}");
}

TEST(JOStream, WritesBackAReadersObject) {
  const JIStream in = Parsed("{\"b\":1,\"a\":[true],\"c\":{\"y\":null,\"x\":\"t\"}}");
  JOStream out(in);
  out.Add("d", 2.25);
  // An independent parser sees the same members in the same order.
  const auto parsed = nlohmann::ordered_json::parse(out.Stringify().str());
  std::vector<std::string> keys;
  for (const auto& item : parsed.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_EQ(parsed["c"].dump(), "{\"y\":null,\"x\":\"t\"}");
  EXPECT_EQ(in.Stringify().str(), "{\"b\":1,\"a\":[true],\"c\":{\"y\":null,\"x\":\"t\"}}");
}

TEST(JIStream, ParseRefusesMalformedAndNonObjectText) {
  const char* cases[] = {
      "",     "{",           "{\"a\":}", "{\"a\":1,}",  "[1,2]", "\"text\"",        "42",
      "null", "{\"a\":1} x", "{'a':1}",  "{\"a\":tru}", "{a:1}", "{\"a\":\"\\q\"}", "/*c*/{}",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    JIStream in;
    ASSERT_TRUE(in.Parse("{\"old\":1}", true));
    EXPECT_FALSE(in.Parse(text, true));
    EXPECT_TRUE(in.Empty());  // nothing of the earlier object is left
    EXPECT_FALSE(in.Exist("old"));
  }
}

TEST(JIStream, NonStrictParseAcceptsComments) {
  JIStream in;
  EXPECT_TRUE(in.Parse("/* head */ {\"a\": 1 // one\n}", false));
  EXPECT_EQ(in.ReadInteger("a"), 1);
}

TEST(JIStream, NestingBeyondTheLimitIsRefused) {
  JIStream in;
  const std::string atLimit = "{\"a\":" + Nested(JSON::kMaxNestingDepth - 1) + "}";
  EXPECT_TRUE(in.Parse(atLimit, true));
  const std::string tooDeep = "{\"a\":" + Nested(JSON::kMaxNestingDepth) + "}";
  EXPECT_FALSE(in.Parse(tooDeep, true));
  EXPECT_FALSE(in.Parse("{\"a\":" + Nested(100000) + "}", true));
}

// Where comments are allowed, a quote inside one opens no string: the
// nesting is counted on the objects and arrays that the parse opens, not on
// the text. A text whose comment hid 100,000 levels (200 KB) was taken, and
// writing it back, or copying it into a writer, overflowed the stack.
TEST(JIStream, NestingHiddenByAQuoteInACommentIsCounted) {
  const int limit = JSON::kMaxNestingDepth;
  struct Case {
    const char* comment;
    int depth;  // of the array after the comment, in an object
    bool parses;
  } cases[] = {
      {"/* \" */", limit - 1, true},
      {"/* \" */", limit, false},
      {"// \"\n", limit, false},
      {"/* \" */", 100000, false},
      {"/* \"[[[[ */", limit - 1, true},
      {"/* [[[[ */", limit - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.comment) + " " + std::to_string(c.depth));
    const std::string array = Nested(c.depth);
    // The comment's quote is closed by one in a later comment: a scan of the
    // text took the brackets between them for a string.
    const std::string text = std::string("{\"a\":") + c.comment + array + "/* \" */}";
    JIStream in;
    ASSERT_EQ(in.Parse(QORUnicodeString(text), false), c.parses);
    if (!c.parses) {
      EXPECT_TRUE(in.Empty());
      continue;
    }
    const std::string expected = "{\"a\":" + array + "}";
    EXPECT_EQ(in.Stringify().str(), expected);
    EXPECT_EQ(JOStream(in).Stringify().str(), expected);
    EXPECT_EQ(nlohmann::json::parse(in.Stringify().str()).dump(), expected);
  }
}

// A writer that its callers nest deeper than texts may be is copied and
// written out without one call per level: both run on a stack that one
// call per level overflows.
TEST(JOStream, WriterNestedBeyondTheLimitIsCopiedAndWrittenWithoutRecursion) {
  const int levels = 600;
  JOStream nested;
  nested.Add("v", 1);
  for (int i = 1; i < levels; ++i) {
    JOStream outer;
    outer.Add("i", i);
    outer.Add("a", nested);
    nested = outer;
  }
  std::string expected = "{\"v\":1}";
  for (int i = 1; i < levels; ++i) expected = "{\"i\":" + std::to_string(i) + ",\"a\":" + expected + "}";
  std::string written, copied, inArray;
  OnSmallStack(64 * 1024, [&] {
    written = nested.Stringify().str();
    const JOStream copy(nested);
    copied = copy.Stringify().str();
    JOStream holder;
    holder.Add("list", std::vector<JOStream>{nested});
    inArray = holder.Stringify().str();
  });
  EXPECT_EQ(written, expected);
  EXPECT_EQ(copied, expected);
  EXPECT_EQ(inArray, "{\"list\":[" + expected + "]}");
}

TEST(JIStream, NestingDepthIgnoresBracketsInStrings) {
  struct Case {
    const char* text;
    int depth;
  } cases[] = {
      {"1", 0},          {"{}", 1}, {"{\"a\":[{}]}", 3}, {"{\"a\":\"[[[{{{\"}", 1}, {"{\"a\":\"\\\"[[\"}", 1},
      {"[[]][[[]]]", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JSON::NestingDepth(c.text), c.depth);
  }
  EXPECT_EQ(JSON::NestingDepth(Nested(1000)), JSON::kMaxNestingDepth + 1);
}

// An empty array tells itself apart from an array of another kind, which
// the plural reads also give as empty.
TEST(JIStream, EmptyArrayIsOnlyAPresentEmptyArray) {
  const JIStream in = Parsed(R"({"e":[],"n":[1,2],"m":[{},1],"o":{},"z":null,"s":""})");
  EXPECT_TRUE(in.IsEmptyArray("e"));
  for (const char* key : {"n", "m", "o", "z", "s", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(in.IsEmptyArray(key));
  }
}

TEST(JIStream, TypedReadsOfPresentValues) {
  const JIStream in = Parsed(
      "{\"b\":true,\"i\":-7,\"d\":2.5,\"s\":\"t\xC3\xA9xt\",\"bs\":[true,false],\"is\":[1,2,3],"
      "\"ds\":[1,2.5],\"ss\":[\"x\",\"y\"],\"o\":{\"k\":\"v\"},\"os\":[{\"k\":1},{\"k\":2}],\"n\":null}");
  EXPECT_TRUE(in.ReadBoolean("b"));
  EXPECT_EQ(in.ReadInteger("i"), -7);
  EXPECT_DOUBLE_EQ(in.ReadDouble("d"), 2.5);
  EXPECT_DOUBLE_EQ(in.ReadDouble("i"), -7.0);  // any number reads as double
  EXPECT_EQ(in.ReadString("s").str(), "t\xC3\xA9xt");
  EXPECT_EQ(in.ReadBooleans("bs"), (std::vector<bool>{true, false}));
  EXPECT_EQ(in.ReadIntegers("is"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(in.ReadInt32s("is"), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(in.ReadDoubles("ds"), (std::vector<double>{1.0, 2.5}));
  ASSERT_EQ(in.ReadStrings("ss").size(), 2u);
  EXPECT_EQ(in.ReadStrings("ss")[1].str(), "y");
  EXPECT_EQ(in.ReadObject("o").ReadString("k").str(), "v");
  const std::vector<JIStream> objects = in.ReadObjects("os");
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].ReadInteger("k"), 1);
  EXPECT_EQ(objects[1].ReadInteger("k"), 2);
  EXPECT_TRUE(in.IsNullValue("n"));
  EXPECT_FALSE(in.IsNullValue("b"));
  EXPECT_FALSE(in.IsNullValue("absent"));
  EXPECT_TRUE(in.IsBooleanValue("b"));
  EXPECT_FALSE(in.IsBooleanValue("i"));
  EXPECT_FALSE(in.IsBooleanValue("absent"));
  EXPECT_TRUE(in.IsNumberValue("i"));
  EXPECT_TRUE(in.IsNumberValue("d"));
  EXPECT_FALSE(in.IsNumberValue("b"));
  EXPECT_FALSE(in.IsNumberValue("n"));
  EXPECT_FALSE(in.IsNumberValue("absent"));
  EXPECT_TRUE(in.Exist(QORUnicodeString("n")));
  EXPECT_FALSE(in.Empty());
}

// Absent keys and values of another kind give the type's empty value.
TEST(JIStream, AbsentAndWrongKindReadsGiveEmptyValues) {
  const JIStream in = Parsed(
      "{\"text\":\"1\",\"num\":1.5,\"big\":3000000000,\"flag\":true,\"obj\":{\"a\":1},"
      "\"mixed\":[1,\"a\"],\"arr\":[1,2],\"nul\":null}");
  const char* keys[] = {"absent", "text", "num", "big", "flag", "obj", "mixed", "arr", "nul"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const std::string k = key;
    // Each read is checked on every key except the one that holds its kind.
    if (k != "flag") {
      EXPECT_FALSE(in.ReadBoolean(key));
    }
    EXPECT_EQ(in.ReadInteger(key), 0);  // 1.5 and 3000000000 are not ints
    if (k != "num" && k != "big") {
      EXPECT_EQ(in.ReadDouble(key), 0.0);
    }
    if (k != "text") {
      EXPECT_TRUE(in.ReadString(key).IsEmpty());
    }
    EXPECT_TRUE(in.ReadBooleans(key).empty());
    if (k != "arr") {
      EXPECT_TRUE(in.ReadIntegers(key).empty());
      EXPECT_TRUE(in.ReadDoubles(key).empty());
    }
    EXPECT_TRUE(in.ReadStrings(key).empty());
    if (k != "obj") {
      EXPECT_TRUE(in.ReadObject(key).Empty());
    }
    EXPECT_TRUE(in.ReadObjects(key).empty());
  }
  EXPECT_FALSE(in.Exist("absent"));
  EXPECT_FALSE(in.Exist(static_cast<const char*>(nullptr)));
  EXPECT_DOUBLE_EQ(in.ReadDouble("big"), 3000000000.0);
}

TEST(JIStream, DuplicateKeyInTextKeepsLastValue) {
  const JIStream in = Parsed("{\"a\":1,\"b\":2,\"a\":3}");
  EXPECT_EQ(in.ReadInteger("a"), 3);
  EXPECT_EQ(JOStream(in).Stringify().str(), "{\"a\":3,\"b\":2}");
}

// Members in any number, repeated keys among them before and after the
// point where the reader starts indexing an object's keys, in objects and
// in arrays of objects: the same value as nlohmann's own parse gives (the
// members in the order of the text, a repeated key in its first place with
// its last value).
TEST(JIStream, ManyMembersKeepTheirOrderAndARepeatedKeyItsLastValue) {
  for (const int members : {3, 15, 16, 17, 40, 1000}) {
    SCOPED_TRACE(members);
    std::string object = "{";
    for (int i = 0; i < members; ++i) {
      if (i) object += ',';
      // Every seventh member repeats the key of a member a third of the way
      // back, with a value of its own; the last repeats the first.
      const int key = i % 7 == 6 ? i / 3 : i;
      object += "\"k" + std::to_string(key) + "\":" + std::to_string(i);
    }
    object += members > 1 ? ",\"k0\":\"last\"}" : "}";
    const std::string text = R"({"o":)" + object + R"(,"os":[)" + object + "," + object + R"(],"k":)" + object +
                             R"(,"o":{"replaced":true}})";
    JIStream in;
    ASSERT_TRUE(in.Parse(text, true));
    EXPECT_EQ(JOStream(in).Stringify().str(), nlohmann::ordered_json::parse(text).dump());
    EXPECT_TRUE(in.ReadObject("o").ReadBoolean("replaced"));
    ASSERT_EQ(in.ReadObjects("os").size(), 2u);
    EXPECT_EQ(in.ReadObjects("os")[1].ReadInteger("k1"), 1);
  }
}

// A member that others follow in its object is put there once, not copied
// as its object grows: at every level of a deep text, the members that
// came first (the next level, and all it holds) were copied when the next
// member was added.
TEST(JIStream, KeysOfOneUnkeyedHashAreNotComparedWithEachOther) {
  // Keys that the standard library's string hash gives one value, as a
  // hostile text chooses them: an index by that hash compared each key with
  // every one before it (13.8 MB of them took 9.2 s against 0.17 s).
  // Counted in byte comparisons over the parse and a read of every key,
  // beside keys of the same length that the hash spreads.
  const std::vector<std::string> gathered = qortest::KeysOfOneStdHash(1000);
  if (!qortest::ShareOneStdHash(gathered)) GTEST_SKIP() << "this standard library hashes strings otherwise";
  uint64_t comparisons[2] = {0, 0};
  for (const bool oneHash : {false, true}) {
    SCOPED_TRACE(oneHash);
    std::vector<std::string> keys = gathered;
    if (!oneHash)
      for (std::string& key : keys) key.back() = key.back() == 'x' ? 'y' : 'x';
    ASSERT_EQ(qortest::ShareOneStdHash(keys), oneHash);
    std::string text = "{";
    for (size_t i = 0; i < keys.size(); ++i)
      text += (i ? "," : "") + qortest::JsonString(keys[i]) + ":" + std::to_string(i);
    text += "}";
    JIStream in;
    int wrong = 0;
    {
      const qortest::ComparisonCount count;
      ASSERT_TRUE(in.Parse(QORUnicodeString(text), true));
      for (size_t i = 0; i < keys.size(); ++i)
        if (in.ReadInteger(keys[i].c_str()) != static_cast<int>(i)) ++wrong;
      comparisons[oneHash] = count.Count();
    }
    EXPECT_EQ(wrong, 0);
    // Each key is there, with its value, in the order of the text.
    const nlohmann::ordered_json back = nlohmann::ordered_json::parse(in.Stringify().str());
    ASSERT_EQ(back.size(), keys.size());
    size_t i = 0;
    for (const auto& [key, value] : back.items()) {
      ASSERT_EQ(key, keys[i]) << i;
      ASSERT_EQ(value, static_cast<int>(i)) << i;
      ++i;
    }
  }
  EXPECT_LT(comparisons[1], 2 * comparisons[0] + 100)
      << "keys compared in pairs: " << comparisons[1] << " against " << comparisons[0] << " for spread keys";
}

TEST(JIStream, KeyHashSpreadsWhatAnUnkeyedHashGathers) {
  const JSON::KeyHash hash;
  const JSON::KeyEqual equal;
  // The same text hashes the same whatever string type carries it.
  EXPECT_EQ(hash(std::string("abc")), hash(std::string_view("abc")));
  EXPECT_EQ(hash(QORUnicodeString("abc")), hash(std::string_view("abc")));
  EXPECT_TRUE(equal(std::string("abc"), QORUnicodeString("abc")));
  EXPECT_FALSE(equal(std::string("abc"), std::string_view("abd")));
  // Keys of one unkeyed hash value spread under the keyed one.
  const std::vector<std::string> keys = qortest::KeysOfOneStdHash(64);
  std::set<size_t> values;
  for (const std::string& key : keys) values.insert(hash(key));
  EXPECT_EQ(values.size(), keys.size());
}

TEST(JIStream, DeepTextParsesWithAllocationsInProportionToItsSize) {
  std::string small = "[";
  for (int i = 0; i < 5000; ++i) small += i ? R"(,{"k":1})" : R"({"k":1})";
  small += "]";
  auto nested = [&](bool deep) {
    std::string text = deep ? R"({"small":)" + small + "}" : "{}";
    for (int i = 0; i < 200; ++i) text = R"({"r":)" + text + R"(,"o":true})";
    return deep ? text : R"({"small":)" + small + R"(,"n":)" + text + "}";
  };
  size_t allocated[2] = {0, 0};
  for (const bool deep : {false, true}) {
    const std::string text = nested(deep);
    const qortest::AllocationPeak peak;
    JIStream in;
    ASSERT_TRUE(in.Parse(text, true));
    allocated[deep] = peak.Allocated();
  }
  EXPECT_LE(allocated[1], 2 * allocated[0]) << "deep " << allocated[1] << ", at the top " << allocated[0];
}

// A reader of a member, of the members of an array or of a member that a
// visitor is given reads the parsed text in place: however large the
// member, reading it holds no copy of it.
TEST(JIStream, MemberReadersHoldNoCopyOfTheMember) {
  std::string big = "{";
  for (int i = 0; i < 5000; ++i) big += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":{\"v\":[1,2,3]}";
  big += "}";
  JIStream in;
  ASSERT_TRUE(in.Parse(R"({"big":)" + big + R"(,"list":[)" + big + "," + big + "]}", true));
  const qortest::AllocationPeak peak;
  const JIStream member = in.ReadObject("big");
  const std::vector<JIStream> elements = in.ReadObjects("list");
  struct Reader : JVisitor {
    using JVisitor::Visit;
    bool Visit(const QORUnicodeString&, const JIStream& value) override {
      read += value.ReadObject("m4999").ReadDoubles("v").size();
      return true;
    }
    size_t read = 0;
  } visitor;
  ASSERT_TRUE(in.Apply(visitor));
  EXPECT_EQ(visitor.read, 3u);
  EXPECT_EQ(member.ReadObject("m7").ReadDoubles("v").size(), 3u);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[1].ReadObject("m7").ReadDoubles("v").size(), 3u);
  // The member alone holds some 400 KB as parsed.
  EXPECT_LT(peak.Bytes(), 16u * 1024u);
}

// What n members cost, counted in byte comparisons (each comparison of two
// keys of one length makes one, whichever way they are found): the cost of
// 2n members is about twice that of n, where comparing each key with those
// before it makes it four times.
TEST(JOStream, AddCostsTheSameInAWriterOfAnySize) {
  uint64_t counts[2] = {0, 0};
  for (const int half : {0, 1}) {
    const int members = half ? 8000 : 4000;
    SCOPED_TRACE(members);
    std::vector<std::string> keys;
    for (int i = 0; i < members; ++i) keys.push_back(Key(i));
    JOStream out;
    {
      const qortest::ComparisonCount count;
      for (int i = 0; i < members; ++i) out.Add(keys[i].c_str(), i);
      // Each again: the value replaced in place.
      for (int i = 0; i < members; ++i) out.Add(keys[i].c_str(), -i);
      counts[half] = count.Count();
    }
    // Read back by an independent parser (whose ordered object would itself
    // take the square of the members), the order checked on the text.
    const std::string text = out.Stringify().str();
    const nlohmann::json back = nlohmann::json::parse(text);
    ASSERT_EQ(back.size(), static_cast<size_t>(members));
    size_t at = 0;
    for (int i = 0; i < members; ++i) {
      ASSERT_EQ(back.at(keys[i]), -i) << i;
      const size_t next = text.find('"' + keys[i] + '"', at);
      ASSERT_NE(next, std::string::npos) << "out of order: " << i;
      at = next;
    }
  }
  EXPECT_LT(counts[1], 5 * counts[0] / 2) << counts[0] << " then " << counts[1];
  EXPECT_LT(counts[0], 8u * 4000u);
}

TEST(JIStream, ReadByKeyCostsTheSameInAnObjectOfAnySize) {
  uint64_t counts[2] = {0, 0};
  for (const int half : {0, 1}) {
    const int members = half ? 8000 : 4000;
    SCOPED_TRACE(members);
    std::string object = "{";
    for (int i = 0; i < members; ++i) object += (i ? ",\"" : "\"") + Key(i) + "\":" + std::to_string(i);
    object += "}";
    JIStream in;
    ASSERT_TRUE(in.Parse(QORUnicodeString(R"({"o":)" + object + R"(,"os":[)" + object + "]}"), true));
    const JIStream member = in.ReadObject("o");
    const std::vector<JIStream> elements = in.ReadObjects("os");
    ASSERT_EQ(elements.size(), 1u);
    int wrong = 0;
    {
      const qortest::ComparisonCount count;
      for (int i = 0; i < members; ++i) {
        const std::string key = Key(i);
        if (!member.Exist(key.c_str()) || member.ReadInteger(key.c_str()) != i ||
            elements[0].ReadDouble(key.c_str()) != i)
          ++wrong;
      }
      // Absent keys of the same length.
      for (int i = members; i < 2 * members; ++i)
        if (member.Exist(Key(i).c_str())) ++wrong;
      counts[half] = count.Count();
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_LT(counts[1], 5 * counts[0] / 2) << counts[0] << " then " << counts[1];
  EXPECT_LT(counts[0], 8u * 4000u);
}

TEST(JIStream, NestedReaderIsACopy) {
  JIStream in = Parsed("{\"o\":{\"k\":1}}");
  const JIStream nested = in.ReadObject("o");
  ASSERT_TRUE(in.Parse("{}", true));
  EXPECT_EQ(nested.ReadInteger("k"), 1);
}

namespace {

// Records each call as "kind:key" and answers false for the key named stop.
class RecordingVisitor : public JVisitor {
 public:
  explicit RecordingVisitor(std::string stop = "") : JVisitor(true), stop_(std::move(stop)) {}
  std::vector<std::string> calls;

  bool Visit(const QORUnicodeString& key, const QORUnicodeString& value) override {
    return Note("text:" + key.str() + "=" + value.str(), key);
  }
  bool Visit(const QORUnicodeString& key, double value) override {
    return Note("number:" + key.str() + "=" + std::to_string(value), key);
  }
  bool Visit(const QORUnicodeString& key, bool value) override {
    return Note(std::string("boolean:") + key.str() + (value ? "=true" : "=false"), key);
  }
  bool Visit(const QORUnicodeString& key, const std::vector<double>& values) override {
    return Note("numbers:" + key.str() + "#" + std::to_string(values.size()), key);
  }
  bool Visit(const QORUnicodeString& key, const std::vector<QORUnicodeString>& values) override {
    return Note("texts:" + key.str() + "#" + std::to_string(values.size()), key);
  }
  bool Visit(const QORUnicodeString& key, const std::vector<bool>& values) override {
    return Note("booleans:" + key.str() + "#" + std::to_string(values.size()), key);
  }
  bool Visit(const QORUnicodeString& key, const JIStream& value) override {
    return Note("object:" + key.str() + "=" + std::to_string(value.ReadInteger("a")), key);
  }
  bool Visit(const QORUnicodeString& key, const std::vector<JIStream>& values) override {
    return Note("objects:" + key.str() + "#" + std::to_string(values.size()), key);
  }
  bool VisitNullValue(const QORUnicodeString& key) override { return Note("null:" + key.str(), key); }
  bool VisitEnd() override {
    calls.push_back("end");
    return true;
  }

 private:
  bool Note(std::string call, const QORUnicodeString& key) {
    calls.push_back(std::move(call));
    return key.str() != stop_;
  }
  std::string stop_;
};

const char* kAllKinds =
    "{\"s\":\"v\",\"n\":2.5,\"i\":3,\"b\":true,\"z\":null,\"o\":{\"a\":7},\"ns\":[1,2],\"e\":[],"
    "\"ts\":[\"x\"],\"bs\":[false,true,true],\"os\":[{},{}]}";

}  // namespace

TEST(JVisitor, ApplyCallsOneOperationPerMemberInOrder) {
  const JIStream in = Parsed(kAllKinds);
  RecordingVisitor visitor;
  EXPECT_TRUE(in.Apply(visitor));
  EXPECT_EQ(visitor.calls,
            (std::vector<std::string>{"text:s=v", "number:n=2.500000", "number:i=3.000000", "boolean:b=true",
                                      "null:z", "object:o=7", "numbers:ns#2", "numbers:e#0", "texts:ts#1",
                                      "booleans:bs#3", "objects:os#2", "end"}));
}

TEST(JVisitor, FalseAnswerStopsTheWalk) {
  const JIStream in = Parsed(kAllKinds);
  RecordingVisitor visitor("z");
  EXPECT_FALSE(in.Apply(visitor));
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{"text:s=v", "number:n=2.500000", "number:i=3.000000",
                                                     "boolean:b=true", "null:z"}));
}

TEST(JVisitor, ArraysNoOperationTakesStopTheWalk) {
  const char* cases[] = {"{\"a\":[1,\"x\"]}", "{\"a\":[[1]]}", "{\"a\":[null]}", "{\"a\":[{},1]}"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    RecordingVisitor visitor;
    EXPECT_FALSE(Parsed(text).Apply(visitor));
    EXPECT_TRUE(visitor.calls.empty());
  }
}

TEST(JVisitor, DefaultsWalkEverythingAndEmptyObjectOnlyEnds) {
  JVisitor defaults(true);
  EXPECT_TRUE(Parsed(kAllKinds).Apply(defaults));
  RecordingVisitor visitor;
  EXPECT_TRUE(JIStream().Apply(visitor));
  EXPECT_EQ(visitor.calls, std::vector<std::string>{"end"});
}
