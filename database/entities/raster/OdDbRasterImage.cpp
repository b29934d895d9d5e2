/*
 * Implements raster images and wipeouts as database entities: their placement, clipping, DWG and
 * DXF filing, audit, cloning and transformation. The property methods check the open mode and then
 * work on the fields of OdDbRasterImageImpl, which holds the clip geometry and the conversions
 * around load and save. m_u and m_v span a single pixel, so the extent of the picture is these
 * vectors times m_size, which is refreshed from the image definition. An inverted clip has its own
 * field only in newer formats; for older ones it is saved as a keyhole polygon, with the real
 * outline in an extension record that the load conversion reads back. A new image gets its reactor
 * and a default clip when it is first closed.
 */
#include "database/entities/raster/OdDbRasterImage.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "database/entities/raster/OdDbRasterImageImpl.h"
#include "database/entities/raster/OdDbWipeoutVariables.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// These strings are stored in files: decomposeForSave writes them and composeForLoad looks for the
// same spelling, so changing one makes records in existing drawings unrecognizable.
constexpr const OdChar* kRoundTripRecord = u"ACAD_XREC_ROUNDTRIP";
constexpr const OdChar* kInvertedClipTag = u"ACAD_INVERTEDCLIP_ROUNDTRIP";
constexpr const OdChar* kInvertedClipCompareTag = u"ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE";

// Hands out a mutable implementation even for a const image. imageSize() relies on this to refresh
// m_size from a const method.
OdDbRasterImageImpl* imageImpl(const OdDbRasterImage* image) {
  return OdDbRasterImageImpl::getImpl(image);
}

// The distance from the point to the segment.
double distanceToSegment(const OdGePoint2d& point, const OdGePoint2d& start,
                         const OdGePoint2d& end) {
  const OdGeVector2d along = end - start;
  const double lengthSq = along.lengthSquared();
  // A segment of length zero gives t = 0, so the distance is taken to its start. The clamp does
  // the same for points beyond the ends: for the segment (0, 0) to (4, 0) and the point (6, 0), t
  // is 24 / 16 = 1.5, becomes 1, and the distance is 2.
  double t = lengthSq > 0.0 ? (point - start).dotProduct(along) / lengthSq : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return (point - (start + along * t)).length();
}

