/*
 * Builds commands over the basic, read-only and iterative operation bases whose steps follow a
 * JSON script carried by the input parameters. An input step loads the script, and the work,
 * output and diagnostic steps after it consult the same TestScript to throw, to replace a return
 * code or to choose the output. TestScript::Enter logs a step before it may throw, so the log also
 * names a step that ended in an exception. createCommand picks the class by name, and
 * OrrinTestCommandsStepLog reaches the log through TestTraced, which the command classes inherit
 * beside their operation base.
 */
#include "OrrinTestCommands.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "BrelCommandLibrary.h"
#include "JSONStreams.h"
#include "OrrinBasicOperation.h"
#include "OrrinIterativeOperation.h"
#include "OrrinReadOnlyOperation.h"
#include "OrrinTypedObjectServices.h"
#include "QORContractProgException.h"

namespace {

HRESULT SerializePoint(const void* object, Ovn::Parameters& out) {
  const auto* p = static_cast<const OrrinTestPoint*>(object);
  RETURN_IF_FAILED(out.WriteDouble("x", p->x));
  RETURN_IF_FAILED(out.WriteDouble("y", p->y));
  return out.WriteDouble("z", p->z);
}

// Gives null as soon as one coordinate cannot be read, and the unique_ptr then frees the
// half-filled point. On success the caller owns the returned object.
void* UnserializePoint(const Ovn::Parameters& in) {
  auto p = std::make_unique<OrrinTestPoint>();
  if (FAILED(in.ReadDouble("x", p->x)) || FAILED(in.ReadDouble("y", p->y)) ||
      FAILED(in.ReadDouble("z", p->z)))
    return nullptr;
  return p.release();
}

// Registered when the library loads, as a platform type would be.
[[maybe_unused]] const bool kPointRegistered = [] {
  // The lambda runs during static initialisation for its side effect; the bool only gives it
  // something to initialise.
  Ovn::Parameters::RegisterSerializer("OrrinTestPoint", typeid(OrrinTestPoint), &SerializePoint,
                                      &UnserializePoint);
  return true;
}();

// The steering script of one phase, and the log of the steps run.
class TestScript {
 public:
  // Reads "test_script" when present; E_INVALIDARG when it is not JSON.
  HRESULT Load(const Ovn::Parameters& in) {
    // Emptied first, so that a phase without "test_script" is not steered by the script of the
    // phase before. The log is kept and runs on across phases.
    script_ = JSON::JIStream();
    QORUnicodeString text;
    if (FAILED(in.ReadString("test_script", text))) return S_OK;
    return script_.Parse(text, true) ? S_OK : E_INVALIDARG;
  }

  // Logs the step and throws when the script says so.
  void Enter(const char* step) {
    // Logging comes before the throw check, so a step that throws is still listed:
    // "ProcessInput,DoExecute" when DoExecute throws.
    if (!log_.empty()) log_ += ',';
    log_ += step;
    if (!script_.Exist("throw")) return;
    const JSON::JIStream t = script_.ReadObject("throw");
    if (t.ReadString("step").str() != step) return;
    const std::string kind = t.ReadString("kind").str();
    std::string message = t.ReadString("message").str();
    // The bytes replace the message and can form text that a JSON string cannot carry: [195, 40]
    // gives 0xC3 0x28, which is not valid UTF-8.
    if (t.Exist("messageBytes")) {
      message.clear();
      for (int b : t.ReadIntegers("messageBytes")) message += static_cast<char>(b);
    }
    if (kind == "std") throw std::runtime_error(message);
    // std::bad_alloc takes no text, so the scripted message is dropped for this kind.
    if (kind == "memory") throw std::bad_alloc();
    if (kind == "contract") RaiseContractFailure(message, "OrrinTestCommands", t.ReadInteger("line"));
    throw 42;  // an object of no exception class
  }

  // The scripted code wins over a failure as well as a success, and only after the step has done
  // its work: {"returns": {"DoExecute": -2147467259}} makes DoExecute return E_FAIL.
  HRESULT Return(const char* step, HRESULT own) const {
    const JSON::JIStream r = script_.ReadObject("returns");
    return r.Exist(step) ? static_cast<HRESULT>(r.ReadInteger(step)) : own;
  }

  const JSON::JIStream& Get() const { return script_; }
  const std::string& Log() const { return log_; }

