/*
 * Reads and writes a drawing's macro project as an opaque run of bytes, in DWG and DXF form. In
 * DWG, one test shared by both directions decides whether the bytes follow their count or live
 * elsewhere in the file. In DXF, the bytes are cut into small chunks and joined again on reading.
 */
#include "database/services/OdDbSmallObjects.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/services/OdDbSmallObjectsImpl.h"
#include "database/services/OdDbVbaProjectSource.h"

#include <algorithm>

OD_DB_DEFINE_CONCRETE_CLASS(OdDbVbaProject, OdDbObject, OdDbVbaProjectImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbGroup, OdDbObject, OdDbGroupImpl)

namespace {

constexpr const char16_t* kVbaProjectMarker = u"AcDbVbaProject";
constexpr OdUInt32 kReadChunk = 0x10000;
constexpr OdUInt32 kDxfChunk = 127;

// Only file filers of versions after AC1015 leave the bytes out of the record; other filer types
// carry them inline whatever the version. Reader and writer must agree on this test, or the stream
// gets out of step.
bool inSection(const OdDbDwgFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler && filer->dwgVersion() > OdDb::kAC1015;
}

} // namespace

OdBinaryData OdDbVbaProject::getVbaProjectData() const {
  requireOpenForRead();
  return static_cast<const OdDbVbaProjectImpl*>(m_pImpl)->m_data;
}

OdResult OdDbVbaProject::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdBinaryData& data = static_cast<OdDbVbaProjectImpl*>(m_pImpl)->m_data;
  const OdInt32 stored = filer->readInt32();
  data.clear();
  if (stored < 0)
    return eInvalidInput;
  const OdUInt32 count = OdUInt32(stored);
  if (inSection(filer)) {
    // A zero count ends here, before the controller is looked up, so a drawing without a project
    // needs no OdDbVbaProjectSource.
    if (count == 0)
      return eOk;
    auto* source = dynamic_cast<OdDbVbaProjectSource*>(filer->controller());
    if (!source)
      return eMakeMeProxy;
    source->loadVbaProject(count, data);
    return eOk;
  }
  // The bytes as they arrive: a damaged count reserves no more than the record holds.
  filer->checkedCount(count, 8);
  // The buffer grows by at most 65536 bytes per pass: 150000 bytes arrive as 65536, 65536 and
  // 18928.
  for (OdUInt32 done = 0; done < count;) {
    const OdUInt32 take = std::min(kReadChunk, count - done);
    data.resize(done + take);
    filer->readBytes(data.asArrayPtr() + done, take);
    done += take;
  }
  return eOk;
}

void OdDbVbaProject::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdBinaryData& data = static_cast<const OdDbVbaProjectImpl*>(m_pImpl)->m_data;
  // The count is written even when the bytes are not, since the reader hands it to loadVbaProject.
  filer->writeInt32(static_cast<OdInt32>(data.length()));
  if (!inSection(filer) && !data.isEmpty())
    filer->writeBytes(data.asArrayPtr(), data.length());
}

OdResult OdDbVbaProject::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kVbaProjectMarker)))
    return eOk;
  OdBinaryData& data = static_cast<OdDbVbaProjectImpl*>(m_pImpl)->m_data;
  data.clear();
  while (!filer->atSubclassDataEnd()) {
    // Groups other than 310 are passed over, the count in group 90 included; the length comes from
    // the chunks themselves.
    if (filer->nextItem() != 310)
      continue;
    OdBinaryData chunk;
    filer->readBinaryChunk(chunk);
    const OdUInt32 at = data.length();
    data.resize(at + chunk.length());
    std::copy(chunk.begin(), chunk.end(), data.begin() + at);
  }
  return eOk;
}

void OdDbVbaProject::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  if (filer->dwgVersion() <= OdDb::kAC1014)
    return;
  OdDbObject::writeDxfFields(filer);
  const OdBinaryData& data = static_cast<const OdDbVbaProjectImpl*>(m_pImpl)->m_data;
  filer->writeSubclassMarker(OdString(kVbaProjectMarker));
  filer->writeInt32(90, static_cast<OdInt32>(data.length()));
  // 300 bytes go out as chunks of 127, 127 and 46; an empty project writes no 310 group.
  for (OdUInt32 at = 0; at < data.length(); at += kDxfChunk)
    filer->writeBinaryChunk(310, data.asArrayPtr() + at, std::min(kDxfChunk, data.length() - at));
}
