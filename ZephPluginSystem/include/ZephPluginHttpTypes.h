// Enumerations shared by the two HTTP clients of the plug-in family.
#pragma once

// How a WinINet session reaches the server.
enum HttpRequestConnectionMode : int {
  HttpRequestConnectionMode_Preconfigured = 0,  // the system's configured settings
  HttpRequestConnectionMode_Proxy = 1,          // a named proxy with a bypass list
  HttpRequestConnectionMode_Direct = 2,         // no proxy
};

// What a report of the threaded request carries (value and data arguments of
// its callback).
enum HttpRequestCallbackStatus : int {
  HttpRequestCallbackStatus_Headers = 0,    // value: size in bytes; data: UTF-16 header text, NUL-terminated
  HttpRequestCallbackStatus_Status200 = 1,  // value 0, no data
  HttpRequestCallbackStatus_ContentLength = 2,  // value: the content length, no data
  HttpRequestCallbackStatus_BodyBlock = 3,      // value: number of bytes; data: the bytes
  HttpRequestCallbackStatus_End = 4,            // value: 0 after status 200, else the final status
  HttpRequestCallbackStatus_Failed = 5,         // status other than 200, or sending failed: the final status
};
