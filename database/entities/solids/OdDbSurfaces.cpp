// The procedural surfaces in their least form: their option records and the filing of them.
#include "database/entities/solids/OdDbSurfaces.h"

#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntityImpl.h"

namespace {

class OdDbLoftedSurfaceImpl : public OdDbEntityImpl {
public:
  static OdDbLoftedSurfaceImpl* getImpl(const OdDbLoftedSurface* surface) {
    return static_cast<OdDbLoftedSurfaceImpl*>(OdDbObjectImpl::getImpl(surface));
  }
  OdDbLoftParams m_params;
  bool m_solid = false;
};

class OdDbRevolvedSurfaceImpl : public OdDbEntityImpl {
public:
  static OdDbRevolvedSurfaceImpl* getImpl(const OdDbRevolvedSurface* surface) {
    return static_cast<OdDbRevolvedSurfaceImpl*>(OdDbObjectImpl::getImpl(surface));
  }
  OdDbRevolveParams m_params;
};

class OdDbSweepSurfaceImpl : public OdDbEntityImpl {
public:
  static OdDbSweepSurfaceImpl* getImpl(const OdDbEntity* surface) {
    return static_cast<OdDbSweepSurfaceImpl*>(OdDbObjectImpl::getImpl(surface));
  }
  OdDbSweepParams m_params;
};

const OdChar kLoftedMarker[] = u"AcDbLoftedSurface";
const OdChar kRevolvedMarker[] = u"AcDbRevolvedSurface";

// The entity's groups, then whether the surface's own subclass follows (its groups are read
// only then).
OdResult readEntityDxf(OdDbEntity* surface, OdDbDxfFiler* filer, const OdChar* marker,
                       bool& hasSubclass) {
  surface->requireOpenForWrite();
  const OdResult result = surface->OdDbEntity::readDxfFields(filer);
  hasSubclass = result == eOk && filer->atSubclassData(OdString(marker));
  return result;
}

} // namespace

// --- OdDbLoftedSurface ---

OD_RX_DEFINE_CLASS(OdDbLoftedSurface, OdDbEntity, &OdDbLoftedSurface::pseudoConstructor,
                   .dwgVersion = 27, .dxfName = u"LOFTEDSURFACE", .appName = u"ObjectDBX Classes",
                   .className = u"AcDbLoftedSurface")

void OdDbLoftedSurface::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbLoftedSurface, OdDbLoftedSurfaceImpl)

OdDbLoftParams OdDbLoftedSurface::loftParams() const {
  requireOpenForRead();
  return OdDbLoftedSurfaceImpl::getImpl(this)->m_params;
}

void OdDbLoftedSurface::setLoftParams(const OdDbLoftParams& params) {
  requireOpenForWrite();
  OdDbLoftedSurfaceImpl::getImpl(this)->m_params.copyFrom(params);
}

bool OdDbLoftedSurface::isSolid() const {
  requireOpenForRead();
  return OdDbLoftedSurfaceImpl::getImpl(this)->m_solid;
}

void OdDbLoftedSurface::setIsSolid(bool solid) {
  requireOpenForWrite();
  OdDbLoftedSurfaceImpl::getImpl(this)->m_solid = solid;
}

OdResult OdDbLoftedSurface::readDwgFields(OdDbDwgFiler* filer) {
  if (oddbIsFileFiler(filer))
    return eMakeMeProxy;
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbLoftedSurfaceImpl* impl = OdDbLoftedSurfaceImpl::getImpl(this);
  OdDbLoftParams& params = impl->m_params;
  params.startDraftAngle = filer->readDouble();
  params.endDraftAngle = filer->readDouble();
  params.startDraftMagnitude = filer->readDouble();
  params.endDraftMagnitude = filer->readDouble();
  params.arcLengthParameters = filer->readBool();
  params.noTwist = filer->readBool();
  params.alignDirection = filer->readBool();
  impl->m_solid = filer->readBool();
  params.simplify = filer->readBool();
  params.closed = filer->readBool();
  params.ruled = filer->readBool();
  params.virtualGuide = filer->readBool();
  params.option = filer->readInt16();
  return eOk;
}

void OdDbLoftedSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbLoftedSurfaceImpl* impl = OdDbLoftedSurfaceImpl::getImpl(this);
  const OdDbLoftParams& params = impl->m_params;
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
  filer->writeInt16(static_cast<OdInt16>(params.option));
}

