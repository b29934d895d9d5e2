// The object-context extensions of annotative classes on a loaded drawing: scales added,
// removed and made default, the data each class makes, and per-scale data through saves.

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/testsupport/OdTestViewportTextRecorder.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dxf_test;

// Exercises the per-scale context data of annotative entities on a drawing loaded from the corpus.
// The fixture loads the database, looks up scales by name, appends entities to model space and
// round-trips the database through memory. The tests attach scales through an entity's extension
// object, then check which data object or record answers for the current scale, for a viewport's
// scale or after a save. The state they share is the current scale of the database's annotation
// scale collection, together with TILEMODE, so both must be set before a result that depends on
// them is read.
const OdString kScales(kAnnotationScalesCollectionName);

// GoogleTest builds a new fixture for each test, so changes to the current scale, TILEMODE or the
// entities do not reach the next test. The scope is declared before the database because members
// are destroyed in reverse order: the database reference is dropped while the engine scope still
// exists.
class ObjectContextPE : public ::testing::Test {
protected:
  DxfEngineScope scope;
  OdDbDatabasePtr database;

  ObjectContextPE() {
    database = scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dxf").get());
  }

  // Looks the scale up in the loaded drawing's own collection. The result is null when the
  // database has no such collection, so a test has to check it before dereferencing it to pass to
  // the extension.
  OdDbObjectContextPtr scale(const char* name) const {
    const OdDbObjectContextCollection* collection =
        database->objectContextManager()->getContextCollection(kScales);
    return collection ? collection->getContext(OdString(OdAnsiString(name)))
                      : OdDbObjectContextPtr();
  }

  // Sets the database defaults before the entity joins model space and returns the id from the
  // append. The model space record is open for write only while this method runs, because its
  // smart pointer is local.
  OdDbObjectId append(OdDbEntity* entity) const {
    entity->setDatabaseDefaults(database);
    const OdDbBlockTableRecordPtr model =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    return model->appendEntity(entity);
  }

  // Uses EXPECT rather than ASSERT because GoogleTest's ASSERT macros return without a value and
  // so cannot stand in a function that returns one. A missing extension is recorded as a failure
  // with the class name, and the null pointer still goes back to the caller.
  static OdDbObjectContextPEPtr extensionOf(const OdDbObject* object) {
    const OdDbObjectContextPEPtr extension = oddbObjectContextPE(object);
    EXPECT_FALSE(extension.isNull()) << narrow(object->getRxClass()->name());
    return extension;
  }

  // Counts the data objects in the entity's annotation scale list. It gives -1 when there is no
  // context data manager or no list for the scales, and 0 when the list exists but is empty. The
  // removal tests depend on that difference.
  static int dataCount(const OdDbObject* object) {
    const OdDbContextDataSubManager* list =
        OdDbObjectImpl::getImpl(object)->contextDataManager()
            ? OdDbObjectImpl::getImpl(object)->contextDataManager()->findSubManager(kScales)
            : nullptr;
    return list ? int(list->contextCount()) : -1;
  }

  // With 1:1 the current scale, a paper-space viewport shown at 1:2; null when the drawing
  // lacks either scale.
  OdDbViewportPtr halfScaleViewport() const {
    const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");
    // The order of the conditions matters: the current scale is set only after both scales are
    // known to exist, since the call dereferences the collection and uses the 1:1 scale. Success
    // leaves 1:1 current, which the drawing tests need to tell the current scale from the
    // viewport's.
    if (full.isNull() || half.isNull() ||
        database->objectContextManager()->getContextCollection(kScales)->setCurrentContext(
            full.get()) != eOk)
      return OdDbViewportPtr();
    const OdDbViewportPtr viewport = OdDbViewport::createObject();
    OdDbBlockTableRecord::cast(database->getPaperSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(viewport.get());
    // The viewport's scale is stored as an object id in an Xrecord of its extension dictionary,
    // not through a setter. The expectation after it confirms that annotationScale() finds the 1:2
    // scale through this entry, so a wrong record name or id shows up here rather than in the
    // drawing tests.
    const OdResBufPtr item = OdResBuf::newRb(340);
    item->setObjectId(OdDbAnnotationScale::cast(half.get())->scaleId());
    viewport->openOrCreateExtensionXrecord(OdString(u"ASDK_XREC_ANNOTATION_SCALE_INFO"))
        ->setFromResBufChain(item.get());
    EXPECT_EQ(viewport->annotationScale()->getName(), half->getName());
    return viewport;
  }

  // Writes the database to a memory stream and reads it back as a separate database. The rewind is
  // needed because writing leaves the stream positioned after the data. Pointers and ids of the
  // source do not apply to the copy, so the tests find their entities again by handle.
  OdDbDatabasePtr saved(OdDb::SaveType type, OdDb::DwgVersion version) {
    const OdStreamBufPtr written = memoryStream(std::string());
    database->writeDrawing(written, type, version);
    written->rewind();
    return scope.host().readDrawingStream(written.get());
  }
};

} // namespace

