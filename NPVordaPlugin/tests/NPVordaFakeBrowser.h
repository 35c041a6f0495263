// A fake browser for the plug-in's tests: the browser function table with the
// functions the plug-in calls, a page (window object with named functions,
// document.URL), identifiers, cookie values, and a log of the calls.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "NPVordaPluginAPI.h"

namespace npfake {

// An object of the page. Its _class stays null, which is how the table's functions tell it from an
// object the plug-in made; among themselves the page's objects are told apart by address.
struct FakeObject : NPObject {
  enum Kind { Window, Document, Xhr } kind;
};

// What the page's XMLHttpRequest answers.
struct FakeXhr {
  // False makes the script call itself fail, as opposed to a request that completes with an error
  // status.
  bool openResult = true;
  bool sendResult = true;
  int status = 200;
  std::string statusText = "OK";
  std::string headers = "Content-Type: text/plain\r\nX-A: b\r\n";
  std::string responseText;
  // The exact bytes given to sendAsBinary, null bytes included.
  std::string sentBinary;
};

// A URL request the plug-in asked the browser for.
struct UrlRequest {
  std::string verb, url;
  // Empty for a GET. When fromFile is set, this is the buffer as passed, which in this API names a
  // file instead of holding the data.
  std::string postData;
  bool fromFile = false;
  bool hasTarget = false;
  // Kept as given, so that a test can match it with the plug-in's request.
  void* notifyData = nullptr;
};

// The table takes plain function pointers, so its lambdas capture nothing and find their state
// through Current(): one Browser at a time. The thread that creates it plays the browser's main
// thread and must run a message loop for queued calls to happen. Tests set the fields as the
// page's answers and read the logs afterwards.
struct Browser {
  NPNetscapeFuncs table{};
  // The page's objects start with one reference of the browser's own, so a count above 1 after the
  // plug-in has finished means a reference was not given back.
  FakeObject window{{nullptr, 1}, FakeObject::Window};
  FakeObject document{{nullptr, 1}, FakeObject::Document};
  FakeObject xhrObject{{nullptr, 1}, FakeObject::Xhr};
  FakeXhr xhr;
  std::vector<UrlRequest> urlRequests;
  // Returned for GET and POST alike; the request is recorded even when this is an error.
  NPError urlAnswer = NPERR_NO_ERROR;
  std::string pageUrl = "http://server/pages/page.html";
  // A name in this set makes hasmethod and invoke on the window answer true.
  std::set<std::string> pageFunctions;
  // Keyed by the exact URL text: no matching by domain or path.
  std::map<std::string, std::string> cookies;
  std::vector<std::string> calls;
  // One entry for each call on a page object other than the XMLHttpRequest, recorded even if the
  // page lacks the function.
  std::vector<std::vector<std::string>> invokeArgs;
  // Object arguments of page calls, each with a reference the test drops.
  std::vector<NPObject*> invokeObjects;
  // The page's handler of its functions' calls, run after the call is noted.
  std::function<void(const std::string& function)> onPageCall;
  // The address of the string is the identifier, so equal names give equal pointers, valid as long
  // as the browser lives.
  std::map<std::string, std::unique_ptr<std::string>> identifiers;
  int asyncCalls = 0;
  // A browser whose thread call hands the call to its main thread and waits
  // there until that thread has run it (another thread's call only).
  bool threadCallsWaitForTheMainThread = false;
  // Set when a thread call arrives; manual reset.
  HANDLE threadCallArrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The NPP records of instances the test has destroyed. As a browser would,
  // it refuses a call that hands it one of them; each such call is noted.
  std::set<NPP> deadRecords;
  std::vector<std::string> deadCalls;

