/*
 * Turns two kinds of store designation, a repository text and a server address, into folder paths.
 * Repository texts are split and checked for symmetry, while server addresses are normalized and
 * encoded into one folder name below a root taken from the environment. Both routes pass through
 * the same folder check, which creates nothing, and write the caller's output path only on
 * success.
 */
#include "QORPLMStoreLocation.h"

#include <climits>
#include <cstdlib>
#include <system_error>

#include "QORPLMStoreErrors.h"

namespace fs = std::filesystem;

namespace {

// PATH_MAX counts the terminating null, NAME_MAX does not.
constexpr size_t kMaxPathLength = PATH_MAX - 1;
constexpr size_t kMaxNameLength = NAME_MAX;

// Underscore is left out because it separates the fields of a store folder name; inside a field it
// becomes %5F, so the fields can't run together.
bool IsSafeNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

void AppendEncoded(std::string& out, std::string_view part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : part) {
    if (IsSafeNameCharacter(c)) {
      out.push_back(c);
    } else {
      // Where char is signed, a byte above 0x7F would be negative and give a bad index into kHex.
      // Example: '/' is 0x2F and becomes "%2F".
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

}  // namespace

HRESULT QORPLMStoreLocation::CheckFolder(std::string_view text, fs::path& folder) {
  if (text.empty() || text.size() > kMaxPathLength) return QOR_PLM_E_BAD_FOLDER;
  // System calls would stop at an embedded null and see a shorter path than the one checked.
  if (text.find('\0') != std::string_view::npos) return QOR_PLM_E_BAD_FOLDER;
  const fs::path candidate{std::string(text)};
  std::error_code ec;
  // Walk up to the nearest part that exists; it must be a directory.
  fs::path probe = candidate;
  while (true) {
    const fs::file_status status = fs::status(probe, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return QOR_PLM_E_BAD_FOLDER;
    if (fs::exists(status)) {
      if (!fs::is_directory(status)) return QOR_PLM_E_BAD_FOLDER;
      break;
    }
    fs::path parent = probe.parent_path();
    if (parent.empty()) break;  // a relative path: its base is the working directory
    // The root is its own parent, so without this test the loop would never end.
    if (parent == probe) return QOR_PLM_E_BAD_FOLDER;
    probe = std::move(parent);
  }
  folder = candidate;
  return S_OK;
}

HRESULT QORPLMStoreLocation::TstRepositoryFolder(std::string_view repository, fs::path& folder) {
  const std::string_view marker = kTstRepositoryMarker;
  // <folder><marker><folder>: the folder's length follows from the total.
  if (repository.size() < marker.size() + 2 || (repository.size() - marker.size()) % 2 != 0) {
    return E_INVALIDARG;
  }
  // Splitting by length rather than searching for the marker keeps folders that contain the marker
  // text intact. With 10 characters besides the marker, each half has 5.
  const size_t folderLength = (repository.size() - marker.size()) / 2;
  const std::string_view head = repository.substr(0, folderLength);
  const std::string_view tail = repository.substr(folderLength + marker.size());
  if (repository.substr(folderLength, marker.size()) != marker || head != tail) return E_INVALIDARG;
  return CheckFolder(head, folder);
}

std::string QORPLMStoreLocation::TstRepositoryText(std::string_view folder) {
  std::string text(folder);
  text += kTstRepositoryMarker;
  text += folder;
  return text;
}

// Makes equivalent spellings compare equal: "HTTPS" with no port gets port 443, and "/x//" becomes
// "/x". The case of uri and tenant is kept.
QORPLMServerAddress QORPLMStoreLocation::ServerStoreIdentity(QORPLMServerAddress address) {
  const auto lower = [](std::string& text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  };
  lower(address.protocol);
  lower(address.host);
  if (address.port.empty()) {
    if (address.protocol == "http") address.port = "80";
    if (address.protocol == "https") address.port = "443";
  }
  while (!address.uri.empty() && address.uri.back() == '/') address.uri.pop_back();
  return address;
}

std::string QORPLMStoreLocation::ServerStoreFolderName(const QORPLMServerAddress& given) {
  const QORPLMServerAddress address = ServerStoreIdentity(given);
  std::string name;
  AppendEncoded(name, address.host);
  name.push_back('_');
  AppendEncoded(name, address.port);
  name.push_back('_');
  AppendEncoded(name, address.uri);
  name.push_back('_');
  AppendEncoded(name, address.tenant);
  return name;
}

HRESULT QORPLMStoreLocation::ServerStoreFolder(const QORPLMServerAddress& address, fs::path& folder) {
  const char* root = std::getenv(kServerStoreRootVariable);
  if (!root || !*root) return QOR_PLM_E_NOT_CONFIGURED;
  if (address.host.empty()) return E_INVALIDARG;
  fs::path rootFolder;
  RETURN_IF_FAILED(CheckFolder(root, rootFolder));
  const std::string name = ServerStoreFolderName(address);
  if (name.size() > kMaxNameLength) return QOR_PLM_E_BAD_FOLDER;
  fs::path result = rootFolder / name;
  // CheckFolder limited only the root, so the joined path needs its own length check.
  if (result.native().size() > kMaxPathLength) return QOR_PLM_E_BAD_FOLDER;
  folder = std::move(result);
  return S_OK;
}