TEST_F(ObjectContextPE, FirstScaleIsDefaultAndRemovalKeepsTheList) {
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");
  ASSERT_FALSE(full.isNull());
  ASSERT_FALSE(half.isNull());
  const OdDbTextPtr text = OdDbText::createObject();
  text->setTextString(OdString(u"Scaled"));
  const OdDbObjectId id = append(text.get());
  const OdDbObjectContextPEPtr extension = extensionOf(text.get());
  ASSERT_FALSE(extension.isNull());
  // The text has no scale list yet. The same question is answered with true at the end of the
  // test, after its last data object is gone, because removing data leaves the empty list in
  // place.
  EXPECT_FALSE(extension->supportsCollection(text.get(), kScales));

  EXPECT_EQ(extension->addContext(text.get(), *full), eOk);
  EXPECT_EQ(extension->addContext(text.get(), *half), eOk);
  EXPECT_TRUE(extension->hasContext(text.get(), *half));
  // The scale 1:1 was added first, so its data became the default. Adding 1:2 afterwards did not
  // take that role over.
  const OdDbObjectContextDataPtr first = extension->getDefaultContextData(text.get(), kScales);
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(first->matchesContext(*full));
  EXPECT_FALSE(OdDbTextObjectContextData::cast(first.get()).isNull());
  EXPECT_FALSE(extension->getContextData(text.get(), *half)->isDefaultContext());

  // Setting a default the text has no data for changes nothing.
  const OdDbObjectContextPtr quarter = scale("1:4");
  ASSERT_FALSE(quarter.isNull());
  // The call reports eOk although the text holds no data for 1:4, so the return code alone does
  // not tell whether the default changed. The next line has to check that the default is still
  // 1:1.
  EXPECT_EQ(extension->setDefaultContext(text.get(), *quarter), eOk);
  EXPECT_TRUE(extension->getDefaultContextData(text.get(), kScales)->matchesContext(*full));
  EXPECT_EQ(extension->setDefaultContext(text.get(), *half), eOk);
  EXPECT_TRUE(extension->getDefaultContextData(text.get(), kScales)->matchesContext(*half));

  // A second add of the same context appends a second data object.
  EXPECT_EQ(extension->addContext(text.get(), *half), eOk);
  // The list now holds 1:1, 1:2 and 1:2 again, which makes three entries; adding does not look for
  // duplicates.
  EXPECT_EQ(dataCount(text.get()), 3);
  // One removal takes out one data object, so the duplicated 1:2 needs two calls. The count goes
  // from 3 to 2 to 1, and removing 1:1 brings it to 0. The default at this time is 1:2, and
  // removing it is allowed.
  EXPECT_EQ(extension->removeContext(text.get(), *half), eOk);
  EXPECT_EQ(extension->removeContext(text.get(), *half), eOk);
  EXPECT_EQ(extension->removeContext(text.get(), *full), eOk);
  EXPECT_EQ(dataCount(text.get()), 0);
  EXPECT_TRUE(extension->supportsCollection(text.get(), kScales));
  // With the list empty, another removal finds no match and returns eKeyNotFound instead of eOk,
  // and the default lookup gives null.
  EXPECT_EQ(extension->removeContext(text.get(), *full), eKeyNotFound);
  EXPECT_TRUE(extension->getDefaultContextData(text.get(), kScales).isNull());
  (void)id;
}

