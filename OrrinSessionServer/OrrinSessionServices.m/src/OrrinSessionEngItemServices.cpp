/*
 * Answers a client's JSON request for named attributes of the objects at the end of given paths.
 * Each path's last element leads to its reference and, on request, its instance, whose values are
 * written to one JSON answer per path. The request holds the attribute names under
 * "engineeringVersion" and "engineeringInstance", and the answer uses the same keys.
 */
#include "OrrinSessionEngItemServices.h"

#include <iterator>
#include <string>

#include "OrrinSessionErrorMgr.h"
#include "OvnParameters.h"
#include "QORCkeObjectAttrReadServices.h"
#include "QORICkeParm.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"

namespace {

// The enumeration types that a client reads as their value's text.
constexpr const char* kEnumerationMetaType = "OskDicEnum";

}  // namespace

// Answers are gathered locally and appended at the end, so the size limit leaves the caller's list
// unchanged. A null or unreadable path is skipped but turns the result into E_FAIL: three paths
// with one unreadable still deliver two answers, which then no longer match the paths by position.
HRESULT OrrinSessionEngItemServices::GetAttributes(std::vector<QORPathElement_var>& paths,
                                                   const QORUnicodeString& request,
                                                   std::vector<QORUnicodeString>& answers,
                                                   OrrinSessionErrorMgr* errors) {
  std::vector<QORUnicodeString> read;
  const size_t most = Ovn::MaxAnswerBytes();
  size_t bytes = 0;
  for (const QORPathElement_var& path : paths) {
    if (!path) continue;
    JSON::JOStream answer;
    if (FAILED(ReadPathAttributes(path.get(), request, answer))) continue;
    QORUnicodeString text = answer.Stringify();
    // The limit applies to the sum over all paths, and reaching it exactly is allowed. With a
    // limit of 100, texts of 60 and 40 bytes pass, and one more byte refuses the whole request.
    bytes += text.str().size();
    if (bytes > most) {
      if (errors)
        errors->AddError(0, QORString(), "AnswerTooLarge",
                         QORUnicodeString("The answer would hold more than " + std::to_string(most) +
                                          " bytes of attributes"),
                         QORUnicodeString());
      return E_OUTOFMEMORY;
    }
    read.push_back(std::move(text));
  }
  const bool all = read.size() == paths.size();
  answers.insert(answers.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return all ? S_OK : E_FAIL;
}

HRESULT OrrinSessionEngItemServices::ReadPathAttributes(QORPathElement* path, const QORUnicodeString& request,
                                                        JSON::JOStream& answer) {
  if (!path) return E_INVALIDARG;
  // Path elements count from 1, so the size is the index of the last one. It must be an occurrence
  // or a representation occurrence; the two take different routes to their reference and instance
  // below.
  const QORBaseUnknown_var leaf = path->GetElement(path->GetSize());
  const QORIPLMNavOccurrence_var occurrence{leaf.get()};
  const QORIPLMNavRepOccurrence_var repOccurrence{leaf.get()};
  if (!occurrence && !repOccurrence) return E_INVALIDARG;

  // A request that is not a JSON object names no attribute of any kind.
  JSON::JIStream parsed;
  if (!parsed.Parse(request, true)) return E_INVALIDARG;
  // Without this key the answer stays empty and the call succeeds; instance attributes are read
  // only together with the version's.
  if (!parsed.Exist("engineeringVersion")) return S_OK;

  QORICkeObject_var version;
  if (occurrence) {
    QORIPLMNavReference_var reference;
    if (SUCCEEDED(occurrence->GetReference(*reference.put()))) version = reference.get();
  } else {
    QORIPLMNavRepReference_var repReference;
    if (SUCCEEDED(repOccurrence->GetRepReference(*repReference.put()))) version = repReference.get();
  }
  if (!version) return E_FAIL;
  JSON::JOStream versionAnswer;
  if (FAILED(ReadObjectAttributes(version, parsed, "engineeringVersion", versionAnswer))) return E_FAIL;
  answer.Add("engineeringVersion", versionAnswer);

  if (parsed.Exist("engineeringInstance")) {
    QORICkeObject_var instance;
    if (occurrence) {
      QORIPLMNavInstance_var found;
      // Only S_OK counts as having an instance. Any other code leaves the pointer null, and a
      // request for instance attributes then fails for this path.
      if (occurrence->GetInstance(*found.put()) == S_OK) instance = found.get();
    } else {
      QORIPLMNavRepInstance_var found;
      if (SUCCEEDED(repOccurrence->GetRepInstance(*found.put()))) instance = found.get();
    }
    if (!instance) return E_FAIL;
    JSON::JOStream instanceAnswer;
    if (FAILED(ReadObjectAttributes(instance, parsed, "engineeringInstance", instanceAnswer))) return E_FAIL;
    answer.Add("engineeringInstance", instanceAnswer);
  }
  return S_OK;
}

// One unreadable name fails the whole call. Callers pass a local stream and add it to the answer
// only on success, so a half-filled set of attributes is never delivered.
HRESULT OrrinSessionEngItemServices::ReadObjectAttributes(QORICkeObject_var object,
                                                          const JSON::JIStream& request, const char* key,
                                                          JSON::JOStream& answer) {
  const std::vector<QORUnicodeString> names = request.ReadStrings(key);
  if (names.empty()) return E_INVALIDARG;
  for (const QORUnicodeString& name : names) {
    QORICkeInst_var value;
    if (FAILED(QORCkeObjectAttrReadServices::GetValue(object, name, value)) || !value) return E_FAIL;
    const QORICkeParm_var parameter{value.get()};
    if (!parameter) return E_FAIL;
    QORICkeType_var type;
    if (FAILED(parameter->GetType(*type.put())) || !type) return E_FAIL;
    // The parameter's type decides the JSON type, so numbers and booleans are not sent as text.
    // The first matching test wins, and a type that matches none is a failure, not a silent gap.
    if (type->IsaReal()) {
      answer.Add(name, parameter->AsReal());
    } else if (type->IsaBoolean()) {
      answer.Add(name, parameter->AsBoolean());
    } else if (type->IsaInteger()) {
      answer.Add(name, parameter->AsInteger());
    } else if (type->IsaString()) {
      answer.Add(name, parameter->AsString());
    } else if (type->IsaKindOf(kEnumerationMetaType)) {
      answer.Add(name, parameter->AsString());
    } else {
      return E_FAIL;
    }
  }
  return S_OK;
}
