#include "QORDvrTransaction.h"

#include <algorithm>
#include <new>
#include <vector>

#include "QOROCCTGuard.h"

int QORDvrTransaction::_UsedTransactions = 0;
int QORDvrTransaction::_AllKindOfTransactions = 0;

namespace {

// Open transactions, outermost first.
std::vector<QORDvrTransaction*>& OpenTransactions() {
  static std::vector<QORDvrTransaction*> open;
  return open;
}

void RecountKinds() {
  QORDvrTransaction::_UsedTransactions = static_cast<int>(OpenTransactions().size());
  QORDvrTransaction::_AllKindOfTransactions = 0;
  for (const QORDvrTransaction* transaction : OpenTransactions())
    QORDvrTransaction::_AllKindOfTransactions |= transaction->GetKind();
}

}  // namespace

QORDvrTransaction::QORDvrTransaction(int kind) : kind_(kind) {
  OpenTransactions().push_back(this);
  RecountKinds();
}

QORDvrTransaction::~QORDvrTransaction() {
  auto& open = OpenTransactions();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  RecountKinds();
}

QORDvrTransaction* QORDvrTransaction::TrueSearch(int kind, bool fromOuter) {
  const auto& open = OpenTransactions();
  if (fromOuter) {
    for (QORDvrTransaction* transaction : open)
      if (transaction->GetKind() == kind) return transaction;
  } else {
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      if ((*it)->GetKind() == kind) return *it;
  }
  return nullptr;
}

QORDvrOperatorRunTransaction::QORDvrOperatorRunTransaction(QORGeoFactory* factory)
    : QORDvrTransaction(kOperatorRunKind) {
  factory->AddRef();
  factory_.attach(factory);
}

QORDvrOperatorRunTransaction::~QORDvrOperatorRunTransaction() = default;

QORDvrOperatorRunTransaction* QORDvrOperatorRunTransaction::Create(QORGeoFactory* factory) {
  if (!factory) return nullptr;
  return new (std::nothrow) QORDvrOperatorRunTransaction(factory);
}

bool QORDvrInterruptRequested() {
  const auto* transaction = static_cast<const QORDvrOperatorRunTransaction*>(
      QORDvrTransaction::TrueSearch(QORDvrTransaction::kOperatorRunKind, false));
  return transaction && transaction->IsInterrupted();
}

void QORDvrCheckInterrupt(const char* where) {
  if (QORDvrInterruptRequested()) throw QORModelerError(std::string(where) + ": interrupted");
}

QORDvrProgress::QORDvrProgress() = default;

Standard_Boolean QORDvrProgress::UserBreak() { return QORDvrInterruptRequested(); }

void QORDvrProgress::Show(const Message_ProgressScope&, const Standard_Boolean) {}
