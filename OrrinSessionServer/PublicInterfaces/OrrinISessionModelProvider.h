// What the session server needs of an opened model's root to show it: its
// root occurrence and that occurrence's path, and the preparation of its
// visualization. Implemented by the engineering model server on the late
// type of the model's root.
#pragma once

#include "OrrinSessionServerExport.h"
#include "QORBaseUnknown.h"

class QORIPLMNavOccurrence;
class QORPathElement;

ORRIN_SESSION_API extern const IID IID_OrrinISessionModelProvider;

class ORRIN_SESSION_API OrrinISessionModelProvider : public QORBaseUnknown {
 public:
  // The root occurrence, with a reference for the caller (who releases it).
  virtual HRESULT GetRootOccurrence(QORIPLMNavOccurrence*& rootOccurrence) = 0;
  // The path of the root occurrence, with a reference for the caller.
  virtual HRESULT GetRootContextPath(QORPathElement*& rootContextPath) = 0;
  virtual HRESULT PrepareRootVisualization() = 0;

 protected:
  ~OrrinISessionModelProvider() override = default;
};

QOR_DECLARE_VAR(OrrinISessionModelProvider);
