// Test-only command library: see HostTestCommands.h.
#include "HostTestCommands.h"

#include <new>
#include <stdexcept>
#include <string>

#include "BrelCommandLibrary.h"
#include "QORSession.h"

namespace {

// Implements commands whose outputs, errors, failures and exceptions are known in advance, for a
// host that loads this library and calls its exports. createCommand picks the class by name, the
// host runs the object, and deleteCommand destroys it. Both counters belong to the whole process:
// Counted keeps liveCommands in step with construction and destruction, and HostEcho raises
// echoRuns each time its Execute gets that far.
int liveCommands = 0;
int echoRuns = 0;

// Counts live commands, so tests see that deleteCommand ran.
class Counted {
 public:
  Counted() { ++liveCommands; }
  // A copy would not go through the counting constructor but would still be counted down when
  // destroyed, leaving the count too low.
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --liveCommands; }
};

class HostEcho : public BrelReadOnlyOperation, Counted {
 public:
  explicit HostEcho(Ovn::Node& node) : BrelReadOnlyOperation("HostEcho", node) {}
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override {
    QORUnicodeString text;
    if (SUCCEEDED(in.ReadString("text", text))) out.WriteString("echo", text);
    const QORSession* session = QORSession::GetPtrSession();
    out.WriteString("session", session ? session->GetName().str() : std::string("none"));
    // Counted before the return code is read, so a run that is told to fail counts as well.
    out.WriteInt32("runs", ++echoRuns);
    if (SUCCEEDED(in.ReadString("publish", text))) {
      in.PublishError(text);
      out.PublishError("output " + text.str());
    }
    int32_t code = S_OK;
    in.ReadInt32("return", code);
    return code;
  }
};

class HostSteps : public BrelIterativeOperation, Counted {
 public:
  explicit HostSteps(Ovn::Node& node) : BrelIterativeOperation("HostSteps", node) {}
  HRESULT Begin(const Ovn::Parameters&, Ovn::Parameters& out) override {
    return out.WriteString("phase", "Begin");
  }
  HRESULT Do(const Ovn::Parameters& in, Ovn::Parameters& out) override {
    RETURN_IF_FAILED(out.WriteString("phase", "Do"));
    bool fail = false;
    // Without "failDo" the read fails and the entry succeeds.
    return SUCCEEDED(in.ReadBool("failDo", fail)) && fail ? E_FAIL : S_OK;
  }
  HRESULT End(const Ovn::Parameters&, Ovn::Parameters& out) override {
    return out.WriteString("phase", "End");
  }
};

// Overrides OnCommand rather than Execute, so the exception does not meet the guard that the
// operation base has around Execute.
class HostThrow : public BrelReadOnlyOperation, Counted {
 public:
  explicit HostThrow(Ovn::Node& node) : BrelReadOnlyOperation("HostThrow", node) {}
  BrelResult OnCommand(const Ovn::Parameters&, Ovn::Channel&) override {
    throw std::runtime_error("thrown by OnCommand");
  }
};

// Runs out of memory in OnCommand.
class HostOutOfMemory : public BrelReadOnlyOperation, Counted {
 public:
  explicit HostOutOfMemory(Ovn::Node& node) : BrelReadOnlyOperation("HostOutOfMemory", node) {}
  BrelResult OnCommand(const Ovn::Parameters&, Ovn::Channel&) override { throw std::bad_alloc(); }
};

// Runs out of memory in Execute, under the operation base's guard.
class HostExecuteOutOfMemory : public BrelReadOnlyOperation, Counted {
 public:
  explicit HostExecuteOutOfMemory(Ovn::Node& node) : BrelReadOnlyOperation("HostExecuteOutOfMemory", node) {}
  HRESULT Execute(const Ovn::Parameters&, Ovn::Parameters&) override { throw std::bad_alloc(); }
};

}  // namespace

int hostTestLiveCommands() { return liveCommands; }

void hostTestResetEchoRuns() { echoRuns = 0; }

// Null stands for an unknown name, a version below 1 and, through std::nothrow, a failed
// allocation alike; the caller cannot tell them apart.
BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name, int version) {
  if (version < 1) return nullptr;
  if (name == "HostEcho") return new (std::nothrow) HostEcho(node);
  if (name == "HostSteps") return new (std::nothrow) HostSteps(node);
  if (name == "HostThrow") return new (std::nothrow) HostThrow(node);
  if (name == "HostOutOfMemory") return new (std::nothrow) HostOutOfMemory(node);
  if (name == "HostExecuteOutOfMemory") return new (std::nothrow) HostExecuteOutOfMemory(node);
  return nullptr;
}

HRESULT declareTypes() { return S_OK; }

// Pairs with the new in createCommand, so the library that allocated a command also frees it.
// Deleting null does nothing.
void deleteCommand(BrelOperation* op) { delete op; }
