// Base of every semantics object: a node of the tree that a feature's
// semantics JSON parses into. It carries the kind's type name, a subtype, the
// mode that tells where its value comes from, and its named children (single
// ones and lists). It builds the manipulators of its subtree.
//
// Modes: 0 unset, 1 input, 2 variable, 3 value and default, 4 own
// parameters, 5 operation, 6 value in place; kinds may use 7 and above.
// Every operation returns S_OK or E_FAIL unless said otherwise.
#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "JSONKeyHash.h"
#include "LumoCSGenUXManipulatorsExport.h"
#include "QORBaseUnknown.h"
#include "QORString.h"

namespace JSON {
class JIStream;
}
class LumoCSGenUXBaseManipulator;
class LumoCSGenUXSemanticsParser;
class LumoCSGenUXSemanticsProcessorManager;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXBaseSemanticsObject : public QORBaseUnknown {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString SUB_TYPE;
  };
  static const Keys Vocabulary;

  // Reads the object's keys through the parser's readers.
  virtual HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) = 0;
  // Appends the names of the feature inputs the object depends on, each
  // one that names does not hold yet, once; the base collects those of the
  // children. Time linear in the names, however many distinct ones.
  virtual HRESULT GetRelatedInputs(std::vector<QORUnicodeString>& names) const;

  // E_FAIL (out untouched) for an empty type, subtype 0 or mode 0.
  HRESULT GetType(QORUnicodeString& type) const;
  HRESULT GetSubType(int& subType) const;
  HRESULT GetMode(int& mode) const;
  // Whether key is in either map, even with a null child.
  bool AttributeExists(const QORUnicodeString& key) const;
  // "subType" as a string, only while the subtype is 0 and the stream has it.
  HRESULT ParseSubTypeName(const JSON::JIStream& stream, QORUnicodeString& name);

  // Builds the manipulators of the children (single ones by key, then lists
  // by key and index) and then the object's own, appending them to out (the
  // caller owns them). E_FAIL when any contribution failed; the others are
  // appended all the same. The desired names are the build's one list,
  // shared by every object of the tree: a copy per object cost the number
  // of objects times the number of names.
  HRESULT BuildManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                            const std::vector<QORUnicodeString>& names,
                            std::vector<LumoCSGenUXBaseManipulator*>& out);

  // The child stored under key (borrowed, may be null); E_FAIL when absent.
  HRESULT GetSingleAttribute(const QORUnicodeString& key, LumoCSGenUXBaseSemanticsObject*& child) const;
  // Appends the children stored under key (borrowed); E_FAIL when absent.
  HRESULT GetListAttribute(const QORUnicodeString& key,
                           std::vector<LumoCSGenUXBaseSemanticsObject*>& children) const;
  // Appends every non-null child (borrowed): the single ones by key, then
  // the lists by key and index.
  void GetChildren(std::vector<LumoCSGenUXBaseSemanticsObject*>& children) const;
  // Stores child under key, adopting the caller's reference; E_FAIL (nothing
  // adopted) when key is already in either map.
  HRESULT AddSingleAttribute(const QORUnicodeString& key, LumoCSGenUXBaseSemanticsObject* child);
  // Stores the list under key, adopting one reference per non-null child;
  // E_FAIL (nothing adopted) when key is already in either map.
  HRESULT AddListAttribute(const QORUnicodeString& key,
                           const std::vector<LumoCSGenUXBaseSemanticsObject*>& children);

 protected:
  LumoCSGenUXBaseSemanticsObject(QORUnicodeString type, int subType);
  ~LumoCSGenUXBaseSemanticsObject() override;

  // The object's own manipulators, appended to out after those of its
  // subtree; names is the build's list (borrowed). The base places none and
  // fails.
  virtual HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                            const std::vector<QORUnicodeString>& names,
                                            std::vector<LumoCSGenUXBaseManipulator*>& out);

  HRESULT SetType(const QORUnicodeString& type);
  HRESULT SetSubType(int subType);
  HRESULT SetMode(int mode);
  // Appends the names of the inputs of the subtree, repeats and all (the
  // public GetRelatedInputs drops them once, at the end: one search per
  // name appended would cost the square of their number). The base
  // collects those of the children.
  virtual HRESULT CollectRelatedInputs(std::vector<QORUnicodeString>& names) const;
  // CollectRelatedInputs of every non-null child; E_FAIL when any failed,
  // all visited in any case.
  HRESULT GetAttributesRelatedInputs(std::vector<QORUnicodeString>& names) const;

 private:
  QORUnicodeString type_;
  int subType_ = 0;
  int mode_ = 0;
  std::map<QORUnicodeString, LumoCSGenUXBaseSemanticsObject*> single_;
  std::map<QORUnicodeString, std::vector<LumoCSGenUXBaseSemanticsObject*>> lists_;
};

// Base of the objects whose value a processor computes.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXComputableSemanticsObject
    : public LumoCSGenUXBaseSemanticsObject {
 protected:
  using LumoCSGenUXBaseSemanticsObject::LumoCSGenUXBaseSemanticsObject;
  ~LumoCSGenUXComputableSemanticsObject() override = default;
};

// Appends to names each of added that neither names nor an earlier one of
// added holds, in added's order. Time linear in both lists.
LUMO_GENUX_MANIPULATORS_API void LumoCSGenUXAppendUnique(std::vector<QORUnicodeString>& names,
                                                         const std::vector<QORUnicodeString>& added);
// Removes from names every entry at or after kept that an earlier entry
// repeats, keeping the order of the others. Time linear in names.
LUMO_GENUX_MANIPULATORS_API void LumoCSGenUXDropRepeats(std::vector<QORUnicodeString>& names, size_t kept);

// Appends names to a list, each once, over many calls: the list is indexed
// once, so each name costs the same however long the list grows. While it
// lives, the list changes only through it.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXNameAppender {
 public:
  explicit LumoCSGenUXNameAppender(std::vector<QORUnicodeString>& names);
  // Whether the list holds name.
  bool Holds(const QORUnicodeString& name) const;
  // Appends name unless the list holds it; true when appended.
  bool Append(const QORUnicodeString& name);

 private:
  std::vector<QORUnicodeString>& names_;
  std::unordered_set<std::string, JSON::KeyHash, JSON::KeyEqual> index_;
};
