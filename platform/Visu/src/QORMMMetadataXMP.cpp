/*
 * Collects the property values of one XMP schema and writes them out as a packet. Both SetData
 * forms go through Set, which looks the name up in the prototype and refuses unknown names and
 * wrong kinds, so Serialize only meets names the schema has. Values are stored raw and escaped
 * only when serialised.
 */
#include "QORMMMetadataXMP.h"

#include <cstring>

#include "QORMMMetadataImage360.h"

// The pointer leads into the prototype's own list, so it is valid only as long as the prototype.
const QORMMMetadataPrototype::Property* QORMMMetadataPrototype::Find(const char* name) const {
  if (!name) return nullptr;
  for (const auto& property : properties_)
    if (property.name == name) return &property;
  return nullptr;
}

const QORMMMetadataPrototype& QORMMMetadataImage360::GetPrototype() {
  // A function-local static lives until program exit, which lets records keep a reference to it.
  static const QORMMMetadataPrototype prototype({{"ProjectionType", QORMMMetadataPrototype::Text},
                                                 {"UsePanoramaViewer", QORMMMetadataPrototype::Boolean}});
  return prototype;
}

namespace {

// Accepts ASCII names only: a letter or underscore first, then also digits, '-' and '.'. A colon
// is refused, as it separates prefix and name.
bool IsXmlName(const char* name) {
  if (!name || !*name) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(*name)) return false;
  for (const char* p = name + 1; *p; ++p)
    if (!letter(*p) && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '.') return false;
  return true;
}

// Works character by character, so an '&' it has produced is never escaped again: "a<b&c" becomes
// "a&lt;b&amp;c".
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

QORMMMetadataXMP::QORMMMetadataXMP(const char* namespaceURI, const QORMMMetadataPrototype& prototype)
    : namespaceURI_(namespaceURI ? namespaceURI : ""), prototype_(prototype) {}

QORMMMetadataXMP::~QORMMMetadataXMP() = default;

HRESULT QORMMMetadataXMP::SetPrefix(const char* prefix) {
  // IsXmlName lets a dot through, but a prefix may not have one. The null test inside it must run
  // before strchr.
  if (!IsXmlName(prefix) || std::strchr(prefix, '.')) return E_INVALIDARG;
  prefix_ = prefix;
  return S_OK;
}

HRESULT QORMMMetadataXMP::SetData(const char* name, const char* value) {
  // Checked here because building a std::string from null is undefined.
  if (!value) return E_INVALIDARG;
  return Set(name, QORMMMetadataPrototype::Text, value);
}

HRESULT QORMMMetadataXMP::SetData(const char* name, uint8_t value) {
  // XMP writes Booleans as these two words.
  return Set(name, QORMMMetadataPrototype::Boolean, value ? "True" : "False");
}

HRESULT QORMMMetadataXMP::Set(const char* name, QORMMMetadataPrototype::Kind kind, std::string value) {
  const auto* property = prototype_.Find(name);
  if (!property || property->kind != kind) return E_INVALIDARG;
  for (auto& entry : values_)
    if (entry.first == property->name) {
      // Setting a property again replaces its value in place, so it keeps its first position in
      // the packet.
      entry.second = std::move(value);
      return S_OK;
    }
  values_.emplace_back(property->name, std::move(value));
  return S_OK;
}

std::string QORMMMetadataXMP::Serialize() const {
  std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:" +
      prefix_ + "=\"" + Escape(namespaceURI_) + "\">\n";
  // Name and prefix need no escaping: names come from the prototype and the prefix has passed
  // SetPrefix or is the default.
  for (const auto& [name, value] : values_)
    xmp += "   <" + prefix_ + ":" + name + ">" + Escape(value) + "</" + prefix_ + ":" + name + ">\n";
  xmp +=
      "  </rdf:Description>\n"
      " </rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "<?xpacket end=\"w\"?>";
  return xmp;
}
