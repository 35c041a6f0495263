// Local save and restore of the session. One local save per user lives in a
// slot of the connected provider's store: a JSON text with every loaded PLM
// object (its row, state and attributes) and the block of each registered
// editor (base64, as the blocks are bytes). It is written in one store call,
// so a local save replaces the previous one whole or not at all.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "JSONDismantle.h"
#include "QORDictionary.h"
#include "QORIOmyEditorUnstream.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMLocalSaveServices.h"
#include "QORPLMLocalSaveState.h"
#include "QORPLMLocalSaveTestHooks.h"
#include "QORPLMLocalSaveUtilities.h"
#include "QORPLMSessionSpace.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "QORPLMLocalSave";
constexpr int kFormatVersion = 1;
constexpr const char* kSlotPrefix = "QORPLMLocalSave/";

// --- base64 ------------------------------------------------------------------

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return text;
}

// False for text that is not padded base64.
bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  auto value = [](char c) -> int {
    const char* p = c ? std::char_traits<char>::find(kAlphabet, 64, c) : nullptr;
    return p ? static_cast<int>(p - kAlphabet) : -1;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    uint32_t n = 0;
    for (size_t j = 0; j < 4; ++j) {
      const int v = j >= 4 - static_cast<size_t>(pad) ? 0 : value(text[i + j]);
      if (v < 0) return false;
      n = (n << 6) | static_cast<uint32_t>(v);
    }
    bytes.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) bytes.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) bytes.push_back(static_cast<uint8_t>(n));
  }
  return true;
}

// --- rows and values ---------------------------------------------------------

std::string IdText(const QORPLMPhysicalId& id) { return id.IsNull() ? std::string() : id.ToString(); }

// Reads an id text ("" is the null id); throws on anything else, as the
// other reads of a malformed local save do.
QORPLMPhysicalId IdOf(const Json& text) {
  const std::string s = text.get<std::string>();
  QORPLMPhysicalId id;
  if (!s.empty() && FAILED(QORPLMPhysicalId::Parse(s, id))) throw std::invalid_argument("bad physical id");
  return id;
}

Json ValueJson(const QORPLMValue& value) {
  Json v = {{"kind", static_cast<int>(value.kind)}};
  switch (value.kind) {
    case QORPLMValueKind::String:
      v["text"] = value.text;
      break;
    case QORPLMValueKind::Real:
      v["real"] = value.real;
      break;
    case QORPLMValueKind::Integer:
    case QORPLMValueKind::Boolean:
      v["integer"] = value.integer;
      break;
    case QORPLMValueKind::Enumeration:
      v["text"] = value.text;
      v["enumType"] = value.enumType;
      break;
  }
  return v;
}

QORPLMValue ValueOf(const Json& v) {
  const int kind = v.at("kind").get<int>();
  switch (static_cast<QORPLMValueKind>(kind)) {
    case QORPLMValueKind::String:
      return QORPLMValue::String(v.at("text").get<std::string>());
    case QORPLMValueKind::Real:
      return QORPLMValue::Real(v.at("real").get<double>());
    case QORPLMValueKind::Integer:
      return QORPLMValue::Integer(v.at("integer").get<int64_t>());
    case QORPLMValueKind::Boolean:
      return QORPLMValue::Boolean(v.at("integer").get<int64_t>() != 0);
    case QORPLMValueKind::Enumeration:
      return QORPLMValue::Enumeration(v.at("enumType").get<std::string>(), v.at("text").get<std::string>());
  }
  throw std::invalid_argument("bad value kind");
}

