// Loads command libraries by name, as the compute-server host does, and
// creates their commands. brelhost and the tests share it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "BrelCommandLibrary.h"

// Deletes a command with the deleteCommand of the library that made it.
class BrelCommandDeleter {
 public:
  BrelCommandDeleter() = default;
  explicit BrelCommandDeleter(BrelDeleteCommandFunction deleteCommand) : deleteCommand_(deleteCommand) {}
  void operator()(BrelOperation* op) const {
    if (op && deleteCommand_) deleteCommand_(op);
  }

 private:
  BrelDeleteCommandFunction deleteCommand_ = nullptr;
};

// Owner of one command, from createCommand to deleteCommand.
using BrelCommand = std::unique_ptr<BrelOperation, BrelCommandDeleter>;

// A loaded command library and its three exports.
class BrelLoadedLibrary {
 public:
  const std::string& GetName() const { return name_; }
  // What declareTypes returned when the library was loaded.
  HRESULT GetDeclareTypesResult() const { return declareTypesResult_; }
  // A new command, or an empty handle when the library does not serve that
  // name and version.
  BrelCommand CreateCommand(Ovn::Node& node, const QORUnicodeString& name, int version) const;

 private:
  friend class BrelHostLoader;
  std::string name_;
  BrelCreateCommandFunction createCommand_ = nullptr;
  BrelDeleteCommandFunction deleteCommand_ = nullptr;
  HRESULT declareTypesResult_ = E_UNEXPECTED;
};

class BrelHostLoader {
 public:
  // The library lib<name>.so, found on the library path (name: letters,
  // digits, '_' and '-' only), loaded with RTLD_NOW | RTLD_GLOBAL the first
  // time and then kept. Each of createCommand, declareTypes and deleteCommand
  // must be defined by that library itself (not only by one it depends on);
  // declareTypes is called once, and a failure code from it is kept, not
  // fatal. Null on failure, with error naming the library or the symbol.
  // The loader keeps ownership; libraries are never unloaded, since objects
  // of theirs may live on in the session.
  const BrelLoadedLibrary* Load(const std::string& name, std::string& error);

 private:
  std::map<std::string, std::unique_ptr<BrelLoadedLibrary>> libraries_;
};
