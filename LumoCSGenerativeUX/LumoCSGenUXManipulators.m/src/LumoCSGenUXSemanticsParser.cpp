/*
 * Builds the tree of semantics objects from JSON, choosing classes by type name and attaching
 * children to their parents as single or list attributes. So that one JSON node is not parsed
 * again for the same class, nodes get numbers and finished parses are kept as outcomes, failures
 * included. NodeScope ties a stream to its number while it is being parsed, and ParseFresh looks
 * up or records the outcome. An object taken from an outcome is shared, so values are set in place
 * only on objects that came from no outcome. Number 0 means no node, and such streams are parsed
 * without being recorded.
 */
#include "LumoCSGenUXSemanticsParser.h"

#include <algorithm>
#include <cmath>

#include "JSONStreams.h"
#include "LumoCSGenUXCurveSemanticsObject.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXOperationSemanticsObject.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "LumoCSGenUXSurfaceSemanticsObject.h"
#include "QORDictionary.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

namespace {

// Creates the semantics object class of type by name; null when the type
// has no registered class or it is no semantics object of class T.
template <class T>
T* CreateByType(const QORUnicodeString& type) {
  const QORUnicodeString className = Types::ClassName(type, "SemanticsObject");
  if (className.IsEmpty()) return nullptr;
  QORBaseUnknown* created = QORCreateExternalObject(className.ConvertToChar());
  T* object = dynamic_cast<T*>(created);
  // An object of the wrong class would leak if it were just dropped, so its reference is released.
  // On success the caller owns the reference.
  if (!object && created) created->Release();
  return object;
}

// The literal form of a single key, set in place on value.
// The member is looked up by its key alone: what the object's other members
// hold (mixed arrays, arrays of arrays, nulls) never matters. The stream's
// plain readers give an empty value for a member of another kind, which must
// not pass for false or 0.
HRESULT SetLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                   LumoCSGenUXBooleanSemanticsObject& value) {
  const char* member = key.ConvertToChar();
  // Checked before reading, so that a string or a number under this key is refused and does not
  // become false.
  if (!stream.IsBooleanValue(member)) return E_FAIL;
  return value.SetValueInPlace(stream.ReadBoolean(member));
}

HRESULT SetLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                   LumoCSGenUXNumberSemanticsObject& value) {
  // The number as it is, as an array of numbers is read: a fraction (a
  // ratio of 0.5) is neither cut nor refused.
  const char* member = key.ConvertToChar();
  if (!stream.IsNumberValue(member)) return E_FAIL;
  const double number = stream.ReadDouble(member);
  // NaN and infinities are refused before they can reach the value.
  if (!std::isfinite(number)) return E_FAIL;
  return value.SetValueInPlace(number);
}

HRESULT SetLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                   LumoCSGenUXVectorSemanticsObject& value) {
  // There is no test of the member's kind here; whether the list read is acceptable is left to
  // SetValueInPlace.
  return value.SetValueInPlace(stream.ReadDoubles(key.ConvertToChar()));
}

HRESULT SetLiteral(const JSON::JIStream&, const QORUnicodeString&, LumoCSGenUXMatrixSemanticsObject&) {
  return E_FAIL;  // a matrix has only the object form
}

// Gives up the references of a list that found no owner. Null entries occur, because elements that
// could not be created are kept as null.
void ReleaseAll(std::vector<LumoCSGenUXBaseSemanticsObject*>& children) {
  for (LumoCSGenUXBaseSemanticsObject* child : children)
    if (child) child->Release();
  children.clear();
}

}  // namespace

LumoCSGenUXSemanticsParser::LumoCSGenUXSemanticsParser() = default;

// Each recorded outcome holds a reference of its own, taken in ParseFresh; it is given back here.
LumoCSGenUXSemanticsParser::~LumoCSGenUXSemanticsParser() {
  for (Outcome& outcome : outcomes_)
    if (outcome.object) outcome.object->Release();
}

// Sets root only on success, and the reference then belongs to the caller. On failure root is left
// as it was.
HRESULT LumoCSGenUXSemanticsParser::Parse(const QORUnicodeString& operatorName, const JSON::JIStream& stream,
                                          LumoCSGenUXRootSemanticsObject*& root) {
  auto* created = new LumoCSGenUXRootSemanticsObject(operatorName);
  // Each document is a node of its own, so that the outcomes of one never
  // stand for another's.
  const NodeScope document(*this, stream, ++lastNode_);
  if (FAILED(created->Parse(stream, *this))) {
    created->Release();
    return E_FAIL;
  }
  root = created;
  return S_OK;
}

