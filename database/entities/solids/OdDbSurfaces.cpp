// The surface family: the base with its isoline counts and requests, plane and NURB surfaces, and
// the procedural surfaces with their creation data.
#include "database/entities/solids/OdDbSurfaces.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/solids/OdDbSurfaceCurves.h"
#include "database/entities/solids/OdDbSurfacesImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

namespace {

// Subclass markers of the DXF form. A reader looks for the same constant its writer emits;
// changing the text of one makes existing drawings skip that part of the surface.
const OdChar kSurfaceMarker[] = u"AcDbSurface";
const OdChar kNurbMarker[] = u"AcDbNurbSurface";
const OdChar kExtrudedMarker[] = u"AcDbExtrudedSurface";
const OdChar kLoftedMarker[] = u"AcDbLoftedSurface";
const OdChar kRevolvedMarker[] = u"AcDbRevolvedSurface";
const OdChar kSweptMarker[] = u"AcDbSweptSurface";
// From this version on the NURB surface files its value, flag and four vectors. For an older
// version the DWG reader leaves them cleared, and decomposeForSave puts a plain surface in the
// place of a NURB surface that has an object id.
constexpr OdDb::DwgVersion kNurbFieldsVersion = OdDb::DwgVersion(30);
constexpr OdUInt32 kStreamPage = 2048;

OdDbSurfaceImpl* surfaceOf(const OdDbSurface* surface) {
  return OdDbSurfaceImpl::getImpl(surface);
}

// The cast is unchecked: the caller must ask for the implementation class that its surface class
// is paired with in the ODDB_SURFACE_DESCRIPTOR lines below.
template <class Impl, class Surface>
Impl* implOf(const Surface* surface) {
  return static_cast<Impl*>(OdDbModelerGeometryImpl::getImpl(surface));
}

// The modeler operations take their arguments as integer words, so a pointer travels as its
// address. The type is lost on the way, and the object pointed to has to stay alive until the
// modeler call returns.
template <class T>
OdModelerWord word(T* pointer) {
  return reinterpret_cast<OdModelerWord>(pointer);
}

// The body of a modeler entity (null for another entity or one without a body).
OdModelerGeometryPtr bodyOfEntity(const OdDbEntity* entity) {
  // A null entity fails this cast too, so callers may pass an empty pointer and test just the
  // returned body.
  if (!dynamic_cast<const OdDbModelerEntity*>(entity))
    return OdModelerGeometryPtr();
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(entity);
  return impl->hasBody() ? impl->getModelerGeometry() : OdModelerGeometryPtr();
}

// A procedural surface: derived from the base and named neither "SURFACE" nor (when asked)
// "PLANESURFACE".
bool isProceduralSurface(const OdDbEntity* entity, bool excludePlane) {
  if (!entity || !entity->getRxClass()->isDerivedFrom(OdDbSurface::classDescriptor()))
    return false;
  // The choice goes by DXF name, not by C++ type. SURFACE gives false, PLANESURFACE gives true
  // unless excludePlane is set, and NURBSURFACE gives true either way, as does any other class
  // derived from the base.
  const OdString name = entity->getRxClass()->dxfClassName();
  return name != OdString(u"SURFACE") && !(excludePlane && name == OdString(u"PLANESURFACE"));
}

// The modeler's answer for a new body, or 0 when the body was read from the caller's stream.
template <class Operation>
OdResult makeBody(OdDbSurface* surface, OdStreamBuf* stream, Operation operation) {
  // With a stream the operation is not run at all: the body comes ready-made from the stream, and
  // the curves and settings the caller passes merely describe it.
  if (stream)
    return oddbModelerEntityAcisIn(surface, stream, 0);
  return OdDbModelerGeometryImpl::getImpl(surface)->changeBody(operation);
}

// A path or profile may be absent, so an empty pointer is passed over. The entity is changed in
// place, which means that whoever holds the same pointer sees it move.
void transformEntity(const OdDbEntityPtr& entity, const OdGeMatrix3d& transform) {
  if (!entity.isNull())
    entity->transformBy(transform);
}

// A 4 by 4 matrix of any sixteen groups (the revolved surface's reading).
void readAnyMatrixDxf(OdDbDxfFiler* filer, OdGeMatrix3d& matrix) {
  for (int i = 0; i < 16; ++i) {
    // The group code is not compared, unlike in oddbReadMatrixDxf: the groups are taken as they
    // come and fill the matrix row by row, so the fifth one goes to (1,0). The caller must be
    // standing at the first of sixteen numbers.
    filer->nextItem();
    matrix(i / 4, i % 4) = filer->readDouble();
  }
}

// The group after the entity's, the modeler's and the surface's groups: whether the subclass
// follows.
bool atOwnSubclass(OdDbDxfFiler* filer, const OdChar* marker) {
  // Asked after the base class has read its part. On false the readers answer eOk and leave their
  // own fields as they were, so a surface without its subclass still loads.
  return filer->atSubclassData(OdString(marker));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class descriptors

OD_RX_DEFINE_CLASS(OdDbSurface, OdDbEntity, &OdDbSurface::pseudoConstructor, .dwgVersion = 26,
                   .proxyFlags = 4095, .dxfName = u"SURFACE", .appName = u"ObjectDBX Classes",
                   .customFlags = 131, .className = u"AcDbSurface")
OD_RX_DEFINE_CLASS(OdDbNurbSurface, OdDbSurface, &OdDbNurbSurface::pseudoConstructor,
                   .dwgVersion = 29, .proxyFlags = 0, .dxfName = u"NURBSURFACE",
                   .appName = u"ObjectDBX Classes", .customFlags = 131,
                   .className = u"AcDbNurbSurface")
OD_RX_DEFINE_CLASS(OdDbLoftedSurface, OdDbSurface, &OdDbLoftedSurface::pseudoConstructor,
                   .dwgVersion = 26, .proxyFlags = 4093, .dxfName = u"LOFTEDSURFACE",
                   .appName = u"ObjectDBX Classes", .customFlags = 131,
                   .className = u"AcDbLoftedSurface")
OD_RX_DEFINE_CLASS(OdDbExtrudedSurface, OdDbSurface, &OdDbExtrudedSurface::pseudoConstructor,
                   .dwgVersion = 26, .proxyFlags = 4093, .dxfName = u"EXTRUDEDSURFACE",
                   .appName = u"ObjectDBX Classes", .customFlags = 131,
                   .className = u"AcDbExtrudedSurface")
OD_RX_DEFINE_CLASS(OdDbRevolvedSurface, OdDbSurface, &OdDbRevolvedSurface::pseudoConstructor,
                   .dwgVersion = 26, .proxyFlags = 4093, .dxfName = u"REVOLVEDSURFACE",
                   .appName = u"ObjectDBX Classes", .customFlags = 131,
                   .className = u"AcDbRevolvedSurface")
OD_RX_DEFINE_CLASS(OdDbPlaneSurface, OdDbSurface, &OdDbPlaneSurface::pseudoConstructor,
                   .dwgVersion = 26, .proxyFlags = 4095, .dxfName = u"PLANESURFACE",
                   .appName = u"ObjectDBX Classes", .customFlags = 131,
                   .className = u"AcDbPlaneSurface")
OD_RX_DEFINE_CLASS(OdDbSweptSurface, OdDbSurface, &OdDbSweptSurface::pseudoConstructor,
                   .dwgVersion = 26, .proxyFlags = 4093, .dxfName = u"SWEPTSURFACE",
                   .appName = u"ObjectDBX Classes", .customFlags = 131,
                   .className = u"AcDbSweptSurface")

#define ODDB_SURFACE_DESCRIPTOR(ClassName, ImplClass)                                              \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplClass)

ODDB_SURFACE_DESCRIPTOR(OdDbSurface, OdDbSurfaceImpl)
ODDB_SURFACE_DESCRIPTOR(OdDbNurbSurface, OdDbNurbSurfaceImpl)
ODDB_SURFACE_DESCRIPTOR(OdDbLoftedSurface, OdDbLoftedSurfaceImpl)
ODDB_SURFACE_DESCRIPTOR(OdDbExtrudedSurface, OdDbExtrudedSurfaceImpl)
ODDB_SURFACE_DESCRIPTOR(OdDbRevolvedSurface, OdDbRevolvedSurfaceImpl)
ODDB_SURFACE_DESCRIPTOR(OdDbPlaneSurface, OdDbPlaneSurfaceImpl)
ODDB_SURFACE_DESCRIPTOR(OdDbSweptSurface, OdDbSweptSurfaceImpl)

#undef ODDB_SURFACE_DESCRIPTOR

// ---------------------------------------------------------------------------------------------
// OdDbSurface

OdUInt16 OdDbSurface::uIsolineCount() const {
  return OdUInt16(surfaceOf(this)->m_isolineCounts[0]);
}

void OdDbSurface::setUIsolineCount(OdUInt32 count) {
  // Just the low 16 bits are kept, the width in which the counts are filed: 65535 stays as it is,
  // 65537 becomes 1.
  surfaceOf(this)->m_isolineCounts[0] = count & 0xFFFFu;
}

OdUInt16 OdDbSurface::vIsolineCount() const {
  return OdUInt16(surfaceOf(this)->m_isolineCounts[1]);
}

void OdDbSurface::setVIsolineCount(OdUInt32 count) {
  // Index 1 holds the V count and index 0 the U count; the file order of both formats follows the
  // same indices.
  surfaceOf(this)->m_isolineCounts[1] = count & 0xFFFFu;
}

OdResult OdDbSurface::surfaceQueryA(OdModelerWord word) const {
  // Requests that only ask go through queryBody and need the object open for read; those that
  // alter the body go through changeBody and need it open for write. The lambda refers to the
  // caller's arguments, so it must not outlive this call.
  requireOpenForRead();
  return surfaceOf(this)->queryBody(
      [&](OdModelerGeometry* body) { return body->surfaceOperationA(word); });
}

OdResult OdDbSurface::surfaceRequestB(double value, OdModelerWord word1,
                                      OdModelerWord word2) const {
  requireOpenForRead();
  return surfaceOf(this)->queryBody(
      [&](OdModelerGeometry* body) { return body->surfaceOperationB(value, word1, word2); });
}

OdModelerWordPair OdDbSurface::queryRequestA(OdModelerWord word) const {
  return surfaceOf(this)->modelerQueryA(word);
}

OdUInt32 OdDbSurface::queryRequestB(OdModelerWord word) const {
  return surfaceOf(this)->modelerQueryB(word);
}

OdResult OdDbSurface::queryRequestC(OdModelerWord word) const {
  requireOpenForRead();
  return surfaceOf(this)->queryBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationS(word, 0); });
}

