// An XMP record: the values of one schema (a namespace URI and the prefix
// its properties are written with), checked against the schema's prototype,
// and serialised as an XMP packet. Reference counted; callers may derive
// from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORMMMetadataPrototype.h"

class QOR_VISU_API QORMMMetadataXMP : public QORBaseUnknown {
 public:
  // The prototype must outlive the record.
  QORMMMetadataXMP(const char* namespaceURI, const QORMMMetadataPrototype& prototype);

  // E_INVALIDARG for a prefix that is not an XML name.
  HRESULT SetPrefix(const char* prefix);
  // Sets a text property. E_INVALIDARG for a name outside the prototype or of
  // another kind, or a null value.
  HRESULT SetData(const char* name, const char* value);
  // Sets a Boolean property from a byte (non-zero is true). E_INVALIDARG as
  // for the text form.
  HRESULT SetData(const char* name, uint8_t value);

  // The XMP packet (UTF-8) of the values set, in the order first set.
  std::string Serialize() const;

 protected:
  ~QORMMMetadataXMP() override;

 private:
  HRESULT Set(const char* name, QORMMMetadataPrototype::Kind kind, std::string value);

  std::string namespaceURI_;
  const QORMMMetadataPrototype& prototype_;
  std::string prefix_ = "ns";
  std::vector<std::pair<std::string, std::string>> values_;
};
