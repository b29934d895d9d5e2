/*
 * Brings up the classes that entity tests need, takes them down again, and builds a small database
 * to test in. The scope's constructor registers base classes ahead of the classes that name them
 * as parent, and keeps those made through its core helper in m_coreClasses; its destructor walks
 * that list backwards and undoes the other registrations by name. OdTestEntityDatabase creates its
 * tables and records through these classes, so a scope has to be alive before one is built and
 * until it is gone. Its constructor adds the tables first and then the records, because a record
 * is added through the id of its table.
 */
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbTransactionReactor.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdXDataIterator.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntityIntersectionPE.h"
#include "database/entities/base/OdDbEntityOverrules.h"
#include "database/entities/base/OdDbEntityWithGrDataPE.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurvePE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbBreakData.h"
#include "database/entities/dimensions/OdDbDimAssoc.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/planar/OdDbFrame.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/text/OdDbText.h"
#include "graphics/vectorise/OdGiModule.h"

namespace {

// Gives the static setters of unrelated classes one plain function type, so that they can sit
// together in m_coreClasses. The same pointer serves twice: with the new descriptor at start-up
// and with nullptr at teardown.
template <class T>
void setDescriptorOf(OdRxClass* descriptor) {
  T::setClassDescriptor(descriptor);
}

} // namespace

