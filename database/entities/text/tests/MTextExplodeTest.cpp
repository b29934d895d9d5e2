// Multi-line text turned into single-line texts, and drawn per annotation scale.

#include "database/entities/text/OdDbMText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kEps = 1e-9;

ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

OdString corpusFont() {
  OdString path;
  path = (std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/fonts/strokefonts/iso3098.shx").c_str();
  return path;
}

// Fonts started, MText registered, a drawing whose "Standard" style uses an SHX font of the
// corpus.
class MTextExplodeFixture : public ::testing::Test {
protected:
  MTextExplodeFixture() {
    odInitFontModule();
    OdDbMText::rxInit();
    standardId = drawing.addTextStyleTable();
    const OdDbTextStyleTableRecordPtr standard =
        OdDbTextStyleTableRecord::cast(standardId.openObjectOrThrow(OdDb::kForWrite).get());
    standard->setFileName(corpusFont());
  }
  ~MTextExplodeFixture() override {
    OdDbMText::rxUninit();
    try {
      odUninitFontModule();
    } catch (const OdError&) {
      ADD_FAILURE() << "odUninitFontModule failed";
    }
  }

  OdDbDatabase* database() { return drawing.database.get(); }

  // An MText in model space, open for write.
  OdDbMTextPtr addMText(const OdChar* contents, double height) {
    OdDbMTextPtr mtext(OdDbMText::pseudoConstructor());
    database()->addObject(mtext.get(), drawing.modelSpaceId);
    mtext->setTextHeight(height);
    mtext->setContents(OdString(contents));
    return mtext;
  }

  // The texts of an explode result, in order.
  static std::vector<OdDbTextPtr> texts(const OdRxObjectPtrArray& entities) {
    std::vector<OdDbTextPtr> result;
    for (const OdRxObjectPtr& entity : entities) {
      const OdDbTextPtr text = OdDbText::cast(entity.get());
      EXPECT_FALSE(text.isNull());
      if (!text.isNull())
        result.push_back(text);
    }
    return result;
  }

  // The placed fragments with text, from the cached layout.
  static std::vector<OdMTextPlacedFragment> drawnFragments(const OdDbMText* mtext) {
    std::vector<OdMTextPlacedFragment> result;
    for (const OdMTextPlacedFragment& fragment : OdDbMTextImpl::getImpl(mtext)->m_fragments)
      if (!fragment.m_tab && !fragment.m_text.isEmpty())
        result.push_back(fragment);
    return result;
  }

  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
};

using MTextExplodeTexts = MTextExplodeFixture;

TEST_F(MTextExplodeTexts, TwoLinesBecomeTwoTextsWhereTheyAreDrawn) {
  const OdDbMTextPtr mtext = addMText(u"\\Lone \\l\\Ptwo", 2.0);
  mtext->setLocation(OdGePoint3d(10.0, 20.0, 0.0));
  mtext->setRotation(std::numbers::pi / 6.0);

  OdRxObjectPtrArray entities;
  ASSERT_EQ(mtext->explode(entities), eOk);
  const std::vector<OdDbTextPtr> made = texts(entities);
  const std::vector<OdMTextPlacedFragment> fragments = drawnFragments(mtext.get());
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(fragments.size(), 2u);
  // Underlined text keeps its line as a code; trailing blanks go.
  EXPECT_EQ(made[0]->textString(), OdString(u"%%Uone"));
  EXPECT_EQ(made[1]->textString(), OdString(u"two"));
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(made[i]->position().isEqualTo(fragments[i].m_position, OdGeTol(kEps)));
    EXPECT_NEAR(made[i]->height(), 2.0, kEps);
    EXPECT_NEAR(made[i]->rotation(), std::numbers::pi / 6.0, kEps);
    EXPECT_NEAR(made[i]->widthFactor(), 1.0, kEps);
    EXPECT_TRUE(made[i]->normal().isEqualTo(OdGeVector3d::kZAxis));
    EXPECT_EQ(made[i]->textStyle(), standardId);
    EXPECT_TRUE(made[i]->objectId().isNull());
  }
  // The second line lies one line pitch below the first, across the text direction.
  const OdGeVector3d up(-std::sin(std::numbers::pi / 6.0), std::cos(std::numbers::pi / 6.0), 0.0);
  const OdGeVector3d step = made[0]->position() - made[1]->position();
  EXPECT_GT(step.dotProduct(up), 2.0);
}

