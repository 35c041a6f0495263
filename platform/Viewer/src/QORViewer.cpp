/*
 * Keeps the list of open viewers and the state that viewers share. A viewer enters the list when
 * constructed and leaves it when destroyed; InitViewerClassList followed by repeated
 * GetNextClassElement calls walks it through one shared cursor. Many setters only store their
 * values, and some also add a line to the call log, which keeps entries only while it is enabled.
 * The quality services at the end parse parameter ranges and map values to display texts and back.
 */
#include "QORViewer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "QORMsgCatalog.h"
#include "QORViewerCallLog.h"
#include "VisQuality.h"

namespace {

// Allocated once and never deleted, so viewers destroyed during program exit can still remove
// themselves.
std::vector<QORViewer*>& OpenViewers() {
  static auto* viewers = new std::vector<QORViewer*>;
  return *viewers;
}
// Index of the next viewer to hand out. There is one cursor for the whole process, so starting a
// second walk restarts the first.
size_t cursor = 0;
float sessionDynamicLod = 0.0f;
int sessionDynamicCull = 0;
bool videoMemoryUnloading = false;
bool newQualityMgt = false;
bool logOn = false;

std::vector<std::string>& LogEntries() {
  static auto* entries = new std::vector<std::string>;
  return *entries;
}

}  // namespace

void QORViewerCallLog::Enable(bool on) { logOn = on; }
void QORViewerCallLog::Record(const std::string& entry) {
  // Entries made while the log is off are dropped, not kept for later. Switching it off keeps what
  // was already recorded.
  if (logOn) LogEntries().push_back(entry);
}
const std::vector<std::string>& QORViewerCallLog::Entries() { return LogEntries(); }
void QORViewerCallLog::Clear() { LogEntries().clear(); }

void QORColorMap::SetColor(int index, float red, float green, float blue) {
  colors_[index] = {red, green, blue};
  QORViewerCallLog::Record("SetColor " + std::to_string(index));
}

// Returns false for an index that was never set and then leaves the three outputs untouched.
bool QORColorMap::GetColor(int index, float& red, float& green, float& blue) const {
  auto it = colors_.find(index);
  if (it == colors_.end()) return false;
  red = it->second[0];
  green = it->second[1];
  blue = it->second[2];
  return true;
}

QORVizViewer::~QORVizViewer() = default;

// Session values live in file variables, so they are shared by all viewers, unlike the static and
// dynamic quality kept in each QORViewer.
void QORVizViewer::SetSessionDynamicQuality(float lod, int cull) {
  sessionDynamicLod = lod;
  sessionDynamicCull = cull;
  QORViewerCallLog::Record("SetSessionDynamicQuality");
}
float QORVizViewer::GetSessionDynamicLOD() { return sessionDynamicLod; }
int QORVizViewer::GetSessionDynamicCull() { return sessionDynamicCull; }

QORViz3DViewer::~QORViz3DViewer() = default;

void QORViz3DViewer::SetCurrentScaleDisplay(bool on) {
  scaleDisplay_ = on;
  QORViewerCallLog::Record("SetCurrentScaleDisplay");
}

// The viewer holds the initial reference of both objects and gives them back in its destructor.
QORViewer::QORViewer() : support_(new QORSupport(640, 480)), viewpoint_(new QOR3DViewpoint(true)) {
  support_->AddViewpoint(viewpoint_);
  OpenViewers().push_back(this);
}

QORViewer::~QORViewer() {
  auto& open = OpenViewers();
  const auto it = std::find(open.begin(), open.end(), this);
  if (it != open.end()) {
    // Keep a walk in progress on the viewer after this one.
    if (static_cast<size_t>(it - open.begin()) < cursor) --cursor;
    open.erase(it);
  }
  viewpoint_->Release();
  support_->Release();
}

void QORViewer::InitViewerClassList() { cursor = 0; }

// Returns null once the walk has passed the last viewer. Call InitViewerClassList before a new
// walk, because the cursor stays at the end.
QORViewer* QORViewer::GetNextClassElement() {
  const auto& open = OpenViewers();
  return cursor < open.size() ? open[cursor++] : nullptr;
}

// Compares the exact class name; each derived class tests its own name first and then asks its
// base, so a navigation viewer answers true for all three names. Null gives false.
bool QORViewer::IsAKindOf(const char* className) const {
  return className && std::strcmp(className, "QORViewer") == 0;
}

void QORViewer::Draw() {
  ++draws_;
  QORViewerCallLog::Record(std::string("Draw ") + IsA());
}

