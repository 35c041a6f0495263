// The client-side description of one model object, as a modeler's
// integration holds it: the object's JSON is parsed into typed members, the
// descriptor remembers which properties the last JSON carried and which of
// them changed since the JSON before, builds descriptors for the linked
// objects, turns the selection address into a path element, and tracks the
// properties that the modeler changed and must send back. It writes no JSON:
// the modeler asks it which properties to serialise.
//
// Modelers construct it or derive from it (adding properties of their own
// through the two insert operations); it is not created by name. The members
// are the modeler's to read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXServicesExport.h"
#include "OvnParameters.h"
#include "QORBaseUnknown.h"
#include "QORMetaClass.h"
#include "QORPathElement.h"
#include "QORString.h"

class QORUuid;

// Kind of a basic property, which selects the type of its member:
// QORUnicodeString, std::vector<QORUnicodeString>, bool, int32_t,
// std::vector<int32_t>, JSON::JIStream, std::vector<JSON::JIStream>.
enum JSONPropertyType : int32_t {
  JSONPropertyString = 0,
  JSONPropertyStringList = 1,
  JSONPropertyBoolean = 2,
  JSONPropertyInteger = 3,
  JSONPropertyIntegerList = 4,
  JSONPropertyObject = 5,
  JSONPropertyObjectList = 6,
};

LUMO_GENUX_SERVICES_API extern const IID IID_LumoCSGenUXModelObjectDescriptor;

class LUMO_GENUX_SERVICES_API LumoCSGenUXModelObjectDescriptor : public QORBaseUnknown {
 public:
  // What the value of the object is, chosen by its type name (5 is not used).
  enum ParameterType : int32_t {
    None = 0,
    Real = 1,
    Boolean = 2,
    StringList = 3,  // the object has linked objects
    Integer = 4,
    Length = 6,
    Angle = 7,
    String = 8,
    Vector = 9,
    Matrix = 10,
  };

  using MatrixValue = std::vector<std::vector<double>>;
  // The object's value; which part holds it depends on the value type.
  struct ValueBlock {
    double doubleValue = 0.0;
    int32_t intValue = 0;
    bool boolValue = false;
    std::vector<double> vectorValue;
    MatrixValue matrixValue;
    QORUnicodeString stringValue;
    std::vector<QORUnicodeString> stringsValue;
  };

  // Key to (kind, address of the member that holds its value).
  using BasicPropertyMap = std::map<QORUnicodeString, std::pair<JSONPropertyType, void*>>;

  // Not parsed, with a new UUID whose text is the id.
  LumoCSGenUXModelObjectDescriptor();
  LumoCSGenUXModelObjectDescriptor(const LumoCSGenUXModelObjectDescriptor&) = delete;
  LumoCSGenUXModelObjectDescriptor& operator=(const LumoCSGenUXModelObjectDescriptor&) = delete;

  // Named after the class, child of QORBaseUnknown's, framework
  // "LumoCSGenerativeUX".
  static const QORMetaClass* MetaObject();
  virtual const QORMetaClass* GetMetaObject() const;
  // Whether the object's class is, or derives from, the class of that name.
  virtual bool IsA(const char* className) const;
  virtual bool IsAKindOf(const char* className) const;

  // Adds properties of a derived class; a key already there keeps its entry.
  // The members must live as long as the descriptor.
  virtual void insertCustomBasicModelObjectProperties(const BasicPropertyMap& properties);
  // Names recorded as present when the JSON has them, without a typed member.
  virtual void insertCustomComplexModelObjectProperties(const std::vector<QORUnicodeString>& names);

  virtual bool hasParsed() const;
  // Whether the last parsed JSON had the key.
  virtual bool hasPropertyBeenDumped(const QORUnicodeString& key) const;
  // Whether the last parse changed the key's value.
  virtual bool hasPropertyBeenModified(const QORUnicodeString& key) const;
  // Whether the modeler changed the key's value since the last clean.
  virtual bool hasPropertyToBeSerialized(const QORUnicodeString& key) const;

  // Whether the two objects have the same JSON text.
  virtual bool CompareStreams(const JSON::JIStream& a, const JSON::JIStream& b) const;
  virtual bool CompareVectorsOfStream(const std::vector<JSON::JIStream>& a,
                                      const std::vector<JSON::JIStream>& b) const;

  // Reads key from json as kind into *member, stored only when it changed:
  // S_OK changed, S_FALSE unchanged, E_FAIL for an unknown kind (nothing
  // read) or a null member.
  virtual HRESULT ParseUpdateAndCheckBasicProperty(const QORUnicodeString& key, JSONPropertyType kind,
                                                   void* member, const JSON::JIStream& json);