Json ComponentJson(QORPLMComponentCore& core) {
  QORPLMComponentRow row = core.Row();
  // The session's load mode of a representation, not the stored one.
  if (auto* rep = dynamic_cast<QORPLMRepReferenceImpl*>(&core)) row.loadMode = rep->GetLoadMode();
  JSON::Dismantled<Json> attributes(Json::array());
  for (const auto& [name, value] : core.Attributes()) {
    JSON::Dismantled<Json> a(ValueJson(value));
    a.value["name"] = name;
    a.value["changed"] = core.ChangedAttributes().count(name) > 0;
    attributes.value.push_back(std::move(a.value));
  }
  return {{"id", IdText(row.physicalId)},
          {"kind", static_cast<int>(row.kind)},
          {"state", static_cast<int>(core.State())},
          {"knowledgeType", row.knowledgeType},
          {"lateType", row.lateType},
          {"displayName", row.displayName},
          {"revision", row.revision},
          {"owner", IdText(row.owner)},
          {"target", IdText(row.target)},
          {"order", row.order},
          {"position", row.position},
          {"frozen", row.frozen},
          {"rigidity", row.rigidity},
          {"repositionability", row.repositionability},
          {"loadMode", row.loadMode},
          {"cadIdentifier", row.cadIdentifier},
          {"embedded", row.embedded},
          {"onceInstantiable", row.onceInstantiable},
          {"editable", row.editable},
          {"lockHolder", row.lockHolder},
          {"created", row.createdTime},
          {"modified", row.modifiedTime},
          {"attributes", std::move(attributes.value)}};
}

// One object of a local save, read back.
struct SavedComponent {
  QORPLMComponentRow row;
  QORPLMComponentState state = QORPLMComponentState::Unchanged;
  std::map<std::string, QORPLMValue> attributes;
  std::set<std::string> changed;
};

SavedComponent ComponentOf(const Json& c) {
  SavedComponent saved;
  QORPLMComponentRow& row = saved.row;
  row.physicalId = IdOf(c.at("id"));
  if (row.physicalId.IsNull()) throw std::invalid_argument("null physical id");
  const int kind = c.at("kind").get<int>();
  const int state = c.at("state").get<int>();
  if (kind < 0 || kind > 3 || state < 0 || state > 3) throw std::invalid_argument("bad kind or state");
  row.kind = static_cast<QORPLMComponentKind>(kind);
  saved.state = static_cast<QORPLMComponentState>(state);
  row.knowledgeType = c.at("knowledgeType").get<std::string>();
  row.lateType = c.at("lateType").get<std::string>();
  row.displayName = c.at("displayName").get<std::string>();
  row.revision = c.at("revision").get<int64_t>();
  row.owner = IdOf(c.at("owner"));
  row.target = IdOf(c.at("target"));
  row.order = c.at("order").get<int64_t>();
  row.position = c.at("position").get<QORPLMPosition>();
  row.frozen = c.at("frozen").get<bool>();
  row.rigidity = c.at("rigidity").get<int32_t>();
  row.repositionability = c.at("repositionability").get<int32_t>();
  row.loadMode = c.at("loadMode").get<int32_t>();
  row.cadIdentifier = c.at("cadIdentifier").get<std::string>();
  row.embedded = c.at("embedded").get<bool>();
  row.onceInstantiable = c.at("onceInstantiable").get<bool>();
  row.editable = c.at("editable").get<bool>();
  row.lockHolder = c.at("lockHolder").get<std::string>();
  row.createdTime = c.at("created").get<int64_t>();
  row.modifiedTime = c.at("modified").get<int64_t>();
  for (const Json& a : c.at("attributes")) {
    const std::string name = a.at("name").get<std::string>();
    saved.attributes[name] = ValueOf(a);
    if (a.at("changed").get<bool>()) saved.changed.insert(name);
  }
  return saved;
}

// Frees an editor's block, which the C allocator made.
struct FreeBlock {
  void operator()(char* block) const { std::free(block); }
};

// --- session and connection ---------------------------------------------------

HRESULT Connected(QORPLMSessionSpace*& space, std::shared_ptr<QORPLMRepository>& repository) {
  RETURN_IF_FAILED(QORPLMSessionSpace::Current(space));
  repository = QORPLMConnections::Active();
  if (!repository || !repository->IsConnected()) return E_FAIL;
  return S_OK;
}

std::string SlotOf(const QORPLMRepository& repository) { return kSlotPrefix + repository.GetUser(); }

// --- restore -----------------------------------------------------------------

