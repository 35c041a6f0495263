/*
 * Describes the rendering parameters of two engines, chosen by mode number (1 and 2 use the
 * rasterizer table, 4 and 5 the ray tracer table), and stores overrides and presets for them.
 * Parameter sets travel as one text of the form "name=value;name=value": ToText builds it before a
 * write to the setting repository and FromText parses it after a read. Overrides and presets share
 * that one repository and are kept apart by keys that contain the mode. The setters only write
 * settings; saving the repository to its file is a separate step for the caller.
 */
#include "VisQuality.h"

#include <string>

#include "QORVisualizationRepositories.h"

// Returns 0 when the name is found and 1 when it isn't, the reverse of ReadSetting, where 1 means
// a value was read. On 1, the output value is left as it was.
int VisQualityParameterData::GetValue(const QORString& name, QORString& value) const {
  auto it = values_.find(name.str());
  if (it == values_.end()) return 1;
  value = QORString(it->second);
  return 0;
}

// Refuses with 1 whatever would not survive ToText followed by FromText. A value may contain '=',
// because parsing splits at the first one: "a=b=c" gives the name "a" and the value "b=c". An
// empty value is accepted, and an existing name is overwritten.
int VisQualityParameterData::SetValue(const QORString& name, const QORString& value) {
  // The stored text separates pairs with ';' and names from values with '='.
  if (name.IsEmpty() || name.str().find_first_of(";=") != std::string::npos ||
      value.str().find(';') != std::string::npos)
    return 1;
  values_[name.str()] = value.str();
  return 0;
}

std::string VisQualityParameterData::ToText() const {
  std::string text;
  for (const auto& [name, value] : values_) {
    // An empty text marks the first pair, since each pair adds at least its '='. This way no
    // separator leads or trails.
    if (!text.empty()) text += ';';
    text += name + '=' + value;
  }
  return text;
}

bool VisQualityParameterData::FromText(const std::string& text) {
  // Parsing fills a separate map, so malformed text returns false and leaves the current values
  // untouched.
  std::map<std::string, std::string> parsed;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    const size_t eq = pair.find('=');
    // A pair without '=' or without a name rejects the whole text, and so does the empty pair in
    // "a=1;;b=2". Empty text is valid and gives an empty set, a single trailing ';' is tolerated,
    // and of duplicate names the last wins.
    if (eq == std::string::npos || eq == 0) return false;
    parsed[pair.substr(0, eq)] = pair.substr(eq + 1);
    start = end + 1;
  }
  values_ = std::move(parsed);
  return true;
}

namespace {

// One catalogue entry. The range is text handed to callers unparsed: two numbers such as "1;64",
// the list of choices for type 4, or empty where there is none.
struct Param {
  const char* name;
  int type;
  const char* range;
  int disabledInMode;  // 0: enabled in every mode
};

// The kernel's catalogue of the rasterizer and of the ray tracer.
constexpr Param kRasterizer[] = {
    {"AmbientOcclusionGr", 5, "", 0}, {"AmbientOcclusion", 1, "", 0},
    {"AOSamples", 2, "1;64", 2},      {"AORadius", 3, "0;10", 0},
    {"ShadowsGr", 5, "", 0},          {"ShadowMapSize", 6, "256;4096", 0},
    {"Anisotropy", 6, "1;16", 0},     {"ShadowQuality", 4, "Low;Medium;High", 0},
    {"Exposure", 8, "0;2", 0},        {"Gamma", 9, "0.5;3", 0},
    {"InternalCacheSize", 7, "", 0},
};
constexpr Param kRayTracer[] = {
    {"GIGeneralGr", 5, "", 0},
    {"SamplesPerFrame", 2, "1;64", 0},
    {"MaxBounces", 2, "1;32", 5},
    {"GaussFiltering", 1, "", 0},
    {"GaussWeight", 3, "0;1", 0},
    {"GaussSize", 2, "1;9", 0},
    {"EnableSampleLuminance", 1, "", 0},
    {"Denoiser", 4, "None;Fast;Accurate", 0},
    {"StartIteration", 2, "0;100", 0},
    {"LightTracing", 1, "", 0},
    {"FastSubsurfaceScattering", 1, "", 0},
    {"GlossyThreshold", 8, "0;1", 0},
    {"WavefrontCausticPhotons", 1, "", 0},
    {"WavefrontCausticPhotonsRadius", 8, "0;1", 0},
    {"GIDownsamplingGr", 5, "", 0},
    {"GIDownsamplingFactor", 6, "1;8", 0},
};

// The array size is deduced from the table, so entries can be added without updating a count. The
// returned pointer refers to a constant table and stays valid for the life of the program.
template <size_t N>
const Param* FindIn(const Param (&table)[N], const std::string& name) {
  for (const Param& p : table)
    if (name == p.name) return &p;
  return nullptr;
}

// The grouping of modes here is repeated in GetParamList and GetToolType, so a new mode has to be
// added to all three.
const Param* Find(const QORString& name, int mode) {
  if (mode == 1 || mode == 2) return FindIn(kRasterizer, name.str());
  if (mode == 4 || mode == 5) return FindIn(kRayTracer, name.str());
  return nullptr;
}

}  // namespace

