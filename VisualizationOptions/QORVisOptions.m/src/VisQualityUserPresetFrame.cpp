/*
 * Lets the user list, add, edit, rename and delete quality presets kept in numbered repository
 * slots. RefreshPresetList fills the list from the active slots, and _currentPreset holds the slot
 * of the selected line, 0 for none. The button handlers act on that slot and write through
 * StorePreset, which changes just the parts it is given. Adding and renaming take a line's slot as
 * its index plus kFirstSlot, so active slots must stay contiguous, and OnDelete closes the gap it
 * makes. Edits wait in _editedData and a new name in _newName until Ok.
 */
#include "VisQualityUserPresetFrame.h"

#include <string>

#include "QORMsgCatalog.h"
#include "QORRecord.h"
#include "QORUTF8.h"
#include "QORViewer.h"
#include "QORVisualizationRepositories.h"
#include "VisQualityControls.h"
#include "VisQualityParameterFilter.h"

namespace {

constexpr const char* kCatalog = "VisQualityUserPresetFrame";
constexpr int kSensitive = 8;
constexpr int kInsensitive = 16;
constexpr int kStylePushButton = 0x200000;
constexpr int kStyleBold = 0x100000;
constexpr int kStyleFrame = 0xC0001;
constexpr int kStyleSeparator = 0x40000;
constexpr int kDefaultButton = 1024;

QORUnicodeString Text(const char* key, const char* fallback) {
  return QORMsgCatalog::BuildMessage(kCatalog, key, fallback);
}

// Texts built once for the process.
const QORUnicodeString& OverrideSetHelp() {
  static const QORUnicodeString text = Text("ParamOverride.Help", "Override Set");
  return text;
}
const QORUnicodeString& AllSpacesText() {
  static const QORUnicodeString text = Text("EmptyName", "All spaces");
  return text;
}
const QORUnicodeString& DuplicateNameText() {
  static const QORUnicodeString text = Text("DuplicateName", "Duplicate name");
  return text;
}
const QORUnicodeString& InvalidTextText() {
  static const QORUnicodeString text = Text("InvalidName", "Invalid characters");
  return text;
}

}  // namespace

VisQualityUserPresetFrame::VisQualityUserPresetFrame(QORDlgObject* parent, const char* name, int mode)
    : QORDlgFrame(parent, name, 1) {
  // Mode 4 pairs static mode 4 with dynamic mode 5; with another value both members keep their
  // initial values. Repository calls use _staticMode, while _dynamicMode serves the override test
  // in BuildEditRows.
  if (mode == 4) {
    _staticMode = 4;
    _dynamicMode = 5;
  }
  const QORRecord* record = QORRecord::GetMain();
  // During capture or replay the notice counts as already given, so StorePreset opens no extra
  // dialog in the middle of a record.
  if (record && (record->IsCapture() || record->IsReplay())) _restartNoticeDone = true;

  _list = new QORDlgSelectorList(this, "UserPresetList");
  _list->SetGridConstraints(0, 0, 1, 4, 30);
  _list->SetCallback([this](QORDlgObject*) { OnSelect(); });
  struct Button {
    QORDlgPushButton** field;
    const char* name;
    int row, attachment;
    void (VisQualityUserPresetFrame::*handler)();
  };
  const Button buttons[] = {{&_editButton, "EditPresetBtn", 0, 6, &VisQualityUserPresetFrame::OnEdit},
                            {&_deleteButton, "DeletePresetBtn", 1, 6, &VisQualityUserPresetFrame::OnDelete},
                            {&_addButton, "AddNewPresetBtn", 2, 14, &VisQualityUserPresetFrame::OnAdd},
                            {&_renameButton, "RenamePresetBtn", 3, 14, &VisQualityUserPresetFrame::OnRename}};
  // The handler is copied into the closure because buttons and b are gone once the constructor
  // returns, while the callbacks run later.
  for (const Button& b : buttons) {
    *b.field = new QORDlgPushButton(this, b.name, kStylePushButton);
    (*b.field)->SetGridConstraints(b.row, 1, 1, 1, b.attachment);
    (*b.field)->SetTitle(QORMsgCatalog::BuildMessage(kCatalog, b.name, ""));
    (*b.field)->SetCallback([this, handler = b.handler](QORDlgObject*) { (this->*handler)(); });
  }
}