// The set answers lookups and refuses duplicates, while the vector keeps the order of declaration.
// The length of the vector also stamps the outcomes, so adding a name stops outcomes recorded
// earlier from being reused.
HRESULT LumoCSGenUXSemanticsParser::AddExistingVariableKey(const QORUnicodeString& name) {
  if (!declaredVariableSet_.insert(name.str()).second) return E_FAIL;
  declaredVariableKeys_.push_back(name);
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::CheckExistingVariablesAreParsed(
    const std::vector<QORUnicodeString>& names) {
  // The names must match in order as well as in content: with a, b declared, the list b, a is
  // refused. A refusal leaves variablesConfirmed_ unchanged.
  if (names != declaredVariableKeys_) return E_FAIL;
  variablesConfirmed_ = true;
  return S_OK;
}

bool LumoCSGenUXSemanticsParser::IsVariableParsed(const QORUnicodeString& name) const {
  return declaredVariableSet_.find(std::string_view(name.str())) != declaredVariableSet_.end();
}

namespace {

// Folds one more value into a hash. The seed is shifted and mixed in, so the result depends on the
// order of the values.
size_t Mix(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

// Parent, key and index are all hashed, since the same key occurs under many parents and the index
// tells entries with the same parent and key apart.
size_t LumoCSGenUXSemanticsParser::MemberHash::operator()(const MemberKey& key) const {
  return Mix(Mix(std::hash<uint64_t>()(key.parent), JSON::KeyHash()(key.key)), key.index);
}

// Streams are matched by address, so a copy of a stream has no node of its own. Returns 0 when the
// stream is not within a scope.
uint64_t LumoCSGenUXSemanticsParser::NodeOf(const JSON::JIStream& stream) const {
  // The streams being parsed are nested: few, and the one asked for is
  // usually the innermost.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
    if (it->first == &stream) return it->second;
  return 0;
}

// Gives a member the same number each time it is asked for. If the last number is 5, a new member
// gets 6; asking again returns 6 and uses up nothing.
uint64_t LumoCSGenUXSemanticsParser::MemberNode(uint64_t parent, const QORUnicodeString& key, uint64_t index) {
  if (parent == 0) return 0;
  const auto [found, added] = members_.try_emplace(MemberKey{parent, key.str(), index}, lastNode_ + 1);
  if (added) ++lastNode_;
  return found->second;
}

// Reserves a run of consecutive numbers and returns the first. If the last number is 7 and the
// array is new with three elements, the array itself gets 8, the elements get 9, 10 and 11, and 9
// is returned.
uint64_t LumoCSGenUXSemanticsParser::ArrayNodes(uint64_t parent, const QORUnicodeString& key, uint64_t count) {
  if (parent == 0) return 0;
  const uint64_t first = MemberNode(parent, key);
  // The array's own node stands for its first object; the others get nodes
  // of their own, kept with the array so that a second read of the array
  // finds the same ones.
  const auto [found, added] = members_.try_emplace(MemberKey{first, std::string(), count}, lastNode_ + 1);
  if (added) lastNode_ += count;
  return found->second;
}

// Registers the stream unless it has no number or is registered already. In those cases stream_ is
// not set here, so the destructor leaves the list of nodes alone. The stream must outlive the
// scope, because its address is kept.
LumoCSGenUXSemanticsParser::NodeScope::NodeScope(LumoCSGenUXSemanticsParser& parser,
                                                 const JSON::JIStream& stream, uint64_t node)
    : parser_(parser) {
  if (node == 0 || parser_.NodeOf(stream) != 0) return;
  parser_.nodes_.emplace_back(&stream, node);
  stream_ = &stream;
}

LumoCSGenUXSemanticsParser::NodeScope::~NodeScope() {
  // Scopes end in the reverse order of their start.
  if (stream_ && !parser_.nodes_.empty() && parser_.nodes_.back().first == stream_) parser_.nodes_.pop_back();
}

// Walks the chain of outcomes of one node. A node can have several, since a fallback may parse the
// same JSON as another class. A match needs the same dynamic class and the same number of declared
// variables, because a parse may depend on which variables are known.
const LumoCSGenUXSemanticsParser::Outcome* LumoCSGenUXSemanticsParser::FindOutcome(
    uint64_t node, const LumoCSGenUXBaseSemanticsObject& object) const {
  if (node == 0 || node >= firstOutcome_.size()) return nullptr;
  const std::type_index kind(typeid(object));
  for (size_t i = firstOutcome_[node]; i != kNone; i = outcomes_[i].next)
    if (outcomes_[i].kind == kind && outcomes_[i].declared == declaredVariableKeys_.size()) return &outcomes_[i];
  return nullptr;
}

// The object is passed in and out: the caller gives a newly created one and may get back a shared
// one in its place. Either way it holds exactly one reference afterwards, and has to release it
// even when the result is a failure.
HRESULT LumoCSGenUXSemanticsParser::ParseFresh(const JSON::JIStream& stream,
                                               LumoCSGenUXBaseSemanticsObject*& object) {
  const uint64_t node = NodeOf(stream);
  // An empty object costs nothing to parse, and a literal member reads as
  // one: its object may be set in place afterwards, so it is never shared.
  if (node == 0 || stream.Empty()) return object->Parse(stream, *this);
  if (const Outcome* outcome = FindOutcome(node, *object)) {
    // The new object served only to name the class; it is swapped for the recorded one, with a
    // reference added for the caller.
    object->Release();
    object = outcome->object;
    object->AddRef();
    return outcome->result;
  }
  // Parsing may come back here for children and add nodes and outcomes, so the tables are extended
  // only after it returns.
  const HRESULT result = object->Parse(stream, *this);
  // This second reference belongs to outcomes_ and is released by the destructor.
  object->AddRef();
  // Node numbers index this table directly, and those without an outcome are filled with kNone:
  // node 6 on a table of 3 extends it to 7 entries.
  if (firstOutcome_.size() <= node) firstOutcome_.resize(node + 1, kNone);
  outcomes_.push_back(
      Outcome{std::type_index(typeid(*object)), declaredVariableKeys_.size(), result, object, firstOutcome_[node]});
  // The new outcome becomes the head of its node's chain; its next field already points to the
  // former head.
  firstOutcome_[node] = outcomes_.size() - 1;
  return result;
}

// Same contract as ParseFresh, for a member of stream. The outcome is looked up before the member
// is read, so a hit saves building its stream. If the parent has no node, the lookup finds nothing
// and the scope registers nothing.
HRESULT LumoCSGenUXSemanticsParser::ParseFreshMember(const JSON::JIStream& stream, const QORUnicodeString& key,
                                                     LumoCSGenUXBaseSemanticsObject*& object) {
  const uint64_t node = MemberNode(NodeOf(stream), key);
  if (const Outcome* outcome = FindOutcome(node, *object)) {
    object->Release();
    object = outcome->object;
    object->AddRef();
    return outcome->result;
  }
  const JSON::JIStream member = stream.ReadObject(key.ConvertToChar());
  const NodeScope scope(*this, member, node);
  return ParseFresh(member, object);
}

// Result codes other than S_OK are passed on with out untouched; S_FALSE then means that no listed
// type was found. An object that is not an operation is released and gives E_FAIL.
HRESULT LumoCSGenUXSemanticsParser::ParseSpecificOperation(const JSON::JIStream& stream,
                                                           std::vector<QORUnicodeString> types,
                                                           LumoCSGenUXOperationSemanticsObject*& out) {
  LumoCSGenUXBaseSemanticsObject* object = nullptr;
  const HRESULT hr = ParseObjects(stream, std::move(types), object);
  if (hr != S_OK) return hr;
  auto* operation = dynamic_cast<LumoCSGenUXOperationSemanticsObject*>(object);
  if (!operation) {
    object->Release();
    return E_FAIL;
  }
  out = operation;
  return S_OK;
}

namespace {

// ParseObjects over keys, keeping the object only when it is a T: a key
// naming a kind of another family is refused (E_FAIL), not handed out as a
// T.
template <class T>
HRESULT ParseFamily(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream,
                    std::vector<QORUnicodeString> keys, T*& out) {
  LumoCSGenUXBaseSemanticsObject* object = nullptr;
  const HRESULT hr = parser.ParseObjects(stream, std::move(keys), object);
  // ParseObjects hands out an object only with S_OK, so there is nothing to release here.
  if (hr != S_OK) return hr;
  T* typed = dynamic_cast<T*>(object);
  if (!typed) {
    object->Release();
    return E_FAIL;
  }
  out = typed;
  return S_OK;
}

}  // namespace

// The order of the list is a priority: when the JSON has both "polyline" and "line", the polyline
// is taken and the line is not tried, even if the polyline fails to parse.
HRESULT LumoCSGenUXSemanticsParser::ParseSpecificCurve(const JSON::JIStream& stream,
                                                       LumoCSGenUXCurveSemanticsObject*& out) {
  return ParseFamily(
      *this, stream,
      {Types::POLYLINE, Types::SPLINE, Types::ISO_CURVE, Types::LINE, Types::CIRCLE, Types::POLYGON,
       Types::SPIRAL, Types::CONIC, Types::PARABOLA, Types::ELLIPSE, Types::HYPERBOLA},
      out);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSpecificSurface(const JSON::JIStream& stream,
                                                         LumoCSGenUXSurfaceSemanticsObject*& out) {
  return ParseFamily(*this, stream, {Types::SWEEP, Types::OFFSET}, out);
}

// Tries general geometry, then curves, then surfaces. A failure in one family does not stop the
// search. If none succeeds, the result is that of the surface family alone, so S_FALSE can be
// returned even though an earlier family failed.
HRESULT LumoCSGenUXSemanticsParser::ParseSpecificGeometry(const JSON::JIStream& stream,
                                                          LumoCSGenUXGeometrySemanticsObject*& out) {
  LumoCSGenUXGeometrySemanticsObject* general = nullptr;
  if (ParseFamily(*this, stream,
                  {Types::VOLUME, Types::SURFACE, Types::POINT, Types::CURVE, Types::AXIS, Types::PLANE},
                  general) == S_OK) {
    out = general;
    return S_OK;
  }
  LumoCSGenUXCurveSemanticsObject* curve = nullptr;
  if (ParseSpecificCurve(stream, curve) == S_OK) {
    out = curve;
    return S_OK;
  }
  LumoCSGenUXSurfaceSemanticsObject* surface = nullptr;
  const HRESULT hr = ParseSpecificSurface(stream, surface);
  if (hr == S_OK) out = surface;
  return hr;
}

// Accepts two forms: the JSON is the described object itself, or it wraps it by naming a type and
// giving its parameters. The second is tried only when the first fails, and only for a type that
// the first class lists as compatible. For "curve", a wrapped "circle" is taken if the curve class
// lists it. out must be null on entry and is null again after a failure.
HRESULT LumoCSGenUXSemanticsParser::InstanciateAndParseSpecificStructure(
    const JSON::JIStream& stream, const QORUnicodeString& type, LumoCSGenUXStructureSemanticsObject*& out) {
  if (out) return E_FAIL;
  LumoCSGenUXBaseSemanticsObject* object = CreateByType<LumoCSGenUXStructureSemanticsObject>(type);
  if (!object) return E_FAIL;
  const HRESULT hr = ParseFresh(stream, object);
  // Of the class that type names, whichever parse gave it.
  auto* structure = static_cast<LumoCSGenUXStructureSemanticsObject*>(object);
  out = structure;
  if (SUCCEEDED(hr)) return hr;

  std::vector<QORUnicodeString> compatible;
  // Read before the release below, after which the object may no longer exist.
  structure->GetCompatibleTypes(compatible);
  structure->Release();
  out = nullptr;

  const auto& keys = LumoCSGenUXStructureSemanticsObject::Vocabulary;
  // Without a usable wrapper, the failure of the direct form is what the caller sees.
  if (!stream.Exist(keys.TYPE) || !stream.Exist(keys.PARAMETERS)) return hr;
  const QORUnicodeString typed = stream.ReadString(keys.TYPE.ConvertToChar());
  if (typed.IsEmpty() || std::find(compatible.begin(), compatible.end(), typed) == compatible.end())
    return hr;
  LumoCSGenUXStructureSemanticsObject* typedObject = CreateByType<LumoCSGenUXStructureSemanticsObject>(typed);
  if (!typedObject) return hr;
  const HRESULT typedResult = ParseFreshMember(stream, keys.PARAMETERS, typedObject);
  if (FAILED(typedResult)) {
    typedObject->Release();
    return typedResult;
  }
  out = typedObject;
  return typedResult;
}

// The first of keys that exists in stream decides; later ones are not tried if it fails. S_FALSE
// means that no key is present or that the type has no class, which callers can tell from a member
// that failed to parse.
HRESULT LumoCSGenUXSemanticsParser::ParseObjects(const JSON::JIStream& stream,
                                                 std::vector<QORUnicodeString> keys,
                                                 LumoCSGenUXBaseSemanticsObject*& out) {
  const auto found =
      std::find_if(keys.begin(), keys.end(), [&](const QORUnicodeString& key) { return stream.Exist(key); });
  if (found == keys.end()) return S_FALSE;
  LumoCSGenUXBaseSemanticsObject* object = CreateByType<LumoCSGenUXBaseSemanticsObject>(*found);
  if (!object) return S_FALSE;
  const HRESULT hr = ParseFreshMember(stream, *found, object);
  // Compared with S_OK and not through SUCCEEDED, so with another success code the object is
  // released and out stays untouched.
  if (hr == S_OK)
    out = object;
  else
    object->Release();
  return hr;
}

// Reads a value written either as an object or as a plain literal: for "angle": 0.5 the object
// form is tried first, then the number is set in place. An attribute that is already attached
// counts as success and is not read again. A missing key is E_FAIL, which callers ignore for
// optional attributes.
template <class T>
HRESULT LumoCSGenUXSemanticsParser::ParseSingleLiteral(const JSON::JIStream& stream,
                                                       const QORUnicodeString& key,
                                                       LumoCSGenUXBaseSemanticsObject& object,
                                                       const QORUnicodeString& type) {
  if (object.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  T* value = CreateByType<T>(type);
  if (!value) return E_FAIL;
  if (FAILED(ParseFreshMember(stream, key, value))) {
    // The literal form. It sets the value only for a member that is no
    // object, whose object form was read from an empty object into this very
    // value, which is then no one else's.
    const HRESULT hr = SetLiteral(stream, key, *value);
    if (FAILED(hr)) {
      value->Release();
      return hr;
    }
  }
  // On success the attribute keeps the reference; it is released here only if it was not attached.
  if (FAILED(object.AddSingleAttribute(key, value))) {
    value->Release();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleBooleanAttribute(const JSON::JIStream& stream,
                                                                const QORUnicodeString& key,
                                                                LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXBooleanSemanticsObject>(stream, key, object, Types::BOOLEAN);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleNumberAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXNumberSemanticsObject>(stream, key, object, Types::NUMBER);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleVectorAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXVectorSemanticsObject>(stream, key, object, Types::VECTOR);
}

HRESULT LumoCSGenUXSemanticsParser::ParseSingleMatrixAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object) {
  return ParseSingleLiteral<LumoCSGenUXMatrixSemanticsObject>(stream, key, object, Types::MATRIX);
}

// A child that does not parse is attached as null and the call still succeeds, so S_OK means that
// the key was handled, not that a geometry exists. Users of the attribute must check for null.
HRESULT LumoCSGenUXSemanticsParser::ParseSingleGeometryAttribute(const JSON::JIStream& stream,
                                                                 const QORUnicodeString& key,
                                                                 LumoCSGenUXBaseSemanticsObject& object,
                                                                 QORUnicodeString type) {
  if (object.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  LumoCSGenUXStructureSemanticsObject* child = nullptr;
  const JSON::JIStream member = stream.ReadObject(key.ConvertToChar());
  // Declared after member, so the scope ends first and does not keep the address of a destroyed
  // stream.
  const NodeScope scope(*this, member, MemberNode(NodeOf(stream), key));
  if (FAILED(InstanciateAndParseSpecificStructure(member, type, child))) child = nullptr;
  if (FAILED(object.AddSingleAttribute(key, child))) {
    if (child) child->Release();
    return E_FAIL;
  }
  return S_OK;
}

// Shared by the list readers. literalKind tells values from geometries, and literalFallback allows
// a list of plain booleans or numbers. count is written only when the list has been read and
// attached; if the attribute exists already, the call succeeds with count unchanged.
HRESULT LumoCSGenUXSemanticsParser::ParseArrayOfObjects(const JSON::JIStream& stream,
                                                        const QORUnicodeString& key,
                                                        LumoCSGenUXBaseSemanticsObject& object,
                                                        const QORUnicodeString& type, bool literalKind,
                                                        bool literalFallback, uint64_t& count) {
  if (object.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  const char* rawKey = key.ConvertToChar();
  const std::vector<JSON::JIStream> elements = stream.ReadObjects(rawKey);
  std::vector<LumoCSGenUXBaseSemanticsObject*> children;
  // Plain literals are read only if no objects were found and the fallback is allowed. Otherwise
  // the object branch is taken even for no elements, and attaches an empty list.
  if (!elements.empty() || !literalFallback) {
    const uint64_t first = ArrayNodes(NodeOf(stream), key, elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
      const JSON::JIStream& element = elements[i];
      // Elements are numbered from the first: with first at 9, the third gets 11. Without a node
      // for the array the elements have none either; adding i to 0 would give them the numbers of
      // other nodes.
      const NodeScope scope(*this, element, first == 0 ? 0 : first + i);
      if (literalKind) {
        // An element that does not parse stays in the list, unparsed.
        LumoCSGenUXBaseSemanticsObject* value = CreateByType<LumoCSGenUXStructureSemanticsObject>(type);
        if (value) ParseFresh(element, value);
        children.push_back(value);
      } else {
        LumoCSGenUXStructureSemanticsObject* value = nullptr;
        // Unlike a value, a geometry that fails leaves null in its place, so the positions in the
        // list still match the JSON.
        if (FAILED(InstanciateAndParseSpecificStructure(element, type, value))) value = nullptr;
        children.push_back(value);
      }
    }
  } else if (type == Types::BOOLEAN) {
    for (const bool flag : stream.ReadBooleans(rawKey)) {
      auto* value = CreateByType<LumoCSGenUXBooleanSemanticsObject>(type);
      if (value) value->SetValueInPlace(flag);
      children.push_back(value);
    }
  } else {
    for (const double number : stream.ReadDoubles(rawKey)) {
      auto* value = CreateByType<LumoCSGenUXNumberSemanticsObject>(type);
      if (value) value->SetValueInPlace(number);
      children.push_back(value);
    }
  }
  // Null and unparsed entries are counted too: three elements with one failure give 3. The size is
  // taken before the call below, so it does not depend on what happens to the vector there.
  const uint64_t read = children.size();
  if (FAILED(object.AddListAttribute(key, children))) {
    // The list was not attached, so the references gathered above are still held here and must be
    // given back.
    ReleaseAll(children);
    return E_FAIL;
  }
  count = read;
  return S_OK;
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayBooleanAttribute(const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& object,
                                                               uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::BOOLEAN, true, true, count);
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayNumberAttribute(const JSON::JIStream& stream,
                                                              const QORUnicodeString& key,
                                                              LumoCSGenUXBaseSemanticsObject& object,
                                                              uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::NUMBER, true, true, count);
}

// Without the literal fallback, an array in which no objects are found gives an empty list, S_OK
// and a count of 0.
HRESULT LumoCSGenUXSemanticsParser::ParseArrayVectorAttribute(const JSON::JIStream& stream,
                                                              const QORUnicodeString& key,
                                                              LumoCSGenUXBaseSemanticsObject& object,
                                                              uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::VECTOR, true, false, count);
}

HRESULT LumoCSGenUXSemanticsParser::ParseArrayMatrixAttribute(const JSON::JIStream& stream,
                                                              const QORUnicodeString& key,
                                                              LumoCSGenUXBaseSemanticsObject& object,
                                                              uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, Types::MATRIX, true, false, count);
}

// S_OK here does not promise usable geometries: elements that fail are null entries and are
// included in count.
HRESULT LumoCSGenUXSemanticsParser::ParseArrayGeometryAttribute(const JSON::JIStream& stream,
                                                                const QORUnicodeString& key,
                                                                LumoCSGenUXBaseSemanticsObject& object,
                                                                QORUnicodeString type, uint64_t& count) {
  return ParseArrayOfObjects(stream, key, object, type, false, false, count);
}