// The object as class and handle, else the id's handle.
OdString describe(const OdDbObjectId& id, const OdDbObject* object) {
  return object ? oddbFormatObject(object) : oddbFormatObjectId(id);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The implementation

void OdDbRasterImageImpl::setWholeImageClip() {
  // Pixel centers lie on whole numbers, so the edges of the image are half a pixel further out:
  // 640 x 480 pixels run from (-0.5, -0.5) to (639.5, 479.5). Two points stand for a rectangle
  // given by opposite corners.
  OdGePoint2dArray corners;
  corners.append(OdGePoint2d(-0.5, -0.5));
  corners.append(OdGePoint2d(m_size.x - 0.5, m_size.y - 0.5));
  m_clipBoundary = corners;
}

// Returns the clip as a point list to walk along. A polygon is returned as stored, while the two
// corners of a rectangle become five points, the last repeating the first.
OdGePoint2dArray OdDbRasterImageImpl::clipOutline() const {
  if (clipType() != OdDbRasterImage::kRect)
    return m_clipBoundary;
  const OdGePoint2d& a = m_clipBoundary[0];
  const OdGePoint2d& b = m_clipBoundary[1];
  OdGePoint2dArray outline;
  outline.append(OdGePoint2d(a.x, a.y));
  outline.append(OdGePoint2d(a.x, b.y));
  outline.append(OdGePoint2d(b.x, b.y));
  outline.append(OdGePoint2d(b.x, a.y));
  outline.append(OdGePoint2d(a.x, a.y));
  return outline;
}

// Builds one polygon that covers the image outside the clip. It follows the outline to the point
// nearest a side of the image, crosses to that side, goes once round the image border, returns
// over the same seam and finishes the outline. A rectangle's 5 outline points give 12: one is
// repeated, and two seam ends and four corners are added. The result is empty if there is no
// usable clip. The target is cleared first, so it must not be m_clipBoundary itself.
void OdDbRasterImageImpl::computeInvertedClipBoundary(OdGePoint2dArray& points) const {
  points.clear();
  if (m_clipBoundary.length() < 2)
    return;
  const OdGePoint2dArray outline = clipOutline();
  const double w = m_size.x;
  const double h = m_size.y;
  // Side k runs from corner k to corner k + 1, wrapping round after the last; bestSide below
  // indexes both the side and its start corner.
  const OdGePoint2d corners[4] = {OdGePoint2d(-0.5, -0.5), OdGePoint2d(-0.5, h - 0.5),
                                  OdGePoint2d(w - 0.5, h - 0.5), OdGePoint2d(w - 0.5, -0.5)};
  OdUInt32 bestPoint = 0;
  int bestSide = 0;
  double best = std::numeric_limits<double>::infinity();
  for (OdUInt32 k = 0; k < outline.length(); ++k) {
    for (int side = 0; side < 4; ++side) {
      const double d = distanceToSegment(outline[k], corners[side], corners[(side + 1) % 4]);
      // The strict comparison keeps the first of several equal distances, so the closing point of
      // an outline never replaces the identical first point.
      if (d < best) {
        best = d;
        bestPoint = k;
        bestSide = side;
      }
    }
  }
  // The foot of the perpendicular; (0, 0) when it misses the side.
  OdGePoint2d foot(0.0, 0.0);
  const OdGePoint2d& start = corners[bestSide];
  const OdGeVector2d along = corners[(bestSide + 1) % 4] - start;
  const double lengthSq = along.lengthSquared();
  if (lengthSq > 0.0) {
    // For a 100 x 50 image and the outline point (10, 20), the nearest side is the one at x =
    // -0.5. Here t is 20.5 * 50 / 2500 = 0.41, which puts the foot at (-0.5, 20).
    const double t = (outline[bestPoint] - start).dotProduct(along) / lengthSq;
    if (t >= 0.0 && t <= 1.0)
      foot = start + along * t;
  }
  // The nearest point is appended here and again by the last loop, so the polygon leaves and
  // rejoins the outline at the same place and the seam encloses no area.
  for (OdUInt32 k = 0; k <= bestPoint; ++k)
    points.append(outline[k]);
  points.append(foot);
  // Walks the corners backward from the start of the chosen side, so that the last one is the
  // side's other end and the way back to the foot lies along that side. For bestSide 0 the order
  // is 0, 3, 2, 1; adding 4 keeps the index from going negative.
  for (int step = 0; step < 4; ++step)
    points.append(corners[(bestSide - step + 4) % 4]);
  points.append(foot);
  for (OdUInt32 k = bestPoint; k < outline.length(); ++k)
    points.append(outline[k]);
}

OdGeMatrix3d OdDbRasterImageImpl::pixelToModel() const {
  OdGeMatrix3d matrix;
  // Pixel rows count downward while m_v points up, so the y axis is -m_v and the matrix origin is
  // the center of the top left pixel. m_origin is the lower left corner of the image: with a
  // height of 480, pixel position (-0.5, 479.5) maps exactly onto it.
  matrix.setCoordSystem(m_origin + m_u * 0.5 + m_v * (m_size.y - 0.5), m_u, -m_v,
                        m_u.crossProduct(m_v));
  return matrix;
}

// Checks that the clip has at least two points and that a reactor id, if set, opens as an image
// definition reactor. Errors are counted in both modes, but fields change only in fix mode, and
// the entity is opened for write only then. A null reactor id is not an error.
void OdDbRasterImageImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  // The host is needed for the message texts alone. Without a database the errors are still
  // counted and repaired, just not printed.
  OdDbHostAppServices* host = entity->database() ? entity->database()->appServices() : nullptr;
  OdInt32 errors = 0;
  const bool fix = auditInfo->isFixMode();
  if (m_clipBoundary.length() < 2) {
    ++errors;
    if (host)
      auditInfo->printError(entity,
                            host->formatMessage(OdUInt32(eNumberOfPointsInClippingBoundary),
                                                OdInt32(m_clipBoundary.length())),
                            host->formatMessage(OdUInt32(eNot_495), 2),
                            host->formatMessage(OdUInt32(eSetToDefault)));
    if (fix) {
      entity->requireOpenForWrite();
      setWholeImageClip();
    }
  }
  if (!m_reactorId.isNull()) {
    const OdDbObjectPtr reactor = m_reactorId.openObjectOrNull();
    if (reactor.isNull() || OdDbRasterImageDefReactor::cast(reactor.get()).isNull()) {
      ++errors;
      if (host) {
        const OdString described = describe(m_reactorId, reactor.get());
        auditInfo->printError(
            entity, host->formatMessage(OdUInt32(eAnImageEntitysReactor), described),
            host->formatMessage(OdUInt32(eInvalid)), host->formatMessage(OdUInt32(eSetToNull)));
      }
      if (fix) {
        entity->requireOpenForWrite();
        m_reactorId = OdDbObjectId();
      }
    }
  }
  auditInfo->addErrorsFound(errors);
  if (fix)
    auditInfo->addErrorsFixed(errors);
}

void OdDbRasterImageImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                           OdDb::DwgVersion version) {
  // R12 and older have no form for images and wipeouts: the writers leave them out and report
  // them among the entities not saved.
  if (OdInt32(version) <= 16)
    return;
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // A wipeout is saved with its clip as it stands; the keyhole conversion below is for images.
  if (m_isWipeout)
    return;
  OdDbDatabase* db = object->database();
  OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  // Versions above 27 file the inverted flag themselves, so the conversion covers 17 to 27. It
  // also needs the SAVEROUNDTRIP setting, because the real outline survives only in the extra
  // record.
  if (OdInt32(version) < 17 || OdInt32(version) > 27 || !host || !host->getSAVEROUNDTRIP() ||
      !m_clipInverted)
    return;
  // A keyhole kept from loading is reused, so an unchanged image is saved with the very points it
  // was read with. handleClose clears it after a modification, and it is then computed anew.
  if (m_invertedClipBoundary.length() < 2)
    computeInvertedClipBoundary(m_invertedClipBoundary);
  if (m_invertedClipBoundary.length() < 2)
    return;
  // Both lists must be copied before setClipBoundary below replaces m_clipBoundary.
  const OdGePoint2dArray outline = clipOutline();
  const OdGePoint2dArray keyhole = m_invertedClipBoundary;
  // The chain is a 102 tag, the real outline as group 10 points, a second 102 tag, and the keyhole
  // as group 10 points. composeForLoad expects exactly this order.
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(kInvertedClipTag));
  OdResBufPtr last = chain;
  const auto append = [&last](const OdResBufPtr& next) {
    last->setNext(next.get());
    last = next;
  };
  for (const OdGePoint2d& point : outline)
    append(OdResBuf::newRbPoint2d(10, point));
  append(OdResBuf::newRbFromOdString(102, OdString(kInvertedClipCompareTag)));
  for (const OdGePoint2d& point : keyhole)
    append(OdResBuf::newRbPoint2d(10, point));
  object->openOrCreateExtensionXrecord(OdString(kRoundTripRecord))->setFromResBufChain(chain.get());
  auto* image = static_cast<OdDbRasterImage*>(object);
  // From here the entity itself holds the keyhole as an ordinary clip. The real outline is left
  // only in the record.
  image->setClipBoundary(keyhole);
  image->setClipInverted(false);
}

// Reverses decomposeForSave. If the extension dictionary holds the round trip record and its
// keyhole still matches the clip read from the file, the real outline and the inverted flag are
// restored; otherwise the clip stays as read. The record is removed either way.
void OdDbRasterImageImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (dictionaryId.isNull())
    return;
  // Opened for write because the record is going to be erased from it.
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  OdDbXrecordPtr record = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripRecord), OdDb::kForWrite).get());
  if (record.isNull())
    return;
  OdResBufPtr item = record->getResBufChain();
  OdGePoint2dArray saved;
  OdGePoint2dArray compared;
  bool valid =
      !item.isNull() && item->groupCode() == 102 && item->getString() == OdString(kInvertedClipTag);
  if (valid) {
    // Points are taken until another group code appears, which must be the second tag; a chain
    // that ends early or continues differently is not used.
    item = item->next();
    for (; !item.isNull() && item->groupCode() == 10; item = item->next())
      saved.append(OdGePoint2d(item->getPoint3d().x, item->getPoint3d().y));
    valid = !item.isNull() && item->groupCode() == 102 &&
            item->getString() == OdString(kInvertedClipCompareTag);
  }
  if (valid) {
    for (item = item->next(); !item.isNull() && item->groupCode() == 10; item = item->next())
      compared.append(OdGePoint2d(item->getPoint3d().x, item->getPoint3d().y));
    // The stored keyhole has to agree with the current clip in number and position of points. If
    // the clip was changed after the record was written, the saved outline no longer belongs to it
    // and is ignored.
    valid = compared.length() == m_clipBoundary.length();
    for (OdUInt32 i = 0; valid && i < compared.length(); ++i)
      valid = compared[i].isEqualTo(m_clipBoundary[i]);
  }
  if (valid && saved.length() >= 2) {
    // The keyhole is kept for the next save to an older format, and has to be moved there before
    // the outline overwrites m_clipBoundary.
    m_invertedClipBoundary = m_clipBoundary;
    m_clipBoundary = saved;
    m_clipInverted = true;
  }
  // Erased even if it did not match, so that a stale record cannot be applied later. The record is
  // released before the dictionary goes back to read, and the check for an empty dictionary comes
  // last, when the record is already gone.
  record->erase(true);
  record.release();
  dictionary->downgradeToRead();
  object->eraseEmptyExtensionDictionary();
}

