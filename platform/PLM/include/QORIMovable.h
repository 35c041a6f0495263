// Something that can be placed: an instance answers it, and so does a
// product occurrence, whose absolute position is the composition of the
// positions of the instances from its root occurrence down (a root occurrence
// stands at the identity).
#pragma once

#include "QORBaseUnknown.h"
#include "QORMathTransformation.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIMovable;

class QOR_PLM_API QORIMovable : public QORBaseUnknown {
 public:
  // An instance: sets its position relative to its owner. An occurrence:
  // moves its instance so that the occurrence stands at position; E_FAIL for
  // a root occurrence or one cut from its root, or when its father's position
  // cannot be inverted. Otherwise the instance's codes
  // (QORIPLMNavInstance::SetPosition).
  virtual HRESULT SetAbsPosition(const QORMathTransformation& position) = 0;

  // Its absolute position. E_FAIL (position untouched) when it cannot be
  // computed; E_NOTIMPL where it is not built (instances).
  virtual HRESULT GetAbsPosition(QORMathTransformation& /*position*/) { return E_NOTIMPL; }
  // Its position in the frame of context: context's absolute position
  // inverted, then its own. composed must be true (positions composed from
  // the roots, the only form built). failed is 0 on success; 1, with the
  // identity returned, when context is null, either absolute position cannot
  // be computed, context's cannot be inverted, or the form is not built.
  virtual QORMathTransformation GetPosition(QORIMovable* /*context*/, int& failed, bool /*composed*/) {
    failed = 1;
    return QORMathTransformation();
  }

 protected:
  ~QORIMovable() override = default;
};

QOR_DECLARE_VAR(QORIMovable);