  // Reads the object's JSON: recomputes the dumped and modified properties,
  // the value, the linked objects and, unless skipPathElement, the path
  // element. Writing the selection it resolves leaves the typed parameter
  // "fakename" in parameters. Always S_OK.
  virtual HRESULT Parse(Ovn::Parameters& parameters, const JSON::JIStream& json, const bool& skipPathElement);

  // Appends to matrix the rows of a text such as [[1,0,0],[0,1,0]]. E_FAIL
  // for an empty text; S_OK otherwise, also when the text holds no matrix
  // (matrix then unchanged).
  virtual HRESULT ParseMatrixAsArrays(const QORUnicodeString& text, MatrixValue& matrix);

  // Sets the value type from the type name and reads "value" when the JSON
  // had it: S_OK when the value changed, S_FALSE when not, E_FAIL (nothing
  // changed) for a type name that selects no value type.
  virtual HRESULT ParseValue(const JSON::JIStream& json);

  virtual void setPropertyAsSerialized(const QORUnicodeString& key);
  virtual ParameterType GetType() const;

  // Each stores a new value and marks the key to be serialised: true when
  // the value changed or the key was marked before, else false (same value,
  // unknown key or a key of another kind: nothing stored).
  virtual bool updateBooleanProperty(const QORUnicodeString& key, bool newValue);
  virtual bool updateIntProperty(const QORUnicodeString& key, int32_t newValue);
  virtual bool updateIntVectorProperty(const QORUnicodeString& key, const std::vector<int32_t>& newValue);
  virtual bool updateObjectProperty(const QORUnicodeString& key, const JSON::JOStream& newValue);
  virtual bool updateStringProperty(const QORUnicodeString& key, const QORUnicodeString& newValue);
  virtual bool updateStringVectorProperty(const QORUnicodeString& key,
                                          const std::vector<QORUnicodeString>& newValue);
  // The same for the value, under the key "value".
  virtual bool updateBooleanValueProperty(bool newValue);
  virtual bool updateDoubleValueProperty(double newValue);
  virtual bool updateIntValueProperty(int32_t newValue);
  virtual bool updateMatrixValueProperty(const MatrixValue& newValue);
  // Also empties the value's other parts.
  virtual bool updateStringsValueProperty(const std::vector<QORUnicodeString>& newValue);
  virtual bool updateStringValueProperty(const QORUnicodeString& newValue);
  virtual bool updateVectorValueProperty(const std::vector<double>& newValue);

  // A known type name (letter case aside) becomes the type and selects the
  // value type; any other name changes nothing.
  virtual void setType(const QORUnicodeString& typeName);
  // Back to no value: names, id, value, path element, suggestion path and
  // linked objects emptied.
  virtual void Reset();
  // A new descriptor parsed from json, with a reference for the caller.
  // Always S_OK.
  virtual HRESULT CreateLinkedObject(Ovn::Parameters& parameters, const JSON::JIStream& json,
                                     QORBaseUnknown*& object);
  // Forgets the linked objects' JSON and the linked objects.
  virtual void CleanAllLinkedObjectsData();
  // Resets and releases the linked objects, and empties the value's list.
  virtual void CleanLinkedObjects();
  // Unmarks every property, here and in the linked descriptors.
  virtual void CleanSerializedPropertiesMap();

  bool parsed = false;
  std::unique_ptr<QORUuid> uuid;
  std::vector<QORUnicodeString> dumpedProperties;
  std::vector<QORUnicodeString> modifiedProperties;
  std::vector<QORUnicodeString> propertiesToSerialize;
  QORUnicodeString id;
  QORUnicodeString name;
  QORUnicodeString objectUUID;
  QORUnicodeString type;
  int32_t dimension = -999;
  QORUnicodeString label;
  ParameterType valueType = None;
  ValueBlock value;
  QORUnicodeString role;
  std::vector<JSON::JIStream> linkedObjectsData;
  std::vector<QORBaseUnknown_var> linkedObjects;
  JSON::JIStream pathElementData;
  QORPathElement_var pathElement;
  std::vector<QORUnicodeString> suggestionPath;
  bool isNotInModel = false;
  QORUnicodeString icon;
  bool isActive = false;
  bool isReadOnly = false;
  QORUnicodeString graphicalRep;
  bool isDynamic = false;
  BasicPropertyMap basicProperties;
  std::vector<QORUnicodeString> complexPropertyNames;

 protected:
  ~LumoCSGenUXModelObjectDescriptor() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  void EmptyValueBlock();
  void AddModified(const QORUnicodeString& key);
  // Stores value in the "value" part when it differs; the update result.
  template <class T>
  bool UpdateValuePart(T& part, const T& newValue);
  // The keyed update of a member of kind K.
  template <class T>
  bool UpdateKeyed(const QORUnicodeString& key, JSONPropertyType kind, const T& newValue);
  void RebuildPathElement(Ovn::Parameters& parameters);
};

QOR_DECLARE_VAR(LumoCSGenUXModelObjectDescriptor);
