// The class name of an object's implementation, as the object modeler's IsA
// gives it. Root occurrences of this access are implemented by
// "ZorpRootOccurrence" although they keep the late type of every occurrence
// (their extensions are the occurrences' ones).
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORString.h"

// The implementation's class name; empty for null or an object without a
// late type.
QOR_PLM_API QORString QORPLMIsA(QORBaseUnknown* object);
