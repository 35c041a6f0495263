// The visualization repository subscriber through the library's exports, and
// the renderer setting the library leaves behind when it unloads.
#include <dlfcn.h>

#include "QORDictionary.h"
#include "QORFrmLayout.h"
#include "QORSettingRepository.h"
#include "QORViewer.h"
#include "QORVisOptionsTestFixture.h"
#include "QORVisualizationRepositories.h"

namespace {

using AddFunction = QORBaseUnknown* (*)();
using RemoveFunction = ULONG (*)();

// Drives the subscriber that carries changes of VisualizationRepository to the frame windows,
// through two functions the library exports by name. SetUp looks both functions up, gets the
// repository and makes a layout with one window current; the callback tests then write a
// background colour and count the changes the window saw. The subscriber belongs to the process,
// not to the fixture, so a test that leaves one added has to remove it before it ends. The last
// test stands apart: it loads and unloads the library itself and reads the setting left on disk.
class SubscriberTest : public VisOptionsTest {
 protected:
  void SetUp() override {
    VisOptionsTest::SetUp();
    void* handle = nullptr;
    // The base set-up loads the library too but keeps no handle, and the symbol look-up needs one.
    ASSERT_EQ(QORLibrary::Load("QORVisOptions", handle), S_OK);
    // The cast has to match the exported signature; the compiler cannot check it.
    add_ = reinterpret_cast<AddFunction>(QORLibrary::GetFunction(handle, "AddCallbacksForVisuRepository"));
    remove_ =
        reinterpret_cast<RemoveFunction>(QORLibrary::GetFunction(handle, "RemoveCallbacksForVisuRepository"));
    ASSERT_TRUE(add_ && remove_);
    repository_ = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    ASSERT_NE(repository_, nullptr);
    layout_.AddWindow(&window_);
    QORFrmLayout::SetCurrentLayout(&layout_);
    QORFrmEditor::SetCurrentEditor(&editor_);
  }
  void TearDown() override {
    // The current layout and editor are pointers to members of this fixture, so they are cleared
    // before those members are destroyed.
    QORFrmLayout::SetCurrentLayout(nullptr);
    QORFrmEditor::SetCurrentEditor(nullptr);
  }
  void WriteBackground(int32_t r, int32_t g, int32_t b) {
    const int32_t rgb[3] = {r, g, b};
    ASSERT_EQ(repository_->WriteSetting("BackgroundRGB", rgb, 3), S_OK);
  }

  AddFunction add_ = nullptr;
  RemoveFunction remove_ = nullptr;
  QORSettingRepository* repository_ = nullptr;
  QORFrmWindow window_{nullptr};
  QORFrmLayout layout_;
  QORFrmEditor editor_;
};

TEST_F(SubscriberTest, RepositoryChangesRepaintTheWindowsOnce) {
  QORBaseUnknown* subscriber = add_();
  ASSERT_NE(subscriber, nullptr);
  WriteBackground(255, 0, 0);
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
  EXPECT_EQ(window_.GetBackgroundColor(), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
  // The same value again differs from nothing pushed before.
  WriteBackground(255, 0, 0);
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
  // The result is the count of references left: 0 means the subscriber is gone, and the blue
  // written next no longer reaches the window.
  EXPECT_EQ(remove_(), 0u);
  WriteBackground(0, 0, 255);
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
}

TEST_F(SubscriberTest, OneSubscriberPerProcess) {
  QORBaseUnknown* first = add_();
  EXPECT_EQ(add_(), first);
  // Adding twice added no reference: one removal ends it.
  EXPECT_EQ(remove_(), 0u);
  WriteBackground(1, 2, 3);
  EXPECT_EQ(window_.GetBackgroundChanges(), 0);
}

TEST_F(SubscriberTest, RemoveWithoutAddCreatesAndDestroys) {
  EXPECT_EQ(remove_(), 0u);
  WriteBackground(1, 2, 3);
  EXPECT_EQ(window_.GetBackgroundChanges(), 0);
  // A later add makes a new one that listens.
  ASSERT_NE(add_(), nullptr);
  WriteBackground(4, 5, 6);
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
  EXPECT_EQ(remove_(), 0u);
}

TEST_F(SubscriberTest, ClassesAreKnownToTheObjectModeler) {
  const std::pair<const char*, const char*> rows[] = {{"QORVisuRepositorySubscriber", "QOREventSubscriber"},
                                                      {"QORMePrefSyncVindralRepoUpdate", "QORCommand"}};
  for (const auto& [type, parent] : rows) {
    SCOPED_TRACE(type);
    QORString found;
    ASSERT_EQ(QORDictionary::GetParentLateType(type, found), S_OK);
    EXPECT_EQ(found.str(), parent);
  }
}

// Not a SubscriberTest on purpose: the fixture's set-up loads the library, and with that load
// outstanding the dlclose below could not unload it.
TEST(VisOptionsUnload, DistributedRenderingIsSavedOffWhenTheLibraryUnloads) {
  qortest::TempFolder folder("qorvisunload");
  ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder));
  // Saved as 1 first, so that the 0 found in the file at the end can only have been written by the
  // unload.
  ASSERT_EQ(QORManageVindralRepository::QORSetDistributedRendering(1), S_OK);
  ASSERT_EQ(QORSaveVindralRepository(), S_OK);
  void* handle = dlopen("libQORVisOptions.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  ASSERT_EQ(dlclose(handle), 0);
  // The library is gone: loading it without loading gives nothing.
  if (void* still = dlopen("libQORVisOptions.so", RTLD_NOW | RTLD_NOLOAD)) {
    // A successful dlopen takes a reference even with RTLD_NOLOAD, so it is given back before
    // skipping.
    dlclose(still);
    GTEST_SKIP() << "the runtime kept the library loaded";
  }
  std::ifstream in(folder.path() / "VindralRepository.QORSetting");
  const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(saved.is_discarded());
  EXPECT_EQ(saved["values"]["DistributedRendering"], nlohmann::json(0));
  EXPECT_EQ(QORManageVindralRepository::QORGetDistributedRendering(), 0);
}

}  // namespace
