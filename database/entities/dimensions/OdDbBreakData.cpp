/*
 * Files dimension break data in DWG and DXF: a record holding one dimension id and a list of break
 * point references, which are written inline after the record's own fields. The record creates
 * each reference while reading and passes it the same filer, so a reference must consume just what
 * it wrote for the next one to start in the right place. DWG data carries no field tags, so the
 * read and write methods must keep the same order, while DXF goes by group codes. A reference with
 * an empty id path is filed in a shorter form in both formats.
 */
#include "database/entities/dimensions/OdDbBreakData.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

class OdDbBreakPointRefImpl : public OdDbObjectImpl {
public:
  OdInt16 m_kind = 0;
  OdGePoint3d m_first;
  OdGePoint3d m_second;
  OdInt32 m_index = 0;
  // The path decides whether the sub-entity fields and the names below are filed at all: with no
  // ids here, neither format writes them.
  OdArray<OdDbObjectId> m_pathIds;
  OdInt32 m_subentType = 0;
  OdInt32 m_subentIndex = 0;
  OdArray<OdString> m_pathNames;
};

class OdDbBreakDataImpl : public OdDbObjectImpl {
public:
  OdDbObjectId m_dimensionId;
  // Held as objects, not as ids, because their contents are filed inside this record. Their order
  // here is their order in the file.
  OdArray<OdDbBreakPointRefPtr> m_references;
};

// The cast is unchecked, so the object must be a break point reference backed by this
// implementation class. A const object still yields a mutable implementation; the write methods
// take it as const.
OdDbBreakPointRefImpl* refImpl(const OdDbObject* object) {
  return static_cast<OdDbBreakPointRefImpl*>(OdDbObjectImpl::getImpl(object));
}

OdDbBreakDataImpl* dataImpl(const OdDbObject* object) {
  return static_cast<OdDbBreakDataImpl*>(OdDbObjectImpl::getImpl(object));
}

// A new reference through the registered class.
OdDbBreakPointRefPtr newReference() {
  OdRxClass* descriptor = OdDbBreakPointRef::classDescriptor();
  // Both failures here are thrown, not returned, so they pass through the record's read methods as
  // an OdError instead of a result code.
  if (!descriptor)
    throw OdError(eNotInitializedYet);
  const OdDbBreakPointRefPtr reference = OdDbBreakPointRef::cast(descriptor->createInstance());
  if (reference.isNull())
    throw OdError(eNotThatKindOfClass);
  return reference;
}

// The markers open the DXF sections on writing and are looked for on reading, so both directions
// share these constants.
const OdChar kDataMarker[] = u"AcDbBreakData";
const OdChar kRefMarker[] = u"AcDbBreakPointRef";

} // namespace

OD_RX_DEFINE_CLASS(OdDbBreakPointRef, OdDbObject, &OdDbBreakPointRef::pseudoConstructor,
                   .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 0x400,
                   .dxfName = u"BREAKPOINTREF", .appName = u"ObjectDBX Classes",
                   .customFlags = 0x80, .className = u"AcDbBreakPointRef")
void OdDbBreakPointRef::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbBreakPointRef, OdDbBreakPointRefImpl)

OD_RX_DEFINE_CLASS(OdDbBreakData, OdDbObject, &OdDbBreakData::pseudoConstructor, .dwgVersion = 26,
                   .maintVersion = 0, .proxyFlags = 0x400, .dxfName = u"BREAKDATA",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80,
                   .className = u"AcDbBreakData")
void OdDbBreakData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbBreakData, OdDbBreakDataImpl)

// --- Break point reference ---------------------------------------------------------------------

OdResult OdDbBreakPointRef::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBreakPointRefImpl* impl = refImpl(this);
  impl->m_kind = filer->readInt16();
  // The value is dropped but has to be read, or the index after it would be taken from the wrong
  // place. The writer puts a 0 here.
  filer->readInt16();
  impl->m_index = filer->readInt32();
  impl->m_first = filer->readPoint3d();
  impl->m_second = filer->readPoint3d();
  // Both lists are filled by appending, so they are emptied first; otherwise a second read into
  // the same object would add to the old path.
  impl->m_pathIds.clear();
  impl->m_pathNames.clear();
  const OdUInt32 ids =
      filer->checkedCount(filer->readInt32(), 1, OdDbDwgFiler::RecordPart::kReferences);
  for (OdUInt32 i = 0; i < ids; ++i)
    impl->m_pathIds.append(filer->readHardPointerId());
  // The writer also stops here for an empty path. Reading on would take the start of the next
  // reference as this one's sub-entity type.
  if (ids == 0)
    return eOk;
  impl->m_subentType = filer->readInt32();
  impl->m_subentIndex = filer->readInt32();
  const OdUInt32 names = filer->checkedCount(filer->readInt32(), 2);
  for (OdUInt32 i = 0; i < names; ++i)
    impl->m_pathNames.append(filer->readString());
  return eOk;
}

