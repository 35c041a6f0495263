// Modeler errors and the error-compatibility context. The modeler reports a
// failure inside an operator or an evaluation by throwing QORModelerError;
// code that must go on runs those calls through DvrTkCompatCtx::Run, which
// catches the modeler's errors (and only them) and reports that one was
// raised.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "QORGeometryExport.h"

class QOR_GEOMETRY_API QORModelerError : public std::runtime_error {
 public:
  explicit QORModelerError(const std::string& what) : std::runtime_error(what) {}
};

class DvrTkCompatCtx {
 public:
  // Runs work; false when it raised a modeler error (discarded), true when
  // it ended normally. Any other exception passes through.
  template <class Work>
  static bool Run(Work&& work) {
    try {
      std::forward<Work>(work)();
      return true;
    } catch (const QORModelerError&) {
      return false;
    }
  }

 private:
  DvrTkCompatCtx() = delete;
};