 private:
  JSON::JIStream script_;
  std::string log_;
};

// State and steps shared by the command classes. The public inheritance matters: the step log
// export gets here by a cross-cast from BrelOperation.
class TestTraced {
 public:
  virtual ~TestTraced() = default;
  const std::string& Log() const { return script_.Log(); }

 protected:
  // Input step of a phase: load the script, then read input as a command would.
  HRESULT RunInput(const char* step, const Ovn::Parameters& in, const QORUnicodeString& paramInput,
                   HRESULT deserialized) {
    // Loading must precede Enter, which looks up "throw" in the script. A malformed script
    // therefore ends the step before it is logged.
    if (FAILED(script_.Load(in))) return E_INVALIDARG;
    script_.Enter(step);
    // A failed Deserialize is carried along instead of returned at once, so the script can still
    // throw or override the code.
    HRESULT r = deserialized;
    // Empty text is not parsed and leaves the Deserialize result as it is.
    if (!paramInput.IsEmpty()) {
      JSON::JIStream json;
      if (!json.Parse(paramInput, true)) r = E_FAIL;
    }
    if (SUCCEEDED(r) && script_.Get().Exist("readObject")) {
      const JSON::JIStream o = script_.Get().ReadObject("readObject");
      OrrinTestPoint* point = nullptr;
      r = OrrinTypedObjectServices::ReadObject(in, o.ReadString("name").ConvertToChar(),
                                               o.ReadString("type").ConvertToChar(), point);
      // Takes ownership and frees the point of an earlier phase. A pointer still null leaves
      // point_ empty, and the output step then writes the default point.
      point_.reset(point);
    }
    return script_.Return(step, r);
  }

  // Output step of a phase: the result text, then the typed object if asked.
  template <class Serializer>
  HRESULT RunOutput(const char* step, HRESULT status, Ovn::Parameters& out, Serializer serialize) {
    script_.Enter(step);
    QORUnicodeString text;
    // Without a scripted text the answer reflects the work step: a status of E_FAIL gives
    // "status_test" false.
    if (script_.Get().Exist("result")) {
      text = script_.Get().ReadString("result");
    } else {
      JSON::JOStream result;
      result.Add("status_test", SUCCEEDED(status));
      text = result.Stringify();
    }
    // The caller passes serialize in because Serialize belongs to the operation base, which
    // TestTraced does not know.
    HRESULT r = serialize(text);
    if (SUCCEEDED(r) && script_.Get().Exist("writeObject")) {
      const JSON::JIStream o = script_.Get().ReadObject("writeObject");
      const OrrinTestPoint point = point_ ? *point_ : OrrinTestPoint{};
      r = OrrinTypedObjectServices::WriteObject(out, o.ReadString("name").ConvertToChar(),
                                                o.ReadString("type").ConvertToChar(), point);
    }
    return script_.Return(step, r);
  }

  TestScript script_;
  std::unique_ptr<OrrinTestPoint> point_;
};

// Basic and read-only commands: the same steps over either base.
template <class Base>
class TestLinearCommand : public Base, public TestTraced {
 public:
  TestLinearCommand(const QORUnicodeString& name, Ovn::Node& node, int version)
      : Base(name, node), version_(version) {}

  HRESULT ProcessInput(const Ovn::Parameters& in) override {
    QORUnicodeString text;
    // The explicit this is needed because Base is a template parameter, whose members are not
    // found by an unqualified name.
    const HRESULT deserialized = this->Deserialize(in, text);
    return RunInput("ProcessInput", in, text, deserialized);
  }

  HRESULT DoExecute() override {
    script_.Enter("DoExecute");
    // Version-aware, as the system's commands: clients of version 1 get no errorList.
    if (version_ > 1) this->_errorMgr = std::make_unique<OrrinSessionErrorMgr>();
    const JSON::JIStream& s = script_.Get();
    // Without a collector the scripted errors are skipped. Above version 1 the collector is new on
    // each run, so errors do not add up.
    if (this->_errorMgr) {
      for (const JSON::JIStream& e : s.ReadObjects("errors"))
        this->_errorMgr->AddError(e.ReadInteger("severity"), e.ReadString("msgCatalog").ToQORString(),
                                  e.ReadString("msgId").ToQORString(), e.ReadString("msgNLS"),
                                  e.ReadString("additionalData"));
    }
    // For a Base not derived from OrrinBasicOperation this branch is discarded at compile time, so
    // such a base needs no _bSkipVMUpdate.
    if constexpr (std::is_base_of_v<OrrinBasicOperation, Base>) {
      if (s.Exist("skipVMUpdate")) this->_bSkipVMUpdate = s.ReadBoolean("skipVMUpdate");
    }
    // Kept as well as returned, since ProcessOutput derives "status_test" from it.
    this->_status = script_.Return("DoExecute", S_OK);
    return this->_status;
  }

