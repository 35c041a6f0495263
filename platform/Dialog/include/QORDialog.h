// The dialog toolkit: widgets in a tree, each owned by its parent and
// destroyed with it. Widgets are found by name below any widget; user
// actions (Toggle, Select, StepUp, StepDown) change a widget and call its
// change callback, as the toolkit's notifications would; the program's own
// setters do not call it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QORSettingRepository.h"
#include "QORString.h"

#define QOR_DIALOG_API __attribute__((visibility("default")))

class QOR_DIALOG_API QORDlgObject {
 public:
  struct Grid {
    int row = -1, column = -1, width = 0, height = 0, attachment = 0;
  };
  using Callback = std::function<void(QORDlgObject*)>;

  // parent null makes a top-level widget that its creator deletes.
  QORDlgObject(QORDlgObject* parent, const char* name, int style = 0);
  virtual ~QORDlgObject();
  QORDlgObject(const QORDlgObject&) = delete;
  QORDlgObject& operator=(const QORDlgObject&) = delete;

  const std::string& GetName() const { return name_; }
  QORDlgObject* GetParent() const { return parent_; }
  int GetStyle() const { return style_; }
  const std::vector<QORDlgObject*>& GetChildren() const { return children_; }
  // The first widget of that name below this one, depth first; null when none.
  QORDlgObject* FindChild(const std::string& name) const;

  void SetVisibility(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }
  void SetSensitivity(bool sensitive) { sensitive_ = sensitive; }
  bool IsSensitive() const { return sensitive_; }
  void SetTitle(const QORUnicodeString& title) { title_ = title; }
  const QORUnicodeString& GetTitle() const { return title_; }
  void SetShortHelp(const QORUnicodeString& help) { help_ = help; }
  const QORUnicodeString& GetShortHelp() const { return help_; }
  void SetIconName(const char* icon) { icon_ = icon ? icon : ""; }
  const std::string& GetIconName() const { return icon_; }
  void SetGridConstraints(int row, int column, int width, int height, int attachment) {
    grid_ = {row, column, width, height, attachment};
  }
  const Grid& GetGridConstraints() const { return grid_; }
  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  // Sends the widget's change notification as a user change would (a set
  // with notification).
  void SendNotification() { Notify(); }

  // The toolkit deletes the widget at its next idle step
  // (ProcessDelayedDestructions) unless its parent goes first.
  void RequestDelayedDestruction();
  // The toolkit's idle step: deletes what asked; how many.
  static int ProcessDelayedDestructions();

 protected:
  void Notify() {
    if (callback_) callback_(this);
  }

 private:
  QORDlgObject* parent_;
  std::string name_;
  int style_;
  std::vector<QORDlgObject*> children_;
  bool visible_ = true;
  bool sensitive_ = true;
  QORUnicodeString title_;
  QORUnicodeString help_;
  std::string icon_;
  Grid grid_;
  Callback callback_;
};

class QOR_DIALOG_API QORDlgFrame : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgFrame() override;
  void SetGridRowResizable(int row) { resizableRows_.push_back(row); }
  void SetGridColumnResizable(int column) { resizableColumns_.push_back(column); }
  // The message catalog of the frame's texts at a depth of its class
  // hierarchy (0: its own); the base frame has none.
  virtual std::string GetResourceName(int depth) const;

 private:
  std::vector<int> resizableRows_, resizableColumns_;
};

class QOR_DIALOG_API QORDlgLabel : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgLabel() override;
};

class QOR_DIALOG_API QORDlgSeparator : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgSeparator() override;
};

class QOR_DIALOG_API QORDlgCheckButton : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgCheckButton() override;
  void SetState(bool set) { state_ = set; }
  bool GetState() const { return state_; }
  // The user clicks the button.
  void Toggle() {
    state_ = !state_;
    Notify();
  }

 private:
  bool state_ = false;
};

class QOR_DIALOG_API QORDlgCombo : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgCombo() override;
  void SetLine(const QORUnicodeString& line) { lines_.push_back(line); }
  int GetLineCount() const { return static_cast<int>(lines_.size()); }
  QORUnicodeString GetLine(int index) const;
  // -1 clears the selection; an index out of range is ignored.
  void SetSelect(int index);
  int GetSelect() const { return selected_; }
  // Selects the line holding text; false when none does.
  bool SelectText(const QORUnicodeString& text);
  // The user picks a line.
  void Select(int index) {
    SetSelect(index);
    Notify();
  }

 private:
  std::vector<QORUnicodeString> lines_;
  int selected_ = -1;
};

