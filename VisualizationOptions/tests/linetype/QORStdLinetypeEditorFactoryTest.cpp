// The Linetype frame as the standard editor of line-type values: the factory
// found on "QORStd_LinetypeEditor" as a standards editor finds it, the
// standard's line types loaded into the frame, and the frame's answer to
// QORIStandardUserFrame writing them back. The standard is read back through
// its own keyed texts.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QORDictionary.h"
#include "QOREnvironment.h"
#include "QORIStandardUserEditorFactory.h"
#include "QORIStandardUserFrame.h"
#include "QORIStandardValue.h"
#include "QORLineTypeStandard.h"
#include "QORStandardUIObjectFake.h"
#include "QORTestSupport.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORLinetypeToolsFrame.h"

namespace {

class StdLinetypeEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", folder_.str().c_str()), S_OK);
    root_ = std::make_unique<QORDlgFrame>(nullptr, "StandardsDialog");
    standard_.attach(new QORStandardValue());
  }
  void TearDown() override {
    root_.reset();  // the frames release the user-interface objects they keep
    for (QORStandardUIObjectFake* o : objects_) EXPECT_EQ(o->Release(), 0u) << "a reference was leaked";
  }

  // The factory as the standards editor finds it: an object of the late
  // type "QORStd_LinetypeEditor" asked for QORIStandardUserEditorFactory.
  QORIStandardUserEditorFactory_var Factory() {
    QORBaseUnknown_var editor;
    editor.attach(new QORBaseUnknown());
    editor->SetLateType("QORStd_LinetypeEditor");
    return QORIStandardUserEditorFactory_var(editor.get());
  }
  // A user-interface object the test releases at the end (checking it is the
  // last reference).
  QORStandardUIObjectFake* Object(QORBaseUnknown* standard, const char* typeName, HRESULT state = E_FAIL) {
    objects_.push_back(new QORStandardUIObjectFake(standard, typeName, state));
    return objects_.back();
  }
  QORLinetypeToolsFrame* Create(QORIStandardUIObject* object) {
    QORIStandardUserEditorFactory_var factory = Factory();
    if (!factory) return nullptr;
    QORDlgFrame* frame = nullptr;
    if (FAILED(factory->CreateUserFrame(object, root_.get(), &frame))) return nullptr;
    return dynamic_cast<QORLinetypeToolsFrame*>(frame);
  }
  // The frame's QORIStandardUserFrame, as the standards editor asks for it.
  static QORIStandardUserFrame_var UserFrame(QORDlgFrame* frame) {
    return QORIStandardUserFrame_var(dynamic_cast<QORBaseUnknown*>(frame));
  }
  std::string Stored(const char* key) {
    QORString text;
    return SUCCEEDED(standard_->GetValue(key, text)) ? text.str() : std::string("<none>");
  }

  qortest::TempFolder folder_{"h12stdlt"};
  std::unique_ptr<QORDlgFrame> root_;
  QORIStandardValue_var standard_;
  std::vector<QORStandardUIObjectFake*> objects_;
};

TEST_F(StdLinetypeEditorTest, FactoryBuildsTheFrameInStandardEditorMode) {
  QORIStandardUserEditorFactory_var factory = Factory();
  ASSERT_TRUE(factory);
  QORDlgFrame* frame = nullptr;
  EXPECT_EQ(factory->CreateUserFrame(nullptr, root_.get(), nullptr), E_FAIL);
  EXPECT_EQ(factory->CreateUserFrame(nullptr, nullptr, &frame), E_FAIL);
  EXPECT_EQ(frame, nullptr);
  EXPECT_TRUE(root_->GetChildren().empty());

  ASSERT_EQ(factory->CreateUserFrame(nullptr, root_.get(), &frame), S_OK);
  auto* linetype = dynamic_cast<QORLinetypeToolsFrame*>(frame);
  ASSERT_NE(linetype, nullptr);
  EXPECT_EQ(frame->GetName(), "LinetypeEditor");
  EXPECT_EQ(frame->GetStyle(), 0xC0001);
  EXPECT_EQ(frame->GetParent(), root_.get());
  EXPECT_EQ(linetype->GetLock(), nullptr);  // mode 1: no administrator lock
  EXPECT_EQ(linetype->GetViewer()->GetDisplayContext(), nullptr);

  // The frame answers QORIStandardUserFrame through its tie, which acts on
  // the frame's own count: the dialog tree keeps the creation reference.
  QORIStandardUserFrame_var userFrame = UserFrame(frame);
  ASSERT_TRUE(userFrame);
  EXPECT_EQ(userFrame->ApplyToStandard(), E_FAIL);  // no standard to write
  QORIStandardUserFrame* raw = userFrame.release();
  EXPECT_EQ(raw->Release(), 1u);
}