std::vector<QORString> VisQualitySettings::GetParamList(VisQuality::RenderMode mode) {
  std::vector<QORString> names;
  if (mode == 1 || mode == 2)
    for (const Param& p : kRasterizer) names.emplace_back(p.name);
  if (mode == 4 || mode == 5)
    for (const Param& p : kRayTracer) names.emplace_back(p.name);
  return names;
}

VisQuality::ParamType VisQualitySettings::GetParamType(const QORString& name, VisQuality::RenderMode mode) {
  const Param* p = Find(name, mode);
  // 0 means the name is unknown in this mode; no catalogue entry uses 0 as its type.
  return p ? p->type : 0;
}

QORString VisQualitySettings::GetParamRange(const QORString& name, VisQuality::RenderMode mode) {
  const Param* p = Find(name, mode);
  return p ? QORString(p->range) : QORString();
}

bool VisQualitySettings::IsParamDisabled(const QORString& name, VisQuality::RenderMode mode,
                                         QORString& reason) {
  const Param* p = Find(name, mode);
  // An unknown parameter counts as not disabled. MaxBounces, for example, is disabled in mode 5
  // but not in mode 4. The reason is written only when the result is true.
  if (!p || p->disabledInMode != mode) return false;
  reason = "Not available in this mode";
  return true;
}

// ---- the quality repository ------------------------------------------------

namespace {

std::string ModeKey(const char* what, int mode) {
  return std::string("Override.") + std::to_string(mode) + what;
}

}  // namespace

QORSettingRepository* VisQualityRepository::GetRepository() {
  return QORSettingRepository::GetRepository("VisQualityRepository", 0, 1, nullptr);
}

// Without a parameter the name covers the mode as a whole, as in "Override.4"; with one it is
// narrower, as in "Override.4.MaxBounces".
QORString VisQualityRepository::GetParamOverrideLockName(const QORString& parameter, int mode) {
  std::string name = "Override." + std::to_string(mode);
  if (!parameter.IsEmpty()) name += "." + parameter.str();
  return QORString(name);
}

QORString VisQualityRepository::GetUserPresetLockName(int mode) {
  return QORString("UserPresets." + std::to_string(mode));
}

