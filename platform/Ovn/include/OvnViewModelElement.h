// The view model's elements as contributors fill them: an element's data
// (states, type, aliases, icon, error), the content a contributor builds
// into, the notification that asks for an update, and the transaction that
// finds, creates, registers and updates the elements of contributors.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORString.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class OvnIViewModelContributorSpecTree;

class QOR_OVN_API OvnViewModelEltData {
 public:
  // States in the order added: (state type, value).
  void AddState(int type, bool value) { states_.emplace_back(type, value); }
  const std::vector<std::pair<int, bool>>& GetStates() const { return states_; }
  // Each setter replaces what was set before and returns S_OK.
  HRESULT SetSubTypeId(const QORUnicodeString& id);
  HRESULT SetType(const QORUnicodeString& type);
  HRESULT SetAliases(const std::vector<QORUnicodeString>& aliases);
  HRESULT SetIconName(const QORUnicodeString& name);
  HRESULT SetIconModule(const QORUnicodeString& module);
  HRESULT SetError(int type, const QORUnicodeString& messageId);

  const QORUnicodeString& GetSubTypeId() const { return subTypeId_; }
  const QORUnicodeString& GetType() const { return type_; }
  const std::vector<QORUnicodeString>& GetAliases() const { return aliases_; }
  const QORUnicodeString& GetIconName() const { return iconName_; }
  const QORUnicodeString& GetIconModule() const { return iconModule_; }
  // 0 when no error is set.
  int GetErrorType() const { return errorType_; }
  const QORUnicodeString& GetErrorId() const { return errorId_; }

 private:
  std::vector<std::pair<int, bool>> states_;
  QORUnicodeString subTypeId_, type_, iconName_, iconModule_, errorId_;
  std::vector<QORUnicodeString> aliases_;
  int errorType_ = 0;
};

// What a contributor builds into; the data is not owned and may be null.
class QOR_OVN_API OvnViewModelContent {
 public:
  explicit OvnViewModelContent(OvnViewModelEltData* data) : data_(data) {}
  OvnViewModelEltData* GetEltData() const { return data_; }

 private:
  OvnViewModelEltData* data_;
};

class QOR_OVN_API OvnViewModelNotification {};

class QOR_OVN_API OvnViewModelElement {
 public:
  OvnViewModelElement();
  ~OvnViewModelElement();
  // Null for an element without data.
  OvnViewModelEltData* GetData() const { return data_.get(); }
  void DropData() { data_.reset(); }

 private:
  std::unique_ptr<OvnViewModelEltData> data_;
};

// Elements of contributors, kept for the transaction's life (each with a
// reference on its contributor). The operations are virtual so that a view
// model can refine them.
class QOR_OVN_API OvnViewModelTransaction {
 public:
  OvnViewModelTransaction();
  virtual ~OvnViewModelTransaction();
  OvnViewModelTransaction(const OvnViewModelTransaction&) = delete;
  OvnViewModelTransaction& operator=(const OvnViewModelTransaction&) = delete;

  // S_OK with the contributor's element, or S_OK and null when it has none;
  // E_POINTER for a null contributor.
  virtual HRESULT FindElement(OvnIViewModelContributorSpecTree* contributor, OvnViewModelElement*& element);
  // A new element with empty data for the contributor, owned by the
  // transaction; E_FAIL when the contributor has one already.
  virtual HRESULT CreateElement(OvnIViewModelContributorSpecTree* contributor, OvnViewModelElement*& element);
  // Registers an element of this transaction with a mode (1: shown in the
  // tree); E_INVALIDARG for an unknown element.
  virtual HRESULT RegisterElement(OvnViewModelElement* element, int mode);
  // Rebuilds the element's data from its contributor's content; E_INVALIDARG
  // for an element of no contributor or without data.
  virtual HRESULT UpdateElement(OvnViewModelElement* element, const OvnViewModelNotification& notification);

  // The mode an element was registered with; 0 when it was not.
  int GetRegistration(const OvnViewModelElement* element) const;

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> entries_;
  Entry* Find(const OvnViewModelElement* element) const;
};
