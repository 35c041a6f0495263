// Runs command requests the way brelhost does: load the library, create the
// command, drive it through its entries, print each entry's output set as a
// JSON line, delete the command.
#pragma once

#include <cstddef>
#include <istream>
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
  // The longest request line a host reads, in bytes, its end of line not
  // counted: 64 MiB, room for a paste onto some 600,000 targets. A longer
  // line is refused before it is read whole.
  static constexpr size_t kMaxRequestBytes = Ovn::kMaxWireBytes;

  // Reads a script line: a JSON object with "library" and "command" (texts),
  // "version" (an integer), and optionally "input" (a parameter set in its
  // wire form, see Ovn::Parameters::ToJSON) and "iterative" (a boolean); no
  // other key. E_INVALIDARG with a reason on anything else; E_OUTOFMEMORY
  // when memory runs out while the line is parsed. request is unspecified
  // on failure.
  static HRESULT ParseRequest(std::string_view line, BrelCommandRequest& request, std::string& error);

  // Runs the script's lines in order until its end, each with Run; blank
  // lines and lines starting with # are skipped. A line longer than
  // mostBytes is refused before it is read whole (the rest of it is read and
  // dropped), a line that memory does not suffice to read or parse is
  // refused too, and so is a malformed line: each answers a line of its own,
  // "hr" E_OUTOFMEMORY (E_INVALIDARG for a malformed line), the command that
  // the start of the line names (an empty text when it names none), an empty
  // "output" and the reason in "errors" (for a malformed line "malformed
  // request line <n>: <reason>"); the script goes on with the session as it
  // was. S_OK at the end of the script when no line was malformed;
  // E_INVALIDARG at its end when one was, with lineNumber the first such line
  // and error "malformed line: <reason>". E_FAIL stops the script at a line
  // that cannot run (as Run) or when the script cannot be read,
  // E_OUTOFMEMORY when not even a refusal could be written; lineNumber is
  // then the line that stopped it and error says why.
  HRESULT RunScript(std::istream& script, std::ostream& out, std::string& error, int& lineNumber,
                    size_t mostBytes = kMaxRequestBytes);

  // Runs the request and writes one line per entry run to out:
  //   {"command":"<name>","hr":"0x<8 hex digits>","output":{...}}
  // with "phase" ("begin", "command" or "end") after "command" for an
  // iterative command, and "errors" (texts published on the input or output
  // set) after "output" when there are any. An iterative command stops at
  // the first entry that returns a failure code. An entry that throws, or
  // whose answer cannot be made (out of memory), answers a line of its
  // own: "hr" E_OUTOFMEMORY for an allocation failure, else E_FAIL, an empty
  // "output" and the reason in "errors" (when not even that line can be
  // made, one made before the entry ran); the edits of an entry that
  // succeeded but whose answer cannot be made are taken out (an entry's
  // edits are kept once its answer is made, see Ovn::AnswerHold), the command
  // is then deleted and the host goes on with its session. Running out of
  // memory anywhere around the command answers such a line too, or at worst
  // {"command":"","hr":"0x8007000E","output":{},"errors":["out of memory"]}
  // (E_OUTOFMEMORY returned only when out fails). A failure code of the command is its
  // result, not the runner's: S_OK once the command ran and was deleted.
  // E_FAIL with a reason when the library does not load, lacks an export,
  // does not serve the command (createCommand returns null, also when asked a
  // second time: the first null may be a failed allocation), or when another
  // exception escapes from creating or deleting the command.
  HRESULT Run(const BrelCommandRequest& request, std::ostream& out, std::string& error);

  BrelHostLoader& GetLoader() { return loader_; }

 private:
  static HRESULT ParseRequestOrThrow(std::string_view line, BrelCommandRequest& request, std::string& error);
  // Run without the guard against running out of memory around the command.
  HRESULT RunCommand(const BrelCommandRequest& request, std::ostream& out, std::string& error);

  BrelHostLoader loader_;
};
