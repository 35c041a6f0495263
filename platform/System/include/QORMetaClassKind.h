// Kind tests over meta-classes: a meta-class is a kind of itself and of every
// meta-class it derives from.
#pragma once

#include "QORMetaClass.h"

inline bool QORIsAKindOf(const QORMetaClass* meta, const QORMetaClass* kind) {
  if (!kind) return false;
  for (; meta; meta = meta->GetParent())
    if (meta == kind) return true;
  return false;
}
