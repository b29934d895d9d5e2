/*
 * Checks how the database classes behave as run-time types once an engine is running: which
 * protocols an object answers, how casts and creation succeed or fail, what state a new object
 * has, and where its implementation is stored. Nearly everything runs inside a DbEngineScope,
 * because the class descriptors are null and creation throws before the engine starts. The helpers
 * reach past the public interface: implOf and isInside look at the block that holds interface and
 * implementation together, while ProtocolScope, makeExtension and tagOf set up extensions that can
 * be told apart by a number.
 */
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/entities/DbEntities.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbSmallObjectsImpl.h"
#include "database/services/tests/DbEngineScope.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A protocol class and extension objects that say who they are.
class TestProtocol : public OdRxObject {
public:
  int m_tag = 0;
};

// Keeps an extra class registered for the length of a test. Declare it after the DbEngineScope, so
// that it is destroyed first and unregisters its class while the engine still runs.
class ProtocolScope {
public:
  ProtocolScope()
      : m_protocol(odrxRegisterNewClass(OdString(u"DbClassSchemeProtocol"),
                                        OdRxObject::classDescriptor())) {}
  ~ProtocolScope() { odrxUnregisterClass(m_protocol); }
  ProtocolScope(const ProtocolScope&) = delete;
  ProtocolScope& operator=(const ProtocolScope&) = delete;

  OdRxClass* protocol() const { return m_protocol; }

private:
  OdRxClass* m_protocol;
};

// The tag should not be 0, since tagOf gives 0 when a query finds nothing.
OdSmartPtr<TestProtocol> makeExtension(int tag) {
  OdSmartPtr<TestProtocol> extension = OdRxObjectImpl<TestProtocol>::createObject();
  extension->m_tag = tag;
  return extension;
}

// The cast is unchecked, so pass only results that are null or come from makeExtension. A query
// that answers with the queried object itself would be read as the wrong type.
int tagOf(const OdRxObjectPtr& found) {
  return found ? static_cast<const TestProtocol*>(found.get())->m_tag : 0;
}

// Valid only for an object whose real type is the OdObjectWithImpl of exactly these two arguments,
// because the downcast is not checked. The reference points into the object and lasts no longer
// than it does.
template <class T, class TImpl>
TImpl& implOf(const OdSmartPtr<T>& object) {
  return static_cast<OdObjectWithImpl<T, TImpl>*>(object.get())->m_Impl;
}

// Compares addresses as integers, because ordering pointers to unrelated objects is unspecified.
// The range is half open, and only the first byte of the part is tested, not its end.
bool isInside(const void* part, const void* block, std::size_t size) {
  const auto address = reinterpret_cast<std::uintptr_t>(part);
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  return address >= start && address < start + size;
}

TEST(DbClassScheme, ArcAnswersForItsOwnClassesOnly) {
  DbEngineScope engine;
  OdDbArcPtr arc = OdDbArc::createObject();
  ASSERT_FALSE(arc.isNull());
  const OdRxClass* answered[] = {OdDbArc::classDescriptor(),      OdDbCurve::classDescriptor(),
                                 OdDbEntity::classDescriptor(),   OdDbObject::classDescriptor(),
                                 OdGiDrawable::classDescriptor(), OdRxObject::classDescriptor()};
  for (const OdRxClass* wanted : answered) {
    SCOPED_TRACE(odTestPrintable(wanted->name()));
    // Read anew on each pass; the reference taken by the previous query went away with its smart
    // pointer at the end of the loop body.
    const OdInt32 count = arc->getReferenceCount();
    OdRxObjectPtr found = arc->queryProtocol(wanted);
    EXPECT_EQ(found.get(), arc.get());
    // The result is the arc itself plus one added reference, so a query hands out an owning
    // pointer and not a borrowed one.
    EXPECT_EQ(arc->getReferenceCount(), count + 1);
  }
  // Circle and arc both derive from the curve class, but a sibling is not an ancestor, so without
  // an extension the answer is null.
  EXPECT_TRUE(arc->queryProtocol(OdDbCircle::classDescriptor()).isNull());
  EXPECT_TRUE(arc->queryProtocol(nullptr).isNull());
  EXPECT_EQ(arc->getReferenceCount(), 1);
  EXPECT_EQ(arc->getRxClass(), OdDbArc::classDescriptor());
}

