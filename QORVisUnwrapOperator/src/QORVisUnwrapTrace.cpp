#include "QORVisUnwrapTrace.h"

namespace qorunwrap {

QORTrace& UnwrapperTrace() {
  static QORTrace trace("VisUnwrap", "VisUnwrap module traces", "STDERR", 1024);
  return trace;
}

QORTrace& GeneratorTrace() {
  static QORTrace trace("VisUnwrap", "Traces for module VisUnwrap", "STDERR", 1024);
  return trace;
}

}  // namespace qorunwrap