// Adds the same 1:2 scale to a multi-line text, a leader and a block reference with attributes,
// and creates data for a hatch. The casts check that each extension made the data class belonging
// to its entity.
TEST_F(ObjectContextPE, EachClassMakesItsOwnData) {
  const OdDbObjectContextPtr half = scale("1:2");
  ASSERT_FALSE(half.isNull());

  // A multi-line text's defined size is divided by the factor.
  const OdDbMTextPtr text = OdDbMText::createObject();
  text->setContents(OdString(u"Note"));
  append(text.get());
  text->setWidth(10.0);
  text->setDefinedHeight(4.0);
  ASSERT_EQ(extensionOf(text.get())->addContext(text.get(), *half), eOk);
  const OdDbMTextObjectContextDataPtr textData =
      OdDbMTextObjectContextData::cast(extensionOf(text.get())->getContextData(text.get(), *half));
  ASSERT_FALSE(textData.isNull());
  // The scale 1:2 has the factor 0.5, so the width becomes 10 / 0.5 = 20 and the defined height 4
  // / 0.5 = 8. The entity's size was set before the scale was added, as the data is worked out
  // from it at that time.
  EXPECT_DOUBLE_EQ(textData->width(), 20.0);
  EXPECT_DOUBLE_EQ(textData->definedHeight(), 8.0);

  // A leader keeps its geometry per scale and becomes annotative.
  const OdDbLeaderPtr leader = OdDbLeader::createObject();
  leader->appendVertex(OdGePoint3d(0, 0, 0));
  leader->appendVertex(OdGePoint3d(3, 4, 0));
  append(leader.get());
  ASSERT_EQ(extensionOf(leader.get())->addContext(leader.get(), *half), eOk);
  const OdDbLeaderObjectContextDataPtr leaderData = OdDbLeaderObjectContextData::cast(
      extensionOf(leader.get())->getContextData(leader.get(), *half));
  ASSERT_FALSE(leaderData.isNull());
  EXPECT_EQ(leaderData->numVertices(), 2);
  // The leader had no data before, so its first scale is also its default one.
  EXPECT_TRUE(leaderData->isDefaultContext());
  EXPECT_TRUE(OdDbEntityImpl::getImpl(leader.get())->isAnnotative());

  // A hatch makes view data for the view collection and refuses any other collection.
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  append(hatch.get());
  // The data is created directly, without going through addContext. The scale passed in decides
  // the class: an annotation scale gives hatch scale data, and the cast to the view data class
  // fails.
  const OdDbObjectContextDataPtr hatchData =
      extensionOf(hatch.get())->createContextData(hatch.get(), *half);
  EXPECT_FALSE(OdDbHatchScaleContextData::cast(hatchData.get()).isNull());
  EXPECT_TRUE(OdDbHatchViewContextData::cast(hatchData.get()).isNull());

  // A block reference and its two attributes get, and lose, the scale together; a single-line
  // attribute becomes a multi-line one with data of its embedded text.
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  append(reference.get());
  std::vector<OdDbAttributePtr> attributes;
  for (const OdChar* value : {u"First", u"Second"}) {
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    attribute->setDatabaseDefaults(database);
    attribute->setTextString(OdString(value));
    reference->appendAttribute(attribute.get());
    attributes.push_back(attribute);
  }
  // Fixes the starting state. Without it, the later check that the attribute is multi-line could
  // pass without any conversion having taken place.
  ASSERT_FALSE(attributes[0]->isMTextAttribute());
  const OdDbObjectContextPEPtr referenceExtension = extensionOf(reference.get());
  // The scale is added to the reference alone; the test never adds it to an attribute. Data found
  // on the attributes below must therefore have been passed on by the reference's extension.
  ASSERT_EQ(referenceExtension->addContext(reference.get(), *half), eOk);
  EXPECT_EQ(dataCount(reference.get()), 1);
  for (const OdDbAttributePtr& attribute : attributes) {
    EXPECT_EQ(dataCount(attribute.get()), 1);
    EXPECT_TRUE(attribute->isMTextAttribute());
    const OdDbMTextAttributeObjectContextDataPtr attributeData =
        OdDbMTextAttributeObjectContextData::cast(
            extensionOf(attribute.get())->getContextData(attribute.get(), *half));
    ASSERT_FALSE(attributeData.isNull());
    ASSERT_FALSE(attributeData->mtextContextData().isNull());
    EXPECT_TRUE(attributeData->mtextContextData()->matchesContext(*half));
    // The multi-line text embedded in the attribute carries a scale list of its own, next to the
    // attribute's list, and each holds one entry.
    EXPECT_EQ(dataCount(attribute->getMTextAttribute().get()), 1);
  }
  ASSERT_EQ(referenceExtension->removeContext(reference.get(), *half), eOk);
  EXPECT_EQ(dataCount(reference.get()), 0);
  for (const OdDbAttributePtr& attribute : attributes)
    EXPECT_EQ(dataCount(attribute.get()), 0);
}

