// Transactions of the modeler: scopes opened around runs of operators. The
// operator-run transaction (kind 0x4000) carries an interrupt function that
// the modeler asks before each operator runs and while an interruptible
// operator works; when it answers true, the operator stops and fails with a
// modeler error. Transactions are used on one thread and closed in the
// reverse order of their opening.
#pragma once

#include "QORGeoFactory.h"
#include "QORGeometryExport.h"

class QOR_GEOMETRY_API QORDvrTransaction {
 public:
  static constexpr int kOperatorRunKind = 0x4000;

  // Number of transactions open now.
  static int _UsedTransactions;
  // The kinds of the transactions open now, as bits.
  static int _AllKindOfTransactions;

  // The innermost open transaction of kind; null when none. fromOuter
  // selects the outermost one instead.
  static QORDvrTransaction* TrueSearch(int kind, bool fromOuter);

  QORDvrTransaction(const QORDvrTransaction&) = delete;
  QORDvrTransaction& operator=(const QORDvrTransaction&) = delete;
  // Closes the transaction.
  virtual ~QORDvrTransaction();
  int GetKind() const { return kind_; }

 protected:
  explicit QORDvrTransaction(int kind);

 private:
  int kind_;
};

class QOR_GEOMETRY_API QORDvrOperatorRunTransaction : public QORDvrTransaction {
 public:
  using InterruptFunction = bool (*)();

  // Opens an operator-run transaction on factory; the caller deletes it to
  // close it. Null for a null factory or when memory runs out.
  static QORDvrOperatorRunTransaction* Create(QORGeoFactory* factory);

  // Replaces the interrupt function (null: never interrupt).
  void SetInterruptFunction(InterruptFunction function) { interrupt_ = function; }
  // Whether the interrupt function asks to stop now.
  bool IsInterrupted() const { return interrupt_ && interrupt_(); }
  // The modeler's own question, before and while an operator runs: whether
  // the interrupt function asks to stop now, counting the times it did.
  bool StopRequested() {
    const bool stop = IsInterrupted();
    if (stop) ++stops_;
    return stop;
  }
  // How many times the modeler was told to stop inside this transaction:
  // work begun then was left undone.
  long GetNbStops() const { return stops_; }

  ~QORDvrOperatorRunTransaction() override;

 private:
  explicit QORDvrOperatorRunTransaction(QORGeoFactory* factory);
  QORGeoFactory_var factory_;
  InterruptFunction interrupt_ = nullptr;
  long stops_ = 0;
};
