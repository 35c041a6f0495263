/*
 * Holds one occurrence, given directly or as the last element of a path, and hands out its
 * interfaces or a path to it. A path given at construction is kept and copied for later requests;
 * otherwise the occurrence's implementation builds one. A wrapper made from null or from an empty
 * path holds nothing, and its methods then return E_FAIL.
 */
#include "QORPLMOccurrenceWrapper.h"

#include "QORPLMOccurrenceImpl.h"

QORPLMOccurrenceWrapper::QORPLMOccurrenceWrapper(QORPathElement* path) {
  if (!path || path->GetSize() == 0) return;
  path->AddRef();
  path_.attach(path);
  // Elements count from 1: in a path of size 3, element 3 is the last.
  object_ = path->GetElement(path->GetSize());
}

QORPLMOccurrenceWrapper::QORPLMOccurrenceWrapper(QORIPLMNavOccurrence* occurrence) {
  if (!occurrence) return;
  occurrence->AddRef();
  object_.attach(occurrence);
}

HRESULT QORPLMOccurrenceWrapper::GetPLMNavOccurrenceObject(const IID& iid, void** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!object_) return E_FAIL;
  const HRESULT hr = object_->QueryInterface(iid, object);
  // A success that came with a null pointer is turned into E_FAIL, so callers may rely on the
  // object after any success.
  return *object ? hr : (FAILED(hr) ? hr : E_FAIL);
}

HRESULT QORPLMOccurrenceWrapper::BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) const {
  path = nullptr;
  if (!object_) return E_FAIL;
  if (path_ && !fatherPath) {
    // A copy is given out, so that the caller cannot change the path kept here.
    QORPathElement_var copy = path_->Clone();
    if (!copy) return E_OUTOFMEMORY;
    path = copy.release();
    return S_OK;
  }
  QORBaseUnknown* impl = object_->GetImpl();
  // Another implementation gives S_FALSE with path null, so a success alone does not mean there is
  // a path.
  if (!dynamic_cast<QORPLMOccurrenceImpl*>(impl) && !dynamic_cast<QORPLMRepOccurrenceImpl*>(impl))
    return S_FALSE;
  const QORIBuildPath_var builder(impl);
  if (!builder) return E_FAIL;
  return builder->BuildPathElement(fatherPath, path);
}
