// The selection-suggestions command through the host's loader, on selections
// made in a live view tree. Their id paths resolve to paths of test objects:
// "Root/Part/<feature>[/<cell>]", where the features are
//   "Pad"   a solid box (six faces),
//   "Sheet" a square face (one face),
//   "Anon"  a feature without alias,
// and the cell ids "Face" and "Edge" stand for the first face and edge of the
// feature's body. Modelers declared on late types:
// - "LumoSuggestIconModeler": icons of its own, no path information;
// - "LumoSuggestInfoModeler": path information for paths under "Modeled";
// - any other modeler: no integration.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "LumoECSGenUXModelerIntegrationAdapter.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"
#include "QORBody.h"
#include "QORDictionary.h"
#include "QORGeometryOCCT.h"
#include "QORIAlias.h"
#include "QORIGeometricalElement.h"
#include "QORIObjectIdentity.h"
#include "QORIFeatureObject.h"
#include "QORPathElement.h"

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr const char* kFramework = "LumoSuggestOperationTests";
constexpr const char* kCommand = "LumoCSGenUXSelectionSuggestionsOperation";

// An object of a path, with the id that selections record.
class PathObject : public QORIObjectIdentity {
 public:
  PathObject(std::string id, const char* lateType = nullptr) : id_(std::move(id)) { SetLateType(lateType); }
  HRESULT GetObjectId(QORUnicodeString& id) override {
    id = id_;
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIObjectIdentity ? static_cast<QORIObjectIdentity*>(this)
                                         : QORIObjectIdentity::QueryOwnInterface(iid);
  }

 private:
  std::string id_;
};

// A feature: its alias and result body answer through the extensions of
// its late type.
class Feature : public PathObject {
 public:
  Feature(std::string id, const char* lateType, std::string alias, QORBody_var body)
      : PathObject(std::move(id), lateType), alias(std::move(alias)), body(std::move(body)) {}
  std::string alias;
  QORBody_var body;
};

Feature* FeatureOf(QORBaseUnknown* extension) { return dynamic_cast<Feature*>(extension->GetImpl()); }

class FeatureAlias : public QORIAlias {
 public:
  QORUnicodeString GetAlias() override { return FeatureOf(this)->alias; }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIAlias ? static_cast<QORIAlias*>(this) : QORIAlias::QueryOwnInterface(iid);
  }
};

class FeatureResult : public QORIGeometricalElement {
 public:
  QORBaseUnknown_var GetBodyResult() override { return QORBaseUnknown_var(FeatureOf(this)->body.get()); }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIGeometricalElement ? static_cast<QORIGeometricalElement*>(this)
                                             : QORIGeometricalElement::QueryOwnInterface(iid);
  }
};

class FeatureSpec : public QORISpecObject {
 public:
  QORUnicodeString GetType() override { return "Test"; }
  bool IsUpToDate() override { return true; }
  QORBaseUnknown_var GetFather() override { return nullptr; }
  QORBaseUnknown_var GetFeatContainer() override { return nullptr; }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORISpecObject ? static_cast<QORISpecObject*>(this)
                                     : QORISpecObject::QueryOwnInterface(iid);
  }
};