OdResult OdDbSurface::surfaceRequestA(OdRxObjectPtr object) {
  requireOpenForWrite();
  // A null object is refused before the modeler is reached. The parameter is a smart pointer held
  // by value, which keeps the object alive while the modeler works with its bare address.
  if (object.isNull())
    return eInvalidInput;
  return surfaceOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationF(word(object.get())); });
}

OdResult OdDbSurface::surfaceRequestC(OdModelerWord word1, OdModelerWord word2,
                                      OdModelerWord word3) {
  requireOpenForWrite();
  // Tells the modeler which kind of surface asks: 1 for SURFACE and PLANESURFACE, 0 for the other
  // kinds, NURBSURFACE included.
  const OdModelerWord plain = isProceduralSurface(this, true) ? 0 : 1;
  return surfaceOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->surfaceOperationC(word1, word2, word3, plain); });
}

OdResult OdDbSurface::surfaceRequestD(OdRxObjectPtr object, OdModelerWord word1,
                                      OdModelerWord word2) {
  requireOpenForWrite();
  // The same flag as in surfaceRequestC. Here the object goes over as a smart pointer, not as an
  // address word, so the modeler operation receives it with its type.
  const OdModelerWord plain = isProceduralSurface(this, true) ? 0 : 1;
  return surfaceOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->surfaceOperationD(object, word1, word2, plain);
  });
}

OdResult OdDbSurface::surfaceRequestE(OdModelerWord word) {
  requireOpenForWrite();
  return surfaceOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->surfaceOperationE(word); });
}

OdResult OdDbSurface::booleanWithEntity(OdModelerWord /*word*/, OdDbEntityPtr entity) {
  requireOpenForRead();
  // The body has to be fetched before release(), which empties the entity pointer. From then on
  // the smart pointer to the body is enough for the intersection, and the entity is no longer held
  // here while it runs.
  const OdModelerGeometryPtr other = bodyOfEntity(entity.get());
  entity.release();
  if (other.isNull())
    return eInvalidInput;
  return surfaceOf(this)->booleanOperWithBody(OdDb::kBoolIntersect, other.get());
}

namespace {

// The requests with a surface argument: a procedural surface works on the source's body, a
// plain one with the surface it is given.
OdResult booleanWithSurface(OdDbSurface* self, OdDbEntityPtr& source, OdDbSurfacePtr& surface,
                            OdInt32 operation, bool excludePlane) {
  // The null test guards this call alone. A null source is not an early exit: it goes on to
  // bodyOfEntity, yields no body and so ends in eInvalidInput like an entity of the wrong kind.
  if (!source.isNull())
    source->requireOpenForRead();
  const OdModelerGeometryPtr body = bodyOfEntity(source.get());
  source.release();
  if (body.isNull())
    return eInvalidInput;
  OdDbSurfaceImpl* impl = OdDbSurfaceImpl::getImpl(self);
  // The source must have a body in both branches, but just this one uses it; the surface argument
  // is then ignored and may be null. For a plain surface it is the other way round: the source
  // body has served as a check and the surface takes part in the operation.
  if (isProceduralSurface(self, excludePlane))
    return impl->booleanOperWithBody(operation, body.get());
  if (surface.isNull())
    return eInvalidInput;
  return impl->booleanOper(operation, self, surface.get());
}

} // namespace

OdResult OdDbSurface::booleanRequestA(OdDbEntityPtr source, OdDbSurfacePtr& surface) {
  // Unites. With excludePlane false a plane surface counts as procedural, so it works on the
  // source's body and leaves the surface argument alone.
  return booleanWithSurface(this, source, surface, OdDb::kBoolUnite, false);
}

OdResult OdDbSurface::booleanRequestB(OdDbEntityPtr source, OdDbSurfacePtr& surface) {
  // Subtracts, with the same treatment of plane surfaces as booleanRequestA.
  return booleanWithSurface(this, source, surface, OdDb::kBoolSubtract, false);
}

OdResult OdDbSurface::booleanRequestC(OdDbEntityPtr source, OdDbSurfacePtr& surface) {
  // Subtracts like booleanRequestB, except that excludePlane is true: a plane surface now takes
  // the plain branch and needs a surface argument that is not null.
  return booleanWithSurface(this, source, surface, OdDb::kBoolSubtract, true);
}

OdResult OdDbSurface::booleanRequestD(OdDbEntityPtr source, OdModelerWord /*word*/) {
  // Takes the body first and lets go of the source afterwards, as booleanWithEntity does; a null
  // source or one without a body gives eInvalidInput. The operation is an intersection, and the
  // word has no influence on it.
  const OdModelerGeometryPtr body = bodyOfEntity(source.get());
  source.release();
  if (body.isNull())
    return eInvalidInput;
  return surfaceOf(this)->booleanOperWithBody(OdDb::kBoolIntersect, body.get());
}

OdResult OdDbSurface::booleanRequestE(OdDbEntityPtr source, OdModelerWord word) {
  // Adds the open-for-read check on the source and leaves the rest to booleanRequestD, where a
  // null source is turned into eInvalidInput.
  if (!source.isNull())
    source->requireOpenForRead();
  return booleanRequestD(source, word);
}

OdResult OdDbSurface::setFaceMaterial(const OdDbSubentityId& face, const OdDbObjectId& materialId) {
  // The kind of subentity is checked before the object is required open for write, so an edge or
  // vertex id is turned down whatever the open state.
  if (face.m_type != OdDb::kFaceSubentType)
    return eInvalidInput;
  requireOpenForWrite();
  return surfaceOf(this)->setSubentMaterial(face, materialId);
}

OdResult OdDbSurface::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbSurfaceImpl* impl = surfaceOf(this);
  // Three layers follow one another in the stream: the entity's fields, the modeler's part and the
  // two counts. The derived surfaces go on reading right after the counts, so each layer has to
  // consume exactly what its writer put out, and a failure in one stops the layers after it.
  result = impl->readDwgFields(filer);
  if (result != eOk)
    return result;
  impl->m_isolineCounts[0] = filer->readUInt16();
  impl->m_isolineCounts[1] = filer->readUInt16();
  return eOk;
}

void OdDbSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  OdDbSurfaceImpl* impl = surfaceOf(this);
  // Keeps to the order of readDwgFields: entity, modeler part, U count, V count. Derived surfaces
  // append their data after this method returns.
  impl->writeDwgFields(filer);
  filer->writeUInt16(OdUInt16(impl->m_isolineCounts[0]));
  filer->writeUInt16(OdUInt16(impl->m_isolineCounts[1]));
}

