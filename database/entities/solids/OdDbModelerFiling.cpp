// The DWG and DXF data of regions, 3D solids and bodies after the common entity data, and its
// conversions when a drawing is saved to or loaded from another release.
#include "database/entities/solids/OdDbModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/solids/OdDbAcisStream.h"
#include "geometry/values/OdGeContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <algorithm>
#include <cstdlib>

namespace {

const OdChar kModelerMarker[] = u"AcDbModelerGeometry";
const OdChar kGuidApplication[] = u"ACAD_OBJECT_CHANGE_GUID";
// In a copy made through a DXF filer this line parts the SAT text of the body from that of the
// edges body. writeDxfFields emits it and readDxfFields hands it to readDxfSat as the place to
// stop, so both must use the same text.
const char kEdgesLine[] = "EDGES CACHED DATA";

constexpr int kWirePointCount = 256;
constexpr int kXDataAppName = 1001;
constexpr int kXDataInt16 = 1070;
constexpr int kXDataInt32 = 1071;

// Filers that only translate, collect or count references file no modeler data.
bool referencesOnly(const OdDbDwgFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler;
}

// Tells a drawing file from the other filers. The others carry more than a file does: a wire's
// full 32-bit colour, the body's block at every release, and in DXF the edges body.
bool isFile(const OdDbFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler;
}

// From AC1027 on a file keeps the solid-model data in its data storage, not in the record.
bool blockSkipped(const OdDbDwgFiler* filer) {
  return isFile(filer) && filer->dwgVersion() >= 30;
}

// The transform a record is written with: none for the identity.
const OdGeMatrix3d* unlessIdentity(const OdGeMatrix3d& transform) {
  // The result points at the caller's matrix, which must outlive it. Null makes writeWire put
  // points as they are and add no placement to an edge curve that has none.
  return transform.isEqualTo(OdGeMatrix3d::kIdentity) ? nullptr : &transform;
}

// ---------------------------------------------------------------------------------------------
// Wire and silhouette records

void writeWire(OdDbDwgFiler* filer, const wrWire& wire, const OdGeMatrix3d* transform) {
  filer->writeUInt8(wire.m_type);
  filer->writeInt32(wire.m_selectionMarker);
  // A file holds just the colour index, so a colour outside the index palette does not come back
  // exactly. The other filers carry the whole 32-bit value, and readWire makes the same choice.
  if (isFile(filer))
    filer->writeInt16(OdInt16(OdCmColor::colorIndexOfValue(wire.m_color.color())));
  else
    filer->writeUInt32(wire.m_color.color());
  filer->writeInt32(wire.m_acisIndex);

  // At most 256 points: beyond that every c-th point and the last.
  const OdUInt32 count = wire.m_points.length();
  // Thinning starts at 256 points, not above it: 255 points give step 1 and all are written, 256
  // give (256 + 1 + 254) / 255 = 2.
  const OdUInt32 step = count < OdUInt32(kWirePointCount) ? 1 : (count + 1 + 254) / 255;
  // This must equal the number of points put below, since the reader takes exactly that many. For
  // 1000 points the step is 4 and the count 1 + (999 + 3) / 4 = 251: indices 0, 4 and so on to
  // 996, which are 250, and then index 999. An empty wire has step 1, so count - 1 is never taken
  // from zero.
  const OdUInt32 written = step == 1 ? count : 1 + (count - 1 + step - 1) / step;
  filer->writeInt32(OdInt32(written));
  const auto put = [&](const OdGePoint3d& point) {
    // The point is copied first because transformBy changes the object it is called on, and the
    // cached wire must stay as it is.
    filer->writePoint3d(transform ? OdGePoint3d(point).transformBy(*transform) : point);
  };
  if (step == 1) {
    for (const OdGePoint3d& point : wire.m_points)
      put(point);
  } else {
    // The loop stops short of the last point, which is put on its own after it, so the wire keeps
    // its true end and that point is never written twice.
    for (OdUInt32 i = 0; i < count - 1; i += step)
      put(wire.m_points[i]);
    put(wire.m_points[count - 1]);
  }

  // Under a transform an edge curve gets a placement even if it had none, built from a default
  // one. Wires of other types get one only if they already hold one, though their points are
  // transformed all the same.
  const bool present =
      transform && wire.m_type == wrWire::kEdgeCurve ? true : wire.m_transform.has_value();
  filer->writeBool(present);
  if (!present)
    return;
  wrWireTransform placement = wire.m_transform.value_or(wrWireTransform());
  // The record's transform goes on the left, so a point passes through the wire's own placement
  // first and then through the record's transform.
  if (transform)
    placement.setMatrix(*transform * placement.matrix());
  filer->writeVector3d(placement.m_xAxis);
  filer->writeVector3d(placement.m_yAxis);
  filer->writeVector3d(placement.m_zAxis);
  filer->writePoint3d(placement.m_translation);
  filer->writeDouble(placement.m_scale);
  filer->writeBool(placement.m_hasRotation);
  filer->writeBool(placement.m_hasReflection);
  filer->writeBool(placement.m_hasShear);
}

// A marker filed positive is kept negated; a file's colour above 256 reads as ByLayer.
void readWire(OdDbDwgFiler* filer, wrWire& wire) {
  wire.m_type = filer->readUInt8();
  const OdInt32 marker = filer->readInt32();
  // For example 5 becomes -5, while -5 and 0 stay. writeWire files the marker as held, so reading
  // back what it wrote does not flip the sign again.
  wire.m_selectionMarker = marker > 0 ? -marker : marker;
  if (isFile(filer)) {
    const OdInt16 index = filer->readInt16();
    // The signed index is taken as unsigned before the cap, so -1 becomes 65535 and then 256
    // instead of staying negative.
    wire.m_color = OdCmPackedColor(
        OdCmColor::valueOfColorIndex(OdUInt16(std::min<OdInt32>(OdUInt16(index), 256))));
  } else {
    wire.m_color = OdCmPackedColor(filer->readUInt32());
  }
  wire.m_acisIndex = filer->readInt32();
  // Each point holds at least three 2-bit doubles.
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 6);
  wire.m_points.clear();
  wire.m_points.setCapacity(count);
  for (OdUInt32 i = 0; i < count; ++i)
    wire.m_points.append(filer->readPoint3d());
  // Dropping any earlier placement first makes a false flag leave the wire without one, also when
  // the caller passes a wire that was already filled.
  wire.m_transform.reset();
  if (!filer->readBool())
    return;
  wrWireTransform& placement = wire.m_transform.emplace();
  placement.m_xAxis = filer->readVector3d();
  placement.m_yAxis = filer->readVector3d();
  placement.m_zAxis = filer->readVector3d();
  placement.m_translation = filer->readPoint3d();
  placement.m_scale = filer->readDouble();
  placement.m_hasRotation = filer->readBool();
  placement.m_hasReflection = filer->readBool();
  placement.m_hasShear = filer->readBool();
}

