// A representation instance: a representation reference shown under a reference.
#pragma once

#include "QORIPLMComponent.h"

class QORIPLMNavReference;
class QORIPLMNavRepReference;

QOR_PLM_API extern const IID IID_QORIPLMNavRepInstance;

class QOR_PLM_API QORIPLMNavRepInstance : public QORIPLMComponent {
 public:
  // The representation reference it instantiates (reference for the caller). S_OK.
  virtual HRESULT GetRepReferenceInstanceOf(QORIPLMNavRepReference*& repReference) = 0;
  // Its owner reference (reference for the caller); E_FAIL and null once the
  // owner was unloaded.
  virtual HRESULT GetFatherReference(QORIPLMNavReference*& father) = 0;

 protected:
  ~QORIPLMNavRepInstance() override = default;
};

QOR_DECLARE_VAR(QORIPLMNavRepInstance);
