// NPGeckoPluginScriptableObject: the base of the plug-in's script objects. The
// browser sees the embedded NPObject; the four script classes (instance,
// pointer holder, event wrapper, result wrapper) share one set of callbacks
// that find the plug-in object behind the NPObject and call its slots. Also
// the conversions between script values and ZephPluginVariant.
#pragma once

#include "NPGeckoPluginRecord.h"
#include "NPVordaPluginAPI.h"
#include "ZephPluginString.h"
#include "ZephPluginVariant.h"

class NPGeckoPluginScriptableObject {
 public:
  enum Kind { KindInstance, KindVoid, KindEventWrapper, KindResultWrapper };

  NPGeckoPluginScriptableObject();
  virtual ~NPGeckoPluginScriptableObject();
  NPGeckoPluginScriptableObject(const NPGeckoPluginScriptableObject&) = delete;
  NPGeckoPluginScriptableObject& operator=(const NPGeckoPluginScriptableObject&) = delete;

  // The slots; in the base each traces and answers false.
  virtual const char* GetClassName() const;
  virtual void Invalidate();
  virtual bool HasMethod(const ZephPluginString& name);
  virtual bool Invoke(const ZephPluginString& name, const NPVariant* args, uint32_t count, NPVariant* result);
  virtual bool InvokeDefault(const NPVariant* args, uint32_t count, NPVariant* result);
  virtual bool HasProperty(const ZephPluginString& name);
  virtual bool GetProperty(const ZephPluginString& name, NPVariant* result);
  virtual bool SetProperty(const ZephPluginString& name, const NPVariant* value);
  virtual bool RemoveProperty(NPIdentifier identifier);
  virtual bool Enumerate(NPIdentifier** identifiers, uint32_t* count);
  virtual bool Construct(const NPVariant* args, uint32_t count, NPVariant* result);

  NPObject* GetNPObject() { return &m_object; }
  // The owning instance's record; null once the instance is destroyed (the
  // object then calls neither the browser nor the viewer).
  NPP GetNPP() const { return m_record ? m_record->Get() : nullptr; }
  const NPGeckoPluginRecordRef& GetRecord() const { return m_record; }

  // The class table of a kind.
  static NPClass* GetClass(Kind kind);
  // The plug-in object behind an object of one of the four classes; null for
  // any other object.
  static NPGeckoPluginScriptableObject* FromNPObject(NPObject* object);
  // True when `object` is of the class of `kind`.
  static bool IsOfKind(const NPObject* object, Kind kind);
  // A new object made by the browser (NPN_CreateObject) for the instance of
  // `record`, with the browser's one reference for the caller; null when it
  // cannot be made or the record is closed.
  static NPGeckoPluginScriptableObject* Create(const NPGeckoPluginRecordRef& record, Kind kind);

  // Script value to variant: boolean, 32-bit integer, double, string, the
  // pointer of a pointer holder, the automation object of an event wrapper
  // (reference added); anything else leaves `out` undefined (false).
  static bool ScriptToVariant(const NPVariant& value, ZephPluginVariant& out);
  // False when a string among `values` holds a NUL or bytes that are not
  // UTF-8: it would reach the plug-in cut short or empty, so the call is
  // refused with a script error instead.
  static bool AcceptsScriptStrings(const NPVariant* values, uint32_t count);
  // Variant to script value: a string is a copy from NPN_MemAlloc, a pointer a
  // new pointer holder, an automation object a new event wrapper (objects made
  // for the instance of `record`). False (and `out` void) for undefined, when
  // memory runs out or when an object is needed and the record is closed.
  static bool VariantToScript(const NPGeckoPluginRecordRef& record, const ZephPluginVariant& value,
                              NPVariant* out);
  // A script string of `text` (UTF-8, NPN_MemAlloc); false when it cannot be made.
  static bool StringToScript(const ZephPluginString& text, NPVariant* out);

 private:
  struct Holder : NPObject {
    NPGeckoPluginScriptableObject* owner;
  };
  Holder m_object;
  NPGeckoPluginRecordRef m_record;
};
