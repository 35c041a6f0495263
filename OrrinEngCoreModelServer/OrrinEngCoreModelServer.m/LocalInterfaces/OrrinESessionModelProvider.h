// The session model provider of engineering models (a code extension of the
// late type "PCCMemZorpReference"): the root occurrence of the model the
// reference heads, its path, and the preparation of its visualization.
#pragma once

#include "OrrinISessionModelProvider.h"

class OrrinESessionModelProvider : public OrrinISessionModelProvider {
 public:
  OrrinESessionModelProvider() = default;

  // OrrinEngCoreModelHelper::GetRootOccurrence of the reference.
  HRESULT GetRootOccurrence(QORIPLMNavOccurrence*& rootOccurrence) override;
  // The path of the root occurrence; without one, the search's code and
  // rootContextPath left unset.
  HRESULT GetRootContextPath(QORPathElement*& rootContextPath) override;
  // Hands the root occurrence's visualization father to the session's
  // collection and updates it: the update's code; the search's code when
  // there is no root occurrence or no father.
  HRESULT PrepareRootVisualization() override;

 protected:
  ~OrrinESessionModelProvider() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
