#include "QORPGMTopTools.h"

#include "QORIBodyTopology.h"

namespace {
bool IsKind(QORBaseUnknown* body, QORIBodyTopology::Kind kind) {
  QORIBodyTopology_var topology(body);
  return topology && topology->GetTopologyKind() == kind;
}
}  // namespace

bool QORPGMTopTools::IsExactTopology(QORBaseUnknown* body) {
  return IsKind(body, QORIBodyTopology::Kind::Exact);
}

bool QORPGMTopTools::IsPolyhedralTopology(QORBaseUnknown* body) {
  return IsKind(body, QORIBodyTopology::Kind::Polyhedral);
}
