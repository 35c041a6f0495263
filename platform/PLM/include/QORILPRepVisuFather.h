// Visualization fathers: an occurrence shows the representations below it
// through its visualization father, and the session keeps the collection of
// the fathers whose visualization it prepared.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORILPRepVisuFather;
QOR_PLM_API extern const IID IID_QORILPRepVisuFatherCollection;

class QOR_PLM_API QORILPRepVisuFather : public QORBaseUnknown {
 public:
  // Brings the representations shown below the occurrence up to date (its
  // occurrence tree and representation occurrences). S_OK; E_FAIL when the
  // occurrence no longer hangs under its root; E_OUTOFMEMORY.
  virtual HRESULT UpdateRepVisu() = 0;

 protected:
  ~QORILPRepVisuFather() override = default;
};

QOR_DECLARE_VAR(QORILPRepVisuFather);

class QOR_PLM_API QORILPRepVisuFatherCollection : public QORBaseUnknown {
 public:
  // Adds a father, known by its occurrence's object id (the collection holds
  // no reference on it). S_OK; S_FALSE when it is in already; E_INVALIDARG
  // for null or a father without object id; E_OUTOFMEMORY.
  virtual HRESULT AddFather(QORILPRepVisuFather* father) = 0;
  virtual int GetFatherCount() = 0;

 protected:
  ~QORILPRepVisuFatherCollection() override = default;
};

QOR_DECLARE_VAR(QORILPRepVisuFatherCollection);

// The current session's collection (reference for the caller); S_OK and
// null without a session.
QOR_PLM_API HRESULT QORGetRepVisuFatherCollection(QORILPRepVisuFatherCollection*& collection);
