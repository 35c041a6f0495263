#include "script/QORVisOptionsScriptModule.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "QORDefaultProjectionType.h"
#include "QORDialog.h"
#include "QORMePrefSyncLineRepoUpdate.h"
#include "QORMePrefSyncNavigRepoUpdate.h"
#include "QORMePrefSyncPerfoRepoUpdate.h"
#include "QORMePrefSyncSelectionRepoUpdate.h"
#include "QORMePrefSyncThickRepoUpdate.h"
#include "QORMePrefSyncVindralRepoUpdate.h"
#include "QORMePrefSyncVisuRepoUpdate.h"
#include "QORMsgCatalog.h"
#include "QORVisualizationSettingWriters.h"
#include "styled/QORMePreferencesThicknessPanel.h"

namespace {

constexpr char kModuleName[13] = {'Q', 'O', 'R', 'V', 'i', 's', 'O', 'p', 't', 'i', 'o', 'n', 's'};
// Style of the blocking SLI restart notice.
constexpr int kNotifyStyle = 0x8100200;

// Every world that loads the module calls it with arguments of its own: a
// result is made in the world of the call, and lives as long as that world.
ES::String* Text(ES::Array& call, const char* text) { return ES::String::NewPtr(call.GetWorld(), text); }
ES::String* Flag(ES::Array& call, bool on) { return Text(call, on ? "1" : "0"); }

// The text of a change handler's argument: the first own property of the
// arguments; none when there is no usable argument.
std::optional<std::string> ArgumentText(ES::Array& arguments) {
  if (!arguments.IsValued()) return std::nullopt;
  ES::Value* value = nullptr;
  if (arguments.GetLength() > 0) {
    // The first own property of an array with elements is "0": its names are
    // not listed, which would cost one string per element.
    value = arguments.Get("0");
  } else {
    ES::Array* names = arguments.GetOwnPropertyNames();
    if (!names || names->GetLength() < 1) return std::nullopt;
    value = arguments.Get((*names)[0]->ToText().c_str());
  }
  if (!value || !value->IsValued()) return std::nullopt;
  return value->ToText();
}

// A panel passes a change as "old,new": a Boolean switches on exactly for "0,1".
bool SwitchesOn(ES::Array& arguments) { return ArgumentText(arguments) == std::optional<std::string>("0,1"); }

// Reads and writes "SystemFonts" through a temporary thickness panel, as the
// panel itself does.
class TemporaryThicknessPanel {
 public:
  TemporaryThicknessPanel() : panel_(new QORMePreferencesThicknessPanel()) {}
  ~TemporaryThicknessPanel() { panel_->Release(); }
  TemporaryThicknessPanel(const TemporaryThicknessPanel&) = delete;
  TemporaryThicknessPanel& operator=(const TemporaryThicknessPanel&) = delete;
  QORMePreferencesThicknessPanel* operator->() const { return panel_; }

