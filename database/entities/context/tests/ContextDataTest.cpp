/*
 * Checks how annotation scales reach the context data stored per scale, and how that data is
 * filed. A shared fixture registers the classes, sets up a drawing and borrows its annotation
 * scale collection; its helpers then add scales, build entities with a scale record and turn
 * lookup results into strings. The list test looks up data by context and by default flag, the
 * lookup test follows an entity's record to a scale or to the unit scale, and the filing tests
 * write data to in-memory DWG and DXF filers and read it back.
 */
#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbAnnotationScaleLookup.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

// Annotation scales in the drawing's collection and context data of block references for them.
class ContextFixture : public ::testing::Test {
protected:
  // The members are built before this body runs, so the drawing already exists when the classes
  // are registered. The base context data class is initialised before the block reference class
  // that derives from it.
  ContextFixture() {
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbBlkRefObjectContextData::rxInit();
    OdDbFcfObjectContextData::rxInit();
    // A borrowed pointer into the database's context manager, cast without a check. It is valid
    // only while the database lives.
    collection = static_cast<OdDbAnnotationScaleCollection*>(
        drawing.database->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName)));
  }
  // The drawing member would outlive this body, so its database reference is dropped by hand
  // first; its objects then go before their classes are unregistered. The classes are taken down
  // in the reverse of the order used in the constructor.
  ~ContextFixture() override {
    drawing.database.release();
    OdDbFcfObjectContextData::rxUninit();
    OdDbBlkRefObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
  }

  // Every scale gets the same 1 to 2 ratio whatever its name says, so tests must tell scales apart
  // by name. The id is recorded in call order even when the scale stays out of the collection, in
  // which case the returned context is null.
  OdDbAnnotationScalePtr addScale(const OdChar* name, bool inCollection = true) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(2.0);
    drawing.database->addObject(scale.get());
    scaleIds.append(scale->objectId());
    return inCollection ? collection->setScaleContext(scale.get()) : OdDbAnnotationScalePtr();
  }
  // The data is created outside the database and has no context until the caller sets one.
  static OdDbObjectContextDataPtr newData(bool isDefault) {
    const OdDbObjectContextDataPtr data =
        OdDbObjectContextData::cast(OdDbBlkRefObjectContextData::pseudoConstructor().get());
    data->setIsDefaultContext(isDefault);
    return data;
  }
  // An entity whose record "REC" names the scales.
  OdDbObjectId entityRecording(std::initializer_list<OdDbObjectId> scales) {
    const OdDbObjectId id = drawing.addEntity();
    const OdTestEntityPtr entity = drawing.open(id);
    entity->createExtensionDictionary();
    const OdDbDictionaryPtr extension =
        OdDbDictionary::cast(entity->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
    // The chain starts with a 70 item and gets one 340 item per scale, in argument order: {half,
    // quarter} gives 70, 340 half, 340 quarter. An empty list leaves just the head.
    OdResBufPtr head = OdResBuf::newRbInt16(70, 1);
    OdResBufPtr last = head;
    for (const OdDbObjectId& scaleId : scales) {
      const OdResBufPtr item = OdResBuf::newRbObjectId(340, scaleId);
      last->setNext(item.get());
      last = item;
    }
    const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
    extension->setEntry(OdString(u"REC"), xrecord.get());
    xrecord->setFromResBufChain(head.get(), drawing.database.get());
    return id;
  }
  // Null becomes the text "(null)", so a failed lookup can be compared like a name and told apart
  // from the fallback to the unit scale.
  OdString lookedUp(const OdDbObjectId& id) const {
    const OdTestEntityPtr entity = drawing.open(id, OdDb::kForRead);
    const OdDbAnnotationScalePtr scale = oddbGetAnnotationScale(entity.get(), OdString(u"REC"));
    return scale.isNull() ? OdString(u"(null)") : scale->getName();
  }

  // Declared before the drawing, so it is constructed first and destroyed last.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbAnnotationScaleCollection* collection = nullptr;
  OdArray<OdDbObjectId> scaleIds;
};

using ContextDataList = ContextFixture;
using ContextDataFiling = ContextFixture;
using AnnotationScaleLookup = ContextFixture;