// A wire holds at least its type, marker, colour, index, count and flag.
constexpr OdUInt32 kWireBits = 8 + 2 + 2 + 2 + 2 + 1;

// Replaces the whole array. Isolines and silhouettes share this layout: a count, then the wires
// one after another as writeWire leaves them.
void readWires(OdDbDwgFiler* filer, wrWireArray& wires) {
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kWireBits);
  wires.clear();
  wires.setCapacity(count);
  for (OdUInt32 i = 0; i < count; ++i) {
    wrWire wire;
    readWire(filer, wire);
    wires.append(wire);
  }
}

void writeSilhouette(OdDbDwgFiler* filer, const wrSilhouette& silhouette) {
  if (filer->dwgVersion() < 28)
    filer->writeInt32(silhouette.m_viewportIndex);
  else
    filer->writeInt64(OdInt64(OdUInt32(silhouette.m_viewportIndex)));
  filer->writePoint3d(silhouette.m_cameraLocation);
  filer->writePoint3d(silhouette.m_cameraTarget);
  filer->writeVector3d(silhouette.m_upVector);
  filer->writeBool(silhouette.m_perspective);
  const bool hasWires = !silhouette.m_wires.isEmpty();
  filer->writeBool(hasWires);
  if (!hasWires)
    return;
  // The transform is not filed as such. It is worked into each wire, so a silhouette that is read
  // back needs none.
  const OdGeMatrix3d* transform = unlessIdentity(silhouette.m_transform);
  filer->writeInt32(OdInt32(silhouette.m_wires.length()));
  for (const wrWire& wire : silhouette.m_wires)
    writeWire(filer, wire, transform);
}

