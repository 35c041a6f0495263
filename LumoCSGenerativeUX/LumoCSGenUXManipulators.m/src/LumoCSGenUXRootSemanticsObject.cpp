#include "LumoCSGenUXRootSemanticsObject.h"

#include <algorithm>
#include <string_view>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXLabeledSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "QORDvrTransaction.h"

const char* const LumoCSGenUXRootSemanticsObject::kTimeUpDiagnostic =
    "The build's time was up before this handle could be computed";

const LumoCSGenUXRootSemanticsObject::Keys LumoCSGenUXRootSemanticsObject::Vocabulary = {"outputs",
                                                                                         "variables"};

LumoCSGenUXRootSemanticsObject::LumoCSGenUXRootSemanticsObject(const QORUnicodeString& operatorName)
    : LumoCSGenUXBaseSemanticsObject(LumoCSGenUXSemanticsObjectsTypes::ROOT, 0),
      operatorName_(operatorName) {}

// The variable values, the values that each one's subtree names, and those
// that lie on a cycle.
struct LumoCSGenUXRootSemanticsObject::VariableGraph {
  std::unordered_map<const LumoCSGenUXBaseSemanticsObject*, size_t> indexOf;
  std::vector<std::vector<LumoCSGenUXStructureSemanticsObject*>> named;
  std::unordered_set<const LumoCSGenUXBaseSemanticsObject*> cyclic;
  const std::vector<LumoCSGenUXStructureSemanticsObject*> none{};
  // False when the build's time was up before the graph was worked out: no
  // value is known to be free of cycles then.
  bool complete = true;
};

LumoCSGenUXRootSemanticsObject::~LumoCSGenUXRootSemanticsObject() {
  for (LumoCSGenUXLabeledSemanticsObject* output : outputs_)
    if (output) output->Release();
  for (LumoCSGenUXLabeledSemanticsObject* variable : variables_)
    if (variable) variable->Release();
}

HRESULT LumoCSGenUXRootSemanticsObject::Parse(const JSON::JIStream& stream,
                                              LumoCSGenUXSemanticsParser& parser) {
  graph_.reset();
  const char* variablesKey = Vocabulary.VARIABLES.ConvertToChar();
  if (stream.Exist(variablesKey)) {
    std::vector<QORUnicodeString> parsed;
    const std::vector<JSON::JIStream> elements = stream.ReadObjects(variablesKey);
    variablesByName_.reserve(variablesByName_.size() + elements.size());
    const uint64_t first = parser.ArrayNodes(parser.NodeOf(stream), Vocabulary.VARIABLES, elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
      const JSON::JIStream& element = elements[i];
      const LumoCSGenUXSemanticsParser::NodeScope scope(parser, element, first == 0 ? 0 : first + i);
      auto* variable = new LumoCSGenUXLabeledSemanticsObject(LumoCSGenUXLabeledSemanticsObject::kVariable);
      QORUnicodeString name;
      if (SUCCEEDED(variable->ReadName(element, name)) && SUCCEEDED(parser.AddExistingVariableKey(name)) &&
          SUCCEEDED(variable->ReadValue(element, parser))) {
        parsed.push_back(name);
        variables_.push_back(variable);
        variablesByName_.emplace(name.str(), variable);
      } else {
        variable->Release();
      }
    }
    if (FAILED(parser.CheckExistingVariablesAreParsed(parsed))) return E_FAIL;
  }

  const char* outputsKey = Vocabulary.OUTPUTS.ConvertToChar();
  if (stream.Exist(outputsKey)) {
    std::unordered_set<std::string, JSON::KeyHash, JSON::KeyEqual> names;
    const std::vector<JSON::JIStream> elements = stream.ReadObjects(outputsKey);
    const uint64_t first = parser.ArrayNodes(parser.NodeOf(stream), Vocabulary.OUTPUTS, elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
      const JSON::JIStream& element = elements[i];
      const LumoCSGenUXSemanticsParser::NodeScope scope(parser, element, first == 0 ? 0 : first + i);
      auto* output = new LumoCSGenUXLabeledSemanticsObject(LumoCSGenUXLabeledSemanticsObject::kOutput);
      QORUnicodeString name;
      bool kept = false;
      if (SUCCEEDED(output->ReadName(element, name)) && names.insert(name.str()).second) {
        kept = SUCCEEDED(output->ReadValue(element, parser));
      }
      if (kept)
        outputs_.push_back(output);
      else
        output->Release();
    }
  }
  return SetMode(1);
}

