// What a feature offers the semantics processors: its inputs by name and its
// semantics tree. Implemented by a modeler's feature extension. Every input
// reader takes a trailing integer that callers pass as 0.
#pragma once

#include <vector>

#include "LumoCSGenUXOutsideTypes.h"
#include "LumoCSGenerativeUXInterfacesExport.h"
#include "QORString.h"

class QORPathElement;

LUMO_GENUX_ITF_API extern const IID IID_LumoICSGenUXFeatureAccessor;

class LUMO_GENUX_ITF_API LumoICSGenUXFeatureAccessor : public QORBaseUnknown {
  LUMO_GENUX_INTERFACE_MEMBERS(LumoICSGenUXFeatureAccessor)

  // The names of the feature's inputs (not called by the generative-UX libraries).
  virtual HRESULT GetInputNames(std::vector<QORUnicodeString>& names) = 0;
  virtual HRESULT GetInputBody(const QORUnicodeString& name, QORBody_var& body, int flags) = 0;
  virtual HRESULT GetInputBoolean(const QORUnicodeString& name, bool& value, int flags) = 0;
  virtual HRESULT GetInputNumber(const QORUnicodeString& name, double& value, int flags) = 0;
  // The matrix as rows of numbers.
  virtual HRESULT GetInputMatrix(const QORUnicodeString& name, std::vector<std::vector<double>>& rows,
                                 int flags) = 0;
  // The first three components are used.
  virtual HRESULT GetInputVector(const QORUnicodeString& name, std::vector<double>& value, int flags) = 0;
  // path is created by the caller and filled by the callee.
  virtual HRESULT GetInputPathElement(const QORUnicodeString& name, QORPathElement*& path, int flags) = 0;
  // A text input (not called by the generative-UX libraries).
  virtual HRESULT GetInputString(const QORUnicodeString& name, QORUnicodeString& value, int flags) = 0;
  // The feature's semantics tree; callers pass -1 as index.
  virtual HRESULT GetSemanticsRoot(LumoCSGenUXRootSemanticsObject*& root, int index) = 0;
};

QOR_DECLARE_VAR(LumoICSGenUXFeatureAccessor);