// The members m_runtime and m_databaseClasses are constructed before this body runs, so the
// registrations below already have a started run time to work with.
OdTestEntityScope::OdTestEntityScope() {
  // The vectorisation classes, for the drawers entities explode through.
  odgiAcquireModule();
  // From here to the frame class the order is mirrored exactly at the end of the destructor. A
  // class added to this group needs its counterpart at the mirrored place there.
  OdDbTransactionReactor::rxInit();
  OdDbFiler::rxInit();
  OdDwgStream::rxInit();
  OdResBuf::rxInit();
  OdXDataIterator::rxInit();
  OdDbDictionary::rxInit();
  OdDbDictionaryIterator::registerClass();
  OdDbDictionaryWithDefault::registerClass();
  OdDbSymbolTable::registerClass();
  OdDbSymbolTableRecord::registerClass();
  // The entity base comes before the curve, vertex and frame bases. These bases are passed as
  // parents to the rows further down, so their descriptors have to be in place before the first
  // row that asks for them.
  OdDbEntity::registerClass();
  OdDbCurve::registerClass();
  OdDbVertex::registerClass();
  OdDbPlotSettings::registerClass();
  OdDbFrame::registerClass();

  // Registers one class and remembers how to undo it. The descriptor is stored in the class at
  // once, because a later row may ask for it as its parent: the arc's row calls
  // OdDbCircle::classDescriptor(), which the circle's row has just set. Rows are appended in the
  // order they run, and the destructor relies on that order.
  const auto core = [this](const OdChar* name, OdRxClass* parent, OdPseudoConstructorType make,
                           void (*setDescriptor)(OdRxClass*)) {
    OdRxClass* descriptor = odTestRegisterCoreClass(name, parent, make);
    setDescriptor(descriptor);
    m_coreClasses.push_back({descriptor, setDescriptor});
  };
  // The two parents are fetched only now, after their registerClass calls above. Every table row
  // below takes the first and every table record row the second.
  OdRxClass* table = OdDbSymbolTable::classDescriptor();
  OdRxClass* record = OdDbSymbolTableRecord::classDescriptor();
  core(u"OdDbBlockTable", table, &OdDbBlockTable::pseudoConstructor,
       &setDescriptorOf<OdDbBlockTable>);
  core(u"OdDbLayerTable", table, &OdDbLayerTable::pseudoConstructor,
       &setDescriptorOf<OdDbLayerTable>);
  core(u"OdDbLinetypeTable", table, &OdDbLinetypeTable::pseudoConstructor,
       &setDescriptorOf<OdDbLinetypeTable>);
  core(u"OdDbRegAppTable", table, &OdDbRegAppTable::pseudoConstructor,
       &setDescriptorOf<OdDbRegAppTable>);
  core(u"OdDbBlockTableRecord", record, &OdDbBlockTableRecord::pseudoConstructor,
       &setDescriptorOf<OdDbBlockTableRecord>);
  core(u"OdDbTextStyleTable", table, &OdDbTextStyleTable::pseudoConstructor,
       &setDescriptorOf<OdDbTextStyleTable>);
  core(u"OdDbTextStyleTableRecord", record, &OdDbTextStyleTableRecord::pseudoConstructor,
       &setDescriptorOf<OdDbTextStyleTableRecord>);
  core(u"OdDbLayerTableRecord", record, &OdDbLayerTableRecord::pseudoConstructor,
       &setDescriptorOf<OdDbLayerTableRecord>);
  core(u"OdDbLinetypeTableRecord", record, &OdDbLinetypeTableRecord::pseudoConstructor,
       &setDescriptorOf<OdDbLinetypeTableRecord>);
  core(u"OdDbRegAppTableRecord", record, &OdDbRegAppTableRecord::pseudoConstructor,
       &setDescriptorOf<OdDbRegAppTableRecord>);
  core(u"OdDbBlockEnd", OdDbEntity::classDescriptor(), &OdDbBlockEnd::pseudoConstructor,
       &setDescriptorOf<OdDbBlockEnd>);
  core(u"OdDbBlockBegin", OdDbEntity::classDescriptor(), &OdDbBlockBegin::pseudoConstructor,
       &setDescriptorOf<OdDbBlockBegin>);
  core(u"OdDbSpline", OdDbCurve::classDescriptor(), &OdDbSpline::pseudoConstructor,
       &setDescriptorOf<OdDbSpline>);
  core(u"OdDbPolygonMesh", OdDbEntity::classDescriptor(), &OdDbPolygonMesh::pseudoConstructor,
       &setDescriptorOf<OdDbPolygonMesh>);
  core(u"OdDbPolygonMeshVertex", OdDbVertex::classDescriptor(),
       &OdDbPolygonMeshVertex::pseudoConstructor, &setDescriptorOf<OdDbPolygonMeshVertex>);
  // The parent here is the plot settings class, registered by its own call above, so a layout can
  // also be cast to plot settings.
  core(u"OdDbLayout", OdDbPlotSettings::classDescriptor(), &OdDbLayout::pseudoConstructor,
       &setDescriptorOf<OdDbLayout>);
  core(u"OdDbXrecord", OdDbObject::classDescriptor(), &OdDbXrecord::pseudoConstructor,
       &setDescriptorOf<OdDbXrecord>);
  core(u"OdDbMlineStyle", OdDbObject::classDescriptor(), &OdDbMlineStyle::pseudoConstructor,
       &setDescriptorOf<OdDbMlineStyle>);
  // Shared parent of the simple curve rows that follow. The arc is the exception, as it goes under
  // the circle.
  OdRxClass* curve = OdDbCurve::classDescriptor();
  core(u"OdDbLine", curve, &OdDbLine::pseudoConstructor, &setDescriptorOf<OdDbLine>);
  core(u"OdDbCircle", curve, &OdDbCircle::pseudoConstructor, &setDescriptorOf<OdDbCircle>);
  // The parent is read when this row runs, so the circle's row has to stay above it. The same
  // holds for the multiple insert under the block reference and the attribute classes under the
  // text.
  core(u"OdDbArc", OdDbCircle::classDescriptor(), &OdDbArc::pseudoConstructor,
       &setDescriptorOf<OdDbArc>);
  core(u"OdDbPolyline", curve, &OdDbPolyline::pseudoConstructor, &setDescriptorOf<OdDbPolyline>);
  core(u"OdDbBlockReference", OdDbEntity::classDescriptor(), &OdDbBlockReference::pseudoConstructor,
       &setDescriptorOf<OdDbBlockReference>);
  core(u"OdDbMInsertBlock", OdDbBlockReference::classDescriptor(),
       &OdDbMInsertBlock::pseudoConstructor, &setDescriptorOf<OdDbMInsertBlock>);
  core(u"OdDbSequenceEnd", OdDbEntity::classDescriptor(), &OdDbSequenceEnd::pseudoConstructor,
       &setDescriptorOf<OdDbSequenceEnd>);
  core(u"OdDbText", OdDbEntity::classDescriptor(), &OdDbText::pseudoConstructor,
       &setDescriptorOf<OdDbText>);
  core(u"OdDbAttribute", OdDbText::classDescriptor(), &OdDbAttribute::pseudoConstructor,
       &setDescriptorOf<OdDbAttribute>);
  core(u"OdDbAttributeDefinition", OdDbText::classDescriptor(),
       &OdDbAttributeDefinition::pseudoConstructor, &setDescriptorOf<OdDbAttributeDefinition>);
  core(u"OdDb2dPolyline", curve, &OdDb2dPolyline::pseudoConstructor,
       &setDescriptorOf<OdDb2dPolyline>);
  core(u"OdDb2dVertex", OdDbVertex::classDescriptor(), &OdDb2dVertex::pseudoConstructor,
       &setDescriptorOf<OdDb2dVertex>);
  core(u"OdDbEllipse", curve, &OdDbEllipse::pseudoConstructor, &setDescriptorOf<OdDbEllipse>);
  core(u"OdDbOleFrame", OdDbFrame::classDescriptor(), &OdDbOleFrame::pseudoConstructor,
       &setDescriptorOf<OdDbOleFrame>);
  // Third step of a chain: frame, then OLE frame, then this class. Moving it above the OLE frame's
  // row would hand over a parent that is not registered yet.
  core(u"OdDbOle2Frame", OdDbOleFrame::classDescriptor(), &OdDbOle2Frame::pseudoConstructor,
       &setDescriptorOf<OdDbOle2Frame>);
  core(u"OdDbRay", curve, &OdDbRay::pseudoConstructor, &setDescriptorOf<OdDbRay>);
  core(u"OdDbXline", curve, &OdDbXline::pseudoConstructor, &setDescriptorOf<OdDbXline>);
  core(u"OdDbPoint", OdDbEntity::classDescriptor(), &OdDbPoint::pseudoConstructor,
       &setDescriptorOf<OdDbPoint>);
  core(u"OdDbSolid", OdDbEntity::classDescriptor(), &OdDbSolid::pseudoConstructor,
       &setDescriptorOf<OdDbSolid>);
  core(u"OdDbMline", OdDbEntity::classDescriptor(), &OdDbMline::pseudoConstructor,
       &setDescriptorOf<OdDbMline>);
  core(u"OdDbTrace", OdDbEntity::classDescriptor(), &OdDbTrace::pseudoConstructor,
       &setDescriptorOf<OdDbTrace>);
  core(u"OdDbShape", OdDbEntity::classDescriptor(), &OdDbShape::pseudoConstructor,
       &setDescriptorOf<OdDbShape>);
  core(u"OdDbRegion", OdDbEntity::classDescriptor(), &OdDbRegion::pseudoConstructor,
       &setDescriptorOf<OdDbRegion>);
  core(u"OdDb3dSolid", OdDbEntity::classDescriptor(), &OdDb3dSolid::pseudoConstructor,
       &setDescriptorOf<OdDb3dSolid>);
  core(u"OdDbBody", OdDbEntity::classDescriptor(), &OdDbBody::pseudoConstructor,
       &setDescriptorOf<OdDbBody>);
  core(u"OdDb3dPolyline", curve, &OdDb3dPolyline::pseudoConstructor,
       &setDescriptorOf<OdDb3dPolyline>);
  core(u"OdDb3dPolylineVertex", OdDbVertex::classDescriptor(),
       &OdDb3dPolylineVertex::pseudoConstructor, &setDescriptorOf<OdDb3dPolylineVertex>);
  core(u"OdDbPolyFaceMesh", OdDbEntity::classDescriptor(), &OdDbPolyFaceMesh::pseudoConstructor,
       &setDescriptorOf<OdDbPolyFaceMesh>);
  core(u"OdDbPolyFaceMeshVertex", OdDbVertex::classDescriptor(),
       &OdDbPolyFaceMeshVertex::pseudoConstructor, &setDescriptorOf<OdDbPolyFaceMeshVertex>);
  core(u"OdDbFaceRecord", OdDbEntity::classDescriptor(), &OdDbFaceRecord::pseudoConstructor,
       &setDescriptorOf<OdDbFaceRecord>);
  core(u"OdDbFace", OdDbEntity::classDescriptor(), &OdDbFace::pseudoConstructor,
       &setDescriptorOf<OdDbFace>);
  // The dimension base registers itself in the middle of the rows, because the seven rows after it
  // take its descriptor as parent. It is not in m_coreClasses, so the destructor unregisters it
  // separately, once those seven are gone.
  OdDbDimension::registerClass();
  OdRxClass* dimension = OdDbDimension::classDescriptor();
  core(u"OdDbOrdinateDimension", dimension, &OdDbOrdinateDimension::pseudoConstructor,
       &setDescriptorOf<OdDbOrdinateDimension>);
  core(u"OdDbRotatedDimension", dimension, &OdDbRotatedDimension::pseudoConstructor,
       &setDescriptorOf<OdDbRotatedDimension>);
  core(u"OdDbAlignedDimension", dimension, &OdDbAlignedDimension::pseudoConstructor,
       &setDescriptorOf<OdDbAlignedDimension>);
  core(u"OdDb3PointAngularDimension", dimension, &OdDb3PointAngularDimension::pseudoConstructor,
       &setDescriptorOf<OdDb3PointAngularDimension>);
  core(u"OdDb2LineAngularDimension", dimension, &OdDb2LineAngularDimension::pseudoConstructor,
       &setDescriptorOf<OdDb2LineAngularDimension>);
  core(u"OdDbRadialDimension", dimension, &OdDbRadialDimension::pseudoConstructor,
       &setDescriptorOf<OdDbRadialDimension>);
  core(u"OdDbDiametricDimension", dimension, &OdDbDiametricDimension::pseudoConstructor,
       &setDescriptorOf<OdDbDiametricDimension>);
  // These classes have a registerClass of their own and so leave no entry in m_coreClasses. The
  // destructor has to name each of them, which it does right after its loop over the core classes.
  OdDbArcDimension::registerClass();
  OdDbRadialDimensionLarge::registerClass();
  OdDbDimAssoc::registerClass();
  OdDbBreakData::registerClass();
  OdDbBreakPointRef::registerClass();
  OdDbPointRef::registerClass();
  OdDbOsnapPointRef::registerClass();

  // From here on the destructor's first part is the mirror image: the last class registered is the
  // first one removed, back to the colour class.
  OdDbColor::registerClass();
  OdDbMaterial::registerClass();
  OdTestPlaceHolder::rxInit();
  OdDbGripPointsPE::rxInit();
  OdDbGripOverrule::rxInit();
  OdDbOsnapOverrule::rxInit();
  OdDbTransformOverrule::rxInit();
  OdDbSubentityOverrule::rxInit();
  OdDbHighlightOverrule::rxInit();
  OdDbVisibilityOverrule::rxInit();
  OdDbGeometryOverrule::rxInit();
  OdDbEntityIntersectionPE::rxInit();
  OdDbEntityWithGrDataPE::rxInit();
  OdDbCurvePE::rxInit();
  OdDbSplinePE::rxInit();
  // Runs after the rows for region, 3D solid and body, and is undone before those classes are
  // unregistered.
  oddbRegisterModelerGeometryClasses();
  // The test entity is registered last and removed first, so its parent OdDbEntity is there for
  // the whole of its life.
  OdTestEntity::registerClass();
}

