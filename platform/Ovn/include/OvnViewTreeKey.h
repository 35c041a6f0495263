// The key of a view tree (a 3D scene or a feature tree): selection
// objects designate paths relative to it and record its id text. The scene
// that a scene builder makes serves as its own tree key.
#pragma once

#include "OvnViewModelSharableObject.h"
#include "QORString.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class QOR_OVN_API OvnViewTreeKey : public OvnViewModelSharableObject {
 public:
  // A key with an id text of its own, unique in the process (count 1 for the
  // creator). May throw std::bad_alloc.
  OvnViewTreeKey();

  // Never empty.
  const QORUnicodeString& GetKeyId() const { return keyId_; }

  // The live key of that id, with a reference for the caller; null when no
  // key of that id exists.
  static OvnViewTreeKey* Find(const QORUnicodeString& keyId);

 protected:
  ~OvnViewTreeKey() override;

 private:
  QORUnicodeString keyId_;
};
