// Callbacks of the object modeler: a subscriber asks to have one of its
// methods called when a publisher sends an event of a given name. Callbacks
// hold no reference on subscriber or publisher: a subscriber removes its
// callbacks before it goes away.
#pragma once

#include "QORBaseUnknown.h"

// A subscriber's method: the publisher, the event's name, what the publisher
// sends with it and the data given when subscribing.
using QORSubscriberMethod = void (QORBaseUnknown::*)(QORBaseUnknown* publisher, const char* event, void* info,
                                                     void* data);

// Subscribes; gives the callback's identifier (never 0), or 0 and nothing
// subscribed when subscriber, publisher, method or event is null or empty.
QOR_SYSTEM_API int AddCallback(QORBaseUnknown* subscriber, QORBaseUnknown* publisher, const char* event,
                               QORSubscriberMethod method, void* data);
// Removes the subscriber's callbacks on that publisher and event with that data;
// gives how many were removed.
QOR_SYSTEM_API int RemoveCallbacksOn(QORBaseUnknown* subscriber, QORBaseUnknown* publisher, const char* event,
                                     void* data);
// Calls every callback subscribed on publisher and event, in subscription
// order; gives how many were called.
QOR_SYSTEM_API int DispatchCallbacks(QORBaseUnknown* publisher, const char* event, void* info);
