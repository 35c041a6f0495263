// Turns OpenCASCADE's failures, which do not derive from std::exception, into
// the modeler's own error.
#pragma once

#include <Standard_Failure.hxx>
#include <string>

#include "DvrTkCompatCtx.h"

template <class Work>
auto QORRunOCCT(const char* where, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const Standard_Failure& failure) {
    const char* text = failure.GetMessageString();
    throw QORModelerError(std::string(where) + ": " + (text && *text ? text : failure.DynamicType()->Name()));
  }
}

// Whether the innermost operator-run transaction asks to stop now.
bool QORDvrInterruptRequested();
// Raises a modeler error when it does: called before each operator runs.
void QORDvrCheckInterrupt(const char* where);

#include <Message_ProgressIndicator.hxx>

// Lets OpenCASCADE's interruptible algorithms ask the transaction.
class QORDvrProgress : public Message_ProgressIndicator {
 public:
  QORDvrProgress();
  Standard_Boolean UserBreak() override;
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;
};
