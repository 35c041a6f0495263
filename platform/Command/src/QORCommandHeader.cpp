#include "QORCommandHeader.h"

#include <map>

namespace {
std::map<std::string, QORCommandHeader*>& Headers() {
  static auto* headers = new std::map<std::string, QORCommandHeader*>;
  return *headers;
}
}  // namespace

QORCommandHeader::QORCommandHeader(const char* name) : name_(name ? name : "") { Headers()[name_] = this; }

QORCommandHeader::~QORCommandHeader() {
  auto it = Headers().find(name_);
  if (it != Headers().end() && it->second == this) Headers().erase(it);
}

QORCommandHeader* QORCommandHeader::GetHeaderFromList(const char* name, int) {
  if (!name) return nullptr;
  auto it = Headers().find(name);
  return it == Headers().end() ? nullptr : it->second;
}
