/*
 * Checks the error stack, a process-wide list of reference-counted errors, each stored with a
 * result code and optionally the component it belongs to. Errors are pushed, then looked up by
 * code, by component or by index from the oldest. Lookups hand the caller a reference, which the
 * tests attach to a handle. A counting subclass shows when the stack lets go of its errors.
 */
#include <gtest/gtest.h>

#include "QORError.h"

namespace {

int errorsDestroyed = 0;

class CountedError : public QORError {
 public:
  CountedError(int level, const char* id) : QORError(level, "TestCatalog", id, QORUnicodeString("text")) {}

 protected:
  ~CountedError() override { ++errorsDestroyed; }
};

class ErrorStack : public ::testing::Test {
 protected:
  void SetUp() override { errorsDestroyed = 0; }
  // The stack is static, so errors left here would be counted by the next test.
  void TearDown() override { QORError::CleanErrors(); }
};

// Pushes a new error and gives the stack the only reference.
void Push(HRESULT code, int level, const char* id, QORBaseUnknown* component = nullptr) {
  QORError_var e;
  e.attach(new CountedError(level, id));
  // A failed ASSERT leaves this helper, not the test that called it.
  ASSERT_EQ(QORError::PushError(code, e.get(), component), S_OK);
}

}  // namespace

TEST_F(ErrorStack, ErrorCarriesItsFields) {
  QORError_var e;
  e.attach(new QORError(4, "Catalog", "Key", QORUnicodeString("Text \xC3\xA9")));
  EXPECT_EQ(e->GetLevel(), 4);
  EXPECT_EQ(e->GetMsgCatalog().str(), "Catalog");
  EXPECT_EQ(e->GetMsgId().str(), "Key");
  EXPECT_EQ(e->GetNLSMessage().str(), "Text \xC3\xA9");
}

TEST_F(ErrorStack, LastErrorIsTheNewestOfItsCode) {
  Push(E_FAIL, 3, "first");
  Push(E_INVALIDARG, 3, "other code");
  Push(E_FAIL, 4, "second");
  EXPECT_EQ(QORError::GetErrorCount(), 3);

  QORError_var last;
  last.attach(QORError::QORGetLastError(E_FAIL));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->GetMsgId().str(), "second");
  EXPECT_EQ(QORError::QORGetLastError(E_NOTIMPL), nullptr);

  QORError_var oldest;
  oldest.attach(QORError::GetError(0));
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->GetMsgId().str(), "first");
  // With three errors the valid indexes are 0 to 2; an index outside them gives null.
  EXPECT_EQ(QORError::GetError(3), nullptr);
  EXPECT_EQ(QORError::GetError(-1), nullptr);
  EXPECT_EQ(QORError::PushError(E_FAIL, nullptr), E_POINTER);
}

TEST_F(ErrorStack, ComponentSelectsItsOwnErrors) {
  QORBaseUnknown_var component;
  component.attach(new QORBaseUnknown());
  Push(E_FAIL, 3, "of component", component.get());
  Push(E_FAIL, 3, "free");
  QORError_var e;
  // The newer "free" error has the same code but no component, so it is passed over here.
  e.attach(QORError::QORGetLastError(E_FAIL, component.get()));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetMsgId().str(), "of component");
  e.attach(QORError::QORGetLastError(E_FAIL));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetMsgId().str(), "free");
}

TEST_F(ErrorStack, CleanReleasesTheErrors) {
  Push(E_FAIL, 3, "a");
  Push(E_FAIL, 3, "b");
  QORError_var kept;
  // Takes a second reference to "b", the newest error, so cleaning destroys "a" alone.
  kept.attach(QORError::QORGetLastError(E_FAIL));
  QORError::CleanErrors();
  EXPECT_EQ(QORError::GetErrorCount(), 0);
  EXPECT_EQ(QORError::QORGetLastError(E_FAIL), nullptr);
  EXPECT_EQ(errorsDestroyed, 1);  // the one still held by the caller lives on
  kept.reset();
  EXPECT_EQ(errorsDestroyed, 2);
}

TEST_F(ErrorStack, KeepsOnlyTheLatestErrors) {
  // The stack holds the sole reference to each error, so the 44 it drops to stay at 256 are
  // destroyed at once.
  for (int i = 0; i < 300; ++i) Push(E_FAIL, 3, "many");
  EXPECT_EQ(QORError::GetErrorCount(), 256);
  EXPECT_EQ(errorsDestroyed, 300 - 256);
}