  // Returns a reference to the pointer so that the constructor and destructor can set it.
  static Browser*& Current() {
    static Browser* current = nullptr;
    return current;
  }
  // True (and noted) when `npp` is the record of a destroyed instance.
  static bool Dead(NPP npp, const char* call) {
    Browser& b = *Current();
    if (b.deadRecords.count(npp) == 0) return false;
    b.deadCalls.push_back(call);
    return true;
  }
  HWND mainWindow = nullptr;

  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // wParam carries the function and lParam its data, as pluginthreadasynccall packed them.
    if (message == WM_APP) {
      reinterpret_cast<void (*)(void*)>(wParam)(reinterpret_cast<void*>(lParam));
      return 0;
    }
    if (message == WM_APP + 1) {
      // Takes over the task that Queue allocated and frees it once it has run.
      std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
      (*task)();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  Browser() {
    Current() = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NPVordaFakeBrowserMain";
    // The result is ignored: for a second Browser in the same process the class already exists,
    // and the first registration serves.
    RegisterClassW(&wc);
    // A message-only window: it is never shown and only gives other threads a queue to post to.
    // Its messages are handled on the creating thread.
    mainWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                 nullptr);
    table.size = sizeof(table);
    table.version = 22;
    // What crosses between browser and plug-in is allocated with malloc and freed with free, so
    // the other functions here must use malloc too for buffers they hand out.
    table.memalloc = [](uint32_t size) { return std::malloc(size); };
    table.memfree = [](void* p) { std::free(p); };
    table.getvalue = [](NPP npp, NPNVariable variable, void* value) -> NPError {
      if (Dead(npp, "getvalue")) return NPERR_INVALID_INSTANCE_ERROR;
      Current()->calls.push_back("getvalue " + std::to_string(variable));
      // The window object is the one variable known; a question for another is logged and refused.
      if (variable != NPNVWindowNPObject) return NPERR_GENERIC_ERROR;
      // The caller receives a reference of its own and must release it.
      ++Current()->window.referenceCount;
      *static_cast<NPObject**>(value) = &Current()->window;
      return NPERR_NO_ERROR;
    };
    table.getstringidentifier = [](const char* name) -> NPIdentifier {
      auto& slot = Current()->identifiers[name];
      if (!slot) slot = std::make_unique<std::string>(name);
      return slot.get();
    };
    table.utf8fromidentifier = [](NPIdentifier id) -> char* {
      const std::string& name = *static_cast<std::string*>(id);
      // A copy, since the plug-in frees the returned text with memfree.
      char* copy = static_cast<char*>(std::malloc(name.size() + 1));
      std::memcpy(copy, name.c_str(), name.size() + 1);
      return copy;
    };
    table.retainobject = [](NPObject* object) {
      ++object->referenceCount;
      return object;
    };
    table.releaseobject = [](NPObject* object) { Release(object); };
    table.createobject = [](NPP npp, NPClass* aClass) -> NPObject* {
      if (Dead(npp, "createobject")) return nullptr;
      // The plug-in's class supplies the memory; the browser fills in the class and the first
      // reference afterwards, so allocate need not. A class without allocate yields null here.
      NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass) : nullptr;
      if (!object) return nullptr;
      object->_class = aClass;
      object->referenceCount = 1;
      return object;
    };
    table.hasmethod = [](NPP npp, NPObject* object, NPIdentifier id) {
      const std::string& name = *static_cast<std::string*>(id);
      if (Dead(npp, "hasmethod")) return false;
      Current()->calls.push_back("hasmethod " + name);
      // An object of the plug-in answers through its own class, as when script touches it;
      // otherwise only the window has methods.
      if (object->_class) return object->_class->hasMethod(object, id);
      return object == &Current()->window && Current()->pageFunctions.count(name) > 0;
    };
    table.invoke = [](NPP npp, NPObject* object, NPIdentifier id, const NPVariant* args, uint32_t count,
                      NPVariant* result) {
      const std::string& name = *static_cast<std::string*>(id);
      if (Dead(npp, "invoke")) return false;
      Current()->calls.push_back("invoke " + name);
      // Three routes: the plug-in's objects go to their class, the XMLHttpRequest to XhrCall, and
      // what remains is treated as a call of a page function.
      if (object->_class) return object->_class->invoke(object, id, args, count, result);
      if (object == &Current()->xhrObject) return Current()->XhrCall(name, args, count, result);
      std::vector<std::string> texts;
      for (uint32_t i = 0; i < count; ++i) {
        if (args[i].type == NPVariantType_String) {
          // Built from the length, because strings in this API need not end with a null byte.
          texts.emplace_back(args[i].value.stringValue.UTF8Characters, args[i].value.stringValue.UTF8Length);
        } else if (args[i].type == NPVariantType_Object) {
          // The arguments belong to the caller and may go away after the call, so the record holds
          // its own reference.
          ++args[i].value.objectValue->referenceCount;
          Current()->invokeObjects.push_back(args[i].value.objectValue);
          texts.push_back("<object>");
        } else {
          texts.push_back("<type " + std::to_string(args[i].type) + ">");
        }
      }
      Current()->invokeArgs.push_back(texts);
      result->type = NPVariantType_Void;
      const bool found = object == &Current()->window && Current()->pageFunctions.count(name) > 0;
      // Runs inside the plug-in's call, on the same stack, so a handler can act on the plug-in
      // while it is still waiting for the answer. The arguments are already recorded by then.
      if (found && Current()->onPageCall) Current()->onPageCall(name);
      return found;
    };
    table.getproperty = [](NPP npp, NPObject* object, NPIdentifier id, NPVariant* result) {
      const std::string& name = *static_cast<std::string*>(id);
      if (Dead(npp, "getproperty")) return false;
      Current()->calls.push_back("getproperty " + name);
      // Same routing as invoke. The page itself offers just window.document and document.URL, the
      // chain that leads to the page's address.
      if (object->_class) return object->_class->getProperty(object, id, result);
      Browser& b = *Current();
      if (object == &b.xhrObject) {
        if (name == "status") {
          result->type = NPVariantType_Int32;
          result->value.intValue = b.xhr.status;
          return true;
        }
        if (name == "statusText") {
          *result = String(b.xhr.statusText.c_str());
          return true;
        }
        if (name == "responseText") {
          *result = String(b.xhr.responseText.c_str());
          return true;
        }
        // Any other property of the request object is unknown.
        return false;
      }
      if (object == &b.window && name == "document") {
        ++b.document.referenceCount;
        result->type = NPVariantType_Object;
        result->value.objectValue = &b.document;
        return true;
      }
      if (object == &b.document && name == "URL") {
        // A fresh copy for each read, because releasevariantvalue frees the string.
        char* copy = static_cast<char*>(std::malloc(b.pageUrl.size() + 1));
        std::memcpy(copy, b.pageUrl.c_str(), b.pageUrl.size() + 1);
        result->type = NPVariantType_String;
        result->value.stringValue = {copy, static_cast<uint32_t>(b.pageUrl.size())};
        return true;
      }
      return false;
    };
    table.releasevariantvalue = [](NPVariant* variant) {
      if (variant->type == NPVariantType_String)
        std::free(const_cast<char*>(variant->value.stringValue.UTF8Characters));
      if (variant->type == NPVariantType_Object) Release(variant->value.objectValue);
      // Void marks the value as given back, so releasing the same variant again does nothing.
      variant->type = NPVariantType_Void;
    };
    // As a browser does: the call runs later on the main thread, from its
    // message loop.
    table.pluginthreadasynccall = [](NPP npp, void (*fn)(void*), void* data) {
      Browser& b = *Current();
      if (Dead(npp, "pluginthreadasynccall")) return;
      // Counted from whichever thread calls, without a lock.
      ++b.asyncCalls;
      // Set before the call is handed over, so a test can wait until another thread is about to
      // block in it.
      SetEvent(b.threadCallArrived);
      // The main thread's own calls are posted even in waiting mode; sending would run the
      // function at once, inside the caller.
      if (b.threadCallsWaitForTheMainThread && GetWindowThreadProcessId(b.mainWindow, nullptr) !=
                                                   GetCurrentThreadId()) {
        // Blocks until the main thread handles the message. If that thread is itself waiting for
        // this one without handling sent messages, neither gets on, which is the situation this
        // mode lets a test produce.
        SendMessageW(b.mainWindow, WM_APP, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(data));
        return;
      }
      PostMessageW(b.mainWindow, WM_APP, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(data));
    };
    table.evaluate = [](NPP npp, NPObject* object, NPString* script, NPVariant* result) {
      if (Dead(npp, "evaluate")) return false;
      const std::string text(script->UTF8Characters, script->UTF8Length);
      Current()->calls.push_back("evaluate " + text);
      // Compared as exact text, semicolon included; no other script is run.
      if (object != &Current()->window || text != "new XMLHttpRequest();") return false;
      // The same object is returned each time, so successive requests share the answers in xhr.
      ++Current()->xhrObject.referenceCount;
      result->type = NPVariantType_Object;
      result->value.objectValue = &Current()->xhrObject;
      return true;
    };
    table.geturlnotify = [](NPP npp, const char* url, const char* target, void* notifyData) -> NPError {
      if (Dead(npp, "geturlnotify")) return NPERR_INVALID_INSTANCE_ERROR;
      Current()->calls.push_back(std::string("geturlnotify ") + url);
      // Only recorded: no data and no notification follow from here.
      Current()->urlRequests.push_back({"GET", url, "", false, target != nullptr, notifyData});
      return Current()->urlAnswer;
    };
    table.posturlnotify = [](NPP npp, const char* url, const char* target, uint32_t length,
                             const char* buffer, NPBool file, void* notifyData) -> NPError {
      if (Dead(npp, "posturlnotify")) return NPERR_INVALID_INSTANCE_ERROR;
      Current()->calls.push_back(std::string("posturlnotify ") + url);
      Current()->urlRequests.push_back(
          {"POST", url, std::string(buffer, length), file != 0, target != nullptr, notifyData});
      return Current()->urlAnswer;
    };
    table.setvalueforurl = [](NPP npp, NPNURLVariable variable, const char* url, const char* value,
                              uint32_t length) -> NPError {
      if (Dead(npp, "setvalueforurl")) return NPERR_INVALID_INSTANCE_ERROR;
      // Logged but not stored: a later getvalueforurl still answers from cookies as the test
      // filled it.
      Current()->calls.push_back("setvalueforurl " + std::to_string(variable) + " " + url + " " +
                                 std::string(value, length));
      return NPERR_NO_ERROR;
    };
    table.getvalueforurl = [](NPP npp, NPNURLVariable variable, const char* url, char** value,
                              uint32_t* length) -> NPError {
      if (Dead(npp, "getvalueforurl")) return NPERR_INVALID_INSTANCE_ERROR;
      Current()->calls.push_back("getvalueforurl " + std::to_string(variable) + " " + url);
      auto found = Current()->cookies.find(url);
      // An unknown URL is an error, while a known one with an empty value succeeds with a non-null
      // pointer and length 0. ZephPluginInstanceGECKO::GetCookies has to handle both.
      if (found == Current()->cookies.end()) return NPERR_GENERIC_ERROR;
      *value = static_cast<char*>(std::malloc(found->second.size() + 1));
      std::memcpy(*value, found->second.c_str(), found->second.size() + 1);
      *length = static_cast<uint32_t>(found->second.size());
      return NPERR_NO_ERROR;
    };
  }
  ~Browser() {
    // A window can be destroyed only by the thread that created it, so the browser must end on
    // that thread.
    DestroyWindow(mainWindow);
    CloseHandle(threadCallArrived);
    // The table's functions go through this pointer, so the plug-in must have made its last call
    // before.
    Current() = nullptr;
  }

