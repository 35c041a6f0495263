#include "QORVidItems.h"

#include <cstring>

QORSYPDataBlock::~QORSYPDataBlock() = default;

HRESULT QORSYPDataBlock::SetProperty(const char* name, const QORUnicodeString& value) {
  if (!HasProperty(name)) return E_INVALIDARG;
  values_[name] = value;
  return S_OK;
}

HRESULT QORSYPDataBlock::GetProperty(const char* name, QORUnicodeString& value) const {
  if (!HasProperty(name)) return E_FAIL;
  value = values_.at(name);
  return S_OK;
}

bool QORSYPDataBlockFactory::DeclareProperty(const char* name, const char* type,
                                             const QORUnicodeString& defaultValue) {
  if (!name || !*name || !type || std::strcmp(type, "QORUnicodeString") != 0) return false;
  for (const auto& p : properties_)
    if (p.first == name) return false;
  properties_.emplace_back(name, defaultValue);
  return true;
}

QORSYPDataBlock* QORSYPDataBlockFactory::CreateDataBlock() const {
  auto* block = new QORSYPDataBlock();
  for (const auto& p : properties_) block->values_[p.first] = p.second;
  return block;
}

QORVidMdlAbstract::~QORVidMdlAbstract() = default;

QORVidMdlStandardList* QORVidMdlStandardList::Create() { return new QORVidMdlStandardList(); }

QORVidMdlStandardList::~QORVidMdlStandardList() {
  for (QORSYPDataBlock* b : rows_)
    if (b) b->Release();
}

bool QORVidMdlStandardList::InsertRow(int position) {
  if (position < 0 || position > GetRowCount()) return false;
  rows_.insert(rows_.begin() + position, nullptr);
  return true;
}

bool QORVidMdlStandardList::SetData(int row, QORSYPDataBlock* block) {
  if (row < 0 || row >= GetRowCount()) return false;
  if (block) block->AddRef();
  if (QORSYPDataBlock* old = rows_[static_cast<size_t>(row)]) old->Release();
  rows_[static_cast<size_t>(row)] = block;
  return true;
}

QORSYPDataBlock* QORVidMdlStandardList::GetData(int row) const {
  return row >= 0 && row < GetRowCount() ? rows_[static_cast<size_t>(row)] : nullptr;
}

QORVidMdlSortFilterProxy* QORVidMdlSortFilterProxy::Create() { return new QORVidMdlSortFilterProxy(); }

QORVidMdlSortFilterProxy::~QORVidMdlSortFilterProxy() { SetSourceModel(nullptr); }

void QORVidMdlSortFilterProxy::SetSourceModel(QORVidMdlAbstract* source) {
  if (source) source->AddRef();
  if (source_) source_->Release();
  source_ = source;
}

QORVidView::~QORVidView() = default;

QORVidCtlAbstractItemsView::QORVidCtlAbstractItemsView(bool grid) {
  if (grid)
    view_ = std::make_unique<QORVidGridView>();
  else
    view_ = std::make_unique<QORVidListView>();
}

QORVidCtlAbstractItemsView::~QORVidCtlAbstractItemsView() { SetSourceModel(nullptr); }

void QORVidCtlAbstractItemsView::SetSourceModel(QORVidMdlAbstract* model) {
  if (model) model->AddRef();
  if (model_) model_->Release();
  model_ = model;
}