OdResult OdDbLoftedSurface::readDxfFields(OdDbDxfFiler* filer) {
  if (oddbIsFileFiler(filer))
    return eMakeMeProxy;
  bool hasSubclass = false;
  const OdResult result = readEntityDxf(this, filer, kLoftedMarker, hasSubclass);
  if (!hasSubclass)
    return result;
  OdDbLoftedSurfaceImpl* impl = OdDbLoftedSurfaceImpl::getImpl(this);
  OdDbLoftParams& params = impl->m_params;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      params.option = filer->readInt16();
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
      impl->m_solid = filer->readBool();
      break;
    case 296:
      params.ruled = filer->readBool();
      break;
    case 297:
      params.virtualGuide = filer->readBool();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbLoftedSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kLoftedMarker));
  const OdDbLoftedSurfaceImpl* impl = OdDbLoftedSurfaceImpl::getImpl(this);
  const OdDbLoftParams& params = impl->m_params;
  filer->writeInt16(70, static_cast<OdInt16>(params.option));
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

OdResult OdDbLoftedSurface::readDxfFieldsR12(OdDbDxfFiler* filer) {
  return oddbIsFileFiler(filer) ? eMakeMeProxy : OdDbEntity::readDxfFieldsR12(filer);
}

// --- OdDbRevolvedSurface ---

OD_RX_DEFINE_CLASS(OdDbRevolvedSurface, OdDbEntity, &OdDbRevolvedSurface::pseudoConstructor,
                   .dwgVersion = 27, .dxfName = u"REVOLVEDSURFACE", .appName = u"ObjectDBX Classes",
                   .className = u"AcDbRevolvedSurface")

void OdDbRevolvedSurface::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbRevolvedSurface, OdDbRevolvedSurfaceImpl)

OdDbRevolveParams OdDbRevolvedSurface::revolveParams() const {
  requireOpenForRead();
  return OdDbRevolvedSurfaceImpl::getImpl(this)->m_params;
}

void OdDbRevolvedSurface::setRevolveParams(const OdDbRevolveParams& params) {
  requireOpenForWrite();
  OdDbRevolvedSurfaceImpl::getImpl(this)->m_params.copyFrom(params);
}

OdResult OdDbRevolvedSurface::readDwgFields(OdDbDwgFiler* filer) {
  if (oddbIsFileFiler(filer))
    return eMakeMeProxy;
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbRevolveParams& params = OdDbRevolvedSurfaceImpl::getImpl(this)->m_params;
  params.draftAngle = filer->readDouble();
  params.endDraftAngle = filer->readDouble();
  params.closeToAxis = filer->readBool();
  return eOk;
}

void OdDbRevolvedSurface::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbRevolveParams& params = OdDbRevolvedSurfaceImpl::getImpl(this)->m_params;
  filer->writeDouble(params.draftAngle);
  filer->writeDouble(params.endDraftAngle);
  filer->writeBool(params.closeToAxis);
}

OdResult OdDbRevolvedSurface::readDxfFields(OdDbDxfFiler* filer) {
  if (oddbIsFileFiler(filer))
    return eMakeMeProxy;
  bool hasSubclass = false;
  const OdResult result = readEntityDxf(this, filer, kRevolvedMarker, hasSubclass);
  if (!hasSubclass)
    return result;
  OdDbRevolveParams& params = OdDbRevolvedSurfaceImpl::getImpl(this)->m_params;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 43:
      params.draftAngle = filer->readDouble();
      break;
    case 46:
      params.endDraftAngle = filer->readDouble();
      break;
    case 291:
      params.closeToAxis = filer->readBool();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbRevolvedSurface::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kRevolvedMarker));
  const OdDbRevolveParams& params = OdDbRevolvedSurfaceImpl::getImpl(this)->m_params;
  filer->writeDouble(43, params.draftAngle);
  filer->writeDouble(46, params.endDraftAngle);
  filer->writeBool(291, params.closeToAxis);
}

OdResult OdDbRevolvedSurface::readDxfFieldsR12(OdDbDxfFiler* filer) {
  return oddbIsFileFiler(filer) ? eMakeMeProxy : OdDbEntity::readDxfFieldsR12(filer);
}

