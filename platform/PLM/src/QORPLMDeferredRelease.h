// Letting go of structures as deep as the store holds. Objects of this
// library hold each other in chains (an instance its reference, whose
// instances hold theirs; an occurrence its children) that may be thousands
// of links long; releasing the head of such a chain would otherwise destroy
// every link inside the destructor of the one before.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMRef.h"

// Releases object's reference (null is ignored). While another release made
// here runs on this thread, object waits until that one is done: a chain is
// then let go one link at a time, on a stack of constant depth.
void QORPLMReleaseDeferred(QORBaseUnknown* object) noexcept;

template <class T>
void QORPLMReleaseDeferred(QORPLMRef<T>& object) noexcept {
  QORPLMReleaseDeferred(static_cast<QORBaseUnknown*>(object.release()));
}