// ---------------------------------------------------------------------------------------------
// The classes

OD_RX_DEFINE_CLASS(OdDbImage, OdDbEntity, nullptr, .className = u"AcDbImage")

void OdDbImage::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OdRxObjectPtr OdDbImage::pseudoConstructor() {
  // The class is registered without a constructor function, and this returns a null object, so
  // images are created through the derived classes.
  return OdRxObjectPtr();
}

OD_RX_DEFINE_CLASS(OdDbRasterImage, OdDbImage, &OdDbRasterImage::pseudoConstructor,
                   .dwgVersion = 21, .maintVersion = 0, .proxyFlags = 0x807F, .dxfName = u"IMAGE",
                   .appName = u"ISM", .customFlags = 131, .className = u"AcDbRasterImage")

void OdDbRasterImage::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbRasterImage, OdDbRasterImageImpl)

OD_RX_DEFINE_CLASS(OdDbWipeout, OdDbRasterImage, &OdDbWipeout::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 0, .proxyFlags = 0x807F, .dxfName = u"WIPEOUT",
                   .appName = kOdDbWipeoutAppName, .customFlags = 131, .className = u"AcDbWipeout")

void OdDbWipeout::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbWipeout, OdDbWipeoutImpl)

// ---------------------------------------------------------------------------------------------
// Properties

OdDbObjectId OdDbRasterImage::imageDefId() const {
  requireOpenForRead();
  return imageImpl(this)->m_imageDefId;
}

// Setting a definition that is not null also refreshes m_size from it. The pixel vectors stay as
// they are, so a definition with more pixels makes the picture larger in the model until
// setOrientation is called.
void OdDbRasterImage::setImageDefId(const OdDbObjectId& imageDefId) {
  requireOpenForWrite();
  imageImpl(this)->m_imageDefId = imageDefId;
  if (!imageDefId.isNull())
    imageSize(false);
}

OdDbObjectId OdDbRasterImage::reactorId() const {
  requireOpenForRead();
  return imageImpl(this)->m_reactorId;
}

void OdDbRasterImage::setReactorId(const OdDbObjectId& reactorId) {
  requireOpenForWrite();
  imageImpl(this)->m_reactorId = reactorId;
}

// Returns the edges of the whole picture, not of one pixel: with m_u = (0.01, 0, 0) and a width of
// 640, u is (6.4, 0, 0). pixelU() and pixelV() give the vectors for one pixel.
void OdDbRasterImage::getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const {
  requireOpenForRead();
  const OdDbRasterImageImpl* impl = imageImpl(this);
  origin = impl->m_origin;
  u = impl->m_u * impl->m_size.x;
  v = impl->m_v * impl->m_size.y;
}

// The inverse of getOrientation: takes the edges of the whole picture and stores them divided by
// the pixel counts.
bool OdDbRasterImage::setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u,
                                     const OdGeVector3d& v) {
  requireOpenForWrite();
  OdDbRasterImageImpl* impl = imageImpl(this);
  if (!impl->m_imageDefId.isNull())
    imageSize(false);
  // Checked before the divisions below, so a missing or zero size cannot put infinite values into
  // the pixel vectors. On false the old placement is kept, though m_size may have been refreshed.
  if (impl->m_size.x < 1.0 || impl->m_size.y < 1.0)
    return false;
  impl->m_origin = origin;
  impl->m_u = u / impl->m_size.x;
  impl->m_v = v / impl->m_size.y;
  return true;
}

