// The operation bases: each routes the host's entries to its own.
#include "BrelOperations.h"

#include <exception>
#include <new>

// The node argument is not used here; the name goes into the error texts that Run publishes.
BrelOperation::BrelOperation(const QORUnicodeString& name, Ovn::Node&) : name_(name) {}

BrelOperation::~BrelOperation() = default;

// An entry that a derived base does not override answers E_NOTIMPL with an empty output, so an
// operation without a begin or end step needs no code for it.
BrelResult BrelOperation::OnBegin(const Ovn::Parameters&, Ovn::Channel&) { return BrelResult{E_NOTIMPL, {}}; }
BrelResult BrelOperation::OnCommand(const Ovn::Parameters&, Ovn::Channel&) {
  return BrelResult{E_NOTIMPL, {}};
}
BrelResult BrelOperation::OnEnd(const Ovn::Parameters&, Ovn::Channel&) { return BrelResult{E_NOTIMPL, {}}; }
void BrelOperation::OnDisconnect() {}
int BrelOperation::GetViewOptions(const int&) { return 0; }

// False while no entry runs, since the channel is then null; inside an entry it asks the channel
// of the innermost Run afresh at each call, so a long step can poll it.
bool BrelOperation::IsInterrupted() const {
  return running_channel_ && running_channel_->IsInterruptRequested();
}

// Calls entry with channel as the current one and turns an exception into a failure code plus a
// published text. If an entry running on channel 1 starts another on channel 2, IsInterrupted asks
// channel 2 until the inner call returns, then channel 1 again.
BrelResult BrelOperation::Run(Entry entry, const Ovn::Parameters& in, Ovn::Channel& channel) {
  // Restored on every way out, so a nested or later entry sees its own channel.
  struct RunningChannel {
    // A reference to the operation's member, so that the destructor writes the saved channel back
    // there and not into a copy.
    const Ovn::Channel*& slot;
    const Ovn::Channel* saved;
    ~RunningChannel() { slot = saved; }
  } running{running_channel_, running_channel_};
  // Must follow the saving above: in the other order the destructor would put back this call's own
  // channel, which may be gone by the next query.
  running_channel_ = &channel;

  // Declared outside the try, so that what the entry wrote before it threw is still returned, with
  // the error text added to the same set.
  BrelResult result;
  try {
    result.hr = entry(*this, in, result.output);
  } catch (const std::bad_alloc&) {
    // The most specific code; the text is best effort, memory being short.
    result.hr = E_OUTOFMEMORY;
    try {
      result.output.PublishError("out of memory in command " + name_.str());
    } catch (...) {
    }
  } catch (const std::exception& e) {
    // The host must get an answer, never an exception.
    result.hr = result.output.PublishError("exception in command " + name_.str() + ": " + e.what());
  } catch (...) {
    result.hr = result.output.PublishError("unknown exception in command " + name_.str());
  }
  return result;
}

// ---- basic

BrelResult BrelBasicOperation::OnCommand(const Ovn::Parameters& in, Ovn::Channel& channel) {
  // The cast holds because Run hands its own *this to the function, and that object is a
  // BrelBasicOperation here.
  return Run([](BrelOperation& self, const Ovn::Parameters& i,
                Ovn::Parameters& o) { return static_cast<BrelBasicOperation&>(self).Execute(i, o); },
             in, channel);
}
QORCommandGlobalUndo* BrelBasicOperation::GetGlobalUndo() { return nullptr; }
HRESULT BrelBasicOperation::Execute(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }
HRESULT BrelBasicOperation::Canceled(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }

// ---- read-only

BrelResult BrelReadOnlyOperation::OnCommand(const Ovn::Parameters& in, Ovn::Channel& channel) {
  return Run([](BrelOperation& self, const Ovn::Parameters& i,
                Ovn::Parameters& o) { return static_cast<BrelReadOnlyOperation&>(self).Execute(i, o); },
             in, channel);
}
HRESULT BrelReadOnlyOperation::Execute(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }

// ---- iterative

BrelResult BrelIterativeOperation::OnBegin(const Ovn::Parameters& in, Ovn::Channel& channel) {
  // Begin, Do and End are separate runs, each with its own output set and channel; what one step
  // leaves for the next has to be kept in the operation.
  return Run([](BrelOperation& self, const Ovn::Parameters& i,
                Ovn::Parameters& o) { return static_cast<BrelIterativeOperation&>(self).Begin(i, o); },
             in, channel);
}
BrelResult BrelIterativeOperation::OnCommand(const Ovn::Parameters& in, Ovn::Channel& channel) {
  return Run([](BrelOperation& self, const Ovn::Parameters& i,
                Ovn::Parameters& o) { return static_cast<BrelIterativeOperation&>(self).Do(i, o); },
             in, channel);
}
BrelResult BrelIterativeOperation::OnEnd(const Ovn::Parameters& in, Ovn::Channel& channel) {
  return Run([](BrelOperation& self, const Ovn::Parameters& i,
                Ovn::Parameters& o) { return static_cast<BrelIterativeOperation&>(self).End(i, o); },
             in, channel);
}
QORCommandGlobalUndo* BrelIterativeOperation::GetGlobalUndo() { return nullptr; }
HRESULT BrelIterativeOperation::Begin(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }
HRESULT BrelIterativeOperation::Do(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }
HRESULT BrelIterativeOperation::End(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }
HRESULT BrelIterativeOperation::Canceled(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }
