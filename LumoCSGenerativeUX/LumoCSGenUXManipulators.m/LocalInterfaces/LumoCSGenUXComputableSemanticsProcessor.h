// Base of every processor: computes the value of one computable semantics
// object against one feature, for one build. Kinds cache each value through
// a non-virtual getter that computes only while nothing is cached and never
// caches a failure; what a variable's value gives its readers is computed
// once, in the order of the variables' dependencies (Settled).
#pragma once

#include <memory>

#include "LumoCSGenUXBaseSemanticsObject.h"
#include "QORGeoFactory.h"
#include "QORIFeatureObject.h"

class LumoCSGenUXSemanticsProcessorManager;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXComputableSemanticsProcessor : public QORBaseUnknown {
 public:
  // Whether each getter that a variable's reader asks of this processor
  // answers, exactly, with the same getter of the processor of the variable
  // that its object names (mode 2 of a class whose getters all do so).
  // False by default.
  virtual bool ForwardsToVariable() const;

  // Both S_OK.
  virtual HRESULT SetFeature(const QORISpecObject_var& feature);
  // Holds one reference on object (released with the processor).
  virtual HRESULT SetSemanticsObject(LumoCSGenUXComputableSemanticsObject* object);

  // The feature's geometric factory (out reset first); E_FAIL when the
  // feature, its container or the part container is missing.
  HRESULT GetGeoFactory(QORGeoFactory_var& factory) const;

 protected:
  LumoCSGenUXComputableSemanticsProcessor();
  ~LumoCSGenUXComputableSemanticsProcessor() override;

  const QORISpecObject_var& Feature() const { return feature_; }
  LumoCSGenUXComputableSemanticsObject* Object() const { return object_; }

  // The cached value, computed by compute(T&) the first time it succeeds;
  // a failure is not cached.
  template <class T, class Compute>
  static HRESULT GetCached(std::unique_ptr<T>& cache, T& value, Compute&& compute) {
    if (!cache) {
      T computed{};
      if (FAILED(compute(computed))) return E_FAIL;
      cache = std::make_unique<T>(computed);
    }
    value = *cache;
    return S_OK;
  }

  // Computes, in a processor of a variable's value, each value that its
  // kind's readers of a variable ask of it (GetVariableProcessor's callers
  // forward a getter to the same getter of the variable's processor), so
  // that it is at hand when asked. Called once per build, by
  // GetVariableProcessor, after every variable value that this one depends
  // on went through it. The base computes nothing.
  virtual void ComputeForVariableReaders(LumoCSGenUXSemanticsProcessorManager& manager);
  // Whether ComputeForVariableReaders ran: a value that it could not compute
  // then fails at once, with no second attempt in this build (it would only
  // fail again, each of its dependencies having given its final answer).
  bool Settled() const { return settled_; }

  // Marks a computation in progress, so that a value defined through itself
  // (a variable naming itself) fails instead of recursing without end.
  class Busy {
   public:
    explicit Busy(LumoCSGenUXComputableSemanticsProcessor& processor)
        : processor_(processor), entered_(!processor.busy_) {
      processor_.busy_ = true;
    }
    ~Busy() {
      if (entered_) processor_.busy_ = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    // False when the processor was already computing.
    bool Entered() const { return entered_; }

   private:
    LumoCSGenUXComputableSemanticsProcessor& processor_;
    bool entered_;
  };

 private:
  QORISpecObject_var feature_;
  LumoCSGenUXComputableSemanticsObject* object_ = nullptr;
  bool busy_ = false;
  // ComputeForVariableReaders ran; is running.
  bool settled_ = false;
  bool settling_ = false;
  // Where the run of forwarding links from this one ends; null until found.
  LumoCSGenUXComputableSemanticsProcessor* forwardsTo_ = nullptr;
  friend class LumoCSGenUXStructureSemanticsProcessor;
};

// Base of the literal and geometry processors: resolves the usual modes.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXStructureSemanticsProcessor
    : public LumoCSGenUXComputableSemanticsProcessor {
 protected:
  LumoCSGenUXStructureSemanticsProcessor();
  ~LumoCSGenUXStructureSemanticsProcessor() override;

  // Mode 2: the processor of the root variable the object names (borrowed
  // from manager); E_FAIL when any link is missing, when it is not a T, and
  // when the variable is defined through itself (directly or through other
  // variables), so that no getter of any kind follows a cycle. Every kind
  // resolves its variables here.
  //
  // The processor given has computed what a reader of a variable asks of
  // it (ComputeForVariableReaders), after every variable value it depends
  // on did, in that order: so the getter the caller asks of it answers from
  // what it keeps, and a chain of variables of any length (each value
  // derived from the one before, whatever the kinds) is worked through in a
  // loop, each link once, never one nested call per link.
  template <class T>
  HRESULT GetVariableProcessor(LumoCSGenUXSemanticsProcessorManager& manager, T*& processor) const {
    LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
    if (FAILED(FindVariableProcessor(manager, found))) return E_FAIL;
    // The links skipped are of found's own class: found being a T, so are
    // they, as each of them would have checked.
    if (!dynamic_cast<T*>(found) || FAILED(SkipForwardingLinks(manager, found))) return E_FAIL;
    SettleInDependencyOrder(manager, found);
    processor = dynamic_cast<T*>(found);
    return processor ? S_OK : E_FAIL;
  }
  // The processor of the object's single child under key (borrowed).
  template <class T>
  HRESULT GetChildProcessor(LumoCSGenUXSemanticsProcessorManager& manager, const QORUnicodeString& key,
                            T*& processor) const {
    LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
    if (FAILED(FindChildProcessor(manager, key, found))) return E_FAIL;
    processor = dynamic_cast<T*>(found);
    return processor ? S_OK : E_FAIL;
  }

 private:
  HRESULT FindVariableProcessor(LumoCSGenUXSemanticsProcessorManager& manager,
                                LumoCSGenUXComputableSemanticsProcessor*& processor) const;
  // Replaces processor, while it only forwards to the variable it names and
  // is of the class of the first, by the processor it forwards to: in a loop,
  // so that a long chain of variables (v2 = v1, v1 = v0, ...) is not one
  // nested call per link. Each link remembers where its run ends, so that
  // every link is followed once per build.
  HRESULT SkipForwardingLinks(LumoCSGenUXSemanticsProcessorManager& manager,
                              LumoCSGenUXComputableSemanticsProcessor*& processor) const;
  // Runs ComputeForVariableReaders of processor (a variable value's) unless
  // it ran, and before it that of every variable value that it depends on
  // (those its subtree names, and theirs, skipping the values defined
  // through themselves), each after those it depends on: a walk in depth
  // with a stack of its own, so that its depth costs no call.
  void SettleInDependencyOrder(LumoCSGenUXSemanticsProcessorManager& manager,
                               LumoCSGenUXComputableSemanticsProcessor* processor) const;
  HRESULT FindChildProcessor(LumoCSGenUXSemanticsProcessorManager& manager, const QORUnicodeString& key,
                             LumoCSGenUXComputableSemanticsProcessor*& processor) const;
};

// Base of the boolean, number, vector and matrix processors.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXLiteralSemanticsProcessor
    : public LumoCSGenUXStructureSemanticsProcessor {
 public:
  // Mode 2 of the boolean, number, vector and matrix classes themselves.
  bool ForwardsToVariable() const override;

 protected:
  LumoCSGenUXLiteralSemanticsProcessor();
  ~LumoCSGenUXLiteralSemanticsProcessor() override;
};