// The modelers' integrations.
class IconIntegration : public LumoECSGenUXModelerIntegrationAdapter {
 public:
  HRESULT GetModelerName(QORUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetSupportedTypes(std::vector<QORUnicodeString>&) override { return E_NOTIMPL; }
  HRESULT GetObjectDescription(QORBaseUnknown*, JSON::JOStream&) override { return E_NOTIMPL; }
  HRESULT GetObjectIcon(QORBaseUnknown*, QORUnicodeString&) override { return E_NOTIMPL; }
  HRESULT IsObjectEditable(QORBaseUnknown*, bool&) override { return E_NOTIMPL; }
  HRESULT GetActiveObject(Ovn::Parameters&, QORBaseUnknown*&) override { return E_NOTIMPL; }
  HRESULT GetIconFromBRepDimension(const int& dimension, QORUnicodeString& icon) override {
    icon = "icon-" + std::to_string(dimension);
    return E_FAIL;  // never checked
  }
  HRESULT GetIconsModule(QORUnicodeString& module) override {
    module = "LumoSuggestIcons";
    return E_FAIL;
  }
};

class InfoIntegration : public IconIntegration {
 public:
  HRESULT GetPathElementInfo(QORPathElement* path, OvnViewTreeKey* key, Ovn::Parameters&,
                             std::vector<LumoCSGenUXElementInfo>& infos,
                             OvnSelectionObject* selection) override {
    QORUnicodeString leaf;
    QORIObjectIdentity_var identity(path->GetElement(path->GetSize()).get());
    if (!identity || !key || !selection) return E_FAIL;
    identity->GetObjectId(leaf);
    if (leaf.str() != "Modeled") return E_FAIL;
    LumoCSGenUXElementInfo info;
    info.names = {"Modeled object", "second name"};
    info.icon = "modeled-icon";
    info.pathElement.Add("custom", "address");
    info.isFeature = true;
    info.subElementIndexes = {4, 2};
    infos.push_back(info);
    info.names = {"Part of it"};
    info.isFeature = false;
    info.subElementIndexes.clear();
    infos.push_back(info);
    return S_OK;
  }
};

// The objects the id paths resolve to, for one test.
std::map<std::string, QORBaseUnknown_var> objects;

HRESULT Resolve(const std::vector<QORUnicodeString>& idPath, const QORUnicodeString&, QORPathElement*& path) {
  path = nullptr;
  QORPathElement_var built;
  built.attach(new QORPathElement());
  Feature* feature = nullptr;
  for (const QORUnicodeString& id : idPath) {
    QORBaseUnknown_var object;
    if (const auto found = objects.find(id.str()); found != objects.end()) {
      object = found->second;
      if (auto* f = dynamic_cast<Feature*>(object.get())) feature = f;
    } else if ((id.str() == "Face" || id.str() == "Edge") && feature && feature->body) {
      QORListPtrQORCell cells;
      feature->body->GetAllCells(cells, id.str() == "Face" ? 2 : 1);
      if (cells.Size() >= 1) object = cells[1];
    }
    if (!object) return E_FAIL;
    built->AddChildElement(object.get());
  }
  path = built.release();
  return S_OK;
}

class LumoCSGenUXSelectionSuggestionsOperationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* type : {"LumoSuggestFeature", "LumoSuggestAnon"})
      ASSERT_EQ(QORDictionary::RegisterLateType(type, "LumoSuggestSpec", kFramework), S_OK);
    ASSERT_EQ(QORRegisterExtension<FeatureSpec>("LumoSuggestSpecExt", QORExtensionKind::Data,
                                                "LumoSuggestSpec", IID_QORISpecObject, kFramework),
              S_OK);
    ASSERT_EQ(QORRegisterExtension<FeatureResult>("LumoSuggestResultExt", QORExtensionKind::Data,
                                                  "LumoSuggestSpec", IID_QORIGeometricalElement, kFramework),
              S_OK);
    ASSERT_EQ(QORRegisterExtension<FeatureAlias>("LumoSuggestAliasExt", QORExtensionKind::Data,
                                                 "LumoSuggestFeature", IID_QORIAlias, kFramework),
              S_OK);
    ASSERT_EQ(QORRegisterExtension<IconIntegration>("LumoSuggestIconExt", QORExtensionKind::Code,
                                                    "LumoSuggestIconModeler",
                                                    IID_LumoICSGenUXModelerIntegration, kFramework),
              S_OK);
    ASSERT_EQ(QORRegisterExtension<InfoIntegration>("LumoSuggestInfoExt", QORExtensionKind::Code,
                                                    "LumoSuggestInfoModeler",
                                                    IID_LumoICSGenUXModelerIntegration, kFramework),
              S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    std::string error;
    library_ = loader_.Load("LumoCSGenUXOperations", error);
    ASSERT_NE(library_, nullptr) << error;
    // After the load: the PLM access registers its own resolver as it loads.
    previous_ = OvnSelectionObject::SetPathResolver(&Resolve);
    key_.attach(new OvnViewTreeKey());

    const QORGeoFactory_var factory = QORGeoFactory::Create(0.001);
    box_ = QORMakeBody(factory.get(), BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    sheet_ = QORMakeBody(factory.get(),
                         BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), 0, 5, 0, 5).Face());
    ASSERT_TRUE(box_ && sheet_);
    Add(new PathObject("Root"));
    Add(new PathObject("Part"));
    Add(new PathObject("Modeled"));
    Add(new Feature("Pad", "LumoSuggestFeature", "Pad.1", box_));
    Add(new Feature("Sheet", "LumoSuggestFeature", "Sheet.1", sheet_));
    Add(new Feature("Anon", "LumoSuggestAnon", "", box_));
  }
  void TearDown() override {
    objects.clear();
    OvnSelectionObject::SetPathResolver(previous_);
  }

  static void Add(PathObject* object) {
    QORIObjectIdentity_var held;
    held.attach(object);
    QORUnicodeString id;
    object->GetObjectId(id);
    objects[id.str()] = QORBaseUnknown_var(held.get());
  }
  // The tag of the first cell of that dimension in body, as text.
  static std::string FirstTag(const QORBody_var& body, int dimension) {
    QORListPtrQORCell cells;
    body->GetAllCells(cells, dimension);
    return cells.Size() ? std::to_string(cells[1]->GetPersistentTag()) : "";
  }

  // A request selecting those id paths in the test's view tree (or in the
  // tree of that key id).
  Ovn::Parameters Request(const char* modeler, const std::vector<std::string>& idPaths,
                          const char* treeKey = nullptr) const {
    Ovn::Parameters in;
    std::vector<Ovn::Parameters> sets(idPaths.size());
    std::vector<Ovn::Parameters*> pointers;
    for (size_t i = 0; i < idPaths.size(); ++i) {
      sets[i].WriteString("idPath", idPaths[i]);
      sets[i].WriteString("treeKey", treeKey ? QORUnicodeString(treeKey) : key_->GetKeyId());
      pointers.push_back(&sets[i]);
    }
    EXPECT_EQ(in.WriteObjectArrayPrivate("SelectionPaths", OvnSelectionObject::_Type, pointers), S_OK);
    in.WriteString("Modeler", modeler);
    return in;
  }
  ordered_json Address(const char* idPath) const {
    return ordered_json{{"treeKey", key_->GetKeyId().str()}, {"idPath", idPath}};
  }

  // Runs the command: its code, the suggestions parsed, the icons module.
  struct Answer {
    HRESULT hr = E_UNEXPECTED;
    std::vector<ordered_json> suggestions;
    std::string iconsModule;
  };
  Answer Run(const Ovn::Parameters& in) {
    Answer answer;
    BrelCommand op = library_->CreateCommand(node_, kCommand, 1);
    EXPECT_TRUE(op);
    if (!op) return answer;
    const BrelResult result = op->OnCommand(in, channel_);
    answer.hr = result.hr;
    std::vector<QORUnicodeString> texts;
    EXPECT_EQ(result.output.ReadStringArray("Suggestions", texts), S_OK) << result.output.ToJSON();
    for (const QORUnicodeString& text : texts) answer.suggestions.push_back(ordered_json::parse(text.str()));
    QORUnicodeString module;
    EXPECT_EQ(result.output.ReadString("IconsModule", module), S_OK);
    answer.iconsModule = module.str();
    return answer;
  }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  OvnSelectionObject::PathResolver previous_ = nullptr;
  OvnSharableVar<OvnViewTreeKey> key_;
  QORBody_var box_, sheet_;
  Ovn::Node node_{"LumoSuggestNode"};
  Ovn::Channel channel_;
};

