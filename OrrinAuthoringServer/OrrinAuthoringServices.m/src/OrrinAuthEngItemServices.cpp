/*
 * Writes the values of one JSON text onto the objects behind a list of selected paths.
 * SetAttributes hands each usable path to SetAttributesOnPath, which finds the leaf, picks one
 * target object per JSON member through TargetOf and lets an OrrinAuthSetAttributeVisitor write
 * that member's values. The paths share nothing but the text, which is parsed anew for each of
 * them. Synchronisation comes last and once, and only if at least one path succeeded.
 */
#include "OrrinAuthEngItemServices.h"

#include "OrrinAuthSetAttributeVisitor.h"
#include "OrrinAuthoringHelper.h"
#include "QORICkeObject.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORPLMEditabilityServices.h"
#include "QORPathElement.h"

namespace {

enum class Target { Version, Instance };

// The object of one member: the reference or instance the leaf shows (the
// representation reference or instance for a representation occurrence).
QORICkeObject_var TargetOf(const QORIPLMNavOccurrence_var& occurrence,
                           const QORIPLMNavRepOccurrence_var& repOccurrence, Target target) {
  QORBaseUnknown_var object;
  if (occurrence) {
    if (target == Target::Version) {
      QORIPLMNavReference_var reference;
      if (SUCCEEDED(occurrence->GetReference(*reference.put()))) object = QORBaseUnknown_var(reference.get());
    } else {
      QORIPLMNavInstance_var instance;
      // Unlike the other lookups, this one accepts S_OK alone. Another success code leaves object
      // null, which SetAttributesOnPath turns into E_FAIL.
      if (occurrence->GetInstance(*instance.put()) == S_OK) object = QORBaseUnknown_var(instance.get());
    }
  } else if (repOccurrence) {
    if (target == Target::Version) {
      QORIPLMNavRepReference_var reference;
      if (SUCCEEDED(repOccurrence->GetRepReference(*reference.put())))
        object = QORBaseUnknown_var(reference.get());
    } else {
      QORIPLMNavRepInstance_var instance;
      if (SUCCEEDED(repOccurrence->GetRepInstance(*instance.put())))
        object = QORBaseUnknown_var(instance.get());
    }
  }
  return QORICkeObject_var(object.get());
}

}  // namespace

HRESULT OrrinAuthEngItemServices::SetAttributes(const std::vector<QORPathElement*>& paths,
                                                const QORUnicodeString& attributes) {
  HRESULT result = E_FAIL;
  QORIPLMNavOccurrence_var top;
  if (!paths.empty() && paths.front()) {
    // The walk runs on a clone so that the caller's path keeps its position. With a null first
    // path top stays null, and Synchronize then returns S_OK without doing anything.
    const QORPathElement_var walk = paths.front()->Clone();
    if (walk) {
      walk->InitToTopElement();
      top = walk->NextChildElement().get();
    }
  }
  for (QORPathElement* path : paths) {
    if (!path ||
        (!path->FindElement(IID_QORIPLMNavOccurrence) && !path->FindElement(IID_QORIPLMNavRepOccurrence)))
      continue;
    if (SUCCEEDED(SetAttributesOnPath(path, attributes))) result = S_OK;
  }
  // One written path is enough: with three paths of which two are refused, result is S_OK and the
  // synchronisation's code is returned.
  if (FAILED(result)) return result;
  OrrinAuthoringHelper helper;
  return helper.Synchronize(top.get());
}

HRESULT OrrinAuthEngItemServices::SetAttributesOnPath(QORPathElement* path,
                                                      const QORUnicodeString& attributes) {
  if (!path) return E_INVALIDARG;
  const QORPathElement_var walk = path->Clone();
  if (!walk) return E_OUTOFMEMORY;
  walk->InitToLeafElement();
  // After InitToLeafElement the first step towards the father yields the leaf itself, not its
  // parent.
  const QORBaseUnknown_var leaf = walk->NextFatherElement();
  const QORIPLMNavOccurrence_var occurrence(leaf.get());
  const QORIPLMNavRepOccurrence_var repOccurrence(leaf.get());
  if (!occurrence && !repOccurrence) return E_INVALIDARG;

  // Nothing is written from a text that is not a JSON object.
  JSON::JIStream parsed;
  // An empty text skips the parse and is no error: parsed then holds neither member, the loop
  // writes nothing and the path counts as done.
  if (!attributes.IsEmpty() && !parsed.Parse(attributes, true)) return E_INVALIDARG;

  const struct {
    const char* key;
    Target target;
  } members[] = {{"engineeringVersion", Target::Version}, {"engineeringInstance", Target::Instance}};
  for (const auto& member : members) {
    // A missing member is skipped, so a text with just "engineeringInstance" never looks up the
    // version.
    if (!parsed.Exist(member.key)) continue;
    const QORICkeObject_var object = TargetOf(occurrence, repOccurrence, member.target);
    if (!object) return E_FAIL;
    std::vector<bool> editable;
    if (QORPLMEditabilityServices::GetEditabilityStatus({QORBaseUnknown_var(object.get())}, editable) != S_OK)
      return E_FAIL;
    JSON::JIStream values;
    OrrinAuthSetAttributeVisitor visitor(object);
    // The returned reference is values itself, which therefore has to outlive the Apply call.
    ReadMember(values, attributes, member.key).Apply(visitor);
  }
  return S_OK;
}

JSON::JIStream& OrrinAuthEngItemServices::ReadMember(JSON::JIStream& member, const QORUnicodeString& text,
                                                     const char* key) {
  // Cleared first, so that an empty or unparsable text leaves an empty object rather than the
  // caller's earlier content.
  member = JSON::JIStream();
  if (text.IsEmpty()) return member;
  JSON::JIStream parsed;
  if (parsed.Parse(text, true)) member = parsed.ReadObject(key);
  return member;
}

HRESULT OrrinAuthEngItemServices::IsEditable(QORBaseUnknown* object, bool& editable) {
  if (!object) return E_FAIL;
  std::vector<bool> flags;
  editable = QORPLMEditabilityServices::GetEditabilityStatus({QORBaseUnknown_var(object)}, flags) == S_OK;
  return S_OK;
}
