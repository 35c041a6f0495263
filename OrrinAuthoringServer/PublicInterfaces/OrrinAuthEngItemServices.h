// Knowledge attributes of the engineering objects behind selected
// occurrences: of the engineering version (the reference the occurrence
// shows) and of the engineering instance (its instance), from one JSON text
// {"engineeringVersion": {...}, "engineeringInstance": {...}} whose members
// are attribute names and values. What is written is saved by the next save
// of the session.
#pragma once

#include <vector>

#include "JSONStreams.h"
#include "OrrinAuthoringServerExport.h"
#include "QORBaseUnknown.h"
#include "QORString.h"

class QORPathElement;

class ORRIN_AUTHORING_API OrrinAuthEngItemServices {
 public:
  // Writes the attributes on the objects of each path that holds an
  // occurrence or a representation occurrence, in order, then synchronises
  // from the top occurrence of the first path. E_FAIL when no path was
  // written (no path, none with an occurrence, or each refused); otherwise
  // the synchronisation's code. A path that fails does not undo the others.
  static HRESULT SetAttributes(const std::vector<QORPathElement*>& paths, const QORUnicodeString& attributes);

  // Whether object may be edited. E_FAIL for null; otherwise S_OK.
  static HRESULT IsEditable(QORBaseUnknown* object, bool& editable);

 private:
  // The attributes of one path's leaf occurrence. E_INVALIDARG for a null
  // path, a leaf that is no occurrence or a text that is not a JSON object;
  // E_FAIL for a target that is missing or may not be edited ("engineering
  // Instance" is then not written when "engineeringVersion" failed).
  static HRESULT SetAttributesOnPath(QORPathElement* path, const QORUnicodeString& attributes);
  // The member key of text as a JSON object (empty for an empty text).
  static JSON::JIStream& ReadMember(JSON::JIStream& member, const QORUnicodeString& text, const char* key);

  OrrinAuthEngItemServices() = delete;
  ~OrrinAuthEngItemServices() = delete;
};
