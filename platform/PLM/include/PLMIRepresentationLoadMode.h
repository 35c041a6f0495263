// The load mode of a representation in the session: 0 PLM data only,
// 1 visualization, 2 linkable, 3 edit, 4 DMU, 5 UV. Representation
// references answer it, and so do representation occurrences, which stand
// for the mode of their representation reference.
//
// A switch is written at once to the load-mode column of the
// representation's store row; it does not modify the object (a save is not
// needed and the object stays Unchanged).
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIRepresentationLoadMode;

class QOR_PLM_API PLMIRepresentationLoadMode : public QORBaseUnknown {
 public:
  // S_OK and the current mode. E_FAIL (loadMode untouched) when a
  // representation occurrence no longer shows a representation reference.
  virtual HRESULT GetLoadMode(int& loadMode) = 0;
  // Switches to loadMode. S_OK; E_INVALIDARG outside 0..5; E_FAIL for a
  // removed representation, an occurrence without representation reference
  // or a repository that is disconnected; the store's code when the write
  // fails. On failure the mode is unchanged.
  virtual HRESULT SetLoadMode(int loadMode) = 0;

 protected:
  ~PLMIRepresentationLoadMode() override = default;
};

QOR_DECLARE_VAR(PLMIRepresentationLoadMode);
