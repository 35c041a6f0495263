// The library's entry points and the per-instance callbacks the browser calls.
#include <windows.h>

#include <new>

#include "NPGeckoPluginBrowser.h"
#include "NPGeckoPluginHttpRequest.h"
#include "NPVordaPluginAPI.h"
#include "NPVordaPluginInstance.h"
#include "ZephPluginLogTrace.h"

// C linkage turns off C++ name mangling, so the browser can find the exports by their plain names.
#define NPVORDAPLUGIN_API extern "C" __declspec(dllexport)

namespace {

const ZephPluginString kChannel = L"GeckoPluginInfra";

// Returns null for a null handle and for an element whose pdata has been cleared by NPP_Destroy.
// The cast from void* is valid only because NPP_New stores exactly this pointer type.
NPVordaPluginInstance* InstanceOf(NPP instance) {
  return instance ? static_cast<NPVordaPluginInstance*>(instance->pdata) : nullptr;
}

// Creates the plug-in object for one element and hands it the attributes of the element's tag as
// name and value pairs. Missing arrays or entries count as empty strings.
NPError NPP_New(NPMIMEType, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], NPSavedData*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_New\r\n");
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  auto* plugin = new (std::nothrow) NPVordaPluginInstance(instance->ndata);
  if (!plugin) return NPERR_INVALID_INSTANCE_ERROR;
  for (int16_t i = 0; i < argc; ++i) {
    const char* name = argn && argn[i] ? argn[i] : "";
    const char* value = argv && argv[i] ? argv[i] : "";
    ZephPluginLogTrace::TraceEx(kChannel, "   Arg %d : '%s' = '%s'\r\n", i, name, value);
    plugin->SetArgument(ZephPluginString(name, -1, true), ZephPluginString(value, -1, true));
  }
  // Stored last, so the callbacks below find the object only once all its arguments are set.
  instance->pdata = plugin;
  return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_Destroy\r\n");
  NPVordaPluginInstance* plugin = InstanceOf(instance);
  if (!plugin) return NPERR_INVALID_INSTANCE_ERROR;
  // From here on the browser's calls about this element find nothing.
  instance->pdata = nullptr;
  // Uses the pointer read before pdata was cleared. A second NPP_Destroy for the same element
  // finds null and returns the error above.
  NPGeckoPluginInstance::Destroy(plugin);
  return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_SetWindow\r\n");
  NPVordaPluginInstance* plugin = InstanceOf(instance);
  if (!plugin) return NPERR_INVALID_INSTANCE_ERROR;
  // A call without a window or handle is accepted but changes nothing, so the plug-in object keeps
  // the handle it had.
  if (window && window->window) plugin->SetWindowHandle(static_cast<HWND>(window->window));
  return NPERR_NO_ERROR;
}

// The streams of the plug-in's own URL requests: each carries its request's
// token as notify data. A stream of a request that has ended finds nothing.
NPError NPP_NewStream(NPP, NPMIMEType, NPStream* stream, NPBool, uint16_t*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_NewStream\r\n");
  NPGeckoPluginHttpRequest* request = stream ? NPGeckoPluginHttpRequest::Find(stream->notifyData) : nullptr;
  if (!request) return NPERR_INVALID_INSTANCE_ERROR;
  request->SetResponseHeaders(stream->headers);
  // A successful Find has to be balanced by a Release, here and in the other stream callbacks.
  request->Release();
  return NPERR_NO_ERROR;
}

// The lookup only tests whether the request is still running. Its reference is given back before
// Finish, which works from the token and not from this pointer.
NPError NPP_DestroyStream(NPP, NPStream* stream, NPReason reason) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_DestroyStream\r\n");
  NPGeckoPluginHttpRequest* request = stream ? NPGeckoPluginHttpRequest::Find(stream->notifyData) : nullptr;
  if (!request) return NPERR_INVALID_INSTANCE_ERROR;
  request->Release();
  NPGeckoPluginHttpRequest::Finish(stream->notifyData, reason);
  return NPERR_NO_ERROR;
}

void NPP_StreamAsFile(NPP, NPStream*, const char*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_StreamAsFile (Not Implemented)\r\n");
}

int32_t NPP_WriteReady(NPP, NPStream*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_WriteReady\r\n");
  // The number of bytes the plug-in says it can take; a large figure lets the browser choose the
  // block size for NPP_Write.
  return 0x0FFFFFFF;
}

// Passes each block on in the order of arrival; the stream offset is not used.
int32_t NPP_Write(NPP, NPStream* stream, int32_t, int32_t length, void* buffer) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_Write\r\n");
  NPGeckoPluginHttpRequest* request = stream ? NPGeckoPluginHttpRequest::Find(stream->notifyData) : nullptr;
  if (request) {
    if (buffer && length > 0) {
      request->SetBodyBlock(static_cast<const unsigned char*>(buffer), static_cast<unsigned>(length));
    }
    request->Release();
  }
  // Reports everything as consumed even if no request was found. A smaller number would make the
  // browser offer the rest again, and a negative one would signal an error.
  return length;
}