OdResult OdDbSurface::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  OdDbSurfaceImpl* impl = surfaceOf(this);
  result = impl->readDxfFields(filer);
  // One return covers two cases: a failure of the layers below, and a missing surface marker. In
  // the second case the result is eOk, and both isoline counts stay as they are.
  if (result != eOk || !atOwnSubclass(filer, kSurfaceMarker))
    return result;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 71:
      // DXF integers are signed here, so a count above 32767 is written as a negative number and
      // the cast restores it: 40000 is filed as -25536 and read as 40000 again.
      impl->m_isolineCounts[0] = OdUInt16(filer->readInt16());
      break;
    case 72:
      impl->m_isolineCounts[1] = OdUInt16(filer->readInt16());
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  OdDbSurfaceImpl* impl = surfaceOf(this);
  impl->writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSurfaceMarker));
  // The cast to a signed 16-bit integer keeps the bit pattern, which is what the reader's cast
  // back to unsigned relies on.
  filer->writeInt16(71, OdInt16(impl->m_isolineCounts[0]));
  filer->writeInt16(72, OdInt16(impl->m_isolineCounts[1]));
}

bool OdDbSurface::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  return surfaceOf(this)->worldDraw(worldDraw);
}

void OdDbSurface::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  surfaceOf(this)->viewportDraw(viewportDraw);
}

OdResult oddbModelerEntityAcisOut(const OdDbEntity* entity, OdStreamBuf* stream,
                                  OdModelerWord word) {
  entity->requireOpenForRead();
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(entity);
  // Nothing to write is not an error: the stream stays empty and the answer is eOk. A caller that
  // needs a body must look at the stream or the entity itself.
  if (!impl->hasBody())
    return eOk;
  return impl->getModelerGeometry()->out(stream, AcisFormatWord(word), true);
}

OdResult oddbModelerEntityAcisIn(OdDbEntity* entity, OdStreamBuf* stream, OdModelerWord word) {
  entity->requireOpenForWrite();
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(entity);
  const OdModelerGeometryPtr body = impl->getModelerGeometry();
  // Without a body object to read into, the stream is left unread and the answer is still eOk.
  if (body.isNull())
    return eOk;
  // Cached wires describe the old body. They are dropped before the reading, so they are gone even
  // when the reading fails.
  impl->invalidateWireCache();
  // The word names no form to read: the data says which it is.
  static_cast<void>(word);
  return body->in(stream, nullptr, true);
}

// ---------------------------------------------------------------------------------------------
// OdDbNurbSurface

OdResult OdDbNurbSurface::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbSurface::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbNurbSurfaceImpl* impl = OdDbNurbSurfaceImpl::getImpl(this);
  // The fields are cleared before the version test, so an object that held data from an earlier
  // read does not keep them after reading an older stream.
  impl->m_flag = false;
  impl->m_value = 0;
  for (OdGeVector3d& vector : impl->m_vectors)
    vector = OdGeVector3d(0.0, 0.0, 0.0);
  if (filer->dwgVersion() < kNurbFieldsVersion)
    return eOk;
  // The order here is value, flag, vectors, and the DWG writer must match it. The DXF form writes
  // the flag first, which does no harm there because its reader goes by group code.
  impl->m_value = filer->readInt16();
  impl->m_flag = filer->readBool();
  for (OdGeVector3d& vector : impl->m_vectors)
    vector = filer->readVector3d();
  return eOk;
}

void OdDbNurbSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbSurface::writeDwgFields(filer);
  // An older version gets no trace of the extra fields, in line with the reader, which stops at
  // the same test. Writing them regardless would shift whatever is read after them.
  if (filer->dwgVersion() < kNurbFieldsVersion)
    return;
  const OdDbNurbSurfaceImpl* impl = OdDbNurbSurfaceImpl::getImpl(this);
  filer->writeInt16(impl->m_value);
  filer->writeBool(impl->m_flag);
  for (const OdGeVector3d& vector : impl->m_vectors)
    filer->writeVector3d(vector);
}

OdResult OdDbNurbSurface::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbSurface::readDxfFields(filer);
  if (result != eOk || !atOwnSubclass(filer, kNurbMarker))
    return result;
  OdDbNurbSurfaceImpl* impl = OdDbNurbSurfaceImpl::getImpl(this);
  // Clearing happens after the marker has been found, unlike in the DWG reader: data without the
  // NURB subclass leave the fields untouched. Groups missing from the subclass then stay at zero
  // or false.
  impl->m_flag = false;
  impl->m_value = 0;
  for (OdGeVector3d& vector : impl->m_vectors)
    vector = OdGeVector3d(0.0, 0.0, 0.0);
  if (filer->dwgVersion() < kNurbFieldsVersion)
    return eOk;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // The four vectors have consecutive codes, so the code gives the index: group 12 fills
    // m_vectors[2]. The range test keeps the index between 0 and 3.
    if (code >= 10 && code <= 13)
      filer->readVector3d(impl->m_vectors[code - 10]);
    else if (code == 170)
      impl->m_value = filer->readInt16();
    else if (code == 290)
      impl->m_flag = filer->readBool();
  }
  return eOk;
}

void OdDbNurbSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbSurface::writeDxfFields(filer);
  // Tested before the marker is written, so an older file carries no NURB subclass at all and not
  // an empty one.
  if (filer->dwgVersion() < kNurbFieldsVersion)
    return;
  const OdDbNurbSurfaceImpl* impl = OdDbNurbSurfaceImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kNurbMarker));
  filer->writeBool(290, impl->m_flag);
  filer->writeInt16(170, impl->m_value);
  // Vectors 0 to 3 go out under groups 10 to 13, the mapping that readDxfFields undoes by
  // subtracting 10.
  for (int i = 0; i < 4; ++i)
    filer->writeVector3d(10 + i, impl->m_vectors[i]);
}

// ---------------------------------------------------------------------------------------------
// OdDbPlaneSurface

OdResult OdDbPlaneSurface::createFromRegion(OdDbRegion* region) {
  requireOpenForWrite();
  if (!region)
    return eInvalidInput;
  // The region's body passes through memory in the modeler's stream form, so this surface reads a
  // body of its own and does not share the region's. The region is only required open for read.
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(kStreamPage);
  const OdResult result = oddbModelerEntityAcisOut(region, stream.get(), 0);
  if (result != eOk)
    return result;
  // Writing leaves the position at the end of the data; without the rewind the reader would start
  // there and find nothing.
  stream->rewind();
  return oddbModelerEntityAcisIn(this, stream.get(), 0);
}

OdResult OdDbPlaneSurface::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(kStreamPage);
  OdResult result = oddbModelerEntityAcisOut(this, stream.get(), 0);
  if (result != eOk)
    return result;
  stream->rewind();
  // The reverse of createFromRegion: the same way through a memory stream, but into a newly
  // created region. This surface is only read.
  const OdDbRegionPtr region = OdDbRegion::createObject();
  result = oddbModelerEntityAcisIn(region.get(), stream.get(), 0);
  if (result != eOk)
    return result;
  // Added as the last step, so a failure on the way leaves the caller's array unchanged.
  entities.append(region);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Extruded and swept surfaces: the marker of AC1018-era files

void OdDbSweepSurfaceImplBase::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                OdDb::DwgVersion version) {
  OdDbSurfaceImpl::decomposeForSave(object, format, version);
  // The marker goes just into the versions from kAC1012 to kAC1018b, both included. A save to a
  // newer version adds none.
  if (version >= OdDb::kAC1012 && version <= OdDb::kAC1018b)
    oddbAppendSavedByObjectVersion(object);
}

void OdDbSweepSurfaceImplBase::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                              OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbSurfaceImpl::composeForLoad(object, format, version, auditInfo);
  // The marker has done its service once the object is loaded and is taken off again. The test has
  // no lower bound, so versions before kAC1012 pass through the removal too.
  if (version <= OdDb::kAC1018b)
    oddbRemoveSavedByObjectVersion(object);
}

// ---------------------------------------------------------------------------------------------
// OdDbExtrudedSurface

