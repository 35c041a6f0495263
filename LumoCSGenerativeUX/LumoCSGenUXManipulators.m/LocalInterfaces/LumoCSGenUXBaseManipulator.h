// What every interactive handle has: the feature inputs it changes, those it
// only depends on, the feature operator that built it, the kind of value it
// edits and whether it is hidden. A plain heap object owned by whoever holds
// it (not reference counted). It is turned into one JSON object for the
// client (Serialize) or into a shared result for modelers (GetResults);
// neither changes it.
#pragma once

#include <memory>
#include <vector>

#include "LumoCSGenUXManipulatorsExport.h"
#include "QORString.h"
#include "QORTypes.h"

namespace JSON {
class JOStream;
}
namespace Ovn {
class Parameters;
}
class LumoCSGenUXBaseSemanticsResults;

// The data type strings, in this order: "Angle", "Length", "Ratio",
// "Radius", "Vector", "Matrix", "Boolean".
struct LUMO_GENUX_MANIPULATORS_API DataTypesStrings {
  QORUnicodeString Angle;
  QORUnicodeString Length;
  QORUnicodeString Ratio;
  QORUnicodeString Radius;
  QORUnicodeString Vector;
  QORUnicodeString Matrix;
  QORUnicodeString Boolean;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXBaseManipulator {
 public:
  static const DataTypesStrings DataTypes;

  // Class name "LumoCSGenUXBaseManipulator"; strings and lists empty, not hidden.
  LumoCSGenUXBaseManipulator();
  // The same with the concrete class's name.
  explicit LumoCSGenUXBaseManipulator(const QORUnicodeString& className);
  virtual ~LumoCSGenUXBaseManipulator();

  // Adds "parentName", "dataType", "manipDataNames", "relatedDataNames",
  // "isHidden" and, when there is one, "diagnostic" to output; concrete classes add their own keys after
  // these. parameters is the caller's set, read only. Returns S_OK.
  virtual HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output);
  // A new result holding the handle's data; the base one copies the data
  // type unchanged. Concrete handles may return an empty pointer for a data
  // type they do not convert.
  virtual std::shared_ptr<LumoCSGenUXBaseSemanticsResults> GetResults();
  // Fills the common part of results: operator name, names appended after
  // those results already holds, hidden flag; the data type is left alone.
  // An empty pointer does nothing.
  virtual void _UpdateResults(std::shared_ptr<LumoCSGenUXBaseSemanticsResults> results);
  // A copy of the class name.
  virtual QORUnicodeString GetName();

  // All return S_OK unless said otherwise.
  HRESULT SetDataType(const QORUnicodeString& dataType);
  HRESULT GetDataType(QORUnicodeString& dataType) const;
  HRESULT SetOperatorName(const QORUnicodeString& operatorName);
  HRESULT GetOperatorName(QORUnicodeString& operatorName) const;
  HRESULT SetIsHidden(unsigned char isHidden);
  HRESULT GetIsHidden(unsigned char& isHidden) const;
  // Why the handle could not be computed, for the client; empty (and not
  // serialised) for a handle computed as it should be.
  HRESULT SetDiagnostic(const QORUnicodeString& diagnostic);
  HRESULT GetDiagnostic(QORUnicodeString& diagnostic) const;
  // Replace or copy out a whole list.
  HRESULT SetManipulatedInputNames(const std::vector<QORUnicodeString>& names);
  HRESULT GetManipulatedInputNames(std::vector<QORUnicodeString>& names) const;
  HRESULT SetRelatedInputNames(const std::vector<QORUnicodeString>& names);
  HRESULT GetRelatedInputNames(std::vector<QORUnicodeString>& names) const;
  // A name goes into one list at most: it is appended unless it stands in
  // either list already.
  HRESULT AddManipulatedInputNames(const QORUnicodeString& name);
  // E_FAIL, and nothing changed, for an empty vector.
  HRESULT AddManipulatedInputNames(const std::vector<QORUnicodeString>& names);
  HRESULT AddRelatedInputNames(const QORUnicodeString& name);
  // S_OK and nothing changed for an empty vector.
  HRESULT AddRelatedInputNames(const std::vector<QORUnicodeString>& names);

 private:
  bool IsKnown(const QORUnicodeString& name) const;
  // Appends to `to` (one of the two lists) each of names that neither list
  // holds, once each.
  void AddUnknown(const std::vector<QORUnicodeString>& names, std::vector<QORUnicodeString>& to);

  QORUnicodeString dataType_;
  QORUnicodeString operatorName_;
  std::vector<QORUnicodeString> manipulatedInputNames_;
  std::vector<QORUnicodeString> relatedInputNames_;
  unsigned char isHidden_ = 0;
  QORUnicodeString diagnostic_;
  QORUnicodeString className_;
};