// Runs while m_runtime and m_databaseClasses are still alive, as members are destroyed only after
// the body. Unregistering therefore still has a run time under it. Databases and objects made in a
// test should be gone by now, since their classes disappear here.
OdTestEntityScope::~OdTestEntityScope() {
  OdTestEntity::unregisterClass();
  oddbUnregisterModelerGeometryClasses();
  OdDbSplinePE::rxUninit();
  OdDbCurvePE::rxUninit();
  OdDbEntityWithGrDataPE::rxUninit();
  OdDbEntityIntersectionPE::rxUninit();
  OdDbGeometryOverrule::rxUninit();
  OdDbVisibilityOverrule::rxUninit();
  OdDbHighlightOverrule::rxUninit();
  OdDbSubentityOverrule::rxUninit();
  OdDbTransformOverrule::rxUninit();
  OdDbOsnapOverrule::rxUninit();
  OdDbGripOverrule::rxUninit();
  OdDbGripPointsPE::rxUninit();
  OdTestPlaceHolder::rxUninit();
  OdDbMaterial::unregisterClass();
  OdDbColor::unregisterClass();
  // Going backwards removes children before their parents: the arc goes before the circle, and the
  // multiple insert before the block reference.
  for (auto it = m_coreClasses.rbegin(); it != m_coreClasses.rend(); ++it) {
    // The class forgets its descriptor before the descriptor is unregistered, so that no static
    // pointer is left to a class that is gone. A later scope then sets it afresh.
    it->setDescriptor(nullptr);
    odrxUnregisterClass(it->descriptor);
  }
  // Exact reverse of the self-registering group that follows the dimension rows in the
  // constructor.
  OdDbOsnapPointRef::unregisterClass();
  OdDbPointRef::unregisterClass();
  OdDbBreakPointRef::unregisterClass();
  OdDbBreakData::unregisterClass();
  OdDbDimAssoc::unregisterClass();
  OdDbRadialDimensionLarge::unregisterClass();
  OdDbArcDimension::unregisterClass();
  // Has to wait for the loop above, which removed the linear, angular, radial and ordinate
  // dimensions that have this class as parent.
  OdDbDimension::unregisterClass();
  OdDbFrame::unregisterClass();
  OdDbPlotSettings::unregisterClass();
  OdDbVertex::unregisterClass();
  // The curve base goes before the entity base, for the same reason of child before parent. By now
  // the curves registered as rows are gone too.
  OdDbCurve::unregisterClass();
  OdDbEntity::unregisterClass();
  OdDbSymbolTableRecord::unregisterClass();
  OdDbSymbolTable::unregisterClass();
  OdDbDictionaryWithDefault::unregisterClass();
  OdDbDictionaryIterator::unregisterClass();
  // The undo call matches the way each class was started: rxUninit for rxInit, unregisterClass for
  // registerClass.
  OdDbDictionary::rxUninit();
  OdXDataIterator::rxUninit();
  OdResBuf::rxUninit();
  OdDwgStream::rxUninit();
  OdDbFiler::rxUninit();
  OdDbTransactionReactor::rxUninit();
  // Acquired first, so released last. The two calls have to stay paired, one release for each
  // acquire.
  odgiReleaseModule();
}

