// The properties a metadata schema allows, each with the kind of value it
// takes.
#pragma once

#include <string>
#include <vector>

#include "QORVisuExport.h"

class QOR_VISU_API QORMMMetadataPrototype {
 public:
  enum Kind { Text, Boolean };
  struct Property {
    std::string name;
    Kind kind;
  };

  explicit QORMMMetadataPrototype(std::vector<Property> properties) : properties_(std::move(properties)) {}
  // The property of that name, or null.
  const Property* Find(const char* name) const;
  const std::vector<Property>& GetProperties() const { return properties_; }

 private:
  std::vector<Property> properties_;
};
