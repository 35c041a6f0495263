// Reading of named knowledge attributes of the engineering objects behind
// the client's selections: of the version (the reference) and of the
// instance behind each selected occurrence.
#pragma once

#include <vector>

#include "JSONStreams.h"
#include "QORICkeObject.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinSessionErrorMgr;

class OrrinSessionEngItemServices {
 public:
  // One JSON text per path, appended to answers in order: {"engineeringVersion":
  // {name: value...}, "engineeringInstance": {...}} with the keys of the
  // request (a JSON object of arrays of attribute names). S_OK when every
  // path, null paths included, gave its answer; E_FAIL otherwise. The
  // request and the selections repeat what they like, and a value is as
  // long as it was written: the answers hold at most Ovn::MaxAnswerBytes()
  // bytes. Past that, found once the answer that passes it is read:
  // E_OUTOFMEMORY, "AnswerTooLarge" recorded in errors (when given) and
  // nothing appended.
  static HRESULT GetAttributes(std::vector<QORPathElement_var>& paths, const QORUnicodeString& request,
                               std::vector<QORUnicodeString>& answers,
                               OrrinSessionErrorMgr* errors = nullptr);

  // The answer of one path. E_INVALIDARG for a null path, a leaf that is
  // neither an occurrence nor a representation occurrence, or a request that
  // is not a JSON object; E_FAIL when an object or an attribute cannot be
  // read. S_OK and nothing added without "engineeringVersion".
  static HRESULT ReadPathAttributes(QORPathElement* path, const QORUnicodeString& request,
                                    JSON::JOStream& answer);

  // Adds name: value for each name of the request's array under key, in
  // order. E_INVALIDARG for no name; E_FAIL for a value that cannot be read,
  // is not a knowledge parameter or has a type that no JSON value stands
  // for (members added before stay).
  static HRESULT ReadObjectAttributes(QORICkeObject_var object, const JSON::JIStream& request,
                                      const char* key, JSON::JOStream& answer);

 private:
  OrrinSessionEngItemServices() = delete;
  ~OrrinSessionEngItemServices() = delete;
};
