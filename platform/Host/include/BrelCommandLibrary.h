// The three plain-name exports of a command library that the compute-server
// host loads by name. A command library includes this header and defines the
// three functions, so that a definition with another signature does not
// compile; the host looks them up with these names and types.
#pragma once

#include "BrelOperations.h"

#define BREL_COMMAND_LIBRARY_EXPORT __attribute__((visibility("default")))

extern "C" {
// A new operation for that command name and interface version, owned by the
// host until deleteCommand; null for a name or version the library does not
// serve.
BREL_COMMAND_LIBRARY_EXPORT BrelOperation* createCommand(Ovn::Node& node, const QORUnicodeString& name,
                                                         int version);
// Declares the library's types to the host; called once after loading.
BREL_COMMAND_LIBRARY_EXPORT HRESULT declareTypes();
// Destroys an operation made by createCommand; ignores null.
BREL_COMMAND_LIBRARY_EXPORT void deleteCommand(BrelOperation* op);
}

using BrelCreateCommandFunction = decltype(&createCommand);
using BrelDeclareTypesFunction = decltype(&declareTypes);
using BrelDeleteCommandFunction = decltype(&deleteCommand);

inline constexpr const char kBrelCreateCommandSymbol[] = "createCommand";
inline constexpr const char kBrelDeclareTypesSymbol[] = "declareTypes";
inline constexpr const char kBrelDeleteCommandSymbol[] = "deleteCommand";
