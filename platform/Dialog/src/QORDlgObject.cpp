#include <algorithm>

#include "QORDialog.h"

QORDlgObject::QORDlgObject(QORDlgObject* parent, const char* name, int style)
    : parent_(parent), name_(name ? name : ""), style_(style) {
  if (parent_) parent_->children_.push_back(this);
}

namespace {

std::vector<QORDlgObject*>& Pending() {
  static auto* pending = new std::vector<QORDlgObject*>;
  return *pending;
}
int notificationsShown = 0;

}  // namespace

void QORDlgObject::RequestDelayedDestruction() {
  if (std::find(Pending().begin(), Pending().end(), this) == Pending().end()) Pending().push_back(this);
}

int QORDlgObject::ProcessDelayedDestructions() {
  int count = 0;
  while (!Pending().empty()) {
    // Deleting a widget takes it and its children off the list.
    delete Pending().front();
    ++count;
  }
  return count;
}

QORDlgObject::~QORDlgObject() {
  std::erase(Pending(), this);
  // Children go first, each taking itself out of this list.
  while (!children_.empty()) delete children_.back();
  if (parent_) std::erase(parent_->children_, this);
}

QORDlgObject* QORDlgObject::FindChild(const std::string& name) const {
  for (QORDlgObject* child : children_) {
    if (child->name_ == name) return child;
    if (QORDlgObject* found = child->FindChild(name)) return found;
  }
  return nullptr;
}

std::string QORDlgFrame::GetResourceName(int) const { return std::string(); }

QORUnicodeString QORDlgCombo::GetLine(int index) const {
  return index >= 0 && index < GetLineCount() ? lines_[static_cast<size_t>(index)] : QORUnicodeString();
}

void QORDlgCombo::SetSelect(int index) {
  if (index >= -1 && index < GetLineCount()) selected_ = index;
}

bool QORDlgCombo::SelectText(const QORUnicodeString& text) {
  for (int i = 0; i < GetLineCount(); ++i) {
    if (lines_[static_cast<size_t>(i)] == text) {
      selected_ = i;
      return true;
    }
  }
  return false;
}

void QORDlgSpinner::SetRange(double min, double max, int steps) {
  min_ = min;
  max_ = max;
  steps_ = steps > 0 ? steps : 1;
  SetCurrentValue(value_);
}

void QORDlgSpinner::SetCurrentValue(double value) { value_ = std::clamp(value, min_, std::max(min_, max_)); }

void QORDlgSpinner::StepUp() {
  SetCurrentValue(value_ + (max_ - min_) / steps_);
  Notify();
}

void QORDlgSpinner::StepDown() {
  SetCurrentValue(value_ - (max_ - min_) / steps_);
  Notify();
}

int QORDlgTabContainer::GetSelectedPageIndex() const {
  int index = 0;
  for (QORDlgObject* child : GetChildren()) {
    auto* page = dynamic_cast<QORDlgTabPage*>(child);
    if (!page) continue;
    if (page == selected_) return index;
    ++index;
  }
  return -1;
}

QORDlgLock::QORDlgLock(QORDlgObject* parent, const char* name, QORSettingRepository* repository,
                       const QORString& lockName)
    : QORDlgObject(parent, name), repository_(repository), lockName_(lockName) {}

QORDlgLock::QORDlgLock(QORDlgObject* parent, const char* name, const QORSettingInfo* infos, int count, int style)
    : QORDlgObject(parent, name, style), repository_(nullptr) {
  if (infos && count > 0) infos_.assign(infos, infos + count);
}

QORDlgLock::QORDlgLock(QORDlgObject* parent, const char* name, const QORSettingInfo& info, int style)
    : QORDlgLock(parent, name, &info, 1, style) {}

bool QORDlgLock::IsLocked() const {
  for (const QORSettingInfo& info : infos_)
    if (info.locked) return true;
  QORSettingInfo info;
  return repository_ && SUCCEEDED(repository_->GetInfo(lockName_.CastToCharPtr(), info)) && info.locked;
}

void QORDlgLock::Associate(QORDlgObject* widget) {
  if (!widget) return;
  associated_.push_back(widget);
  widget->SetSensitivity(!IsLocked());
}

void QORDlgLock::Refresh() {
  const bool locked = IsLocked();
  for (QORDlgObject* w : associated_) w->SetSensitivity(!locked);
}

// Each widget class keeps its type information in this library.
QORDlgLabel::~QORDlgLabel() = default;
QORDlgSeparator::~QORDlgSeparator() = default;
QORDlgCheckButton::~QORDlgCheckButton() = default;
QORDlgCombo::~QORDlgCombo() = default;
QORDlgSpinner::~QORDlgSpinner() = default;
QORDlgContainer::~QORDlgContainer() = default;
QORDlgTabPage::~QORDlgTabPage() = default;
QORDlgTabContainer::~QORDlgTabContainer() = default;
QORDlgLock::~QORDlgLock() = default;
QORDlgFrame::~QORDlgFrame() = default;

QORDlgSelectorList::~QORDlgSelectorList() = default;
QORDlgPushButton::~QORDlgPushButton() = default;
QORDlgEditor::~QORDlgEditor() = default;
QORDlgDialog::~QORDlgDialog() = default;

void QORDlgSelectorList::SetLine(const QORUnicodeString& line, int index) {
  if (index >= 0 && index < GetLineCount()) lines_[static_cast<size_t>(index)] = line;
}

void QORDlgSelectorList::RemoveLine(int index) {
  if (index < 0 || index >= GetLineCount()) return;
  lines_.erase(lines_.begin() + index);
  if (selected_ >= GetLineCount()) selected_ = -1;
}

QORUnicodeString QORDlgSelectorList::GetLine(int index) const {
  return index >= 0 && index < GetLineCount() ? lines_[static_cast<size_t>(index)] : QORUnicodeString();
}

void QORDlgSelectorList::SetSelect(int index, bool notify) {
  if (index < -1 || index >= GetLineCount()) return;
  selected_ = index;
  if (notify) Notify();
}

void QORDlgDialog::SetActionCallback(Action action, Callback callback) {
  (action == Action::Ok ? ok_ : action == Action::Cancel ? cancel_ : close_) = std::move(callback);
}

void QORDlgDialog::Press(Action action) {
  if (action == Action::Ok && !okSensitive_) return;
  // A copy: the callback may remove itself or destroy the dialog later.
  const Callback callback = action == Action::Ok ? ok_ : action == Action::Cancel ? cancel_ : close_;
  if (callback) callback(this);
}

QORDlgNotify::QORDlgNotify(QORDlgObject* parent, const char* name, int style, const QORUnicodeString& title,
                           const QORUnicodeString& text)
    : QORDlgObject(parent, name, style), text_(text) {
  SetTitle(title);
  ++notificationsShown;
}

QORDlgNotify::~QORDlgNotify() = default;

int QORDlgNotify::GetShownCountForTest() { return notificationsShown; }

HRESULT QORDlgLock::GetSensitivity(int& sensitivity) const {
  if (!repository_ && infos_.empty()) return E_FAIL;
  sensitivity = IsLocked() ? 16 : 8;
  return S_OK;
}

namespace {
QORApplication* mainApplication = nullptr;
}  // namespace

QORApplication* QORApplication::MainApplication() { return mainApplication; }
void QORApplication::SetMainApplication(QORApplication* application) { mainApplication = application; }
