// Turns a feature's semantics JSON into a tree of semantics objects under a
// root, and keeps the variables declared so far so that a value can refer
// only to a variable declared before it. One parser per document.
//
// The attribute readers are what the semantics objects' own Parse calls to
// read their keys; each creates the children and stores them in the object.
// Results: S_OK, S_FALSE (ParseObjects: no candidate key, or no class for
// it) and E_FAIL.
//
// Each JSON object of the document is parsed at most once per class: the
// parser knows which object of the document a stream being parsed stands
// for (its node), and keeps the outcome of every fresh object's parse (the
// result and the object as the parse left it) under the node, the class and
// the number of variables declared so far. A second request for the same
// object, class and variables gets that outcome again instead of a second
// parse of the whole subtree, which is what the same parse would give. So
// the work grows with the size of the document, not with the number of ways
// in which its kinds try its keys.
#pragma once

#include <cstdint>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "JSONKeyHash.h"
#include "LumoCSGenUXManipulatorsExport.h"
#include "QORString.h"
#include "QORTypes.h"

namespace JSON {
class JIStream;
}
class LumoCSGenUXBaseSemanticsObject;
class LumoCSGenUXCurveSemanticsObject;
class LumoCSGenUXSurfaceSemanticsObject;
class LumoCSGenUXGeometrySemanticsObject;
class LumoCSGenUXOperationSemanticsObject;
class LumoCSGenUXRootSemanticsObject;
class LumoCSGenUXStructureSemanticsObject;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSemanticsParser {
 public:
  LumoCSGenUXSemanticsParser();
  virtual ~LumoCSGenUXSemanticsParser();

  // A root holding operatorName, parsed from stream. On success root gets it
  // with one reference for the caller; on failure root is untouched.
  HRESULT Parse(const QORUnicodeString& operatorName, const JSON::JIStream& stream,
                LumoCSGenUXRootSemanticsObject*& root);

  // E_FAIL when name is declared already.
  HRESULT AddExistingVariableKey(const QORUnicodeString& name);
  // S_OK when names are the declared names, in order.
  HRESULT CheckExistingVariablesAreParsed(const std::vector<QORUnicodeString>& names);
  bool IsVariableParsed(const QORUnicodeString& name) const;

  // An operation of one of types, chosen by which type key the stream
  // holds; out gets the object (one reference) only on S_OK.
  HRESULT ParseSpecificOperation(const JSON::JIStream& stream, std::vector<QORUnicodeString> types,
                                 LumoCSGenUXOperationSemanticsObject*& out);

  // A curve of the kind whose key the stream holds ("polyline", "spline",
  // "isoCurve", "line", "circle", "polygon", "spiral", "conic", "parabola",
  // "ellipse", "hyperbola", in this order). out gets the object (one
  // reference) only on S_OK; S_FALSE when no key is there or its kind has
  // no class.
  HRESULT ParseSpecificCurve(const JSON::JIStream& stream, LumoCSGenUXCurveSemanticsObject*& out);
  // A surface of the kind whose key the stream holds ("sweep", "offset"),
  // as ParseSpecificCurve.
  HRESULT ParseSpecificSurface(const JSON::JIStream& stream, LumoCSGenUXSurfaceSemanticsObject*& out);

  // A geometry of the kind whose key the stream holds: the general kinds,
  // then the curve kinds, then the surface kinds. out gets the object (one
  // reference) only on S_OK; otherwise the surface kinds' result.
  HRESULT ParseSpecificGeometry(const JSON::JIStream& stream, LumoCSGenUXGeometrySemanticsObject*& out);

  // Node of the document that stream stands for while it is parsed; 0 for a
  // stream the parser does not know (one the caller made itself).
  uint64_t NodeOf(const JSON::JIStream& stream) const;
  // The node of the object under key of node parent (the index-th object of
  // the array under key when index is given); 0 when parent is 0.
  static constexpr uint64_t kNoIndex = static_cast<uint64_t>(-1);
  uint64_t MemberNode(uint64_t parent, const QORUnicodeString& key, uint64_t index = kNoIndex);
  // The node of the first of count objects of the array under key of node
  // parent; the others follow it (0 when parent is 0).
  uint64_t ArrayNodes(uint64_t parent, const QORUnicodeString& key, uint64_t count);

  // While alive, stream stands for node (nothing when node is 0 or stream
  // stands for a node already).
  class NodeScope {
   public:
    NodeScope(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream, uint64_t node);
    ~NodeScope();
    NodeScope(const NodeScope&) = delete;
    NodeScope& operator=(const NodeScope&) = delete;