namespace {

// Adds an object without naming an owner and hands back only its id. The argument is usually the
// temporary from createObject, which lives until the call has returned, so the raw pointer stays
// valid throughout.
template <class T>
OdDbObjectId addTo(OdDbDatabase* database, const OdSmartPtr<T>& object) {
  return database->addObject(object.get());
}

// Makes a record and puts it into the table with the given id. The name is set before the record
// is added, because a symbol table files its records by name. The record type has to suit the
// table, which the compiler cannot check here.
template <class Record>
OdDbObjectId addRecord(const OdDbObjectId& tableId, const OdChar* name) {
  const OdSmartPtr<Record> created = Record::createObject();
  created->setName(OdString(name));
  return oddbSymbolTableAdd(tableId, created.get());
}

} // namespace

// Attaching takes over the reference that the new database starts with instead of adding another,
// so the single release in the destructor balances it.
OdTestEntityDatabase::OdTestEntityDatabase()
    : database(OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach)) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // The database gets the address of the host member, so the host has to outlive it. It does: the
  // host is declared before the database, and the destructor lets go of the database first. The
  // address is also a reason why the fixture cannot be copied.
  impl->m_pAppServices = &host;
  // The ids are written straight into the implementation as each table is added. There is no text
  // style table among them; a test that needs one calls addTextStyleTable.
  impl->m_namedObjectsDictionaryId = addTo(database.get(), OdDbDictionary::createObject());
  impl->m_blockTableId = addTo(database.get(), OdDbBlockTable::createObject());
  impl->m_layerTableId = addTo(database.get(), OdDbLayerTable::createObject());
  impl->m_linetypeTableId = addTo(database.get(), OdDbLinetypeTable::createObject());
  impl->m_regAppTableId = addTo(database.get(), OdDbRegAppTable::createObject());
  // From here on the tables are filled, which needs the table ids stored above. The ids of the
  // records are kept in public members for tests to compare with, except that of the application,
  // which is dropped.
  modelSpaceId = addRecord<OdDbBlockTableRecord>(impl->m_blockTableId, u"*Model_Space");
  paperSpaceId = addRecord<OdDbBlockTableRecord>(impl->m_blockTableId, u"*Paper_Space");
  layerZeroId = addRecord<OdDbLayerTableRecord>(impl->m_layerTableId, u"0");
  byLayerId = addRecord<OdDbLinetypeTableRecord>(impl->m_linetypeTableId, u"ByLayer");
  byBlockId = addRecord<OdDbLinetypeTableRecord>(impl->m_linetypeTableId, u"ByBlock");
  continuousId = addRecord<OdDbLinetypeTableRecord>(impl->m_linetypeTableId, u"Continuous");
  addRecord<OdDbRegAppTableRecord>(impl->m_regAppTableId, u"ACAD");
}