// Saves a leader with 1:2 data as DWG and DXF and checks that the data comes back with its own
// vertices and scale, not merely that the leader itself does.
TEST_F(ObjectContextPE, LeaderScaleDataSurvivesSaves) {
  const OdDbObjectContextPtr half = scale("1:2");
  ASSERT_FALSE(half.isNull());
  // The handle is kept outside the block as a plain number, so the leader's smart pointer is
  // released before the database is saved. The handle is also what identifies the leader in the
  // copies.
  OdUInt64 handle = 0;
  {
    const OdDbLeaderPtr leader = OdDbLeader::createObject();
    leader->appendVertex(OdGePoint3d(1, 1, 0));
    leader->appendVertex(OdGePoint3d(4, 5, 0));
    const OdDbObjectId id = append(leader.get());
    handle = OdUInt64(id.getHandle());
    ASSERT_EQ(extensionOf(leader.get())->addContext(leader.get(), *half), eOk);
  }
  struct Case {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
    int expected;
  };
  for (const Case& c : {Case{OdDb::kDwg, OdDb::kAC1024, 1}, Case{OdDb::kDxf, OdDb::kAC1024, 1},
                        Case{OdDb::kDxf, OdDb::kAC1014, -1}}) {
    SCOPED_TRACE(int(c.version));
    const OdDbDatabasePtr copy = saved(c.type, c.version);
    const OdDbLeaderPtr back =
        OdDbLeader::cast(copy->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull());
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->numVertices(), 2);
    const OdDbContextDataSubManager* list =
        OdDbEntityImpl::getImpl(back.get())->annotationScaleContexts();
    const int count = list ? int(list->contextCount()) : 0;
    // An expected count of -1 means that the count is not checked. For the kAC1014 DXF row the
    // test ends here, after confirming that the leader was read back with its two vertices.
    if (c.expected < 0)
      continue;
    EXPECT_EQ(count, c.expected);
    const OdDbLeaderObjectContextDataPtr data =
        OdDbLeaderObjectContextData::cast(list->dataAt(0).get());
    ASSERT_FALSE(data.isNull());
    ASSERT_EQ(data->numVertices(), 2);
    // Reads the vertex from the scale data rather than from the leader, so it shows that the
    // data's own geometry was saved. The factor of 0.5 below shows that the data still refers to
    // the 1:2 scale.
    EXPECT_TRUE(data->vertexAt(1).isEqualTo(OdGePoint3d(4, 5, 0)));
    double factor = 0.0;
    EXPECT_EQ(data->getScale(factor), eOk);
    EXPECT_DOUBLE_EQ(factor, 0.5);
  }
}

namespace {

// A multileader with one root and one line from (0,0,0) to (2,2,0), and its text content.
OdDbMLeaderPtr newMultileader() {
  const OdDbMLeaderPtr leader = OdDbMLeader::createObject();
  OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(leader.get());
  MLeaderRoot root;
  root.leaderIndex = 0;
  root.direction = OdGeVector3d::kXAxis;
  root.connectionPoint = OdGePoint3d(4, 2, 0);
  MLeaderLine line;
  line.leaderIndex = 0;
  line.leaderLineIndex = 0;
  line.vertices.append(OdGePoint3d(0, 0, 0));
  line.vertices.append(OdGePoint3d(2, 2, 0));
  root.leaderLines.append(line);
  impl->context.leaderRoots.append(root);
  return leader;
}

// Indexes without checking, so the record must have at least one root, with a line that has a
// vertex. The records from newMultileader() and their copies meet this.
OdGePoint3d firstVertexOf(const OdDbMLeaderAnnotContextImpl* context) {
  return context->leaderRoots[0].leaderLines[0].vertices[0];
}

} // namespace