TEST_F(StdLinetypeEditorTest, AHolderOfTheFramesInterfaceOutlivesTheFrame) {
  QORLinetypeToolsFrame* frame = Create(nullptr);
  ASSERT_NE(frame, nullptr);
  QORIStandardUserFrame_var userFrame = UserFrame(frame);
  ASSERT_TRUE(userFrame);
  // The dialog deletes its widgets whatever the frame's holders.
  root_.reset();
  EXPECT_EQ(userFrame->ApplyToStandard(), E_UNEXPECTED);
  QORIStandardUserFrame* raw = userFrame.release();
  EXPECT_EQ(raw->Release(), 0u);
}

TEST_F(StdLinetypeEditorTest, StandardLineTypesAreLoadedIntoTheFrame) {
  ASSERT_EQ(standard_->SetValue("ISO/3", "65535 1 1 0 0"), S_OK);  // hidden
  ASSERT_EQ(standard_->SetValue("ISO/12", "61680 2 1 1 2 1.5 0.25"), S_OK);
  ASSERT_EQ(standard_->SetValue("DIN/5", "255 1 1 0 0"), S_OK);  // another standard
  struct Row {
    const char* typeName;
    HRESULT state;
    bool marked;
  };
  const Row rows[] = {{"ISO.LineTypes", S_OK, true},
                      {"ISO.LineTypes", S_FALSE, true},
                      {"ISO.LineTypes.LineTypes", E_FAIL, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.typeName << " state " << r.state);
    QORStandardUIObjectFake* object = Object(standard_.get(), r.typeName, r.state);
    QORLinetypeToolsFrame* frame = Create(object);
    ASSERT_NE(frame, nullptr);
    const QORVizDisplayContext* context = frame->GetViewer()->GetDisplayContext();
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->GetLineTypeVisibility(3));
    EXPECT_TRUE(context->GetLineTypeVisibility(5));
    uint16_t mask = 0, factor = 0, kind = 0, count = 0;
    const float* segments = nullptr;
    ASSERT_EQ(context->GetLinetype(12, mask, factor, kind), S_OK);
    EXPECT_EQ(mask, 61680);
    EXPECT_EQ(factor, 2);
    ASSERT_EQ(context->GetLinetypeSegments(12, count, segments), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(segments[0], 1.5f);
    EXPECT_EQ(segments[1], 0.25f);

    const auto& prims = frame->GetRows().Primitives();
    EXPECT_EQ(prims[4].colorIndex, 247);  // the text of hidden line type 3
    EXPECT_EQ(prims[8].colorIndex, 252);
    EXPECT_EQ(prims[4].attribute[0] & 1u, 0u);
    EXPECT_EQ((frame->GetRows().Attribute()[0] & 1u) != 0, r.marked);
    // Text clicks now switch visibility instead of opening the chooser.
    frame->GetManipulator().Edit(4);
    EXPECT_TRUE(context->GetLineTypeVisibility(3));
    EXPECT_EQ(frame->GetChooserPanel(), nullptr);
  }
}

TEST_F(StdLinetypeEditorTest, WithoutUsableStandardTheFrameIsStillBuilt) {
  QORBaseUnknown_var notAValue;
  notAValue.attach(new QORBaseUnknown());
  struct Row {
    const char* what;
    QORBaseUnknown* standard;
  };
  const Row rows[] = {{"no standard", nullptr}, {"standard without values", notAValue.get()}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QORStandardUIObjectFake* object = Object(r.standard, "ISO.LineTypes", S_OK);
    QORLinetypeToolsFrame* frame = Create(object);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetViewer()->GetDisplayContext(), nullptr);
    EXPECT_EQ(frame->GetRows().Attribute()[0] & 1u, 0u);
    EXPECT_EQ(UserFrame(frame)->ApplyToStandard(), E_FAIL);
    EXPECT_EQ(object->notifications, 0);
    frame->GetManipulator().Edit(4);  // without standard a text opens the chooser
    EXPECT_NE(frame->GetChooserPanel(), nullptr);
  }
}

