// UCS records: accessors and DWG and DXF filing.

#include "database/core/symboltables/OdDbUCSTableRecord.h"

#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

// Stores a named coordinate system: an origin, two axes, an elevation, links to related UCS
// records and a list of separate origins for orthographic view types. Accessors reach the data
// through two helpers that check the open mode first. The DWG methods depend on a fixed field
// order, while the DXF readers dispatch on group codes. Releases up to AC1014 in DWG, and the R12
// form of DXF, carry no orthographic origins, so each reader empties that list before filling the
// record.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbUCSTableRecord, OdDbSymbolTableRecord, OdDbUCSTableRecordImpl)

namespace {

using Impl = OdDbUCSTableRecordImpl;

// Every read access passes through here, so a record that is not open for read is refused before
// its data is touched.
const Impl* readImpl(const OdDbUCSTableRecord* record) {
  return static_cast<const Impl*>(record->requireOpenForRead());
}

// The write check comes before the implementation is handed out, so setters cannot alter a record
// that is not open for write.
Impl* writeImpl(OdDbUCSTableRecord* record) {
  record->requireOpenForWrite();
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(record));
}

} // namespace

OdGePoint3d OdDbUCSTableRecord::origin() const {
  return readImpl(this)->m_origin;
}
void OdDbUCSTableRecord::setOrigin(const OdGePoint3d& origin) {
  writeImpl(this)->m_origin = origin;
}
OdGeVector3d OdDbUCSTableRecord::xAxis() const {
  return readImpl(this)->m_xAxis;
}
void OdDbUCSTableRecord::setXAxis(const OdGeVector3d& xAxis) {
  writeImpl(this)->m_xAxis = xAxis;
}
OdGeVector3d OdDbUCSTableRecord::yAxis() const {
  return readImpl(this)->m_yAxis;
}
void OdDbUCSTableRecord::setYAxis(const OdGeVector3d& yAxis) {
  writeImpl(this)->m_yAxis = yAxis;
}

// A view type with no entry of its own falls back to the UCS origin, so the caller cannot tell the
// two cases apart. With repeated entries for a type, the first one counts.
OdGePoint3d OdDbUCSTableRecord::orthographicOrigin(OdInt16 viewType) const {
  const Impl* impl = readImpl(this);
  for (const OdUcsOrthographicOrigin& entry : impl->m_orthographicOrigins) {
    if (entry.m_viewType == viewType)
      return entry.m_origin;
  }
  return impl->m_origin;
}

// Replaces the origin of a type already listed and appends otherwise, so this setter adds no
// duplicates. The file readers append without such a test.
void OdDbUCSTableRecord::setOrthographicOrigin(OdInt16 viewType, const OdGePoint3d& origin) {
  Impl* impl = writeImpl(this);
  for (OdUcsOrthographicOrigin& entry : impl->m_orthographicOrigins) {
    if (entry.m_viewType == viewType) {
      entry.m_origin = origin;
      return;
    }
  }
  impl->m_orthographicOrigins.append(OdUcsOrthographicOrigin{viewType, origin});
}

// --- DWG ---

OdResult OdDbUCSTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  impl->m_origin = filer->readPoint3d();
  impl->m_xAxis = filer->readVector3d();
  impl->m_yAxis = filer->readVector3d();
  // Emptied before the version test, so that reading an older format into a used record leaves no
  // origins from before.
  impl->m_orthographicOrigins.clear();
  // Data up to AC1014 ends here; the elevation, links and type keep the values they had.
  if (filer->dwgVersion() <= OdDb::kAC1014)
    return eOk;
  impl->m_elevation = filer->readDouble();
  impl->m_baseUcsId = filer->readHardPointerId();
  impl->m_secondUcsId = filer->readHardPointerId();
  impl->m_orthographicType = filer->readInt16();
  // Each origin is a BS and a 3BD: at least 8 bits.
  const OdUInt32 count = filer->checkedCount(filer->readInt16(), 8);
  for (OdUInt32 entry = 0; entry < count; ++entry) {
    OdUcsOrthographicOrigin origin;
    origin.m_viewType = filer->readInt16();
    origin.m_origin = filer->readPoint3d();
    impl->m_orthographicOrigins.append(origin);
  }
  return eOk;
}

void OdDbUCSTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDwgFields(filer);
  filer->writePoint3d(impl->m_origin);
  filer->writeVector3d(impl->m_xAxis);
  filer->writeVector3d(impl->m_yAxis);
  // The same cut as in readDwgFields. The two must agree, or a reader would take the next data for
  // these fields.
  if (filer->dwgVersion() <= OdDb::kAC1014)
    return;
  filer->writeDouble(impl->m_elevation);
  filer->writeHardPointerId(impl->m_baseUcsId);
  filer->writeHardPointerId(impl->m_secondUcsId);
  filer->writeInt16(static_cast<OdInt16>(impl->m_orthographicType));
  // The count goes out just ahead of the entries, because the reader uses it to know how many
  // pairs follow.
  filer->writeInt16(static_cast<OdInt16>(impl->m_orthographicOrigins.length()));
  for (const OdUcsOrthographicOrigin& entry : impl->m_orthographicOrigins) {
    filer->writeInt16(entry.m_viewType);
    filer->writePoint3d(entry.m_origin);
  }
}