// Follows one multileader through its possible sources of geometry: the record embedded in the
// entity, the 1:1 record and the 1:2 record. Comparing addresses shows which one answers, and
// moving a vertex shows that they do not share storage.
TEST_F(ObjectContextPE, MultileaderAnswersFromTheDataOfTheCurrentScale) {
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");
  ASSERT_FALSE(full.isNull());
  ASSERT_FALSE(half.isNull());
  OdDbObjectContextCollection* collection =
      database->objectContextManager()->getContextCollection(kScales);
  ASSERT_EQ(collection->setCurrentContext(full.get()), eOk);

  const OdDbMLeaderPtr leader = newMultileader();
  append(leader.get());
  OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(leader.get());
  EXPECT_EQ(impl->currentContext(leader.get()), &impl->context) << "not annotative";
  // Annotative: the flag, and the data of 1:1 (the default) and 1:2.
  impl->enableAnnotationScale = true;
  // The annotative flag alone is not enough: while there is no scale data, the embedded record
  // still answers.
  EXPECT_EQ(impl->currentContext(leader.get()), &impl->context) << "no data yet";
  const OdDbObjectContextPEPtr extension = extensionOf(leader.get());
  ASSERT_EQ(extension->addContext(leader.get(), *full), eOk);
  ASSERT_EQ(extension->addContext(leader.get(), *half), eOk);
  EXPECT_EQ(dataCount(leader.get()), 2);

  const OdDbObjectContextDataPtr fullData = extension->getContextData(leader.get(), *full);
  const OdDbObjectContextDataPtr halfData = extension->getContextData(leader.get(), *half);
  ASSERT_FALSE(OdDbMLeaderObjectContextData::cast(fullData.get()).isNull());
  ASSERT_FALSE(OdDbMLeaderObjectContextData::cast(halfData.get()).isNull());
  EXPECT_TRUE(fullData->isDefaultContext());
  OdDbMLeaderAnnotContextImpl* fullRecord = impl->contextOf(fullData.get());
  OdDbMLeaderAnnotContextImpl* halfRecord = impl->contextOf(halfData.get());
  ASSERT_EQ(halfRecord->leaderRoots.length(), 1u) << "copied from the entity";
  EXPECT_EQ(impl->currentContext(leader.get()), fullRecord);

  // At 1:2 the vertices are the 1:2 data's; the other records keep theirs.
  ASSERT_EQ(collection->setCurrentContext(half.get()), eOk);
  EXPECT_EQ(impl->currentContext(leader.get()), halfRecord);
  // The edit goes to the record of the current scale. With 1:2 current, its first vertex moves to
  // (1,1,0), while the 1:1 record and the embedded one stay at (0,0,0). getVertex below makes the
  // same choice, so its answer changes with the current scale.
  ASSERT_EQ(leader->setVertex(0, 0, OdGePoint3d(1, 1, 0)), eOk);
  EXPECT_EQ(firstVertexOf(halfRecord), OdGePoint3d(1, 1, 0));
  EXPECT_EQ(firstVertexOf(fullRecord), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(firstVertexOf(&impl->context), OdGePoint3d(0, 0, 0));
  OdGePoint3d vertex;
  leader->getVertex(0, 0, vertex);
  EXPECT_EQ(vertex, OdGePoint3d(1, 1, 0));
  ASSERT_EQ(collection->setCurrentContext(full.get()), eOk);
  leader->getVertex(0, 0, vertex);
  EXPECT_EQ(vertex, OdGePoint3d(0, 0, 0));

  // A scale without data answers the default data; removed, 1:2 has none.
  ASSERT_EQ(collection->setCurrentContext(half.get()), eOk);
  // The scale 1:2 stays current while its data is removed, which forces the fallback: the lookup
  // finds no match and returns the default, the 1:1 record.
  EXPECT_EQ(extension->removeContext(leader.get(), *half), eOk);
  EXPECT_EQ(dataCount(leader.get()), 1);
  EXPECT_EQ(impl->currentContext(leader.get()), fullRecord);
  EXPECT_EQ(extension->removeContext(leader.get(), *half), eKeyNotFound);
  EXPECT_EQ(impl->contextOf(nullptr), nullptr);
  // Data of another class is refused with an exception, whereas a null pointer gives null. A
  // caller that may hold other kinds of data must therefore be ready for the error.
  EXPECT_EQ(
      errorCodeOf([&] { impl->contextOf(OdDbLeaderObjectContextData::createObject().get()); }),
      eNotThatKindOfClass);

  // Not annotative: the embedded record, whatever data it keeps.
  impl->enableAnnotationScale = false;
  EXPECT_EQ(impl->currentContext(leader.get()), &impl->context);
  // With the flag off, contextOf() returns the embedded record even when it is handed valid 1:1
  // data. The argument selects a record only while the multileader is annotative.
  EXPECT_EQ(impl->contextOf(fullData.get()), &impl->context);
  ASSERT_EQ(collection->setCurrentContext(full.get()), eOk);
}

// Gives the 1:1 and 1:2 records different first vertices before saving, so that a mix-up of the
// two, or a reader that fills both from the entity, would be noticed.
TEST_F(ObjectContextPE, MultileaderScaleDataSurvivesSaves) {
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");
  ASSERT_FALSE(half.isNull());
  OdDbObjectContextCollection* collection =
      database->objectContextManager()->getContextCollection(kScales);
  ASSERT_EQ(collection->setCurrentContext(full.get()), eOk);
  OdUInt64 handle = 0;
  {
    const OdDbMLeaderPtr leader = newMultileader();
    handle = OdUInt64(append(leader.get()).getHandle());
    OdDbMLeaderImpl::getImpl(leader.get())->enableAnnotationScale = true;
    ASSERT_EQ(extensionOf(leader.get())->addContext(leader.get(), *full), eOk);
    ASSERT_EQ(extensionOf(leader.get())->addContext(leader.get(), *half), eOk);
    // The scale 1:2 is current only while the vertex is moved, so the move lands in the 1:2
    // record. The current scale then goes back to 1:1 before the saves.
    ASSERT_EQ(collection->setCurrentContext(half.get()), eOk);
    ASSERT_EQ(leader->setVertex(0, 0, OdGePoint3d(1, 1, 0)), eOk);
  }
  ASSERT_EQ(collection->setCurrentContext(full.get()), eOk);
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(type));
    const OdDbDatabasePtr copy = saved(type, OdDb::kAC1024);
    const OdDbMLeaderPtr back =
        OdDbMLeader::cast(copy->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull());
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(back->enableAnnotationScale());
    const OdDbContextDataSubManager* list =
        OdDbEntityImpl::getImpl(back.get())->annotationScaleContexts();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->contextCount(), 2u);
    OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(back.get());
    for (OdUInt32 i = 0; i < list->contextCount(); ++i) {
      const OdDbObjectContextDataPtr data = list->dataAt(i);
      const OdDbMLeaderAnnotContextImpl* record = impl->contextOf(data.get());
      ASSERT_NE(record, nullptr);
      ASSERT_EQ(record->leaderRoots.length(), 1u);
      ASSERT_EQ(record->leaderRoots[0].leaderLines.length(), 1u);
      double factor = 0.0;
      ASSERT_EQ(OdDbAnnotScaleObjectContextData::cast(data.get())->getScale(factor), eOk);
      // The factor identifies the data, so the loop does not depend on the order in which a format
      // returns the list. Exact comparison works because 0.5 has an exact binary form. The 0.5
      // entry must hold (1,1,0) and not be the default; the other must hold (0,0,0) and be the
      // default.
      const bool isHalf = factor == 0.5;
      EXPECT_EQ(data->isDefaultContext(), !isHalf);
      EXPECT_EQ(firstVertexOf(record), isHalf ? OdGePoint3d(1, 1, 0) : OdGePoint3d(0, 0, 0));
    }
  }
}

