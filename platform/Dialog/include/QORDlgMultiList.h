// A list of rows with several text columns; cells of editable columns can be
// edited by the user, who then triggers the list's change callback.
#pragma once

#include <vector>

#include "QORDialog.h"

class QOR_DIALOG_API QORDlgMultiList : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgMultiList() override;

  void SetColumnTitles(const std::vector<QORUnicodeString>& titles) { titles_ = titles; }
  const std::vector<QORUnicodeString>& GetColumnTitles() const { return titles_; }
  // Sets the text of (row, column), growing the list as needed; the flag is
  // the toolkit's item flag (64 add, 128 replace), kept as the last one given.
  // Negative positions are ignored.
  void SetColumnItem(int column, const QORUnicodeString& text, int row, int flag);
  // False (text untouched) when the cell was never set.
  bool GetColumnItem(int column, QORUnicodeString& text, int row) const;
  int GetLineCount() const { return static_cast<int>(rows_.size()); }
  int GetLastItemFlag() const { return lastFlag_; }

  void SetColumnVisibility(int column, int visibility);
  void SetColumnTextWidth(int column, int width);
  void SetVisibleLineCount(int lines) { visibleLines_ = lines; }
  void SetVisibleColumnCount(int columns) { visibleColumns_ = columns; }
  int GetVisibleLineCount() const { return visibleLines_; }
  int GetVisibleColumnCount() const { return visibleColumns_; }
  void SetColumnEditable(int column, bool editable);
  bool IsColumnEditable(int column) const;

  // The cell the user edited last; false when there is none.
  bool GetModifiedCell(int& row, int& column) const;
  // The user types text into a cell of an editable column: the cell changes
  // and the callback runs. False (nothing changes) for a cell out of the list
  // or a column that is not editable.
  bool EditCell(int row, int column, const QORUnicodeString& text);

 private:
  struct Column {
    int visibility = 0, textWidth = 0;
    bool editable = false;
  };
  Column& ColumnAt(int column);
  std::vector<QORUnicodeString> titles_;
  std::vector<std::vector<QORUnicodeString>> rows_;
  std::vector<Column> columns_;
  int lastFlag_ = 0, visibleLines_ = 0, visibleColumns_ = 0;
  int modifiedRow_ = -1, modifiedColumn_ = -1;
};
