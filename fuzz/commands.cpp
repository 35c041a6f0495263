// The command libraries' JSON inputs as a client could send them: script
// lines, each a request (library, command, version, input set), run by the
// host's runner against the example product store, as brelhost runs them.
// Each input starts from a fresh store: a copy of the one seeded once into a
// template folder (a copy costs a small part of a seed); after it the scene
// is removed, the session closed and disconnected, and what the input left is
// checked: the store's integrity through a connection of our own, no
// provider still connected, and every line the runner wrote a result of the
// command asked for. A finding aborts, which both the fuzzer and the seed
// replay report.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "BrelHostRunner.h"
#include "ExampleProductStore.h"
#include "QORPLMConnectionTools.h"
#include "QORPLMStore.h"

namespace {

std::string folder;
// The example store as seeded, copied into folder for each input; nothing
// connects to it.
std::string templateFolder;
// When the template's store file was written: an input that reached it and
// wrote would make the next copies no fresh stores.
std::filesystem::file_time_type templateWritten;
BrelHostRunner* runner = nullptr;

// Only the command libraries: a request never loads any other library.
const std::set<std::string> kLibraries = {"OrrinSessionServer", "OrrinEngCoreModelServer",
                                          "OrrinAuthoringServer", "LumoCSGenUXOperations"};
constexpr int kMaxLines = 16;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "commands: %s\n", what.c_str());
  std::abort();
}

// Every line is {"command": <the request's>, "hr": "0x<8 hex digits>", "output": {...}, ...}.
void CheckResultLines(const BrelCommandRequest& request, const std::string& lines) {
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json result = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    const bool wellFormed = result.is_object() && result.value("command", "") == request.command &&
                            result.contains("hr") && result["hr"].is_string() &&
                            result["hr"].get<std::string>().size() == 10 && result.contains("output") &&
                            result["output"].is_object();
    if (!wellFormed) Finding("result line of " + request.command + " is not a result: " + line);
  }
}

void RunLine(std::string_view line) {
  BrelCommandRequest request;
  std::string error;
  if (FAILED(BrelHostRunner::ParseRequest(line, request, error))) return;
  if (!kLibraries.count(request.library)) return;
  std::ostringstream out;
  runner->Run(request, out, error);
  // For writing seeds: what each command answered.
  static const bool verbose = std::getenv("QOR_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "%s%s\n", out.str().c_str(), error.c_str());
  // A command library's entries end in a catch-all: nothing escapes them.
  if (error.find("exception from") != std::string::npos) Finding(error);
  CheckResultLines(request, out.str());
}

// libFuzzer's timer signal does not restart the system calls it interrupts
// (EINTR): each call is made again, and what was copied stays copied, so the
// copy ends however often the signal comes.
int Retried(const std::function<long()>& call) {
  long result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

// The bytes of one file into a new file; the reason in why when it fails.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) {
  const int in = Retried([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); });
  if (in < 0) {
    why = "cannot open " + from.string() + ": " + std::strerror(errno);
    return false;
  }
  const int out = Retried([&] { return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
  if (out < 0) {
    why = "cannot create " + to.string() + ": " + std::strerror(errno);
    ::close(in);
    return false;
  }
  char buffer[1 << 16];
  bool copied = true;
  for (;;) {
    const long got = Retried([&] { return ::read(in, buffer, sizeof buffer); });
    if (got <= 0) {
      if (got < 0) why = "cannot read " + from.string() + ": " + std::strerror(errno);
      copied = got == 0;
      break;
    }
    for (long done = 0; copied && done < got;) {
      const long put = Retried([&] { return ::write(out, buffer + done, got - done); });
      if (put <= 0) {
        why = "cannot write " + to.string() + ": " + std::strerror(put < 0 ? errno : EIO);
        copied = false;
      } else {
        done += put;
      }
    }
    if (!copied) break;
  }
  ::close(in);
  if (::close(out) != 0 && copied) {
    why = "cannot close " + to.string() + ": " + std::strerror(errno);
    copied = false;
  }
  return copied;
}

// A fresh example store in the folder, whatever the last input left there:
// the template's files copied into an emptied folder.
void FreshStore() {
  std::error_code ec;
  if (std::filesystem::last_write_time(std::filesystem::path(templateFolder) / QORPLMStore::kFileName, ec) !=
          templateWritten ||
      ec)
    Finding("the seeded store in " + templateFolder + " changed");
  std::filesystem::remove_all(folder, ec);
  if (ec) Finding("cannot empty " + folder + ": " + ec.message());
  std::filesystem::create_directory(folder, ec);
  if (ec) Finding("cannot make " + folder + ": " + ec.message());
  for (auto it = std::filesystem::recursive_directory_iterator(templateFolder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::filesystem::path to = std::filesystem::path(folder) / it->path().lexically_relative(templateFolder);
    std::string why;
    if (it->is_directory(ec)) {
      std::filesystem::create_directory(to, ec);
    } else if (!ec && !CopyFile(it->path(), to, why)) {
      Finding("cannot copy the seeded store into " + folder + ": " + why);
    }
  }
  if (ec) Finding("cannot copy the seeded store into " + folder + ": " + ec.message());
}

// The store file of a folder passes SQLite's own check and its references
// hold, read through a connection of our own.
void CheckStore(const std::string& folder) {
  const std::string file = (std::filesystem::path(folder) / QORPLMStore::kFileName).string();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    Finding("cannot open the store " + file);
  }
  std::string problems;
  for (const char* check : {"PRAGMA integrity_check", "PRAGMA foreign_key_check"}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, check, -1, &statement, nullptr) != SQLITE_OK) {
      problems += std::string(check) + ": " + sqlite3_errmsg(db) + "\n";
      continue;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row += std::string(i ? " " : "") + (text ? text : "NULL");
      }
      if (row != "ok") problems += std::string(check) + ": " + row + "\n";
    }
    if (rc != SQLITE_DONE) problems += std::string(check) + ": " + sqlite3_errmsg(db) + "\n";
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  if (!problems.empty()) Finding("the store is damaged:\n" + problems);
}

