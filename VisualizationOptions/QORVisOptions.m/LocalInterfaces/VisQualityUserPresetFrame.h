// The user presets of one renderer: up to ten named sets of quality values
// kept by the quality repository in the slots 8 to 17 of the static mode,
// listed without gaps (line i shows slot 8 + i), with buttons to edit,
// delete, add and rename them. Every change is written at once; the first one
// tells the user that a restart is needed.
#pragma once

#include "QORDialog.h"
#include "VisQuality.h"

class VisQualityUserPresetFrame : public QORDlgFrame {
 public:
  static constexpr int kFirstSlot = 8;
  static constexpr int kLastSlot = 17;

  // mode 4 builds the ray-tracing frame (modes 4 and 5), any other the
  // rasterizer frame (modes 1 and 2). The list stays empty until
  // RefreshPresetList.
  VisQualityUserPresetFrame(QORDlgObject* parent, const char* name, int mode);

  std::string GetResourceName(int depth) const override;
  // The delete, add and rename buttons follow the lock; a lock that makes
  // its widgets insensitive makes the frame read-only.
  void AttachEditionLock(QORDlgLock* lock);
  // Rebuilds the list from the repository and updates the buttons.
  void RefreshPresetList();
  // Writes one slot: active -1 leaves the flag, 0 or 1 sets it; an empty
  // name and a null data leave them. Does nothing for a slot outside 8 to 17
  // or when nothing is to be written.
  void StorePreset(int slot, int active, const QORString& name, const VisQualityParameterData* data);

  int GetCurrentPreset() const { return _currentPreset; }
  bool IsReadOnly() const { return _readOnly; }
  // The open edit or rename dialog; null when none.
  QORDlgDialog* GetEditDialog() const { return _editDialog; }
  QORDlgDialog* GetRenameDialog() const { return _renameDialog; }
  // Judges a new name typed in the rename dialog (empty message when valid).
  bool CheckName(const QORUnicodeString& text);

 private:
  void UpdateButtons();
  void OnSelect();
  void OnAdd();
  void OnDelete();
  void OnEdit();
  void OnRename();
  void OnRenameConfirmed();
  void BuildEditRows(QORDlgFrame* paramFrame);
  void CloseDialog(QORDlgDialog*& dialog);
  static int SlotOfLine(int line) { return line >= 0 && line <= 9 ? line + kFirstSlot : 0; }

  QORDlgSelectorList* _list = nullptr;
  QORDlgPushButton* _editButton = nullptr;
  QORDlgPushButton* _deleteButton = nullptr;
  QORDlgPushButton* _addButton = nullptr;
  QORDlgPushButton* _renameButton = nullptr;
  QORDlgDialog* _renameDialog = nullptr;
  QORDlgLabel* _errorLabel = nullptr;
  QORDlgDialog* _editDialog = nullptr;
  VisQualityParameterData _editedData;
  int _currentPreset = 0;
  bool _readOnly = false;
  bool _restartNoticeDone = false;
  QORUnicodeString _newName;
  int _staticMode = 1;
  int _dynamicMode = 2;
};
