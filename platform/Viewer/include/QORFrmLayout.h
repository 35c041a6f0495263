// The application frame's window layout: the windows of the current layout,
// each with its background colour and, when it shows one, its viewer; and the
// current editor.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "QORPathElement.h"
#include "QORString.h"
#include "QORViewer.h"
#include "QORViewerExport.h"

class QOR_VIEWER_API QORFrmWindow {
 public:
  // viewer may be null; the window holds a reference on it.
  explicit QORFrmWindow(QORViewer* viewer);
  ~QORFrmWindow();
  QORFrmWindow(const QORFrmWindow&) = delete;
  QORFrmWindow& operator=(const QORFrmWindow&) = delete;

  QORViewer* GetViewer() const { return viewer_; }
  // Components in 0..1.
  void SetBackgroundColor(float red, float green, float blue);
  const std::array<float, 3>& GetBackgroundColor() const { return background_; }
  int GetBackgroundChanges() const { return backgroundChanges_; }

 private:
  QORViewer* viewer_;
  std::array<float, 3> background_{0, 0, 0};
  int backgroundChanges_ = 0;
};

// Pointers to windows, positions counting from 1; entries may be null.
class QORListPtrQORFrmWindow {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  QORFrmWindow* operator[](int position) const {
    return position >= 1 && position <= Size() ? items_[static_cast<size_t>(position - 1)] : nullptr;
  }
  void Append(QORFrmWindow* w) { items_.push_back(w); }

 private:
  std::vector<QORFrmWindow*> items_;
};

class QOR_VIEWER_API QORFrmLayout {
 public:
  // The current layout, or null; the layout does not own its windows.
  static QORFrmLayout* GetCurrentLayout();
  static void SetCurrentLayout(QORFrmLayout* layout);

  void AddWindow(QORFrmWindow* window) { windows_.Append(window); }
  // Every window of the layout (the arguments select none out).
  QORListPtrQORFrmWindow GetWindowList(int, int) const { return windows_; }
  // The window the user works in; null when none (not owned).
  QORFrmWindow* GetCurrentWindow() const { return currentWindow_; }
  void SetCurrentWindow(QORFrmWindow* window) { currentWindow_ = window; }

 private:
  QORListPtrQORFrmWindow windows_;
  QORFrmWindow* currentWindow_ = nullptr;
};

// Undo and redo of the document's transactions: locked, the document keeps
// no undo history (the argument of the lock is reserved; pass 0).
QOR_VIEWER_API void QORVudLockUndoRedoTransactions(int reserved);
QOR_VIEWER_API void QORVudUnlockUndoRedoTransactions();
QOR_VIEWER_API bool QORVudIsUndoRedoLocked();

// The editor of the document being worked on.
class QOR_VIEWER_API QORFrmEditor {
 public:
  // Null when no document is open.
  static QORFrmEditor* GetCurrentEditor();
  static void SetCurrentEditor(QORFrmEditor* editor);

  // The path of the object being worked on (the editor keeps a reference);
  // an empty path while there is none.
  const QORPathElement_var& GetActivePath() const { return activePath_; }
  void SetActivePath(const QORPathElement_var& path) { activePath_ = path; }

 private:
  QORPathElement_var activePath_;
};

// The application's main frame: notification windows shown over its main
// window are kept in the order shown.
class QOR_VIEWER_API QORApplicationFrame {
 public:
  struct Notification {
    std::string name;
    QORUnicodeString title;
    QORUnicodeString text;
    int style;
  };
  // Null while the application has no frame.
  static QORApplicationFrame* GetApplicationFrame();
  static void SetApplicationFrame(QORApplicationFrame* frame);

  void ShowNotification(const char* name, const QORUnicodeString& title, const QORUnicodeString& text,
                        int style);
  const std::vector<Notification>& GetNotifications() const { return notifications_; }
  // Shows the busy cursor until the user interface is idle again; counted.
  void SetBusyCursor() { ++busyCursors_; }
  int GetBusyCursorCount() const { return busyCursors_; }
  // The application's name as shown to the user (empty until set).
  const QORUnicodeString& GetApplicationName() const { return applicationName_; }
  void SetApplicationName(const QORUnicodeString& name) { applicationName_ = name; }

 private:
  std::vector<Notification> notifications_;
  int busyCursors_ = 0;
  QORUnicodeString applicationName_;
};
