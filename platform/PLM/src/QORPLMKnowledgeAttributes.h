// The knowledge object of a PLM component: a code extension of the
// components' late types that writes through the component's attributes.
#pragma once

#include "QORICkeObject.h"

class QORPLMCkeObject final : public QORICkeObject {
 public:
  QORPLMCkeObject() = default;
  HRESULT SetValue(const QORString& attribute, const QORPLMValue& value) override;

 protected:
  ~QORPLMCkeObject() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
