// brelhost: the compute-server host. Runs commands of command libraries
// loaded by name, in one process and one session, and prints each entry's
// output set as a JSON line.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BrelHostRunner.h"
#include "QORSession.h"

namespace {

// Turns the command line into a single run of commands inside one session. main first loads the
// --load libraries in the order given, then hands the remaining arguments either to RunScript or
// to RunOne, and both drive the same BrelHostRunner. Answers go to standard output and messages to
// standard error, and the status those two functions return becomes the exit status. The session
// has to exist before the runner is made and is deleted after the runner is gone.
constexpr const char kSessionName[] = "brelhost";

// RunScript passes no line limit of its own, so the runner's default applies. The 67108864 below
// (64 * 1024 * 1024) is typed in by hand and has to be changed together with that default.
const char kUsage[] =
    "usage: brelhost [--load <Library>]... [--iterative] <Library> <Command> <version> [input-json]\n"
    "       brelhost [--load <Library>]... --script FILE\n"
    "\n"
    "--load loads a command library before any command runs, as the host loads its\n"
    "configured libraries at start, so that what it registers when it loads (extensions\n"
    "of other libraries' objects) is in place for the first command.\n"
    "\n"
    "Loads lib<Library>.so from the library path, creates <Command> with createCommand\n"
    "and runs it through OnCommand (with --iterative: OnBegin, OnCommand, OnEnd, stopping\n"
    "at the first failure code), then deletes it with deleteCommand.\n"
    "\n"
    "input-json is the input parameter set: a JSON object whose texts, booleans, integers,\n"
    "decimals (with a fraction or exponent) and arrays of one of those are typed parameters;\n"
    "a nested set is {\"$type\": \"<type name>\", \"value\": {...}}, an array of nested sets an\n"
    "array of such objects.\n"
    "\n"
    "A script holds one command per line:\n"
    "  {\"library\": \"L\", \"command\": \"C\", \"version\": 1, \"input\": {...}, \"iterative\": false}\n"
    "(\"input\" and \"iterative\" optional); blank lines and lines starting with # are skipped.\n"
    "A line may hold 67108864 bytes (64 MiB) at most: a longer one is refused before it is\n"
    "read whole, and it answers a line with \"hr\" 0x8007000E (out of memory), the command\n"
    "the start of the line names, an empty \"output\" and the reason in \"errors\", as does\n"
    "a line that there is not enough memory to read; the run goes on.\n"
    "A malformed line (not such an object) answers a line with \"hr\" 0x80070057, the\n"
    "command its start names, an empty \"output\" and \"malformed request line N: <why>\" in\n"
    "\"errors\"; the run goes on with the next line, and ends with exit status 1.\n"
    "All commands share one process and one session, named \"brelhost\".\n"
    "\n"
    "Each entry run prints one line on standard output:\n"
    "  {\"command\":\"C\",\"hr\":\"0x00000000\",\"output\":{...}}\n"
    "with \"phase\" (begin, command, end) for an iterative command and \"errors\" when texts\n"
    "were published on the parameter sets.\n"
    "\n"
    "A command that throws or runs out of memory answers its line with \"hr\" 0x8007000E\n"
    "(out of memory) or 0x80004005, an empty \"output\" and the reason in \"errors\"; the\n"
    "run goes on with the session as the command left it.\n"
    "\n"
    "Exit status: 0 when every command ran (whatever code it returned); 1 when a script\n"
    "line was malformed (at the end of the run, naming the first such line on standard\n"
    "error), or when a library does not load or lacks an export, or a command is not\n"
    "served (the run stops there, with a message on standard error); 2 on wrong usage.\n";

// Returns the wrong-usage status, so that a caller can print and leave in one statement. The
// reason comes before the long text.
int Usage(const char* why) {
  std::cerr << "brelhost: " << why << "\n" << kUsage;
  return 2;
}

// from_chars skips no leading space and takes no plus sign, and it reports an empty text or a
// value outside int through ec. Comparing last with end refuses trailing characters: "1x" stops at
// the x and is refused, while "-3" is accepted.
bool ParseVersion(const char* text, int& version) {
  const char* end = text + std::strlen(text);
  const auto [last, ec] = std::from_chars(text, end, version);
  return ec == std::errc() && last == end && last != text;
}

int RunScript(BrelHostRunner& runner, const char* path) {
  std::ifstream script(path);
  if (!script) {
    std::cerr << "brelhost: cannot open script " << path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::string error;
  int number = 0;
  // The runner sets number to the line it stopped at or, after a full run, to the first malformed
  // one, so the message reads as path:line: reason.
  if (FAILED(runner.RunScript(script, std::cout, error, number))) {
    std::cerr << "brelhost: " << path << ":" << number << ": " << error << "\n";
    return 1;
  }
  return 0;
}

int RunOne(BrelHostRunner& runner, int argc, char** argv) {
  BrelCommandRequest request;
  int i = 1;
  if (std::strcmp(argv[i], "--iterative") == 0) {
    request.iterative = true;
    ++i;
  }
  // For "L C 1" argc is 4 and i is 1, giving 3; --iterative raises both by one. With --iterative
  // alone the difference is 0, so argv[i] is not read past the arguments.
  if (argc - i < 3 || argc - i > 4) return Usage("expected <Library> <Command> <version> [input-json]");
  request.library = argv[i];
  request.command = argv[i + 1];
  if (!ParseVersion(argv[i + 2], request.version)) return Usage("<version> must be an integer");
  if (argc - i == 4) {
    std::string error;
    // A shortage of memory is told apart so that good JSON is not reported as malformed. Either
    // way the status is 1, since the usage itself was right.
    const HRESULT hr = request.input.FromJSON(argv[i + 3], &error);
    if (hr == E_OUTOFMEMORY) {
      std::cerr << "brelhost: out of memory reading input-json\n";
      return 1;
    }
    if (FAILED(hr)) {
      std::cerr << "brelhost: malformed input-json: " << error << "\n";
      return 1;
    }
  }
  std::string error;
  // A failure code returned by the command itself is printed in its answer line and does not fail
  // Run, so the status is then 0.
  if (FAILED(runner.Run(request, std::cout, error))) {
    std::cerr << "brelhost: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    return argc < 2 ? Usage("no command given") : (std::cout << kUsage, 0);
  std::vector<std::string> preload;
  int first = 1;
  // The --load options count only at the front: the first other argument ends the loop, and a
  // later --load is taken as part of the command.
  while (first < argc && std::strcmp(argv[first], "--load") == 0) {
    if (first + 1 >= argc) return Usage("--load takes one <Library>");
    preload.emplace_back(argv[first + 1]);
    first += 2;
  }
  if (first >= argc) return Usage("no command given");
  // The command part of the line, as if the --load options were not there.
  argv[first - 1] = argv[0];
  // With "brelhost --load A --script f", argc is 5 and first is 3: argv moves up by 2 and argc
  // becomes 3, so argv[1] is "--script". Without --load nothing moves.
  argc -= first - 1;
  argv += first - 1;
  const bool script = std::strcmp(argv[1], "--script") == 0;
  if (script && argc != 3) return Usage("--script takes one FILE");

  // Wrong usage found by main has returned by now, so those paths leave no session to delete.
  QORSession* session = nullptr;
  if (FAILED(QORSession::CreateSession(kSessionName, session))) {
    std::cerr << "brelhost: cannot create the session \"" << kSessionName << "\"\n";
    return 1;
  }
  int status = 1;
  {
    // The loader's libraries stay loaded after it goes: the session, deleted
    // below, may hold objects of theirs.
    BrelHostRunner runner;
    status = 0;
    // The first library that does not load ends the loop, and the nonzero status then keeps every
    // command from running.
    for (const std::string& name : preload) {
      std::string error;
      if (!runner.GetLoader().Load(name, error)) {
        std::cerr << "brelhost: " << error << "\n";
        status = 1;
        break;
      }
    }
    if (status == 0) status = script ? RunScript(runner, argv[2]) : RunOne(runner, argc, argv);
  }
  std::cout.flush();
  QORSession::DeleteSession(kSessionName);
  return status;
}
