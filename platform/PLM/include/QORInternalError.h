// An error that a program raises about its own state rather than about the
// data it was given: a message id and catalog, at the level of an error
// (kLevel), with no message text of its own.
#pragma once

#include "QORError.h"

class QORInternalError : public QORError {
 public:
  static constexpr int kLevel = 2;
  // Reference count starts at 1, owned by the creator.
  QORInternalError(const QORString& msgId, const QORString& msgCatalog)
      : QORError(kLevel, msgCatalog, msgId, QORUnicodeString()) {}

 protected:
  ~QORInternalError() override = default;
};