void NPP_Print(NPP, NPPrint*) { ZephPluginLogTrace::TraceEx(kChannel, "NPP_Print (Not Implemented)\r\n"); }

int16_t NPP_HandleEvent(NPP, void*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_HandleEvent (Not Implemented)\r\n");
  // Zero tells the browser that the event was not handled.
  return 0;
}

// The browser's last word on a URL request: after a stream's end it finds
// nothing left to do; a request that never got a stream ends here with the
// browser's reason.
void NPP_URLNotify(NPP, const char*, NPReason reason, void* notifyData) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_URLNotify\r\n");
  NPGeckoPluginHttpRequest::Finish(notifyData, reason);
}

// Answers the browser's questions about an element. The type behind value depends on variable: an
// NPObject* slot in one case and an NPBool in the other, so a new case must write the type the API
// lays down for it.
NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_GetValue\r\n");
  NPVordaPluginInstance* plugin = InstanceOf(instance);
  if (!plugin) return NPERR_INVALID_INSTANCE_ERROR;
  switch (variable) {
    case NPPVpluginScriptableNPObject: {
      NPObject* object = nullptr;
      if (!value || !plugin->GetScriptableObject(object)) return NPERR_GENERIC_ERROR;
      *static_cast<NPObject**>(value) = object;
      return NPERR_NO_ERROR;
    }
    // Asks the browser to deliver streams for HTTP error responses such as 404 too, so those
    // responses also reach NPP_NewStream and NPP_Write.
    case NPPVpluginWantsAllNetworkStreams:
      if (!value) return NPERR_GENERIC_ERROR;
      *static_cast<NPBool*>(value) = 1;
      return NPERR_NO_ERROR;
    default:
      ZephPluginLogTrace::TraceEx(kChannel, "-> ? : %d\r\n", static_cast<int>(variable));
      return NPERR_GENERIC_ERROR;
  }
}

// Accepts any variable for a live element without acting on it; the value itself is not read.
NPError NPP_SetValue(NPP instance, NPNVariable variable, void*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPP_SetValue\r\n   NPNVariable : %d\r\n",
                              static_cast<int>(variable));
  return InstanceOf(instance) ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR;
}

}  // namespace

// Fills the browser's table with the callbacks above. They have internal linkage, so a new
// callback stays unreachable for the browser until it is entered here.
NPVORDAPLUGIN_API NPError WINAPI NP_GetEntryPoints(NPPluginFuncs* functions) {
  ZephPluginLogTrace::TraceEx(kChannel, "NP_GetEntryPoints\r\n");
  if (!functions) return NPERR_INVALID_FUNCTABLE_ERROR;
  ZephPluginLogTrace::TraceEx(kChannel, "   Plugin API version %d%d\r\n", 0, 22);
  // The high byte holds the major version and the low byte the minor one, so 22 means 0.22, as
  // traced above.
  functions->version = 22;
  functions->newp = NPP_New;
  functions->destroy = NPP_Destroy;
  functions->setwindow = NPP_SetWindow;
  functions->newstream = NPP_NewStream;
  functions->destroystream = NPP_DestroyStream;
  functions->asfile = NPP_StreamAsFile;
  functions->writeready = NPP_WriteReady;
  functions->write = NPP_Write;
  functions->print = NPP_Print;
  functions->event = NPP_HandleEvent;
  functions->urlnotify = NPP_URLNotify;
  functions->getvalue = NPP_GetValue;
  functions->setvalue = NPP_SetValue;
  return NPERR_NO_ERROR;
}

NPVORDAPLUGIN_API NPError WINAPI NP_Initialize(NPNetscapeFuncs* browser) {
  ZephPluginLogTrace::TraceEx(kChannel, "Using 64bits plugin\r\n");
  ZephPluginLogTrace::TraceEx(kChannel, "NP_Initialize\r\n");
  // Drops any earlier table first, so a refused start does not leave the wrappers with an old one.
  NPGeckoPluginBrowser::SetTable(nullptr);
  if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
  ZephPluginLogTrace::TraceEx(kChannel, "   Browser API version %d%d\r\n", browser->version >> 8,
                              browser->version & 0xFF);
  // Only major version 0 is accepted: 27 is 0x001B, major 0 and minor 27, and passes, while 256 is
  // major 1 and is refused.
  if ((browser->version >> 8) > 0) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  // A shorter table is only logged, and start-up goes on with it.
  if (browser->size < sizeof(NPNetscapeFuncs)) {
    ZephPluginLogTrace::TraceEx(kChannel, "   Warning : Browser uses old API\r\n");
  }
  NPGeckoPluginBrowser::SetTable(browser);
  return NPERR_NO_ERROR;
}

NPVORDAPLUGIN_API NPError WINAPI NP_Shutdown() {
  ZephPluginLogTrace::TraceEx(kChannel, "NP_Shutdown (Not Fully Implemented)\r\n");
  return NPERR_NO_ERROR;
}
