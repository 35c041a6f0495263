// Tests of the brelhost program: its command line, scripts, output and exit
// status, run as a separate process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Starts the built brelhost program as a child process and compares its exit status, standard
// output and standard error with the expected texts. The fixture gives each test its own temporary
// directory, where WriteScript puts the script and Run puts the two output files before reading
// them back. A runs count in the answers shows whether commands shared a session: it rises from
// line to line in one process and starts at 1 in the next.
extern char** environ;

namespace {

// The status stays -1 when the program could not be started, a value that no exit status takes.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class BrelHostProgram : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so it needs a writable string; afterwards
    // pattern holds the real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "brelhost-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteScript(const std::string& text) {
    const std::string path = (dir_ / "script.jsonl").string();
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the program is started. A later call in the same test replaces the script, as the path stays
    // the same.
    std::ofstream(path) << text;
    return path;
  }

  // A file that cannot be opened reads as an empty text.
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs brelhost with args, standard output and error going to files.
  Outcome Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = BRELHOST_PATH;
    argv.push_back(program.data());
    // The argument array needs writable char pointers, which const args cannot give. The pointers
    // lead into these copies, so the vector must neither grow nor go away before the spawn.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = (dir_ / "out").string();
    const std::string errPath = (dir_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Tests call Run several times in one directory, so O_TRUNC is needed to keep a longer earlier
    // output from showing behind a shorter one. Files also let the child write any amount while
    // the parent just waits, where a full pipe would block it.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome outcome;
    // posix_spawn returns its error number, and 0 means started. The path is used as it stands,
    // without a search through PATH, and the child gets this process's environment.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return outcome;
    }
    int wstatus = 0;
    // The files are read after the child has ended, when its output is complete.
    waitpid(pid, &wstatus, 0);
    // A child ended by a signal gives 128 plus the signal number, as shells do: signal 11 becomes
    // 139. A crash therefore cannot pass for status 0, 1 or 2.
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    outcome.out = Slurp(outPath);
    outcome.err = Slurp(errPath);
    return outcome;
  }

  std::filesystem::path dir_;
};

}  // namespace

// The two echoes answer runs 1 and 2, which shows a shared session. Blank and comment lines leave
// no trace in the output, and the iterative command prints one line per phase.
TEST_F(BrelHostProgram, ScriptRunsEveryCommandInOneProcessAndSession) {
  const std::string script = WriteScript(
      "# two echoes and an iterative command\n"
      "\n"
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1,\"input\":{\"text\":\"one\"}}"
      "\n"
      "   # indented comment\n"
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":2}\n"
      "{\"library\":\"HostTestCommands\",\"command\":\"HostSteps\",\"version\":1,\"iterative\":true}\n");
  const Outcome r = Run({"--script", script});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"echo\":\"one\",\"session\":\"brelhost\","
      "\"runs\":1}}\n"
      "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":2}}\n"
      "{\"command\":\"HostSteps\",\"phase\":\"begin\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"Begin\"}}"
      "\n"
      "{\"command\":\"HostSteps\",\"phase\":\"command\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"Do\"}}"
      "\n"
      "{\"command\":\"HostSteps\",\"phase\":\"end\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"End\"}}\n");
}

// Every case is a process of its own, so runs is 1 each time. The status follows whether the
// command ran, not its code: "return":1 shows as hr 0x00000001, and failDo gives 0x80004005, yet
// both exit with 0. After the failed command phase no end line is printed.
TEST_F(BrelHostProgram, OneCommandFromTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"HostTestCommands", "HostEcho", "1", "{\"text\":\"hi\",\"return\":1}"},
       "{\"command\":\"HostEcho\",\"hr\":\"0x00000001\",\"output\":{\"echo\":\"hi\",\"session\":\"brelhost\","
       "\"runs\":1}}\n"},
      {{"HostTestCommands", "HostEcho", "3"},
       "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":1}}\n"},
      {{"--iterative", "HostTestCommands", "HostSteps", "1", "{\"failDo\":true}"},
       "{\"command\":\"HostSteps\",\"phase\":\"begin\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"Begin\"}"
       "}\n"
       "{\"command\":\"HostSteps\",\"phase\":\"command\",\"hr\":\"0x80004005\",\"output\":{\"phase\":\"Do\"}}"
       "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// Naming the same library twice is accepted, and runs is still 1 afterwards: loading alone runs no
// command.
TEST_F(BrelHostProgram, LoadedLibrariesComeBeforeTheCommands) {
  const std::string script =
      WriteScript("{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1}\n");
  const Outcome r = Run({"--load", "HostTestCommands", "--load", "HostTestCommands", "--script", script});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":1}}\n");
}

TEST_F(BrelHostProgram, ScriptStopsAtTheFirstLineThatCannotRun) {
  const std::string echo = "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1}\n";
  struct Case {
    std::string badLine;
    std::string says;
  } cases[] = {
      {"{\"library\":\"HostTestMissing\",\"command\":\"HostEcho\",\"version\":1}",
       ":3: cannot load library libHostTestMissing.so: "},
      {"{\"library\":\"HostTestNoDelete\",\"command\":\"HostEcho\",\"version\":1}",
       ":3: library libHostTestNoDelete.so does not export deleteCommand"},
      {"{\"library\":\"HostTestCommands\",\"command\":\"Nope\",\"version\":1}",
       ":3: library libHostTestCommands.so does not serve command Nope version 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badLine);
    const std::string script = WriteScript(echo + "\n" + c.badLine + "\n" + echo);
    const Outcome r = Run({"--script", script});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("brelhost: " + script + c.says, 0), 0u) << r.err;
    // The line before ran; the one after did not.
    EXPECT_EQ(r.out,
              "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":"
              "1}}\n");
  }
}

// A malformed line is answered with its number and reason and the run goes
// on in the same session; the exit status still tells the script failed.
TEST_F(BrelHostProgram, ScriptGoesOnAfterAMalformedLineAndExitsWithOne) {
  // The first case is cut off before its closing brace, yet its answer names HostEcho, since the
  // name is picked from the start of the line. The second is valid JSON and is refused later, when
  // its input is turned into parameters.
  const std::string echo = "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1}\n";
  struct Case {
    std::string badLine;
    std::string says;
    std::string answer;
  } cases[] = {
      {"{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\"", ":3: malformed line: not a JSON object",
       "{\"command\":\"HostEcho\",\"hr\":\"0x80070057\",\"output\":{},\"errors\":[\"malformed request line 3: "
       "not a JSON object\"]}\n"},
      {"{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1,\"input\":{\"a\":null}}",
       ":3: malformed line: \"input\": parameter \"a\": null has no parameter kind",
       "{\"command\":\"HostEcho\",\"hr\":\"0x80070057\",\"output\":{},\"errors\":[\"malformed request line 3: "
       "\\\"input\\\": parameter \\\"a\\\": null has no parameter kind\"]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badLine);
    // The good line after the bad one answers runs 2, which shows that the run went on and that
    // the refused line ran no echo.
    const std::string script = WriteScript(echo + "\n" + c.badLine + "\n" + echo);
    const Outcome r = Run({"--script", script});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("brelhost: " + script + c.says, 0), 0u) << r.err;
    EXPECT_EQ(r.out,
              "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":"
              "1}}\n" +
                  c.answer +
                  "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":"
                  "2}}\n");
  }
}

// A command that throws or runs out of memory answers an error; the lines
// after it run in the same session.
TEST_F(BrelHostProgram, ScriptGoesOnAfterACommandThatThrows) {
  // Failures inside a command are answers, not script errors, so the status is 0 and standard
  // error stays empty. The last echo answers runs 2, so the session lived through both failures.
  const std::string echo = "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1}\n";
  const std::string script = WriteScript(
      echo + "{\"library\":\"HostTestCommands\",\"command\":\"HostOutOfMemory\",\"version\":1}\n" +
      "{\"library\":\"HostTestCommands\",\"command\":\"HostThrow\",\"version\":1}\n" + echo);
  const Outcome r = Run({"--script", script});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":1}}\n"
      "{\"command\":\"HostOutOfMemory\",\"hr\":\"0x8007000E\",\"output\":{},\"errors\":[\"out of memory in "
      "command HostOutOfMemory of library HostTestCommands\"]}\n"
      "{\"command\":\"HostThrow\",\"hr\":\"0x80004005\",\"output\":{},\"errors\":[\"exception from "
      "command HostThrow of library HostTestCommands: thrown by OnCommand\"]}\n"
      "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"brelhost\",\"runs\":2}}\n");
}

// Status 2 stands for arguments that cannot be understood and 1 for a well-formed request that
// cannot be carried out. In {"--load", "HostTestCommands"} the option takes the only name, so no
// command is left. With a missing --load library, the valid command behind it does not run.
TEST_F(BrelHostProgram, WrongUsageAndUnreadableScript) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{}, 2, "brelhost: no command given\nusage: brelhost"},
      {{"--script"}, 2, "brelhost: --script takes one FILE\nusage:"},
      {{"HostTestCommands", "HostEcho"},
       2,
       "brelhost: expected <Library> <Command> <version> [input-json]\n"},
      {{"HostTestCommands", "HostEcho", "1x"}, 2, "brelhost: <version> must be an integer\n"},
      {{"HostTestCommands", "HostEcho", "1", "{\"a\":"},
       1,
       "brelhost: malformed input-json: malformed JSON text\n"},
      {{"HostTestMissing", "HostEcho", "1"}, 1, "brelhost: cannot load library libHostTestMissing.so: "},
      {{"--load"}, 2, "brelhost: --load takes one <Library>\nusage:"},
      {{"--load", "HostTestCommands"}, 2, "brelhost: no command given\nusage:"},
      {{"--load", "HostTestMissing", "HostTestCommands", "HostEcho", "1"},
       1,
       "brelhost: cannot load library libHostTestMissing.so: "},
      {{"--script", "/nonexistent/script.jsonl"},
       1,
       "brelhost: cannot open script /nonexistent/script.jsonl: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    // Only the beginning is compared, because the usage text or a system message may follow.
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    // Nothing may reach standard output in these cases, so a reader of the answer lines never
    // meets usage or error text there.
    EXPECT_EQ(r.out, "");
  }
}
