#include "QORLineTypeStandard.h"

#include <array>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QORVizDisplayContext.h"

namespace {

struct LineTypeText {
  bool present = false;
  uint16_t mask = 0, factor = 0, kind = 0;
  bool visible = true;
  std::vector<float> segments;
};

std::string Key(const char* name, uint16_t index) { return std::string(name) + "/" + std::to_string(index); }

// "mask factor kind visible count segment..."; false for anything else.
bool Parse(const std::string& text, LineTypeText& out) {
  std::istringstream in(text);
  unsigned long mask = 0, factor = 0, kind = 0, count = 0;
  int visible = 0;
  if (!(in >> mask >> factor >> kind >> visible >> count)) return false;
  if (mask > 0xFFFF || factor > 0xFFFF || kind > 0xFFFF || (visible != 0 && visible != 1) || count > 0xFFFF)
    return false;
  out.segments.clear();
  for (unsigned long i = 0; i < count; ++i) {
    float s = 0;
    if (!(in >> s)) return false;
    out.segments.push_back(s);
  }
  std::string rest;
  if (in >> rest) return false;
  out.mask = static_cast<uint16_t>(mask);
  out.factor = static_cast<uint16_t>(factor);
  out.kind = static_cast<uint16_t>(kind);
  out.visible = visible == 1;
  out.present = true;
  return true;
}

}  // namespace

HRESULT QORSetLineTypeStandard(QORIStandardValue* value, const char* name, QOR2DViewer* viewer) {
  if (!value || !name || !*name || !viewer) return E_INVALIDARG;
  // Everything is read first, so that a bad entry leaves the context as it was.
  std::array<LineTypeText, QORStandardLineTypeCount + 1> read;
  for (uint16_t t = 1; t <= QORStandardLineTypeCount; ++t) {
    QORString text;
    if (FAILED(value->GetValue(Key(name, t).c_str(), text))) continue;
    if (!Parse(text.str(), read[t])) return E_INVALIDARG;
  }
  QORVizDisplayContext* context = viewer->GetDisplayContext();
  if (!context) {
    // The viewer draws with a context of its own from now on, kept until it goes.
    context = viewer->GetOwnDisplayContext();
    if (context)
      viewer->SetDisplayContext(context);
    else {
      auto own = std::make_shared<QORVizDisplayContext>();
      context = own.get();
      viewer->AdoptDisplayContext(std::move(own));
    }
  }
  for (uint16_t t = 1; t <= QORStandardLineTypeCount; ++t) {
    const LineTypeText& lt = read[t];
    if (!lt.present) continue;
    context->SetLinetype(t, lt.mask, lt.factor, lt.kind);
    context->SetLinetypeSegments(t, static_cast<uint16_t>(lt.segments.size()), lt.segments.data());
    context->SetLineTypeVisibility(t, lt.visible);
  }
  return S_OK;
}

HRESULT QORSetStandardFromViewer(QORIStandardUIObject* object, const char* name, QOR2DViewer* viewer) {
  if (!object || !name || !*name || !viewer) return E_INVALIDARG;
  const QORVizDisplayContext* context = viewer->GetDisplayContext();
  if (!context) return E_FAIL;
  QORBaseUnknown_var standard;
  if (FAILED(object->GetStandard(standard.put())) || !standard) return E_FAIL;
  QORIStandardValue_var value(standard.get());
  if (!value) return E_NOINTERFACE;
  for (uint16_t t = 1; t <= QORStandardLineTypeCount; ++t) {
    uint16_t mask = 0, factor = 0, kind = 0, count = 0;
    const float* segments = nullptr;
    context->GetLinetype(t, mask, factor, kind);
    context->GetLinetypeSegments(t, count, segments);
    std::ostringstream text;
    text << std::setprecision(std::numeric_limits<float>::max_digits10) << mask << ' ' << factor << ' '
         << kind << ' ' << (context->GetLineTypeVisibility(t) ? 1 : 0) << ' ' << count;
    for (uint16_t i = 0; i < count; ++i) text << ' ' << segments[i];
    const HRESULT hr = value->SetValue(Key(name, t).c_str(), text.str().c_str());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