class QOR_DIALOG_API QORDlgSpinner : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgSpinner() override;
  // Bounds and the number of steps between them (one step is
  // (max - min) / steps).
  void SetRange(double min, double max, int steps);
  double GetMinimum() const { return min_; }
  double GetMaximum() const { return max_; }
  int GetSteps() const { return steps_; }
  // Kept inside the bounds.
  void SetCurrentValue(double value);
  double GetValue() const { return value_; }
  void SetFormat(const char* format) { format_ = format ? format : ""; }
  const std::string& GetFormat() const { return format_; }
  // Characters of text the field shows.
  void SetVisibleTextWidth(int width) { textWidth_ = width; }
  int GetVisibleTextWidth() const { return textWidth_; }
  // The user types a value (kept inside the bounds).
  void Enter(double value) {
    SetCurrentValue(value);
    Notify();
  }
  // The user presses the arrows.
  void StepUp();
  void StepDown();

 private:
  double min_ = 0, max_ = 0, value_ = 0;
  int steps_ = 1;
  int textWidth_ = 0;
  std::string format_;
};

// A scrolling container: its visible rectangle (x, y, width, height; -1 for
// a height that follows the content) and whether it is attached on the four
// sides of its parent (it then resizes with it).
class QOR_DIALOG_API QORDlgContainer : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgContainer() override;
  void SetRectangle(int x, int y, int width, int height) { rectangle_ = {x, y, width, height}; }
  const std::array<int, 4>& GetRectangle() const { return rectangle_; }
  void SetAttachedOnFourSides(bool attached) { attached_ = attached; }
  bool IsAttachedOnFourSides() const { return attached_; }

 private:
  std::array<int, 4> rectangle_{0, 0, 0, 0};
  bool attached_ = false;
};

class QOR_DIALOG_API QORDlgTabPage : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgTabPage() override;
};

// Holds tab pages; selecting a page calls the callback.
class QOR_DIALOG_API QORDlgTabContainer : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgTabContainer() override;
  void SetSelectedPage(QORDlgTabPage* page) { selected_ = page; }
  QORDlgTabPage* GetSelectedPage() const { return selected_; }
  // Index of the selected page among the container's pages; -1 when none.
  int GetSelectedPageIndex() const;
  // The user clicks a page's tab.
  void SelectPage(QORDlgTabPage* page) {
    selected_ = page;
    Notify();
  }

 private:
  QORDlgTabPage* selected_ = nullptr;
};

// A lock of a setting (or a set of settings) of a repository: the widgets
// associated with it are insensitive while the repository locks that name.
// Built from settings' information instead, it is locked while any of them
// is.
class QOR_DIALOG_API QORDlgLock : public QORDlgObject {
 public:
  QORDlgLock(QORDlgObject* parent, const char* name, QORSettingRepository* repository,
             const QORString& lockName);
  // The information of count settings (copied); null or count below 1 gives
  // a lock that locks nothing.
  QORDlgLock(QORDlgObject* parent, const char* name, const QORSettingInfo* infos, int count, int style);
  QORDlgLock(QORDlgObject* parent, const char* name, const QORSettingInfo& info, int style);
  ~QORDlgLock() override;
  const QORString& GetLockName() const { return lockName_; }
  // Adds a widget (null is ignored) and sets its sensitivity from the lock.
  void Associate(QORDlgObject* widget);
  const std::vector<QORDlgObject*>& GetAssociated() const { return associated_; }
  bool IsLocked() const;
  // Sensitivity the lock gives its widgets: 8 sensitive, 16 insensitive.
  HRESULT GetSensitivity(int& sensitivity) const;
  // Reads the lock again and updates every associated widget.
  void Refresh();
  // The sensitivity the lock imposes: 16 while locked, else 8.
  int GetAssociatedDialogSensitivity() const { return IsLocked() ? 16 : 8; }
  // The padlock button's state: 0x40000 on, 0x80000 off; until clicked, on
  // while the lock locks.
  int GetState() const { return clickedState_ ? clickedState_ : (IsLocked() ? 0x40000 : 0x80000); }
  // The administrator clicks the padlock: the state flips and the callback runs.
  void Toggle() {
    clickedState_ = GetState() == 0x40000 ? 0x80000 : 0x40000;
    Notify();
  }