std::string VisQualityUserPresetFrame::GetResourceName(int depth) const {
  return depth == 0 ? "VisQualityUserPresetFrame" : QORDlgFrame::GetResourceName(depth - 1);
}

// Ties the three modifying buttons to the lock. The edit button stays out, so a locked preset can
// still be opened, and OnEdit then greys its parameters. Nothing is refreshed here: a new
// _readOnly value counts from the next UpdateButtons or OnEdit.
void VisQualityUserPresetFrame::AttachEditionLock(QORDlgLock* lock) {
  if (!lock) return;
  lock->Associate(_deleteButton);
  lock->Associate(_addButton);
  lock->Associate(_renameButton);
  int sensitivity = kSensitive;
  // If the query fails, _readOnly keeps its previous value.
  if (SUCCEEDED(lock->GetSensitivity(sensitivity))) _readOnly = sensitivity == kInsensitive;
}

// Rebuilds the lines in ascending slot order and selects the first. With no active slot
// _currentPreset is left as it was, so UpdateButtons has to test the line count too.
void VisQualityUserPresetFrame::RefreshPresetList() {
  if (_list->GetLineCount() > 0) _list->ClearLines();
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot)
    if (VisQualityRepository::GetIsActive(slot, _staticMode))
      _list->SetLine(QORUnicodeString(VisQualityRepository::GetPresetName(slot, _staticMode)));
  if (_list->GetLineCount() > 0) {
    _list->SetSelect(0);
    _currentPreset = SlotOfLine(_list->GetSelect());
  }
  UpdateButtons();
}

void VisQualityUserPresetFrame::UpdateButtons() {
  if (_list->GetLineCount() > 0 && _currentPreset != 0) {
    _editButton->SetSensitivity(true);
    if (!_readOnly) {
      _deleteButton->SetSensitivity(true);
      _renameButton->SetSensitivity(true);
    }
  } else {
    for (QORDlgPushButton* b : {_editButton, _deleteButton, _renameButton}) b->SetSensitivity(false);
  }
  // Ten lines is the limit, the same one OnAdd applies with count > 9; the two tests must change
  // together.
  if (_list->GetLineCount() == 10) {
    _addButton->SetShortHelp(
        Text("NoMoreUserPreset", "Reached maximum number of user presets. \nCan't add more user presets!"));
    _addButton->SetSensitivity(false);
  } else {
    _addButton->SetShortHelp(Text("AddMoreUserPreset", "Add new user preset."));
    if (!_readOnly) _addButton->SetSensitivity(true);
  }
}

void VisQualityUserPresetFrame::OnSelect() {
  if (_list->GetLineCount() > 0) _currentPreset = SlotOfLine(_list->GetSelect());
  UpdateButtons();
}

void VisQualityUserPresetFrame::OnAdd() {
  const int count = _list->GetLineCount();
  if (count > 9) return;
  const std::string base = Text("UserPreset", "User").str();
  std::string name;
  // Takes the lowest free number: with User.1 and User.3 in use, n = 1 is refused and n = 2 gives
  // User.2. The loop ends because count slots can block at most count names, so n stops at count +
  // 1 at the latest.
  for (int n = 1;; ++n) {
    name = base + "." + std::to_string(n);
    bool used = false;
    for (int slot = kFirstSlot; slot < kFirstSlot + count && !used; ++slot)
      used = VisQualityRepository::GetIsActive(slot, _staticMode) &&
             VisQualityRepository::GetPresetName(slot, _staticMode).str() == name;
    if (!used) break;
  }
  _list->SetLine(QORUnicodeString(name));
  _list->SetSelect(count);
  _currentPreset = count + kFirstSlot;
  // Without a quality tool the line shows but the slot is not written.
  if (VisQualityTools* tool = VisQualityTools::GetTools(VisQualityTools::GetToolType(_staticMode))) {
    VisQualityParameterData data;
    tool->FillPresetData(_staticMode == 4 ? 25 : 5, data);
    StorePreset(_currentPreset, 1, QORString(name), &data);
  }
  UpdateButtons();
}

