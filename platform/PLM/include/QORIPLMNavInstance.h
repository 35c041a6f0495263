// An instance: a reference placed, at a position, under an owner reference.
#pragma once

#include "QORIPLMComponent.h"

class QORIPLMNavReference;

QOR_PLM_API extern const IID IID_QORIPLMNavInstance;

class QOR_PLM_API QORIPLMNavInstance : public QORIPLMComponent {
 public:
  // The reference it instantiates (reference for the caller). S_OK.
  virtual HRESULT GetReferenceInstanceOf(QORIPLMNavReference*& reference) = 0;
  // Its owner reference (reference for the caller); E_FAIL and null once the
  // owner was unloaded.
  virtual HRESULT GetFatherReference(QORIPLMNavReference*& father) = 0;
  virtual QORPLMPosition GetPosition() = 0;
  // S_OK; E_INVALIDARG for a value that is not finite; E_FAIL when removed.
  virtual HRESULT SetPosition(const QORPLMPosition& position) = 0;

 protected:
  ~QORIPLMNavInstance() override = default;
};

QOR_DECLARE_VAR(QORIPLMNavInstance);
