// Visual-style objects: their accessors and gates, the hand-over to the visual-style traits, the
// wire-frame test of plots, and the default visual styles every database holds.

#include "database/entities/objects/OdDbVisualStyle.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/objects/OdGiVisualStyleImpl.h"
#include "database/entities/objects/tests/VisualStyleTestSupport.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The tests work on real database objects: styles are created, filed in the drawing's visual-style
// dictionary, and opened again by id or name. Teardown releases the drawing before the classes are
// unregistered, so the styles it holds are gone by then.
class VisualStyleObject : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  VisualStyleObject() {
    oddbRegisterVisualStyleDataClasses();
    OdDbVisualStyle::registerClass();
  }
  ~VisualStyleObject() override {
    drawing.database.release();
    OdDbVisualStyle::unregisterClass();
    oddbUnregisterVisualStyleDataClasses();
  }

  OdDbDictionaryPtr styles(OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbDictionary::cast(
        drawing.database->getVisualStyleDictionaryId(true).openObjectOrThrow(mode));
  }

  // A style filed under the name, with a value away from its type's.
  OdDbObjectId addStyle(const OdString& name, OdInt32 type) {
    const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
    style->setDescription(name);
    style->setType(type);
    OdStaticRxObject<OdGiFaceStyleImpl> face;
    // 77 is the mark of a style made by a test: finding it later proves that the default styles
    // did not replace it. It must follow setType, which writes the lighting model itself.
    face.setLightingModel(77);
    // The face style lives on the stack, so its values must be copied here; the tests read the 77
    // long after this function has returned.
    style->setFaceStyle(face);
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
        drawing.database->getVisualStyleDictionaryId(false).openObjectOrThrow(OdDb::kForWrite));
    return dictionary->setEntry(name, style.get());
  }

  // Files a dictionary without entries before the default styles are made, so that a test decides
  // which names are already present. It has to run before addStyle.
  void makeEmptyDictionary() {
    oddbOpenNamedObjects(drawing.database, OdDb::kForWrite)
        ->setEntry(u"ACAD_VISUALSTYLE", OdDbDictionary::createObject().get());
  }

  std::vector<std::string> names() {
    std::vector<std::string> found;
    // The collated order makes the list comparable with a fixed one, whatever order the styles
    // were added in.
    for (OdDbDictionaryIteratorPtr it = styles()->newEntryIterator(OdDbDictionary::kDictCollated);
         !it->atEnd(); it->advance())
      found.push_back(it->entryName().ansiChars());
    return found;
  }
};

TEST_F(VisualStyleObject, TheDefaultStylesOfADatabase) {
  oddbEnsureDefaultVisualStyles(drawing.database);
  EXPECT_EQ(names(), visual_style_test::kDefaultNames);
  const OdDbDictionaryPtr dictionary = styles();
  // The 14 styles that must carry the internal flag; the other 10 default names must not.
  const std::vector<std::string> internal = {
      "Flat",        "FlatWithEdges", "Gouraud",     "GouraudWithEdges", "Basic",
      "Dim",         "Brighten",      "Thicken",     "Linepattern",      "Facepattern",
      "ColorChange", "JitterOff",     "OverhangOff", "EdgeColorOff"};
  for (const std::string& name : visual_style_test::kDefaultNames) {
    SCOPED_TRACE(name);
    const OdString key(name.c_str());
    const OdDbVisualStylePtr style = OdDbVisualStyle::cast(dictionary->openEntryByName(key));
    // The cast gives null for a missing entry as well as for an object of another class, so this
    // stops the test before the pointer is used.
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->description(), key);
    EXPECT_EQ(style->type(), oddbVisualStyleTypeFromName(key));
    EXPECT_EQ(style->internalFlag(),
              std::find(internal.begin(), internal.end(), name) != internal.end());
  }
  const OdDbVisualStylePtr wireframe =
      OdDbVisualStyle::cast(dictionary->openEntryByName(u"2dWireframe"));
  EXPECT_EQ(wireframe->type(), 4);
  EXPECT_EQ(wireframe->faceStyle().lightingModel(), 0);
  EXPECT_EQ(wireframe->edgeStyle().edgeModel(), 1);
  EXPECT_TRUE(wireframe->isWireframe());
  const OdDbVisualStylePtr sketchy = OdDbVisualStyle::cast(dictionary->openEntryByName(u"Sketchy"));
  // 11 = 8 + 2 + 1, the bits for edge colour, overhang and jitter.
  EXPECT_EQ(sketchy->edgeStyle().edgeModifiers(), 11u);
}

