// Controls of the styled user interface. A control chooses a style sheet
// (SetCustomStyle); when the toolkit builds it (QORSYP::CreateControl) the
// sheet's style makes the control's named widgets, then the toolkit calls
// TemplateDataUpdated, where the control looks its widgets up by name.
// Widgets raise their events to the handlers that the sheet binds them to,
// which the control's meta-class builder declares.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORString.h"
#include "QORStyledExport.h"

class QORSYPMetaClassBuilder;

// What a widget's event hands its handler.
struct QORSYPEventArgs {
  class QORVidCtl* sender = nullptr;  // the widget that raised the event
  std::string event;                  // the widget's event name
};

class QOR_STYLED_API QORVidCtl : public QORBaseUnknown {
 public:
  QORVidCtl();

  // The style sheet and style to build the control with (third: the
  // toolkit's variant text, usually empty).
  void SetCustomStyle(const char* sheet, const char* style, const char* variant);
  const std::string& GetCustomStyleSheet() const { return styleSheet_; }
  const std::string& GetCustomStyle() const { return style_; }

  // Resource (message catalog) name at a depth of the class hierarchy; empty
  // past the root.
  virtual QORString GetResourceFilename(int depth) const;
  // Runs once the style sheet has made the named widgets.
  virtual void TemplateDataUpdated() {}

  // The widget of that name made by this control's style sheet; null when none.
  QORVidCtl* TryRetrieveSypNamedObject(const char* name) const;
  template <class T>
  T* TryRetrieveSypNamedObject(const char* name) const {
    return dynamic_cast<T*>(TryRetrieveSypNamedObject(name));
  }
  // The widget's name in its owner's sheet, and its owner (null for a control
  // built by the toolkit).
  const std::string& GetSypName() const { return sypName_; }
  QORVidCtl* GetSypOwner() const { return owner_; }

  // Placement in the control's grid.
  struct Grid {
    int row = -1, column = -1, width = 0, height = 0, attachment = 0;
  };
  void SetGridConstraints(int row, int column, int width, int height, int attachment) {
    grid_ = {row, column, width, height, attachment};
  }
  const Grid& GetGridConstraints() const { return grid_; }

  // Raises an event of this widget: the handler its owner's sheet binds to
  // it runs. False when nothing is bound or no handler of that name exists.
  bool RaiseEvent(const char* event);
  // Runs the owner's builder-declared handler of that name; false when none.
  bool InvokeEventHandler(const char* handler, QORSYPEventArgs& args);

  // How many times the control's styled resources were loaded.
  int GetResourcesLoadCount() const { return resourcesLoaded_; }
  const QORSYPMetaClassBuilder* GetBuilder() const { return builder_.get(); }

 protected:
  ~QORVidCtl() override;

 private:
  friend class QORSYP;
  std::string styleSheet_, style_, variant_;
  std::string sypName_;
  QORVidCtl* owner_ = nullptr;
  std::vector<QORVidCtl*> widgets_;                   // one reference each
  std::map<std::string, std::string> eventBindings_;  // event -> owner's handler
  std::unique_ptr<QORSYPMetaClassBuilder> builder_;
  Grid grid_;
  int resourcesLoaded_ = 0;
};

// A control that edits a value; data binding through SetData.
class QOR_STYLED_API QORVidCtlTweaker : public QORVidCtl {
 public:
  QORString GetResourceFilename(int depth) const override;
  // Binds the control to a data source; the base accepts any.
  virtual HRESULT SetData(QORBaseUnknown* data);

 protected:
  ~QORVidCtlTweaker() override;
};

// A tweaker of one integer.
class QOR_STYLED_API QORVidCtlTweakerint : public QORVidCtlTweaker {
 public:
  QORString GetResourceFilename(int depth) const override;
  int GetValue() const { return value_; }
  // The program's setter: no notification.
  void SetValue(int value) { value_ = value; }
  // The user changes the value: OnValueChanged runs.
  void ChangeValue(int value) {
    value_ = value;
    OnValueChanged();
  }
  virtual void OnValueChanged() {}

 protected:
  ~QORVidCtlTweakerint() override;

 private:
  int value_ = 0;
};

// A check box; a click toggles it and raises "CheckStateChanged".
class QOR_STYLED_API QORVidCtlCheckBox : public QORVidCtl {
 public:
  bool GetCheckState() const { return checked_; }
  void SetCheckState(bool checked) { checked_ = checked; }
  void Click() {
    checked_ = !checked_;
    RaiseEvent("CheckStateChanged");
  }

 protected:
  ~QORVidCtlCheckBox() override;

 private:
  bool checked_ = false;
};