OdGeVector3d OdDbRasterImage::pixelU() const {
  requireOpenForRead();
  return imageImpl(this)->m_u;
}

OdGeVector3d OdDbRasterImage::pixelV() const {
  requireOpenForRead();
  return imageImpl(this)->m_v;
}

OdGePoint3d OdDbRasterImage::origin() const {
  requireOpenForRead();
  return imageImpl(this)->m_origin;
}

// The options are a bit mask, so one call can switch several; bits outside the mask keep their
// state. With 5 stored, switching off 4 leaves 1.
void OdDbRasterImage::setDisplayOpt(OdInt32 options, bool on) {
  requireOpenForWrite();
  OdUInt8& bits = imageImpl(this)->m_displayOptions;
  bits = on ? OdUInt8(bits | options) : OdUInt8(bits & ~options);
}

// True as soon as one bit of the mask is set: with 1 stored, asking for 3 gives true.
bool OdDbRasterImage::isSetDisplayOpt(OdInt32 options) const {
  requireOpenForRead();
  return (imageImpl(this)->m_displayOptions & options) != 0;
}

// Generates the getter and setter of a byte field, each with its own open mode check. The setter
// stores the value as given.
#define OD_RASTER_BYTE_PROPERTY(Getter, Setter, Field)                                             \
  OdUInt8 OdDbRasterImage::Getter() const {                                                        \
    requireOpenForRead();                                                                          \
    return imageImpl(this)->Field;                                                                 \
  }                                                                                                \
  void OdDbRasterImage::Setter(OdUInt8 value) {                                                    \
    requireOpenForWrite();                                                                         \
    imageImpl(this)->Field = value;                                                                \
  }
OD_RASTER_BYTE_PROPERTY(brightness, setBrightness, m_brightness)
OD_RASTER_BYTE_PROPERTY(contrast, setContrast, m_contrast)
OD_RASTER_BYTE_PROPERTY(fade, setFade, m_fade)
#undef OD_RASTER_BYTE_PROPERTY

bool OdDbRasterImage::isClipped() const {
  requireOpenForRead();
  return imageImpl(this)->m_clipping;
}

// Switches clipping without touching the boundary, so the same clip is there when it is switched
// on again.
void OdDbRasterImage::setClipped(bool on) {
  requireOpenForWrite();
  imageImpl(this)->m_clipping = on;
}

bool OdDbRasterImage::isClipInverted() const {
  requireOpenForRead();
  return imageImpl(this)->m_clipInverted;
}

// Only the flag changes. The boundary keeps describing the original outline, and the keyhole form
// is derived from it when needed.
void OdDbRasterImage::setClipInverted(bool on) {
  requireOpenForWrite();
  imageImpl(this)->m_clipInverted = on;
}

OdInt32 OdDbRasterImage::classVersion() const {
  requireOpenForRead();
  return imageImpl(this)->m_classVersion;
}

// With cached false the size is read from the definition and stored in m_size, although the method
// is const; other methods call it just for that effect. Without a definition, or when it does not
// open, the last known size is returned.
OdGeVector2d OdDbRasterImage::imageSize(bool cached) const {
  requireOpenForRead();
  OdDbRasterImageImpl* impl = imageImpl(this);
  if (!cached && !impl->m_imageDefId.isNull()) {
    const OdDbObjectPtr object = impl->m_imageDefId.openObjectOrNull();
    if (!object.isNull())
      impl->m_size = OdDbRasterImageDef::castChecked(object)->size();
  }
  return impl->m_size;
}

// Two points mean a rectangle. A longer list is a polygon whose last point repeats the first,
// which the DWG filing relies on. Setting a boundary also switches clipping on, and fewer than two
// points throw before anything changes.
void OdDbRasterImage::setClipBoundary(const OdGePoint2dArray& points) {
  requireOpenForWrite();
  if (points.length() < 2)
    throw OdError(eInvalidInput);
  OdDbRasterImageImpl* impl = imageImpl(this);
  impl->m_clipBoundary = points;
  impl->m_clipping = true;
}

const OdGePoint2dArray& OdDbRasterImage::clipBoundary() const {
  requireOpenForRead();
  return imageImpl(this)->m_clipBoundary;
}

OdDbRasterImage::ClipBoundaryType OdDbRasterImage::clipBoundaryType() const {
  requireOpenForRead();
  return imageImpl(this)->clipType();
}