namespace {

// A viewport draw of one regeneration type that answers only its viewport's id.
class ScaleDraw : public OdGiViewportDraw {
public:
  ScaleDraw(OdGiRegenType type, const OdDbObjectId& viewportId)
      : m_type(type), m_viewportId(viewportId) {}
  OdGiRegenType regenType() const override { return m_type; }
  bool regenAbort() const override { return false; }
  // The traits, the geometry and the viewport throw, so a scale choice that used one of them would
  // end the test with an error. The choice has to come from the regeneration type and the
  // viewport's id, besides the database and the entity.
  OdGiSubEntityTraits& subEntityTraits() const override { throw OdError(eNotImplementedYet); }
  OdGiContext* context() const override { return nullptr; }
  OdGiViewportGeometry& geometry() const override { throw OdError(eNotImplementedYet); }
  const OdGiViewport& viewport() const override { throw OdError(eNotImplementedYet); }
  OdDbStub* viewportObjectId() const override { return m_viewportId.stub(); }

private:
  OdGiRegenType m_type;
  OdDbObjectId m_viewportId;
};

} // namespace

// Display regenerations in a paper-space viewport show the viewport's scale; explode, proxy
// graphics and extents (leaders: extents alone) and TILEMODE show the current one. Multileaders
// take that one choice for their context and for the visibility test of their viewport drawing.
TEST_F(ObjectContextPE, ScaleForDrawingAtTheRegenerationCutOffs) {
  // Besides creating the 1:2 viewport, this makes 1:1 the current scale. The two must differ, or
  // the table below could not tell which one was chosen.
  const OdDbViewportPtr viewport = halfScaleViewport();
  ASSERT_FALSE(viewport.isNull());
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");

  // A multileader with data at both scales; the 1:2 data's first vertex is moved.
  const OdDbMLeaderPtr leader = newMultileader();
  append(leader.get());
  OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(leader.get());
  impl->enableAnnotationScale = true;
  const OdDbObjectContextPEPtr extension = extensionOf(leader.get());
  ASSERT_EQ(extension->addContext(leader.get(), *full), eOk);
  ASSERT_EQ(extension->addContext(leader.get(), *half), eOk);
  const OdDbMLeaderAnnotContextImpl* halfRecord =
      impl->contextOf(extension->getContextData(leader.get(), *half).get());
  const OdDbMLeaderAnnotContextImpl* fullRecord =
      impl->contextOf(extension->getContextData(leader.get(), *full).get());
  ASSERT_NE(halfRecord, fullRecord);

  // The last argument is the cut-off, the regeneration type from which the current scale replaces
  // the viewport's. For example, a draw for explode gives 1:1 with the cut-off
  // kOdGiRegenForExplode, but still 1:2 with kOdGiRegenForExtents.
  const auto nameAt = [&](OdGiRegenType type, OdGiRegenType currentFrom) {
    const OdStaticRxObject<ScaleDraw> draw(type, viewport->objectId());
    const OdDbObjectContextPtr chosen =
        oddbAnnotationScaleForDraw(&draw, database.get(), leader.get(), currentFrom);
    return chosen.isNull() ? std::string("none") : narrow(chosen->getName());
  };
  const std::string atHalf = narrow(half->getName()), atFull = narrow(full->getName());
  const struct {
    OdGiRegenType type;
    std::string common, leaders;
  } cases[] = {
      {kOdGiRegenStandardDisplay, atHalf, atHalf},  {kOdGiRegenHideOrShade, atHalf, atHalf},
      {kOdGiRegenRender, atHalf, atHalf},           {kOdGiRegenForExplode, atFull, atHalf},
      {kOdGiRegenForProxyGraphics, atFull, atHalf}, {kOdGiRegenForExtents, atFull, atFull},
  };
  // TILEMODE off makes paper space active, which is needed for the viewport's scale to count. With
  // it on, the same display draw gives the current scale, as the end of the test checks.
  database->setTILEMODE(false);
  for (const auto& entry : cases) {
    SCOPED_TRACE(int(entry.type));
    EXPECT_EQ(nameAt(entry.type, kOdGiRegenForExplode), entry.common);
    EXPECT_EQ(nameAt(entry.type, kOdGiRegenForExtents), entry.leaders);
    OdStaticRxObject<ScaleDraw> draw(entry.type, viewport->objectId());
    // The expected record follows the common column, so multileaders are held to the explode
    // cut-off and not to the later one used for leaders. Both lookups must return the same record,
    // or a multileader could be tested for visibility at one scale and drawn at another.
    const OdDbMLeaderAnnotContextImpl* expected = entry.common == atHalf ? halfRecord : fullRecord;
    EXPECT_EQ(impl->currentContext(leader.get(), &draw), expected);
    EXPECT_EQ(impl->contextForViewport(leader.get(), &draw), expected);
  }
  // Without a drawing, or in model space, the current scale.
  EXPECT_EQ(narrow(oddbAnnotationScaleForDraw(nullptr, database.get(), leader.get())->getName()),
            atFull);
  database->setTILEMODE(true);
  EXPECT_EQ(nameAt(kOdGiRegenStandardDisplay, kOdGiRegenForExplode), atFull);
  EXPECT_EQ(nameAt(kOdGiRegenStandardDisplay, kOdGiRegenForExtents), atFull);
}

