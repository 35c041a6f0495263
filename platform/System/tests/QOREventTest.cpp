/*
 * Checks event sources and the controller that knows them by key. A source's event must be
 * declared and then enabled before emitting it succeeds. The controller is process-wide: it maps a
 * key to a living source and, while recording is on, notes the emitted events with their
 * arguments. Tests therefore have to remove their sources and turn recording off again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "QORBaseUnknown.h"
#include "QOROmxEventController.h"

TEST(QOROmxEventSource, DeclareEnableAndEmit) {
  QOROmxEventSource source;
  struct Row {
    const char* name;
    HRESULT got;
    HRESULT expected;
  };
  // The calls run in the order of the rows while the table is built, so each row depends on those
  // above it: emitting event 1 gives S_FALSE while it is merely declared and S_OK once enabled.
  // The loop below only compares results.
  const Row rows[] = {
      {"declare created", source.DeclareEvent("created", 1), S_OK},
      {"declare switched", source.DeclareEvent("switched", 2), S_OK},
      {"same event again", source.DeclareEvent("created", 1), S_FALSE},
      {"number taken", source.DeclareEvent("other", 1), E_FAIL},
      {"name taken", source.DeclareEvent("created", 3), E_FAIL},
      {"empty name", source.DeclareEvent("", 4), E_INVALIDARG},
      {"emit before enable", source.Emit(1, QOREventArgument::Integer(1)), S_FALSE},
      {"enable undeclared", source.EnableEvent(9), E_FAIL},
      {"enable created", source.EnableEvent(1), S_OK},
      {"emit enabled", source.Emit(1, QOREventArgument::Integer(1)), S_OK},
      {"emit undeclared", source.Emit(9), E_INVALIDARG},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got, r.expected);
  }
  EXPECT_TRUE(source.IsEventActive(1));
  // Event 2 was declared but not enabled, so it is known yet inactive.
  EXPECT_FALSE(source.IsEventActive(2));
  EXPECT_TRUE(source.IsEventDeclared(2));
  EXPECT_FALSE(source.IsEventActive(9));
}

TEST(QOROmxEventController, KnowsSourcesByKeyWhileTheyLive) {
  // Held by pointer so that the test can destroy it while the controller still knows it.
  auto source = std::make_unique<QOROmxEventSource>();
  QOROmxEventSource other;
  EXPECT_EQ(QOROmxEventController::AddEventSource("test_key", source.get()), S_OK);
  EXPECT_EQ(source->GetKey().str(), "test_key");
  EXPECT_EQ(QOROmxEventController::FindEventSource("test_key"), source.get());
  EXPECT_EQ(QOROmxEventController::AddEventSource("test_key", &other), E_FAIL);         // key held
  EXPECT_EQ(QOROmxEventController::AddEventSource("other_key", source.get()), E_FAIL);  // already known
  EXPECT_EQ(QOROmxEventController::AddEventSource("", &other), E_INVALIDARG);
  EXPECT_EQ(QOROmxEventController::AddEventSource("x", nullptr), E_INVALIDARG);
  EXPECT_EQ(QOROmxEventController::FindEventSource("other_key"), nullptr);
  // Each attempt to add this source was refused, so there is nothing to remove.
  EXPECT_EQ(QOROmxEventController::RemoveEventSource(&other), E_FAIL);

  source.reset();  // a destroyed source leaves the controller
  EXPECT_EQ(QOROmxEventController::FindEventSource("test_key"), nullptr);
  // The key was refused to this source above; it is free now that its holder is gone.
  EXPECT_EQ(QOROmxEventController::AddEventSource("test_key", &other), S_OK);
  EXPECT_EQ(QOROmxEventController::RemoveEventSource(&other), S_OK);
  // Removal also clears the key kept in the source.
  EXPECT_TRUE(other.GetKey().IsEmpty());
  EXPECT_EQ(QOROmxEventController::FindEventSource("test_key"), nullptr);
}

TEST(QOROmxEventController, TestRecordIsOffUntilTurnedOn) {
  QOROmxEventSource source;
  ASSERT_EQ(QOROmxEventController::AddEventSource("recorded", &source), S_OK);
  source.DeclareEvent("created", 1);
  source.DeclareEvent("switched", 2);
  source.EnableEvent(1);
  source.EnableEvent(2);
  // Event 1 is enabled, yet this emission leaves no entry because recording is off.
  source.Emit(1);
  EXPECT_TRUE(QOROmxEventController::GetTestRecord().empty());

  QOROmxEventController::SetTestRecording(true);
  QORBaseUnknown_var object;
  object.attach(new QORBaseUnknown());
  EXPECT_EQ(source.Emit(1, QOREventArgument::Object(object.get())), S_OK);
  EXPECT_EQ(source.Emit(2, QOREventArgument::Integer(1)), S_OK);
  // A copy, so clearing the controller's record below doesn't change it.
  const auto record = QOROmxEventController::GetTestRecord();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0].key.str(), "recorded");
  EXPECT_EQ(record[0].eventName.str(), "created");
  EXPECT_EQ(record[0].number, 1);
  EXPECT_EQ(record[0].kind, QOREventArgument::Kind::Object);
  // The record is compared by address; the handle above keeps the object alive meanwhile.
  EXPECT_EQ(record[0].object, object.get());
  EXPECT_EQ(record[1].eventName.str(), "switched");
  EXPECT_EQ(record[1].kind, QOREventArgument::Kind::Integer);
  EXPECT_EQ(record[1].integer, 1);

  QOROmxEventController::ClearTestRecord();
  EXPECT_TRUE(QOROmxEventController::GetTestRecord().empty());
  // Recording is a setting of the whole controller and would otherwise carry over into later
  // tests.
  QOROmxEventController::SetTestRecording(false);
}