 private:
  QORSettingRepository* repository_;
  QORString lockName_;
  std::vector<QORSettingInfo> infos_;
  std::vector<QORDlgObject*> associated_;
  int clickedState_ = 0;
};

// A list of text lines with one selected line.
class QOR_DIALOG_API QORDlgSelectorList : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgSelectorList() override;
  void SetLine(const QORUnicodeString& line) { lines_.push_back(line); }
  // Replaces the text of a line; ignored out of range.
  void SetLine(const QORUnicodeString& line, int index);
  void RemoveLine(int index);
  void ClearLines() {
    lines_.clear();
    selected_ = -1;
  }
  int GetLineCount() const { return static_cast<int>(lines_.size()); }
  QORUnicodeString GetLine(int index) const;
  // notify: call the callback as a user selection would.
  void SetSelect(int index, bool notify = false);
  int GetSelect() const { return selected_; }

 private:
  std::vector<QORUnicodeString> lines_;
  int selected_ = -1;
};

class QOR_DIALOG_API QORDlgPushButton : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgPushButton() override;
  // The user presses the button.
  void Push() { Notify(); }
};

// A text field; the verify callback judges each text the user enters.
class QOR_DIALOG_API QORDlgEditor : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgEditor() override;
  void SetText(const QORUnicodeString& text) { text_ = text; }
  const QORUnicodeString& GetText() const { return text_; }
  void SetVerifyCallback(std::function<bool(const QORUnicodeString&)> verify) { verify_ = std::move(verify); }
  // The user types text; gives what the verify callback answered (true without one).
  bool Type(const QORUnicodeString& text) {
    text_ = text;
    return verify_ ? verify_(text) : true;
  }
  // The user enters text and leaves the field: the change is notified.
  void Enter(const QORUnicodeString& text) {
    text_ = text;
    Notify();
  }

 private:
  QORUnicodeString text_;
  std::function<bool(const QORUnicodeString&)> verify_;
};

// A dialog window with OK, Cancel and close-box actions.
class QOR_DIALOG_API QORDlgDialog : public QORDlgObject {
 public:
  enum class Action { Ok, Cancel, Close };
  using QORDlgObject::QORDlgObject;
  ~QORDlgDialog() override;
  void SetActionCallback(Action action, Callback callback);
  void RemoveActionCallback(Action action) { SetActionCallback(action, nullptr); }
  // The user presses OK or Cancel or closes the window.
  void Press(Action action);
  // The OK button's sensitivity.
  void SetOkSensitivity(bool sensitive) { okSensitive_ = sensitive; }
  bool IsOkSensitive() const { return okSensitive_; }
  void SetRectangle(int x, int y, int width, int height) { rectangle_ = {x, y, width, height}; }
  const std::array<int, 4>& GetRectangle() const { return rectangle_; }
  void SetDefaultButton(int code) { defaultButton_ = code; }
  // The command the dialog belongs to (not owned).
  void SetFatherCommand(QORBaseUnknown* command) { father_ = command; }
  QORBaseUnknown* GetFatherCommand() const { return father_; }

 private:
  QORBaseUnknown* father_ = nullptr;
  Callback ok_, cancel_, close_;
  bool okSensitive_ = true;
  std::array<int, 4> rectangle_{0, 0, 0, 0};
  int defaultButton_ = 0;
};

// A notification window (title, text) shown over its parent.
class QOR_DIALOG_API QORDlgNotify : public QORDlgObject {
 public:
  QORDlgNotify(QORDlgObject* parent, const char* name, int style, const QORUnicodeString& title,
               const QORUnicodeString& text);
  ~QORDlgNotify() override;
  const QORUnicodeString& GetText() const { return text_; }
  // Notifications shown in the process so far (test hook).
  static int GetShownCountForTest();

 private:
  QORUnicodeString text_;
};

// The running interactive application and its main window.
class QOR_DIALOG_API QORApplication {
 public:
  // Null when no interactive application runs.
  static QORApplication* MainApplication();
  static void SetMainApplication(QORApplication* application);
  // Null while the application has no main window (not owned).
  QORDlgDialog* GetMainWindow() const { return mainWindow_; }
  void SetMainWindow(QORDlgDialog* window) { mainWindow_ = window; }

 private:
  QORDlgDialog* mainWindow_ = nullptr;
};
