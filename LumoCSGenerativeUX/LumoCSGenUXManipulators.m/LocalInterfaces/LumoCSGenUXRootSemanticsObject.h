// The root of a feature's semantics tree: the feature operator's name, the
// declared variables and the outputs. It drives the manipulator build and
// keeps only the manipulators of the desired inputs.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "LumoCSGenUXBaseSemanticsObject.h"

class LumoCSGenUXLabeledSemanticsObject;
class LumoCSGenUXStructureSemanticsObject;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXRootSemanticsObject : public LumoCSGenUXBaseSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString OUTPUTS;
    QORUnicodeString VARIABLES;
  };
  static const Keys Vocabulary;
  // The diagnostic of a handle hidden because the build's time was up.
  static const char* const kTimeUpDiagnostic;

  explicit LumoCSGenUXRootSemanticsObject(const QORUnicodeString& operatorName);

  // "variables" then "outputs"; bad entries are dropped. E_FAIL when a
  // declared variable has no usable value entry.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

  // Builds every output's manipulators into out, then keeps those whose
  // manipulated inputs are all among names (and those with none), stamping
  // them with the operator name; the others are deleted and their places
  // set to null. When the modeler was told to stop during an output's
  // build (the operator-run transaction's interrupt), that output's handles
  // and all later ones are hidden with kTimeUpDiagnostic. What out held before the call is left alone. E_FAIL
  // at once on a null output.
  HRESULT BuildManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                            std::vector<QORUnicodeString> names,
                            std::vector<LumoCSGenUXBaseManipulator*>& out) const;

  HRESULT GetOperatorName(QORUnicodeString& name) const;
  // The value of the first variable of that name (borrowed, may be null);
  // E_FAIL when there is none. Found by name in constant time.
  HRESULT GetVariable(const QORUnicodeString& name, LumoCSGenUXStructureSemanticsObject*& value) const;
  // Whether value, the value of a variable, reaches itself again through the
  // variables that its subtree names, directly or through other variables:
  // such a value is defined through itself and has none. Worked out once for
  // all the variables (in time linear in their size) at the first question
  // after a parse. When a build's time is up before the graph is worked
  // out, every value is taken as defined through itself for the rest of
  // that build (the stop is counted: its handles are hidden).
  bool IsDefinedThroughItself(const LumoCSGenUXStructureSemanticsObject* value) const;
  // The values of the variables that value's subtree names (each once, in
  // the order first named; borrowed, valid until the root parses again);
  // empty when value is no variable's value. Worked out with
  // IsDefinedThroughItself.
  const std::vector<LumoCSGenUXStructureSemanticsObject*>& GetNamedVariableValues(
      const LumoCSGenUXStructureSemanticsObject* value) const;
  // Replace entries with the root's lists (borrowed pointers); E_FAIL when
  // the root's list is empty.
  HRESULT GetOutputs(std::vector<LumoCSGenUXLabeledSemanticsObject*>& entries) const;
  HRESULT GetVariables(std::vector<LumoCSGenUXLabeledSemanticsObject*>& entries) const;

 protected:
  ~LumoCSGenUXRootSemanticsObject() override;

 private:
  std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs_;
  std::vector<LumoCSGenUXLabeledSemanticsObject*> variables_;
  QORUnicodeString operatorName_;
  // The first variable of each name.
  std::unordered_map<std::string, LumoCSGenUXLabeledSemanticsObject*, JSON::KeyHash, JSON::KeyEqual>
      variablesByName_;
  // The graph of the variable values (which values each one's subtree
  // names, and which lie on a cycle); null until asked for after the last
  // parse.
  struct VariableGraph;
  const VariableGraph& Graph() const;
  // What Graph gives when the build's time was up before the graph was
  // worked out: every variable value taken as defined through itself (so
  // none is computed), none naming any other.
  static const VariableGraph& Unfinished();
  mutable std::unique_ptr<VariableGraph> graph_;
};