// Shifts the later slots down by one instead of leaving a hole, so line index and slot stay in
// step. With presets A, B, C and B deleted, C is copied over B and C's old slot becomes inactive.
void VisQualityUserPresetFrame::OnDelete() {
  if (_list->GetLineCount() == 0 || _currentPreset < kFirstSlot || _currentPreset > kLastSlot) return;
  for (int slot = _currentPreset + 1; slot <= kLastSlot; ++slot) {
    if (VisQualityRepository::GetIsActive(slot, _staticMode)) {
      const VisQualityParameterData data = VisQualityRepository::GetPresetData(slot, _staticMode);
      // The target slot is already active when the active slots are contiguous, so -1 leaves its
      // flag alone.
      StorePreset(slot - 1, -1, VisQualityRepository::GetPresetName(slot, _staticMode), &data);
    } else {
      // Just the flag is written; the old name and data stay behind, and the loops of this class
      // test GetIsActive before reading them.
      StorePreset(slot - 1, 0, QORString(), nullptr);
    }
  }
  // The loop writes no further than kLastSlot - 1, so the last slot is released here. This is what
  // frees a slot when all were in use.
  StorePreset(kLastSlot, 0, QORString(), nullptr);

  const int removed = _list->GetSelect();
  _list->RemoveLine(removed);
  if (_list->GetLineCount() > 0) {
    // Selects the line that moved into the removed place, or the new last one. Removing index 2 of
    // three lines leaves two, 2 < 2 fails, and index 1 is selected.
    _list->SetSelect(removed < _list->GetLineCount() ? removed : removed - 1, true);
  } else {
    _currentPreset = 0;
    UpdateButtons();
  }
}

// Writes one slot piece by piece: active is 1 or 0 to set the flag and -1 to keep it, an empty
// name keeps the old name, and null data keeps the old parameters. A slot out of range is ignored.
void VisQualityUserPresetFrame::StorePreset(int slot, int active, const QORString& name,
                                            const VisQualityParameterData* data) {
  if (slot < kFirstSlot || slot > kLastSlot) return;
  // A call that would change nothing leaves before the notice, so it cannot use up the one-time
  // message.
  if (active == -1 && name.IsEmpty() && !data) return;
  if (!_restartNoticeDone) {
    // Raised at the first write, so the many StorePreset calls of one OnDelete give a single
    // notice.
    _restartNoticeDone = true;
    auto* notice = new QORDlgNotify(this, "RestartNeededNotif", 0x8100200,
                                    Text("UserPresetRestart.Title", "Restart needed"),
                                    Text("UserPresetRestart.Message", "Restart needed"));
    notice->RequestDelayedDestruction();
  }
  if (active != -1) VisQualityRepository::SetIsActive(slot, active == 1, _staticMode);
  if (!name.IsEmpty()) VisQualityRepository::SetPresetName(slot, name, _staticMode);
  if (data) VisQualityRepository::SetPresetData(slot, *data, _staticMode);
}

// Takes the member pointer by reference and nulls it, because OnEdit and OnRename refuse to open a
// dialog while theirs is set. Destruction is delayed since the call comes from the dialog's own
// action callbacks.
void VisQualityUserPresetFrame::CloseDialog(QORDlgDialog*& dialog) {
  if (!dialog) return;
  dialog->SetVisibility(false);
  dialog->RequestDelayedDestruction();
  // This comparison must come before dialog is nulled, as dialog may be _renameDialog itself.
  // CheckName tests _errorLabel before using it.
  if (dialog == _renameDialog) _errorLabel = nullptr;
  dialog = nullptr;
}

