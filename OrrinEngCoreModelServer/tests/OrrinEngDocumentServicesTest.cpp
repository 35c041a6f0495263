// The document behind a selection path, on the example model opened through
// the session's commands; the rim gets a second representation.
#include "OrrinEngCoreModelHelper.h"
#include "OrrinEngDocumentServices.h"
#include "OrrinEngTestSupport.h"
#include "QORDocument.h"
#include "QORPLMStoreSeed.h"

namespace orrinengtest {
namespace {

// Checks which document a selection path leads to, using a rim part that has two representations
// and sits under both wheels. The fixture writes the second representation to the store, then
// opens the model and keeps its root occurrence, from which the tests walk down to build their
// paths. Expected ids are read from the store, not from the session under test.
class OrrinEngDocuments : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    // The store is changed before the model is opened, so the session reads the rim with both
    // representations.
    ChangeStore(StorePath(), [](QORPLMStore& store) {
      QORPLMPhysicalId rimId;
      ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRimId, rimId), S_OK);
      QORPLMComponentRow rim;
      ASSERT_EQ(store.ReadComponent(rimId, rim), S_OK);
      const QORPLMComponentRow decal = QORPLMStoreSeed::RepReference(rim, "Rim decal");
      QORPLMSaveBatch batch;
      batch.created = {decal, QORPLMStoreSeed::RepInstance(rim, decal, 2)};
      std::vector<QORPLMRefusal> refused;
      ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
    });
    LoadLibraries();
    OpenExample();
    OrrinEngCoreModelHelper helper;
    ASSERT_EQ(helper.GetRootOccurrence(*root_.put()), S_OK);
  }
  void TearDown() override {
    // The fixture's members outlive TearDown, so the occurrence is released here, before the base
    // class tears down.
    root_.reset();
    EngTest::TearDown();
  }

  std::string RepId(const char* displayName) const { return StoreReader(StorePath()).IdOf(displayName, 2); }

  QORIPLMNavOccurrence_var root_;
};

TEST_F(OrrinEngDocuments, PathsGiveTheDocumentOfTheirRepresentation) {
  const QORIPLMNavOccurrence_var frontRim = Child(Child(root_.get(), "Front wheel").get(), "Rim.1");
  const QORIPLMNavOccurrence_var rearRim = Child(Child(root_.get(), "Rear wheel").get(), "Rim.1");
  const std::vector<QORIPLMNavRepOccurrence_var> reps = Reps(frontRim.get());
  // Stops the test before reps[1] is indexed below.
  ASSERT_EQ(reps.size(), 2u);

  const struct {
    const char* name;
    QORPathElement_var path;
    const char* representation;
  } rows[] = {
      {"representation occurrence", PathOf(reps[1].get()), "Rim decal"},
      {"product occurrence with two representations", PathOf(frontRim.get()), "Rim shape"},
      {"the same part elsewhere", PathOf(rearRim.get()), "Rim shape"},
  };
  // Set by the second row and compared in the third: front and rear rim must yield the same
  // pointer, not just equal ids.
  QORDocument* rimShape = nullptr;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts null for each row, so a call that succeeds without giving a document is caught.
    QORDocument* document = nullptr;
    ASSERT_EQ(OrrinEngDocumentServices::GetDocumentFromPathElement(row.path.get(), document), S_OK);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetRepReferenceId().ToString(), RepId(row.representation));
    if (std::string(row.representation) == "Rim shape") {
      if (!rimShape) rimShape = document;
      EXPECT_EQ(document, rimShape);  // one document per representation reference
    }
  }
}

TEST_F(OrrinEngDocuments, NoRepresentationNoDocument) {
  // A non-null marker, compared but never dereferenced: a failing call that wrote even null to its
  // output would show.
  QORDocument* const untouched = reinterpret_cast<QORDocument*>(this);
  QORDocument* document = untouched;
  EXPECT_EQ(OrrinEngDocumentServices::GetDocumentFromPathElement(nullptr, document), E_FAIL);
  EXPECT_EQ(document, untouched);
  // The frame assembly has no representation of its own.
  const QORIPLMNavOccurrence_var frame = Child(root_.get(), "Frame.1");
  EXPECT_EQ(OrrinEngDocumentServices::GetDocumentFromPathElement(PathOf(frame.get()).get(), document),
            E_FAIL);
  EXPECT_EQ(document, untouched);
}

}  // namespace
}  // namespace orrinengtest