// Computed from the current boundary on each call; the keyhole kept from loading is not consulted.
void OdDbRasterImage::invertedClipBoundary(OdGePoint2dArray& points) const {
  requireOpenForRead();
  imageImpl(this)->computeInvertedClipBoundary(points);
}

// Unlike setClipBoundary, this leaves the clipping switch as it is.
void OdDbRasterImage::setClipBoundaryToWholeImage() {
  requireOpenForWrite();
  imageImpl(this)->setWholeImageClip();
}

void OdDbRasterImage::getPixelToModelTransform(OdGeMatrix3d& transform) const {
  requireOpenForRead();
  transform = imageImpl(this)->pixelToModel();
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbRasterImage::writeDwgFields(OdDbDwgFiler* filer) const {
  // DWG fields carry no tags, so the order, types and version test here must match readDwgFields
  // step by step.
  OdDbEntity::writeDwgFields(filer);
  const OdDbRasterImageImpl* impl = imageImpl(this);
  filer->writeInt32(impl->m_classVersion);
  filer->writePoint3d(impl->m_origin);
  filer->writeVector3d(impl->m_u);
  filer->writeVector3d(impl->m_v);
  filer->writeVector2d(impl->m_size);
  filer->writeInt16(impl->m_displayOptions);
  filer->writeBool(impl->m_clipping);
  filer->writeUInt8(impl->m_brightness);
  filer->writeUInt8(impl->m_contrast);
  filer->writeUInt8(impl->m_fade);
  // Older formats have no place for this flag; for them decomposeForSave may have turned the
  // inverted clip into a keyhole already.
  if (OdInt32(filer->dwgVersion()) > 27)
    filer->writeBool(impl->m_clipInverted);
  const OdDbRasterImage::ClipBoundaryType type = impl->clipType();
  filer->writeInt16(OdInt16(type));
  if (type == kRect) {
    filer->writePoint2d(impl->m_clipBoundary[0]);
    filer->writePoint2d(impl->m_clipBoundary[1]);
  } else if (type == kPoly) {
    // The closing point is not filed: a square kept as 5 points is written as 4, and the reader
    // adds the fifth again.
    const OdUInt32 count = impl->m_clipBoundary.length() - 1;
    filer->writeInt32(OdInt32(count));
    for (OdUInt32 i = 0; i < count; ++i)
      filer->writePoint2d(impl->m_clipBoundary[i]);
  }
  filer->writeHardPointerId(impl->m_imageDefId);
  filer->writeHardOwnershipId(impl->m_reactorId);
}

OdResult OdDbRasterImage::readDwgFields(OdDbDwgFiler* filer) {
  // If the base part fails, no image field has been touched yet.
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbRasterImageImpl* impl = imageImpl(this);
  impl->m_classVersion = filer->readInt32();
  impl->m_origin = filer->readPoint3d();
  impl->m_u = filer->readVector3d();
  impl->m_v = filer->readVector3d();
  impl->m_size = filer->readVector2d();
  impl->m_displayOptions = OdUInt8(filer->readInt16());
  impl->m_clipping = filer->readBool();
  impl->m_brightness = filer->readUInt8();
  impl->m_contrast = filer->readUInt8();
  impl->m_fade = filer->readUInt8();
  // For older formats the flag keeps its value here, and composeForLoad sets it when it finds a
  // matching record.
  if (OdInt32(filer->dwgVersion()) > 27)
    impl->m_clipInverted = filer->readBool();
  // Cleared first because the points are appended. An unknown type or a count of zero or less
  // leaves it empty, which audit reports and can repair with the whole image.
  impl->m_clipBoundary.clear();
  const OdInt16 type = filer->readInt16();
  if (type == kRect) {
    impl->m_clipBoundary.append(filer->readPoint2d());
    impl->m_clipBoundary.append(filer->readPoint2d());
  } else if (type == kPoly) {
    // Each point takes at least two bits in a file; a count the data cannot hold is refused.
    const OdInt32 count = filer->readInt32();
    if (count > 0) {
      const OdUInt32 checked = filer->checkedCount(count, 2);
      for (OdUInt32 i = 0; i < checked; ++i)
        impl->m_clipBoundary.append(filer->readPoint2d());
      // Copied out first: appending an element of the array to itself could leave the reference
      // dangling when the storage grows.
      const OdGePoint2d first = impl->m_clipBoundary[0];
      impl->m_clipBoundary.append(first);
    }
  }
  impl->m_imageDefId = filer->readHardPointerId();
  impl->m_reactorId = filer->readHardOwnershipId();
  return eOk;
}

// Shared by images and wipeouts, whose data differ here only in the subclass marker that the
// caller passes.
void OdDbRasterImage::writeImageDxf(OdDbDxfFiler* filer, const OdChar* marker) const {
  const OdDbRasterImageImpl* impl = imageImpl(this);
  filer->writeSubclassMarker(OdString(marker));
  filer->writeInt32(90, impl->m_classVersion);
  filer->writePoint3d(10, impl->m_origin);
  filer->writeVector3d(11, impl->m_u, 16);
  filer->writeVector3d(12, impl->m_v, 16);
  filer->writeVector2d(13, impl->m_size);
  filer->writeObjectId(340, impl->m_imageDefId);
  filer->writeInt16(70, impl->m_displayOptions);
  filer->writeUInt8(280, impl->m_clipping ? 1 : 0);
  filer->writeUInt8(281, impl->m_brightness);
  filer->writeUInt8(282, impl->m_contrast);
  filer->writeUInt8(283, impl->m_fade);
  filer->writeObjectId(360, impl->m_reactorId);
  filer->writeInt16(71, OdInt16(impl->clipType()));
  // Unlike DWG, DXF lists the closing point too, so the count is the full length and the points
  // are read back without adding one.
  filer->writeInt32(91, OdInt32(impl->m_clipBoundary.length()));
  for (const OdGePoint2d& point : impl->m_clipBoundary)
    filer->writePoint2d(14, point);
  if (OdInt32(filer->dwgVersion()) > 27)
    filer->writeBool(290, impl->m_clipInverted);
}

// Groups are told apart by code, so their order does not matter. If the marker is not next, the
// method returns eOk with the fields unchanged.
OdResult OdDbRasterImage::readImageDxf(OdDbDxfFiler* filer, const OdChar* marker) {
  if (!filer->atSubclassData(OdString(marker)))
    return eOk;
  OdDbRasterImageImpl* impl = imageImpl(this);
  impl->m_clipBoundary.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      filer->readPoint3d(impl->m_origin);
      break;
    case 11:
      filer->readVector3d(impl->m_u);
      break;
    case 12:
      filer->readVector3d(impl->m_v);
      break;
    case 13:
      filer->readVector2d(impl->m_size);
      break;
    case 14: {
      OdGePoint2d point;
      filer->readPoint2d(point);
      impl->m_clipBoundary.append(point);
      break;
    }
    case 70:
      impl->m_displayOptions = OdUInt8(filer->readInt16());
      break;
    case 90:
      impl->m_classVersion = filer->readInt32();
      break;
    case 91: {
      const OdInt32 count = filer->readInt32();
      // The count only reserves space; the real length is the number of 14 groups that follow. A
      // negative or very large value reserves 32767 entries at most, so a bad count cannot ask for
      // huge memory.
      impl->m_clipBoundary.setCapacity(count < 0 || count > 32766 ? 32767u : OdUInt32(count));
      break;
    }
    case 280:
      impl->m_clipping = filer->readUInt8() != 0;
      break;
    case 281:
      impl->m_brightness = filer->readUInt8();
      break;
    case 282:
      impl->m_contrast = filer->readUInt8();
      break;
    case 283:
      impl->m_fade = filer->readUInt8();
      break;
    case 290:
      impl->m_clipInverted = filer->readBool();
      break;
    case 340:
      impl->m_imageDefId = filer->readObjectId();
      break;
    case 360:
      impl->m_reactorId = filer->readObjectId();
      break;
    // Groups with other codes are skipped, so unknown data does not stop the reading.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbRasterImage::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxfFields(filer);
  writeImageDxf(filer, u"AcDbRasterImage");
}

OdResult OdDbRasterImage::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  return readImageDxf(filer, u"AcDbRasterImage");
}