void VisQualityUserPresetFrame::OnEdit() {
  if (_currentPreset == 0 || _editDialog) return;
  _editDialog = new QORDlgDialog(this, "ParameterEditionDialog", _readOnly ? 0x10000200 : 0x2000200);
  _editDialog->SetTitle(Text("UserPresetEditionDlgTitle", "Edit user preset: ") +
                        QORUnicodeString(VisQualityRepository::GetPresetName(_currentPreset, _staticMode)));
  _editDialog->SetDefaultButton(kDefaultButton);
  _editDialog->SetActionCallback(QORDlgDialog::Action::Ok, [this](QORDlgObject*) {
    StorePreset(_currentPreset, -1, QORString(), &_editedData);
    CloseDialog(_editDialog);
  });
  for (auto action : {QORDlgDialog::Action::Cancel, QORDlgDialog::Action::Close})
    _editDialog->SetActionCallback(action, [this](QORDlgObject*) { CloseDialog(_editDialog); });
  // A working copy: BuildEditRows takes the start values from it and the controls write into it,
  // so it must be filled before the rows are built. Cancel drops the edits simply by not storing
  // it.
  _editedData = VisQualityRepository::GetPresetData(_currentPreset, _staticMode);
  auto* container = new QORDlgContainer(_editDialog, "ResizeableContainer");
  container->SetRectangle(1, 1, 400, -1);
  container->SetAttachedOnFourSides(true);
  container->SetGridConstraints(0, 0, 1, 1, 94);
  auto* paramFrame = new QORDlgFrame(container, "ParamFrame", kStyleFrame);
  if (_readOnly) paramFrame->SetSensitivity(false);
  BuildEditRows(paramFrame);
  _editDialog->SetVisibility(true);
}

void VisQualityUserPresetFrame::BuildEditRows(QORDlgFrame* paramFrame) {
  const VisQualityParameterFilter filter;
  int row = -1;
  for (const QORString& parameter : VisQualitySettings::GetParamList(_staticMode)) {
    // The row advances for hidden parameters too: if the third parameter is hidden, row 2 stays
    // empty and the fourth sits in row 3.
    ++row;
    if (filter.IsHidden(parameter)) continue;
    const std::string& p = parameter.str();
    // Type 5 is a heading, not a value: a label and a separator across the five columns, with
    // nothing read from _editedData.
    if (VisQualitySettings::GetParamType(parameter, _staticMode) == 5) {
      auto* group = new QORDlgFrame(paramFrame, (p + "Frame").c_str(), kStyleFrame);
      group->SetGridConstraints(row, 0, 5, 1, 30);
      group->SetGridColumnResizable(2);
      VisQualityLabel(group, "SpacerLabel", kCatalog, "  ")->SetGridConstraints(0, 0, 1, 1, 94);
      VisQualityLabel(group, (p + "Label").c_str(), kCatalog, nullptr)->SetGridConstraints(1, 0, 1, 1, 66);
      VisQualityLabel(group, "EmptyLabel", kCatalog, "  ")->SetGridConstraints(1, 1, 1, 1, 94);
      (new QORDlgSeparator(group, "GrSeperator", kStyleSeparator))->SetGridConstraints(1, 2, 1, 1, 94);
      continue;
    }
    auto* label = VisQualityLabel(paramFrame, (p + "Label").c_str(), kCatalog, nullptr, kStyleBold);
    if (p == "MaxSampleLuminance") label->SetTitle(Text("MaxSampleLuminance.NewText", ""));
    auto* info = VisQualityLabel(paramFrame, "InfoLabel", kCatalog, "  ");
    QORString reason;
    if (VisQualitySettings::IsParamOverrideSet(parameter, _staticMode, reason) ||
        VisQualitySettings::IsParamOverrideSet(parameter, _dynamicMode, reason)) {
      info->SetIconName("I_QMOverride");
      info->SetShortHelp(OverrideSetHelp());
    }
    QORString value;
    _editedData.GetValue(parameter, value);
    // Both callbacks capture parameter by value, since the loop reference is gone when they run.
    // The second one stores the snapped spinner value.
    QORDlgObject* control = VisQualityMakeValueControl(
        paramFrame, p + "Control", parameter, _staticMode, value,
        [this, parameter](QORDlgObject* c) {
          _editedData.SetValue(parameter, VisQualityControlValue(c, parameter));
        },
        [this, parameter](QORDlgObject* c) {
          const int snapped = VisQualitySnapSpinner(static_cast<QORDlgSpinner*>(c));
          _editedData.SetValue(parameter, QORString(std::to_string(snapped)));
        });
    VisQualityLabel(paramFrame, "Spacer1", kCatalog, "  ")->SetGridConstraints(row, 0, 1, 1, 26);
    label->SetGridConstraints(row, 1, 1, 1, 26);
    info->SetGridConstraints(row, 2, 1, 1, 94);
    if (control) control->SetGridConstraints(row, 3, 1, 1, 30);
    VisQualityLabel(paramFrame, "Spacer2", kCatalog, "    ")->SetGridConstraints(row, 4, 1, 1, 94);
  }
}

