// Attribute reading of the versions and instances behind the client's
// selections; the answers are read back with a JSON parser.
#include "OrrinSessionOtherUser.h"
#include "OvnTestHooks.h"

namespace orrinsessiontest {
namespace {

// Reads attributes through the OrrinSessionGetAttributes command, from a store that SetUp changes
// as another user before the session opens the root.
class OrrinSessionAttributes : public SelectionCommandTest {
 protected:
  void SetUp() override {
    SelectionCommandTest::SetUp();
    OtherUser other(store_.path());
    ASSERT_TRUE(other.ok());
    // The enumeration is defined before the root gets a V_colour value that refers to it.
    ASSERT_EQ(other.Store().DefineEnumeration({"ColourEnum", "", {"Red", "Blue"}}), S_OK);
    // The empty lambda leaves the component row as it is; only the attribute values listed here
    // change.
    ASSERT_EQ(other.Modify(ExampleProductStore::kRootId, [](QORPLMComponentRow&) {},
                           {{"V_mass", QORPLMValue::Real(12.5)},
                            {"V_count", QORPLMValue::Integer(3)},
                            {"V_released", QORPLMValue::Boolean(true)},
                            {"V_colour", QORPLMValue::Enumeration("ColourEnum", "Red")}}),
              S_OK);
    ASSERT_EQ(other.Modify(ExampleProductStore::kFrameInstanceId, [](QORPLMComponentRow&) {},
                           {{"V_Name", QORPLMValue::String("Frame one")}}),
              S_OK);
    // Loading, connecting and opening come after the edits, so the session starts from the changed
    // store.
    LoadExtension();
    ConnectTst();
    OpenRoot();
    // A selection path joins ids from the root downwards with "/". tubeShape_ extends frame_ by
    // two more ids, so frame_ has to be set first.
    frame_ = std::string(ExampleProductStore::kRootId) + "/" + ExampleProductStore::kFrameInstanceId;
    tubeShape_ = frame_ + "/" + Id("Top tube") + "/" + Id("Tube shape", QORPLMComponentKind::RepInstance);
  }
  void TearDown() override {
    // Undoes the lowered answer limit of one test before the next test runs.
    OvnTestHooks::Reset();
    SelectionCommandTest::TearDown();
  }

  // The request goes in as text under "attributes", the same name under which Answers finds the
  // replies in the output.
  CommandRun GetAttributes(const std::vector<std::string>& idPaths, const std::string& request) {
    Ovn::Parameters in;
    in.WriteString("attributes", request);
    AddSelections(in, idPaths);
    return RunInput("OrrinSessionGetAttributes", in);
  }

  // The answers, each parsed.
  static std::vector<ordered_json> Answers(const CommandRun& run) {
    // ordered_json keeps the members in the order they were written, so comparing dumps also
    // checks the order of the answers.
    std::vector<ordered_json> answers;
    for (const std::string& text : Strings(run.output, "attributes"))
      answers.push_back(ordered_json::parse(text));
    return answers;
  }

  std::string frame_, tubeShape_;
};

TEST_F(OrrinSessionAttributes, AnswersEachValueByItsType) {
  const CommandRun run = GetAttributes(
      {ExampleProductStore::kRootId},
      R"({"engineeringVersion":["V_mass","V_released","V_count","V_Name","V_Scale","V_usage"]})");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result().dump(), R"({"status_get_attributes":true})");
  EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"success"})");
  const std::vector<ordered_json> answers = Answers(run);
  // Fatal, because answers[0] is read next and does not exist in an empty vector.
  ASSERT_EQ(answers.size(), 1u);
  // In the order asked; an attribute of the type without a value gives its kind's empty value.
  EXPECT_EQ(answers[0].dump(),
            R"({"engineeringVersion":{"V_mass":12.5,"V_released":true,"V_count":3,"V_Name":"Bicycle",)"
            R"("V_Scale":"NormalScale","V_usage":""}})");
  EXPECT_TRUE(answers[0]["engineeringVersion"]["V_count"].is_number_integer());
  EXPECT_TRUE(answers[0]["engineeringVersion"]["V_mass"].is_number_float());
}