 private:
  QORMePreferencesThicknessPanel* panel_;
};

int GetThicknessPanelSettingCPP(ES::Array&) { return TemporaryThicknessPanel()->GetSystemFonts(); }

int UpdateThicknessPanelSettingCPP(ES::Array& arguments) {
  if (arguments.GetLength() < 1) return 0;
  const ES::Value* value = arguments[0];
  if (!value->IsValued()) return 0;
  const std::string text = value->ToText();
  if (text != "0" && text != "1") return 0;
  const int systemFonts = text == "1" ? 1 : 0;
  TemporaryThicknessPanel()->SetSystemFonts(systemFonts);
  return systemFonts;
}

ES::String* GetProjectioTypeFromRepo_CPP(ES::Array& arguments) {
  return Flag(arguments, QORGetDefaultProjectionType() != 0);
}

ES::String* ProjTypeOnChange_CPP(ES::Array& arguments) {
  const bool on = SwitchesOn(arguments);
  QORSetDefaultProjectionType(on ? 1 : 0);
  return Flag(arguments, on);
}

ES::String* GetBoundingBoxModeSetting_CPP(ES::Array& arguments) {
  return Flag(arguments, QORGetBoundingBoxSelectionMode() != 0);
}

ES::String* Get3DAccuracyValue_CPP(ES::Array& arguments) {
  return Text(arguments, std::to_string(QORGetViz3DAccuracyMode()).c_str());
}

// The integer that "%d" reads at the start of text (blanks, a sign, digits):
// 0 when there is none, nothing when it does not fit an int.
std::optional<int> LeadingInt(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(start, &end, 10);
  if (end == start) return 0;
  if (errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

ES::String* OnChange3DAccuracyValue_CPP(ES::Array& arguments) {
  std::string result = "0";
  int mode = 0;
  if (const std::optional<std::string> text = ArgumentText(arguments)) {
    const size_t comma = text->find(',');
    if (comma != std::string::npos && comma > 0 && comma + 1 < text->size()) {
      result = text->substr(comma + 1);
      const std::optional<int> parsed = LeadingInt(result);
      // A mode no int holds is refused: the setting keeps its value, and the
      // panel is given that value back.
      if (!parsed) return Text(arguments, std::to_string(QORGetViz3DAccuracyMode()).c_str());
      mode = *parsed;
    }
  }
  QORSetViz3DAccuracyMode(mode);
  return Text(arguments, result.c_str());
}

ES::String* Get2DAccuracyValue_CPP(ES::Array& arguments) {
  return Flag(arguments, QORGetViz2DAccuracyMode() != 0);
}

ES::String* OnChange2DAccuracyValue_CPP(ES::Array& arguments) {
  const bool on = SwitchesOn(arguments);
  QORSetViz2DAccuracyMode(on ? 1 : 0);
  return Flag(arguments, on);
}

ES::String* InitAccuracyFrame3D_CPP(ES::Array& arguments) { return Text(arguments, "0"); }
ES::String* InitAccuracyFrame2D_CPP(ES::Array& arguments) { return Text(arguments, "0"); }

// Creates a sync command and starts it; it ends itself when the preferences
// are saved or cancelled.
template <class Command>
ES::String* StartSync(ES::Array& arguments) {
  try {
    Command* command = new Command();
    command->StartSync();
  } catch (...) {
    // Nothing is started without a command.
  }
  return Text(arguments, "0");
}

ES::String* GetSLIModeVisibility_CPP(ES::Array& arguments) { return Text(arguments, "0"); }

ES::String* GetSLIModeValue_CPP(ES::Array& arguments) { return Flag(arguments, QORGetSLIMode() != 0); }

// Writes the SLI mode and tells the user that it needs a restart.
void SetSLIMode(int value) {
  QORSetSLIMode(value);
  const int linkedGPUState = QORGetLinkedGPUState();
  QORApplication* application = QORApplication::MainApplication();
  QORDlgDialog* mainWindow = application ? application->GetMainWindow() : nullptr;
  const char* textKey =
      linkedGPUState == 2 ? "SLIModeNotification.TextSimpleRestart" : "SLIModeNotification.TextConfigRestart";
  auto* notice = new QORDlgNotify(
      mainWindow, "NotifyMode", kNotifyStyle,
      QORMsgCatalog::BuildMessage("QORSLIOptimizationFrame", "SLIModeNotification.Title", ""),
      QORMsgCatalog::BuildMessage("QORSLIOptimizationFrame", textKey, ""));
  // The notice blocks until the user closes it; the toolkit then deletes it.
  if (mainWindow)
    notice->RequestDelayedDestruction();
  else
    delete notice;
}

ES::String* OnChangeSLIModeValue_CPP(ES::Array& arguments) {
  const bool on = SwitchesOn(arguments);
  SetSLIMode(on ? 1 : 0);
  return Flag(arguments, on);
}

ES::String* GetLightSceneGraphMode_CPP(ES::Array& arguments) {
  return Flag(arguments, QORGetLightSceneGraph() != 0);
}

ES::String* OnChangeLightSceneGraphMode_CPP(ES::Array& arguments) {
  const bool on = SwitchesOn(arguments);
  QORSetLightSceneGraph(on ? 1 : 0);
  return Flag(arguments, on);
}

ES::String* GetUnloadMemoryFromGPU_CPP(ES::Array& arguments) {
  return Flag(arguments, QORGetUnloadMemoryFromGPU() != 0);
}

ES::String* OnChangeUnloadMemoryFromGPU_CPP(ES::Array& arguments) {
  const bool on = SwitchesOn(arguments);
  QORSetUnloadMemoryFromGPU(on ? 1 : 0);
  return Flag(arguments, on);
}

ES::String* GetMeshCompressionNormalEnable_CPP(ES::Array& arguments) {
  return Flag(arguments, QORGetMeshCompressionNormalEnable() != 0);
}

ES::String* OnChangeMeshCompressionNormalEnable_CPP(ES::Array& arguments) {
  const bool on = SwitchesOn(arguments);
  QORSetMeshCompressionNormalEnable(on ? 1 : 0);
  return Flag(arguments, on);
}

constexpr const char* kSignature = "ES::Array&";
constexpr const char* kText = "ES::String*";

bool Register(ES::Namespace* ns, const char* name, ES::IntFunction f) {
  return ns->AddFunction("int", name, f, kSignature);
}
bool Register(ES::Namespace* ns, const char* name, ES::StringFunction f) {
  return ns->AddFunction(kText, name, f, kSignature);
}

// The module's functions, in the order the panels' scripts know them.
#define QOR_VISOPTIONS_SCRIPT_FUNCTIONS(X)                                                 \
  X("GetThicknessPanelSettingCPP", GetThicknessPanelSettingCPP)                            \
  X("UpdateThicknessPanelSettingCPP", UpdateThicknessPanelSettingCPP)                      \
  X("GetProjectioTypeFromRepo_CPP", GetProjectioTypeFromRepo_CPP)                          \
  X("ProjTypeOnChange_CPP", ProjTypeOnChange_CPP)                                          \
  X("GetBoundingBoxModeSetting_CPP", GetBoundingBoxModeSetting_CPP)                        \
  X("Get3DAccuracyValue_CPP", Get3DAccuracyValue_CPP)                                      \
  X("OnChange3DAccuracyValue_CPP", OnChange3DAccuracyValue_CPP)                            \
  X("Get2DAccuracyValue_CPP", Get2DAccuracyValue_CPP)                                      \
  X("OnChange2DAccuracyValue_CPP", OnChange2DAccuracyValue_CPP)                            \
  X("InitAccuracyFrame3D_CPP", InitAccuracyFrame3D_CPP)                                    \
  X("InitAccuracyFrame2D_CPP", InitAccuracyFrame2D_CPP)                                    \
  X("Init_MePrefSyncVisuRepoUpdate_CPP", StartSync<QORMePrefSyncVisuRepoUpdate>)           \
  X("Init_MePrefSyncPerfoRepoUpdate_CPP", StartSync<QORMePrefSyncPerfoRepoUpdate>)         \
  X("Init_MePrefSyncNavigRepoUpdate_CPP", StartSync<QORMePrefSyncNavigRepoUpdate>)         \
  X("Init_MePrefSyncSelectionRepoUpdate_CPP", StartSync<QORMePrefSyncSelectionRepoUpdate>) \
  X("Init_MePrefSyncVindralRepoUpdate_CPP", StartSync<QORMePrefSyncVindralRepoUpdate>)     \
  X("Init_MePrefSyncLineRepoUpdate_CPP", StartSync<QORMePrefSyncLineRepoUpdate>)           \
  X("Init_MePrefSyncThickRepoUpdate_CPP", StartSync<QORMePrefSyncThickRepoUpdate>)         \
  X("GetSLIModeVisibility_CPP", GetSLIModeVisibility_CPP)                                  \
  X("GetSLIModeValue_CPP", GetSLIModeValue_CPP)                                            \
  X("OnChangeSLIModeValue_CPP", OnChangeSLIModeValue_CPP)                                  \
  X("GetLightSceneGraphMode_CPP", GetLightSceneGraphMode_CPP)                              \
  X("OnChangeLightSceneGraphMode_CPP", OnChangeLightSceneGraphMode_CPP)                    \
  X("GetUnloadMemoryFromGPU_CPP", GetUnloadMemoryFromGPU_CPP)                              \
  X("OnChangeUnloadMemoryFromGPU_CPP", OnChangeUnloadMemoryFromGPU_CPP)                    \
  X("GetMeshCompressionNormalEnable_CPP", GetMeshCompressionNormalEnable_CPP)              \
  X("OnChangeMeshCompressionNormalEnable_CPP", OnChangeMeshCompressionNormalEnable_CPP)

#define QOR_COUNT_FUNCTION(name, f) +1
static_assert(0 QOR_VISOPTIONS_SCRIPT_FUNCTIONS(QOR_COUNT_FUNCTION) == 27, "the module has 27 functions");
#undef QOR_COUNT_FUNCTION

bool Initialize(ES::World* scriptWorld, const char* name, uint64_t length, void* reserved) {
  if (!scriptWorld) return true;
  ES::ModuleObject* module = scriptWorld->GetModuleObject(name, length, reserved);
  ES::Namespace* ns = module ? module->GetNamespace() : nullptr;
  if (!ns) return true;
#define QOR_REGISTER_FUNCTION(name, f) Register(ns, name, f);
  QOR_VISOPTIONS_SCRIPT_FUNCTIONS(QOR_REGISTER_FUNCTION)
#undef QOR_REGISTER_FUNCTION
  ns->Commit();
  return true;
}

}  // namespace

extern "C" {

const ES::NativeModuleDescriptor QORVisOptions_module = {1, &Initialize, kModuleName};

const ES::NativeModuleDescriptor* QORVisOptions_get() { return &QORVisOptions_module; }
}