void OdDbBreakPointRef::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbBreakPointRefImpl* impl = refImpl(this);
  filer->writeInt16(impl->m_kind);
  filer->writeInt16(0);
  filer->writeInt32(impl->m_index);
  filer->writePoint3d(impl->m_first);
  filer->writePoint3d(impl->m_second);
  filer->writeInt32(OdInt32(impl->m_pathIds.length()));
  for (const OdDbObjectId& id : impl->m_pathIds)
    filer->writeHardPointerId(id);
  // With no ids the record ends at the count 0. With two ids and one name it goes on as 2, the two
  // ids, the sub-entity type and index, 1, and the name.
  if (impl->m_pathIds.isEmpty())
    return;
  filer->writeInt32(impl->m_subentType);
  filer->writeInt32(impl->m_subentIndex);
  filer->writeInt32(OdInt32(impl->m_pathNames.length()));
  for (const OdString& name : impl->m_pathNames)
    filer->writeString(name);
}

OdResult OdDbBreakPointRef::readDxfFields(OdDbDxfFiler* filer) {
  OdDbObject::readDxfFields(filer);
  // OdDbBreakData relies on this failure to find the end of its list. The check comes before the
  // lists are cleared, so an existing path survives it.
  if (!filer->atSubclassData(OdString(kRefMarker)))
    return eBadDxfSequence;
  OdDbBreakPointRefImpl* impl = refImpl(this);
  impl->m_pathIds.clear();
  impl->m_pathNames.clear();
  // Groups may come in any order. A repeated 331 or 301 adds an entry to its list, while a repeat
  // of another handled code overwrites the value; DXF files no counts for the two lists.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 71:
      impl->m_kind = filer->readInt16();
      break;
    case 91:
      impl->m_index = filer->readInt32();
      break;
    case 10:
      filer->readPoint3d(impl->m_first);
      break;
    case 11:
      filer->readPoint3d(impl->m_second);
      break;
    case 331:
      impl->m_pathIds.append(filer->readObjectId());
      break;
    case 73:
      impl->m_subentType = filer->readInt16();
      break;
    case 92:
      impl->m_subentIndex = filer->readInt32();
      break;
    case 301: {
      OdString name;
      filer->readString(name);
      impl->m_pathNames.append(name);
      break;
    }
    // Other groups are passed over, among them the 72 that writeDxfFields always sets to 0.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBreakPointRef::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbBreakPointRefImpl* impl = refImpl(this);
  filer->writeSubclassMarker(OdString(kRefMarker));
  filer->writeInt16(71, impl->m_kind);
  filer->writeInt16(72, 0);
  filer->writeInt32(91, impl->m_index);
  filer->writePoint3d(10, impl->m_first);
  filer->writePoint3d(11, impl->m_second);
  for (const OdDbObjectId& id : impl->m_pathIds)
    filer->writeObjectId(331, id);
  if (impl->m_pathIds.isEmpty())
    return;
  filer->writeInt16(73, OdInt16(impl->m_subentType));
  filer->writeInt32(92, impl->m_subentIndex);
  for (const OdString& name : impl->m_pathNames)
    filer->writeString(301, name);
}

// --- Break data --------------------------------------------------------------------------------

OdResult OdDbBreakData::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBreakDataImpl* impl = dataImpl(this);
  impl->m_references.clear();
  filer->readInt16();
  impl->m_dimensionId = filer->readHardPointerId();
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 10);
  for (OdUInt32 i = 0; i < count; ++i) {
    // A reference joins the list only after it has been read in full. If the third of five fails,
    // the first two stay and its result is returned.
    const OdDbBreakPointRefPtr reference = newReference();
    const OdResult read = reference->readDwgFields(filer);
    if (read != eOk)
      return read;
    impl->m_references.append(reference);
  }
  return eOk;
}

void OdDbBreakData::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbBreakDataImpl* impl = dataImpl(this);
  filer->writeInt16(0);
  filer->writeHardPointerId(impl->m_dimensionId);
  filer->writeInt32(OdInt32(impl->m_references.length()));
  for (const OdDbBreakPointRefPtr& reference : impl->m_references)
    reference->writeDwgFields(filer);
}

OdResult OdDbBreakData::readDxfFields(OdDbDxfFiler* filer) {
  OdDbObject::readDxfFields(filer);
  // Unlike a reference, the record treats a missing marker as success.
  if (!filer->atSubclassData(OdString(kDataMarker)))
    return eOk;
  OdDbBreakDataImpl* impl = dataImpl(this);
  impl->m_references.clear();
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    if (code == 70) {
      filer->readInt16();
    } else if (code == 330) {
      impl->m_dimensionId = filer->readObjectId();
    } else if (code == 90) {
      // The count is not trusted: the references end at the first section without its marker.
      const OdInt32 count = filer->readInt32();
      // With a count of 3 but only two marked sections, the third reference fails to read and is
      // dropped, the two before it are kept, and the result is still eOk.
      for (OdInt32 i = 0; i < count && !filer->atEndOfObject(); ++i) {
        const OdDbBreakPointRefPtr reference = newReference();
        if (reference->readDxfFields(filer) != eOk)
          break;
        impl->m_references.append(reference);
      }
      // Reading ends with the references, so the dimension id has to come before group 90, as
      // writeDxfFields places it.
      return eOk;
    }
  }
  return eOk;
}

void OdDbBreakData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbBreakDataImpl* impl = dataImpl(this);
  filer->writeSubclassMarker(OdString(kDataMarker));
  filer->writeInt16(70, 0);
  filer->writeObjectId(330, impl->m_dimensionId);
  filer->writeInt32(90, OdInt32(impl->m_references.length()));
  for (const OdDbBreakPointRefPtr& reference : impl->m_references)
    reference->writeDxfFields(filer);
}
