// The optimizer program's classes, linked into the test with the program's
// global application, and the program itself run on a small input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QORGDIPlusResourceManager.h"
#include "QORMetaClassKind.h"
#include "QORVisuK7GraphicsOptimizerApplication.h"
#include "QORVisuK7GraphicsOptimizerDocument.h"

namespace fs = std::filesystem;

namespace {

QORVisuK7GraphicsOptimizerApplication* Application() {
  return dynamic_cast<QORVisuK7GraphicsOptimizerApplication*>(QORInteractiveApplication::GetApplication());
}

// A folder of its own for one test, removed afterwards.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() / ("visuk7-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  fs::path Write(const char* name, const std::string& text) const {
    std::ofstream(path_ / name) << text;
    return path_ / name;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* kInput =
    "# a mid-range machine\n"
    "tier=1\n"
    "AntiAliasing=8\n"
    "ShadowMapSize=1024\n"
    "VSync=1\n"
    "TextureSize = 8192\n";
const char* kOptimized =
    "AntiAliasing=4\n"
    "ShadowMapSize=1024\n"
    "VSync=1\n"
    "TextureSize=4096\n";

TEST(QORVisuK7GraphicsOptimizerTest, StartUpMakesTheOneApplicationAndSwitchesOnTheGDIPlusManager) {
  QORVisuK7GraphicsOptimizerApplication* app = Application();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetApplicationName().str(), "QORVisuK7GraphicsOptimizerApplication");
  EXPECT_EQ(QORGDIPlus_RM_IsActivated(), 1);

  const QORMetaClass* meta = app->GetMetaObject();
  EXPECT_STREQ(meta->GetName(), "QORVisuK7GraphicsOptimizerApplication");
  EXPECT_EQ(meta->GetParent(), GraphicsOptimizerApplication::MetaObject());
  EXPECT_TRUE(QORIsAKindOf(meta, QORInteractiveApplication::MetaObject()));
  EXPECT_STREQ(app->GetLateType(), "");
}

TEST(QORVisuK7GraphicsOptimizerTest, CreateDocumentRefusesNullPointersAndStoresNothing) {
  QORVisuK7GraphicsOptimizerApplication* app = Application();
  ASSERT_NE(app, nullptr);
  auto* const sentinel = reinterpret_cast<GraphicsOptimizerDocument_OneShot*>(0x1);
  GraphicsOptimizerDocument_OneShot* document = sentinel;
  EXPECT_EQ(app->CreateDocument(nullptr, &document), E_INVALIDARG);
  EXPECT_EQ(document, sentinel);
  EXPECT_EQ(app->CreateDocument(app, nullptr), E_INVALIDARG);
  EXPECT_EQ(app->CreateDocument(nullptr, nullptr), E_INVALIDARG);
}

TEST(QORVisuK7GraphicsOptimizerTest, DocumentIsMadeForTheApplicationUnderItsName) {
  QORVisuK7GraphicsOptimizerApplication* app = Application();
  ASSERT_NE(app, nullptr);
  GraphicsOptimizerDocument_OneShot* document = nullptr;
  ASSERT_EQ(app->CreateDocument(app, &document), S_OK);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetApplication(), app);
  EXPECT_EQ(document->GetDocumentName().str(), "QORVisuK7GraphicsOptimizerDocument");
  EXPECT_STREQ(document->GetMetaObject()->GetName(), "QORVisuK7GraphicsOptimizerDocument");
  EXPECT_EQ(document->GetMetaObject()->GetParent(), GraphicsOptimizerDocument_OneShot::MetaObject());
  EXPECT_STREQ(document->GetLateType(), "");
  document->Release();
}

