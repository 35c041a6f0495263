// An object of the viewer's held for the plug-in's call threads: marshalled
// for the multithreaded apartment into a stream, unmarshalled by the first
// call that needs it, and let go on a call thread.
#pragma once

#include <oaidl.h>
#include <objbase.h>

#include "ZephPluginCommunicationLayerCOM.h"

struct ZephPluginRemoteDispatch {
  IStream* stream = nullptr;
  IDispatch* object = nullptr;
  void* mtaUsage = nullptr;  // the multithreaded apartment kept while held

  // The object, unmarshalled at the first call; null when it cannot be.
  IDispatch* Object() {
    if (!object && stream) {
      void* out = nullptr;
      if (FAILED(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, &out))) out = nullptr;
      stream = nullptr;
      object = static_cast<IDispatch*>(out);
    }
    return object;
  }
  // Calls into the viewer: only on a call thread.
  void Drop() {
    if (object) object->Release();
    if (stream) {
      CoReleaseMarshalData(stream);
      stream->Release();
    }
    object = nullptr;
    stream = nullptr;
    ZephPluginCommunicationLayerCOM::ReleaseMTA(mtaUsage);
    mtaUsage = nullptr;
  }
};