HRESULT LumoCSGenUXRootSemanticsObject::BuildManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, std::vector<QORUnicodeString> names,
    std::vector<LumoCSGenUXBaseManipulator*>& out) const {
  // Once the modeler was told to stop (the build's time was up), what the
  // stopped work would have given is missing, and so is whatever the
  // processors computed from it then or compute from it later: from the
  // output during which that happened on, every handle is hidden and says
  // why.
  const auto* transaction = static_cast<const QORDvrOperatorRunTransaction*>(
      QORDvrTransaction::TrueSearch(QORDvrTransaction::kOperatorRunKind, false));
  const long stopsBefore = transaction ? transaction->GetNbStops() : 0;
  // What the caller placed in out before this build is the caller's: only
  // the places added here are filtered.
  const size_t first = out.size();
  for (LumoCSGenUXLabeledSemanticsObject* output : outputs_) {
    if (!output) return E_FAIL;
    const size_t from = out.size();
    output->BuildManipulators(manager, names, out);
    if (transaction && transaction->GetNbStops() != stopsBefore)
      for (size_t i = from; i < out.size(); ++i)
        if (out[i]) {
          out[i]->SetIsHidden(1);
          out[i]->SetDiagnostic(kTimeUpDiagnostic);
        }
  }
  std::unordered_set<std::string_view, JSON::KeyHash, JSON::KeyEqual> desired;
  desired.reserve(names.size());
  for (const QORUnicodeString& name : names) desired.insert(name.str());
  std::vector<QORUnicodeString> manipulated;
  for (size_t i = first; i < out.size(); ++i) {
    LumoCSGenUXBaseManipulator*& manipulator = out[i];
    if (!manipulator) continue;
    manipulated.clear();
    manipulator->GetManipulatedInputNames(manipulated);
    const bool kept = std::all_of(manipulated.begin(), manipulated.end(), [&](const QORUnicodeString& name) {
      return desired.find(std::string_view(name.str())) != desired.end();
    });
    if (kept) {
      manipulator->SetOperatorName(operatorName_);
    } else {
      delete manipulator;
      manipulator = nullptr;
    }
  }
  return S_OK;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetOperatorName(QORUnicodeString& name) const {
  if (operatorName_.IsEmpty()) return E_FAIL;
  name = operatorName_;
  return S_OK;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetVariable(const QORUnicodeString& name,
                                                    LumoCSGenUXStructureSemanticsObject*& value) const {
  const auto found = variablesByName_.find(std::string_view(name.str()));
  if (found == variablesByName_.end() || !found->second) return E_FAIL;
  return found->second->GetValue(value);
}

bool LumoCSGenUXRootSemanticsObject::IsDefinedThroughItself(
    const LumoCSGenUXStructureSemanticsObject* value) const {
  const VariableGraph& graph = Graph();
  return value && (!graph.complete || graph.cyclic.count(value) != 0);
}

const std::vector<LumoCSGenUXStructureSemanticsObject*>& LumoCSGenUXRootSemanticsObject::GetNamedVariableValues(
    const LumoCSGenUXStructureSemanticsObject* value) const {
  const VariableGraph& graph = Graph();
  const auto found = graph.indexOf.find(value);
  return found == graph.indexOf.end() ? graph.none : graph.named[found->second];
}

namespace {

constexpr size_t kNoValue = static_cast<size_t>(-1);
// Objects walked between two questions to the build's time limit.
constexpr size_t kWalkBetweenTimeChecks = 4096;

// Whether the build that runs now is out of time, asked as the modeler asks
// (the stop is counted, so the handles of the output being built are hidden
// as having had no time).
bool TimeIsUp() {
  auto* transaction = static_cast<QORDvrOperatorRunTransaction*>(
      QORDvrTransaction::TrueSearch(QORDvrTransaction::kOperatorRunKind, false));
  return transaction && transaction->StopRequested();
}

}  // namespace

const LumoCSGenUXRootSemanticsObject::VariableGraph& LumoCSGenUXRootSemanticsObject::Unfinished() {
  // Never changed, so what a caller holds of it stays valid.
  static const VariableGraph unfinished{{}, {}, {}, {}, false};
  return unfinished;
}

const LumoCSGenUXRootSemanticsObject::VariableGraph& LumoCSGenUXRootSemanticsObject::Graph() const {
  if (!graph_) {
    // A graph the time limit stopped is worked out again at the next
    // question (of a later build: once a build's time is up, it stays up).
    if (TimeIsUp()) return Unfinished();
    // The graph of the variable values: an edge from a value to the value of
    // each variable that its subtree names. A value is defined through
    // itself when it lies on a cycle of that graph (a strongly connected
    // component of more than one value, or one that names itself). Worked
    // out once for all the variables, in time linear in their size.
    auto graph = std::make_unique<VariableGraph>();
    std::vector<LumoCSGenUXStructureSemanticsObject*> nodes;
    for (const auto& [name, variable] : variablesByName_) {
      LumoCSGenUXStructureSemanticsObject* named = nullptr;
      if (variable && SUCCEEDED(variable->GetValue(named)) && named &&
          graph->indexOf.emplace(named, nodes.size()).second)
        nodes.push_back(named);
    }
    std::vector<std::vector<size_t>> edges(nodes.size());
    graph->named.resize(nodes.size());
    std::vector<bool> namesItself(nodes.size(), false);
    std::vector<const LumoCSGenUXBaseSemanticsObject*> pending;
    // The objects the current walk reached (taken out again one by one after
    // it), and the last value that named each target. A set emptied before
    // each walk cost the size of the largest walk every time, so one large
    // value beside many small ones made the graph quadratic.
    std::unordered_set<const LumoCSGenUXBaseSemanticsObject*> seen;
    std::vector<const LumoCSGenUXBaseSemanticsObject*> reached;
    std::vector<size_t> namedBy(nodes.size(), kNoValue);
    std::vector<LumoCSGenUXBaseSemanticsObject*> children;
    size_t walked = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      for (const LumoCSGenUXBaseSemanticsObject* object : reached) seen.erase(object);
      reached.assign(1, nodes[i]);
      seen.insert(nodes[i]);
      pending.assign(1, nodes[i]);
      while (!pending.empty()) {
        // A document of many megabytes takes a while: the build's time limit
        // is asked here too.
        if (++walked % kWalkBetweenTimeChecks == 0 && TimeIsUp()) return Unfinished();
        const LumoCSGenUXBaseSemanticsObject* object = pending.back();
        pending.pop_back();
        QORUnicodeString name;
        LumoCSGenUXStructureSemanticsObject* named = nullptr;
        const auto* structure = dynamic_cast<const LumoCSGenUXStructureSemanticsObject*>(object);
        if (structure && SUCCEEDED(structure->GetVariableName(name)) && SUCCEEDED(GetVariable(name, named)) &&
            named) {
          const size_t target = graph->indexOf.at(named);
          if (target == i) namesItself[i] = true;
          if (namedBy[target] != i) {
            namedBy[target] = i;
            edges[i].push_back(target);
            graph->named[i].push_back(named);
          }
        }
        children.clear();
        object->GetChildren(children);
        for (const LumoCSGenUXBaseSemanticsObject* child : children)
          if (seen.insert(child).second) {
            reached.push_back(child);
            pending.push_back(child);
          }
      }
    }
    // Tarjan's strongly connected components, without recursion.
    constexpr size_t kUnvisited = static_cast<size_t>(-1);
    std::vector<size_t> order(nodes.size(), kUnvisited), low(nodes.size(), 0);
    std::vector<bool> onStack(nodes.size(), false);
    std::vector<size_t> stack;
    std::vector<std::pair<size_t, size_t>> calls;  // node, next edge
    size_t counter = 0;
    for (size_t start = 0; start < nodes.size(); ++start) {
      if (order[start] != kUnvisited) continue;
      calls.emplace_back(start, 0);
      order[start] = low[start] = counter++;
      stack.push_back(start);
      onStack[start] = true;
      while (!calls.empty()) {
        auto& [node, next] = calls.back();
        if (next < edges[node].size()) {
          const size_t target = edges[node][next++];
          if (order[target] == kUnvisited) {
            order[target] = low[target] = counter++;
            stack.push_back(target);
            onStack[target] = true;
            calls.emplace_back(target, 0);
          } else if (onStack[target]) {
            low[node] = std::min(low[node], order[target]);
          }
          continue;
        }
        const size_t done = node;
        calls.pop_back();
        if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
        if (low[done] != order[done]) continue;
        std::vector<size_t> component;
        size_t member = 0;
        do {
          member = stack.back();
          stack.pop_back();
          onStack[member] = false;
          component.push_back(member);
        } while (member != done);
        for (const size_t m : component)
          if (component.size() > 1 || namesItself[m]) graph->cyclic.insert(nodes[m]);
      }
    }
    graph_ = std::move(graph);
  }
  return *graph_;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetOutputs(
    std::vector<LumoCSGenUXLabeledSemanticsObject*>& entries) const {
  entries = outputs_;
  return outputs_.empty() ? E_FAIL : S_OK;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetVariables(
    std::vector<LumoCSGenUXLabeledSemanticsObject*>& entries) const {
  entries = variables_;
  return variables_.empty() ? E_FAIL : S_OK;
}