void QORViewer::SetOcclusionMode(bool on) {
  occlusion_ = on;
  QORViewerCallLog::Record("SetOcclusionMode");
}

void QORViewer::SetTransparencyMode(int mode) { transparency_ = mode; }

void QORViewer::SetStaticQuality(float lod, int cull) {
  staticLod_ = lod;
  staticCull_ = cull;
}

void QORViewer::SetDynamicQuality(float lod, int cull) {
  dynamicLod_ = lod;
  dynamicCull_ = cull;
}

void QORViewer::InvalidInfiniteEnv(int) { ++envInvalidations_; }

QOR3DViewer::~QOR3DViewer() = default;

bool QOR3DViewer::IsAKindOf(const char* className) const {
  return (className && std::strcmp(className, "QOR3DViewer") == 0) || QORViewer::IsAKindOf(className);
}

void QOR3DViewer::SetGround(const QORMathDirectionf& first, const QORMathDirectionf& second) {
  groundFirst_ = first;
  groundSecond_ = second;
  QORViewerCallLog::Record("SetGround");
}

QORNavigation3DViewer::~QORNavigation3DViewer() = default;

bool QORNavigation3DViewer::IsAKindOf(const char* className) const {
  return (className && std::strcmp(className, "QORNavigation3DViewer") == 0) ||
         QOR3DViewer::IsAKindOf(className);
}

void SetVideoMemoryUnloading(bool on) { videoMemoryUnloading = on; }
bool GetVideoMemoryUnloading() { return videoMemoryUnloading; }

int QORVisBaseEnv::IsNewQualityMgtActive() { return newQualityMgt ? 1 : 0; }
void QORVisBaseEnv::SetNewQualityMgtActive(bool on) { newQualityMgt = on; }

// Only counts the request on the viewer; the second argument is ignored.
HRESULT VisQualityServices::UpdateQuality(QORViz3DViewer* viewer, int) {
  if (!viewer) return E_POINTER;
  ++viewer->qualityUpdates_;
  return S_OK;
}

bool QORSGOptionManager::GetOption(int option, float& value) const {
  auto it = options_.find(option);
  if (it == options_.end()) return false;
  value = it->second;
  return true;
}

// Index 0 is the one shared context, created on first use; any other index gives null.
QORSGContext* QORSGContext::GetContext(int index) {
  static auto* shared = new QORSGContext;
  return index == 0 ? shared : nullptr;
}

// Reads a range such as "0.5;10" into min 0.5 and max 10. Anything but two non-empty items is
// refused.
bool VisQualityServices::GetMinMax(const QORString& range, double& min, double& max) {
  const std::vector<QORString> bounds = GetListFromString(range, ';');
  if (bounds.size() != 2) return false;
  try {
    size_t used = 0;
    const double low = std::stod(bounds[0].str(), &used);
    // stod stops at the first character it cannot use, so "2x" parses as 2 with one character
    // used; comparing with the full length refuses it.
    if (used != bounds[0].str().size()) return false;
    const double high = std::stod(bounds[1].str(), &used);
    if (used != bounds[1].str().size()) return false;
    // Assigned only after both numbers have parsed, so a failure leaves the caller's values as
    // they were.
    min = low;
    max = high;
    return true;
  } catch (...) {
    return false;
  }
}

std::vector<QORString> VisQualityServices::GetListFromString(const QORString& text, char separator) {
  std::vector<QORString> items;
  const std::string& s = text.str();
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(separator, start);
    if (end == std::string::npos) end = s.size();
    // Empty items are dropped: "a;;b" gives "a" and "b", and an empty text gives no items.
    if (end > start) items.emplace_back(s.substr(start, end - start));
    // After the last item this is one past the text size, which ends the loop.
    start = end + 1;
  }
  return items;
}

QORUnicodeString VisQualityServices::GetParamNLSValue(const QORString& name, const QORString& value) {
  const std::string key = name.str() + "." + value.str();
  return QORMsgCatalog::BuildMessage("VisQualityParameters", key.c_str(), QORUnicodeString(value.str()));
}

// The reverse of GetParamNLSValue: it builds the display text of each value in the parameter's
// range and returns the first value that matches. The range for mode 1 is searched before that for
// mode 4.
QORString VisQualityServices::GetParamValue(const QORString& name, const QORUnicodeString& display) {
  for (int mode : {1, 4}) {
    for (const QORString& item : GetListFromString(VisQualitySettings::GetParamRange(name, mode), ';'))
      if (GetParamNLSValue(name, item) == display) return item;
  }
  return QORString();
}