TEST(QORVisuK7GraphicsOptimizerTest, EachCreateBuilderGivesANewBuilder) {
  QORVisuK7GraphicsOptimizerApplication* app = Application();
  ASSERT_NE(app, nullptr);
  GraphicsOptimizerDocument_OneShot* document = nullptr;
  ASSERT_EQ(app->CreateDocument(app, &document), S_OK);
  ASSERT_NE(document, nullptr);

  EXPECT_EQ(document->CreateBuilder(nullptr), E_INVALIDARG);
  QORVisuK7GraphicsOptimizerBuilder* first = nullptr;
  QORVisuK7GraphicsOptimizerBuilder* second = nullptr;
  EXPECT_EQ(document->CreateBuilder(&first), S_OK);
  EXPECT_EQ(document->CreateBuilder(&second), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  // Its behaviour is the optimizer builder's.
  std::vector<GraphicsOptimizableParameter> parameters{{"AntiAliasing", 8}, {"Unknown", 8}};
  EXPECT_EQ(first->Build(0, parameters), S_OK);
  EXPECT_EQ(parameters[0].value, 0);
  EXPECT_EQ(parameters[1].value, 8);
  first->Release();
  second->Release();
  document->Release();
}

TEST(QORVisuK7GraphicsOptimizerTest, RunningOutOfMemoryGivesSuccessWithNullObject) {
  QORVisuK7GraphicsOptimizerApplication* app = Application();
  ASSERT_NE(app, nullptr);
  GraphicsOptimizerDocument_OneShot* document = nullptr;
  ASSERT_EQ(app->CreateDocument(app, &document), S_OK);
  ASSERT_NE(document, nullptr);

  QORObjectAllocator::FailAllocationForTest(1);
  GraphicsOptimizerDocument_OneShot* none = reinterpret_cast<GraphicsOptimizerDocument_OneShot*>(0x1);
  EXPECT_EQ(app->CreateDocument(app, &none), S_OK);
  EXPECT_EQ(none, nullptr);

  QORObjectAllocator::FailAllocationForTest(1);
  QORVisuK7GraphicsOptimizerBuilder* builder = reinterpret_cast<QORVisuK7GraphicsOptimizerBuilder*>(0x1);
  EXPECT_EQ(document->CreateBuilder(&builder), S_OK);
  EXPECT_EQ(builder, nullptr);
  document->Release();

  // The framework tests what it was given and does not run without a document.
  Folder folder;
  const fs::path input = folder.Write("in.txt", kInput);
  const std::string in = input.string(), out = (folder.path() / "out.txt").string();
  const char* argv[] = {"optimizer", "-input", in.c_str(), "-output", out.c_str()};
  QORObjectAllocator::FailAllocationForTest(1);
  EXPECT_EQ(app->Main(5, const_cast<char**>(argv)), 2);
  EXPECT_FALSE(fs::exists(out));
}

TEST(QORVisuK7GraphicsOptimizerTest, FrameworkRunsTheOneShotOptimizationThroughDocumentAndBuilder) {
  QORVisuK7GraphicsOptimizerApplication* app = Application();
  ASSERT_NE(app, nullptr);
  Folder folder;
  const fs::path input = folder.Write("in.txt", kInput);
  const std::string in = input.string(), out = (folder.path() / "out.txt").string();
  const char* argv[] = {"optimizer", "-input", in.c_str(), "-output", out.c_str()};
  EXPECT_EQ(app->Main(5, const_cast<char**>(argv)), 0);
  EXPECT_EQ(ReadAll(out), kOptimized);
  EXPECT_EQ(app->GetDocument(), nullptr) << "the document is released at the end";
}

// The program as the platform starts it: its process entry, its global
// application, a real input and output file.
class VisuK7GraphicsOptimizerProgramTest : public testing::Test {
 protected:
  int Run(const std::string& args) {
    const std::string command = std::string(VISUK7_OPTIMIZER_PROGRAM " ") + args;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Folder folder_;
};

TEST_F(VisuK7GraphicsOptimizerProgramTest, OptimizesASmallInput) {
  const fs::path input = folder_.Write("in.txt", kInput);
  const fs::path output = folder_.path() / "out.txt";
  EXPECT_EQ(Run("-input '" + input.string() + "' -output '" + output.string() + "'"), 0);
  EXPECT_EQ(ReadAll(output), kOptimized);
}

TEST_F(VisuK7GraphicsOptimizerProgramTest, BadInputFailsAndWritesNothing) {
  struct Case {
    const char* name;
    const char* input;  // null: no such file
  };
  const Case cases[] = {
      {"missing input", nullptr},
      {"no tier", "AntiAliasing=8\n"},
      {"line without value", "tier=1\nAntiAliasing\n"},
      {"value not a number", "tier=1\nAntiAliasing=eight\n"},
      {"negative tier", "tier=-1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path input = c.input ? folder_.Write("in.txt", c.input) : folder_.path() / "absent.txt";
    const fs::path output = folder_.path() / "out.txt";
    EXPECT_EQ(Run("-input '" + input.string() + "' -output '" + output.string() + "'"), 3);
    EXPECT_FALSE(fs::exists(output));
    fs::remove(input);
  }
  EXPECT_EQ(Run("-input '" + folder_.path().string() + "' -output '" + (folder_.path() / "o").string() + "'"),
            3)
      << "a folder as input";
  const fs::path input = folder_.Write("in.txt", kInput);
  EXPECT_EQ(Run("-input '" + input.string() + "' -output '" + (folder_.path() / "none" / "o").string() + "'"),
            3)
      << "output in a missing folder";
}

}  // namespace