TEST_F(MTextExplodeTexts, RawPercentSignsAreDoubledAndNothingGives153) {
  // "%%d" shows as its sign in the MText, and so in the text it becomes.
  const OdDbMTextPtr mtext = addMText(u"{\\O5%%d0%%%}", 1.0);
  OdRxObjectPtrArray entities;
  ASSERT_EQ(mtext->explode(entities), eOk);
  const std::vector<OdDbTextPtr> made = texts(entities);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->textString(), OdString(u"%%O5\u00B00%%%%%"));

  // The geometry variant finds the record the text's style came from.
  OdRxObjectPtrArray geometry;
  ASSERT_EQ(mtext->explodeGeometry(geometry), eOk);
  ASSERT_EQ(geometry.length(), 1u);
  EXPECT_EQ(OdDbText::cast(geometry[0].get())->textStyle(), standardId);

  // Nothing drawn: 153, and the array keeps what it held.
  mtext->setContents(OdString(u"   "));
  EXPECT_EQ(mtext->explode(entities), eCanNotExplodeEntity);
  EXPECT_EQ(mtext->explodeGeometry(entities), eCanNotExplodeEntity);
  EXPECT_EQ(entities.length(), 1u);
}

TEST_F(MTextExplodeTexts, GeometryMakesAStyleForFontsNoRecordHas) {
  // A style whose font matches no record: the geometry explode adds "EXPLODED<n>" for it, the
  // first free number.
  OdDbObjectId otherId;
  {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        database()->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbTextStyleTableRecordPtr taken = OdDbTextStyleTableRecord::createObject();
    taken->setName(OdString(u"EXPLODED0"));
    table->add(taken.get());
    const OdDbTextStyleTableRecordPtr other = OdDbTextStyleTableRecord::createObject();
    other->setName(OdString(u"Other"));
    other->setFileName(corpusFont());
    other->setIsBackwards(true);
    otherId = table->add(other.get());
  }

  const OdDbMTextPtr mtext = addMText(u"abc", 1.0);
  mtext->setTextStyle(otherId);
  OdRxObjectPtrArray entities;
  ASSERT_EQ(mtext->explodeGeometry(entities), eOk);
  ASSERT_EQ(entities.length(), 1u);
  // "Other" and "Standard" share the font: the record the style came from is taken.
  EXPECT_EQ(OdDbText::cast(entities[0].get())->textStyle(), otherId);

  // A font that no record names.
  mtext->setContents(OdString(u"{\\Fiso3098.shx;xy}"));
  OdRxObjectPtrArray more;
  ASSERT_EQ(mtext->explodeGeometry(more), eOk);
  ASSERT_EQ(more.length(), 1u);
  const OdDbTextStyleTableRecordPtr made = OdDbTextStyleTableRecord::cast(
      OdDbText::cast(more[0].get())->textStyle().openObjectOrThrow().get());
  EXPECT_EQ(made->getName(), OdString(u"EXPLODED1"));
  // The plain explode gives every text the text's own style.
  OdRxObjectPtrArray plain;
  ASSERT_EQ(mtext->explode(plain), eOk);
  EXPECT_EQ(OdDbText::cast(plain[0].get())->textStyle(), otherId);
}

TEST_F(MTextExplodeTexts, GeometryDrawerFindsOrMakesStyles) {
  // The geometry drawer of multi-line text finds the record of a text's fonts, else makes
  // "EXPLODED<n>" (the first free number) and finds it afterwards; the plain drawer falls back to
  // "Standard".
  OdDbObjectId otherId;
  {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        database()->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbTextStyleTableRecordPtr taken = OdDbTextStyleTableRecord::createObject();
    taken->setName(OdString(u"EXPLODED0"));
    table->add(taken.get());
    const OdDbTextStyleTableRecordPtr other = OdDbTextStyleTableRecord::createObject();
    other->setName(OdString(u"Other"));
    other->setFileName(corpusFont());
    otherId = table->add(other.get());
  }
  const OdDbMTextPtr mtext = addMText(u"abc", 1.0);
  mtext->setTextStyle(otherId);
  OdRxObjectPtrArray matching;
  OdGiDrawObjectForExplodeMTextGeometry drawer;
  ASSERT_EQ(drawer.explode(mtext.get(), matching), eOk);
  ASSERT_EQ(matching.length(), 1u);
  EXPECT_EQ(OdDbText::cast(matching[0].get())->textStyle(), otherId);

  mtext->setContents(OdString(u"{\\Fiso3098.shx;xy}"));
  OdRxObjectPtrArray plain;
  OdGiDrawObjectForExplodeMText base;
  ASSERT_EQ(base.explode(mtext.get(), plain), eOk);
  ASSERT_EQ(plain.length(), 1u);
  EXPECT_EQ(OdDbText::cast(plain[0].get())->textStyle(), standardId);
  OdRxObjectPtrArray made;
  OdGiDrawObjectForExplodeMTextGeometry again;
  ASSERT_EQ(again.explode(mtext.get(), made), eOk);
  ASSERT_EQ(made.length(), 1u);
  const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::cast(
      OdDbText::cast(made[0].get())->textStyle().openObjectOrThrow().get());
  EXPECT_EQ(record->getName(), OdString(u"EXPLODED1"));
  EXPECT_EQ(record->fileName(), OdString(u"iso3098.shx"));
  // Once made, the record is found again.
  OdRxObjectPtrArray found;
  OdGiDrawObjectForExplodeMTextGeometry third;
  ASSERT_EQ(third.explode(mtext.get(), found), eOk);
  ASSERT_EQ(found.length(), 1u);
  EXPECT_EQ(OdDbText::cast(found[0].get())->textStyle(), record->objectId());
}