  HRESULT ProcessOutput(Ovn::Parameters& out) override {
    return RunOutput("ProcessOutput", this->_status, out,
                     [&](const QORUnicodeString& text) { return this->Serialize(text, out); });
  }

  HRESULT ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters& out) override {
    script_.Enter("ProcessDiagnostic");
    // The base runs first, so the diagnostic is filled even when a code is scripted. That code
    // comes from "diagnosticCode"; an entry for this step under "returns" has no effect.
    const HRESULT r = Base::ProcessDiagnostic(diagnostic, out);
    const JSON::JIStream& s = script_.Get();
    return s.Exist("diagnosticCode") ? static_cast<HRESULT>(s.ReadInteger("diagnosticCode")) : r;
  }

 private:
  int version_;
};

// Each of the three phases has its own input, work and output step. Every input step reloads the
// script, so a script given to the begin phase does not steer the execute phase.
class TestIterativeCommand : public OrrinIterativeOperation, public TestTraced {
 public:
  TestIterativeCommand(const QORUnicodeString& name, Ovn::Node& node) : OrrinIterativeOperation(name, node) {}

  HRESULT ProcessInputBegin(const Ovn::Parameters& in) override { return Input("ProcessInputBegin", in); }
  HRESULT ProcessInputExecute(const Ovn::Parameters& in) override { return Input("ProcessInputExecute", in); }
  HRESULT ProcessInputEnd(const Ovn::Parameters& in) override { return Input("ProcessInputEnd", in); }

  // Each work step stores its status for the output step of the same phase; if Work throws, the
  // earlier value stays.
  HRESULT DoBegin() override { return _statusBegin = Work("DoBegin"); }
  HRESULT DoExecute() override { return _statusDo = Work("DoExecute"); }
  HRESULT DoEnd() override { return _statusEnd = Work("DoEnd"); }

  HRESULT ProcessOutputBegin(Ovn::Parameters& out) override {
    return Output("ProcessOutputBegin", _statusBegin, out);
  }
  HRESULT ProcessOutputExecute(Ovn::Parameters& out) override {
    return Output("ProcessOutputExecute", _statusDo, out);
  }
  HRESULT ProcessOutputEnd(Ovn::Parameters& out) override {
    return Output("ProcessOutputEnd", _statusEnd, out);
  }

 private:
  HRESULT Input(const char* step, const Ovn::Parameters& in) {
    QORUnicodeString text;
    const HRESULT deserialized = Deserialize(in, text);
    return RunInput(step, in, text, deserialized);
  }
  HRESULT Work(const char* step) {
    script_.Enter(step);
    return script_.Return(step, S_OK);
  }
  HRESULT Output(const char* step, HRESULT status, Ovn::Parameters& out) {
    return RunOutput(step, status, out, [&](const QORUnicodeString& text) { return Serialize(text, out); });
  }
};

}  // namespace

BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name, int version) {
  // Versions below 1 are refused whatever the name.
  if (version < 1) return nullptr;
  const std::string& n = name.str();
  try {
    if (n == "OrrinTestBasicCommand") return new TestLinearCommand<OrrinBasicOperation>(name, node, version);
    if (n == "OrrinTestReadOnlyCommand")
      return new TestLinearCommand<OrrinReadOnlyOperation>(name, node, version);
    if (n == "OrrinTestIterativeCommand") return new TestIterativeCommand(name, node);
  } catch (...) {
    // A failed allocation gives no command; nothing leaves the export.
  }
  return nullptr;
}

// Declares nothing, as the session command libraries do.
HRESULT declareTypes() { return E_FAIL; }

// Deleting here keeps the delete in the library that did the new.
void deleteCommand(BrelOperation* op) { delete op; }

ORRIN_TEST_COMMANDS_API const char* OrrinTestCommandsStepLog(const BrelOperation* op) {
  // A null op also gives null, as dynamic_cast passes null through.
  const auto* traced = dynamic_cast<const TestTraced*>(op);
  return traced ? traced->Log().c_str() : nullptr;
}