namespace {

// A size of zero would collapse the edges from getOrientation and make setOrientation refuse, so
// anything below 0.5 becomes one pixel. 0.2 turns into 1, while 0.5 and above stay.
void fixWipeoutSize(OdDbRasterImageImpl* impl) {
  if (impl->m_size.x < 0.5)
    impl->m_size.x = 1.0;
  if (impl->m_size.y < 0.5)
    impl->m_size.y = 1.0;
}

} // namespace

OdResult OdDbWipeout::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbRasterImage::readDwgFields(filer);
  // Applied whatever the result, so the size is usable even after a failed read.
  fixWipeoutSize(imageImpl(this));
  return result;
}

void OdDbWipeout::writeDxfFields(OdDbDxfFiler* filer) const {
  // Calls the entity's method directly and not the raster image's, which would write the data
  // under the AcDbRasterImage marker as well. The reader below goes the same way.
  OdDbEntity::writeDxfFields(filer);
  writeImageDxf(filer, u"AcDbWipeout");
}

OdResult OdDbWipeout::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  const OdResult result = readImageDxf(filer, u"AcDbWipeout");
  fixWipeoutSize(imageImpl(this));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Life cycle, cloning and transformation

void OdDbRasterImage::handleClose() {
  OdDbEntity::handleClose();
  OdDbRasterImageImpl* impl = imageImpl(this);
  OdDbDatabase* db = database();
  const bool loading = db && OdDbDatabaseImpl::getImpl(db)->isLoading();
  // Nothing is created while a drawing is loading, since the image's links come from the file
  // then.
  if (isNewObject() && db && !loading) {
    OdDbRasterImageDefPtr definition;
    if (!impl->m_imageDefId.isNull()) {
      const OdDbObjectPtr object = impl->m_imageDefId.openObjectOrNull();
      if (!object.isNull())
        definition = OdDbRasterImageDef::castChecked(object);
    }
    if (impl->m_reactorId.isNull() && !definition.isNull()) {
      // The reactor is owned by this image and links it to the definition. It is made only if the
      // definition opens and none is set yet.
      const OdDbRasterImageDefReactorPtr reactor = OdDbRasterImageDefReactor::createObject();
      impl->m_reactorId = db->addObject(reactor, objectId());
    }
    if (!definition.isNull() && !impl->m_reactorId.isNull() &&
        !definition->hasPersistentReactor(impl->m_reactorId)) {
      // The definition is opened for write only if the reactor is not attached to it yet, so
      // closing an image that is already linked does not modify a shared definition.
      const OdDbObjectPtr writable = impl->m_imageDefId.openObjectOrNull(OdDb::kForWrite);
      if (!writable.isNull())
        writable->addPersistentReactor(impl->m_reactorId);
    }
    if (impl->m_clipBoundary.length() < 2)
      impl->setWholeImageClip();
  }
  // After a change the keyhole from loading may no longer fit the outline. Clearing it makes the
  // next save to an older format compute a new one.
  if (impl->m_clipInverted && isModified() && !loading)
    impl->m_invertedClipBoundary.clear();
}

