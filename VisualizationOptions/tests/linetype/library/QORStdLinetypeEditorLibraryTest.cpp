// The standard linetype editor as a standards editor reaches it: once
// QORVisOptions is loaded by name, the factory answers on the late type
// "QORStd_LinetypeEditor" and the frame it builds answers
// QORIStandardUserFrame.
//
// A loaded library stays loaded for the whole process: what answers before
// the load shows only in a process that has not loaded it yet, so this is a
// program of its own.
#include <gtest/gtest.h>

#include <memory>

#include "../QORStandardUIObjectFake.h"
#include "QOR2DViewer.h"
#include "QOREnvironment.h"
#include "QORIStandardUserEditorFactory.h"
#include "QORIStandardUserFrame.h"
#include "QORIStandardValue.h"
#include "QORLibrary.h"
#include "QORSettingsTestSupport.h"
#include "QORTestSupport.h"
#include "QORVizDisplayContext.h"

namespace {

QORIStandardUserEditorFactory_var FindFactory() {
  QORBaseUnknown_var editor;
  editor.attach(new QORBaseUnknown());
  editor->SetLateType("QORStd_LinetypeEditor");
  return QORIStandardUserEditorFactory_var(editor.get());
}

// Whether the factory answered when the process first asked, before any
// load: a repeated run asks again only once the library is in.
bool AnsweredBeforeTheLoad() {
  static const bool answered = static_cast<bool>(FindFactory());
  return answered;
}

TEST(StdLinetypeEditorLibraryTest, LoadedLibraryServesTheStandardLinetypeEditor) {
  qortest::TempFolder settings("h12stdlib");
  ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(settings));
  EXPECT_FALSE(AnsweredBeforeTheLoad()) << "nothing answers before the library is loaded";
  void* handle = nullptr;
  QORString error;
  ASSERT_EQ(QORLibrary::Load("QORVisOptions", handle, &error), S_OK) << error.CastToCharPtr();
  QORIStandardUserEditorFactory_var factory = FindFactory();
  ASSERT_TRUE(factory);

  QORIStandardValue_var standard;
  standard.attach(new QORStandardValue());
  ASSERT_EQ(standard->SetValue("ANSI/7", "65535 1 1 0 0"), S_OK);
  auto* object = new QORStandardUIObjectFake(standard.get(), "ANSI.LineTypes");
  {
    QORDlgFrame dialog(nullptr, "StandardsDialog");
    QORDlgFrame* frame = nullptr;
    ASSERT_EQ(factory->CreateUserFrame(object, &dialog, &frame), S_OK);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), "LinetypeEditor");
    auto* viewer = dynamic_cast<QOR2DViewer*>(frame->FindChild("LineViewer"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->GetDisplayContext(), nullptr);
    EXPECT_FALSE(viewer->GetDisplayContext()->GetLineTypeVisibility(7));
    viewer->GetDisplayContext()->SetLineTypeVisibility(7, true);

    QORIStandardUserFrame_var userFrame(dynamic_cast<QORBaseUnknown*>(frame));
    ASSERT_TRUE(userFrame);
    EXPECT_EQ(userFrame->ApplyToStandard(), S_OK);
    EXPECT_EQ(object->notifications, 1);
    QORString text;
    ASSERT_EQ(standard->GetValue("ANSI/7", text), S_OK);
    EXPECT_EQ(text.str(), "65535 1 1 1 0");
  }
  EXPECT_EQ(object->Release(), 0u);  // the frame gave its reference back
}

}  // namespace
