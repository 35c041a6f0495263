// The manipulators builder over a feature's semantics tree. A modeler derives
// its feature's builder extension from it; that extension must also answer,
// through the same object, for the feature's LumoICSGenUXFeatureAccessor and
// QORISpecObject. A build runs inside an operator-run transaction whose
// operators are stopped once the build has run for 2 seconds.
#pragma once

#include "LumoCSGenUXManipulatorsExport.h"
#include "LumoICSGenUXManipulatorsBuilder.h"
#include "QORGeoFactory.h"

class QORDvrOperatorRunTransaction;

class LUMO_GENUX_MANIPULATORS_API LumoECSGenUXSemanticsBasedManipulatorsBuilder
    : public LumoICSGenUXManipulatorsBuilder {
 public:
  // GetDvrOperatorClock() when the last build opened its transaction.
  static long _DvrOperatorStartTime;

  LumoECSGenUXSemanticsBasedManipulatorsBuilder();

  // The results of the manipulators Build, null ones included. E_FAIL as
  // the manipulators Build; the results of what was built are appended
  // even then.
  HRESULT Build(std::vector<QORUnicodeString> desiredDataNames,
                std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>>& results) override;
  // Appends the root's manipulators (null where the name filter dropped
  // one); the caller owns them. E_FAIL when the feature has no accessor, no
  // root of type "root" or no geometric factory (nothing appended), or when
  // the root's build failed.
  HRESULT Build(std::vector<QORUnicodeString> desiredDataNames,
                std::vector<LumoCSGenUXBaseManipulator*>& manipulators) override;
  // One stream per manipulator built, in order; returns the result of the
  // manipulators Build.
  HRESULT SerializeAll(std::vector<QORUnicodeString> desiredDataNames, Ovn::Parameters& parameters,
                       std::vector<JSON::JOStream>& outputs) override;

  static long GetDvrOperatorStartTime();
  // The clock of the time limit: milliseconds of a monotonic clock of the
  // system, elapsed time rather than processor time; cheap enough to read
  // at every break poll of the modeler. Read through the clock set by
  // SetDvrOperatorClock while one is set.
  static long GetDvrOperatorClock();
  // Replaces the clock of the time limit (null: the system's again), so
  // that a test moves time instead of waiting for it. Process-wide, as the
  // start time is.
  using DvrOperatorClock = long (*)();
  static void SetDvrOperatorClock(DvrOperatorClock clock);

 protected:
  // Closes a transaction left open.
  ~LumoECSGenUXSemanticsBasedManipulatorsBuilder() override;

 private:
  HRESULT StartDvrTransactionForInterrupt(QORGeoFactory_var& factory);
  HRESULT EndDvrTransactionForInterrupt();

  QORDvrOperatorRunTransaction* runningTransaction_ = nullptr;
};

// The interrupt check of the builds' transactions: true once 2 seconds of
// elapsed time (GetDvrOperatorClock) have passed since
// _DvrOperatorStartTime. The argument is not used.
LUMO_GENUX_MANIPULATORS_API unsigned char CheckOperatorInterrupt(int);
