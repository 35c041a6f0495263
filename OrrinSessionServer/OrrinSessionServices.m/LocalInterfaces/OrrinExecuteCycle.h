// The guarded part of every execute cycle, shared by the three operation bases.
#pragma once

#include <exception>
#include <memory>
#include <new>

#include "JSONStreams.h"
#include "OrrinOperationServices.h"
#include "OrrinSessionErrorMgr.h"
#include "QORContractProgException.h"
#include "QORString.h"
#include "QORTypes.h"

// Runs input, work and output in order and stops at the first negative code;
// a non-negative code (S_FALSE) goes on. An exception ends the cycle and is
// reported in diagnostic: an allocation failure with E_OUTOFMEMORY, any other
// with E_FAIL. Exceptions of the reporting itself (out of memory) are left to
// the caller's outer guard (OrrinCycleGuardCode).
template <class Input, class Work, class Output>
HRESULT OrrinRunCycleSteps(Input&& input, Work&& work, Output&& output, JSON::JOStream& diagnostic) {
  try {
    HRESULT r = input();
    if (FAILED(r)) return r;
    r = work();
    if (FAILED(r)) return r;
    return output();
  } catch (const std::bad_alloc& e) {
    // What the steps held is given back by now: the report is small.
    OrrinOperationServices::HandleException(QORUnicodeString::FromLatin1(e.what()), diagnostic);
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    // Exception texts are 8-bit; converting them keeps the diagnostic valid
    // UTF-8 whatever bytes they hold.
    OrrinOperationServices::HandleException(QORUnicodeString::FromLatin1(e.what()), diagnostic);
  } catch (const QORContractProgException& e) {
    OrrinOperationServices::HandleException(e.GetText(), diagnostic);
  } catch (...) {
    diagnostic.Add("exception", "unhandled exception");
  }
  return E_FAIL;
}

// The code of an exception that escaped the reporting of a cycle, called from
// the handler that caught it: E_OUTOFMEMORY for an allocation failure, else E_FAIL.
inline HRESULT OrrinCycleGuardCode() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// When r is the occurrence limit's code, the client learns why: one
// "TooManyOccurrences" entry in errors (made when the command has none),
// whichever step or service met the limit. Returns r. May throw
// std::bad_alloc.
HRESULT OrrinReportOccurrenceLimit(HRESULT r, std::unique_ptr<OrrinSessionErrorMgr>& errors);