// Must follow writeSilhouette field by field, including the change in width of the viewport number
// at version 28. The wire list, with its count, is there only if the last flag is true.
void readSilhouette(OdDbDwgFiler* filer, wrSilhouette& silhouette) {
  silhouette.m_viewportIndex =
      filer->dwgVersion() < 28 ? filer->readInt32() : OdInt32(filer->readInt64());
  silhouette.m_cameraLocation = filer->readPoint3d();
  silhouette.m_cameraTarget = filer->readPoint3d();
  silhouette.m_upVector = filer->readVector3d();
  silhouette.m_perspective = filer->readBool();
  if (filer->readBool())
    readWires(filer, silhouette.m_wires);
}

// The GUID's eight items of Data4 in extended data, after Data1 to Data3.
OdResBufPtr guidItems(bool present, const OdDbModelerGeometryImpl::ChangeGuid& guid) {
  // The chain has twelve items: the flag, Data1 as the single 32-bit item, Data2, Data3 and eight
  // bytes. composeForLoad reads them back by position and group code, so order and types must
  // change in both places together.
  const OdResBufPtr head = OdResBuf::newRbInt16(kXDataInt16, present ? 1 : 0);
  OdResBufPtr tail = head;
  const auto append = [&](const OdResBufPtr& item) { tail = tail->setNext(item.get()); };
  append(OdResBuf::newRbInt32(kXDataInt32, OdInt32(guid.m_data1)));
  // Values above 32767 turn negative in a 16-bit item, so 0xFFFF is stored as -1. The cast to
  // OdUInt16 on load restores them.
  append(OdResBuf::newRbInt16(kXDataInt16, OdInt16(guid.m_data2)));
  append(OdResBuf::newRbInt16(kXDataInt16, OdInt16(guid.m_data3)));
  for (const OdUInt8 byte : guid.m_data4)
    append(OdResBuf::newRbInt16(kXDataInt16, OdInt16(byte)));
  return head;
}

// Gives -1 for anything but a hex digit, which parseGuid turns into eInvalidInput.
int hexValue(OdChar c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  return -1;
}

// Files of these releases hold solid-model data as SAT text only (R12 holds none at all).
bool holdsSatOnly(OdDb::SaveType format, OdDb::DwgVersion version) {
  if (version <= OdDb::kAC1009)
    return false;
  // The DXF bound is the one at which writeDxfFields stops writing SAT and files the GUID instead.
  // The two have to move together.
  return format == OdDb::kDwg ? version < OdDb::kAC1018 : version < 30;
}

// A body held as SAB that gives no SAT text (data the ACIS reader cannot take).
bool losesSatText(OdModelerGeometry* body, bool standardSave) {
  if (!body)
    return false;
  AcisFormatWord held = 0;
  // Without a stream this call serves only to learn the form the body is held in. A body not held
  // as SAB needs no trial conversion.
  body->in(nullptr, &held, true);
  if ((held & kAcisFormMask) != kAcisSab)
    return false;
  const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(4096);
  try {
    // The conversion is really carried out, into memory, because only its outcome tells. An error
    // status, an exception and an empty text all count as a loss.
    if (body->out(text.get(), kAcisSat, standardSave) != eOk)
      return true;
  } catch (...) {
    return true;
  }
  return text->length() == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbModelerGeometryImpl::writeDwgFields(OdDbDwgFiler* filer) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (!referencesOnly(filer)) {
    // The silhouettes are numbered for the filer's database before the cache is locked and counted
    // below.
    m_silhouetteCache.numberForSave(filer->database());
    const OdDbObjectMutexLock bodyLock(&m_pBody, database());
    const OdDbObjectMutexLock isolineLock(&m_isolines, database());
    OdDbObjectMutexLock silhouetteLock(&m_silhouetteCache, database());
    const bool skipped = blockSkipped(filer);
    // True only if a block with a body was filed. In a file from version 30 on it stays false
    // because the call is not made, which is why the tests below ask for written or skipped.
    const bool written = !skipped && writeAcisDataBlock(filer, m_pBody.get(), m_standardSave != 0);
    // Without a body in the record or in the data storage, the cached wires describe nothing that
    // is saved, so both counts become zero and the lists are left out.
    const OdUInt32 isolines = written || skipped ? m_isolines.m_wires.length() : 0;
    const OdUInt32 silhouettes = written || skipped ? m_silhouetteCache.m_silhouettes.length() : 0;
    silhouetteLock.unlock();
    // The wire point alone is enough to open this section. With the flag false nothing more of it
    // follows, not even the edges body.
    const bool present = m_bWirePointPresent || isolines != 0 || silhouettes != 0;
    filer->writeBool(present);
    if (present) {
      filer->writeBool(m_bWirePointPresent);
      if (m_bWirePointPresent)
        filer->writePoint3d(m_wirePoint);
      filer->writeInt32(m_isolines.m_isolineCount);
      // An empty list can still be filed as listed: m_listFiled remembers that the data read had
      // the list, so it is written again with count 0 rather than dropped.
      const bool listed = isolines != 0 || ((written || skipped) && m_isolines.m_listFiled);
      filer->writeBool(listed);
      if (listed) {
        const OdGeMatrix3d* transform = unlessIdentity(m_isolines.m_transform);
        filer->writeInt32(OdInt32(isolines));
        for (const wrWire& wire : m_isolines.m_wires)
          writeWire(filer, wire, transform);
      }
      filer->writeInt32(OdInt32(silhouettes));
      for (OdUInt32 i = 0; i < silhouettes; ++i)
        writeSilhouette(filer, m_silhouetteCache.m_silhouettes[i]);
      const OdDbObjectMutexLock edgesLock(&m_pEdgesBody, database());
      // Closes the section and is called even when there is no edges body, since readDwgFields
      // always reads a block here. Unlike the body's block it does not depend on the release.
      writeAcisDataBlock(filer, m_pEdgesBody.get(), m_standardSave != 0);
    }
  }
  // This stands outside the referencesOnly test on purpose: filers that collect or translate
  // references must meet the hard pointers below. The reader is laid out the same way.
  if (version > OdDb::kAC1018b) {
    filer->writeUInt32(m_references2007.length());
    for (const Reference2007& reference : m_references2007) {
      filer->writeUInt32(reference.m_first);
      filer->writeUInt32(reference.m_second);
      filer->writeHardPointerId(reference.m_id);
    }
  }
  if (version > OdDb::kAC1024) {
    filer->writeBool(m_hasChangeGuid);
    filer->writeUInt32(m_changeGuid.m_data1);
    filer->writeUInt16(m_changeGuid.m_data2);
    filer->writeUInt16(m_changeGuid.m_data3);
    for (const OdUInt8 byte : m_changeGuid.m_data4)
      filer->writeUInt8(byte);
    filer->writeUInt32(m_changeGuidTail);
  }
}

