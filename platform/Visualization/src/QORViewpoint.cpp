#include "QORViewpoint.h"

const IID IID_QORViewpoint = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x02}};

QORViewpoint::~QORViewpoint() = default;

void* QORViewpoint::QueryOwnInterface(const IID& iid) {
  return iid == IID_QORViewpoint ? this : QORBaseUnknown::QueryOwnInterface(iid);
}

QOR3DViewpoint::QOR3DViewpoint(bool main) : main_(main) {}
QOR3DViewpoint::~QOR3DViewpoint() = default;

void QOR3DViewpoint::StartModification() { modifying_ = true; }

void QOR3DViewpoint::EndModification(int notify) {
  modifying_ = false;
  if (notify) ++modifications_;
}

QOR2DViewpoint::~QOR2DViewpoint() = default;
