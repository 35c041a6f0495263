/*
 * Stores a name and one structure object as its value, and hands both back on request. ReadName
 * keeps the name in a member, while ReadValue has the parser attach the value to this object under
 * "value". Parse here only fails, so the reading has to come from calls to those two readers.
 */
#include "LumoCSGenUXLabeledSemanticsObject.h"

#include "JSONStreams.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXStructureSemanticsObject.h"

const LumoCSGenUXLabeledSemanticsObject::Keys LumoCSGenUXLabeledSemanticsObject::Vocabulary = {"name",
                                                                                               "value"};

LumoCSGenUXLabeledSemanticsObject::LumoCSGenUXLabeledSemanticsObject(int subType)
    : LumoCSGenUXBaseSemanticsObject(LumoCSGenUXSemanticsObjectsTypes::LABELED, subType) {}

LumoCSGenUXLabeledSemanticsObject::~LumoCSGenUXLabeledSemanticsObject() = default;

HRESULT LumoCSGenUXLabeledSemanticsObject::Parse(const JSON::JIStream&, LumoCSGenUXSemanticsParser&) {
  return E_FAIL;
}

HRESULT LumoCSGenUXLabeledSemanticsObject::GetName(QORUnicodeString& name) const {
  // An empty name counts as one that was not read, so the call fails and leaves the caller's
  // string alone.
  if (name_.IsEmpty()) return E_FAIL;
  name = name_;
  return S_OK;
}

// Success can come with a null value, so callers must test the pointer as well as the result.
HRESULT LumoCSGenUXLabeledSemanticsObject::GetValue(LumoCSGenUXStructureSemanticsObject*& value) const {
  LumoCSGenUXBaseSemanticsObject* child = nullptr;
  if (FAILED(GetSingleAttribute(Vocabulary.VALUE, child))) return E_FAIL;
  // The value reader stores only structure objects (or null).
  value = static_cast<LumoCSGenUXStructureSemanticsObject*>(child);
  return S_OK;
}

HRESULT LumoCSGenUXLabeledSemanticsObject::ReadName(const JSON::JIStream& stream, QORUnicodeString& name) {
  const char* key = Vocabulary.NAME.ConvertToChar();
  if (!stream.Exist(key)) return E_FAIL;
  name_ = stream.ReadString(key);
  if (name_.IsEmpty()) return E_FAIL;
  name = name_;
  return S_OK;
}

HRESULT LumoCSGenUXLabeledSemanticsObject::ReadValue(const JSON::JIStream& stream,
                                                     LumoCSGenUXSemanticsParser& parser) {
  return parser.ParseSingleGeometryAttribute(stream, Vocabulary.VALUE, *this,
                                             LumoCSGenUXSemanticsObjectsTypes::STRUCTURE);
}