TEST_F(OrrinSessionAttributes, RequestsAndTheirAnswers) {
  // An empty list of answers marks a request that must fail, while a list holding "{}" is a
  // success with one empty object, as in the row where the instance is asked for alone.
  const struct {
    const char* name;
    std::vector<std::string> selections;
    const char* request;
    std::vector<const char*> answers;  // empty: the command fails
  } rows[] = {
      {"version and instance of an instance occurrence",
       {frame_},
       R"({"engineeringVersion":["V_usage"],"engineeringInstance":["V_Name"]})",
       {R"({"engineeringVersion":{"V_usage":"Welded"},"engineeringInstance":{"V_Name":"Frame one"}})"}},
      {"instance alone is not read", {frame_}, R"({"engineeringInstance":["V_Name"]})", {"{}"}},
      {"representation occurrence",
       {tubeShape_},
       R"({"engineeringVersion":["V_nature"],"engineeringInstance":["V_Name"]})",
       {R"({"engineeringVersion":{"V_nature":"Definition"},"engineeringInstance":{"V_Name":""}})"}},
      {"two selections, each its own",
       {ExampleProductStore::kRootId, frame_},
       R"({"engineeringVersion":["V_usage"]})",
       {R"({"engineeringVersion":{"V_usage":""}})", R"({"engineeringVersion":{"V_usage":"Welded"}})"}},
      {"no names", {frame_}, R"({"engineeringVersion":[]})", {}},
      {"names that are not texts", {frame_}, R"({"engineeringVersion":"V_usage"})", {}},
      {"unknown attribute", {frame_}, R"({"engineeringVersion":["V_usage","NoSuchAttribute"]})", {}},
      {"enumeration that is no kind of OskDicEnum",
       {ExampleProductStore::kRootId},
       R"({"engineeringVersion":["V_colour"]})",
       {}},
      {"instance of the root occurrence",
       {ExampleProductStore::kRootId},
       R"({"engineeringVersion":["V_Name"],"engineeringInstance":["V_Name"]})",
       {}},
      {"request that is not JSON", {frame_}, "engineeringVersion", {}},
      {"one failing selection fails all",
       {ExampleProductStore::kRootId, frame_},
       R"({"engineeringVersion":["V_Name"],"engineeringInstance":["V_Name"]})",
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandRun run = GetAttributes(row.selections, row.request);
    // A failed command must leave no partial output. In the last row the frame could be answered,
    // but the root has no instance, so "attributes" is missing altogether.
    if (row.answers.empty()) {
      EXPECT_EQ(run.hr, E_FAIL);
      EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"failure"})");
      EXPECT_FALSE(run.HasResult());
      EXPECT_FALSE(run.output.Exists("attributes"));
      continue;
    }
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result().dump(), R"({"status_get_attributes":true})");
    const std::vector<ordered_json> answers = Answers(run);
    // Fatal on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(answers.size(), row.answers.size());
    // Answers are matched by position: the first selection's answer comes first, so the root's
    // empty V_usage precedes the frame's "Welded".
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i].dump(), row.answers[i]);
  }
}

TEST_F(OrrinSessionAttributes, SelectionsThatDesignateNothingAreAnInputError) {
  // The path starts at the root, but its second id designates nothing; the command fails instead
  // of skipping the selection.
  const CommandRun unknown =
      GetAttributes({std::string(ExampleProductStore::kRootId) + "/5E55100000000000000000000000FFFF"},
                    R"({"engineeringVersion":["V_Name"]})");
  EXPECT_EQ(unknown.hr, E_FAIL);
  EXPECT_FALSE(unknown.HasResult());
  EXPECT_EQ(unknown.Status(), "failure");

  // Without the array there is nothing to read.
  Ovn::Parameters in;
  // Built by hand because GetAttributes calls AddSelections in every case, and here the array has
  // to be missing.
  in.WriteString("attributes", R"({"engineeringVersion":["V_Name"]})");
  const CommandRun none = RunInput("OrrinSessionGetAttributes", in);
  EXPECT_EQ(none.hr, E_FAIL);
  EXPECT_FALSE(none.HasResult());

  // An empty array reads nothing and answers nothing.
  const CommandRun empty = GetAttributes({}, R"({"engineeringVersion":["V_Name"]})");
  EXPECT_EQ(empty.hr, S_OK) << empty.output.ToJSON();
  EXPECT_EQ(empty.Result().dump(), R"({"status_get_attributes":true})");
  // Success without answers shows as a true status and no "attributes" output, so a reader cannot
  // count on that output after S_OK.
  EXPECT_FALSE(empty.output.Exists("attributes"));
}

