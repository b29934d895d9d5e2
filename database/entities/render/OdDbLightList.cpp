/*
 * Keeps a list of light handles and names and carries it through DWG and DXF files. The entries
 * live in the implementation object in file order, and the methods reach them through listImpl. In
 * both formats the base class data comes first, then the class version, the count and the handle
 * and name pairs, so each reader and its writer must change together. On a save to a release that
 * can't take the list, the implementation removes the object from its owner dictionary instead.
 */
#include "database/entities/render/OdDbLightList.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

constexpr const OdChar kSubclass[] = u"AcDbLightList";

class OdDbLightListImpl : public OdDbObjectImpl {
public:
  // Releases after R12 keep the list when SAVEROUNDTRIP is on, releases after 2000 always;
  // otherwise it leaves its owner dictionary so that it is not written.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override {
    const OdDbDatabase* db = database();
    const OdDbHostAppServices* host = db ? db->appServices() : nullptr;
    const int release = int(version);
    // Release 16 and below drop the list, 17 to 23 keep it only with SAVEROUNDTRIP on, and 24
    // upwards keep it. Without a database or host the setting counts as off.
    if (release > 16 && ((host && host->getSAVEROUNDTRIP()) || release > 23)) {
      OdDbObjectImpl::decomposeForSave(object, format, version);
      return;
    }
    // The owner is opened for write because removing the entry changes it, and it has to be a
    // dictionary.
    OdDbDictionaryPtr owner =
        OdDbDictionary::castChecked(ownerId().openObjectOrThrow(OdDb::kForWrite).get());
    owner->removeEntryById(object->objectId());
  }

  std::vector<OdDbLightList::Entry> m_entries;
  OdInt32 m_classVersion = 0;
};

// The unchecked cast relies on the pseudo-constructor below, which pairs OdDbLightList with this
// implementation class.
OdDbLightListImpl* listImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLightListImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbLightList, OdDbObject, &OdDbLightList::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 0, .proxyFlags = 0, .dxfName = u"LIGHTLIST",
                   .appName = u"SCENEOE", .customFlags = 128, .className = u"AcDbLightList")

void OdDbLightList::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbLightList, OdDbLightListImpl)

void OdDbLightList::registerClass() {
  rxInit();
}

void OdDbLightList::unregisterClass() {
  rxUninit();
}

OdInt32 OdDbLightList::classVersion() const {
  return listImpl(requireOpenForRead())->m_classVersion;
}

OdUInt32 OdDbLightList::numEntries() const {
  return OdUInt32(listImpl(requireOpenForRead())->m_entries.size());
}

OdDbLightList::Entry OdDbLightList::entryAt(OdUInt32 index) const {
  const OdDbLightListImpl* impl = listImpl(requireOpenForRead());
  if (index >= impl->m_entries.size())
    throw OdError(eInvalidIndex);
  // The entry is returned by value, so it does not follow later changes to the list.
  return impl->m_entries[index];
}

OdResult OdDbLightList::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbLightListImpl* impl = listImpl(m_pImpl);
  // DWG data carries no group codes; only the order of the reads ties a value to its field.
  impl->m_classVersion = filer->readInt32();
  const OdInt32 count = filer->readInt32();
  // A negative count is refused before the old entries are cleared, though the class version has
  // already been replaced.
  if (count < 0)
    return eObjectImproperlyRead;
  // Grown while reading: a damaged count fails at the end of the data, not in one allocation.
  impl->m_entries.clear();
  for (OdInt32 i = 0; i < count; ++i) {
    Entry entry;
    entry.m_handle = filer->readDbHandle();
    entry.m_name = filer->readString();
    impl->m_entries.push_back(entry);
  }
  return eOk;
}

void OdDbLightList::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbLightListImpl* impl = listImpl(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(impl->m_classVersion);
  filer->writeInt32(OdInt32(impl->m_entries.size()));
  for (const Entry& entry : impl->m_entries) {
    filer->writeDbHandle(entry.m_handle);
    filer->writeString(entry.m_name);
  }
}

OdResult OdDbLightList::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eBadDxfSequence;
  OdDbLightListImpl* impl = listImpl(m_pImpl);
  // Version and count share group code 90 and are told apart by order: the first is the version, a
  // later one the count.
  bool versionRead = false;
  bool counted = false;
  OdInt64 count = 0;
  std::size_t current = 0;
  // An entry exists once its 5 or 1 is read, so a damaged count allocates nothing.
  const auto entryForItem = [&]() -> Entry* {
    // With a count of 2, current reaches 2 after the second name, and a further 5 or 1 is refused.
    // So is an item that comes before the count.
    if (!counted || OdInt64(current) >= count)
      return nullptr;
    if (impl->m_entries.size() <= current)
      impl->m_entries.resize(current + 1);
    return &impl->m_entries[current];
  };
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      if (!versionRead) {
        impl->m_classVersion = filer->readInt32();
        versionRead = true;
        break;
      }
      count = filer->readInt32();
      if (count < 0)
        return eBadDxfSequence;
      // Another 90 after the count starts the list afresh with the new count.
      counted = true;
      current = 0;
      impl->m_entries.clear();
      break;
    case 5: {
      Entry* entry = entryForItem();
      if (!entry)
        return eBadDxfSequence;
      // A second 5 before the name overwrites the handle of the same entry.
      entry->m_handle = filer->readHandle();
      break;
    }
    case 1: {
      Entry* entry = entryForItem();
      if (!entry)
        return eBadDxfSequence;
      filer->readString(entry->m_name);
      // The name closes an entry, so the next 5 or 1 belongs to the following one. An entry
      // without a 5 keeps its default handle.
      ++current;
      break;
    }
    default:
      break;
    }
  }
  // Fewer entries than counted are accepted; the count is only an upper limit.
  return eOk;
}

void OdDbLightList::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbLightListImpl* impl = listImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  // The version must precede the count, as the reader knows them only by their order.
  filer->writeInt32(90, impl->m_classVersion);
  filer->writeInt32(90, OdInt32(impl->m_entries.size()));
  for (const Entry& entry : impl->m_entries) {
    // The handle goes before the name because the reader moves to the next entry once it has the
    // name.
    filer->writeHandle(5, entry.m_handle);
    filer->writeString(1, entry.m_name);
  }
}
