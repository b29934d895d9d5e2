#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbAnnotationScaleLookup.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Annotation scales in the drawing's collection and context data of block references for them.
class ContextFixture : public ::testing::Test {
protected:
  ContextFixture() {
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbBlkRefObjectContextData::rxInit();
    collection = static_cast<OdDbAnnotationScaleCollection*>(
        drawing.database->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName)));
  }
  ~ContextFixture() override {
    drawing.database.release();
    OdDbBlkRefObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
  }

  OdDbAnnotationScalePtr addScale(const OdChar* name, bool inCollection = true) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(2.0);
    drawing.database->addObject(scale.get());
    scaleIds.append(scale->objectId());
    return inCollection ? collection->setScaleContext(scale.get()) : OdDbAnnotationScalePtr();
  }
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
  OdString lookedUp(const OdDbObjectId& id) const {
    const OdTestEntityPtr entity = drawing.open(id, OdDb::kForRead);
    const OdDbAnnotationScalePtr scale = oddbGetAnnotationScale(entity.get(), OdString(u"REC"));
    return scale.isNull() ? OdString(u"(null)") : scale->getName();
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbAnnotationScaleCollection* collection = nullptr;
  OdArray<OdDbObjectId> scaleIds;
};

using ContextDataList = ContextFixture;
using AnnotationScaleLookup = ContextFixture;

TEST_F(ContextDataList, LookupsSkipEmptyEntriesAndFindTheFirstDefault) {
  const OdDbAnnotationScalePtr full = addScale(u"1:1");
  const OdDbAnnotationScalePtr half = addScale(u"1:2");
  OdDbContextDataSubManager list{OdString(kAnnotationScalesCollectionName)};
  EXPECT_TRUE(oddbGetDefaultContextData(list).isNull());
  EXPECT_EQ(list.indexOfContext(full->uniqueIdentifier()), -1);
  EXPECT_TRUE(list.getContextData(full.get()).isNull());

  // Data without a context are passed over.
  list.addContextData(newData(false).get());
  EXPECT_EQ(list.findIndex(full.get()), -1);
  EXPECT_FALSE(list.hasContext(full.get()));

  const OdDbObjectContextDataPtr first = newData(true);
  const OdDbObjectContextDataPtr second = newData(true);
  first->setContext(half.get());
  second->setContext(full.get());
  list.addContextData(first.get());
  list.addContextData(second.get());
  // Both are default contexts: the first entry marked so wins.
  EXPECT_EQ(oddbGetDefaultContextData(list).get(), first.get());
  EXPECT_EQ(list.indexOfContext(full->uniqueIdentifier()), 2);
  EXPECT_EQ(list.findIndex(half.get()), 1);
  EXPECT_TRUE(list.hasContext(half.get()));
  EXPECT_EQ(list.getContextData(full.get()).get(), second.get());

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
  const OdDbObjectId fiftieth = scaleIds[2];

  EXPECT_EQ(lookedUp(drawing.addEntity()), unitName);
  EXPECT_EQ(lookedUp(entityRecording({half, quarter})), OdString(u"1:4"));
  // A name the collection does not know: null, no fallback.
  EXPECT_EQ(lookedUp(entityRecording({fiftieth})), OdString(u"(null)"));
  // A scale that does not open counts as no record.
  quarter.openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(lookedUp(entityRecording({quarter})), unitName);
}

} // namespace
