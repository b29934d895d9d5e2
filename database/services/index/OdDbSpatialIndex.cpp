/*
 * Carries the contents of a spatial index through DWG and DXF without interpreting them. The
 * filing methods let OdDbIndex file its part first, then move the fields of OdDbSpatialIndexImpl
 * in a fixed order. That order differs by format: DWG has the binary data before the entity ids,
 * DXF the ids before the binary data, so a writer and its reader have to change together. A DWG
 * read from a file filer and a DXF read that finds the subclass marker and succeeds both end in
 * discard, which takes the object out of its owner dictionary.
 */
#include "database/services/index/OdDbSpatialIndex.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/planar/OdDbIndexImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// Upper bound of what one reservation takes on the word of a count in the file; anything larger is
// reached by growing as data arrives.
constexpr OdUInt32 kReserveChunk = 65535;
const OdChar kEndText[] = u"END ACDBSPATIALINDEX BINARY DATA";

// The reals start at zero and the other data empty, so an index that was never read can be written
// too.
class OdDbSpatialIndexImpl : public OdDbIndexImpl {
public:
  OdDbObjectId m_blockId;
  OdBinaryData m_binaryData;
  OdDbObjectIdArray m_entityIds;
  OdBitBinaryData m_trailingBits;
  double m_reals[6] = {};
};

// The cast is unchecked. It relies on the pseudo constructor below pairing OdDbSpatialIndex with
// this implementation class.
OdDbSpatialIndexImpl* indexImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbSpatialIndexImpl*>(impl);
}

// Removes the object from its owner dictionary and erases it.
void discard(OdDbObject* object) {
  // An owner that cannot be opened or is not a dictionary is passed over, and the object is erased
  // all the same.
  if (const OdDbDictionaryPtr owner =
          OdDbDictionary::cast(object->ownerId().openObjectOrNull(OdDb::kForWrite).get()))
    owner->removeEntryById(object->objectId());
  object->erase();
}

// The next group's value; OdError 68 when it is of another kind.
OdResBufPtr nextValue(OdDbDxfFiler* filer) {
  // The group code is not looked at here, so callers read by position: the values must come in the
  // order writeDxfFields gives them.
  OdResBufPtr value = filer->readResBuf();
  if (value.isNull())
    throw OdError(eInvalidResBuf);
  return value;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSpatialIndex, OdDbIndex, &OdDbSpatialIndex::pseudoConstructor,
                   .dwgVersion = 20, .dxfName = u"SPATIAL_INDEX", .appName = u"AutoCAD 2000",
                   .customFlags = 0x80, .className = u"AcDbSpatialIndex")

void OdDbSpatialIndex::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSpatialIndex, OdDbSpatialIndexImpl)

OdDbFilteredBlockIteratorPtr OdDbSpatialIndex::newIterator(const OdDbFilter*) const {
  return OdDbFilteredBlockIteratorPtr();
}

void OdDbSpatialIndex::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbIndex::writeDwgFields(filer);
  const OdDbSpatialIndexImpl* impl = indexImpl(m_pImpl);
  for (const double value : impl->m_reals)
    filer->writeDouble(value);
  filer->writeInt32(static_cast<OdInt32>(impl->m_binaryData.length()));
  if (!impl->m_binaryData.isEmpty())
    filer->writeBytes(impl->m_binaryData.asArrayPtr(), impl->m_binaryData.length());
  oddbWriteIdArray(filer, impl->m_entityIds);
  // The bits have no length in front of them and the reader takes whatever is left of the record,
  // so they have to be the last thing written. Other filer types get none, matching the early
  // return in readDwgFields.
  if (filer->filerType() == OdDb::kFileFiler && impl->m_trailingBits.bitSize() != 0) {
    OdDwgStream* stream = OdDwgStream::cast(filer).get();
    if (stream == nullptr)
      throw OdError(eNotThatKindOfClass);
    stream->writeBits(impl->m_trailingBits);
  }
}

