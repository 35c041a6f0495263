// Applies a new order to the children of a product (a reference, or the
// reference an occurrence shows). positions holds one 1-based entry per live
// child of the kind (PLMIReorderInSession), in their current order: the place
// the child takes. They must be a permutation of 1..n.
#pragma once

#include <cstdint>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORLPReorderEngine {
 public:
  // Reorders the children in the session: listings and occurrences (once
  // synchronised) follow the new order; nothing is stored. S_OK;
  // E_INVALIDARG for another kind, a product that is no reference or
  // occurrence of this access, or positions that are not a permutation of
  // the children; E_FAIL for a removed product. Nothing changes on failure.
  static HRESULT ReorderEngine(const QORBaseUnknown_var& owner, const std::vector<int32_t>& positions,
                               int kind);
  // Makes the order persistent: each child's stored sibling order becomes its
  // position, and each child whose order changes becomes Modified (the next
  // save stores it). children are the owner's live children of one kind in
  // their order before the reorder; reserved holds one 0 per child; flag is
  // 1. S_OK; E_INVALIDARG for a product that is no reference or occurrence of
  // this access, children that are not all its own, lengths that differ,
  // positions that are not a permutation, a reserved value other than 0 or
  // another flag; E_FAIL for a removed product. Nothing changes on failure.
  static HRESULT PersistOrder(const QORBaseUnknown_var& owner, const QORListPtrQORIPLMComponent& children,
                              const std::vector<int32_t>& positions, const std::vector<int32_t>& reserved,
                              int flag);

 private:
  QORLPReorderEngine() = delete;
};
