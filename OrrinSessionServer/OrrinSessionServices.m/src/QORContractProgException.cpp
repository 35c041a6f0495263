#include "QORContractProgException.h"

#include <string>

#include "OrrinCallStack.h"

QORContractProgException::QORContractProgException(const QORUnicodeString& text, const char* file, int line)
    : text_(text), file_(file), line_(line) {}

QORContractProgException::~QORContractProgException() = default;

const QORUnicodeString& QORContractProgException::GetText() const { return text_; }

__attribute__((noinline)) void RaiseContractFailure(const QORUnicodeString& message, const char* file,
                                                    int line) {
  std::string text = "Exception: ";
  text += message.str();
  text += "\nFile: ";
  text += file ? file : "";
  text += "\nLine: ";
  text += std::to_string(line);
  text += "\n";
  text += OrrinCallStackText().str();
  throw QORContractProgException(QORUnicodeString(std::move(text)), file, line);
}