TEST_F(OrrinSessionAttributes, ReadsSeeTheSessionsOwnChanges) {
  // Stops the test here if the frame is not loaded, since the next line dereferences the result.
  ASSERT_TRUE(Loaded(ExampleProductStore::kFrameId));
  ASSERT_EQ(Loaded(ExampleProductStore::kFrameId)->SetAttribute("V_usage", QORPLMValue::String("Bolted")),
            S_OK);
  // The path names the frame's instance, while the value was set on the version behind it. The
  // store's value is "Welded", so "Bolted" can only come from the session.
  const CommandRun run = GetAttributes({frame_}, R"({"engineeringVersion":["V_usage"]})");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  ASSERT_EQ(Answers(run).size(), 1u);
  EXPECT_EQ(Answers(run)[0]["engineeringVersion"]["V_usage"], "Bolted");
}

// A request and selections that repeat a long value make an answer far
// longer than what asked for it: past the bytes a line of the wire form may
// hold, it is refused with "AnswerTooLarge" before more is built, and the
// same request on fewer selections is answered.
TEST_F(OrrinSessionAttributes, AnAnswerLongerThanALineMayBeIsRefused) {
  // Values of 64 KiB against a limit lowered to 1 MiB: 16 of them fill it.
  OvnTestHooks::SetMaxAnswerBytes(1u << 20);
  // 64u << 10 is 65536 characters, one byte each.
  const std::string usage(64u << 10, 'u');
  ASSERT_TRUE(Loaded(ExampleProductStore::kFrameId));
  ASSERT_EQ(Loaded(ExampleProductStore::kFrameId)->SetAttribute("V_usage", QORPLMValue::String(usage)), S_OK);
  const char* request = R"({"engineeringVersion":["V_usage"]})";
  // Allows 100 bytes per answer for the JSON around the value, which takes 37. With a limit of
  // 1048576 this gives 1048576 / 65636 = 15, rounded down.
  const size_t fitting = Ovn::MaxAnswerBytes() / (usage.size() + 100);

  // 17 selections of the same frame hold 17 * 65536 = 1114112 bytes of values alone, which is past
  // the limit of 1048576.
  CommandRun run = GetAttributes(std::vector<std::string>(fitting + 2, frame_), request);
  EXPECT_EQ(run.hr, E_OUTOFMEMORY);
  EXPECT_FALSE(run.HasResult());
  EXPECT_FALSE(run.output.Exists("attributes"));
  const ordered_json diagnostic = run.Diagnostic();
  EXPECT_EQ(diagnostic["status_operation"], "failure");
  // Checked first because the const operator[] of the JSON library must not be asked for a missing
  // key.
  ASSERT_TRUE(diagnostic.contains("errorList")) << diagnostic.dump();
  EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "AnswerTooLarge");

  // 15 answers of 65573 bytes make 983595, below the limit. Success here also shows that the
  // refusal did not disturb the session.
  run = GetAttributes(std::vector<std::string>(fitting, frame_), request);
  // The output can be close to 1 MiB, so a failure prints just its first 400 characters.
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON().substr(0, 400);
  const std::vector<ordered_json> answers = Answers(run);
  ASSERT_EQ(answers.size(), fitting);
  // The last answer is compared in full, which would reveal a value cut short near the limit.
  EXPECT_EQ(answers.back()["engineeringVersion"]["V_usage"], usage);
}

}  // namespace
}  // namespace orrinsessiontest