TEST_F(ContextDataList, LookupsSkipEmptyEntriesAndFindTheFirstDefault) {
  const OdDbAnnotationScalePtr full = addScale(u"1:1");
  const OdDbAnnotationScalePtr half = addScale(u"1:2");
  OdDbContextDataSubManager list{OdString(kAnnotationScalesCollectionName)};
  // An empty list answers with null or -1 and does not throw.
  EXPECT_TRUE(oddbGetDefaultContextData(list).isNull());
  EXPECT_EQ(list.indexOfContext(full->uniqueIdentifier()), -1);
  EXPECT_TRUE(list.getContextData(full.get()).isNull());

  // Data without a context are passed over.
  list.addContextData(newData(false).get());
  EXPECT_EQ(list.findIndex(full.get()), -1);
  EXPECT_FALSE(list.hasContext(full.get()));

  // The default flag and the context are independent: both entries are marked default, each for a
  // different scale.
  const OdDbObjectContextDataPtr first = newData(true);
  const OdDbObjectContextDataPtr second = newData(true);
  first->setContext(half.get());
  second->setContext(full.get());
  list.addContextData(first.get());
  list.addContextData(second.get());
  // Both are default contexts: the first entry marked so wins.
  EXPECT_EQ(oddbGetDefaultContextData(list).get(), first.get());
  // The entry without a context still occupies index 0, so half is at 1 and full at 2.
  EXPECT_EQ(list.indexOfContext(full->uniqueIdentifier()), 2);
  EXPECT_EQ(list.findIndex(half.get()), 1);
  EXPECT_TRUE(list.hasContext(half.get()));
  EXPECT_EQ(list.getContextData(full.get()).get(), second.get());

  // The cast gives null both for a null pointer and for an object of an unrelated class.
  EXPECT_TRUE(OdDbObjectContextData::cast(nullptr).isNull());
  EXPECT_TRUE(OdDbObjectContextData::cast(drawing.database.get()).isNull());
}

TEST_F(AnnotationScaleLookup, RecordAndFallbacks) {
  const OdDbScalePtr unit = oddbFindUnitScale(drawing.database);
  ASSERT_FALSE(unit.isNull());
  const OdString unitName = unit->scaleName();
  const OdDbAnnotationScalePtr unitContext = collection->setScaleContext(unit.get());
  addScale(u"1:2");
  addScale(u"1:4");
  addScale(u"7:13", /*inCollection=*/false);
  const OdDbObjectId half = scaleIds[0];
  const OdDbObjectId quarter = scaleIds[1];
  // This id belongs to the scale named 7:13, which is in the database but was not put in the
  // collection.
  const OdDbObjectId fiftieth = scaleIds[2];

  // An entity with no extension dictionary falls back to the unit scale.
  EXPECT_EQ(lookedUp(drawing.addEntity()), unitName);
  // With several scales in the record the last one wins, here 1:4 over 1:2.
  EXPECT_EQ(lookedUp(entityRecording({half, quarter})), OdString(u"1:4"));
  // A name the collection does not know: null, no fallback.
  EXPECT_EQ(lookedUp(entityRecording({fiftieth})), OdString(u"(null)"));
  // A per-scale layer's record names the layer it came from after its scale: objects of other
  // classes are passed over.
  const OdDbObjectId notAScale = drawing.addEntity();
  // The last id is an entity, so the result is the scale before it.
  EXPECT_EQ(lookedUp(entityRecording({half, notAScale})), OdString(u"1:2"));
  // A scale that does not open counts as no record.
  quarter.openObjectOrThrow(OdDb::kForWrite)->erase();
  // The erase has to come after the checks that expect 1:4. Unlike the scale unknown to the
  // collection, an erased one leads to the unit scale and not to null.
  EXPECT_EQ(lookedUp(entityRecording({quarter})), unitName);
  // A record, or an extension dictionary, of another class (a damaged record a read kept as a
  // proxy) counts as none either.
  const OdDbObjectId foreignRecord = entityRecording({half});
  {
    // The inner block lets go of the dictionary opened for write before the lookup opens it again.
    const OdDbDictionaryPtr extension = OdDbDictionary::cast(
        drawing.open(foreignRecord)->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
    extension->setEntry(OdString(u"REC"), OdDbDictionary::createObject().get());
  }
  EXPECT_EQ(lookedUp(foreignRecord), unitName);
  const OdDbObjectId foreignExtension = drawing.addEntity();
  // Set through the implementation object, so the extension dictionary id can point at an entity,
  // which is no dictionary.
  OdDbObjectImpl::getImpl(drawing.open(foreignExtension).get())
      ->setExtensionDictionary(drawing.addEntity());
  EXPECT_EQ(lookedUp(foreignExtension), unitName);
  // An entry of the scale list of another class (a record a recover kept as a proxy) is passed
  // over by the search for the unit scale.
  {
    const OdDbDictionaryPtr list = OdDbDictionary::cast(
        drawing.database->getScaleListDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
    const OdDbDictionaryIteratorPtr first = list->newEntryIterator(OdDbDictionary::kDictCollated);
    ASSERT_FALSE(first->atEnd());
    // The first entry in collated order is overwritten and may be the unit scale itself, so a new
    // unit scale is added under another key. The expected name was copied into a string at the
    // start and does not depend on the old object.
    list->setEntry(first->entryName(), OdDbDictionary::createObject().get());
    const OdDbScalePtr moved = OdDbScale::createObject();
    moved->setScaleName(unitName);
    moved->setIsUnitScale(true);
    list->setEntry(OdString(u"ZZ"), moved.get());
  }
  // Declared outside the macro, because the statement inside it runs in its own block and the
  // result is needed afterwards.
  OdDbScalePtr again;
  ASSERT_NO_THROW(again = oddbFindUnitScale(drawing.database));
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->scaleName(), unitName);
  EXPECT_EQ(lookedUp(drawing.addEntity()), unitName);
}

} // namespace

