// The JSON streams while memory runs out, under a memory limit of the
// program's own: a parse, a write or a copy that finds no memory throws
// std::bad_alloc (which its caller reports) and lets go of what it made,
// however large, without ending the process; what the streams held before
// reads as it did, and with memory back the same calls succeed.
#define QOR_ALLOCATION_LIMIT_DEFINE
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "JSONStreams.h"
#include "QORAllocationLimit.h"

namespace {

using nlohmann::ordered_json;

// Elements long enough that each holds a block of its own, so that a limit
// can run out on one with almost nothing left for what follows.
constexpr int kWide = 600;
const std::string kElement(24, 'e');

std::string WideList() {
  ordered_json list = ordered_json::array();
  for (int i = 0; i < kWide; ++i) list.push_back(kElement + std::to_string(i));
  return list.dump();
}

// A call on the streams, run under a limit; true when it ran whole.
struct Case {
  const char* name;
  std::function<void()> call;
};

// Runs call under limits from none up to more than any case needs, in
// steps that do not divide a block's size; each run either ends or throws
// std::bad_alloc. Returns how many ran out.
int RunUnderLimits(const std::function<void()>& call) {
  constexpr size_t kMost = size_t{640} << 10;
  constexpr size_t kStep = 2039;
  int ranOut = 0;
  for (size_t limit = 0; limit <= kMost; limit += kStep) {
    try {
      qortest::AllocationLimit bound(limit);
      call();
    } catch (const std::bad_alloc&) {
      ++ranOut;
    }
  }
  return ranOut;
}

TEST(JSONStreamsMemoryLimit, WhatRunsOutOfMemoryIsLetGoAndTheStreamsGoOn) {
  const std::string list = WideList();
  const QORUnicodeString wide("{\"before\":1,\"list\":" + list + ",\"after\":{\"deep\":[[" + list + "]]}}");
  // A key given twice: the first value, a wide list, goes while the text is
  // read.
  const QORUnicodeString repeated("{\"list\":" + list + ",\"list\":" + list + ",\"list\":2}");
  std::vector<QORUnicodeString> texts;
  for (int i = 0; i < kWide; ++i) texts.emplace_back((kElement + std::to_string(i)).c_str());

  JSON::JIStream parsedBefore;
  ASSERT_TRUE(parsedBefore.Parse(wide));
  JSON::JOStream wideWriter;
  wideWriter.Add("list", texts);

  const Case cases[] = {
      {"a wide text parsed",
       [&] {
         JSON::JIStream reader;
         EXPECT_TRUE(reader.Parse(wide));
         EXPECT_EQ(reader.ReadStrings("list").size(), size_t{kWide});
       }},
      {"a text with a key given twice parsed",
       [&] {
         JSON::JIStream reader;
         EXPECT_TRUE(reader.Parse(repeated));
         EXPECT_EQ(reader.ReadInteger("list"), 2);
       }},
      {"a reader parsed again",
       [&] {
         JSON::JIStream reader;
         EXPECT_TRUE(reader.Parse(wide));
         EXPECT_TRUE(reader.Parse(repeated));
       }},
      {"a list of texts written",
       [&] {
         JSON::JOStream writer;
         writer.Add("list", texts);
         writer.Add("list", texts);  // the first goes
         EXPECT_FALSE(writer.Empty());
       }},
      {"a writer nested, copied and written out",
       [&] {
         JSON::JOStream writer;
         writer.Add("nested", wideWriter);
         writer.Add("again", std::vector<JSON::JOStream>{wideWriter, wideWriter});
         const JSON::JOStream copy(writer);
         EXPECT_GT(copy.Stringify().str().size(), list.size());
       }},
      {"a parsed object written back",
       [&] {
         const JSON::JOStream writer(parsedBefore);
         EXPECT_FALSE(writer.Empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(RunUnderLimits(c.call), 0);
    // With memory back, the call runs whole, and what was there before reads
    // as it did.
    c.call();
    EXPECT_EQ(parsedBefore.ReadStrings("list").size(), size_t{kWide});
    EXPECT_EQ(parsedBefore.ReadObject("after").Stringify().str(), "{\"deep\":[[" + list + "]]}");
    EXPECT_EQ(wideWriter.Stringify().str(), "{\"list\":" + list + "}");
  }
}

}  // namespace
