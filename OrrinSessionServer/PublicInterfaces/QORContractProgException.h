// The exception of a broken contract inside the command servers. The operation
// bases catch it by this type and report its text in the diagnostic.
#pragma once

#include "OrrinSessionServerExport.h"
#include "QORString.h"

class ORRIN_SESSION_API QORContractProgException {
 public:
  // text is the full report; file is a static text naming the raising source.
  QORContractProgException(const QORUnicodeString& text, const char* file, int line);
  QORContractProgException(const QORContractProgException&) = default;
  QORContractProgException& operator=(const QORContractProgException&) = default;
  virtual ~QORContractProgException();

  virtual const QORUnicodeString& GetText() const;
  const char* GetFile() const { return file_; }
  int GetLine() const { return line_; }

 private:
  QORUnicodeString text_;
  const char* file_;
  int line_;
};

// Throws QORContractProgException whose text is "Exception: " message, then
// "File: " file, then "Line: " line, each ending with a line feed, followed by
// the call stack of the raising point (one frame a line). file must outlive
// the exception (a string literal).
[[noreturn]] ORRIN_SESSION_API void RaiseContractFailure(const QORUnicodeString& message, const char* file,
                                                         int line);