   private:
    LumoCSGenUXSemanticsParser& parser_;
    const JSON::JIStream* stream_ = nullptr;
  };

  // object, fresh from its constructor (one reference, the caller's), parses
  // stream: its Parse result. When the node of stream was parsed by an
  // object of the same class before (with the same variables declared),
  // object is released and replaced by that object (one reference for the
  // caller), as its parse left it, and its result is given again. Callers
  // must not change a parsed object afterwards, since it may be shared.
  HRESULT ParseFresh(const JSON::JIStream& stream, LumoCSGenUXBaseSemanticsObject*& object);
  // The same for the object under key of stream (read only when needed).
  HRESULT ParseFreshMember(const JSON::JIStream& stream, const QORUnicodeString& key,
                           LumoCSGenUXBaseSemanticsObject*& object);
  template <class T>
  HRESULT ParseFreshMember(const JSON::JIStream& stream, const QORUnicodeString& key, T*& object) {
    LumoCSGenUXBaseSemanticsObject* base = object;
    const HRESULT hr = ParseFreshMember(stream, key, base);
    // The object given back is of object's own class (the class is part of
    // what is remembered).
    object = static_cast<T*>(base);
    return hr;
  }

  // Readers used by the semantics objects. out must be null on entry and
  // gets one reference on success.
  HRESULT InstanciateAndParseSpecificStructure(const JSON::JIStream& stream, const QORUnicodeString& type,
                                               LumoCSGenUXStructureSemanticsObject*& out);
  HRESULT ParseObjects(const JSON::JIStream& stream, std::vector<QORUnicodeString> keys,
                       LumoCSGenUXBaseSemanticsObject*& out);

  // Single readers: S_OK without reading when object has key already;
  // E_FAIL when the stream lacks it or neither form parses.
  HRESULT ParseSingleBooleanAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                      LumoCSGenUXBaseSemanticsObject& object);
  HRESULT ParseSingleNumberAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object);
  HRESULT ParseSingleVectorAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object);
  HRESULT ParseSingleMatrixAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object);
  // A structure value of type; a value that does not parse is stored as a
  // null child with S_OK.
  HRESULT ParseSingleGeometryAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                       LumoCSGenUXBaseSemanticsObject& object, QORUnicodeString type);

  // Array readers: count gets the number of elements read.
  HRESULT ParseArrayBooleanAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayNumberAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                    LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayVectorAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                    LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayMatrixAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                    LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayGeometryAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                      LumoCSGenUXBaseSemanticsObject& object, QORUnicodeString type,
                                      uint64_t& count);

 private:
  template <class T>
  HRESULT ParseSingleLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                             LumoCSGenUXBaseSemanticsObject& object, const QORUnicodeString& type);
  HRESULT ParseArrayOfObjects(const JSON::JIStream& stream, const QORUnicodeString& key,
                              LumoCSGenUXBaseSemanticsObject& object, const QORUnicodeString& type,
                              bool literalKind, bool literalFallback, uint64_t& count);

  // What a fresh object's parse gave: its result and the object (one
  // reference held by the parser), for the object's class and the number of
  // variables declared then.
  struct Outcome {
    std::type_index kind;
    size_t declared;
    HRESULT result;
    LumoCSGenUXBaseSemanticsObject* object;
    size_t next;  // the node's next outcome, or kNone
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct MemberKey {
    uint64_t parent;
    std::string key;
    uint64_t index;
    bool operator==(const MemberKey&) const = default;
  };
  struct MemberHash {
    size_t operator()(const MemberKey& key) const;
  };
  const Outcome* FindOutcome(uint64_t node, const LumoCSGenUXBaseSemanticsObject& object) const;

  bool variablesConfirmed_ = false;
  std::vector<QORUnicodeString> declaredVariableKeys_;
  // The same names, to find one in constant time.
  std::unordered_set<std::string, JSON::KeyHash, JSON::KeyEqual> declaredVariableSet_;
  // The streams being parsed and their nodes, innermost last.
  std::vector<std::pair<const JSON::JIStream*, uint64_t>> nodes_;
  // Nodes by parent node, key and index.
  std::unordered_map<MemberKey, uint64_t, MemberHash> members_;
  uint64_t lastNode_ = 0;
  // The outcomes, and the first of each node's (few per node: one per
  // class that parsed it).
  std::vector<Outcome> outcomes_;
  std::vector<size_t> firstOutcome_;
};
