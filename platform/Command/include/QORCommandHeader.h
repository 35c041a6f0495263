// Command headers: the named entries (menus, toolbars, keys) through which
// the user starts commands. A header is available or not; the application
// keeps a list of the headers it created.
#pragma once

#include <string>

#include "QORCommandExport.h"

class QOR_COMMAND_API QORCommandHeader {
 public:
  // Enters the header in the application's list (names are unique: a second
  // header of the same name replaces the first in the list).
  explicit QORCommandHeader(const char* name);
  ~QORCommandHeader();
  QORCommandHeader(const QORCommandHeader&) = delete;
  QORCommandHeader& operator=(const QORCommandHeader&) = delete;

  // The header of that name in the list; null when there is none (the
  // second argument is reserved). Not owned by the caller.
  static QORCommandHeader* GetHeaderFromList(const char* name, int reserved);

  const std::string& GetName() const { return name_; }
  void BecomeUnavailable() { available_ = false; }
  void BecomeAvailable() { available_ = true; }
  bool IsAvailable() const { return available_; }

 private:
  std::string name_;
  bool available_ = true;
};
