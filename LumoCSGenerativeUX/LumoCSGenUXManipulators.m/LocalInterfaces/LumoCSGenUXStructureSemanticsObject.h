// Base of every value kind: settles how a value is given (feature input,
// variable, the kind's value and default, its own keys, an operation) and
// records the choice as the object's mode (1 to 5).
#pragma once

#include "LumoCSGenUXBaseSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXStructureSemanticsObject
    : public LumoCSGenUXComputableSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString INPUT;
    QORUnicodeString VARIABLE;
    QORUnicodeString VALUE;
    QORUnicodeString DEFAULT_VALUE;
    QORUnicodeString TYPE;
    QORUnicodeString OPERATION;
    QORUnicodeString PARAMETERS;
  };
  static const Keys Vocabulary;

  // Type "structure", subtype 0.
  LumoCSGenUXStructureSemanticsObject();

  // The first form that fits: "input", "variable" (declared), ParseValue,
  // ParseOwnParameters, ParseOperation. E_FAIL, mode unchanged, when none.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // The children's related inputs, then the object's input name. E_FAIL
  // when the input name is empty or a child failed.
  HRESULT CollectRelatedInputs(std::vector<QORUnicodeString>& names) const override;

  // The type names accepted in the typed form ("type" and "parameters").
  virtual HRESULT GetCompatibleTypes(std::vector<QORUnicodeString>& types) const;
  // Appends the input name; E_FAIL when there is none.
  virtual HRESULT GetInputNames(std::vector<QORUnicodeString>& names) const;
  // Mode 3; fails here.
  virtual HRESULT ParseValue(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser);
  // Mode 4; fails here.
  virtual HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser);
  // The operations allowed under "operation"; fails here (none allowed).
  virtual HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const;

  HRESULT GetInputName(QORUnicodeString& name) const;
  HRESULT GetVariableName(QORUnicodeString& name) const;
  // The single attribute "value", "defaultValue" or "operation" (borrowed,
  // may be null); E_FAIL when absent.
  HRESULT GetValueAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;
  HRESULT GetDefaultValueAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;
  HRESULT GetOperationAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;
  // "operation" naming an allowed operation, with its "parameters", stored
  // under "operation".
  HRESULT ParseOperation(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser);

 protected:
  LumoCSGenUXStructureSemanticsObject(QORUnicodeString type, int subType);
  ~LumoCSGenUXStructureSemanticsObject() override;

 private:
  QORUnicodeString inputName_;
  QORUnicodeString variableName_;
};