// A leader's own data follow the viewport's scale in every regeneration but the extents pass.
TEST_F(ObjectContextPE, LeaderDataFollowTheViewportUpToTheExtentsPass) {
  const OdDbViewportPtr viewport = halfScaleViewport();
  ASSERT_FALSE(viewport.isNull());
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");

  const OdDbLeaderPtr leader = OdDbLeader::createObject();
  leader->appendVertex(OdGePoint3d(0, 0, 0));
  leader->appendVertex(OdGePoint3d(3, 4, 0));
  append(leader.get());
  const OdDbObjectContextPEPtr extension = extensionOf(leader.get());
  ASSERT_EQ(extension->addContext(leader.get(), *full), eOk);
  ASSERT_EQ(extension->addContext(leader.get(), *half), eOk);
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader.get());
  const OdDbObjectContextDataPtr halfData = extension->getContextData(leader.get(), *half);
  ASSERT_FALSE(halfData.isNull());
  const auto* atHalf =
      static_cast<const OdDbLeaderObjectContextDataImpl*>(OdDbObjectImpl::getImpl(halfData.get()));
  // The default scale's geometry is kept in the leader's own implementation object, so the 1:1
  // result is compared with the address of that member. The 1:2 result is compared with the
  // implementation of its separate data object.
  const OdDbLeaderObjectContextDataImpl* atFull = &impl->m_defaultData; // 1:1 is the default

  const auto dataAt = [&](OdGiRegenType type) {
    const OdStaticRxObject<ScaleDraw> draw(type, viewport->objectId());
    return impl->currentContextData(leader.get(), &draw);
  };
  const struct {
    OdGiRegenType type;
    const OdDbLeaderObjectContextDataImpl* expected;
  } cases[] = {
      {kOdGiRegenStandardDisplay, atHalf},  {kOdGiRegenHideOrShade, atHalf},
      {kOdGiRegenRender, atHalf},           {kOdGiRegenForExplode, atHalf},
      {kOdGiRegenForProxyGraphics, atHalf}, {kOdGiRegenForExtents, atFull},
  };
  database->setTILEMODE(false);
  for (const auto& entry : cases) {
    SCOPED_TRACE(int(entry.type));
    EXPECT_EQ(dataAt(entry.type), entry.expected);
  }
  // Without a draw there is no viewport to ask, so the current scale 1:1 decides and the default
  // data answers, even though TILEMODE is still off.
  EXPECT_EQ(impl->currentContextData(leader.get()), atFull) << "no drawing";
  database->setTILEMODE(true);
  EXPECT_EQ(dataAt(kOdGiRegenStandardDisplay), atFull) << "model space";
}

