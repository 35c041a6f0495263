/*
 * Keeps the process-wide current layout, editor and application frame as plain pointers that
 * callers set and read back. A window holds a reference on its viewer for its whole life, while
 * background changes and notifications are only recorded in the object.
 */
#include "QORFrmLayout.h"

namespace {
QORFrmLayout* currentLayout = nullptr;
QORFrmEditor* currentEditor = nullptr;
QORApplicationFrame* applicationFrame = nullptr;
}  // namespace

QORFrmWindow::QORFrmWindow(QORViewer* viewer) : viewer_(viewer) {
  // Paired with the Release in the destructor; a null viewer is accepted in both places.
  if (viewer_) viewer_->AddRef();
}

QORFrmWindow::~QORFrmWindow() {
  if (viewer_) viewer_->Release();
}

void QORFrmWindow::SetBackgroundColor(float red, float green, float blue) {
  background_ = {red, green, blue};
  ++backgroundChanges_;
}

QORFrmLayout* QORFrmLayout::GetCurrentLayout() { return currentLayout; }
void QORFrmLayout::SetCurrentLayout(QORFrmLayout* layout) { currentLayout = layout; }

QORFrmEditor* QORFrmEditor::GetCurrentEditor() { return currentEditor; }
void QORFrmEditor::SetCurrentEditor(QORFrmEditor* editor) { currentEditor = editor; }

QORApplicationFrame* QORApplicationFrame::GetApplicationFrame() { return applicationFrame; }
void QORApplicationFrame::SetApplicationFrame(QORApplicationFrame* frame) { applicationFrame = frame; }

void QORApplicationFrame::ShowNotification(const char* name, const QORUnicodeString& title,
                                           const QORUnicodeString& text, int style) {
  notifications_.push_back({name ? name : "", title, text, style});
}

namespace {
bool undoRedoLocked = false;
}  // namespace

// A flag, not a counter: one unlock ends any number of locks. The argument is ignored.
void QORVudLockUndoRedoTransactions(int) { undoRedoLocked = true; }
void QORVudUnlockUndoRedoTransactions() { undoRedoLocked = false; }
bool QORVudIsUndoRedoLocked() { return undoRedoLocked; }
