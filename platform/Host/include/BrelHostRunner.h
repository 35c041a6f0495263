// Runs command requests the way brelhost does: load the library, create the
// command, drive it through its entries, print each entry's output set as a
// JSON line, delete the command.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "BrelHostLoader.h"

// One command to run: a script line, or brelhost's command line.
struct BrelCommandRequest {
  std::string library;
  std::string command;
  int version = 0;
  bool iterative = false;  // run OnBegin, OnCommand and OnEnd instead of OnCommand alone
  Ovn::Parameters input;
};

class BrelHostRunner {
 public:
  // Reads a script line: a JSON object with "library" and "command" (texts),
  // "version" (an integer), and optionally "input" (a parameter set in its
  // wire form, see Ovn::Parameters::ToJSON) and "iterative" (a boolean); no
  // other key. E_INVALIDARG with a reason on anything else; request is then
  // unspecified.
  static HRESULT ParseRequest(std::string_view line, BrelCommandRequest& request, std::string& error);

  // Runs the request and writes one line per entry run to out:
  //   {"command":"<name>","hr":"0x<8 hex digits>","output":{...}}
  // with "phase" ("begin", "command" or "end") after "command" for an
  // iterative command, and "errors" (texts published on the input or output
  // set) after "output" when there are any. An iterative command stops at
  // the first entry that returns a failure code. An entry that throws, or
  // whose answer cannot be written (out of memory), answers a line of its
  // own: "hr" E_OUTOFMEMORY for an allocation failure, else E_FAIL, an empty
  // "output" and the reason in "errors"; the command is then deleted and the
  // host goes on with its session. Running out of memory anywhere around the
  // command answers such a line too (E_OUTOFMEMORY returned only when even
  // that line cannot be written). A failure code of the command is its
  // result, not the runner's: S_OK once the command ran and was deleted.
  // E_FAIL with a reason when the library does not load, lacks an export,
  // does not serve the command (createCommand returns null, also when asked a
  // second time: the first null may be a failed allocation), or when another
  // exception escapes from creating or deleting the command.
  HRESULT Run(const BrelCommandRequest& request, std::ostream& out, std::string& error);

  BrelHostLoader& GetLoader() { return loader_; }

 private:
  // Run without the guard against running out of memory around the command.
  HRESULT RunCommand(const BrelCommandRequest& request, std::ostream& out, std::string& error);

  BrelHostLoader loader_;
};
