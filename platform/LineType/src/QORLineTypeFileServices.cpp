#include "QORLineTypeFileServices.h"

#include <sys/stat.h>

#include <cstdio>
#include <sstream>

#include "QOREnvironment.h"

int QORGetFilePathFromOfficialVariable(const char* relativePath, const char* variableName,
                                       std::string& foundPath) {
  if (!relativePath || !variableName) return -1;
  const char* list = QORGetEnv(variableName);
  if (!list) return -1;
  std::string relative(relativePath);
  for (char& c : relative)
    if (c == '\\') c = '/';
  std::stringstream folders(list);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = QORMakePath(folder, relative);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      foundPath = candidate;
      return 0;
    }
  }
  return -1;
}

std::string QORMakePath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

namespace {
int renameFailureForTest = 0;
}  // namespace

void QORSetRenameFailureForTest(int nth) { renameFailureForTest = nth > 0 ? nth : 0; }

int QORRenameFile(const char* from, const char* to) {
  if (renameFailureForTest > 0 && --renameFailureForTest == 0) return -1;
  if (!from || !to) return -1;
  return std::rename(from, to) == 0 ? 0 : -1;
}