// Lets go of the database in the body, while the host services it points to are still a living
// member.
OdTestEntityDatabase::~OdTestEntityDatabase() {
  database.release();
}

// Each call makes a fresh table and points the database at it, so a second call leads lookups to
// the new table and its own "Standard" record. Call it once for each database.
OdDbObjectId OdTestEntityDatabase::addTextStyleTable() {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_textStyleTableId = addTo(database.get(), OdDbTextStyleTable::createObject());
  return addRecord<OdDbTextStyleTableRecord>(impl->m_textStyleTableId, u"Standard");
}

// The flag is turned round on its way into the header: true is stored as 0 and false as 1.
void OdTestEntityDatabase::setNamedPlotStyles(bool named) {
  OdDbDatabaseImpl::getImpl(database)->m_header.m_PSTYLEMODE = named ? 0 : 1;
}

// No check for an existing layer of that name is made here; what happens with a duplicate is up to
// oddbSymbolTableAdd. The same goes for addLinetype.
OdDbObjectId OdTestEntityDatabase::addLayer(const OdChar* name) {
  return addRecord<OdDbLayerTableRecord>(database->getLayerTableId(), name);
}

OdDbObjectId OdTestEntityDatabase::addLinetype(const OdChar* name) {
  return addRecord<OdDbLinetypeTableRecord>(database->getLinetypeTableId(), name);
}

// Leaves the database untouched, so the entity has no id until a test adds it. The caller's smart
// pointer is what keeps it alive.
OdTestEntityPtr OdTestEntityDatabase::newEntity() const {
  return OdTestEntity::createObject();
}

// A null owner id stands for model space. That is why the default argument can be an empty id: a
// default argument could not name the member modelSpaceId. The local pointer lets go of the entity
// on return, so a test that wants to work on it passes the id to open.
OdDbObjectId OdTestEntityDatabase::addEntity(const OdDbObjectId& ownerId) {
  const OdTestEntityPtr entity = newEntity();
  return database->addObject(entity.get(), ownerId.isNull() ? modelSpaceId : ownerId);
}

// The object opened here is held by a temporary until the return value has been built, so the raw
// pointer given to the cast stays valid. The mode defaults to writing, so a test that only reads
// should say so.
OdTestEntityPtr OdTestEntityDatabase::open(const OdDbObjectId& id, OdDb::OpenMode mode) const {
  return OdTestEntity::castChecked(id.openObjectOrThrow(mode).get());
}
