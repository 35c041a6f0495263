// A named entry of the root: an output (subtype 1) or a variable (subtype 2)
// with one structure value under "value". The root reads its keys.
#pragma once

#include "LumoCSGenUXBaseSemanticsObject.h"

class LumoCSGenUXStructureSemanticsObject;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXLabeledSemanticsObject : public LumoCSGenUXBaseSemanticsObject {
 public:
  struct Keys {
    QORUnicodeString NAME;
    QORUnicodeString VALUE;
  };
  static const Keys Vocabulary;
  static constexpr int kOutput = 1;
  static constexpr int kVariable = 2;

  explicit LumoCSGenUXLabeledSemanticsObject(int subType);

  // Always E_FAIL: the root reads the entry's keys.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

  // E_FAIL when the name is empty.
  HRESULT GetName(QORUnicodeString& name) const;
  // The "value" attribute (borrowed, may be null); E_FAIL when absent.
  HRESULT GetValue(LumoCSGenUXStructureSemanticsObject*& value) const;
  // Stores "name"; E_FAIL when the stream has none or it is empty.
  HRESULT ReadName(const JSON::JIStream& stream, QORUnicodeString& name);
  // "value" as a structure value; E_FAIL when the stream has none.
  HRESULT ReadValue(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser);

 protected:
  ~LumoCSGenUXLabeledSemanticsObject() override;

 private:
  QORUnicodeString name_;
};
