// The unwrapper's trace channel "VisUnwrap": printed only in a development
// build of the platform and when the channel is active.
#pragma once

#include "QORTrace.h"

namespace qorunwrap {

QORTrace& UnwrapperTrace();
QORTrace& GeneratorTrace();

}  // namespace qorunwrap

#define QOR_VIS_UNWRAP_TRACE(channel, ...)                      \
  do {                                                          \
    if (QORDevelopmentStage()) (channel).TraPrint(__VA_ARGS__); \
  } while (0)
