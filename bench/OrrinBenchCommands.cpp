// Bench-only command library: one read-only command on the session server's
// base, doing what a typical reading command does (parse "param_input", read
// a few keys, answer a small result JSON).
#include "BrelCommandLibrary.h"
#include "JSONStreams.h"
#include "OrrinReadOnlyOperation.h"

namespace {

// ProcessInput fills physicalId_ and editMode_, DoExecute judges the id alone and leaves its
// verdict in _status, and ProcessOutput builds the answer from all three, so they must run in that
// order.
class OrrinBenchReadOnly : public OrrinReadOnlyOperation {
 public:
  OrrinBenchReadOnly(const QORUnicodeString& name, Ovn::Node& node) : OrrinReadOnlyOperation(name, node) {}

  HRESULT ProcessInput(const Ovn::Parameters& in) override {
    QORUnicodeString text;
    const HRESULT r = Deserialize(in, text);
    if (r != S_OK) return r;
    JSON::JIStream json;
    // A missing _physicalId key fails here with E_FAIL; a key holding an empty string passes and
    // becomes E_INVALIDARG in DoExecute.
    if (!json.Parse(text, true) || !json.Exist("_physicalId")) return E_FAIL;
    physicalId_ = json.ReadString("_physicalId");
    editMode_ = json.ReadObject("_openOptions").ReadBoolean("bEditMode");
    return S_OK;
  }

  HRESULT DoExecute() override { return _status = physicalId_.IsEmpty() ? E_INVALIDARG : S_OK; }

  HRESULT ProcessOutput(Ovn::Parameters& out) override {
    JSON::JOStream result;
    result.Add("status_open", SUCCEEDED(_status));
    result.Add("physical_id", physicalId_);
    result.Add("bEditMode", editMode_);
    return Serialize(result.Stringify(), out);
  }

 private:
  QORUnicodeString physicalId_;
  bool editMode_ = false;
};

}  // namespace

BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name, int version) {
  // Every version from 1 up gets the same class; an unknown name or version 0 gives null.
  if (version < 1 || name.str() != "OrrinBenchReadOnly") return nullptr;
  try {
    return new OrrinBenchReadOnly(name, node);
  } catch (...) {
    // A failed construction also ends as null, so no exception leaves the library.
    return nullptr;
  }
}

HRESULT declareTypes() { return E_FAIL; }

// Pairs with the new in createCommand, so allocation and release stay in the same library.
void deleteCommand(BrelOperation* op) { delete op; }