  // As a browser does: the last release deallocates a plug-in object.
  static void Release(NPObject* object) {
    // The page's objects are members of Browser and have no class, so nothing is freed for them
    // even at zero.
    if (--object->referenceCount == 0 && object->_class && object->_class->deallocate) {
      object->_class->deallocate(object);
    }
  }
  bool XhrCall(const std::string& name, const NPVariant* args, uint32_t count, NPVariant* result) {
    std::string line = "xhr " + name;
    for (uint32_t i = 0; i < count; ++i) {
      if (args[i].type == NPVariantType_String) {
        line += " [" +
                std::string(args[i].value.stringValue.UTF8Characters, args[i].value.stringValue.UTF8Length) +
                "]";
      } else if (args[i].type == NPVariantType_Bool) {
        line += args[i].value.boolValue ? " [true]" : " [false]";
      }
    }
    calls.push_back(line);
    result->type = NPVariantType_Void;
    // The result is whether the script call worked, not the HTTP outcome, which is read later from
    // status.
    if (name == "open") return xhr.openResult;
    if (name == "send") return xhr.sendResult;
    if (name == "sendAsBinary") {
      // The log line holds these bytes too, but here they stand alone for comparison.
      xhr.sentBinary.assign(args[0].value.stringValue.UTF8Characters, args[0].value.stringValue.UTF8Length);
      return xhr.sendResult;
    }
    if (name == "getAllResponseHeaders") {
      *result = String(xhr.headers.c_str());
      return true;
    }
    // These two succeed without effect beyond the log; an unknown method fails.
    return name == "setRequestHeader" || name == "overrideMimeType";
  }
  // Queues `task` in the browser's main-thread queue, as the browser queues
  // its own work (an element's removal, say).
  void Queue(std::function<void()> task) {
    // The message owns the task until MainProc takes it back. Tasks share the queue with posted
    // thread calls, so the two run in the order they were queued.
    auto* queued = new std::function<void()>(std::move(task));
    PostMessageW(mainWindow, WM_APP + 1, 0, reinterpret_cast<LPARAM>(queued));
  }
  // The calls whose text starts with `prefix`, in order.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      // Matches at position 0 only. "getvalue" would also find the "getvalueforurl" lines;
      // "getvalue " with the space does not.
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }
  // Gives the same pointer the plug-in gets for that name, so a test can call the plug-in's
  // objects with it.
  NPIdentifier Id(const char* name) { return table.getstringidentifier(name); }
  // A script string the browser owns.
  static NPVariant String(const char* text) {
    NPVariant value;
    value.type = NPVariantType_String;
    const size_t length = std::strlen(text);
    // Copied with malloc, as releasevariantvalue expects. The length comes from strlen, so the
    // text ends at its first null byte.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, text, length + 1);
    value.value.stringValue = {copy, static_cast<uint32_t>(length)};
    return value;
  }
};

}  // namespace npfake
