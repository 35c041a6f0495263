// The axis kind: an oriented line, given like any geometry or in place by a
// "point" and a "direction" (mode 6). Its processor gives the axis line that
// the rotation kinds read and a body, a straight wire from the axis origin.
// It places no handle of its own.
#pragma once

#include <memory>

#include "LumoCSGenUXGeometrySemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXAxisSemanticsObject : public LumoCSGenUXGeometrySemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString POINT;
    QORUnicodeString DIRECTION;
  };
  static const Keys Vocabulary;

  // Type "axis".
  LumoCSGenUXAxisSemanticsObject();

  // The structure forms, then "point" and "direction". E_FAIL (mode unset)
  // when none fits; a "point" read stays stored.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override;

  // Reads the axis under key into owner's single attribute key; as
  // LumoCSGenUXPointSemanticsObject::ParsePointAttribute.
  static HRESULT ParseAxisAttribute(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream,
                                    const QORUnicodeString& key, LumoCSGenUXBaseSemanticsObject& owner);

 protected:
  ~LumoCSGenUXAxisSemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXAxisSemanticsProcessor
    : public LumoCSGenUXGeometrySemanticsProcessor {
 public:
  LumoCSGenUXAxisSemanticsProcessor();

  // Mode 6: a straight wire from the axis origin along its direction;
  // below: the geometry's body.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;
  // Mode 6: "point"'s centre and "direction"; otherwise the line of a
  // straight curve body or the normal line of a planar body. E_FAIL (line
  // untouched) when there is none.
  virtual HRESULT ComputeAxisLine(QORMathLine& line, LumoCSGenUXSemanticsProcessorManager& manager);
  // The cached ComputeAxisLine; a failure is not cached.
  HRESULT GetAxisLine(QORMathLine& line, LumoCSGenUXSemanticsProcessorManager& manager);

 protected:
  ~LumoCSGenUXAxisSemanticsProcessor() override;

 private:
  std::unique_ptr<QORMathLine> axisLine_;
};