// Whether the saved instances make a reference hold itself, through the
// instances it owns and the references they instantiate: the store never
// holds such a structure (an open refuses it), and its occurrences would
// never end. Walked with a stack of its own, each reference once.
bool HoldsACycle(const std::vector<SavedComponent>& saved) {
  std::unordered_map<QORPLMPhysicalId, std::vector<QORPLMPhysicalId>> targets;
  for (const SavedComponent& s : saved) {
    if (s.row.kind == QORPLMComponentKind::Instance && s.state != QORPLMComponentState::Removed)
      targets[s.row.owner].push_back(s.row.target);
  }
  enum class Mark { Open, Done };
  std::unordered_map<QORPLMPhysicalId, Mark> marks;
  struct Visit {
    const QORPLMPhysicalId* reference;
    size_t next;
  };
  std::vector<Visit> stack;
  for (const auto& [start, unused] : targets) {
    if (marks.count(start)) continue;
    marks.emplace(start, Mark::Open);
    stack.push_back({&start, 0});
    while (!stack.empty()) {
      Visit& top = stack.back();
      const auto below = targets.find(*top.reference);
      if (below == targets.end() || top.next == below->second.size()) {
        marks[*top.reference] = Mark::Done;
        stack.pop_back();
        continue;
      }
      const QORPLMPhysicalId& target = below->second[top.next++];
      const auto mark = marks.find(target);
      if (mark != marks.end()) {
        if (mark->second == Mark::Open) return true;
        continue;
      }
      marks.emplace(target, Mark::Open);
      stack.push_back({&target, 0});
    }
  }
  return false;
}

// Rebuilds the saved objects and puts them into the space; made holds them.
// QOR_PLM_E_BAD_DATA, nothing made, for a structure that holds itself.
HRESULT Rebuild(const Json& components, QORPLMSessionSpace& space,
                const std::shared_ptr<QORPLMRepository>& repository,
                std::vector<QORIPLMComponent_var>& made) {
  std::vector<SavedComponent> saved;
  for (const Json& c : components) saved.push_back(ComponentOf(c));
  if (HoldsACycle(saved)) return QOR_PLM_E_BAD_DATA;

  std::unordered_map<QORPLMPhysicalId, QORPLMRef<QORPLMReferenceImpl>> references;
  std::unordered_map<QORPLMPhysicalId, QORPLMRef<QORPLMRepReferenceImpl>> repReferences;
  std::vector<QORPLMComponentCore*> cores;
  auto keep = [&](QORPLMComponentCore* core, SavedComponent& s) {
    core->ResetContent(s.row, std::move(s.attributes), std::move(s.changed), s.state);
    made.emplace_back(core->Component());
    cores.push_back(core);
  };
  // What others point at first: references and representation references.
  for (SavedComponent& s : saved) {
    if (s.row.kind == QORPLMComponentKind::Reference) {
      auto reference = QORPLMReferenceImpl::Make(s.row, repository, s.state);
      keep(reference.get(), s);
      if (!references.emplace(s.row.physicalId, reference).second) return QOR_PLM_E_BAD_DATA;
    } else if (s.row.kind == QORPLMComponentKind::RepReference) {
      auto rep = QORPLMRepReferenceImpl::Make(s.row, repository, s.state);
      keep(rep.get(), s);
      if (FAILED(rep->SetLoadMode(s.row.loadMode)) || !repReferences.emplace(s.row.physicalId, rep).second)
        return QOR_PLM_E_BAD_DATA;
    }
  }
  // Then the instances, and every aggregated object into its owner, in
  // sibling order. An object whose owner was not loaded any more was held by
  // nothing of the structures: it is not brought back.
  struct Child {
    const QORPLMComponentRow* row;
    QORPLMComponentCore* core;
  };
  std::vector<Child> children;
  std::vector<QORPLMRef<QORPLMInstanceImpl>> instances;
  std::vector<QORPLMRef<QORPLMRepInstanceImpl>> repInstances;
  for (SavedComponent& s : saved) {
    if (s.row.kind == QORPLMComponentKind::Instance) {
      const auto target = references.find(s.row.target);
      if (target == references.end()) return QOR_PLM_E_BAD_DATA;
      instances.push_back(QORPLMInstanceImpl::Make(s.row, repository, s.state, target->second));
      keep(instances.back().get(), s);
    } else if (s.row.kind == QORPLMComponentKind::RepInstance) {
      const auto target = repReferences.find(s.row.target);
      if (target == repReferences.end()) return QOR_PLM_E_BAD_DATA;
      repInstances.push_back(QORPLMRepInstanceImpl::Make(s.row, repository, s.state, target->second));
      keep(repInstances.back().get(), s);
    }
  }
  for (QORPLMComponentCore* core : cores) {
    if (core->Kind() != QORPLMComponentKind::Reference) children.push_back({&core->Row(), core});
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const Child& a, const Child& b) { return a.row->order < b.row->order; });
  for (const Child& child : children) {
    const auto owner = references.find(child.row->owner);
    if (owner == references.end()) continue;
    if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(child.core)) {
      owner->second->Adopt(QORPLMRef<QORPLMInstanceImpl>(instance));
    } else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(child.core)) {
      owner->second->Adopt(QORPLMRef<QORPLMRepInstanceImpl>(repInstance));
    } else if (auto* rep = dynamic_cast<QORPLMRepReferenceImpl*>(child.core)) {
      owner->second->Adopt(QORPLMRef<QORPLMRepReferenceImpl>(rep));
    }
  }
  for (size_t i = 0; i < cores.size(); ++i) {
    const HRESULT hr = space.Insert(cores[i]);
    if (FAILED(hr)) {
      for (size_t j = 0; j < i; ++j) cores[j]->DetachFromSpace();
      return hr;
    }
  }
  return S_OK;
}

