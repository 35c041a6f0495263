// Root occurrences of loaded references, and the way back from an id path to
// the occurrences it designates.
//
// The session's space knows every root occurrence that is still held by
// someone (it holds none itself): GetRootOccList finds them, CreateAndUnfold
// makes a new one.
#pragma once

#include <cstddef>
#include <vector>

#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORPLMExport.h"
#include "QORPathElement.h"
#include "QORString.h"

// One occurrence stands for each path of a structure, and a valid store can
// hold exponentially many paths (each level holding two instances of the
// next): at most this many occurrences and representation occurrences exist
// at once in the host. Whatever would make more (unfolding a tree, listing or
// finding children) is refused with QOR_E_PLM_TOO_MANY_OCCURRENCES and
// makes none of the children it was making. Far above the largest models
// shown (60,000 instances, a chain 14,000 levels deep).
inline constexpr size_t kQORPLMMaxOccurrences = 2'000'000;
inline constexpr HRESULT QOR_E_PLM_TOO_MANY_OCCURRENCES = static_cast<HRESULT>(0x80040E01);
// The limit in force: kQORPLMMaxOccurrences unless a test lowered it
// (QORPLMStructureTestHooks::SetMaxOccurrences).
QOR_PLM_API size_t QORPLMMaxOccurrences();

class QOR_PLM_API QORRootOccurrenceMgr {
 public:
  // Appends the root occurrences of reference that exist, oldest first.
  // mode is accepted for the callers' sake (they pass 1) and not consulted.
  // S_OK (also when there is none); E_FAIL for a null reference.
  static HRESULT GetRootOccList(QORIPLMNavReference* reference, int mode,
                                std::vector<QORIPLMNavOccurrence_var>& rootOccurrences);

  // Makes a new root occurrence of a loaded reference and unfolds its whole
  // occurrence tree (reference for the caller). reserved must be null.
  // E_FAIL (root null) for a null or removed reference or when there is no
  // session; E_INVALIDARG when reserved is not null;
  // QOR_E_PLM_TOO_MANY_OCCURRENCES (root null, nothing made kept) past
  // QORPLMMaxOccurrences().
  static HRESULT CreateAndUnfold(QORIPLMNavReference* reference, QORIPLMNavOccurrence*& root,
                                 void* reserved = nullptr);

  // The path that an id path designates: the first id is a loaded reference's
  // physical id and gives its first existing root occurrence (a new one when
  // none exists); each further id is the object id of a child occurrence or
  // representation occurrence of the element before it. A one-id path of a
  // loaded component that is not a reference gives that component alone.
  // S_OK and a new path (reference for the caller); E_INVALIDARG for an empty
  // id path; E_FAIL (path null) when an id designates nothing loaded there.
  // This is the selection objects' path resolver (registered when the
  // library loads).
  static HRESULT ResolveIdPath(const std::vector<QORUnicodeString>& idPath, QORPathElement*& path);

 private:
  QORRootOccurrenceMgr() = delete;
};
