// Where the providers' stores live.
//
// Test provider "TST": the repository text is <folder>/database.xml#<folder>;
// the store file lives in that folder. Server provider "PLM1": the stand-in's
// configuration is the environment variable QOR_PLM1_STORE_ROOT, a folder
// under which each server has its own store folder, named from the server
// URL's parts.
//
// Folders come from outside input: they are checked here before any use, and
// nothing (no SQL, no shell command) is ever built from them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "QORPLMExport.h"
#include "QORTypes.h"

// The parts of a server URL, as the connection services split it, and the tenant.
struct QORPLMServerAddress {
  std::string protocol;
  std::string host;
  std::string port;
  std::string uri;
  std::string tenant;
};

class QOR_PLM_API QORPLMStoreLocation {
 public:
  static constexpr const char* kServerStoreRootVariable = "QOR_PLM1_STORE_ROOT";
  static constexpr const char* kTstRepositoryMarker = "/database.xml#";

  // Checks a folder given as text: not empty, no NUL character, not longer
  // than the system accepts, and either an existing directory or a path whose
  // nearest existing ancestor is a directory (so it can be created). Absolute
  // and relative paths are both accepted. Returns S_OK and the folder, or
  // QOR_PLM_E_BAD_FOLDER (folder untouched). Creates nothing.
  static HRESULT CheckFolder(std::string_view text, std::filesystem::path& folder);

  // The folder named by a test-provider repository text. Returns S_OK, or
  // E_INVALIDARG when the text is not <folder>/database.xml#<folder> with the
  // same folder twice, or QOR_PLM_E_BAD_FOLDER when the folder fails CheckFolder.
  static HRESULT TstRepositoryFolder(std::string_view repository, std::filesystem::path& folder);

  // The repository text of a test-provider folder (the inverse of the above).
  static std::string TstRepositoryText(std::string_view folder);

  // What names a server's store, however its URL was written: the host in
  // lower case; an absent port as the protocol's default one (80 for "http",
  // 443 for "https", the protocol compared without case); the path without
  // its trailing '/'; the tenant as it is. The protocol itself does not
  // select another store. The session compares stores by it, and the
  // server's store folder is named from it, so both sides take the same
  // spellings for one store.
  static QORPLMServerAddress ServerStoreIdentity(QORPLMServerAddress address);

  // The store folder of a server: <root>/<host>_<port>_<uri>_<tenant> of the
  // address's ServerStoreIdentity, where root is QOR_PLM1_STORE_ROOT and
  // every character of a part other than letters, digits, '.' and '-' is
  // written as '%' and two hex digits, so two addresses of different
  // identities never share a folder.
  // Returns S_OK; QOR_PLM_E_NOT_CONFIGURED when the variable is unset or
  // empty; QOR_PLM_E_BAD_FOLDER when the root fails CheckFolder or the name
  // is too long for a folder; E_INVALIDARG when the host is empty.
  static HRESULT ServerStoreFolder(const QORPLMServerAddress& address, std::filesystem::path& folder);

  // The folder name alone (no root, no check): equal for two addresses
  // exactly when they name one store.
  static std::string ServerStoreFolderName(const QORPLMServerAddress& address);

 private:
  QORPLMStoreLocation() = delete;
};