TEST_F(MTextExplodeTexts, SavedForR12AsTextsInItsPlace) {
  // Two lines: a block reference to a new anonymous block of two texts takes the text's id.
  const OdDbMTextPtr twoLines = addMText(u"one\\Ptwo", 1.0);
  twoLines->setColorIndex(3);
  const OdDbObjectId id = twoLines->objectId();
  OdDbMTextImpl::getImpl(twoLines)->decomposeForSave(twoLines.get(), OdDb::kDwg, OdDb::kAC1009);
  EXPECT_TRUE(twoLines->objectId().isNull());
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(id.openObjectOrThrow().get());
  ASSERT_FALSE(reference.isNull());
  EXPECT_EQ(reference->colorIndex(), 3);
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow().get());
  EXPECT_EQ(block->getName().leftPart(2), OdString(u"*X"));
  std::vector<OdString> strings;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbTextPtr text = OdDbText::cast(it->entity().get());
    ASSERT_FALSE(text.isNull());
    strings.push_back(text->textString());
  }
  EXPECT_EQ(strings, (std::vector<OdString>{OdString(u"one"), OdString(u"two")}));

  // One line: the single text takes the id.
  const OdDbMTextPtr oneLine = addMText(u"single", 1.0);
  const OdDbObjectId single = oneLine->objectId();
  OdDbMTextImpl::getImpl(oneLine)->decomposeForSave(oneLine.get(), OdDb::kDwg, OdDb::kAC1009);
  const OdDbTextPtr text = OdDbText::cast(single.openObjectOrThrow().get());
  ASSERT_FALSE(text.isNull());
  EXPECT_EQ(text->textString(), OdString(u"single"));

  // R13 keeps the MText.
  const OdDbMTextPtr kept = addMText(u"one\\Ptwo", 1.0);
  OdDbMTextImpl::getImpl(kept)->decomposeForSave(kept.get(), OdDb::kDwg, OdDb::kAC1012);
  EXPECT_FALSE(kept->objectId().isNull());
}

using MTextFields = MTextExplodeFixture;

TEST_F(MTextFields, TextFieldIsLaidOutMarkedAndShaded) {
  OdDbField::registerClass();
  {
    const OdDbMTextPtr mtext = addMText(u"typed", 1.0);
    const OdDbFieldPtr field = OdDbField::createObject();
    field->setEvaluatorId(OdString(u"AcVar"));
    field->setEvaluatedText(OdString(u"value"));
    mtext->setField(OdString(u"TEXT"), field);

    OdTestGiRecorder recorder(database());
    recorder.draw(mtext.get());
    // The field's value is laid out as field text and gets a grey box drawn behind it.
    const std::vector<OdMTextPlacedFragment> fragments = drawnFragments(mtext.get());
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(fragments[0].m_text, OdString(u"value"));
    EXPECT_TRUE(fragments[0].m_fieldText);
    ASSERT_EQ(fragments[0].m_placementData.length(), 4u);
    ASSERT_EQ(recorder.polygons().size(), 1u);
    EXPECT_EQ(recorder.polygons()[0][0], fragments[0].m_placementData[0]);
    // The box spans the value from its left edge at the baseline's fragment start.
    const OdGePoint3d* box = fragments[0].m_placementData.asArrayPtr();
    EXPECT_LT(box[0].y, fragments[0].m_position.y);
    EXPECT_GT(box[1].y, fragments[0].m_position.y);
    EXPECT_GT(box[2].x, box[1].x);

    // Without the field the typed contents come back as plain text.
    mtext->removeField(mtext->getField(OdString(u"TEXT")));
    mtext->setContents(OdString(u"typed"));
    OdTestGiRecorder plain(database());
    plain.draw(mtext.get());
    const std::vector<OdMTextPlacedFragment> typed = drawnFragments(mtext.get());
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_FALSE(typed[0].m_fieldText);
    EXPECT_TRUE(plain.polygons().empty());
  }
  OdDbField::unregisterClass();
}