OdResult OdDbExtrudedSurface::createFromProfile(const OdDbEntity* profile,
                                                const OdGeVector3d& direction,
                                                const OdDbSweepParams& settings,
                                                OdStreamBuf* stream) {
  requireOpenForWrite();
  // The modeler is given the addresses of the profile, the direction and the settings, which stay
  // valid because they belong to the caller for the length of this call. If it fails, the return
  // below leaves the stored creation data as they were, so record and body do not drift apart.
  const OdResult result = makeBody(this, stream, [&](OdModelerGeometry* body) {
    return body->modelerOperationG(word(profile), word(&direction), word(&settings), 0);
  });
  if (result != eOk)
    return result;
  OdDbExtrudedSurfaceImpl* impl = implOf<OdDbExtrudedSurfaceImpl>(this);
  // The creation data are stored after the body is in place, whether it was built by the modeler
  // or read from the stream.
  impl->m_profile = oddbPrepareSurfaceCurve(profile);
  impl->m_direction = direction;
  impl->m_settings.copyFrom(settings);
  // Profile and direction have just been stored untransformed, so the accumulated transform starts
  // again from identity; subTransformBy builds on it.
  impl->m_transform = OdGeMatrix3d::kIdentity;
  return eOk;
}

OdDbEntityPtr OdDbExtrudedSurface::profile() const {
  requireOpenForRead();
  // Hands out the pointer kept in the record and makes no clone here, so a change through it also
  // changes the stored profile.
  return implOf<OdDbExtrudedSurfaceImpl>(this)->m_profile;
}

OdGeVector3d OdDbExtrudedSurface::direction() const {
  requireOpenForRead();
  return implOf<OdDbExtrudedSurfaceImpl>(this)->m_direction;
}

OdGeMatrix3d OdDbExtrudedSurface::transform() const {
  requireOpenForRead();
  return implOf<OdDbExtrudedSurfaceImpl>(this)->m_transform;
}

OdDbSweepParams OdDbExtrudedSurface::sweepParams() const {
  requireOpenForRead();
  return implOf<OdDbExtrudedSurfaceImpl>(this)->m_settings;
}

void OdDbExtrudedSurface::setSweepParams(const OdDbSweepParams& params) {
  requireOpenForWrite();
  // Changes the stored record alone. The body is not rebuilt from the new settings here.
  implOf<OdDbExtrudedSurfaceImpl>(this)->m_settings.copyFrom(params);
}

void OdDbExtrudedSurface::copyFromObject(const OdRxObject* source) {
  OdDbSurface::copyFromObject(source);
  // The settings contain four members that writeDwg does not file, such as checkIntersections, so
  // a copy made through the DWG fields would lose them. Copying the whole record keeps them. For a
  // source of another class the cast gives null and the base copy is the end of it.
  if (const auto* other = dynamic_cast<const OdDbExtrudedSurface*>(source))
    implOf<OdDbExtrudedSurfaceImpl>(this)->m_settings.copyFrom(
        implOf<OdDbExtrudedSurfaceImpl>(other)->m_settings);
}

OdResult OdDbExtrudedSurface::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbSurface::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbExtrudedSurfaceImpl* impl = implOf<OdDbExtrudedSurfaceImpl>(this);
  // The stream has no tags, so settings, direction, transform and profile must come in the order
  // in which writeDwgFields puts them out.
  impl->m_settings.readDwg(filer);
  impl->m_direction = filer->readVector3d();
  oddbReadMatrixDwg(filer, impl->m_transform);
  oddbSurfaceCurveDwgIn(filer, impl->m_profile);
  return eOk;
}

void OdDbExtrudedSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbSurface::writeDwgFields(filer);
  const OdDbExtrudedSurfaceImpl* impl = implOf<OdDbExtrudedSurfaceImpl>(this);
  // The settings go first and the profile last; the reader depends on that order.
  impl->m_settings.writeDwg(filer);
  filer->writeVector3d(impl->m_direction);
  oddbWriteMatrixDwg(filer, impl->m_transform);
  oddbSurfaceCurveDwgOut(filer, impl->m_profile.get());
}

OdResult OdDbExtrudedSurface::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbSurface::readDxfFields(filer);
  if (result != eOk || !atOwnSubclass(filer, kExtrudedMarker))
    return result;
  OdDbExtrudedSurfaceImpl* impl = implOf<OdDbExtrudedSurfaceImpl>(this);
  try {
    while (!filer->atSubclassDataEnd()) {
      switch (filer->nextItem()) {
      case 10:
        filer->readVector3d(impl->m_direction);
        break;
      case 40:
        // The group goes back because the matrix reader fetches its own sixteen. Its result is not
        // looked at: a matrix cut short keeps the values read so far, and the loop continues with
        // the group that interrupted it.
        filer->pushBackItem();
        oddbReadMatrixDxf(filer, 40, impl->m_transform);
        break;
      case 42:
        // Group 42 is the first of the sweep settings, so it is returned for
        // OdDbSweepParams::readDxf to read as the draft angle. That method runs to the end of the
        // subclass data, after which this loop ends as well.
        filer->pushBackItem();
        impl->m_settings.readDxf(filer);
        break;
      case 90: {
        const OdResult record =
            oddbSurfaceCurveDxfIn(filer, filer->readInt32(), impl->m_profile, 90);
        // A bad curve record ends the reading with its own error code, unlike a short matrix,
        // which is tolerated.
        if (record != eOk)
          return record;
        break;
      }
      default:
        break;
      }
    }
  } catch (const OdError&) {
    // An OdError thrown while a group is read becomes a result code here. The fields read before
    // it keep their new values.
    return eBadDxfSequence;
  }
  return eOk;
}

void OdDbExtrudedSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbSurface::writeDxfFields(filer);
  const OdDbExtrudedSurfaceImpl* impl = implOf<OdDbExtrudedSurfaceImpl>(this);
  filer->writeSubclassMarker(OdString(kExtrudedMarker));
  // Profile, direction and transform come before the settings, because the reader gives everything
  // from group 42 onwards to the settings. A group 10, 40 or 90 written after them would be lost
  // on reading.
  oddbSurfaceCurveDxfOut(filer, 90, impl->m_profile.get(), 90);
  filer->writeVector3d(10, impl->m_direction);
  oddbWriteMatrixDxf(filer, 40, impl->m_transform);
  impl->m_settings.writeDxf(filer);
}