// --- OdDbExtrudedSurface and OdDbSweptSurface ---

#define ODDB_DEFINE_SWEEP_SURFACE(ClassName, DxfName, Marker)                                      \
  OD_RX_DEFINE_CLASS(ClassName, OdDbEntity, &ClassName::pseudoConstructor, .dwgVersion = 27,       \
                     .dxfName = DxfName, .appName = u"ObjectDBX Classes", .className = Marker)     \
                                                                                                   \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
                                                                                                   \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, OdDbSweepSurfaceImpl)                                 \
                                                                                                   \
  OdDbSweepParams ClassName::sweepParams() const {                                                 \
    requireOpenForRead();                                                                          \
    return OdDbSweepSurfaceImpl::getImpl(this)->m_params;                                          \
  }                                                                                                \
                                                                                                   \
  void ClassName::setSweepParams(const OdDbSweepParams& params) {                                  \
    requireOpenForWrite();                                                                         \
    OdDbSweepSurfaceImpl::getImpl(this)->m_params.copyFrom(params);                                \
  }                                                                                                \
                                                                                                   \
  OdResult ClassName::readDwgFields(OdDbDwgFiler* filer) {                                         \
    if (oddbIsFileFiler(filer))                                                                    \
      return eMakeMeProxy;                                                                         \
    requireOpenForWrite();                                                                         \
    const OdResult result = OdDbEntity::readDwgFields(filer);                                      \
    if (result != eOk)                                                                             \
      return result;                                                                               \
    /* The fields the record does not file keep their values. */                                   \
    OdDbSweepSurfaceImpl::getImpl(this)->m_params.readDwg(filer);                                  \
    return eOk;                                                                                    \
  }                                                                                                \
                                                                                                   \
  void ClassName::writeDwgFields(OdDbDwgFiler* filer) const {                                      \
    requireOpenForRead();                                                                          \
    OdDbEntity::writeDwgFields(filer);                                                             \
    OdDbSweepSurfaceImpl::getImpl(this)->m_params.writeDwg(filer);                                 \
  }                                                                                                \
                                                                                                   \
  OdResult ClassName::readDxfFields(OdDbDxfFiler* filer) {                                         \
    if (oddbIsFileFiler(filer))                                                                    \
      return eMakeMeProxy;                                                                         \
    bool hasSubclass = false;                                                                      \
    const OdResult result = readEntityDxf(this, filer, Marker, hasSubclass);                       \
    if (!hasSubclass)                                                                              \
      return result;                                                                               \
    return OdDbSweepSurfaceImpl::getImpl(this)->m_params.readDxf(filer);                           \
  }                                                                                                \
                                                                                                   \
  void ClassName::writeDxfFields(OdDbDxfFiler* filer) const {                                      \
    requireOpenForRead();                                                                          \
    OdDbEntity::writeDxfFields(filer);                                                             \
    filer->writeSubclassMarker(OdString(Marker));                                                  \
    OdDbSweepSurfaceImpl::getImpl(this)->m_params.writeDxf(filer);                                 \
  }                                                                                                \
                                                                                                   \
  OdResult ClassName::readDxfFieldsR12(OdDbDxfFiler* filer) {                                      \
    return oddbIsFileFiler(filer) ? eMakeMeProxy : OdDbEntity::readDxfFieldsR12(filer);            \
  }                                                                                                \
                                                                                                   \
  void ClassName::copyFromObject(const OdRxObject* source) {                                       \
    OdDbEntity::copyFromObject(source);                                                            \
    /* The fields kept in memory only are copied too. */                                           \
    if (const auto* other = dynamic_cast<const ClassName*>(source))                                \
      OdDbSweepSurfaceImpl::getImpl(this)->m_params.copyFrom(                                      \
          OdDbSweepSurfaceImpl::getImpl(other)->m_params);                                         \
  }

ODDB_DEFINE_SWEEP_SURFACE(OdDbExtrudedSurface, u"EXTRUDEDSURFACE", u"AcDbExtrudedSurface")
ODDB_DEFINE_SWEEP_SURFACE(OdDbSweptSurface, u"SWEPTSURFACE", u"AcDbSweptSurface")

#undef ODDB_DEFINE_SWEEP_SURFACE