void VisQualityUserPresetFrame::OnRename() {
  if (_list->GetLineCount() == 0 || _currentPreset == 0 || _list->GetSelect() < 0 || _renameDialog) return;
  _renameDialog = new QORDlgDialog(this, "PresetRenameDlg", 0x2000200);
  _renameDialog->SetDefaultButton(kDefaultButton);
  _renameDialog->SetActionCallback(QORDlgDialog::Action::Ok, [this](QORDlgObject*) { OnRenameConfirmed(); });
  for (auto action : {QORDlgDialog::Action::Cancel, QORDlgDialog::Action::Close})
    _renameDialog->SetActionCallback(action, [this](QORDlgObject*) { CloseDialog(_renameDialog); });
  auto* main = new QORDlgFrame(_renameDialog, "MainFrame", kStyleFrame);
  // The new name starts empty, so Ok stays grey until CheckName accepts a text.
  _renameDialog->SetOkSensitivity(false);
  VisQualityLabel(main, "OldNameLbl", kCatalog, nullptr, kStyleBold)->SetGridConstraints(0, 0, 1, 1, 2);
  VisQualityLabel(main, "NewNameLbl", kCatalog, nullptr, kStyleBold)->SetGridConstraints(1, 0, 1, 1, 2);
  _errorLabel = VisQualityLabel(main, "ErrorLbl", kCatalog, "", kStyleBold);
  _errorLabel->SetGridConstraints(2, 0, 2, 1, 2);
  auto* oldName = new QORDlgEditor(main, "OldNameEditor", 0x4000000);
  oldName->SetText(_list->GetLine(_list->GetSelect()));
  oldName->SetGridConstraints(0, 1, 1, 1, 30);
  auto* newName = new QORDlgEditor(main, "NewNameEditor", 0);
  newName->SetVerifyCallback([this](const QORUnicodeString& text) { return CheckName(text); });
  newName->SetGridConstraints(1, 1, 1, 1, 30);
  _renameDialog->SetVisibility(true);
}

// Keeps an accepted text in _newName for OnRenameConfirmed. A refused text empties _newName, so an
// earlier accepted one is not stored in its place. For a valid text the message stays empty, which
// clears the error label.
bool VisQualityUserPresetFrame::CheckName(const QORUnicodeString& text) {
  bool valid = true;
  QORUnicodeString message;
  // Holds for an empty text as well as for one made of spaces.
  if (text.str().find_first_not_of(' ') == std::string::npos) {
    valid = false;
    message = AllSpacesText();
  } else if (!QORIsUTF8(text.str())) {
    // The repository stores UTF-8 only: such a name could never be saved.
    valid = false;
    message = InvalidTextText();
  } else {
    // The slot being renamed is not left out, so typing its current name again is refused as a
    // duplicate. The comparison is exact: user.1 and User.1 differ.
    for (int slot = kFirstSlot; slot <= kLastSlot && valid; ++slot) {
      if (VisQualityRepository::GetIsActive(slot, _staticMode) &&
          VisQualityRepository::GetPresetName(slot, _staticMode).str() == text.str()) {
        valid = false;
        message = DuplicateNameText();
      }
    }
  }
  if (_errorLabel && _renameDialog) {
    _errorLabel->SetTitle(message);
    _renameDialog->SetOkSensitivity(valid);
    _newName = valid ? text : QORUnicodeString();
  }
  return valid;
}

void VisQualityUserPresetFrame::OnRenameConfirmed() {
  // Without an accepted name nothing is written, but the dialog still closes. The list line is
  // found by the reverse of OnAdd's rule, slot minus kFirstSlot.
  if (!_newName.IsEmpty() && _currentPreset != 0) {
    StorePreset(_currentPreset, -1, _newName.ToQORString(), nullptr);
    _list->SetLine(_newName, _currentPreset - kFirstSlot);
    _list->SetSelect(_currentPreset - kFirstSlot);
  }
  _newName = QORUnicodeString();
  CloseDialog(_renameDialog);
}