OdResult OdDbExtrudedSurface::subTransformBy(const OdGeMatrix3d& transform) {
  OdDbModelerEntity::subTransformBy(transform);
  OdDbExtrudedSurfaceImpl* impl = implOf<OdDbExtrudedSurfaceImpl>(this);
  // The body has been moved by the call above; the creation data have to follow it, or the profile
  // would no longer lie where the surface is.
  transformEntity(impl->m_profile, transform);
  // A vector takes the rotation and scale of the matrix but not its translation, so moving the
  // surface leaves the direction alone.
  impl->m_direction.transformBy(transform);
  // The new matrix is multiplied on the right: a surface that began at identity and underwent A
  // and then B holds A times B.
  impl->m_transform.postMultBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbLoftedSurface

OdResult OdDbLoftedSurface::createFromSections(const OdDbEntityPtrArray& crossSections,
                                               const OdDbEntityPtrArray& guides,
                                               const OdDbEntity* path,
                                               const OdDbLoftParams& settings,
                                               OdStreamBuf* stream) {
  requireOpenForWrite();
  OdDbLoftedSurfaceImpl* impl = implOf<OdDbLoftedSurfaceImpl>(this);
  OdResult result = eOk;
  // makeBody is not used here because the last argument of the reading differs: it follows
  // m_standardSave, where oddbModelerEntityAcisIn passes true.
  if (stream) {
    const OdModelerGeometryPtr body = impl->hasBody() ? impl->getModelerGeometry() : nullptr;
    if (!body.isNull()) {
      // As in oddbModelerEntityAcisIn, wires cached from the former body have to go before a new
      // one is read.
      impl->invalidateWireCache();
      result = body->in(stream, nullptr, impl->m_standardSave != 0);
    }
  } else {
    result = impl->changeBody([&](OdModelerGeometry* body) {
      // The two arrays travel by address, like the path and the settings, and the modeler has to
      // read them during this call.
      return body->modelerOperationH(word(&crossSections), word(&guides), word(path),
                                     word(&settings), 0);
    });
  }
  if (result != eOk)
    return result;
  // Reached after success alone, so a failed loft leaves the former sections, guides, path and
  // settings in place.
  oddbCopySurfaceCurves(crossSections, impl->m_crossSections);
  oddbCopySurfaceCurves(guides, impl->m_guides);
  impl->m_path = oddbPrepareSurfaceCurve(path);
  impl->m_settings.copyFrom(settings);
  // The solid flag is not part of OdDbLoftParams and so does not come with the settings; a new
  // loft starts with it off until setIsSolid or a reader changes it.
  impl->m_solid = false;
  impl->m_transform = OdGeMatrix3d::kIdentity;
  return eOk;
}

OdDbEntityPtrArray OdDbLoftedSurface::crossSections() const {
  requireOpenForRead();
  return implOf<OdDbLoftedSurfaceImpl>(this)->m_crossSections;
}

OdDbEntityPtrArray OdDbLoftedSurface::guides() const {
  requireOpenForRead();
  return implOf<OdDbLoftedSurfaceImpl>(this)->m_guides;
}

OdDbEntityPtr OdDbLoftedSurface::path() const {
  requireOpenForRead();
  return implOf<OdDbLoftedSurfaceImpl>(this)->m_path;
}

OdGeMatrix3d OdDbLoftedSurface::transform() const {
  requireOpenForRead();
  return implOf<OdDbLoftedSurfaceImpl>(this)->m_transform;
}

OdDbLoftParams OdDbLoftedSurface::loftParams() const {
  requireOpenForRead();
  return implOf<OdDbLoftedSurfaceImpl>(this)->m_settings;
}

void OdDbLoftedSurface::setLoftParams(const OdDbLoftParams& params) {
  requireOpenForWrite();
  // Replaces the record without rebuilding the body. The solid flag is kept, since it lies outside
  // the record.
  implOf<OdDbLoftedSurfaceImpl>(this)->m_settings.copyFrom(params);
}

bool OdDbLoftedSurface::isSolid() const {
  requireOpenForRead();
  return implOf<OdDbLoftedSurfaceImpl>(this)->m_solid;
}

void OdDbLoftedSurface::setIsSolid(bool solid) {
  requireOpenForWrite();
  implOf<OdDbLoftedSurfaceImpl>(this)->m_solid = solid;
}

OdResult OdDbLoftedSurface::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbSurface::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbLoftedSurfaceImpl* impl = implOf<OdDbLoftedSurfaceImpl>(this);
  OdDbLoftParams& params = impl->m_settings;
  // The transform leads the lofted data, followed by both counts and the path flag; the curves
  // themselves come after the settings. The counts therefore have to be remembered across the
  // settings.
  oddbReadMatrixDwg(filer, impl->m_transform);
  // Each record takes at least the two bits of its code.
  const OdUInt32 sections = filer->checkedCount(filer->readInt32(), 2);
  const OdUInt32 guides = filer->checkedCount(filer->readInt32(), 2);
  const bool hasPath = filer->readBool();
  params.startDraftAngle = filer->readDouble();
  params.endDraftAngle = filer->readDouble();
  params.startDraftMagnitude = filer->readDouble();
  params.endDraftMagnitude = filer->readDouble();
  params.arcLengthParameters = filer->readBool();
  params.noTwist = filer->readBool();
  params.alignDirection = filer->readBool();
  // The solid flag sits between two settings in the stream although it is stored outside the
  // record, which is why the settings are filed one by one here.
  impl->m_solid = filer->readBool();
  params.simplify = filer->readBool();
  params.closed = filer->readBool();
  params.ruled = filer->readBool();
  params.virtualGuide = filer->readBool();
  params.option = filer->readInt16();
  // The loop below appends, so a second read into the same object would otherwise add to the
  // curves of the first.
  impl->m_crossSections.clear();
  impl->m_guides.clear();
  // Sections and guides form one run, split by index: with 3 sections and 2 guides, records 0 to 2
  // are sections, 3 and 4 guides.
  for (OdUInt32 i = 0; i < sections + guides; ++i) {
    OdDbEntityPtr entity;
    oddbSurfaceCurveDwgIn(filer, entity);
    (i < sections ? impl->m_crossSections : impl->m_guides).append(entity);
  }
  // Released whether or not a path follows, so a surface read without one does not keep the path
  // it had before.
  impl->m_path.release();
  if (hasPath)
    oddbSurfaceCurveDwgIn(filer, impl->m_path);
  return eOk;
}

void OdDbLoftedSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbSurface::writeDwgFields(filer);
  const OdDbLoftedSurfaceImpl* impl = implOf<OdDbLoftedSurfaceImpl>(this);
  const OdDbLoftParams& params = impl->m_settings;
  oddbWriteMatrixDwg(filer, impl->m_transform);
  // Both counts and the path flag must agree with the curves written at the end, because the
  // reader has nothing else to tell it how many records to take.
  filer->writeInt32(OdInt32(impl->m_crossSections.length()));
  filer->writeInt32(OdInt32(impl->m_guides.length()));
  filer->writeBool(!impl->m_path.isNull());
  filer->writeDouble(params.startDraftAngle);
  filer->writeDouble(params.endDraftAngle);
  filer->writeDouble(params.startDraftMagnitude);
  filer->writeDouble(params.endDraftMagnitude);
  filer->writeBool(params.arcLengthParameters);
  filer->writeBool(params.noTwist);
  filer->writeBool(params.alignDirection);
  filer->writeBool(impl->m_solid);
  filer->writeBool(params.simplify);
  filer->writeBool(params.closed);
  filer->writeBool(params.ruled);
  filer->writeBool(params.virtualGuide);
  // The option is a 32-bit member filed as 16 bits, so just the 16-bit range survives a save.
  filer->writeInt16(OdInt16(params.option));
  // Sections, then guides, then the path: the reader assigns the records by position, so swapping
  // these loops would turn guides into sections.
  for (const OdDbEntityPtr& section : impl->m_crossSections)
    oddbSurfaceCurveDwgOut(filer, section.get());
  for (const OdDbEntityPtr& guide : impl->m_guides)
    oddbSurfaceCurveDwgOut(filer, guide.get());
  if (!impl->m_path.isNull())
    oddbSurfaceCurveDwgOut(filer, impl->m_path.get());
}

OdResult OdDbLoftedSurface::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbSurface::readDxfFields(filer);
  if (result != eOk || !atOwnSubclass(filer, kLoftedMarker))
    return result;
  OdDbLoftedSurfaceImpl* impl = implOf<OdDbLoftedSurfaceImpl>(this);
  OdDbLoftParams& params = impl->m_settings;
  // The DXF form has no counts; the curves are appended as their groups turn up, hence the
  // clearing first. It waits for the marker, so without a lofted subclass the old curves remain.
  impl->m_crossSections.clear();
  impl->m_guides.clear();
  try {
    while (!filer->atSubclassDataEnd()) {
      const int code = filer->nextItem();
      switch (code) {
      case 40:
        filer->pushBackItem();
        // Stricter than the extruded and swept readers: a matrix with fewer than sixteen values
        // ends the whole reading with an error.
        if (oddbReadMatrixDxf(filer, 40, impl->m_transform) != eOk)
          return eBadDxfSequence;
        break;
      case 41:
        params.startDraftAngle = filer->readDouble();
        break;
      case 42:
        params.endDraftAngle = filer->readDouble();
        break;
      case 43:
        params.startDraftMagnitude = filer->readDouble();
        break;
      case 44:
        params.endDraftMagnitude = filer->readDouble();
        break;
      case 70:
        params.option = filer->readInt16();
        break;
      case 290:
        params.arcLengthParameters = filer->readBool();
        break;
      case 291:
        params.noTwist = filer->readBool();
        break;
      case 292:
        params.alignDirection = filer->readBool();
        break;
      case 293:
        params.simplify = filer->readBool();
        break;
      case 294:
        params.closed = filer->readBool();
        break;
      case 295:
        // Group 295 is missing from the list in OdDbLoftParams because it belongs to the flag kept
        // beside that record.
        impl->m_solid = filer->readBool();
        break;
      case 296:
        params.ruled = filer->readBool();
        break;
      case 297:
        params.virtualGuide = filer->readBool();
        break;
      case 90:
      // Group 90 opens a section and 91 a guide. The order within each array is the order of the
      // groups in the file, and the two kinds may be mixed.
      case 91: {
        OdDbEntityPtr entity;
        oddbSurfaceCurveDxfIn(filer, filer->readInt32(), entity, 90);
        (code == 90 ? impl->m_crossSections : impl->m_guides).append(entity);
        break;
      }
      case 92:
        // The path has a group of its own, so it needs no flag as in the DWG form: no group 92
        // means no path record.
        oddbSurfaceCurveDxfIn(filer, filer->readInt32(), impl->m_path, 90);
        break;
      default:
        break;
      }
    }
  } catch (const OdError&) {
    return eBadDxfSequence;
  }
  return eOk;
}

void OdDbLoftedSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbSurface::writeDxfFields(filer);
  const OdDbLoftedSurfaceImpl* impl = implOf<OdDbLoftedSurfaceImpl>(this);
  const OdDbLoftParams& params = impl->m_settings;
  filer->writeSubclassMarker(OdString(kLoftedMarker));
  oddbWriteMatrixDxf(filer, 40, impl->m_transform);
  // The group code tells the reader which array a curve belongs to; the order inside the loop is
  // what preserves the sequence of the sections.
  for (const OdDbEntityPtr& section : impl->m_crossSections)
    oddbSurfaceCurveDxfOut(filer, 90, section.get(), 90);
  for (const OdDbEntityPtr& guide : impl->m_guides)
    oddbSurfaceCurveDxfOut(filer, 91, guide.get(), 90);
  // An absent path is left out altogether and not written as an empty record.
  if (!impl->m_path.isNull())
    oddbSurfaceCurveDxfOut(filer, 92, impl->m_path.get(), 90);
  filer->writeInt16(70, OdInt16(params.option));
  filer->writeDouble(41, params.startDraftAngle);
  filer->writeDouble(42, params.endDraftAngle);
  filer->writeDouble(43, params.startDraftMagnitude);
  filer->writeDouble(44, params.endDraftMagnitude);
  filer->writeBool(290, params.arcLengthParameters);
  filer->writeBool(291, params.noTwist);
  filer->writeBool(292, params.alignDirection);
  filer->writeBool(293, params.simplify);
  filer->writeBool(294, params.closed);
  filer->writeBool(295, impl->m_solid);
  filer->writeBool(296, params.ruled);
  filer->writeBool(297, params.virtualGuide);
}

OdResult OdDbLoftedSurface::subTransformBy(const OdGeMatrix3d& transform) {
  OdDbModelerEntity::subTransformBy(transform);
  OdDbLoftedSurfaceImpl* impl = implOf<OdDbLoftedSurfaceImpl>(this);
  // Transform, sections, guides and path all take the same matrix, so the creation data stay in
  // line with the body moved above.
  impl->m_transform.postMultBy(transform);
  for (const OdDbEntityPtr& section : impl->m_crossSections)
    transformEntity(section, transform);
  for (const OdDbEntityPtr& guide : impl->m_guides)
    transformEntity(guide, transform);
  transformEntity(impl->m_path, transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbRevolvedSurface

OdResult OdDbRevolvedSurface::createFromProfile(const OdDbEntity* profile,
                                                const OdGePoint3d& axisPoint,
                                                const OdGeVector3d& axisDirection,
                                                double revolveAngle, double startAngle,
                                                const OdDbRevolveParams& settings,
                                                OdStreamBuf* stream) {
  // This method throws for a missing profile or an axis without direction, while later failures
  // come back as a result code; a caller has to be ready for both. The test stands before the
  // open-for-write check, so bad input leaves the object untouched.
  if (!profile || axisDirection.isZeroLength())
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  const OdResult result = makeBody(this, stream, [&](OdModelerGeometry* body) {
    // The two angles go over as doubles, the geometry and the settings as address words.
    return body->modelerOperationI(word(profile), word(&axisPoint), word(&axisDirection),
                                   revolveAngle, startAngle, word(&settings), 0);
  });
  if (result != eOk)
    return result;
  OdDbRevolvedSurfaceImpl* impl = implOf<OdDbRevolvedSurfaceImpl>(this);
  impl->m_profile = oddbPrepareSurfaceCurve(profile);
  impl->m_axisPoint = axisPoint;
  impl->m_axisDirection = axisDirection;
  impl->m_revolveAngle = revolveAngle;
  impl->m_startAngle = startAngle;
  impl->m_settings.copyFrom(settings);
  // The draft distances and the solid flag are not parameters of this method, so values left from
  // an earlier surface are reset. The DWG and DXF readers set them again from the file.
  impl->m_startDraftDistance = 0.0;
  impl->m_endDraftDistance = 0.0;
  impl->m_solid = false;
  impl->m_transform = OdGeMatrix3d::kIdentity;
  return eOk;
}

OdDbEntityPtr OdDbRevolvedSurface::profile() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_profile;
}

OdGePoint3d OdDbRevolvedSurface::axisPoint() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_axisPoint;
}

OdGeVector3d OdDbRevolvedSurface::axisDirection() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_axisDirection;
}

double OdDbRevolvedSurface::revolveAngle() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_revolveAngle;
}

double OdDbRevolvedSurface::startAngle() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_startAngle;
}

double OdDbRevolvedSurface::startDraftDistance() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_startDraftDistance;
}

double OdDbRevolvedSurface::endDraftDistance() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_endDraftDistance;
}

bool OdDbRevolvedSurface::isSolid() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_solid;
}

OdGeMatrix3d OdDbRevolvedSurface::transform() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_transform;
}

OdDbRevolveParams OdDbRevolvedSurface::revolveParams() const {
  requireOpenForRead();
  return implOf<OdDbRevolvedSurfaceImpl>(this)->m_settings;
}

void OdDbRevolvedSurface::setRevolveParams(const OdDbRevolveParams& params) {
  requireOpenForWrite();
  // Covers the two draft angles and closeToAxis. The draft distances and the solid flag lie
  // outside the record and keep their values, and the body is not rebuilt.
  implOf<OdDbRevolvedSurfaceImpl>(this)->m_settings.copyFrom(params);
}

OdResult OdDbRevolvedSurface::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbSurface::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbRevolvedSurfaceImpl* impl = implOf<OdDbRevolvedSurfaceImpl>(this);
  // Members of the settings alternate with members of the surface in this stream, so the record
  // cannot be read as one block. The sequence is the one writeDwgFields uses.
  impl->m_settings.draftAngle = filer->readDouble();
  impl->m_startDraftDistance = filer->readDouble();
  impl->m_endDraftDistance = filer->readDouble();
  impl->m_settings.endDraftAngle = filer->readDouble();
  impl->m_solid = filer->readBool();
  impl->m_settings.closeToAxis = filer->readBool();
  impl->m_axisPoint = filer->readPoint3d();
  impl->m_axisDirection = filer->readVector3d();
  impl->m_revolveAngle = filer->readDouble();
  impl->m_startAngle = filer->readDouble();
  oddbReadMatrixDwg(filer, impl->m_transform);
  oddbSurfaceCurveDwgIn(filer, impl->m_profile);
  return eOk;
}

void OdDbRevolvedSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbSurface::writeDwgFields(filer);
  const OdDbRevolvedSurfaceImpl* impl = implOf<OdDbRevolvedSurfaceImpl>(this);
  // Draft angle, both distances, end draft angle: the distances stand between the two angles, and
  // since these are four plain doubles, a swapped pair would be read without any error.
  filer->writeDouble(impl->m_settings.draftAngle);
  filer->writeDouble(impl->m_startDraftDistance);
  filer->writeDouble(impl->m_endDraftDistance);
  filer->writeDouble(impl->m_settings.endDraftAngle);
  filer->writeBool(impl->m_solid);
  filer->writeBool(impl->m_settings.closeToAxis);
  filer->writePoint3d(impl->m_axisPoint);
  filer->writeVector3d(impl->m_axisDirection);
  filer->writeDouble(impl->m_revolveAngle);
  filer->writeDouble(impl->m_startAngle);
  oddbWriteMatrixDwg(filer, impl->m_transform);
  oddbSurfaceCurveDwgOut(filer, impl->m_profile.get());
}

OdResult OdDbRevolvedSurface::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbSurface::readDxfFields(filer);
  if (result != eOk || !atOwnSubclass(filer, kRevolvedMarker))
    return result;
  OdDbRevolvedSurfaceImpl* impl = implOf<OdDbRevolvedSurfaceImpl>(this);
  try {
    while (!filer->atSubclassDataEnd()) {
      switch (filer->nextItem()) {
      case 10:
        filer->readPoint3d(impl->m_axisPoint);
        break;
      case 11:
        filer->readVector3d(impl->m_axisDirection);
        break;
      case 40:
        impl->m_revolveAngle = filer->readDouble();
        break;
      case 41:
        impl->m_startAngle = filer->readDouble();
        break;
      case 42:
        // In this class group 42 starts the transform, not sweep settings as in the extruded and
        // swept surfaces. The first group goes back so that the helper can take all sixteen in one
        // loop.
        filer->pushBackItem();
        readAnyMatrixDxf(filer, impl->m_transform);
        break;
      case 43:
        impl->m_settings.draftAngle = filer->readDouble();
        break;
      case 44:
        impl->m_startDraftDistance = filer->readDouble();
        break;
      case 45:
        impl->m_endDraftDistance = filer->readDouble();
        break;
      // Group 46 is a single angle here; in the sweep settings the same code carries a matrix.
      // Codes have a meaning just within their own subclass.
      case 46:
        impl->m_settings.endDraftAngle = filer->readDouble();
        break;
      case 290:
        impl->m_solid = filer->readBool();
        break;
      case 291:
        impl->m_settings.closeToAxis = filer->readBool();
        break;
      case 90:
        oddbSurfaceCurveDxfIn(filer, filer->readInt32(), impl->m_profile, 90);
        break;
      default:
        break;
      }
    }
  } catch (const OdError&) {
    // As in the other readers, an OdError becomes a result code, and what was read up to that
    // point stays in the object.
    return eBadDxfSequence;
  }
  return eOk;
}

void OdDbRevolvedSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbSurface::writeDxfFields(filer);
  const OdDbRevolvedSurfaceImpl* impl = implOf<OdDbRevolvedSurfaceImpl>(this);
  filer->writeSubclassMarker(OdString(kRevolvedMarker));
  oddbSurfaceCurveDxfOut(filer, 90, impl->m_profile.get(), 90);
  filer->writePoint3d(10, impl->m_axisPoint);
  filer->writeVector3d(11, impl->m_axisDirection);
  filer->writeDouble(40, impl->m_revolveAngle);
  filer->writeDouble(41, impl->m_startAngle);
  // The reader takes sixteen groups from the first 42 without comparing codes, so these values
  // must stay together with nothing between them.
  oddbWriteMatrixDxf(filer, 42, impl->m_transform);
  filer->writeDouble(43, impl->m_settings.draftAngle);
  filer->writeDouble(44, impl->m_startDraftDistance);
  filer->writeDouble(45, impl->m_endDraftDistance);
  filer->writeDouble(46, impl->m_settings.endDraftAngle);
  filer->writeBool(290, impl->m_solid);
  filer->writeBool(291, impl->m_settings.closeToAxis);
}

OdResult OdDbRevolvedSurface::subTransformBy(const OdGeMatrix3d& transform) {
  OdDbModelerEntity::subTransformBy(transform);
  OdDbRevolvedSurfaceImpl* impl = implOf<OdDbRevolvedSurfaceImpl>(this);
  // The axis point moves with a translation, the direction does not: a shift by (5,0,0) takes the
  // point (1,0,0) to (6,0,0) and leaves the direction (0,0,1) alone.
  impl->m_axisPoint.transformBy(transform);
  impl->m_axisDirection.transformBy(transform);
  transformEntity(impl->m_profile, transform);
  impl->m_transform.postMultBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbSweptSurface

OdResult OdDbSweptSurface::createFromProfile(const OdDbEntity* profile, const OdDbEntity* path,
                                             const OdDbSweepParams& settings, OdStreamBuf* stream) {
  requireOpenForWrite();
  // Both curves and the settings are passed by address. If a stream is given, this lambda is not
  // called and the curves are recorded without being checked against the body.
  const OdResult result = makeBody(this, stream, [&](OdModelerGeometry* body) {
    return body->modelerOperationJ(word(profile), word(path), word(&settings), 0);
  });
  if (result != eOk)
    return result;
  OdDbSweptSurfaceImpl* impl = implOf<OdDbSweptSurfaceImpl>(this);
  impl->m_settings.copyFrom(settings);
  impl->m_profile = oddbPrepareSurfaceCurve(profile);
  impl->m_path = oddbPrepareSurfaceCurve(path);
  // Profile and path each have a transform of their own. Both begin at identity because the curves
  // were stored as given a moment ago.
  impl->m_profileTransform = OdGeMatrix3d::kIdentity;
  impl->m_pathTransform = OdGeMatrix3d::kIdentity;
  return eOk;
}

OdDbEntityPtr OdDbSweptSurface::profile() const {
  requireOpenForRead();
  return implOf<OdDbSweptSurfaceImpl>(this)->m_profile;
}

OdDbEntityPtr OdDbSweptSurface::path() const {
  requireOpenForRead();
  return implOf<OdDbSweptSurfaceImpl>(this)->m_path;
}

OdGeMatrix3d OdDbSweptSurface::profileTransform() const {
  requireOpenForRead();
  return implOf<OdDbSweptSurfaceImpl>(this)->m_profileTransform;
}

OdGeMatrix3d OdDbSweptSurface::pathTransform() const {
  requireOpenForRead();
  return implOf<OdDbSweptSurfaceImpl>(this)->m_pathTransform;
}

OdDbSweepParams OdDbSweptSurface::sweepParams() const {
  requireOpenForRead();
  return implOf<OdDbSweptSurfaceImpl>(this)->m_settings;
}

void OdDbSweptSurface::setSweepParams(const OdDbSweepParams& params) {
  requireOpenForWrite();
  // Updates the record alone, like the setter of the extruded surface; a different body needs
  // another createFromProfile.
  implOf<OdDbSweptSurfaceImpl>(this)->m_settings.copyFrom(params);
}

void OdDbSweptSurface::copyFromObject(const OdRxObject* source) {
  OdDbSurface::copyFromObject(source);
  // Needed for the same reason as in the extruded surface: the settings that are kept in memory
  // alone would not survive a copy by way of the filed fields.
  if (const auto* other = dynamic_cast<const OdDbSweptSurface*>(source))
    implOf<OdDbSweptSurfaceImpl>(this)->m_settings.copyFrom(
        implOf<OdDbSweptSurfaceImpl>(other)->m_settings);
}

OdResult OdDbSweptSurface::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbSurface::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbSweptSurfaceImpl* impl = implOf<OdDbSweptSurfaceImpl>(this);
  impl->m_settings.readDwg(filer);
  // Profile before path, for the matrices and again for the curves. The pairs have the same form,
  // so a mix-up would be read without an error.
  oddbReadMatrixDwg(filer, impl->m_profileTransform);
  oddbReadMatrixDwg(filer, impl->m_pathTransform);
  oddbSurfaceCurveDwgIn(filer, impl->m_profile);
  oddbSurfaceCurveDwgIn(filer, impl->m_path);
  return eOk;
}

void OdDbSweptSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbSurface::writeDwgFields(filer);
  const OdDbSweptSurfaceImpl* impl = implOf<OdDbSweptSurfaceImpl>(this);
  // The settings block leads, then two matrices and two curve records, the sequence that
  // readDwgFields expects.
  impl->m_settings.writeDwg(filer);
  oddbWriteMatrixDwg(filer, impl->m_profileTransform);
  oddbWriteMatrixDwg(filer, impl->m_pathTransform);
  oddbSurfaceCurveDwgOut(filer, impl->m_profile.get());
  oddbSurfaceCurveDwgOut(filer, impl->m_path.get());
}

OdResult OdDbSweptSurface::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbSurface::readDxfFields(filer);
  if (result != eOk || !atOwnSubclass(filer, kSweptMarker))
    return result;
  OdDbSweptSurfaceImpl* impl = implOf<OdDbSweptSurfaceImpl>(this);
  try {
    while (!filer->atSubclassDataEnd()) {
      const int code = filer->nextItem();
      switch (code) {
      case 40:
      case 41:
        filer->pushBackItem();
        // The code is kept from before the push-back, since it chooses the matrix and is also what
        // each of the sixteen groups must carry. If the profile matrix is cut short by a 41, that
        // group is put back and the loop starts the path matrix with it.
        oddbReadMatrixDxf(filer, code,
                          code == 40 ? impl->m_profileTransform : impl->m_pathTransform);
        break;
      case 42:
        filer->pushBackItem();
        // Takes the rest of the subclass, so curves and matrices must have come earlier.
        impl->m_settings.readDxf(filer);
        break;
      case 90:
      case 91: {
        const OdResult record = oddbSurfaceCurveDxfIn(
            filer, filer->readInt32(), code == 90 ? impl->m_profile : impl->m_path, 90);
        // A faulty profile or path record stops the reading and passes its error code on to the
        // caller.
        if (record != eOk)
          return record;
        break;
      }
      default:
        break;
      }
    }
  } catch (const OdError&) {
    return eBadDxfSequence;
  }
  return eOk;
}

void OdDbSweptSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbSurface::writeDxfFields(filer);
  const OdDbSweptSurfaceImpl* impl = implOf<OdDbSweptSurfaceImpl>(this);
  filer->writeSubclassMarker(OdString(kSweptMarker));
  // Curves and matrices precede the settings, as the reader stops looking for them once it meets
  // group 42.
  oddbSurfaceCurveDxfOut(filer, 90, impl->m_profile.get(), 90);
  oddbSurfaceCurveDxfOut(filer, 91, impl->m_path.get(), 90);
  oddbWriteMatrixDxf(filer, 40, impl->m_profileTransform);
  oddbWriteMatrixDxf(filer, 41, impl->m_pathTransform);
  impl->m_settings.writeDxf(filer);
}