TEST(DbClassScheme, ProtocolExtensionsFollowTheClassTree) {
  DbEngineScope engine;
  ProtocolScope scope;
  OdRxClass* protocol = scope.protocol();
  // Attached to the curve class alone; the arc, spline and polyline find it by walking up to their
  // parent, while the text derives from the entity class directly and finds nothing.
  OdDbCurve::classDescriptor()->attachExtension(protocol, makeExtension(1));

  OdDbArcPtr arc = OdDbArc::createObject();
  OdDbSplinePtr spline = OdDbSpline::createObject();
  OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  OdDbTextPtr text = OdDbText::createObject();
  EXPECT_EQ(tagOf(arc->queryProtocol(protocol)), 1);
  EXPECT_EQ(tagOf(spline->queryProtocol(protocol)), 1);
  EXPECT_EQ(tagOf(polyline->queryProtocol(protocol)), 1);
  EXPECT_EQ(tagOf(text->queryProtocol(protocol)), 0);

  // One attached to the arc hides the curve's for arcs only.
  OdDbArc::classDescriptor()->attachExtension(protocol, makeExtension(2));
  EXPECT_EQ(tagOf(arc->queryProtocol(protocol)), 2);
  EXPECT_EQ(tagOf(spline->queryProtocol(protocol)), 1);

  // An extension for a sibling class makes the arc answer for it.
  OdDbArc::classDescriptor()->attachExtension(OdDbCircle::classDescriptor(), makeExtension(3));
  EXPECT_EQ(tagOf(arc->queryProtocol(OdDbCircle::classDescriptor())), 3);

  // The extensions come off before the scope unregisters the protocol class, and the final query
  // shows that neither the arc's nor the curve's is still found.
  OdDbArc::classDescriptor()->detachExtension(OdDbCircle::classDescriptor());
  OdDbArc::classDescriptor()->detachExtension(protocol);
  OdDbCurve::classDescriptor()->detachExtension(protocol);
  EXPECT_TRUE(arc->queryProtocol(protocol).isNull());
}

