/*
 * Runs the begin, do and end phases of an iterative command through one shared template. Each
 * phase passes its input, work and output hooks as lambdas to OrrinRunCycleSteps, then writes a
 * "diagnostic" parameter with the phase's own status key. Derived classes supply the work by
 * overriding the hooks.
 */
#include "OrrinIterativeOperation.h"

#include "OrrinExecuteCycle.h"

namespace {

// One phase: its steps under the guard, then "diagnostic" with the phase's key.
template <class Input, class Work, class Output>
HRESULT RunPhase(const char* statusKey, Input&& input, Work&& work, Output&& output, Ovn::Parameters& out) {
  try {
    JSON::JOStream diagnostic;
    const HRESULT r = OrrinRunCycleSteps(input, work, output, diagnostic);
    // S_FALSE counts as success here, because only FAILED codes give "failure". The status goes in
    // after the steps, so it reflects their combined result.
    diagnostic.Add(statusKey, FAILED(r) ? "failure" : "success");
    out.WriteString("diagnostic", diagnostic.Stringify());
    return r;
  } catch (...) {
    return OrrinCycleGuardCode();  // out of memory while reporting; nothing may leave the command
  }
}

}  // namespace

OrrinIterativeOperation::OrrinIterativeOperation(const QORUnicodeString& name, Ovn::Node& node)
    : BrelIterativeOperation(name, node) {}

OrrinIterativeOperation::~OrrinIterativeOperation() = default;

int OrrinIterativeOperation::GetViewOptions(const int&) { return 2; }

HRESULT OrrinIterativeOperation::Begin(const Ovn::Parameters& in, Ovn::Parameters& out) {
  return RunPhase(
      "status_begin", [&] { return ProcessInputBegin(in); }, [&] { return DoBegin(); },
      [&] { return ProcessOutputBegin(out); }, out);
}

HRESULT OrrinIterativeOperation::Do(const Ovn::Parameters& in, Ovn::Parameters& out) {
  return RunPhase(
      "status_do", [&] { return ProcessInputExecute(in); }, [&] { return DoExecute(); },
      [&] { return ProcessOutputExecute(out); }, out);
}

HRESULT OrrinIterativeOperation::End(const Ovn::Parameters& in, Ovn::Parameters& out) {
  return RunPhase(
      "status_end", [&] { return ProcessInputEnd(in); }, [&] { return DoEnd(); },
      [&] { return ProcessOutputEnd(out); }, out);
}

// The work hooks answer E_NOTIMPL, so a derived class has to override the one for each phase it
// supports. The input and output hooks below default to S_OK and need overriding only where a
// phase has data to read or write.
HRESULT OrrinIterativeOperation::DoBegin() { return E_NOTIMPL; }
HRESULT OrrinIterativeOperation::DoEnd() { return E_NOTIMPL; }
HRESULT OrrinIterativeOperation::DoExecute() { return E_NOTIMPL; }
HRESULT OrrinIterativeOperation::ProcessInputBegin(const Ovn::Parameters&) { return S_OK; }
HRESULT OrrinIterativeOperation::ProcessOutputBegin(Ovn::Parameters&) { return S_OK; }
HRESULT OrrinIterativeOperation::ProcessInputEnd(const Ovn::Parameters&) { return S_OK; }
HRESULT OrrinIterativeOperation::ProcessOutputEnd(Ovn::Parameters&) { return S_OK; }
HRESULT OrrinIterativeOperation::ProcessInputExecute(const Ovn::Parameters&) { return S_OK; }
HRESULT OrrinIterativeOperation::ProcessOutputExecute(Ovn::Parameters&) { return S_OK; }

// A missing "param_input" gives S_FALSE, not a failure, so a hook that returns this result
// directly does not make an absent input an error.
HRESULT OrrinIterativeOperation::Deserialize(const Ovn::Parameters& in, QORUnicodeString& text) {
  return FAILED(in.ReadString("param_input", text)) ? S_FALSE : S_OK;
}

// Empty text writes no "result_output" and gives S_FALSE, which lets a caller tell "nothing to
// write" from a failed write.
HRESULT OrrinIterativeOperation::Serialize(const QORUnicodeString& text, Ovn::Parameters& out) {
  if (text.IsEmpty()) return S_FALSE;
  return out.WriteString("result_output", text);
}
