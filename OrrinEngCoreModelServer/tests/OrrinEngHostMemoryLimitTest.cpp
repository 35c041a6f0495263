// brelhost in a process of its own, its address space limited by the test
// a little above what its session holds: a request line that the host cannot
// hold whole is answered, and the session goes on with its unsaved edit,
// which a save then stores (read back through a connection of the test's
// own). A malformed line is answered likewise, without any limit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "OrrinEngTestSupport.h"

extern char** environ;

namespace orrinengtest {
namespace {

using qortest::IdPath;

// A running brelhost reading script lines from the test.
class HostProcess {
 public:
  ~HostProcess() { Finish(); }

  bool Start(const std::filesystem::path& errors) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = ORRIN_TEST_BRELHOST;
    std::vector<std::string> args = {program, "--load", "OrrinEngCoreModelServer", "--script", "/dev/stdin"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toHost_ = in[1];
    fromHost_ = out[0];
    return spawned == 0;
  }

  // Writes the line; false once the host is gone.
  bool Send(const std::string& line) {
    const std::string text = line + "\n";
    size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = write(toHost_, text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      written += static_cast<size_t>(n);
    }
    return true;
  }

  // The next answer line (progress lines skipped); none once the host ended
  // or after 10 minutes of silence.
  std::optional<ordered_json> Answer() {
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.front() == '{') return ordered_json::parse(line, nullptr, false);
        continue;
      }
      pollfd ready{fromHost_, POLLIN, 0};
      const int polled = poll(&ready, 1, 600'000);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return std::nullopt;
      char chunk[65536];
      const ssize_t n = read(fromHost_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // The host's address space now, in bytes; 0 when it cannot be read.
  size_t AddressSpace() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
  }

  bool LimitAddressSpace(size_t bytes) const {
    const rlimit limit{bytes, bytes};
    return prlimit(pid_, RLIMIT_AS, &limit, nullptr) == 0;
  }

  // Ends the input and waits for the host: its exit status, or 128 + the
  // signal that ended it.
  int Finish() {
    if (toHost_ >= 0) close(toHost_);
    toHost_ = -1;
    if (fromHost_ >= 0) {
      while (Answer()) {
      }
      close(fromHost_);
    }
    fromHost_ = -1;
    if (pid_ <= 0) return status_;
    int wstatus = 0;
    while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int toHost_ = -1;
  int fromHost_ = -1;
  int status_ = -1;
  std::string buffer_;
};

std::string Line(const char* library, const char* command, int version, const Ovn::Parameters& in) {
  return std::string(R"({"library":")") + library + R"(","command":")" + command + R"(","version":)" +
         std::to_string(version) + R"(,"input":)" + in.ToJSON() + "}";
}

std::string SessionLine(const char* command, const ordered_json& paramInput, int version = 1) {
  Ovn::Parameters in;
  if (!paramInput.is_null()) in.WriteString("param_input", paramInput.dump());
  return Line("OrrinSessionServer", command, version, in);
}

ordered_json ResultOf(const ordered_json& answer) {
  if (!answer.contains("output") || !answer["output"].contains("result_output")) return ordered_json();
  return ordered_json::parse(answer["output"]["result_output"].get<std::string>(), nullptr, false);
}

class HostSession : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    // A host that ends while the test writes to it is a failure to report,
    // not a signal that ends the test.
    previousPipe_ = signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    if (previousPipe_ != SIG_ERR) signal(SIGPIPE, previousPipe_);
    EngTest::TearDown();
  }

  // Connects, opens the example model for editing and renames its top: the
  // session's unsaved edit.
  void StartSessionWithAnEdit(HostProcess& host) {
    ASSERT_TRUE(host.Start(StorePath() / "host-errors.txt"));
    const std::string connect = SessionLine(
        "OrrinSessionConnect",
        {{"_urlVaultra", StorePath().string()},
         {"_loginTicket", std::string(ExampleProductStore::kUser) + "|" + ExampleProductStore::kPassword},
         {"_tenant", "TST"}});
    const std::string open = SessionLine(
        "OrrinSessionOpen",
        {{"_physicalId", ExampleProductStore::kRootId}, {"_openOptions", {{"bEditMode", true}}}}, 2);
    Ovn::Parameters rename;
    qortest::WriteSelections(rename, "selections", {IdPath{ExampleProductStore::kRootId}});
    rename.WriteString("attributes", R"({"engineeringVersion": {"V_Name": "Renamed"}})");
    for (const std::string& line :
         {connect, open, Line("OrrinAuthoringServer", "OrrinAuthSetAttributes", 1, rename)}) {
      ASSERT_TRUE(host.Send(line));
      const std::optional<ordered_json> answer = host.Answer();
      ASSERT_TRUE(answer) << line;
      ASSERT_EQ((*answer)["hr"], "0x00000000") << answer->dump();
    }
  }

  // The session still holds the model and its edit: saved, and the store
  // read back.
  void ExpectTheEditIsSaved(HostProcess& host, int status = 0) {
    ASSERT_TRUE(
        host.Send(SessionLine("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}})));
    std::optional<ordered_json> answer = host.Answer();
    ASSERT_TRUE(answer) << "the host ended";
    EXPECT_EQ(ResultOf(*answer)["status_isopened"], true) << answer->dump();
    ASSERT_TRUE(host.Send(SessionLine("OrrinSessionSave", nullptr)));
    answer = host.Answer();
    ASSERT_TRUE(answer) << "the host ended";
    EXPECT_EQ(ResultOf(*answer)["status_save"], true) << answer->dump();
    EXPECT_EQ(host.Finish(), status);
    EXPECT_EQ(StoreReader(StorePath()).Attribute(ExampleProductStore::kRootId, "V_Name"), "Renamed");
  }

  void (*previousPipe_)(int) = SIG_ERR;
};

class OrrinEngHostMemoryLimit : public HostSession {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit that shows the fault";
#endif
    HostSession::SetUp();
  }
};

// A malformed line is answered with its number and reason, and the session
// goes on with its unsaved edit, which a later save stores; the host's exit
// status still tells that a line was malformed.
TEST_F(HostSession, AMalformedLineIsAnsweredAndTheEditStays) {
  HostProcess host;
  StartSessionWithAnEdit(host);
  if (HasFatalFailure()) return;
  // Lines 1 to 3 made the edit.
  ASSERT_TRUE(host.Send(R"({"library":"OrrinSessionServer","command":"OrrinSessionSave","version":"1"})"));
  const std::optional<ordered_json> answer = host.Answer();
  ASSERT_TRUE(answer) << "the host ended: status " << host.Finish();
  EXPECT_EQ((*answer)["command"], "OrrinSessionSave") << answer->dump();
  EXPECT_EQ((*answer)["hr"], "0x80070057") << answer->dump();
  EXPECT_EQ((*answer)["errors"], ordered_json::array({"malformed request line 4: \"version\" must be an integer"}))
      << answer->dump();
  // Nothing was saved by the malformed line.
  EXPECT_NE(StoreReader(StorePath()).Attribute(ExampleProductStore::kRootId, "V_Name"), "Renamed");
  ExpectTheEditIsSaved(host, 1);
}

// The lines a client may send that the host cannot hold whole: one past the
// size a request may have (a rename to a name of 65 MiB), and one within it
// whose parsed form does not fit (a reading of attributes of 60,000
// selections, 7 MB).
TEST_F(OrrinEngHostMemoryLimit, ARequestTheHostCannotHoldIsAnsweredAndTheEditStays) {
  // Room for the session's own work, not for the requests below.
  constexpr size_t kRoom = size_t{48} << 20;
  Ovn::Parameters longName;
  qortest::WriteSelections(longName, "selections", {IdPath{ExampleProductStore::kRootId}});
  longName.WriteString("attributes",
                       R"({"engineeringVersion": {"V_Name": ")" + std::string(65u << 20, 'n') + R"("}})");
  Ovn::Parameters wide;
  qortest::WriteSelections(wide, "selections",
                           std::vector<IdPath>(60'000, IdPath{ExampleProductStore::kRootId}));
  wide.WriteString("attributes", R"({"engineeringVersion": ["V_Name"]})");
  struct Case {
    const char* name;
    std::string line;
    const char* command;
  } cases[] = {
      {"past the size a request may have",
       Line("OrrinAuthoringServer", "OrrinAuthSetAttributes", 1, longName), "OrrinAuthSetAttributes"},
      {"within it, too large once parsed", Line("OrrinSessionServer", "OrrinSessionGetAttributes", 1, wide),
       "OrrinSessionGetAttributes"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshStore();
    HostProcess host;
    StartSessionWithAnEdit(host);
    if (HasFatalFailure()) return;
    const size_t used = host.AddressSpace();
    ASSERT_GT(used, 0u);
    ASSERT_TRUE(host.LimitAddressSpace(used + kRoom));
    EXPECT_TRUE(host.Send(c.line)) << "the host ended while the line was sent";
    std::string().swap(c.line);
    const std::optional<ordered_json> answer = host.Answer();
    ASSERT_TRUE(answer) << "the host ended: status " << host.Finish();
    EXPECT_EQ((*answer)["command"], c.command) << answer->dump();
    EXPECT_EQ((*answer)["hr"], "0x8007000E") << answer->dump();
    ExpectTheEditIsSaved(host);
  }
}

}  // namespace
}  // namespace orrinengtest
