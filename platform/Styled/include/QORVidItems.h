// Items views of the styled user interface and the models they show: a
// standard list of rows, each holding a data block of named text
// properties, seen through a sort-and-filter proxy.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORString.h"
#include "QORStyledExport.h"
#include "QORVidCtl.h"

// Named properties of one row, typed as their factory declared them.
class QOR_STYLED_API QORSYPDataBlock : public QORBaseUnknown {
 public:
  // E_INVALIDARG for a property the block does not have.
  HRESULT SetProperty(const char* name, const QORUnicodeString& value);
  // E_FAIL (value untouched) for a property the block does not have.
  HRESULT GetProperty(const char* name, QORUnicodeString& value) const;
  bool HasProperty(const char* name) const { return name && values_.count(name) > 0; }

 protected:
  ~QORSYPDataBlock() override;

 private:
  friend class QORSYPDataBlockFactory;
  QORSYPDataBlock() = default;
  std::map<std::string, QORUnicodeString> values_;
};

// Declares the properties of the blocks it creates.
class QOR_STYLED_API QORSYPDataBlockFactory {
 public:
  // type must be "QORUnicodeString" (the only type the grid shows); false
  // otherwise, or for an empty or repeated name.
  bool DeclareProperty(const char* name, const char* type, const QORUnicodeString& defaultValue);
  // A new block with every declared property at its default, one reference
  // for the caller.
  QORSYPDataBlock* CreateDataBlock() const;

 private:
  std::vector<std::pair<std::string, QORUnicodeString>> properties_;
};

class QOR_STYLED_API QORVidMdlAbstract : public QORBaseUnknown {
 public:
  virtual int GetRowCount() const = 0;
  // The block of a row (no reference added); null for a row without one or
  // out of range.
  virtual QORSYPDataBlock* GetData(int row) const = 0;

 protected:
  ~QORVidMdlAbstract() override;
};

class QOR_STYLED_API QORVidMdlStandardList : public QORVidMdlAbstract {
 public:
  // A new empty list, one reference for the caller.
  static QORVidMdlStandardList* Create();
  // Inserts an empty row at position (0 to the row count) under the root;
  // false out of range.
  bool InsertRow(int position);
  // Puts block into a row (adds a reference; null empties the row); false out
  // of range.
  bool SetData(int row, QORSYPDataBlock* block);
  int GetRowCount() const override { return static_cast<int>(rows_.size()); }
  QORSYPDataBlock* GetData(int row) const override;

 protected:
  ~QORVidMdlStandardList() override;

 private:
  QORVidMdlStandardList() = default;
  std::vector<QORSYPDataBlock*> rows_;
};

// Shows its source model's rows (all of them, in order).
class QOR_STYLED_API QORVidMdlSortFilterProxy : public QORVidMdlAbstract {
 public:
  static QORVidMdlSortFilterProxy* Create();
  // Adds a reference to source; null clears it.
  void SetSourceModel(QORVidMdlAbstract* source);
  QORVidMdlAbstract* GetSourceModel() const { return source_; }
  int GetRowCount() const override { return source_ ? source_->GetRowCount() : 0; }
  QORSYPDataBlock* GetData(int row) const override { return source_ ? source_->GetData(row) : nullptr; }

 protected:
  ~QORVidMdlSortFilterProxy() override;

 private:
  QORVidMdlSortFilterProxy() = default;
  QORVidMdlAbstract* source_ = nullptr;
};

// How an items view lays its rows out.
class QOR_STYLED_API QORVidView {
 public:
  virtual ~QORVidView();
};
class QOR_STYLED_API QORVidGridView : public QORVidView {};
class QOR_STYLED_API QORVidListView : public QORVidView {};

class QOR_STYLED_API QORVidCtlAbstractItemsView : public QORVidCtl {
 public:
  // grid: the sheet's "view" is "grid" (else a list view).
  explicit QORVidCtlAbstractItemsView(bool grid);
  QORVidView* GetView() const { return view_.get(); }
  // Adds a reference to model; null clears it.
  void SetSourceModel(QORVidMdlAbstract* model);
  QORVidMdlAbstract* GetSourceModel() const { return model_; }

 protected:
  ~QORVidCtlAbstractItemsView() override;

 private:
  std::unique_ptr<QORVidView> view_;
  QORVidMdlAbstract* model_ = nullptr;
};