OdSmartPtr<OdDbObject> OdDbRasterImage::subDeepClone(OdDbIdMapping& idMap,
                                                     OdDbObject* owner) const {
  const OdDbObjectPtr clone = OdDbEntity::subDeepClone(idMap, owner);
  if (clone.isNull())
    return clone;
  const OdDbRasterImagePtr image = OdDbRasterImage::castChecked(clone);
  const OdDbRasterImageImpl* impl = imageImpl(image);
  if (impl->m_reactorId.isNull())
    return clone;
  // The definition also answers to the reactor's clone.
  const OdDbObjectPtr definition = impl->m_imageDefId.openObjectOrNull(OdDb::kForWrite);
  if (definition.isNull())
    return clone;
  // The reactor id read from the clone serves as the lookup key, so it must still name the
  // source's reactor at this point. If the reactor was not cloned too, nothing is attached.
  OdDbIdPair pair(impl->m_reactorId);
  if (idMap.lookup(pair) && !pair.value().isNull())
    definition->addPersistentReactor(pair.value());
  return clone;
}

OdResult OdDbRasterImage::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbRasterImageImpl* impl = imageImpl(this);
  // The pixel vectors carry scale and rotation, and the origin alone takes the translation as
  // well. m_size and the clip are in pixels and stay the same: scaling by 2 doubles m_u and m_v,
  // and the clip follows through pixelToModel.
  impl->m_u.transformBy(transform);
  impl->m_v.transformBy(transform);
  impl->m_origin.transformBy(transform);
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbWipeout::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                            OdSmartPtr<OdDbEntity>& copy) const {
  // A wipeout can be copied only through a transformation that scales equally in all directions;
  // for others the error is returned and the copy argument is left alone.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  return OdDbEntity::subGetTransformedCopy(transform, copy);
}
