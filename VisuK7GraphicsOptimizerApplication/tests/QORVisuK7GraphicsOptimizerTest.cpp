// The optimizer program's classes, linked into the test with the program's
// global application, and the program itself run on a small input.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QORFileState.h"
#include "QORGDIPlusResourceManager.h"
#include "QORMetaClassKind.h"
#include "QORVisuK7GraphicsOptimizerApplication.h"
#include "QORVisuK7GraphicsOptimizerDocument.h"

namespace fs = std::filesystem;

namespace {

// The cast gives null both when there is no application and when it is of another class, so the
// tests assert on the result before using it.
QORVisuK7GraphicsOptimizerApplication* Application() {
  return dynamic_cast<QORVisuK7GraphicsOptimizerApplication*>(QORInteractiveApplication::GetApplication());
}

// A folder of its own for one test, removed afterwards.
class Folder {
 public:
  Folder() {
    // The process id separates test processes running side by side, and the test's name separates
    // the tests within one process.
    path_ = fs::temp_directory_path() / ("visuk7-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would otherwise add to the file counts
    // that tests check.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  fs::path Write(const char* name, const std::string& text) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any program is started on the file.
    std::ofstream(path_ / name) << text;
    return path_ / name;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The comment line, the tier line and the spaces around the last equals sign are there for the
// parser; none of them comes back in kOptimized.
const char* kInput =
    "# a mid-range machine\n"
    "tier=1\n"
    "AntiAliasing=8\n"
    "ShadowMapSize=1024\n"
    "VSync=1\n"
    "TextureSize = 8192\n";
// At tier 1, AntiAliasing goes from 8 to 4 and TextureSize from 8192 to 4096, while ShadowMapSize
// and VSync keep their values. The lines stay in input order.
const char* kOptimized =
    "AntiAliasing=4\n"
    "ShadowMapSize=1024\n"
    "VSync=1\n"
    "TextureSize=4096\n";

TEST(QORVisuK7GraphicsOptimizerTest, StartUpMakesTheOneApplicationAndSwitchesOnTheGDIPlusManager) {
  QORVisuK7GraphicsOptimizerApplication* app = Application();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetApplicationName().str(), "QORVisuK7GraphicsOptimizerApplication");
  // Nothing in the test switches the manager on; the initialiser that follows the global
  // application did so before main.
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
  // An address that is never dereferenced. Being neither null nor a real document, it reveals a
  // store of either kind.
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
  // The document's destructor is protected, so the reference received from CreateDocument is given
  // back this way.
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
  // Both builders are still alive here, so different addresses prove two objects; had the first
  // been released earlier, its address could have been reused.
  EXPECT_NE(first, second);

  // Its behaviour is the optimizer builder's.
  std::vector<GraphicsOptimizableParameter> parameters{{"AntiAliasing", 8}, {"Unknown", 8}};
  // With 0 as first argument AntiAliasing falls from 8 to 0, where tier 1 in kInput leaves 4. A
  // name the builder does not know keeps its value.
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

  // Armed directly before the call, so that the allocation inside it is the one that fails. The
  // document used further down was made beforehand.
  QORObjectAllocator::FailAllocationForTest(1);
  // Starts out non-null, so the null checked afterwards must have been stored by the call.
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
  // Armed after the files and arguments are ready, so the failure falls on the run itself. Its
  // code 2 differs from the 3 that the program tests expect for bad input or an output that cannot
  // be written.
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
  // Runs inside the test process on the global application, so GetDocument can be checked
  // afterwards; the program tests further down see just the exit code and the files.
  EXPECT_EQ(app->Main(5, const_cast<char**>(argv)), 0);
  EXPECT_EQ(ReadAll(out), kOptimized);
  EXPECT_EQ(app->GetDocument(), nullptr) << "the document is released at the end";
}

// The program as the platform starts it: its process entry, its global
// application, a real input and output file.
class VisuK7GraphicsOptimizerProgramTest : public testing::Test {
 protected:
  // The command passes through a shell, which is why callers put paths in single quotes.
  int Run(const std::string& args) {
    const std::string command = std::string(VISUK7_OPTIMIZER_PROGRAM " ") + args;
    const int status = std::system(command.c_str());
    // A program ended by a signal gives -1, which matches no expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Starts the program on input and output; its process, or -1.
  static pid_t Start(const fs::path& input, const fs::path& output) {
    const std::string in = input.string(), out = output.string();
    // The closing null marks the end of the list for posix_spawn, which takes no count, unlike the
    // calls to Main.
    const char* argv[] = {VISUK7_OPTIMIZER_PROGRAM, "-input", in.c_str(), "-output", out.c_str(), nullptr};
    pid_t pid = -1;
    // posix_spawn reports failure through its return value, and pid is meaningful only when that
    // is 0.
    return posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) == 0 ? pid : -1;
  }
  // The exit code of a started program, or -1.
  static int Finish(pid_t pid) {
    int status = 0;
    // A failed start arrives here as -1 and must not reach waitpid, where -1 means any child and
    // could collect another run's status.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // No shell is involved, so paths need no quoting, unlike in Run.
  static int RunOn(const fs::path& input, const fs::path& output) { return Finish(Start(input, output)); }
  // Counts direct entries, with a link or a second name of a file counting as one more. Tests use
  // it to notice stray files left by a run.
  size_t FilesInFolder() const {
    return size_t(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()));
  }
  Folder folder_;
};

using qortest::FileState;
using qortest::StateOf;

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
    // The cases share one output path, so a file wrongly written by one would also fail those
    // after it.
    EXPECT_FALSE(fs::exists(output));
    // Removing the absent file of the first case is harmless: fs::remove just returns false.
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

// No file but the output is written or removed: not an input named as the
// output with ".tmp" after it, nor a user's own file of that name.
TEST_F(VisuK7GraphicsOptimizerProgramTest, FilesBesideTheOutputAreLeftAlone) {
  const struct {
    const char* what;
    const char* input;
    const char* beside;  // another file of the folder, or null
  } cases[] = {
      {"input named as the output with .tmp after it", "report.tmp", nullptr},
      {"user's own file of that name beside the output", "in.txt", "report.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the report written by the first case could pass for the second one's output,
    // and its files would upset the count.
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    const fs::path input = folder_.Write(c.input, kInput);
    if (c.beside) folder_.Write(c.beside, "the user's own notes\n");
    EXPECT_EQ(RunOn(input, folder_.path() / "report"), 0);
    EXPECT_EQ(ReadAll(folder_.path() / "report"), kOptimized);
    // In the first case the input is report.tmp, so a run that used that name for temporary text
    // would destroy its own input.
    EXPECT_EQ(ReadAll(input), kInput);
    if (c.beside) {
      EXPECT_EQ(ReadAll(folder_.path() / c.beside), "the user's own notes\n");
    }
    // Input and output make 2, and the user's notes make 3; a leftover temporary file would add
    // one.
    EXPECT_EQ(FilesInFolder(), c.beside ? 3u : 2u);
  }
}

// The output is written as every whole-file writer of the platform writes
// its file: a link is written through and stays, a file of two names is
// rewritten in place so both names see the result, the mode is kept, and a
// file nobody may write is refused and left as it was.
TEST_F(VisuK7GraphicsOptimizerProgramTest, OutputIsWrittenAsTheOtherWholeFileWritersDo) {
  const fs::path input = folder_.Write("in.txt", kInput);
  const fs::path document = folder_.Write("document.txt", "the user's own document\n");
  // Sets a known owner-only mode, so a run that put a newly created file in place would be likely
  // to show a different one.
  fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(document, folder_.path() / "link.txt");
  const FileState original = StateOf(document);
  EXPECT_EQ(RunOn(input, folder_.path() / "link.txt"), 0);
  EXPECT_TRUE(fs::is_symlink(folder_.path() / "link.txt"));
  // Taken from the link's target: the new text must have arrived there, with the link itself still
  // a link.
  FileState now = StateOf(document);
  EXPECT_EQ(now.content, kOptimized);
  EXPECT_EQ(now.mode, original.mode);

  const fs::path twice = folder_.Write("named-twice.txt", "a document of two names\n");
  fs::create_hard_link(twice, folder_.path() / "other-name.txt");
  const FileState named = StateOf(twice);
  EXPECT_EQ(RunOn(input, twice), 0);
  // Read through the name the run was not given. Had the run put a new file under named-twice.txt,
  // this name would still show the old text and the inodes would differ.
  now = StateOf(folder_.path() / "other-name.txt");
  EXPECT_EQ(now.content, kOptimized);
  EXPECT_EQ(now.inode, named.inode);

  const fs::path readOnly = folder_.Write("read-only.txt", "a document nobody may write\n");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  const FileState kept = StateOf(readOnly);
  EXPECT_EQ(RunOn(input, readOnly), 3);
  EXPECT_EQ(StateOf(readOnly), kept);
  // The refusal must hold through a link too, so that writing through links does not become a way
  // round the target's mode.
  fs::create_symlink(readOnly, folder_.path() / "read-only-link.txt");
  EXPECT_EQ(RunOn(input, folder_.path() / "read-only-link.txt"), 3);
  EXPECT_EQ(StateOf(readOnly), kept);
  // The input, document.txt and its link, the two hard-linked names, and read-only.txt with its
  // link make 7; neither the refused runs nor the successful ones leave anything extra.
  EXPECT_EQ(FilesInFolder(), 7u);
}

// Runs of two documents on one output at the same time: each succeeds, and
// the output is the whole document of one of them, never a mix of both.
TEST_F(VisuK7GraphicsOptimizerProgramTest, ConcurrentRunsOnOneOutputNeverMixDocuments) {
  // Documents long enough that writing them takes many calls.
  std::string first = "tier=2\n", second = "tier=2\n", firstOptimized, secondOptimized;
  // For i = 7 the first document gets Parameter7=1 and the second Parameter7=2. Both outputs have
  // the same length and differ by one digit per line, so a mix could have the right size and still
  // be caught by comparing the text.
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "Parameter" + std::to_string(i);
    first += name + "=1\n";
    firstOptimized += name + "=1\n";
    second += name + "=2\n";
    secondOptimized += name + "=2\n";
  }
  const fs::path a = folder_.Write("a.txt", first), b = folder_.Write("b.txt", second);
  // Not removed between rounds: the first round creates the file and the later ones rewrite it.
  const fs::path output = folder_.path() / "out.txt";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    pid_t runs[4];
    // All four are started before any is waited for, so that they can overlap. Runs 0 and 2 take
    // a.txt, runs 1 and 3 take b.txt.
    for (int i = 0; i < 4; ++i) runs[i] = Start(i % 2 ? b : a, output);
    // Every run must have ended before the output is read, or the test could see a write in
    // progress.
    for (pid_t run : runs) EXPECT_EQ(Finish(run), 0);
    const std::string result = ReadAll(output);
    // Which document wins depends on timing, so either is accepted as long as it is complete.
    EXPECT_TRUE(result == firstOptimized || result == secondOptimized)
        << result.size() << " bytes, neither document";
    // The two inputs and the output; four overlapping runs must leave no working files behind.
    EXPECT_EQ(FilesInFolder(), 3u);
  }
}

}  // namespace