// --- DXF ---

OdResult OdDbUCSTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  // Without the marker nothing is read, the existing origins stay, and the result is still
  // success.
  if (!filer->atSubclassData(OdString(u"AcDbUCSTableRecord")))
    return eOk;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  impl->m_orthographicOrigins.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2:
      impl->setNameRaw(filer->readStringValue());
      break;
    case 10:
      filer->readPoint3d(impl->m_origin);
      break;
    case 11:
      filer->readVector3d(impl->m_xAxis);
      break;
    case 12:
      filer->readVector3d(impl->m_yAxis);
      break;
    case 70:
      impl->setFlags(static_cast<OdUInt8>(filer->readInt16() & 0xFF));
      break;
    // Group 71 opens a new entry holding only the view type; the group 13 after it fills in the
    // origin. A 71, 13, 71, 13 sequence thus gives two complete entries.
    case 71: {
      OdUcsOrthographicOrigin entry;
      entry.m_viewType = filer->readInt16();
      impl->m_orthographicOrigins.append(entry);
      break;
    }
    case 13:
      // An origin before any view type has no entry to go to.
      if (impl->m_orthographicOrigins.isEmpty())
        throw OdError_InvalidIndex();
      filer->readPoint3d(impl->m_orthographicOrigins.last().m_origin);
      break;
    case 79:
      impl->m_orthographicType = filer->readInt16();
      break;
    case 146:
      impl->m_elevation = filer->readDouble();
      break;
    case 346:
      impl->m_baseUcsId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbUCSTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDxfFields(filer);
  filer->writePoint3d(10, impl->m_origin);
  filer->writeVector3d(11, impl->m_xAxis, 16);
  filer->writeVector3d(12, impl->m_yAxis, 16);
  const OdDb::DwgVersion version = filer->dwgVersion();
  const auto type = static_cast<OdInt16>(impl->m_orthographicType);
  // For these two releases a zero type and elevation are left out; other versions get both groups
  // in every case.
  if (version == OdDb::kAC1013 || version == OdDb::kAC1014) {
    filer->writeInt16UnlessDefault(79, type, 0);
    filer->writeDoubleUnlessDefault(146, impl->m_elevation, 0.0);
  } else {
    filer->writeInt16(79, type);
    filer->writeDouble(146, impl->m_elevation);
  }
  // The base UCS is written only when the orthographic type is not zero.
  if (type != 0)
    filer->writeObjectId(346, impl->m_baseUcsId);
  for (const OdUcsOrthographicOrigin& entry : impl->m_orthographicOrigins) {
    // The type must precede its origin, since the reader puts group 13 into the last entry opened
    // by a 71.
    filer->writeInt16(71, entry.m_viewType);
    filer->writePoint3d(13, entry.m_origin);
  }
}

OdResult OdDbUCSTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  impl->m_orthographicOrigins.clear();
  // A bag filer delivers a point or vector as one value under group 10, 11 or 12. Other filers
  // deliver each coordinate as a group of its own, which the cases below collect.
  const bool wholeValues = filer->filerType() == OdDb::kBagFiler;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int code = filer->nextItem();
    switch (code) {
    case 2:
      impl->setNameRaw(filer->readStringValue());
      break;
    case 70:
      impl->setFlags(static_cast<OdUInt8>(filer->readInt16() & 0xFF));
      break;
    case 10:
    case 11:
    case 12:
      if (wholeValues) {
        if (code == 10)
          filer->readPoint3d(impl->m_origin);
        else
          filer->readVector3d(code == 11 ? impl->m_xAxis : impl->m_yAxis);
        break;
      }
      [[fallthrough]];
    case 20:
    case 21:
    case 22:
    case 30:
    case 31:
    case 32: {
      const double value = filer->readDouble();
      // The tens digit picks the coordinate and the units digit the target. Code 21 gives axis 1
      // and target 1, the y of the X axis; code 30 gives axis 2 and target 0, the z of the origin.
      // The case labels keep both indices within 0 to 2.
      const int axis = code / 10 - 1;
      const int which = code % 10;
      double* coordinates[3][3] = {{&impl->m_origin.x, &impl->m_origin.y, &impl->m_origin.z},
                                   {&impl->m_xAxis.x, &impl->m_xAxis.y, &impl->m_xAxis.z},
                                   {&impl->m_yAxis.x, &impl->m_yAxis.y, &impl->m_yAxis.z}};
      *coordinates[which][axis] = value;
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}

// R12 output stops at the origin and the axes; elevation, orthographic type, base UCS and the
// extra origins are not written.
void OdDbUCSTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDxfFieldsR12(filer);
  filer->writePoint3d(10, impl->m_origin);
  filer->writeVector3d(11, impl->m_xAxis);
  filer->writeVector3d(12, impl->m_yAxis);
}
