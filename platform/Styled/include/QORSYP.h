// The styled user interface's entry points: meta-class builders that
// libraries register by name ("<class>SYPMetaClassBuilder", created through
// the dictionary), creation of a control by class name, its style sheet's
// widgets, and event handlers and properties declared by builders.
//
// Style sheets are JSON files named after the sheet in the folder named by
// QOR_SYP_STYLE_PATH: {"<style>": [{"name": ..., "type": ..., ...}]}. Widget
// types: "QORVidCtl2DViewer", "QORVidCtlCheckBox" ("checked": bool),
// "QORVidCtlAbstractItemsView" ("view": "grid" or "list") and "QORVidCtl";
// "events": {"<event>": "<handler>"} binds a widget's events to handlers of
// the control.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QORStyledExport.h"
#include "QORVidCtl.h"

class QOR_STYLED_API QORSYPMetaClassBuilder {
 public:
  using Creator = QORVidCtl* (*)();
  using EventHandler = std::function<void(QORVidCtl&, QORSYPEventArgs&)>;
  using IntGetter = std::function<int(const QORVidCtl&)>;

  QORSYPMetaClassBuilder(const char* className, const char* second, const char* third, Creator create,
                         const char* baseType);

  void AddEventHandler(const char* name, EventHandler handler);
  // A property read as an integer; types as the builder declares them.
  void AddProperty(const char* name, const char* type, const char* scriptType, IntGetter getter);

  const std::string& GetClassName() const { return className_; }
  const std::string& GetBaseType() const { return baseType_; }
  // The new control with one reference for the caller; null without a creator.
  QORVidCtl* Create() const { return create_ ? create_() : nullptr; }
  const EventHandler* FindEventHandler(const char* name) const;
  std::vector<std::string> GetEventHandlerNames() const;
  struct Property {
    std::string type, scriptType;
    IntGetter getter;
  };
  const Property* FindProperty(const char* name) const;

 private:
  std::string className_, second_, third_, baseType_;
  Creator create_;
  std::map<std::string, EventHandler> handlers_;
  std::map<std::string, Property> properties_;
};

class QOR_STYLED_API QORSYP {
 public:
  // Creates the control of a class through the builder registered as
  // className + "SYPMetaClassBuilder", makes the widgets of its style sheet's
  // style and calls its TemplateDataUpdated. Null when no builder is
  // registered or it creates nothing. The caller releases the control.
  static QORVidCtl* CreateControl(const char* className);
  // The control's template data changed (the toolkit applies it again to
  // the same widgets): runs its TemplateDataUpdated once more.
  static void UpdateTemplateData(QORVidCtl* control);
  // Loads the control's styled resources.
  static void LoadResources(QORVidCtl* control);
  // Reads a builder-declared integer property; E_FAIL when the control has
  // none of that name (value untouched).
  static HRESULT GetIntProperty(const QORVidCtl* control, const char* name, int& value);

 private:
  QORSYP() = delete;
};