OdResult OdDbModelerGeometryImpl::readDwgFields(OdDbDwgFiler* filer) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (!referencesOnly(filer)) {
    invalidateWireCache();
    getModelerGeometry();
    // The test must match the one in writeDwgFields, or the reading would go out of step. The call
    // is outside the try block, so an error in the body itself reaches the caller.
    if (!blockSkipped(filer))
      readAcisDataBlock(filer, m_pBody, m_standardSave != 0);
  }
  try {
    // The filer is tested first because a filer that only handles references was given no flag,
    // and reading one would shift all that follows.
    if (!referencesOnly(filer) && filer->readBool()) {
      m_bWirePointPresent = filer->readBool();
      m_wirePoint = m_bWirePointPresent ? filer->readPoint3d() : OdGePoint3d::kOrigin;
      m_isolines.clear();
      m_isolines.m_isolineCount = filer->readInt32();
      m_isolines.m_listFiled = filer->readBool();
      if (m_isolines.m_listFiled)
        readWires(filer, m_isolines.m_wires);
      m_silhouetteCache.clear();
      // A silhouette holds at least its number, camera, up vector and two flags.
      const OdUInt32 silhouettes = filer->checkedCount(filer->readInt32(), 2 + 9 * 2 + 2);
      for (OdUInt32 i = 0; i < silhouettes; ++i) {
        wrSilhouette silhouette;
        readSilhouette(filer, silhouette);
        m_silhouetteCache.m_silhouettes.append(silhouette);
      }
      getEdgesGeometry();
      readAcisDataBlock(filer, m_pEdgesBody, m_standardSave != 0);
    }
    m_references2007.clear();
    if (version > OdDb::kAC1018b) {
      // Each entry holds at least two 2-bit longs.
      const OdUInt32 count = filer->checkedCount(filer->readUInt32(), 4);
      for (OdUInt32 k = 0; k < count; ++k) {
        Reference2007 reference;
        reference.m_first = filer->readUInt32();
        reference.m_second = filer->readUInt32();
        reference.m_id = filer->readHardPointerId();
        m_references2007.append(reference);
      }
    }
    // Cleared for every release, so an object that is read again does not keep an earlier GUID
    // when the data holds none. For such releases composeForLoad may still find one in the
    // extended data.
    m_hasChangeGuid = false;
    m_changeGuid = ChangeGuid();
    m_changeGuidTail = 0;
    if (version > OdDb::kAC1024) {
      m_hasChangeGuid = filer->readBool();
      m_changeGuid.m_data1 = filer->readUInt32();
      m_changeGuid.m_data2 = filer->readUInt16();
      m_changeGuid.m_data3 = filer->readUInt16();
      for (OdUInt8& byte : m_changeGuid.m_data4)
        byte = filer->readUInt8();
      m_changeGuidTail = filer->readUInt32();
    }
  } catch (const OdError& error) {
    // Only this error is absorbed, and eOk is returned after it, so the entity still loads. Any
    // other error goes on to the caller.
    if (error.code() != eObjectImproperlyRead)
      throw;
    // The wireframe read so far goes; the body stays.
    invalidateWireCache();
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

OdString OdDbModelerGeometryImpl::formatGuid(const ChangeGuid& guid) {
  OdString text;
  // The text always has 38 characters: two braces, four dashes and 32 digits. parseGuid relies on
  // the zero padding, as it finds the fields by fixed positions.
  text.formatPrintf(u"{%08lX-%04lX-%04lX-%02lX%02lX-%02lX%02lX%02lX%02lX%02lX%02lX}",
                    OdUInt32(guid.m_data1), OdUInt32(guid.m_data2), OdUInt32(guid.m_data3),
                    OdUInt32(guid.m_data4[0]), OdUInt32(guid.m_data4[1]), OdUInt32(guid.m_data4[2]),
                    OdUInt32(guid.m_data4[3]), OdUInt32(guid.m_data4[4]), OdUInt32(guid.m_data4[5]),
                    OdUInt32(guid.m_data4[6]), OdUInt32(guid.m_data4[7]));
  return text;
}

// Accepts only the exact layout of formatGuid, with the dashes at 9, 14, 19 and 24, though digits
// may be in either case. Anything else throws eInvalidInput, and as the GUID is returned by value
// the caller's own is then untouched.
OdDbModelerGeometryImpl::ChangeGuid OdDbModelerGeometryImpl::parseGuid(const OdString& text) {
  if (text.length() != 38 || text.charAt(0) != u'{' || text.charAt(9) != u'-' ||
      text.charAt(14) != u'-' || text.charAt(19) != u'-' || text.charAt(24) != u'-' ||
      text.charAt(37) != u'}')
    throw OdError(eInvalidInput);
  // Reads a run of hex digits, the highest first: "1F" gives 1 * 16 + 15 = 31. No call asks for
  // more than 8 digits, so 32 bits are enough.
  const auto field = [&](int start, int digits) {
    OdUInt32 value = 0;
    for (int i = start; i < start + digits; ++i) {
      const int digit = hexValue(text.charAt(i));
      if (digit < 0)
        throw OdError(eInvalidInput);
      value = value * 16 + OdUInt32(digit);
    }
    return value;
  };
  ChangeGuid guid;
  guid.m_data1 = field(1, 8);
  guid.m_data2 = OdUInt16(field(10, 4));
  guid.m_data3 = OdUInt16(field(15, 4));
  guid.m_data4[0] = OdUInt8(field(20, 2));
  guid.m_data4[1] = OdUInt8(field(22, 2));
  // The last six bytes follow the dash at 24, two digits each: byte 2 starts at 25 and byte 7 at
  // 35, just before the closing brace at 37.
  for (int i = 0; i < 6; ++i)
    guid.m_data4[2 + i] = OdUInt8(field(25 + 2 * i, 2));
  return guid;
}

void OdDbModelerGeometryImpl::writeDxfFields(OdDbDxfFiler* filer) {
  filer->writeSubclassMarker(OdString(kModelerMarker));
  {
    const OdDbObjectMutexLock bodyLock(&m_pBody, database());
    // From version 30 on the record names only the GUID. The body's bytes go to the data storage,
    // where decomposeForSave puts them under the object's handle.
    if (filer->dwgVersion() >= 30) {
      filer->writeBool(290, m_hasChangeGuid);
      filer->writeString(2, formatGuid(m_changeGuid));
    } else {
      writeDxfSat(filer, m_pBody.get());
    }
  }
  // The edges body goes only to filers that are not files, such as those of a copy. The body's
  // lock is already released here, so the two locks are not held together.
  if (isFile(filer))
    return;
  const OdDbObjectMutexLock edgesLock(&m_pEdgesBody, database());
  if (m_pEdgesBody.isNull())
    return;
  filer->writeString(1, OdString(kEdgesLine));
  const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
  m_pEdgesBody->out(text.get(), kAcisSat, true);
  text->rewind();
  OdStaticRxObject<DxfOutSatStream> groups;
  groups.setFiler(filer);
  text->copyDataTo(&groups);
  // Sends on what the stream still holds of a last line once the copying is done.
  groups.flushLine(1);
}

OdResult OdDbModelerGeometryImpl::readDxfFields(OdDbDxfFiler* filer) {
  // Without the subclass marker the entity is left wholly unchanged, as nothing has been reset
  // yet.
  if (!filer->atSubclassData(OdString(kModelerMarker)))
    return eOk;
  invalidateWireCache();
  m_hasChangeGuid = false;
  m_changeGuid = ChangeGuid();
  m_changeGuidTail = 0;
  if (filer->dwgVersion() < 30) {
    const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
    // A copy's SAT of the edges body follows the body's after its own line.
    const bool edges = readDxfSat(filer, text.get(), kEdgesLine);
    text->rewind();
    // The result is kept and returned only at the end, so the edges text is still taken from the
    // filer when the body fails to load.
    const OdResult result = loadFromStream(text.get());
    if (edges) {
      const OdStreamBufPtr edgesText = OdMemoryStream::createWithPageSize(1024);
      readDxfSat(filer, edgesText.get());
      edgesText->rewind();
      m_pEdgesBody = createModelerFromStream(edgesText.get(), true);
    }
    return result;
  }
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (groupCode == 2) {
      OdString text;
      filer->readString(text);
      try {
        m_changeGuid = parseGuid(text);
      } catch (const OdError&) {
        // A malformed GUID does not fail the load: the GUID stays zero and the flag is cleared.
        // This works because writeDxfFields puts the flag, group 290, before the text, group 2.
        m_hasChangeGuid = false;
      }
    } else if (groupCode == 290) {
      m_hasChangeGuid = filer->readBool();
    } else {
      // A group of another kind belongs to whoever reads next, so it is given back and the loop
      // ends.
      filer->pushBackItem();
      break;
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Release conversions

void OdDbModelerGeometryImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                               OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  OdDbDatabase* owner = database();
  if (holdsSatOnly(format, version) && losesSatText(m_pBody.get(), m_standardSave != 0)) {
    // Written, it would hold an empty body: it is left out of the save, and said so.
    oddbNoteNotSaved(object, OdDbNotSavedReport::kNoModelerForm);
    object->erase(true);
    return;
  }
  if (version >= 19 && version < 30) {
    // Only an entity that has a change GUID carries it (the drawings written by other programs
    // carry none for the others).
    if (!m_hasChangeGuid && m_changeGuid == ChangeGuid())
      return;
    // Extended data needs its application registered in the drawing, so this comes before
    // setXData.
    if (owner)
      owner->newRegApp(OdString(kGuidApplication));
    const OdResBufPtr items = guidItems(m_hasChangeGuid, m_changeGuid);
    OdResBufPtr chain = object->getXData(OdString(kGuidApplication));
    if (chain.isNull())
      chain = OdResBuf::newRbFromOdString(kXDataAppName, OdString(kGuidApplication));
    // The items go behind whatever the chain already ends with. A new chain holds just the
    // application name at this point.
    OdResBuf::lastInChain(chain.get())->setNext(items.get());
    object->setXData(chain.get());
    return;
  }
  // The data storage is keyed by handle, so an object without an id, or one outside a database,
  // has nothing to be filed under.
  if (version < 30 || !owner || m_pBody.isNull() || object->objectId().isNull())
    return;
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(2048);
  try {
    if (m_pBody->out(stream.get(), kAcisSab | 21800, m_standardSave != 0) != eOk)
      return;
    // A body that cannot give SAB (raw SAT without a modeler) keeps its own bytes rather than
    // leave the file without its data, as the blocks of earlier releases fall back to SAT.
    if (stream->length() == 0 && m_pBody->out(stream.get(), 0, m_standardSave != 0) != eOk)
      return;
  } catch (const OdError&) {
    return;
  }
  if (stream->length() == 0)
    return;
  OdBinaryData bytes;
  bytes.resize(OdUInt32(stream->length()));
  // After writing, the stream stands at its end, so without the rewind there would be nothing to
  // read.
  stream->rewind();
  stream->getBytes(bytes.asArrayPtr(), bytes.length());
  OdDbDatabaseImpl::getImpl(owner)->asmDataPutForSave(object->objectHandle(), bytes);
}

void OdDbModelerGeometryImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                             OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  if (version < 30) {
    // Below version 30 the GUID is taken from the extended data alone, and whatever the record
    // gave before is dropped here.
    m_hasChangeGuid = false;
    m_changeGuid = ChangeGuid();
    m_changeGuidTail = 0;
    const OdResBufPtr chain = object->getXData(OdString(kGuidApplication));
    if (chain.isNull())
      return;
    // What is there is read; a missing or foreign item leaves the GUID zero.
    OdResBufPtr item = chain->next();
    // Steps on only when the item has the expected group code. The joined calls below stop at the
    // first mismatch, so the GUID is set whole or not at all.
    const auto next = [&](int groupCode, OdInt32& value) {
      if (item.isNull() || item->groupCode() != groupCode)
        return false;
      value = groupCode == kXDataInt32 ? item->getInt32() : item->getInt16();
      item = item->next();
      return true;
    };
    OdInt32 values[12] = {};
    bool complete = next(kXDataInt16, values[0]) && next(kXDataInt32, values[1]);
    for (int i = 2; complete && i < 12; ++i)
      complete = next(kXDataInt16, values[i]);
    if (complete) {
      m_hasChangeGuid = values[0] != 0;
      m_changeGuid.m_data1 = OdUInt32(values[1]);
      m_changeGuid.m_data2 = OdUInt16(values[2]);
      m_changeGuid.m_data3 = OdUInt16(values[3]);
      for (int i = 0; i < 8; ++i)
        m_changeGuid.m_data4[i] = OdUInt8(values[4 + i]);
    }
    // Cut down to the application name, the chain tells setXData to remove that application's
    // data. The GUID then lives in the members only, and a later save builds the items anew.
    chain->setNext(nullptr);
    object->setXData(chain.get());
    return;
  }
  OdDbDatabase* owner = database();
  if (!owner || object->objectId().isNull())
    return;
  OdDbDatabaseImpl* ownerImpl = OdDbDatabaseImpl::getImpl(owner);
  OdArray<OdBinaryData> found;
  ownerImpl->asmDataFind(object->objectHandle(), found);
  if (found.isEmpty())
    return;
  OdBinaryData& bytes = found[0];
  const OdStreamBufPtr stream =
      OdFlatMemStream::createNew(bytes.isEmpty() ? nullptr : bytes.asArrayPtr(), bytes.length());
  try {
    // A body that already exists is filled in place. Only when there is none is a new one made
    // from the stream.
    const OdModelerGeometryPtr body = getModelerGeometry();
    if (!body.isNull())
      body->in(stream.get(), nullptr, m_standardSave != 0);
    else
      m_pBody = createModelerFromStream(stream.get(), m_standardSave != 0);
  } catch (const OdError&) {
    // Data the body cannot hold stays in the table, which a save writes back as it is.
    return;
  }
  // Removed only after the body has taken the data. From then on the body is the source, and
  // decomposeForSave puts a fresh entry for it.
  ownerImpl->asmDataRemove(object->objectHandle());
}

// ---------------------------------------------------------------------------------------------
// The 3D solid's history link through releases without it

namespace {

const OdChar kRoundTripXrecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kHistory[] = u"ACAD_SOLID_HIST";
const OdChar kHistory1[] = u"ACAD_SOLID_HIST1";
const OdChar kHistory2[] = u"ACAD_SOLID_HIST2";

// The history id of a round-trip chain made for the handle; false when the chain is of another
// form or another solid.
bool historyOfChain(const OdResBuf* item, OdDbDatabase* database, const OdDbHandle& handle,
                    OdDbObjectId& historyId) {
  // Checks one marker and moves past it. On a mismatch the item becomes null, so any later check
  // fails as well, and a null chain simply gives false.
  const auto text = [&](const OdChar* expected) {
    const bool matches =
        item && item->groupCode() == 102 && item->getString() == OdString(expected);
    item = matches ? item->next().get() : nullptr;
    return matches;
  };
  const auto code = [&](int groupCode) { return item && item->groupCode() == groupCode; };
  if (!text(kHistory) || !code(360))
    return false;
  const OdDbObjectId id = item->getObjectId(database);
  item = item->next().get();
  if (!text(kHistory1) || !code(90))
    return false;
  item = item->next().get();
  if (!text(kHistory2) || !code(90))
    return false;
  // The chain holds only 32 bits of the handle, so a handle with higher bits set is refused rather
  // than matched by its lower half. A chain that came along with a copied solid fails too, as the
  // copy has another handle.
  const OdUInt64 value = OdUInt64(handle);
  if ((value >> 32) != 0 || OdUInt32(item->getInt32()) != OdUInt32(value))
    return false;
  historyId = id;
  return true;
}

} // namespace

void OdDb3dSolidImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version) {
  OdDbModelerGeometryImpl::decomposeForSave(object, format, version);
  if (!isResident() || version <= OdDb::kAC1009)
    return;
  const OdDbObjectPtr history = m_historyId.openObjectOrNull(OdDb::kForWrite);
  if (history.isNull())
    return;
  OdDbObjectImpl* historyImpl = OdDbObjectImpl::getImpl(history.get());
  // The low 16 bits of the proxy's data version give the release its data belongs to. If that is
  // after AC1021 and the target is before AC1024, the history cannot go along.
  if (version < OdDb::kAC1024 && historyImpl->isProxy() &&
      (historyImpl->proxyDataVersion() & 0xFFFF) > OdDb::kAC1021) {
    // The release has no form for a history of a later one: it goes with what it owns.
    oddbNoteNotSavedWithOwned(history.get(), OdDbNotSavedReport::kNoForm);
    history->downgradeToRead();
    // The link is cleared together with the history, so the solid is not saved with a reference to
    // an object that is left out.
    m_historyId = OdDbObjectId();
    return;
  }
  OdDbDatabase* owner = database();
  const OdDbHostAppServices* host = owner ? owner->appServices() : nullptr;
  // Only for these releases, and only if the host asks for round-trip data, is the link parked in
  // an xrecord of the solid's extension dictionary.
  if (version <= OdDb::kAC1018b && host && host->getSAVEROUNDTRIP()) {
    const OdDbXrecordPtr xrecord =
        object->openOrCreateExtensionXrecord(OdString(kRoundTripXrecord), true);
    const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(kHistory));
    // The order is fixed: marker, history id, marker, 0, marker, low half of the solid's handle.
    // historyOfChain accepts this sequence and no other, though it ignores the value 0.
    OdResBufPtr tail = chain;
    tail = tail->setNext(OdResBuf::newRbObjectId(360, m_historyId).get());
    tail = tail->setNext(OdResBuf::newRbFromOdString(102, OdString(kHistory1)).get());
    tail = tail->setNext(OdResBuf::newRbInt32(90, 0).get());
    tail = tail->setNext(OdResBuf::newRbFromOdString(102, OdString(kHistory2)).get());
    tail->setNext(
        OdResBuf::newRbInt32(90, OdInt32(OdUInt32(OdUInt64(object->objectHandle())))).get());
    xrecord->setFromResBufChain(chain.get(), owner);
  }
  // The history is converted here while it is still open for write, and only then goes back to
  // read.
  historyImpl->decomposeForSave(history.get(), format, version);
  history->downgradeToRead();
}

