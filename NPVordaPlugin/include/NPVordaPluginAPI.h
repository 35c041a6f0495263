// NPVordaPluginAPI: the browser plug-in interface (NPAPI with NPRuntime) as
// this plug-in uses it: the records, variables and the two function tables
// that the browser and the plug-in exchange. Layouts follow the interface's
// binary form for 64-bit Windows.
#pragma once

#include <windows.h>

#include <cstdint>

using NPError = int16_t;
using NPBool = unsigned char;
using NPReason = int16_t;
using NPMIMEType = char*;

enum : NPError {
  NPERR_NO_ERROR = 0,
  NPERR_GENERIC_ERROR = 1,
  NPERR_INVALID_INSTANCE_ERROR = 2,
  NPERR_INVALID_FUNCTABLE_ERROR = 3,
  NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
};

// Why a stream or a URL request ended.
enum : NPReason {
  NPRES_DONE = 0,
  NPRES_NETWORK_ERR = 1,
  NPRES_USER_BREAK = 2,
};

struct NPP_t {
  void* pdata;  // the plug-in's
  void* ndata;  // the browser's
};
using NPP = NPP_t*;

struct NPRect {
  uint16_t top, left, bottom, right;
};

struct NPWindow {
  void* window;  // HWND for a windowed plug-in
  int32_t x, y;
  uint32_t width, height;
  NPRect clipRect;
  int32_t type;
};

struct NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  uint32_t end;
  uint32_t lastmodified;
  void* notifyData;
  const char* headers;
};

struct NPSavedData {
  int32_t len;
  void* buf;
};

struct NPPrint;

enum NPPVariable : int {
  NPPVpluginScriptableNPObject = 15,
  NPPVpluginWantsAllNetworkStreams = 18,
};

enum NPNVariable : int {
  NPNVWindowNPObject = 15,
};

enum NPNURLVariable : int {
  NPNURLVCookie = 501,
};

// NPRuntime.
using NPIdentifier = void*;
struct NPClass;
struct NPObject {
  NPClass* _class;
  uint32_t referenceCount;
};
struct NPString {
  const char* UTF8Characters;
  uint32_t UTF8Length;
};
enum NPVariantType : int {
  NPVariantType_Void,
  NPVariantType_Null,
  NPVariantType_Bool,
  NPVariantType_Int32,
  NPVariantType_Double,
  NPVariantType_String,
  NPVariantType_Object,
};
struct NPVariant {
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value;
};

using NPAllocateFunctionPtr = NPObject* (*)(NPP, NPClass*);
using NPDeallocateFunctionPtr = void (*)(NPObject*);
using NPInvalidateFunctionPtr = void (*)(NPObject*);
using NPHasMethodFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPInvokeFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant*);
using NPInvokeDefaultFunctionPtr = bool (*)(NPObject*, const NPVariant*, uint32_t, NPVariant*);
using NPHasPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPGetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, NPVariant*);
using NPSetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*);
using NPRemovePropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPEnumerationFunctionPtr = bool (*)(NPObject*, NPIdentifier**, uint32_t*);
using NPConstructFunctionPtr = bool (*)(NPObject*, const NPVariant*, uint32_t, NPVariant*);

struct NPClass {
  uint32_t structVersion;
  NPAllocateFunctionPtr allocate;
  NPDeallocateFunctionPtr deallocate;
  NPInvalidateFunctionPtr invalidate;
  NPHasMethodFunctionPtr hasMethod;
  NPInvokeFunctionPtr invoke;
  NPInvokeDefaultFunctionPtr invokeDefault;
  NPHasPropertyFunctionPtr hasProperty;
  NPGetPropertyFunctionPtr getProperty;
  NPSetPropertyFunctionPtr setProperty;
  NPRemovePropertyFunctionPtr removeProperty;
  NPEnumerationFunctionPtr enumerate;
  NPConstructFunctionPtr construct;
};

// The browser's functions, in table order.
struct NPNetscapeFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*geturl)(NPP, const char* url, const char* window);
  NPError (*posturl)(NPP, const char* url, const char* window, uint32_t len, const char* buf, NPBool file);
  void* requestread;
  void* newstream;
  void* write;
  void* destroystream;
  void* status;
  void* uagent;
  void* (*memalloc)(uint32_t size);
  void (*memfree)(void* ptr);
  void* memflush;
  void* reloadplugins;
  void* getJavaEnv;
  void* getJavaPeer;
  NPError (*geturlnotify)(NPP, const char* url, const char* window, void* notifyData);
  NPError (*posturlnotify)(NPP, const char* url, const char* window, uint32_t len, const char* buf,
                           NPBool file, void* notifyData);
  NPError (*getvalue)(NPP, NPNVariable variable, void* value);
  NPError (*setvalue)(NPP, NPPVariable variable, void* value);
  void* invalidaterect;
  void* invalidateregion;
  void* forceredraw;
  NPIdentifier (*getstringidentifier)(const char* name);
  void* getstringidentifiers;
  void* getintidentifier;
  void* identifierisstring;
  char* (*utf8fromidentifier)(NPIdentifier identifier);
  void* intfromidentifier;
  NPObject* (*createobject)(NPP, NPClass* aClass);
  NPObject* (*retainobject)(NPObject* object);
  void (*releaseobject)(NPObject* object);
  bool (*invoke)(NPP, NPObject* object, NPIdentifier method, const NPVariant* args, uint32_t count,
                 NPVariant* result);
  void* invokeDefault;
  bool (*evaluate)(NPP, NPObject* object, NPString* script, NPVariant* result);
  bool (*getproperty)(NPP, NPObject* object, NPIdentifier property, NPVariant* result);
  bool (*setproperty)(NPP, NPObject* object, NPIdentifier property, const NPVariant* value);
  void* removeproperty;
  bool (*hasproperty)(NPP, NPObject* object, NPIdentifier property);
  bool (*hasmethod)(NPP, NPObject* object, NPIdentifier method);
  void (*releasevariantvalue)(NPVariant* variant);
  void* setexception;
  void* pushpopupsenabledstate;
  void* poppopupsenabledstate;
  void* enumerate;
  void (*pluginthreadasynccall)(NPP, void (*fn)(void*), void* data);
  void* construct;
  NPError (*getvalueforurl)(NPP, NPNURLVariable variable, const char* url, char** value, uint32_t* len);
  NPError (*setvalueforurl)(NPP, NPNURLVariable variable, const char* url, const char* value, uint32_t len);
  void* getauthenticationinfo;
};
static_assert(sizeof(NPNetscapeFuncs) == 392, "the browser table the plug-in keeps is 392 bytes");

// The plug-in's functions, in table order.
struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*newp)(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                  NPSavedData* saved);
  NPError (*destroy)(NPP instance, NPSavedData** save);
  NPError (*setwindow)(NPP instance, NPWindow* window);
  NPError (*newstream)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
  NPError (*destroystream)(NPP instance, NPStream* stream, NPReason reason);
  void (*asfile)(NPP instance, NPStream* stream, const char* fname);
  int32_t (*writeready)(NPP instance, NPStream* stream);
  int32_t (*write)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
  void (*print)(NPP instance, NPPrint* platformPrint);
  int16_t (*event)(NPP instance, void* event);
  void (*urlnotify)(NPP instance, const char* url, NPReason reason, void* notifyData);
  void* javaClass;
  NPError (*getvalue)(NPP instance, NPPVariable variable, void* value);
  NPError (*setvalue)(NPP instance, NPNVariable variable, void* value);
};
