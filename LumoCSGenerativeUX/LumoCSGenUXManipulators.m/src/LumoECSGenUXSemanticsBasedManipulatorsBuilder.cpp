#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"

#include <chrono>
#include <ctime>

#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "QORDvrTransaction.h"
#include "QORIFeatureObject.h"
#include "QORIMmiPrtContainer.h"
#include "QORIPrtContainer.h"

namespace {

// A build's operators may run this long before they are stopped.
constexpr double kOperatorTimeLimitSeconds = 2.0;

// The transaction asks a function without arguments.
bool InterruptRequested() { return CheckOperatorInterrupt(0) != 0; }

// The geometric factory of the feature's part; null when any link is missing.
QORGeoFactory_var FeatureFactory(const QORISpecObject_var& feature) {
  if (!feature) return nullptr;
  const QORBaseUnknown_var container = feature->GetFeatContainer();
  if (!container) return nullptr;
  const QORIPrtContainer_var part(container.get());
  if (!part) return nullptr;
  const QORIMmiPrtContainer_var geometric(part.get());
  return geometric ? geometric->GetGeometricContainer() : nullptr;
}

// Frees every manipulator left in the list.
void DeleteAll(std::vector<LumoCSGenUXBaseManipulator*>& manipulators) {
  for (LumoCSGenUXBaseManipulator*& manipulator : manipulators) {
    delete manipulator;
    manipulator = nullptr;
  }
}

}  // namespace

long LumoECSGenUXSemanticsBasedManipulatorsBuilder::_DvrOperatorStartTime = 0;

namespace {
LumoECSGenUXSemanticsBasedManipulatorsBuilder::DvrOperatorClock replacedClock = nullptr;
}  // namespace

void LumoECSGenUXSemanticsBasedManipulatorsBuilder::SetDvrOperatorClock(DvrOperatorClock clock) {
  replacedClock = clock;
}

