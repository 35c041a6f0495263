// What the kinds that place handles read from their children, all through
// the build's processor manager: a child's processor, its related inputs,
// a number's value and flip, a boolean, a vector as a direction, a
// geometry's centre and body. Each read that cannot be had leaves its
// output as it was and says so.
#pragma once

#include <new>
#include <vector>

#include "LumoCSGenUXBaseSemanticsObject.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXTranslationManipulator.h"
#include "QORMathDirection.h"

namespace LumoCSGenUXKinds {

// The processor of child (borrowed), when it is a P.
template <class P>
P* ProcessorOf(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* child) {
  auto* computable = dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(child);
  LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
  if (!computable || FAILED(manager.GetProcessor(computable, found))) return nullptr;
  return dynamic_cast<P*>(found);
}

// The child stored under key; null when absent.
inline LumoCSGenUXBaseSemanticsObject* Child(const LumoCSGenUXBaseSemanticsObject& object,
                                             const QORUnicodeString& key) {
  LumoCSGenUXBaseSemanticsObject* child = nullptr;
  if (FAILED(object.GetSingleAttribute(key, child))) return nullptr;
  return child;
}

// The children listed under key; empty when absent.
inline std::vector<LumoCSGenUXBaseSemanticsObject*> Children(const LumoCSGenUXBaseSemanticsObject& object,
                                                             const QORUnicodeString& key) {
  std::vector<LumoCSGenUXBaseSemanticsObject*> children;
  object.GetListAttribute(key, children);
  return children;
}

// child's related inputs appended to each list, each name once.
inline void AddRelated(const LumoCSGenUXBaseSemanticsObject* child,
                       std::initializer_list<std::vector<QORUnicodeString>*> lists) {
  if (!child) return;
  std::vector<QORUnicodeString> names;
  child->GetRelatedInputs(names);
  for (std::vector<QORUnicodeString>* list : lists) LumoCSGenUXAppendUnique(*list, names);
}

// A number child's names into manipulated and related.
inline void AddNames(const LumoCSGenUXBaseSemanticsObject* child, std::vector<QORUnicodeString>& manipulated,
                     std::vector<QORUnicodeString>& related) {
  if (const auto* literal = dynamic_cast<const LumoCSGenUXLiteralSemanticsObject*>(child))
    LumoCSGenUXLiteralSemanticsObject::CollectInputNames(*literal, manipulated, related);
}

inline bool Number(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* child,
                   double& value) {
  auto* processor = ProcessorOf<LumoCSGenUXNumberSemanticsProcessor>(manager, child);
  return processor && SUCCEEDED(processor->GetNumber(value, manager));
}

inline bool Flip(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* child,
                 bool& flip) {
  auto* processor = ProcessorOf<LumoCSGenUXNumberSemanticsProcessor>(manager, child);
  return processor && SUCCEEDED(processor->GetFlip(flip, manager));
}

inline bool Boolean(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* child,
                    bool& value) {
  auto* processor = ProcessorOf<LumoCSGenUXBooleanSemanticsProcessor>(manager, child);
  return processor && SUCCEEDED(processor->GetBoolean(value, manager));
}

inline bool Vector(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* child,
                   QORMathDirection& direction) {
  auto* processor = ProcessorOf<LumoCSGenUXVectorSemanticsProcessor>(manager, child);
  std::vector<double> value;
  if (!processor || FAILED(processor->GetVector(value, manager)) || value.size() < 3) return false;
  direction = QORMathDirection(value[0], value[1], value[2]);
  return true;
}

inline bool Centre(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* child,
                   QORMathPoint& centre) {
  auto* processor = ProcessorOf<LumoCSGenUXGeometrySemanticsProcessor>(manager, child);
  return processor && SUCCEEDED(processor->GetCenter(centre, manager));
}

inline bool Body(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXBaseSemanticsObject* child,
                 QORBody_var& body) {
  auto* processor = ProcessorOf<LumoCSGenUXGeometrySemanticsProcessor>(manager, child);
  return processor && SUCCEEDED(processor->GetBody(body, manager)) && body;
}

// direction normalised; (1, 0, 0) for a null vector.
inline QORMathDirection Normalised(const QORMathVector& direction) {
  QORMathVector v = direction;
  if (FAILED(v.Normalize())) return QORMathDirection(1, 0, 0);
  return QORMathDirection(v);
}

// The opposite of direction, normalised; (1, 0, 0) for a null vector.
inline QORMathDirection Flipped(const QORMathVector& direction) { return Normalised(-direction); }

// Appends a straight handle of the given data type (a length or a radius)
// at `origin` along `direction`; nothing when out of memory.
inline void AddStraightHandle(std::vector<LumoCSGenUXBaseManipulator*>& out,
                              const std::vector<QORUnicodeString>& manipulated,
                              const std::vector<QORUnicodeString>& related, const QORUnicodeString& dataType,
                              const QORMathPoint& origin, const QORMathDirection& direction, double value,
                              bool hidden) {
  auto* handle = new (std::nothrow) LumoCSGenUXTranslationManipulator();
  if (!handle) return;
  handle->SetManipulatedInputNames(manipulated);
  handle->AddRelatedInputNames(related);
  handle->SetDataType(dataType);
  handle->SetOrigin(origin);
  handle->SetDirection(direction);
  handle->SetValue(value);
  handle->SetIsHidden(hidden);
  out.push_back(handle);
}

}  // namespace LumoCSGenUXKinds
