// An occurrence: a reference seen from the root of a product structure. The
// root occurrence stands for the root reference itself; every other
// occurrence stands for one instance under its father occurrence's
// reference. Its object id is the physical id of its instance (of the root
// reference for a root occurrence), so an id path from a root occurrence
// designates one occurrence.
//
// A father holds its child occurrences; a child does not hold its father.
// Child lists follow the references' current instances each time they are
// listed: an occurrence whose instance still exists is kept (the same
// object), new instances get new occurrences, removed ones lose theirs.
#pragma once

#include <vector>

#include "QORIBuildPath.h"

class QORIPLMNavReference;
class QORIPLMNavInstance;
class QORIPLMNavOccurrence;
class QORIPLMNavRepOccurrence;
class QORIPLMNavRepInstance;
class QORIPLMNavRepReference;

QOR_PLM_API extern const IID IID_QORIPLMNavOccurrence;
QOR_PLM_API extern const IID IID_QORIPLMNavRepOccurrence;
QOR_DECLARE_VAR(QORIPLMNavOccurrence);
QOR_DECLARE_VAR(QORIPLMNavRepOccurrence);

class QOR_PLM_API QORIPLMNavOccurrence : public QORIBuildPath {
 public:
  // Handed-out objects carry a reference for the caller.
  // The reference this occurrence shows. S_OK.
  virtual HRESULT GetReference(QORIPLMNavReference*& reference) = 0;
  // Its instance: S_OK; S_FALSE and null for a root occurrence.
  virtual HRESULT GetInstance(QORIPLMNavInstance*& instance) = 0;
  // S_OK and the father; S_FALSE and null for a root occurrence; E_FAIL and
  // null when the father was released.
  virtual HRESULT GetFatherOccurrence(QORIPLMNavOccurrence*& father) = 0;
  // The root occurrence above it (itself for a root). E_FAIL and null when
  // it no longer hangs under one.
  virtual HRESULT GetRootOccurrence(QORIPLMNavOccurrence*& root) = 0;
  virtual bool IsRootOccurrence() = 0;
  // Appends the child occurrences, one per live instance of the reference,
  // in sibling order. S_OK; E_OUTOFMEMORY.
  virtual HRESULT ListChildOccurrences(std::vector<QORIPLMNavOccurrence_var>& children) = 0;
  // Appends the representation occurrences, one per live representation
  // instance of the reference, in sibling order.
  virtual HRESULT ListRepOccurrences(std::vector<QORIPLMNavRepOccurrence_var>& repOccurrences) = 0;
  // The child occurrence of instance, found without walking the others:
  // S_OK; S_FALSE and null when instance is not a live instance of the
  // reference (or instantiates nothing); E_OUTOFMEMORY.
  virtual HRESULT FindChildOccurrence(QORIPLMNavInstance* instance, QORIPLMNavOccurrence*& child) = 0;

 protected:
  ~QORIPLMNavOccurrence() override = default;
};

// A representation occurrence: a representation instance seen from the root.
// Its object id is the representation instance's physical id.
class QOR_PLM_API QORIPLMNavRepOccurrence : public QORIBuildPath {
 public:
  virtual HRESULT GetRepInstance(QORIPLMNavRepInstance*& repInstance) = 0;
  virtual HRESULT GetRepReference(QORIPLMNavRepReference*& repReference) = 0;
  // E_FAIL and null when the father was released.
  virtual HRESULT GetFatherOccurrence(QORIPLMNavOccurrence*& father) = 0;

 protected:
  ~QORIPLMNavRepOccurrence() override = default;
};
