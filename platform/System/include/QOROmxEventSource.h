// A source of events: it declares numbered events, enables them, and emits
// them with one argument. Sources are made known by key to the event
// controller (QOROmxEventController); the creator owns the source, which
// leaves the controller when it is destroyed.
#pragma once

#include <map>

#include "QORString.h"
#include "QORTypes.h"

class QORBaseUnknown;

// The one argument an event carries: nothing, an integer or a component.
class QOR_SYSTEM_API QOREventArgument {
 public:
  enum class Kind { None, Integer, Object };
  QOREventArgument() = default;
  static QOREventArgument Integer(int value) { return QOREventArgument(Kind::Integer, value, nullptr); }
  // The component is passed to listeners; no reference is kept.
  static QOREventArgument Object(QORBaseUnknown* object) { return QOREventArgument(Kind::Object, 0, object); }

  Kind GetKind() const { return kind_; }
  int GetInteger() const { return integer_; }
  QORBaseUnknown* GetObject() const { return object_; }

 private:
  QOREventArgument(Kind kind, int integer, QORBaseUnknown* object)
      : kind_(kind), integer_(integer), object_(object) {}
  Kind kind_ = Kind::None;
  int integer_ = 0;
  QORBaseUnknown* object_ = nullptr;
};

class QOR_SYSTEM_API QOROmxEventSource {
 public:
  QOROmxEventSource() = default;
  ~QOROmxEventSource();
  QOROmxEventSource(const QOROmxEventSource&) = delete;
  QOROmxEventSource& operator=(const QOROmxEventSource&) = delete;

  // Declares an event, disabled. E_INVALIDARG for an empty name; E_FAIL when
  // the number or the name is already declared with another partner; S_FALSE
  // when this very event is declared again.
  HRESULT DeclareEvent(const char* name, int number);
  // E_FAIL when the event is not declared.
  HRESULT EnableEvent(int number);
  bool IsEventDeclared(int number) const { return events_.count(number) != 0; }
  bool IsEventActive(int number) const;
  // Emits a declared and enabled event: S_OK. A declared event that is not
  // enabled is not emitted: S_FALSE. An undeclared number: E_INVALIDARG.
  HRESULT Emit(int number, const QOREventArgument& argument = QOREventArgument());

  // The key under which the controller knows the source; empty when none.
  const QORString& GetKey() const { return key_; }

 private:
  friend class QOROmxEventController;
  struct Event {
    QORString name;
    bool active = false;
  };
  QORString key_;
  std::map<int, Event> events_;
};