// Hands each editor block to its unstreamer. S_FALSE when one was not taken.
HRESULT Unstream(const Json& editors) {
  HRESULT result = S_OK;
  for (const Json& e : editors) {
    const std::string name = e.at("name").get<std::string>();
    const int id = e.at("id").get<int>();
    const std::string unstreamer = e.at("unstreamer").get<std::string>();
    std::vector<uint8_t> block;
    if (!Base64Decode(e.at("block").get<std::string>(), block) || block.size() > UINT32_MAX)
      throw std::invalid_argument("bad editor block");
    QORBaseUnknown_var created;
    created.attach(QORCreateExternalObject(unstreamer.c_str()));
    const QORIOmyEditorUnstream_var reader(created.get());
    if (!reader) {
      result = S_FALSE;
      continue;
    }
    QORPLMRef<QOROmyEditor> editor =
        QORPLMRef<QOROmyEditor>::Adopt(new QOROmyEditor(QORString(name), id, nullptr));
    const HRESULT hr = reader->UnstreamBlock(editor.get(), reinterpret_cast<const char*>(block.data()),
                                             static_cast<uint32_t>(block.size()));
    if (FAILED(hr)) result = S_FALSE;
  }
  return result;
}

}  // namespace

HRESULT QORPLMLocalSaveUtilities::NewSession() {
  QORPLMLocalSaveState::Get().sessionStarted = true;
  return S_OK;
}

