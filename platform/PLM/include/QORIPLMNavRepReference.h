// A representation reference (a 3D shape) aggregated by a reference. Its load
// mode is the session's: 0 PLM, 1 visualization, 2 linkable, 3 edit, 4 DMU,
// 5 UV; an open sets the one of its loading rules.
#pragma once

#include "QORIPLMComponent.h"

class QORIPLMNavReference;

QOR_PLM_API extern const IID IID_QORIPLMNavRepReference;

class QOR_PLM_API QORIPLMNavRepReference : public QORIPLMComponent {
 public:
  // The aggregating reference (reference for the caller); E_FAIL and null
  // once it was unloaded.
  virtual HRESULT GetFatherReference(QORIPLMNavReference*& father) = 0;
  virtual int GetLoadMode() = 0;
  // S_OK; E_INVALIDARG outside 0..5. Not saved: it does not modify the object.
  virtual HRESULT SetLoadMode(int loadMode) = 0;

 protected:
  ~QORIPLMNavRepReference() override = default;
};

QOR_DECLARE_VAR(QORIPLMNavRepReference);