// The close and disconnect that end each input leave no provider connected.
void CheckDisconnected() {
  for (const char* provider : {"TST", "PLM1"}) {
    QORUnicodeString user, context, role, organization, project, location;
    if (SUCCEEDED(QORPLMConnectionTools::GetSecurityInfos(provider, user, context, role, organization,
                                                          project, location)))
      Finding(std::string("provider ") + provider + " is still connected after the disconnect");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qor-fuzz-commands-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  folder = pattern;
  // The store every input starts from, seeded once and checked before use;
  // the seeding closes the store, so its folder holds the whole of it.
  char templatePattern[] = "/tmp/qor-fuzz-commands-seeded-XXXXXX";
  if (!mkdtemp(templatePattern)) std::abort();
  templateFolder = templatePattern;
  std::string seedError;
  if (FAILED(ExampleProductStore::Seed(templateFolder, seedError)))
    Finding("cannot seed the store: " + seedError);
  CheckStore(templateFolder);
  std::error_code ec;
  templateWritten =
      std::filesystem::last_write_time(std::filesystem::path(templateFolder) / QORPLMStore::kFileName, ec);
  if (ec) Finding("cannot read the seeded store's time: " + ec.message());
  // The test provider's folder and account, as the main job sets them.
  setenv("NORB_VEXT_TSTPROVIDER", folder.c_str(), 1);
  setenv("VEXTTarvikUser", ExampleProductStore::kUser, 1);
  setenv("VEXTTarvikPasswd", ExampleProductStore::kPassword, 1);
  runner = new BrelHostRunner;
  std::string loadError;
  // Registers the engineering model's open filter before any open, as the
  // main job's --load does.
  runner->GetLoader().Load("OrrinEngCoreModelServer", loadError);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::remove_all(templateFolder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!runner) LLVMFuzzerInitialize(nullptr, nullptr);
  FreshStore();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (int lines = 0; start < text.size() && lines < kMaxLines; ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    RunLine(text.substr(start, end - start));
    start = end + 1;
  }
  // The scene goes first: closing with it shown is refused.
  RunLine(
      R"({"library": "OrrinSessionServer", "command": "OrrinSessionRemoveModelFromScene", "version": 1})");
  RunLine(R"({"library": "OrrinSessionServer", "command": "OrrinSessionClose", "version": 1})");
  RunLine(R"({"library": "OrrinSessionServer", "command": "OrrinSessionDisconnect", "version": 1})");
  CheckDisconnected();
  CheckStore(folder);
  return 0;
}