std::vector<QORString> VisQualityRepository::GetOverrideParameters(int mode) {
  std::vector<QORString> names;
  QORSettingRepository* r = GetRepository();
  QORUnicodeString text;
  if (!r || r->ReadSetting(ModeKey(".Parameters", mode).c_str(), text) != 1) return names;
  const std::string& s = text.str();
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    // Empty pieces are skipped, so "A;;B" gives A and B.
    if (end > start) names.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

HRESULT VisQualityRepository::SetOverrideParameters(const std::vector<QORString>& names, int mode) {
  QORSettingRepository* r = GetRepository();
  if (!r) return E_FAIL;
  std::string text;
  for (const QORString& n : names) {
    // A name containing the separator would be read back as two names, so the list is refused
    // before anything is written.
    if (n.str().find(';') != std::string::npos) return E_INVALIDARG;
    if (!text.empty()) text += ';';
    text += n.str();
  }
  return r->WriteSetting(ModeKey(".Parameters", mode).c_str(), QORUnicodeString(text), 0);
}

HRESULT VisQualityRepository::GetOverrideData(int mode, VisQualityParameterData& data) {
  QORSettingRepository* r = GetRepository();
  if (!r) return E_FAIL;
  QORUnicodeString text;
  VisQualityParameterData read;
  // A setting that can't be read gives an empty set and S_OK; only text that is present but
  // malformed fails, and then the caller's data is unchanged.
  if (r->ReadSetting(ModeKey(".Data", mode).c_str(), text) == 1 && !read.FromText(text.str())) return E_FAIL;
  data = read;
  return S_OK;
}

HRESULT VisQualityRepository::SetOverrideData(int mode, const VisQualityParameterData& data) {
  QORSettingRepository* r = GetRepository();
  if (!r) return E_FAIL;
  return r->WriteSetting(ModeKey(".Data", mode).c_str(), QORUnicodeString(data.ToText()), 0);
}

int VisQualityRepository::GetLastSelectedPage() {
  // The read result is ignored, so this 0 is the answer when no page was stored or there is no
  // repository.
  int32_t page = 0;
  if (QORSettingRepository* r = GetRepository()) r->ReadSetting("LastSelectedPage", &page, 1);
  return page;
}

HRESULT VisQualityRepository::SetLastSelectedPage(int page) {
  QORSettingRepository* r = GetRepository();
  const int32_t stored = page;
  return r ? r->WriteSetting("LastSelectedPage", &stored, 1, 0) : E_FAIL;
}

namespace {

// The mode comes before the slot in the key, opposite to the parameter order: slot 3 in mode 4
// with ".Name" gives "Preset.4.3.Name".
std::string PresetKey(int slot, int mode, const char* what) {
  return "Preset." + std::to_string(mode) + "." + std::to_string(slot) + what;
}

}  // namespace

bool VisQualityRepository::GetIsActive(int slot, int mode) {
  bool active = false;
  if (QORSettingRepository* r = GetRepository())
    r->ReadSetting(PresetKey(slot, mode, ".Active").c_str(), &active);
  return active;
}

HRESULT VisQualityRepository::SetIsActive(int slot, bool active, int mode) {
  QORSettingRepository* r = GetRepository();
  return r ? r->WriteSetting(PresetKey(slot, mode, ".Active").c_str(), active, 0) : E_FAIL;
}

QORString VisQualityRepository::GetPresetName(int slot, int mode) {
  QORUnicodeString name;
  if (QORSettingRepository* r = GetRepository()) r->ReadSetting(PresetKey(slot, mode, ".Name").c_str(), name);
  return name.ToQORString();
}

HRESULT VisQualityRepository::SetPresetName(int slot, const QORString& name, int mode) {
  QORSettingRepository* r = GetRepository();
  return r ? r->WriteSetting(PresetKey(slot, mode, ".Name").c_str(), QORUnicodeString(name), 0) : E_FAIL;
}

// Unlike GetOverrideData, this can't report malformed text: the failed parse leaves the set empty,
// just as for a preset that was never stored.
VisQualityParameterData VisQualityRepository::GetPresetData(int slot, int mode) {
  VisQualityParameterData data;
  QORUnicodeString text;
  if (QORSettingRepository* r = GetRepository())
    if (r->ReadSetting(PresetKey(slot, mode, ".Data").c_str(), text) == 1) data.FromText(text.str());
  return data;
}

HRESULT VisQualityRepository::SetPresetData(int slot, const VisQualityParameterData& data, int mode) {
  QORSettingRepository* r = GetRepository();
  return r ? r->WriteSetting(PresetKey(slot, mode, ".Data").c_str(), QORUnicodeString(data.ToText()), 0)
           : E_FAIL;
}

// Looks only at the stored list of names, not at the override data or the catalogue.
bool VisQualitySettings::IsParamOverrideSet(const QORString& name, VisQuality::RenderMode mode,
                                            QORString& reason) {
  for (const QORString& p : VisQualityRepository::GetOverrideParameters(mode)) {
    if (p == name) {
      reason = "Overridden on this machine";
      return true;
    }
  }
  return false;
}

int VisQualityTools::GetToolType(VisQuality::RenderMode mode) {
  if (mode == 1 || mode == 2) return 1;
  if (mode == 4 || mode == 5) return 2;
  return 0;
}

// Both objects are created on the first call and shared by all callers, who must not delete them.
// Other tool types give null.
VisQualityTools* VisQualityTools::GetTools(int toolType) {
  static VisQualityTools rasterizer(1), rayTracer(2);
  return toolType == 1 ? &rasterizer : toolType == 2 ? &rayTracer : nullptr;
}

HRESULT VisQualityTools::FillPresetData(int presetId, VisQualityParameterData& data) const {
  struct Value {
    int type;
    int preset;
    const char* name;
    const char* value;
  };
  // Built-in high-quality presets: 5 of the rasterizer, 25 of the ray tracer.
  static constexpr Value kValues[] = {
      {1, 5, "AmbientOcclusion", "true"}, {1, 5, "AOSamples", "16"},      {1, 5, "ShadowMapSize", "2048"},
      {1, 5, "ShadowQuality", "High"},    {1, 5, "Exposure", "1"},        {2, 25, "SamplesPerFrame", "4"},
      {2, 25, "MaxBounces", "8"},         {2, 25, "Denoiser", "Accurate"}};
  // Values are merged into a copy, so entries the preset doesn't name are kept and an unknown
  // preset leaves the caller's data alone. For type 1, preset 5 sets five values, while preset 25
  // matches no row and returns E_INVALIDARG.
  VisQualityParameterData filled = data;
  bool any = false;
  for (const Value& v : kValues) {
    if (v.type != type_ || v.preset != presetId) continue;
    filled.SetValue(v.name, v.value);
    any = true;
  }
  if (!any) return E_INVALIDARG;
  data = filled;
  return S_OK;
}
