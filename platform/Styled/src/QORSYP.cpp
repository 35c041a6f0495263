#include "QORSYP.h"

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "JSONDismantle.h"
#include "QORDictionary.h"
#include "QOREnvironment.h"
#include "QORFileUpdate.h"
#include "QORVidCtl2DViewer.h"
#include "QORVidItems.h"

using nlohmann::json;

QORSYPMetaClassBuilder::QORSYPMetaClassBuilder(const char* className, const char* second, const char* third,
                                               Creator create, const char* baseType)
    : className_(className ? className : ""),
      second_(second ? second : ""),
      third_(third ? third : ""),
      baseType_(baseType ? baseType : ""),
      create_(create) {}

void QORSYPMetaClassBuilder::AddEventHandler(const char* name, EventHandler handler) {
  if (name && *name && handler) handlers_[name] = std::move(handler);
}

void QORSYPMetaClassBuilder::AddProperty(const char* name, const char* type, const char* scriptType,
                                         IntGetter getter) {
  if (name && *name && getter)
    properties_[name] = {type ? type : "", scriptType ? scriptType : "", std::move(getter)};
}

const QORSYPMetaClassBuilder::EventHandler* QORSYPMetaClassBuilder::FindEventHandler(const char* name) const {
  if (!name) return nullptr;
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

std::vector<std::string> QORSYPMetaClassBuilder::GetEventHandlerNames() const {
  std::vector<std::string> names;
  for (const auto& [name, h] : handlers_) names.push_back(name);
  return names;
}

const QORSYPMetaClassBuilder::Property* QORSYPMetaClassBuilder::FindProperty(const char* name) const {
  if (!name) return nullptr;
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : &it->second;
}

namespace {

// Puts into widgets (an empty array) the widgets of a sheet's style; leaves
// it empty when the sheet, its file or the style is missing or unreadable
// (the control then has no widgets). The sheet is a file's word: what its
// parse made is taken apart when it goes (JSONDismantle.h).
void ReadStyle(const std::string& sheet, const std::string& style, json& widgets) {
  const char* folder = QORGetEnv("QOR_SYP_STYLE_PATH");
  if (!folder || !*folder || sheet.empty() || sheet.find('/') != std::string::npos || sheet == "." ||
      sheet == "..")
    return;
  // A pipe or a device named like a sheet is refused, never waited on.
  std::string text;
  if (QORReadFile((std::filesystem::path(folder) / sheet).string(), std::numeric_limits<size_t>::max(),
                  text) != S_OK)
    return;
  JSON::Dismantled<json> doc;
  if (!JSON::ParseInto(text, doc.value) || !doc.value.is_object()) return;
  std::string().swap(text);
  auto it = doc.value.find(style);
  if (it != doc.value.end() && it->is_array()) JSON::Replace(widgets, std::move(*it));
}

QORVidCtl* MakeWidget(const json& widgetSheet) {
  const std::string type = widgetSheet.value("type", "");
  if (type == "QORVidCtl2DViewer") return new QORVidCtl2DViewer();
  if (type == "QORVidCtlCheckBox") {
    auto* box = new QORVidCtlCheckBox();
    box->SetCheckState(widgetSheet.value("checked", false));
    return box;
  }
  if (type == "QORVidCtlAbstractItemsView")
    return new QORVidCtlAbstractItemsView(widgetSheet.value("view", "") == "grid");
  if (type == "QORVidCtl") return new QORVidCtl();
  return nullptr;
}

}  // namespace

QORVidCtl* QORSYP::CreateControl(const char* className) {
  if (!className || !*className) return nullptr;
  const std::string builderName = std::string(className) + "SYPMetaClassBuilder";
  std::unique_ptr<QORSYPMetaClassBuilder> builder(
      QORCreateExternalObject<QORSYPMetaClassBuilder>(builderName.c_str()));
  if (!builder) return nullptr;
  QORVidCtl* control = builder->Create();
  if (!control) return nullptr;
  control->builder_ = std::move(builder);

  JSON::Dismantled<json> widgets(json::array());
  ReadStyle(control->styleSheet_, control->style_, widgets.value);
  for (const json& widgetSheet : widgets.value) {
    if (!widgetSheet.is_object() || !widgetSheet.contains("name") || !widgetSheet["name"].is_string())
      continue;
    QORVidCtl* widget = MakeWidget(widgetSheet);
    if (!widget) continue;
    widget->sypName_ = widgetSheet["name"].get<std::string>();
    widget->owner_ = control;
    if (auto e = widgetSheet.find("events"); e != widgetSheet.end() && e->is_object())
      for (const auto& [event, handler] : e->items())
        if (handler.is_string()) widget->eventBindings_[event] = handler.get<std::string>();
    control->widgets_.push_back(widget);
  }
  control->TemplateDataUpdated();
  return control;
}

void QORSYP::UpdateTemplateData(QORVidCtl* control) {
  if (control) control->TemplateDataUpdated();
}

void QORSYP::LoadResources(QORVidCtl* control) {
  if (control) ++control->resourcesLoaded_;
}

HRESULT QORSYP::GetIntProperty(const QORVidCtl* control, const char* name, int& value) {
  const QORSYPMetaClassBuilder::Property* p =
      control && control->GetBuilder() ? control->GetBuilder()->FindProperty(name) : nullptr;
  if (!p) return E_FAIL;
  value = p->getter(*control);
  return S_OK;
}