TEST(DbClassScheme, CastsAndCreation) {
  // These two checks have to precede the engine scope: they pin the state in which no descriptor
  // exists and creation reports an error instead of returning null.
  EXPECT_EQ(OdDbArc::classDescriptor(), nullptr);
  EXPECT_EQ(dbErrorCodeOf([] { OdDbArc::createObject(); }), eNotInitializedYet);

  DbEngineScope engine;
  EXPECT_TRUE(OdDbArc::cast(nullptr).isNull());
  EXPECT_TRUE(OdDbArc::castChecked(nullptr).isNull());

  OdDbLinePtr line = OdDbLine::createObject();
  EXPECT_EQ(OdDbCurve::cast(line.get()).get(), line.get());
  EXPECT_EQ(OdDbEntity::castChecked(line.get()).get(), line.get());
  EXPECT_TRUE(OdDbArc::cast(line.get()).isNull());
  // Caught by its own exception type rather than through dbErrorCodeOf, so that the class thrown
  // is checked as well as the code.
  try {
    OdDbArc::castChecked(line.get());
    ADD_FAILURE() << "castChecked of a line to an arc did not throw";
  } catch (const OdError_NotThatKindOfClass& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  EXPECT_EQ(line->getReferenceCount(), 1); // the casts' references went with their results
}

// Reads the members directly through implOf, so the values are those left by creation, with no
// getter in between.
TEST(DbClassScheme, PseudoConstructorDefaults) {
  DbEngineScope engine;
  OdDbRayPtr ray = OdDbRay::createObject();
  const OdDbRayImpl& rayImpl = implOf<OdDbRay, OdDbRayImpl>(ray);
  EXPECT_EQ(rayImpl.m_basePoint, OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_EQ(rayImpl.m_unitDir, OdGeVector3d(0.0, 0.0, 1.0));

  OdDbXlinePtr xline = OdDbXline::createObject();
  const OdDbXlineImpl& xlineImpl = implOf<OdDbXline, OdDbXlineImpl>(xline);
  EXPECT_EQ(xlineImpl.m_basePoint, OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_EQ(xlineImpl.m_unitDir, OdGeVector3d(0.0, 0.0, 1.0));

  OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  const auto& vertexImpl = implOf<OdDb3dPolylineVertex, OdDb3dPolylineVertexImpl>(vertex);
  EXPECT_EQ(vertexImpl.m_vertexFlags, 0x20);
  EXPECT_EQ(vertexImpl.m_position, OdGePoint3d(0.0, 0.0, 0.0));

  OdDbArcPtr arc = OdDbArc::createObject();
  const OdDbArcImpl& arcImpl = implOf<OdDbArc, OdDbArcImpl>(arc);
  EXPECT_EQ(arcImpl.m_startAngle, 0.0);
  EXPECT_EQ(arcImpl.m_endAngle, 0.0);

  OdDbVbaProjectPtr project = OdDbVbaProject::createObject();
  // The outer parentheses are needed: the preprocessor would otherwise split the macro argument at
  // the comma between the template arguments.
  EXPECT_TRUE((implOf<OdDbVbaProject, OdDbVbaProjectImpl>(project).m_data.isEmpty()));
  // The project hands its bytes out as they are.
  implOf<OdDbVbaProject, OdDbVbaProjectImpl>(project).m_data.append(OdUInt8(0x5A));
  EXPECT_EQ(project->getVbaProjectData().length(), 1u);
  EXPECT_EQ(project->getVbaProjectData()[0], 0x5A);

  OdDbRegAppTableRecordPtr record = OdDbRegAppTableRecord::createObject();
  const auto& recordImpl = implOf<OdDbRegAppTableRecord, OdDbRegAppTableRecordImpl>(record);
  EXPECT_EQ(recordImpl.m_flags, 0);
  EXPECT_TRUE(recordImpl.m_xrefBlockId.isNull());
  EXPECT_TRUE(record->getName().isEmpty());
}

TEST(DbClassScheme, ImplementationLivesInsideTheObject) {
  DbEngineScope engine;
  // A record: the implementation pointer is the embedded member itself.
  OdDbVXTableRecordPtr record = OdDbVXTableRecord::createObject();
  using RecordBlock = OdObjectWithImpl<OdDbVXTableRecord, OdDbVXTableRecordImpl>;
  auto* recordBlock = static_cast<RecordBlock*>(record.get());
  EXPECT_EQ(OdDbObjectImpl::getImpl(record), &recordBlock->m_Impl);
  EXPECT_TRUE(isInside(&recordBlock->m_Impl, recordBlock, sizeof(RecordBlock)));

  // A table: the pointer refers to the object part behind the name map, inside the member.
  OdDbBlockTablePtr table = OdDbBlockTable::createObject();
  using TableBlock = OdObjectWithImpl<OdDbBlockTable, OdDbBlockTableImpl>;
  auto* tableBlock = static_cast<TableBlock*>(table.get());
  OdDbObjectImpl* objectPart = OdDbObjectImpl::getImpl(table);
  EXPECT_EQ(objectPart, static_cast<OdDbObjectImpl*>(&tableBlock->m_Impl));
  // Compared as void pointers on purpose. With typed pointers the compiler would convert the table
  // implementation to its base first, adjust the address, and find the two equal.
  EXPECT_NE(static_cast<void*>(objectPart), static_cast<void*>(&tableBlock->m_Impl));
  EXPECT_TRUE(isInside(objectPart, &tableBlock->m_Impl, sizeof(OdDbBlockTableImpl)));
  // The symbol table's own getImpl leads back to the start of the member, so the two getImpl
  // functions give different addresses for one table.
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(table), &tableBlock->m_Impl);
  EXPECT_EQ(table->getReferenceCount(), 1);
}

TEST(DbClassScheme, AbstractBasesCreateNothing) {
  DbEngineScope engine;
  for (OdRxClass* base : {OdDbObject::classDescriptor(), OdDbEntity::classDescriptor(),
                          OdDbCurve::classDescriptor(), OdDbSymbolTable::classDescriptor(),
                          OdDbDimension::classDescriptor(), OdDbVertex::classDescriptor()}) {
    ASSERT_NE(base, nullptr);
    SCOPED_TRACE(odTestPrintable(base->name()));
    // The descriptors exist and have names, but creating through them yields null and no
    // exception, so callers that create by class must test the result.
    EXPECT_TRUE(base->createInstance().isNull());
  }
  // createObject of an abstract class gives null rather than throwing.
  EXPECT_TRUE(OdDbEntity::createObject().isNull());
}

TEST(DbClassScheme, EntityModificationsFlagTheGraphics) {
  DbEngineScope engine;
  OdDbLinePtr line = OdDbLine::createObject();
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(line);
  // Clears whatever creation may have left, so that the next call is what raises the flag.
  impl->setModified(false);
  EXPECT_FALSE(line->isModifiedGraphics());
  impl->setModified(true);
  EXPECT_TRUE(line->isModifiedGraphics());
  EXPECT_TRUE(line->isAnyModified());

  OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  impl = OdDbObjectImpl::getImpl(dictionary);
  impl->setModified(false);
  impl->setModified(true);
  // A dictionary is no entity, so the same pair of calls leaves its graphics flag down.
  EXPECT_FALSE(dictionary->isModifiedGraphics());
}

} // namespace
