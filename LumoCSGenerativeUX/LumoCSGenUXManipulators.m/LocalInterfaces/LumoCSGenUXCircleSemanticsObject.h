// The circle kind: a circle or an arc in a support plane, given by centre
// and radius (mode 8), centre and a passing point (9), two passing points
// and a radius (10) or a tangent (11), or three passing points (12), with
// optional start and end angles. It places two angle handles and a radius
// handle; its processor builds the arc of mode 8.
#pragma once

#include <cstdint>

#include "LumoCSGenUXCurveSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXCircleSemanticsObject : public LumoCSGenUXCurveSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString CENTER;
    QORUnicodeString ANGLE;
    QORUnicodeString ANGLES;
    QORUnicodeString COMPLEMENTARY;
    QORUnicodeString RADIUS;
    QORUnicodeString IS_FULL;
    QORUnicodeString TANGENT;
  };
  static const Keys Vocabulary;

  // Type "circle".
  LumoCSGenUXCircleSemanticsObject();

  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // Appends the "angles" children, or else the "angle" child (borrowed);
  // E_FAIL when neither exists.
  HRESULT GetAngles(std::vector<LumoCSGenUXBaseSemanticsObject*>& angles) const;

  // Reads the array of points under key into owner's list attribute key;
  // count gets the number of elements (a point that does not parse is kept
  // as it is). S_OK without reading when owner has key; E_FAIL when the
  // stream lacks it or key is taken.
  static HRESULT ParsePointListAttribute(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream,
                                         const QORUnicodeString& key, LumoCSGenUXBaseSemanticsObject& owner,
                                         uint64_t& count);

 protected:
  ~LumoCSGenUXCircleSemanticsObject() override;
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXCircleSemanticsProcessor
    : public LumoCSGenUXCurveSemanticsProcessor {
 public:
  LumoCSGenUXCircleSemanticsProcessor();
  // Mode 8: the arc around the centre with the radius on the support plane,
  // from the start to the end angle. E_FAIL for every other mode.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXCircleSemanticsProcessor() override;
};

// The conic kind: an ellipse, parabola or hyperbola on a support plane,
// chosen by "subType" (sub types 1, 2, 3). It places length handles for the
// focal length or the two axis lengths; it has no processor.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXConicSemanticsObject : public LumoCSGenUXCurveSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString FOCAL_LENGTH;
    QORUnicodeString FOCAL_POINTS;
    QORUnicodeString ECCENTRICITY;
    QORUnicodeString MINOR_AXIS_LENGTH;
    QORUnicodeString MAJOR_AXIS_LENGTH;
    QORUnicodeString BOUNDS;
  };
  static const Keys Vocabulary;

  // Type "conic".
  LumoCSGenUXConicSemanticsObject();

  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXConicSemanticsObject() override;
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};