void OdDb3dSolidImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbModelerGeometryImpl::composeForLoad(object, format, version, auditInfo);
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripXrecord), OdDb::kForWrite).get());
  if (xrecord.isNull())
    return;
  OdDbDatabase* owner = database();
  OdDbObjectId historyId;
  OdResult status = eOk;
  // The status is not looked at: a chain that could not be had is null, which historyOfChain turns
  // down.
  const OdResBufPtr chain = xrecord->getResBufChain(owner, &status);
  if (owner && historyOfChain(chain.get(), owner, object->objectHandle(), historyId)) {
    m_historyId = historyId;
    OdDbDatabaseImpl* ownerImpl = OdDbDatabaseImpl::getImpl(owner);
    // Recorded as a DWG filer records the hard-ownership references it reads.
    auto* controller = static_cast<OdDbFilerController*>(ownerImpl->m_pFilerController.get());
    if (!historyId.isNull() && format == OdDb::kDwg && !historyId.isErased() && controller)
      controller->addReference(historyId, OdDb::kHardOwnershipRef);
  }
  // The xrecord goes whether or not its chain was accepted, so it does not linger in the drawing.
  // Its entry is removed before the dictionary is tested for being empty, otherwise the dictionary
  // would stay.
  xrecord->erase(true);
  dictionary->removeEntryByName(OdString(kRoundTripXrecord));
  object->eraseEmptyExtensionDictionary();
}
