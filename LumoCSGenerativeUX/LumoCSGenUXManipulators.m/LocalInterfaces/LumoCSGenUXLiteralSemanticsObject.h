// Base of the value kinds (boolean, number, vector, matrix): a structure
// object whose value can also be written directly in the JSON (mode 6).
#pragma once

#include "LumoCSGenUXStructureSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXLiteralSemanticsObject
    : public LumoCSGenUXStructureSemanticsObject {
 public:
  // The structure's input name; failing that, when the mode is set, the
  // input names of the "value" child.
  HRESULT GetInputNames(std::vector<QORUnicodeString>& names) const override;

  // Appends object's input names to manipulated and its related inputs to
  // related, each name once and never in both lists. A failing half is
  // skipped.
  static void CollectInputNames(const LumoCSGenUXLiteralSemanticsObject& object,
                                std::vector<QORUnicodeString>& manipulated,
                                std::vector<QORUnicodeString>& related);

 protected:
  using LumoCSGenUXStructureSemanticsObject::LumoCSGenUXStructureSemanticsObject;
  ~LumoCSGenUXLiteralSemanticsObject() override = default;
  // The mode-6 value was given; a kind's setter calls it.
  void SetInPlace() { SetMode(6); }
};

// A flag: "value", "defaultValue", "flip".
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXBooleanSemanticsObject
    : public LumoCSGenUXLiteralSemanticsObject {
 public:
  struct Keys {
    QORUnicodeString VALUE;
    QORUnicodeString DEFAULT_VALUE;
    QORUnicodeString FLIP;
  };
  static const Keys Vocabulary;

  LumoCSGenUXBooleanSemanticsObject();
  HRESULT SetValueInPlace(bool value);
  HRESULT GetValueInPlace(bool& value) const;
  // The "flip" child (borrowed, may be null); E_FAIL when absent.
  HRESULT GetFlipAttribute(LumoCSGenUXBaseSemanticsObject*& child) const {
    return GetSingleAttribute(Vocabulary.FLIP, child);
  }
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXBooleanSemanticsObject() override;

 private:
  std::unique_ptr<bool> value_;
};

// A number: "value", "defaultValue", "min", "max", "flip".
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXNumberSemanticsObject
    : public LumoCSGenUXLiteralSemanticsObject {
 public:
  struct Keys {
    QORUnicodeString VALUE;
    QORUnicodeString DEFAULT_VALUE;
    QORUnicodeString MIN;
    QORUnicodeString MAX;
    QORUnicodeString FLIP;
  };
  static const Keys Vocabulary;

  explicit LumoCSGenUXNumberSemanticsObject(int subType = 0);
  HRESULT SetValueInPlace(double value);
  HRESULT GetValueInPlace(double& value) const;
  // The "flip" child (borrowed, may be null); E_FAIL when absent.
  HRESULT GetFlipAttribute(LumoCSGenUXBaseSemanticsObject*& child) const {
    return GetSingleAttribute(Vocabulary.FLIP, child);
  }
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXNumberSemanticsObject() override;

 private:
  std::unique_ptr<double> value_;
};

// A direction: "value", "defaultValue", "flip", or an operation giving one.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXVectorSemanticsObject
    : public LumoCSGenUXLiteralSemanticsObject {
 public:
  struct Keys {
    QORUnicodeString VALUE;
    QORUnicodeString DEFAULT_VALUE;
    QORUnicodeString FLIP;
  };
  static const Keys Vocabulary;

  LumoCSGenUXVectorSemanticsObject();
  // E_FAIL (nothing stored) unless value holds exactly 3 numbers.
  HRESULT SetValueInPlace(const std::vector<double>& value);
  HRESULT GetValueInPlace(std::vector<double>& value) const;
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override;

 protected:
  ~LumoCSGenUXVectorSemanticsObject() override;

 private:
  std::unique_ptr<double[]> value_;
};

// A transformation as rows of numbers: "value", "hasDefaultValue".
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXMatrixSemanticsObject
    : public LumoCSGenUXLiteralSemanticsObject {
 public:
  struct Keys {
    QORUnicodeString VALUE;
    QORUnicodeString HAS_DEFAULT_VALUE;
  };
  static const Keys Vocabulary;

  LumoCSGenUXMatrixSemanticsObject();
  // E_FAIL when no row is stored.
  HRESULT GetValueInPlace(std::vector<std::vector<double>>& rows) const;
  // The "hasDefaultValue" child (borrowed, may be null); E_FAIL when absent.
  HRESULT GetHasDefaultValueAttribute(LumoCSGenUXBaseSemanticsObject*& child) const {
    return GetSingleAttribute(Vocabulary.HAS_DEFAULT_VALUE, child);
  }
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXMatrixSemanticsObject() override;

 private:
  std::vector<std::vector<double>> rows_;
};