TEST_F(LumoCSGenUXSelectionSuggestionsOperationTest, IsAReadOnlyCommandOfTheLibrary) {
  BrelCommand op = library_->CreateCommand(node_, kCommand, 1);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetCommandName().str(), kCommand);
  EXPECT_NE(dynamic_cast<BrelReadOnlyOperation*>(op.get()), nullptr);
}

TEST_F(LumoCSGenUXSelectionSuggestionsOperationTest, AWholeFeatureIsSuggestedWithTheSelectionsAddress) {
  const Answer answer = Run(Request("LumoSuggestNobody", {"Root/Part/Pad"}));
  EXPECT_EQ(answer.hr, S_OK);
  ASSERT_EQ(answer.suggestions.size(), 1u);
  EXPECT_EQ(answer.suggestions[0],
            (ordered_json{{"elements",
                           ordered_json::array({ordered_json{{"names", {"Pad.1"}},
                                                             {"icon", "Pad.1"},
                                                             {"pathElement", Address("Root/Part/Pad")}}})}}));
  EXPECT_EQ(answer.iconsModule, "");
}

TEST_F(LumoCSGenUXSelectionSuggestionsOperationTest,
       ACellIsSuggestedBesideItsFeatureWhenItIsNotTheWholeResult) {
  const std::string boxFace = "Face." + FirstTag(box_, 2);
  const std::string boxEdge = "Edge." + FirstTag(box_, 1);
  const std::string sheetEdge = "Edge." + FirstTag(sheet_, 1);
  const struct {
    const char* modeler;
    const char* idPath;
    const char* featurePath;
    const char* alias;
    std::string cellName;  // empty: no cell element
    const char* featureIcon;
    const char* cellIcon;
  } rows[] = {
      {"LumoSuggestNobody", "Root/Part/Pad/Face", "Root/Part/Pad", "Pad.1", boxFace, "Pad.1", "Face"},
      {"LumoSuggestNobody", "Root/Part/Pad/Edge", "Root/Part/Pad", "Pad.1", boxEdge, "Pad.1", "Edge"},
      {"LumoSuggestNobody", "Root/Part/Sheet/Face", "Root/Part/Sheet", "Sheet.1", "", "Sheet.1", nullptr},
      {"LumoSuggestNobody", "Root/Part/Sheet/Edge", "Root/Part/Sheet", "Sheet.1", sheetEdge, "Sheet.1",
       "Edge"},
      {"LumoSuggestIconModeler", "Root/Part/Pad/Face", "Root/Part/Pad", "Pad.1", boxFace, "icon-2", "icon-2"},
      {"LumoSuggestIconModeler", "Root/Part/Sheet/Edge", "Root/Part/Sheet", "Sheet.1", sheetEdge, "icon-1",
       "icon-1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.modeler) + " " + row.idPath);
    const Answer answer = Run(Request(row.modeler, {row.idPath}));
    EXPECT_EQ(answer.hr, S_OK);
    ASSERT_EQ(answer.suggestions.size(), 1u);
    ordered_json elements = ordered_json::array();
    // The feature with its own address, the cell with the selection's.
    elements.push_back(
        {{"names", {row.alias}}, {"icon", row.featureIcon}, {"pathElement", Address(row.featurePath)}});
    if (!row.cellName.empty())
      elements.push_back(
          {{"names", {row.cellName}}, {"icon", row.cellIcon}, {"pathElement", Address(row.idPath)}});
    EXPECT_EQ(answer.suggestions[0], (ordered_json{{"elements", elements}}));
    EXPECT_EQ(answer.iconsModule,
              std::string(row.modeler) == "LumoSuggestIconModeler" ? "LumoSuggestIcons" : "");
  }
}

TEST_F(LumoCSGenUXSelectionSuggestionsOperationTest, AModelerAnswersForItsOwnPaths) {
  const Answer answer = Run(Request("LumoSuggestInfoModeler", {"Root/Part/Modeled", "Root/Part/Pad"}));
  EXPECT_EQ(answer.hr, S_OK);
  ASSERT_EQ(answer.suggestions.size(), 2u);
  EXPECT_EQ(answer.suggestions[0].dump(),
            R"({"elements":[{"pathElement":{"custom":"address"},"names":["Modeled object","second name"],)"
            R"("icon":"modeled-icon","isFeature":true,"subElementIndexes":[4,2]},)"
            R"({"pathElement":{"custom":"address"},"names":["Part of it"],"icon":"modeled-icon",)"
            R"("isFeature":false,"subElementIndexes":[]}]})");
  // Where the modeler tells nothing, the feature's alias answers; its icon
  // comes from the modeler.
  EXPECT_EQ(answer.suggestions[1]["elements"][0]["names"], ordered_json({"Pad.1"}));
  EXPECT_EQ(answer.suggestions[1]["elements"][0]["icon"], "icon--1");
  EXPECT_EQ(answer.iconsModule, "LumoSuggestIcons");
}

TEST_F(LumoCSGenUXSelectionSuggestionsOperationTest,
       SelectionsThatCannotBeAnsweredGiveNothingAndRepeatsCountOnce) {
  const struct {
    const char* what;
    std::vector<std::string> idPaths;
    const char* treeKey;
    size_t suggestions;
  } rows[] = {
      {"no selection", {}, nullptr, 0},
      {"a tree that does not exist", {"Root/Part/Pad"}, "NoSuchTree", 0},
      {"a path that resolves to nothing", {"Root/Nowhere"}, nullptr, 0},
      {"a path without a feature", {"Root/Part"}, nullptr, 0},
      {"a feature without alias", {"Root/Part/Anon/Face"}, nullptr, 0},
      {"the same selection twice", {"Root/Part/Pad/Face", "Root/Part/Pad/Face"}, nullptr, 1},
      {"a good one between bad ones", {"Root/Nowhere", "Root/Part/Sheet", "Root/Part"}, nullptr, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Answer answer = Run(Request("LumoSuggestNobody", row.idPaths, row.treeKey));
    EXPECT_EQ(answer.hr, S_OK);
    EXPECT_EQ(answer.suggestions.size(), row.suggestions);
  }
  // Without any readable selection array the answer is still written.
  Ovn::Parameters in;
  in.WriteString("SelectionPaths", "not an array of selections");
  const Answer answer = Run(in);
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_TRUE(answer.suggestions.empty());
  EXPECT_EQ(answer.iconsModule, "");
}

TEST_F(LumoCSGenUXSelectionSuggestionsOperationTest, UnreadableSelectionIsReportedOnTheInput) {
  Ovn::Parameters in;
  Ovn::Parameters broken;
  broken.WriteString("something", "else");
  std::vector<Ovn::Parameters*> sets{&broken};
  ASSERT_EQ(in.WriteObjectArrayPrivate("SelectionPaths", OvnSelectionObject::_Type, sets), S_OK);
  in.WriteString("Modeler", "LumoSuggestNobody");
  const Answer answer = Run(in);
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_TRUE(answer.suggestions.empty());
  // Where the host reads it: on its own input.
  ASSERT_EQ(in.GetPublishedErrors().size(), 1u);
  EXPECT_EQ(in.GetPublishedErrors().front().str(),
            "Unserialize Error in Parameters::ReadObjectArray() property <SelectionPaths> type <" +
                std::string(OvnSelectionObject::_Type) + ">");
}

}  // namespace