// Scales 1:1 and 1:2 in the drawing's annotation scale collection; the MText context data
// classes registered.
class MTextAnnotation : public MTextExplodeFixture {
protected:
  MTextAnnotation() {
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbMTextObjectContextData::rxInit();
    collection = static_cast<OdDbAnnotationScaleCollection*>(
        database()->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName)));
    full = addScale(u"1:1", 1.0, fullId);
    half = addScale(u"1:2", 2.0, halfId);
  }
  ~MTextAnnotation() override {
    full.release();
    half.release();
    OdDbMTextObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
  }

  OdDbAnnotationScalePtr addScale(const OdChar* name, double drawingUnits, OdDbObjectId& id) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    id = database()->addObject(scale.get());
    return collection->setScaleContext(scale.get());
  }

  // Context data of the text for the scale.
  static OdDbMTextObjectContextDataPtr addContext(OdDbMText* mtext, OdDbAnnotationScale* scale,
                                                  bool isDefault, const OdGePoint3d& location) {
    OdDbContextDataManager* manager = OdDbMTextImpl::getImpl(mtext)->contextDataManager();
    OdDbContextDataSubManager* contexts =
        manager->findSubManager(OdString(kAnnotationScalesCollectionName));
    if (!contexts) {
      contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
      manager->addSubManager(contexts);
    }
    const OdDbMTextObjectContextDataPtr context =
        OdDbMTextObjectContextData::cast(OdDbMTextObjectContextData::pseudoConstructor());
    context->setIsDefaultContext(isDefault);
    context->setLocation(location);
    context->setContext(scale);
    contexts->addContextData(context.get());
    return context;
  }

  static std::vector<double> heights(const OdRxObjectPtrArray& entities) {
    std::vector<double> result;
    for (const OdDbTextPtr& text : texts(entities))
      result.push_back(text->height());
    return result;
  }

  OdDbAnnotationScaleCollection* collection = nullptr;
  OdDbAnnotationScalePtr full;
  OdDbAnnotationScalePtr half;
  OdDbObjectId fullId;
  OdDbObjectId halfId;
};

TEST_F(MTextAnnotation, DrawnAtTheCurrentScaleWithItsContext) {
  const OdDbMTextPtr mtext = addMText(u"ab\\Pcd", 2.0);
  addContext(mtext.get(), full.get(), true, OdGePoint3d::kOrigin);
  const OdDbMTextObjectContextDataPtr halfData =
      addContext(mtext.get(), half.get(), false, OdGePoint3d(100.0, 50.0, 0.0));
  ASSERT_EQ(collection->setCurrentContext(half.get()), eOk);

  // The world draw leaves an annotative text to the viewports.
  OdTestGiRecorder recorder(database());
  recorder.draw(mtext.get());
  EXPECT_FALSE(recorder.m_drawAnswer);
  EXPECT_TRUE(recorder.texts().empty());
  EXPECT_TRUE(recorder.transformOrigins().empty());

  // At 1:2 the text is twice its height at 1:1, at the 1:2 context's location.
  OdRxObjectPtrArray atHalf;
  ASSERT_EQ(mtext->explode(atHalf), eOk);
  EXPECT_EQ(heights(atHalf), (std::vector<double>{4.0, 4.0}));

  // The default context draws the text's own height and place.
  ASSERT_EQ(collection->setCurrentContext(full.get()), eOk);
  OdRxObjectPtrArray atFull;
  ASSERT_EQ(mtext->explode(atFull), eOk);
  EXPECT_EQ(heights(atFull), (std::vector<double>{2.0, 2.0}));
  // The whole layout scales about the location.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const OdGeVector3d fromFull =
        OdDbText::cast(atFull[i].get())->position() - OdGePoint3d::kOrigin;
    const OdGeVector3d fromHalf =
        OdDbText::cast(atHalf[i].get())->position() - OdGePoint3d(100.0, 50.0, 0.0);
    EXPECT_TRUE(fromHalf.isEqualTo(fromFull * 2.0, OdGeTol(kEps)));
    EXPECT_LT(fromFull.y, 0.0);
  }

  // Context data report the scale they name.
  double scale = 0.0;
  EXPECT_EQ(halfData->annotationScaleId(), halfId);
  ASSERT_EQ(halfData->getScale(scale), eOk);
  EXPECT_DOUBLE_EQ(scale, 0.5);
}

} // namespace