long LumoECSGenUXSemanticsBasedManipulatorsBuilder::GetDvrOperatorClock() {
  if (replacedClock) return replacedClock();
#ifdef CLOCK_MONOTONIC_COARSE
  // The modeler asks at every break poll of its operators: the coarse clock
  // is read without entering the kernel, and a few milliseconds of
  // resolution are plenty for a limit of seconds.
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
    return static_cast<long>(now.tv_sec) * 1000L + static_cast<long>(now.tv_nsec / 1000000L);
#endif
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

unsigned char CheckOperatorInterrupt(int) {
  // Elapsed time, in milliseconds: the time the user waits, whatever the
  // process spends of its processor meanwhile.
  const double elapsed =
      (static_cast<double>(LumoECSGenUXSemanticsBasedManipulatorsBuilder::GetDvrOperatorClock()) -
       static_cast<double>(LumoECSGenUXSemanticsBasedManipulatorsBuilder::_DvrOperatorStartTime)) /
      1000.0;
  return elapsed >= kOperatorTimeLimitSeconds ? 1 : 0;
}

LumoECSGenUXSemanticsBasedManipulatorsBuilder::LumoECSGenUXSemanticsBasedManipulatorsBuilder() = default;

LumoECSGenUXSemanticsBasedManipulatorsBuilder::~LumoECSGenUXSemanticsBasedManipulatorsBuilder() {
  EndDvrTransactionForInterrupt();
}

long LumoECSGenUXSemanticsBasedManipulatorsBuilder::GetDvrOperatorStartTime() {
  return _DvrOperatorStartTime;
}

HRESULT LumoECSGenUXSemanticsBasedManipulatorsBuilder::StartDvrTransactionForInterrupt(
    QORGeoFactory_var& factory) {
  // An operator-run transaction opened by a caller stays in charge of the
  // interrupts: its limit, not ours.
  if (QORDvrTransaction::_UsedTransactions != 0 &&
      (QORDvrTransaction::_AllKindOfTransactions & QORDvrTransaction::kOperatorRunKind) != 0 &&
      QORDvrTransaction::TrueSearch(QORDvrTransaction::kOperatorRunKind, false))
    return S_OK;
  if (!factory) return S_OK;
  EndDvrTransactionForInterrupt();
  runningTransaction_ = QORDvrOperatorRunTransaction::Create(factory.get());
  if (!runningTransaction_) return S_OK;
  _DvrOperatorStartTime = GetDvrOperatorClock();
  runningTransaction_->SetInterruptFunction(&InterruptRequested);
  return S_OK;
}

HRESULT LumoECSGenUXSemanticsBasedManipulatorsBuilder::EndDvrTransactionForInterrupt() {
  delete runningTransaction_;
  runningTransaction_ = nullptr;
  return S_OK;
}

HRESULT LumoECSGenUXSemanticsBasedManipulatorsBuilder::Build(
    std::vector<QORUnicodeString> desiredDataNames, std::vector<LumoCSGenUXBaseManipulator*>& manipulators) {
  const std::vector<QORUnicodeString> names = std::move(desiredDataNames);
  const LumoICSGenUXFeatureAccessor_var accessor(this);
  if (!accessor) return E_FAIL;
  LumoCSGenUXRootSemanticsObject* root = nullptr;
  if (FAILED(accessor->GetSemanticsRoot(root, -1)) || !root) return E_FAIL;
  QORUnicodeString type;
  if (FAILED(root->GetType(type)) || type != LumoCSGenUXSemanticsObjectsTypes::ROOT) return E_FAIL;

  const QORISpecObject_var feature(this);
  LumoCSGenUXSemanticsProcessorManager manager(feature);
  QORGeoFactory_var factory = FeatureFactory(feature);
  if (!factory) return E_FAIL;

  StartDvrTransactionForInterrupt(factory);
  // Closed on every way out, an exception of a kind's code too: a
  // transaction left open would stop the caller's own operators.
  struct CloseTransaction {
    LumoECSGenUXSemanticsBasedManipulatorsBuilder& builder;
    ~CloseTransaction() { builder.EndDvrTransactionForInterrupt(); }
  } close{*this};
  return root->BuildManipulators(manager, names, manipulators);
}

HRESULT LumoECSGenUXSemanticsBasedManipulatorsBuilder::Build(
    std::vector<QORUnicodeString> desiredDataNames,
    std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>>& results) {
  std::vector<LumoCSGenUXBaseManipulator*> built;
  const HRESULT hr = Build(std::move(desiredDataNames), built);
  for (LumoCSGenUXBaseManipulator*& manipulator : built) {
    if (!manipulator) continue;
    std::shared_ptr<LumoCSGenUXBaseSemanticsResults> result = manipulator->GetResults();
    if (!result) {
      results.push_back(nullptr);
      continue;
    }
    // A result may point into what its manipulator holds (a point-on-support
    // result into its support path): the manipulator lives as long as the
    // result does.
    struct Holder {
      std::shared_ptr<LumoCSGenUXBaseSemanticsResults> result;
      std::unique_ptr<LumoCSGenUXBaseManipulator> manipulator;
    };
    auto holder = std::make_shared<Holder>();
    holder->manipulator.reset(manipulator);
    manipulator = nullptr;
    holder->result = std::move(result);
    LumoCSGenUXBaseSemanticsResults* shown = holder->result.get();
    results.push_back(std::shared_ptr<LumoCSGenUXBaseSemanticsResults>(std::move(holder), shown));
  }
  DeleteAll(built);
  return hr;
}

HRESULT LumoECSGenUXSemanticsBasedManipulatorsBuilder::SerializeAll(
    std::vector<QORUnicodeString> desiredDataNames, Ovn::Parameters& parameters,
    std::vector<JSON::JOStream>& outputs) {
  std::vector<LumoCSGenUXBaseManipulator*> built;
  const HRESULT hr = Build(std::move(desiredDataNames), built);
  for (LumoCSGenUXBaseManipulator*& manipulator : built) {
    if (!manipulator) continue;
    JSON::JOStream stream;
    manipulator->Serialize(parameters, stream);
    outputs.push_back(stream);
    delete manipulator;
    manipulator = nullptr;
  }
  return hr;
}