namespace {

// The values a writer put down after the common fields (whose count `common` gives).
template <class Filer>
std::vector<OdTestFilerValue> after(const Filer& filer, std::size_t common) {
  // Copies the tail starting at index common, which must not exceed the number of values written.
  return std::vector<OdTestFilerValue>(filer->values().begin() + std::ptrdiff_t(common),
                                       filer->values().end());
}

TEST_F(ContextDataFiling, BlockReferencePlacement) {
  const OdDbBlkRefObjectContextDataPtr data = OdDbBlkRefObjectContextData::createObject();
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  // The qualified call bypasses virtual dispatch and writes the base class fields alone, which
  // gives their count without hard-coding it.
  data->OdDbAnnotScaleObjectContextData::writeDwgFields(filer.get());
  const std::size_t common = filer->values().size();
  // A new one: BD 0, 3BD origin, BD 1 three times.
  data->writeDwgFields(filer.get());
  // The filer was not cleared, so it holds the common fields, then the common fields again, then
  // the five placement values. Skipping twice the count leaves those five.
  const std::vector<OdTestFilerValue> fresh = after(filer, 2 * common);
  ASSERT_EQ(fresh.size(), 5u);
  EXPECT_EQ(fresh[0].reals[0], 0.0);
  EXPECT_EQ(fresh[1].kind, OdTestFilerValueKind::Point3d);
  for (std::size_t i = 2; i < 5; ++i)
    EXPECT_EQ(fresh[i].reals[0], 1.0);

  data->setRotation(std::numbers::pi / 2);
  data->setPositionInEcs(OdGePoint3d(1.0, 2.0, 3.0));
  // Three different factors, so a mix-up of axes would show in the values read back.
  data->setScaleFactors(OdGeScale3d(2.0, 3.0, 4.0));
  // Drops the earlier writes, so that the rewind leads to the values just set.
  filer->clear();
  data->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbBlkRefObjectContextDataPtr copy = OdDbBlkRefObjectContextData::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  EXPECT_EQ(copy->rotation(), data->rotation());
  EXPECT_EQ(copy->positionInEcs(), data->positionInEcs());
  EXPECT_EQ(copy->scaleFactors().sz, 4.0);

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  data->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // Guards the step back of six from the end.
  ASSERT_GE(codes.size(), 6u);
  // 340 closes the common fields; then come rotation (50), position (10) and the three scale
  // factors (41 to 43).
  EXPECT_EQ(std::vector<int>(codes.end() - 6, codes.end()),
            (std::vector<int>{340, 50, 10, 41, 42, 43}));
  dxf->rewind();
  const OdDbBlkRefObjectContextDataPtr fromDxf = OdDbBlkRefObjectContextData::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  // The rotation is compared within a tolerance here, while the DWG round trip must return it
  // exactly.
  EXPECT_NEAR(fromDxf->rotation(), std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(fromDxf->positionInEcs(), data->positionInEcs());
  EXPECT_EQ(fromDxf->scaleFactors().sy, 3.0);
}

TEST_F(ContextDataFiling, FeatureControlFramePlacement) {
  const OdDbFcfObjectContextDataPtr data = OdDbFcfObjectContextData::createObject();
  // A new object starts with a zero direction.
  EXPECT_EQ(data->direction(), OdGeVector3d());
  data->setLocation(OdGePoint3d(1.0, 2.0, 0.0));
  data->setDirection(OdGeVector3d(2.0, 0.0, 0.0));
  // The rotation applies first: (1, 2, 0) turns to (-2, 1, 0), and the translation moves it to
  // (-1, 2, 1). The direction is a vector, so it only turns, from (2, 0, 0) to (0, 2, 0), and
  // keeps its length of 2.
  data->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1.0, 1.0, 1.0)) *
                    OdGeMatrix3d::rotation(std::numbers::pi / 2, OdGeVector3d::kZAxis));
  EXPECT_TRUE(data->location().isEqualTo(OdGePoint3d(-1.0, 2.0, 1.0)));
  EXPECT_TRUE(data->direction().isEqualTo(OdGeVector3d(0.0, 2.0, 0.0)));

  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  data->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbFcfObjectContextDataPtr copy = OdDbFcfObjectContextData::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  // The read must consume exactly as many values as the write produced; a field skipped or read
  // twice would leave the position off the end.
  EXPECT_EQ(filer->readPosition(), filer->values().size());
  EXPECT_EQ(copy->location(), data->location());
  EXPECT_EQ(copy->direction(), data->direction());

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  data->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // Location (10) and direction (11) follow the 340 that ends the common fields.
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{340, 10, 11}));
  dxf->rewind();
  const OdDbFcfObjectContextDataPtr fromDxf = OdDbFcfObjectContextData::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(fromDxf->location(), data->location());
  EXPECT_EQ(fromDxf->direction(), data->direction());
}

} // namespace