HRESULT QORPLMLocalSaveUtilities::Restore() {
  try {
    QORPLMSessionSpace* space = nullptr;
    std::shared_ptr<QORPLMRepository> repository;
    RETURN_IF_FAILED(Connected(space, repository));
    // A restore brings the objects back as they were: objects loaded since
    // would clash with them.
    if (space->GetLoadedCount() > 0) return E_FAIL;
    std::vector<uint8_t> data;
    const HRESULT read = repository->GetStore().GetLocalSave(SlotOf(*repository), data);
    if (read == QOR_PLM_E_NOT_FOUND) {
      QORPLMLocalSaveState::Get().sessionStarted = true;
      return S_FALSE;
    }
    RETURN_IF_FAILED(read);

    // The block is a file's word: what it made is taken apart on every way
    // out (JSONDismantle.h).
    JSON::Dismantled<Json> held;
    Json& saved = held.value;
    std::vector<QORIPLMComponent_var> made;
    try {
      if (!JSON::ParseInto(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), saved))
        return QOR_PLM_E_BAD_DATA;
      std::vector<uint8_t>().swap(data);
      if (saved.at("format").get<std::string>() != kFormat ||
          saved.at("version").get<int>() != kFormatVersion)
        return QOR_PLM_E_BAD_DATA;
      RETURN_IF_FAILED(Rebuild(saved.at("components"), *space, repository, made));
    } catch (const Json::exception&) {
      return QOR_PLM_E_BAD_DATA;
    } catch (const std::invalid_argument&) {
      return QOR_PLM_E_BAD_DATA;
    }
    HRESULT result = S_OK;
    try {
      result = Unstream(saved.at("editors"));
    } catch (const Json::exception&) {
      result = S_FALSE;
    } catch (const std::invalid_argument&) {
      result = S_FALSE;
    }
    if (result == S_OK) QORPLMLocalSaveState::Get().sessionStarted = true;
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORPLMLocalSaveServices::RunLocalSave() {
  QORPLMLocalSaveState& state = QORPLMLocalSaveState::Get();
  if (!state.sessionStarted) return E_FAIL;
  try {
    QORPLMSessionSpace* space = nullptr;
    std::shared_ptr<QORPLMRepository> repository;
    RETURN_IF_FAILED(Connected(space, repository));

    // Taken apart on every way out: letting the library destroy a large
    // value allocates, and fails when memory is short.
    JSON::Dismantled<Json> saved(Json::object());
    Json& editors = saved.value["editors"] = Json::array();
    for (QOROmyEditor* editor : state.editors) {
      char* buffer = nullptr;
      uint32_t length = 0;
      const HRESULT hr = editor->GetStream()->StreamBlock(&buffer, length);
      // The block is ours from here, whatever happens next.
      const std::unique_ptr<char, FreeBlock> owned(buffer);
      RETURN_IF_FAILED(hr);
      if (!buffer || length == 0) continue;
      const std::vector<uint8_t> bytes(buffer, buffer + length);
      editors.push_back({{"name", editor->GetName().str()},
                         {"id", editor->GetId()},
                         {"unstreamer", editor->GetStream()->GetUnstreamerClassName().str()},
                         {"block", Base64Encode(bytes)}});
    }

    QORListPtrQORIPLMComponent loaded;
    RETURN_IF_FAILED(space->ListLoadedComponents(loaded));
    std::vector<QORPLMComponentCore*> cores;
    for (int i = 1; i <= loaded.Size(); ++i) {
      QORPLMComponentCore* core = QORPLMCoreOf(loaded[i]);
      if (core && core->Repository() == repository) cores.push_back(core);
    }
    // A stable order, so that two local saves of the same session are the same text.
    std::sort(cores.begin(), cores.end(),
              [](const QORPLMComponentCore* a, const QORPLMComponentCore* b) { return a->Id() < b->Id(); });
    Json& components = saved.value["components"] = Json::array();
    // Room first: a component that could not be put would go whole.
    components.get_ref<Json::array_t&>().reserve(cores.size());
    for (QORPLMComponentCore* core : cores) components.push_back(ComponentJson(*core));
    saved.value["format"] = kFormat;
    saved.value["version"] = kFormatVersion;

    std::string text;
    try {
      text = saved.value.dump();
    } catch (const Json::exception&) {
      // Text that is not UTF-8 would not come back as it was.
      return E_FAIL;
    }
    return repository->GetStore().PutLocalSave(SlotOf(*repository),
                                               std::vector<uint8_t>(text.begin(), text.end()));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void QORPLMLocalSaveTestHooks::FailEditorCreation(HRESULT code) {
  QORPLMLocalSaveState::Get().failEditorCreation = code;
}

void QORPLMLocalSaveTestHooks::FailEditorRegistration(HRESULT code) {
  QORPLMLocalSaveState::Get().failEditorRegistration = code;
}

bool QORPLMLocalSaveTestHooks::IsSessionStarted() { return QORPLMLocalSaveState::Get().sessionStarted; }

const char* QORPLMLocalSaveTestHooks::SlotPrefix() { return kSlotPrefix; }