TEST_F(StdLinetypeEditorTest, ApplyToStandardWritesTheFramesLineTypesBack) {
  ASSERT_EQ(standard_->SetValue("ISO/3", "65535 1 1 0 0"), S_OK);
  QORStandardUIObjectFake* object = Object(standard_.get(), "ISO.LineTypes");
  QORLinetypeToolsFrame* frame = Create(object);
  ASSERT_NE(frame, nullptr);
  QORVizDisplayContext* context = frame->GetViewer()->GetDisplayContext();
  ASSERT_NE(context, nullptr);
  frame->GetManipulator().Edit(4);   // line type 3 visible again
  frame->GetManipulator().Edit(40);  // line type 21 hidden
  const float segments[] = {2.0f, 0.1f, 0.5f};
  ASSERT_EQ(context->SetLinetype(30, 0xF0F0, 3, 1), S_OK);
  ASSERT_EQ(context->SetLinetypeSegments(30, 3, segments), S_OK);

  EXPECT_EQ(UserFrame(frame)->ApplyToStandard(), S_OK);
  EXPECT_EQ(object->notifications, 1);
  EXPECT_EQ(Stored("ISO/3"), "65535 1 1 1 0");
  EXPECT_EQ(Stored("ISO/21"), "65535 1 1 0 0");
  EXPECT_EQ(Stored("ISO/63"), "65535 1 1 1 0");  // every line type is written
  EXPECT_EQ(Stored("ISO/64"), "<none>");
  std::istringstream thirty(Stored("ISO/30"));
  unsigned mask = 0, factor = 0, kind = 0, visible = 0, count = 0;
  float s[3] = {};
  ASSERT_TRUE(thirty >> mask >> factor >> kind >> visible >> count >> s[0] >> s[1] >> s[2]);
  EXPECT_EQ(mask, 0xF0F0u);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(s[1], 0.1f);  // segments survive the text exactly

  // A second editor of the same standard shows what was written.
  QORLinetypeToolsFrame* again = Create(Object(standard_.get(), "ISO.LineTypes"));
  ASSERT_NE(again, nullptr);
  const QORVizDisplayContext* reread = again->GetViewer()->GetDisplayContext();
  ASSERT_NE(reread, nullptr);
  EXPECT_TRUE(reread->GetLineTypeVisibility(3));
  EXPECT_FALSE(reread->GetLineTypeVisibility(21));
  uint16_t c = 0;
  const float* seg = nullptr;
  ASSERT_EQ(reread->GetLinetypeSegments(30, c, seg), S_OK);
  ASSERT_EQ(c, 3);
  EXPECT_EQ(seg[1], 0.1f);
  EXPECT_EQ(again->GetRows().Primitives()[40].colorIndex, 247);
}

TEST_F(StdLinetypeEditorTest, MalformedStandardEntryLoadsNothing) {
  const char* bad[] = {
      "", "65535 1 1", "65536 1 1 1 0", "65535 1 1 2 0", "1 1 1 1 2 0.5", "1 1 1 1 0 extra", "x 1 1 1 0"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    QORIStandardValue_var value;
    value.attach(new QORStandardValue());
    ASSERT_EQ(value->SetValue("ISO/2", "65535 1 1 0 0"), S_OK);
    ASSERT_EQ(value->SetValue("ISO/9", text), S_OK);
    QOR2DViewer viewer(nullptr, "LineViewer", 0, 350, 350);
    QORVizDisplayContext context;
    viewer.SetDisplayContext(&context);
    EXPECT_EQ(QORSetLineTypeStandard(value.get(), "ISO", &viewer), E_INVALIDARG);
    EXPECT_TRUE(context.GetLineTypeVisibility(2));  // nothing was loaded
  }
  QOR2DViewer viewer(nullptr, "LineViewer", 0, 350, 350);
  EXPECT_EQ(QORSetLineTypeStandard(standard_.get(), "", &viewer), E_INVALIDARG);
  EXPECT_EQ(QORSetLineTypeStandard(nullptr, "ISO", &viewer), E_INVALIDARG);
  EXPECT_EQ(viewer.GetDisplayContext(), nullptr);
}

}  // namespace