OdResult OdDbSweptSurface::subTransformBy(const OdGeMatrix3d& transform) {
  OdDbModelerEntity::subTransformBy(transform);
  OdDbSweptSurfaceImpl* impl = implOf<OdDbSweptSurfaceImpl>(this);
  transformEntity(impl->m_profile, transform);
  transformEntity(impl->m_path, transform);
  // Both transforms receive the same matrix on the right, in step with the two curves moved above.
  impl->m_profileTransform.postMultBy(transform);
  impl->m_pathTransform.postMultBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Release conversions of the base and the NURB surface

namespace {

// Names used on both sides of the conversion: decomposeForSave writes them and composeForLoad
// looks for them, so a changed text would leave surfaces from older files unrestored.
const OdChar kRoundTripXrecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kNurbData[] = u"AcadNurbSurfaceData";
const OdChar kDecomposedType[] = u"AcadModlrDecomposedType";
const OdChar kDecomposedChecksum[] = u"AcadModlrDecomposedChecksum";

// An in-memory DWG copy filer that answers the version it was given and maintenance release 8.
class OdDwgCopyFilerNurbSurface : public OdDbDwgCopyFiler {
public:
  OdDwgCopyFilerNurbSurface(OdDbDatabase* database, OdDb::DwgVersion version)
      : OdDbDwgCopyFiler(database, 1024), m_version(version) {}
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override {
    // The argument is optional and defaults to null, so the release is stored just when the caller
    // asks for it.
    if (maintReleaseVer)
      *maintReleaseVer = OdDb::MaintReleaseVer(8);
    return m_version;
  }

private:
  OdDb::DwgVersion m_version;
};

} // namespace

OdResult oddbCopyIntoNurbSurface(OdDbObject* target, OdDbObject* source, OdDb::DwgVersion version,
                                 bool transfer) {
  // A target that takes over the identity must not have an id of its own yet. Without transfer
  // just the data are copied, and this test does not apply.
  if (transfer && !target->objectId().isNull())
    return eAlreadyInDatabase;
  OdDbDatabase* database = source->database();
  // An object outside a database is not copied, and the answer is eOk, so success does not prove
  // that the target was filled.
  if (!database)
    return eOk;
  const OdSmartPtr<OdDwgCopyFilerNurbSurface> filer =
      OdRxObjectImpl<OdDwgCopyFilerNurbSurface>::createObject(database, version);
  // Writing and reading go through the same filer and so agree on the version. Below version 30
  // the NURB reader takes nothing after the isoline counts, which is why the data of a plain
  // surface fit a NURB target.
  source->dwgOut(filer.get());
  filer->rewind();
  target->dwgIn(filer.get());
  // Done last, when the target already holds the data it needs to stand in for the source.
  if (transfer)
    source->transferIdentityTo(target, false, false);
  return eOk;
}

void OdDbSurfaceImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  // Undoes what OdDbNurbSurfaceImpl::decomposeForSave did: a plain surface that carries the
  // round-trip record becomes a NURB surface again. The base conversion runs first; each return
  // below leaves the object a plain surface.
  OdDbModelerGeometryImpl::composeForLoad(object, format, version, auditInfo);
  const OdDbObjectPtr dictionaryObject =
      object->extensionDictionary().openObjectOrNull(OdDb::kForWrite);
  if (dictionaryObject.isNull())
    return;
  const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(dictionaryObject.get());
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripXrecord), OdDb::kForWrite).get());
  if (xrecord.isNull())
    return;
  OdResult status = eOk;
  const OdResBufPtr chain = xrecord->getResBufChain(object->database(), &status);
  // The record has to open with group 102 and the NURB name and have at least one item after it.
  // Anything else under the same record name is not for this conversion.
  if (chain.isNull() || chain->groupCode() != 102 || chain->getString() != OdString(kNurbData) ||
      chain->next().isNull())
    return;
  bool decomposed = false;
  bool hasChecksum = false;
  OdInt32 decomposedType = 0;
  OdString checksum;
  OdBinaryData data;
  for (OdResBufPtr item = chain->next(); !item.isNull(); item = item->next()) {
    switch (item->groupCode()) {
    case 1:
      checksum = item->getString();
      break;
    case 102:
      if (item->getString() == OdString(kDecomposedType))
        decomposed = true;
      else if (item->getString() == OdString(kDecomposedChecksum))
        hasChecksum = true;
      break;
    // Two items use group 90. The first, the data length, comes before the type name and is passed
    // over because decomposed is still false; the second, after the name, is the type.
    case 90:
      if (decomposed)
        decomposedType = item->getInt32();
      break;
    case 310:
      // Binary data may be spread over several 310 groups; appending joins them in file order. The
      // length filed ahead of them is not compared.
      data.append(item->getBinaryChunk());
      break;
    default:
      break;
    }
  }
  // Type 1 is the value decomposeForSave writes; a record with another type or none is not
  // converted.
  if (!decomposed || decomposedType != 1)
    return;
  const OdDbNurbSurfacePtr nurb = OdDbNurbSurface::createObject();
  if (oddbCopyIntoNurbSurface(nurb.get(), object, version, true) != eOk)
    return;
  OdDbNurbSurfaceImpl* nurbImpl = OdDbNurbSurfaceImpl::getImpl(nurb.get());
  // The data and checksum stay with the new surface, so that the next save to an older version can
  // write them out again.
  nurbImpl->m_decomposed = true;
  nurbImpl->m_hasChecksum = hasChecksum;
  nurbImpl->m_roundTripData = data;
  nurbImpl->m_checksum = checksum;
}

void OdDbNurbSurfaceImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                           OdDb::DwgVersion version) {
  OdDbSurfaceImpl::decomposeForSave(object, format, version);
  // A version that can hold the NURB fields needs no conversion, and an object without an id has
  // no identity to hand over.
  if (version >= kNurbFieldsVersion || object->objectId().isNull())
    return;
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(kStreamPage);
  // If the body cannot be written, the method returns here, before anything is attached or
  // transferred. A surface without a body goes on with an empty stream.
  if (hasBody() && getModelerGeometry()->out(stream.get(), 0, true) != eOk)
    return;
  stream->rewind();
  const OdDbSurfacePtr plain = OdDbSurface::createObject();
  plain->setPropertiesFrom(static_cast<OdDbEntity*>(object));
  // An empty stream means there was no body, and the reader is not called on it.
  if (stream->length() > 0)
    oddbModelerEntityAcisIn(plain.get(), stream.get(), 0);
  // The stream holds just the body, so the isoline counts are carried over by hand.
  OdDbSurfaceImpl::getImpl(plain.get())->m_isolineCounts[0] = m_isolineCounts[0];
  OdDbSurfaceImpl::getImpl(plain.get())->m_isolineCounts[1] = m_isolineCounts[1];

  // The record is filled before the identity moves to the plain surface, while the object can
  // still be reached under its own id.
  const OdDbXrecordPtr xrecord =
      object->openOrCreateExtensionXrecord(OdString(kRoundTripXrecord), true);
  // The chain is 102 with the NURB name, 90 with the data length, 310 with the data, 102 with the
  // type name and 90 with 1. composeForLoad depends on the type name standing between the two 90
  // groups.
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(kNurbData));
  OdResBufPtr tail = chain;
  // setNext answers the item just linked, so tail moves along while chain keeps the head for the
  // final call.
  tail = tail->setNext(OdResBuf::newRbInt32(90, OdInt32(m_roundTripData.length())).get());
  const OdResBufPtr bytes = OdResBuf::newRb(310);
  bytes->setBinaryChunk(m_roundTripData);
  tail = tail->setNext(bytes.get());
  tail = tail->setNext(OdResBuf::newRbFromOdString(102, OdString(kDecomposedType)).get());
  tail = tail->setNext(OdResBuf::newRbInt32(90, 1).get());
  // The checksum pair is optional: without it the loader finds no checksum name and leaves
  // hasChecksum false.
  if (!m_checksum.isEmpty()) {
    tail = tail->setNext(OdResBuf::newRbFromOdString(102, OdString(kDecomposedChecksum)).get());
    tail->setNext(OdResBuf::newRbFromOdString(1, m_checksum).get());
  }
  xrecord->setFromResBufChain(chain.get(), object->database());
  // Last step: the plain surface takes the place of this one for the older file.
  object->transferIdentityTo(plain.get(), true, true);
}
