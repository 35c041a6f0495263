// Orders of the children of a product, computed from what the children
// carry. Each fills positions with one 1-based entry per child, in the order
// of children: the place the child takes in the new order. Children of equal
// value keep their current relative order.
//
// mode is "ascending" or "descending". A string attribute is a knowledge
// attribute holding text (a string, or an enumeration's value name); one
// without a value counts as empty. A date attribute is "C_created" or
// "C_modified", the times the store recorded. onReference reads the
// attribute of what each child instantiates instead of the child's own.
//
// Failures leave positions untouched: E_INVALIDARG for another mode, another
// date attribute or a null child; QOR_PLM_E_NOT_FOUND when a child's type
// has no such attribute; E_FAIL for a child that is not a component of this
// access; E_OUTOFMEMORY.
#pragma once

#include <cstdint>
#include <vector>

#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMExport.h"
#include "QORString.h"

class QOR_PLM_API QORLPReorderServices {
 public:
  static HRESULT ReorderByStringAttribute(const QORListPtrQORIPLMComponent& children,
                                          const QORUnicodeString& attribute, const QORUnicodeString& mode,
                                          std::vector<int32_t>& positions, bool onReference);
  static HRESULT ReorderByDateAttribute(const QORListPtrQORIPLMComponent& children,
                                        const QORUnicodeString& attribute, const QORUnicodeString& mode,
                                        std::vector<int32_t>& positions, bool onReference);
  // By display name.
  static HRESULT ReorderByDisplayName(const QORListPtrQORIPLMComponent& children,
                                      const QORUnicodeString& mode, std::vector<int32_t>& positions);

 private:
  QORLPReorderServices() = delete;
};
