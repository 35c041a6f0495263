// Quality of the new quality management: render modes, the parameter
// catalogue of the renderers (VisQualitySettings), sets of parameter values
// (VisQualityParameterData) and the GPU overrides kept in the quality repository.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QORSettingRepository.h"
#include "QORSettingsExport.h"
#include "QORString.h"

namespace VisQuality {
// 1 rasterizer static, 2 rasterizer dynamic, 4 ray tracing static, 5 ray
// tracing dynamic.
using RenderMode = int;
// 1 Boolean, 2 integer, 3 real (0.1), 4 list, 5 group header, 6 power of
// two, 7 not shown, 8 real (0.01), 9 real (0.001).
using ParamType = int;
}  // namespace VisQuality

// Values of quality parameters by name, as texts (the kernel's quality
// data; the name VisQualityData is taken by the namespace of its ray-tracing
// records).
class QOR_SETTINGS_API VisQualityParameterData {
 public:
  // 0 when found (value set), 1 otherwise (value untouched).
  int GetValue(const QORString& name, QORString& value) const;
  // 0 when stored; 1 for an empty name, or a name or value holding the
  // separators of the stored text (';', and '=' in a name).
  int SetValue(const QORString& name, const QORString& value);
  int GetCount() const { return static_cast<int>(values_.size()); }
  // "name=value" pairs joined by ';', and back (false, data unchanged, when
  // the text is malformed).
  std::string ToText() const;
  bool FromText(const std::string& text);

 private:
  std::map<std::string, std::string> values_;
};

// The renderers' parameter catalogue.
class QOR_SETTINGS_API VisQualitySettings {
 public:
  // Parameter names of a mode in display order; empty for an unknown mode.
  static std::vector<QORString> GetParamList(VisQuality::RenderMode mode);
  // Type of a parameter in a mode; 0 when unknown.
  static VisQuality::ParamType GetParamType(const QORString& name, VisQuality::RenderMode mode);
  // Range text: "min;max" for numbers, items joined by ';' for lists.
  static QORString GetParamRange(const QORString& name, VisQuality::RenderMode mode);
  // True (with the reason) when the parameter cannot be set in that mode.
  static bool IsParamDisabled(const QORString& name, VisQuality::RenderMode mode, QORString& reason);
  // True (with the reason) when the parameter is overridden on this machine
  // in that mode.
  static bool IsParamOverrideSet(const QORString& name, VisQuality::RenderMode mode, QORString& reason);

 private:
  VisQualitySettings() = delete;
};

// The renderers' built-in quality presets.
class QOR_SETTINGS_API VisQualityTools {
 public:
  // 1 for the rasterizer modes (1, 2), 2 for the ray-tracing modes (4, 5), 0 otherwise.
  static int GetToolType(VisQuality::RenderMode mode);
  // The tool of a type; null for an unknown type. Not owned by the caller.
  static VisQualityTools* GetTools(int toolType);
  // Fills data with the values of a built-in preset of the tool; E_INVALIDARG
  // for a preset the tool does not have (data unchanged).
  HRESULT FillPresetData(int presetId, VisQualityParameterData& data) const;

 private:
  explicit VisQualityTools(int type) : type_(type) {}
  int type_;
};
