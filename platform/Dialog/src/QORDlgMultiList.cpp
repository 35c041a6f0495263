#include "QORDlgMultiList.h"

QORDlgMultiList::~QORDlgMultiList() = default;

QORDlgMultiList::Column& QORDlgMultiList::ColumnAt(int column) {
  if (static_cast<size_t>(column) >= columns_.size()) columns_.resize(static_cast<size_t>(column) + 1);
  return columns_[static_cast<size_t>(column)];
}

void QORDlgMultiList::SetColumnItem(int column, const QORUnicodeString& text, int row, int flag) {
  if (column < 0 || row < 0) return;
  if (static_cast<size_t>(row) >= rows_.size()) rows_.resize(static_cast<size_t>(row) + 1);
  auto& cells = rows_[static_cast<size_t>(row)];
  if (static_cast<size_t>(column) >= cells.size()) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = text;
  lastFlag_ = flag;
}

bool QORDlgMultiList::GetColumnItem(int column, QORUnicodeString& text, int row) const {
  if (column < 0 || row < 0 || static_cast<size_t>(row) >= rows_.size()) return false;
  const auto& cells = rows_[static_cast<size_t>(row)];
  if (static_cast<size_t>(column) >= cells.size()) return false;
  text = cells[static_cast<size_t>(column)];
  return true;
}

void QORDlgMultiList::SetColumnVisibility(int column, int visibility) {
  if (column >= 0) ColumnAt(column).visibility = visibility;
}

void QORDlgMultiList::SetColumnTextWidth(int column, int width) {
  if (column >= 0) ColumnAt(column).textWidth = width;
}

void QORDlgMultiList::SetColumnEditable(int column, bool editable) {
  if (column >= 0) ColumnAt(column).editable = editable;
}

bool QORDlgMultiList::IsColumnEditable(int column) const {
  return column >= 0 && static_cast<size_t>(column) < columns_.size() &&
         columns_[static_cast<size_t>(column)].editable;
}

bool QORDlgMultiList::GetModifiedCell(int& row, int& column) const {
  if (modifiedRow_ < 0) return false;
  row = modifiedRow_;
  column = modifiedColumn_;
  return true;
}

bool QORDlgMultiList::EditCell(int row, int column, const QORUnicodeString& text) {
  if (row < 0 || row >= GetLineCount() || !IsColumnEditable(column)) return false;
  SetColumnItem(column, text, row, lastFlag_);
  modifiedRow_ = row;
  modifiedColumn_ = column;
  Notify();
  return true;
}
