// What the component base needs of the dictionary (private to the library).
#pragma once

#include <string>

#include "QORDictionary.h"

struct QORExtensionInfo {
  std::string className;
  QORExtensionKind kind = QORExtensionKind::Data;
  QORDictionary::ExtensionCreator create = nullptr;
};

// The extension class that implements iid for lateType, looking at the type
// and then at its parents. False when there is none.
bool QORFindExtension(const char* lateType, const IID& iid, QORExtensionInfo& info);