TEST_F(VisualStyleObject, PresentStylesAreKeptAndMatchedByName) {
  makeEmptyDictionary();
  // Three of the four styles stand for default names and the last does not. The lighting model 77
  // tells them from styles that were newly made.
  const OdDbObjectId hidden = addStyle(u"Hidden", 6);
  const OdDbObjectId realistic = addStyle(u"Realistic", 2);
  // Matched without case, but only exactly: "Conceptual " does not stand for "Conceptual".
  const OdDbObjectId shouting = addStyle(u"SKETCHY", 10);
  const OdDbObjectId blank = addStyle(u"Conceptual ", 9);
  oddbEnsureDefaultVisualStyles(drawing.database);
  const OdDbDictionaryPtr dictionary = styles();
  // 24 default names plus the one with the trailing space. Three defaults were present, so 21
  // styles were added.
  EXPECT_EQ(dictionary->numEntries(), 24u + 1u);
  for (const OdDbObjectId& id : {hidden, realistic, shouting}) {
    const OdDbVisualStylePtr kept = OdDbVisualStyle::cast(id.openObjectOrThrow());
    EXPECT_EQ(kept->faceStyle().lightingModel(), 77);
  }
  EXPECT_EQ(dictionary->getEntryId(u"Hidden"), hidden);
  // The lookup ignores case, so the entry filed as "SKETCHY" answers and no second style is made
  // beside it.
  EXPECT_EQ(dictionary->getEntryId(u"Sketchy"), shouting);
  EXPECT_EQ(dictionary->getEntryId(u"Conceptual "), blank);
  EXPECT_NE(dictionary->getEntryId(u"Conceptual"), blank);

  // A dictionary holding every name is not changed.
  std::vector<OdDbObjectId> before;
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd(); it->advance())
    before.push_back(it->entryId());
  oddbEnsureDefaultVisualStyles(drawing.database);
  std::vector<OdDbObjectId> after;
  for (OdDbDictionaryIteratorPtr it = styles()->newEntryIterator(); !it->atEnd(); it->advance())
    after.push_back(it->entryId());
  // Comparing the ids in iteration order catches a replaced or reordered entry, which a count
  // would miss.
  EXPECT_EQ(after, before);
}

TEST_F(VisualStyleObject, NamesOfTheDefaultStyles) {
  struct Row {
    const OdChar* name;
    OdInt32 type;
  };
  // Case is ignored, but the whole name has to match: a trailing space, extra characters after a
  // known name or an empty name all give -1.
  const Row rows[] = {{u"CONCEPTUAL", 9},
                      {u"conceptual", 9},
                      {u"Conceptual ", -1},
                      {u"2DWIREFRAME", 4},
                      {u"shades of gray", 23},
                      {u"X-RAY", 25},
                      {u"Shaded with edges", 26},
                      {u"Shaded with edgesXXXXXXX", -1}, // 24 characters
                      {u"Flat\u00C9", -1},
                      {u"Custom", -1},
                      {u"", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    EXPECT_EQ(oddbVisualStyleTypeFromName(row.name), row.type);
  }
}

TEST_F(VisualStyleObject, GatesAndTheHandOverToTraits) {
  OdDbObjectId id;
  {
    const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
    // Adding the style gives it an id and lets the database keep it after the pointer goes out of
    // scope. The object is still open for writing, so setType on the next line is allowed.
    id = drawing.database->addObject(style.get());
    style->setType(OdGiVisualStyle::kConceptual);
  }
  OdDbVisualStyle* closed = nullptr;
  {
    const OdDbVisualStylePtr style = OdDbVisualStyle::cast(id.openObjectOrThrow());
    // Opened for reading only, the setters throw before they change anything, and the type checked
    // further down is still the conceptual one.
    EXPECT_EQ(odTestCodeOf([&] { style->setType(4); }), eNotOpenedForWrite);
    EXPECT_EQ(odTestCodeOf([&] { style->setInternalFlag(true); }), eNotOpenedForWrite);
    // This raw pointer does not keep the object open. Once the block ends the object is closed,
    // but the database still owns it, so the pointer stays valid for the check below.
    closed = style.get();
  }
  // The stub still holds the closed object.
  EXPECT_EQ(odTestCodeOf([&] { closed->type(); }), eNotOpenedForRead);

  const OdDbVisualStylePtr opened = OdDbVisualStyle::cast(id.openObjectOrThrow());
  OdStaticRxObject<OdGiVisualStyleTraitsImpl> traits;
  EXPECT_EQ(opened->setAttributes(&traits), 0u);
  // The traits receive the address of the style inside the object and not a copy, so the object
  // has to stay open for as long as the traits are read.
  EXPECT_EQ(traits.visualStyleObject(), &opened->visualStyle());
  EXPECT_EQ(traits.visualStyleObject()->type(), OdGiVisualStyle::kConceptual);
  // Traits of another kind take nothing.
  OdStaticRxObject<OdGiMaterialTraitsTaker> other;
  EXPECT_EQ(opened->setAttributes(&other), 0u);
}

TEST_F(VisualStyleObject, WireframeStylesForPlots) {
  struct Row {
    OdInt32 type;
    OdInt32 lighting;
    OdInt32 edges;
    bool wireframe;
  };
  // Types 4 and 5 count as wire frames whatever their lighting and edges. For type 0 it takes
  // lighting model 0 together with edge model 1; edge model 2 is enough to rule it out.
  const Row rows[] = {
      {4, 2, 0, true}, {5, 2, 0, true}, {0, 0, 1, true}, {0, 0, 2, false}, {1, 2, 1, false}};
  for (const Row& row : rows) {
    const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
    // setTypeOnly stores the type number without the type's values. The casts are needed because
    // the object hands out its style as const and through the base class.
    static_cast<OdGiVisualStyleImpl&>(const_cast<OdGiVisualStyle&>(style->visualStyle()))
        .setTypeOnly(row.type);
    OdStaticRxObject<OdGiFaceStyleImpl> face;
    face.setLightingModel(row.lighting);
    style->setFaceStyle(face);
    OdStaticRxObject<OdGiEdgeStyleImpl> edge;
    edge.setEdgeModel(row.edges);
    style->setEdgeStyle(edge);
    EXPECT_EQ(style->isWireframe(), row.wireframe) << row.type << row.lighting << row.edges;
  }
}

} // namespace