// An annotative text displayed in a paper-space viewport is drawn at the viewport's scale, as
// dimensions and block references are; explode, proxy graphics and model space draw it at the
// current one.
TEST_F(ObjectContextPE, AnnotativeTextIsDrawnAtTheViewportsScale) {
  const OdDbViewportPtr viewport = halfScaleViewport();
  ASSERT_FALSE(viewport.isNull());
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");

  const OdDbTextPtr text = OdDbText::createObject();
  text->setTextString(OdString(u"Scaled"));
  append(text.get());
  // The height is set before the scales are added, so both data objects start from 2. At 1:2 the
  // drawn height is 2 / 0.5 = 4.
  text->setHeight(2.0);
  ASSERT_EQ(extensionOf(text.get())->addContext(text.get(), *full), eOk);
  ASSERT_EQ(extensionOf(text.get())->addContext(text.get(), *half), eOk);
  ASSERT_TRUE(OdDbEntityImpl::getImpl(text.get())->isAnnotative());

  // The drawn height: 2 at 1:1, 4 at 1:2; -1 when not drawn once.
  const auto sizeAt = [&](OdGiRegenType type) {
    // A new recorder is made for each call, so the count covers one draw. A text that is skipped,
    // or drawn more than once, gives -1, which matches no expected size.
    OdTestViewportTextRecorder recorder(database.get(), OdGeMatrix3d());
    recorder.setRegenType(type);
    recorder.setViewportObjectId(viewport->objectId());
    recorder.draw(text.get());
    return recorder.texts().size() == 1 ? recorder.texts()[0].textSize : -1.0;
  };
  const struct {
    OdGiRegenType type;
    double size;
  } cases[] = {
      {kOdGiRegenStandardDisplay, 4.0}, {kOdGiRegenHideOrShade, 4.0},      {kOdGiRegenRender, 4.0},
      {kOdGiRegenForExplode, 2.0},      {kOdGiRegenForProxyGraphics, 2.0},
  };
  database->setTILEMODE(false);
  for (const auto& entry : cases) {
    SCOPED_TRACE(int(entry.type));
    EXPECT_DOUBLE_EQ(sizeAt(entry.type), entry.size);
  }
  database->setTILEMODE(true);
  EXPECT_DOUBLE_EQ(sizeAt(kOdGiRegenStandardDisplay), 2.0) << "model space";
}

// Before the collection has a current scale, a multileader shows the data of CANNOSCALE.
TEST_F(ObjectContextPE, MultileaderShowsCannoscaleBeforeTheCollectionHasACurrentScale) {
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");
  ASSERT_FALSE(full.isNull());
  ASSERT_FALSE(half.isNull());
  const OdDbMLeaderPtr leader = newMultileader();
  append(leader.get());
  OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(leader.get());
  impl->enableAnnotationScale = true;
  const OdDbObjectContextPEPtr extension = extensionOf(leader.get());
  // The order is chosen so that the default differs from CANNOSCALE. If the lookup fell back to
  // the default data it would return the 1:2 record, so getting the 1:1 record shows that
  // CANNOSCALE was used.
  ASSERT_EQ(extension->addContext(leader.get(), *half), eOk); // the default data
  ASSERT_EQ(extension->addContext(leader.get(), *full), eOk);
  const OdDbMLeaderAnnotContextImpl* fullRecord =
      impl->contextOf(extension->getContextData(leader.get(), *full).get());

  // The collection loses its current scale with the scale (1:4, which nothing here uses).
  OdDbObjectContextCollection* collection =
      database->objectContextManager()->getContextCollection(kScales);
  const OdDbObjectContextPtr quarter = scale("1:4");
  ASSERT_FALSE(quarter.isNull());
  // Making 1:4 current and then removing it leaves the collection without a current scale, while
  // CANNOSCALE still names 1:1. The two assertions after the removal confirm this state before the
  // lookup is tested.
  ASSERT_EQ(collection->setCurrentContext(quarter.get()), eOk);
  ASSERT_EQ(collection->removeContext(quarter->getName()), eOk);
  ASSERT_TRUE(collection->currentContext(nullptr).isNull());
  ASSERT_EQ(database->getCANNOSCALE()->getName(), full->getName());
  EXPECT_EQ(impl->currentContext(leader.get()), fullRecord);
}

// A frame read from a file has its context data manager, so the data of its scales come back.
TEST_F(ObjectContextPE, FrameScaleDataSurvivesSaves) {
  const OdDbObjectContextPtr full = scale("1:1"), half = scale("1:2");
  ASSERT_FALSE(half.isNull());
  OdUInt64 handle = 0;
  {
    const OdDbFcfPtr frame = OdDbFcf::createObject();
    frame->setText(OdString(u"A%%vB"));
    frame->setLocation(OdGePoint3d(3, 4, 0));
    handle = OdUInt64(append(frame.get()).getHandle());
    ASSERT_EQ(extensionOf(frame.get())->addContext(frame.get(), *full), eOk);
    ASSERT_EQ(extensionOf(frame.get())->addContext(frame.get(), *half), eOk);
  }
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(type));
    const OdDbDatabasePtr copy = saved(type, OdDb::kAC1024);
    const OdDbFcfPtr back =
        OdDbFcf::cast(copy->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull());
    ASSERT_FALSE(back.isNull());
    // A frame read back without a context data manager or scale list would give -1 here, and one
    // that lost its data 0. Both scales must return in either format, and the frame must still
    // count as annotative.
    EXPECT_EQ(dataCount(back.get()), 2);
    EXPECT_TRUE(OdDbEntityImpl::getImpl(back.get())->isAnnotative());
  }
}