OdResult OdDbSpatialIndex::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbIndex::readDwgFields(filer); result != eOk)
    return result;
  OdDbSpatialIndexImpl* impl = indexImpl(m_pImpl);
  for (double& value : impl->m_reals)
    value = filer->readDouble();
  const OdUInt32 size = filer->checkedCount(filer->readInt32(), 8);
  impl->m_binaryData.resize(size);
  if (size != 0)
    filer->readBytes(impl->m_binaryData.asArrayPtr(), size);
  oddbReadIdArray(filer, impl->m_entityIds);
  // Copy, undo and other non-file filers stop here, with the object alive and its data replaced.
  if (filer->filerType() != OdDb::kFileFiler)
    return eOk;
  OdDwgStream* stream = OdDwgStream::cast(filer).get();
  if (stream == nullptr)
    throw OdError(eNotThatKindOfClass);
  stream->copyRemainingBits(impl->m_trailingBits);
  // Comes after the last read, and the result tells the caller that the object is gone. The DXF
  // reader discards as well but reports eOk.
  discard(this);
  return eObjectWasErased;
}

void OdDbSpatialIndex::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbIndex::writeDxfFields(filer);
  const OdDbSpatialIndexImpl* impl = indexImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbSpatialIndex"));
  for (const double value : impl->m_reals)
    filer->writeDouble(40, value);
  // Both counts use group 90, the ids' here and the byte count further down, so only their
  // position tells them apart.
  filer->writeInt32(90, static_cast<OdInt32>(impl->m_entityIds.length()));
  for (const OdDbObjectId& id : impl->m_entityIds)
    filer->writeObjectId(330, id);
  filer->writeInt32(90, static_cast<OdInt32>(impl->m_binaryData.length()));
  filer->writeBinaryArray(310, impl->m_binaryData);
  filer->writeString(1, OdString(kEndText));
}

OdResult OdDbSpatialIndex::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbIndex::readDxfFields(filer); result != eOk)
    return result;
  // Without the marker nothing is read and the object is kept.
  if (!filer->atSubclassData(OdString(u"AcDbSpatialIndex")))
    return eOk;
  OdDbSpatialIndexImpl* impl = indexImpl(m_pImpl);
  impl->m_binaryData.clear();
  // A subclass that ends right after its marker is accepted: the reads are skipped and the object
  // is still discarded at the end.
  if (!filer->atSubclassDataEnd()) {
    for (double& value : impl->m_reals)
      value = nextValue(filer)->getDouble();
    // A zero or negative count makes the loop below run no times.
    const OdInt32 count = nextValue(filer)->getInt32();
    impl->m_entityIds.clear();
    // A count from the file reserves no more than one chunk beyond what was read.
    for (OdInt32 i = 0; i < count; ++i) {
      // With a count of 100000 and no capacity yet, the first pass asks for 65535 places; when
      // those are full, i is 65535 and the request becomes 65535 + 34465 = 100000.
      if (impl->m_entityIds.length() == impl->m_entityIds.physicalLength())
        impl->m_entityIds.setCapacity(impl->m_entityIds.length() +
                                      std::min<OdUInt32>(kReserveChunk, OdUInt32(count - i)));
      impl->m_entityIds.append(nextValue(filer)->getObjectId(database()));
    }
    // The binary section may be missing altogether; the ids can be the last data of the subclass.
    if (!filer->atSubclassDataEnd()) {
      // The size is only a hint for the reservation. The loop appends chunks until the end text or
      // the end of the subclass and never compares their total with it. A negative size is raised
      // to 0 before the conversion, which would otherwise turn it into a huge unsigned number.
      const OdInt32 size = nextValue(filer)->getInt32();
      impl->m_binaryData.setCapacity(
          std::min<OdUInt32>(kReserveChunk, OdUInt32(std::max(size, 0))));
      while (!filer->atSubclassDataEnd()) {
        const int code = filer->nextItem();
        if (code == 310) {
          OdBinaryData chunk;
          filer->readBinaryChunk(chunk);
          impl->m_binaryData.append(chunk);
        } else if (code == 1 && filer->readStringValue() == OdString(kEndText)) {
          break;
        } else {
          // Leaves before discard, so after a bad sequence the object stays in its dictionary.
          return eBadDxfSequence;
        }
      }
    }
  }
  discard(this);
  return eOk;
}
