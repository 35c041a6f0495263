// Default answers of the two adapters: E_NOTIMPL, arguments left as they were.
#include <gtest/gtest.h>

#include "LumoCSGenUXManipulatorsBuilderAdapter.h"
#include "LumoECSGenUXModelerIntegrationAdapter.h"
#include "QORPathElement.h"

namespace {

TEST(LumoCSGenUXAdapters, BuilderAdapterBuildsNothingAndLeavesTheOutputsAlone) {
  auto* adapter = new LumoCSGenUXManipulatorsBuilderAdapter;
  // Calls go through the interface pointer, so they test the virtual overrides; the type of the
  // second argument picks the Build overload.
  LumoICSGenUXManipulatorsBuilder* builder = adapter;
  const std::vector<QORUnicodeString> names{"length", "angle"};

  // Two null entries make both clearing and appending visible in the size check.
  std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>> results(2);
  EXPECT_EQ(builder->Build(names, results), E_NOTIMPL);
  EXPECT_EQ(results.size(), 2u);

  // The manipulator class is only forward-declared here, so no real one can be created; the
  // adapter's address serves as a recognisable non-null value.
  auto* kept = reinterpret_cast<LumoCSGenUXBaseManipulator*>(adapter);  // a marker, never dereferenced
  std::vector<LumoCSGenUXBaseManipulator*> manipulators{kept};
  EXPECT_EQ(builder->Build(names, manipulators), E_NOTIMPL);
  EXPECT_EQ(manipulators, std::vector<LumoCSGenUXBaseManipulator*>{kept});

  Ovn::Parameters parameters;
  ASSERT_EQ(parameters.WriteString("Modeler", "M"), S_OK);
  // The snapshot is taken with one entry present, so a removed entry would show up as well as an
  // added one.
  const std::string before = parameters.ToJSON();
  JSON::JOStream existing;
  existing.Add("kept", true);
  // An implemented SerializeAll appends to this list, so the size must stay 1 and the first stream
  // must keep its text.
  std::vector<JSON::JOStream> outputs{existing};
  EXPECT_EQ(builder->SerializeAll(names, parameters, outputs), E_NOTIMPL);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].Stringify().str(), R"({"kept":true})");
  EXPECT_EQ(parameters.ToJSON(), before);

  // The count starts at 1 and the calls must leave no extra reference behind, so this release
  // returns 0 and ends the adapter.
  EXPECT_EQ(adapter->Release(), 0u);
}

// A modeler must give its own six operations; the adapter gives the rest.
class TestModelerIntegration : public LumoECSGenUXModelerIntegrationAdapter {
 public:
  HRESULT GetModelerName(QORUnicodeString& name) override {
    name = "TestModeler";
    return S_OK;
  }
  HRESULT GetSupportedTypes(std::vector<QORUnicodeString>&) override { return S_OK; }
  HRESULT GetObjectDescription(QORBaseUnknown*, JSON::JOStream&) override { return S_OK; }
  HRESULT GetObjectIcon(QORBaseUnknown*, QORUnicodeString&) override { return S_OK; }
  HRESULT IsObjectEditable(QORBaseUnknown*, bool&) override { return S_OK; }
  HRESULT GetActiveObject(Ovn::Parameters&, QORBaseUnknown*& object) override {
    object = nullptr;
    return S_OK;
  }
};

TEST(LumoCSGenUXAdapters, ModelerIntegrationAdapterAnswersNotImplementedAndWritesNothing) {
  auto* modeler = new TestModelerIntegration;
  // The smart pointer takes a reference of its own beside the one from new, so the count is now 2.
  LumoICSGenUXModelerIntegration_var integration(modeler);
  ASSERT_TRUE(integration);
  QORPathElement_var path;
  // attach hands the reference from new over to path, which is why no explicit Release follows for
  // this object.
  path.attach(new QORPathElement);
  Ovn::Parameters parameters;

  // The fields set here differ from their defaults, so an entry that was reset would not match the
  // checks below.
  LumoCSGenUXElementInfo info;
  info.names = {"kept"};
  info.icon = "keptIcon";
  info.isFeature = true;
  info.subElementIndexes = {4};
  std::vector<LumoCSGenUXElementInfo> infos{info};
  EXPECT_EQ(integration->GetPathElementInfo(path.get(), nullptr, parameters, infos, nullptr), E_NOTIMPL);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].icon.str(), "keptIcon");
  EXPECT_EQ(infos[0].names, std::vector<QORUnicodeString>{"kept"});

  std::vector<std::vector<QORUnicodeString>> names{{"n"}};
  std::vector<QORUnicodeString> icons{"i"};
  std::vector<JSON::JOStream> data(1);
  EXPECT_EQ(integration->GetNamesAndIconFromPathElement(path.get(), nullptr, parameters, names, icons, data,
                                                        nullptr),
            E_NOTIMPL);
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(icons, std::vector<QORUnicodeString>{"i"});
  EXPECT_EQ(data.size(), 1u);

  // 7 lies outside the documented 0 to 2 and must get the same answer; icon is created anew in
  // each pass, so no pass can hide a write made by another.
  for (const int dimension : {0, 1, 2, 7}) {
    SCOPED_TRACE(dimension);
    QORUnicodeString icon("before");
    EXPECT_EQ(integration->GetIconFromBRepDimension(dimension, icon), E_NOTIMPL);
    EXPECT_EQ(icon.str(), "before");
  }
  QORUnicodeString module("before");
  EXPECT_EQ(integration->GetIconsModule(module), E_NOTIMPL);
  EXPECT_EQ(module.str(), "before");

  // The modeler's own operations stay its own.
  QORUnicodeString name;
  EXPECT_EQ(integration->GetModelerName(name), S_OK);
  EXPECT_EQ(name.str(), "TestModeler");

  // The smart pointer must let go first: the count falls from 2 to 1, and the Release below then
  // returns 0. In the opposite order Release would return 1.
  integration.reset();
  EXPECT_EQ(modeler->Release(), 0u);
}

}  // namespace
