// The typed-object functions of OvnSelectionObject, registered when the
// library loads (private to the library).
#pragma once

#include "OvnParameters.h"

// Writes "idPath" (the ids joined by the separator) and "treeKey".
HRESULT OvnSerializeSelectionObject(const void* object, Ovn::Parameters& out);
// A new selection object from "idPath" and "treeKey", or null when either is
// missing or the id path is malformed (an empty id).
void* OvnUnserializeSelectionObject(const Ovn::Parameters& in);
