/*
 * Implements a filter that lists layer names and an index that maps layer names to id buffers, so
 * that a block's entities on chosen layers can be walked without visiting the others. The index's
 * newIterator checks that the index is current and the filter valid, then collects one buffer
 * iterator for each filter layer that has an entry. The walk runs through these in the filter's
 * order, not in the order of the block. Both classes keep their lists in implementation objects
 * and carry them through DWG and DXF, where reader and writer must agree on the order of fields.
 */
#include "database/services/index/OdDbLayerIndex.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/planar/OdDbIndexImpl.h"
#include "database/services/index/OdDbIdBuffer.h"
#include "platform/win32/text/WinCase.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

class OdDbLayerFilterImpl : public OdDbObjectImpl {
public:
  OdArray<OdString> m_layerNames;
};

OdDbLayerFilterImpl* filterImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLayerFilterImpl*>(impl);
}

// The count is carried along with the entry but not consulted in a walk, which relies on what the
// buffer itself holds.
struct LayerIndexEntry {
  OdString layerName;
  OdInt32 idCount = 0;
  OdDbObjectId idBufferId;
};

class OdDbLayerIndexImpl : public OdDbIndexImpl {
public:
  OdArray<LayerIndexEntry> m_entries;
};

OdDbLayerIndexImpl* indexImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLayerIndexImpl*>(impl);
}

bool sameName(const OdString& a, const OdString& b) {
  // The length -1 marks both strings as null-terminated. The function returns zero on failure,
  // which differs from CSTR_EQUAL, so a failed comparison counts as no match.
  return CompareStringW(0, NORM_IGNORECASE, a.wideChars(), -1, b.wideChars(), -1) == CSTR_EQUAL;
}

// Walks the id buffers of a filter's layers one after the other.
class OdDbLayerIndexIterator : public OdDbFilteredBlockIterator {
public:
  // Resolves all the layers up front, so entries added to the index afterwards are not seen by
  // this iterator. A layer named twice in the filter has its buffer walked twice.
  OdDbLayerIndexIterator(const OdDbLayerIndex* index, const OdDbLayerFilter* filter)
      : m_index(const_cast<OdDbLayerIndex*>(index)) {
    const OdDbLayerIndexImpl* impl = indexImpl(OdDbObjectImpl::getImpl(index));
    for (int i = 0; i < filter->layerCount(); ++i) {
      const OdString name = filter->layerAt(i);
      OdDbObjectId bufferId;
      for (const LayerIndexEntry& entry : impl->m_entries) {
        if (sameName(entry.layerName, name)) {
          bufferId = entry.idBufferId;
          // The first entry with a matching name wins; later entries for the same layer are not
          // looked at.
          break;
        }
      }
      // A layer of the drawing the index has no entry for holds nothing the index knows of.
      if (bufferId.isNull())
        continue;
      // An entry that names a buffer which cannot be opened, or an object of another class, ends
      // the construction with an error instead of being skipped.
      const OdDbIdBufferPtr buffer = OdDbIdBuffer::castChecked(bufferId.openObjectOrThrow().get());
      m_buffers.append(buffer->newIterator());
    }
    // Leaves the new iterator on its first id, so a caller can ask for id() at once.
    start();
  }

  void start() override {
    m_position = 0;
    if (m_position < m_buffers.length())
      m_buffers[m_position]->moveToStart();
    skipEmpty();
  }
  // Advances first and then returns the new current id, so the first one has to be taken from
  // id(). With buffers {1, 2}, {} and {3}, id() gives 1 after start, and next gives 2, then 3
  // after passing the empty buffer, then the null id.
  OdDbObjectId next() override {
    if (m_position >= m_buffers.length())
      return OdDbObjectId();
    m_buffers[m_position]->moveToNext();
    skipEmpty();
    return id();
  }
  OdDbObjectId id() const override {
    return m_position < m_buffers.length() ? m_buffers[m_position]->currentId() : OdDbObjectId();
  }
  // Searches the buffers in walking order and stops on the first hit, from where next carries on.
  // A miss leaves the position past the last buffer, so id() is then null.
  bool seek(OdDbObjectId id) override {
    for (m_position = 0; m_position < m_buffers.length(); ++m_position) {
      if (m_buffers[m_position]->seekToId(id))
        return true;
    }
    return false;
  }
  // The walk goes by layer alone: there is no geometry to measure a hit by, no id to turn away and
  // nothing to buffer, so these four give fixed answers.
  double hitFraction() const override { return 0.0; }
  bool acceptsId(OdDbObjectId) const override { return true; }
  bool usesBufferedIds() const override { return false; }
  void bufferId(OdDbObjectId) override {}

private:
  // Moves past done buffers; each new one starts at its beginning.
  void skipEmpty() {
    // Afterwards the position either names a buffer with a current id or equals the number of
    // buffers. id() depends on this, because currentId throws at the end of a buffer. The loop
    // handles several empty buffers in a row.
    while (m_position < m_buffers.length() && m_buffers[m_position]->isDone()) {
      if (++m_position < m_buffers.length())
        m_buffers[m_position]->moveToStart();
    }
  }

  // Keeps the index object alive for as long as the iterator; the const_cast in the constructor is
  // there because the counted pointer takes a non-const object.
  OdSmartPtr<OdDbLayerIndex> m_index;
  OdArray<OdDbIdBufferIteratorPtr> m_buffers;
  OdUInt32 m_position = 0;
};

} // namespace

OD_RX_DEFINE_CLASS(OdDbLayerFilter, OdDbFilter, &OdDbLayerFilter::pseudoConstructor,
                   .dwgVersion = 20, .proxyFlags = 0x8000, .dxfName = u"LAYER_FILTER",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80,
                   .className = u"AcDbLayerFilter")

void OdDbLayerFilter::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbLayerFilter, OdDbLayerFilterImpl)

OD_RX_DEFINE_CLASS(OdDbLayerIndex, OdDbIndex, &OdDbLayerIndex::pseudoConstructor, .dwgVersion = 20,
                   .proxyFlags = 0x8000, .dxfName = u"LAYER_INDEX", .appName = u"ObjectDBX Classes",
                   .customFlags = 0x80, .className = u"AcDbLayerIndex")

void OdDbLayerIndex::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbLayerIndex, OdDbLayerIndexImpl)

// --- filter ---

OdRxClass* OdDbLayerFilter::indexClass() const {
  return OdDbLayerIndex::classDescriptor();
}

bool OdDbLayerFilter::isValid(OdDbDatabase* database) const {
  // The filter's own database serves as the fallback, so a filter that is not in a database needs
  // one passed in.
  OdDbDatabase* db = database ? database : this->database();
  if (db == nullptr)
    return false;
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::castChecked(db->getLayerTableId().openObjectOrThrow().get());
  // One unknown name makes the whole filter invalid. A filter without names passes, and a walk
  // with it gives no ids.
  for (const OdString& name : filterImpl(requireOpenForRead())->m_layerNames) {
    if (!layers->has(name))
      return false;
  }
  return true;
}

int OdDbLayerFilter::layerCount() const {
  return static_cast<int>(filterImpl(requireOpenForRead())->m_layerNames.length());
}

OdString OdDbLayerFilter::layerAt(int index) const {
  const OdArray<OdString>& names = filterImpl(requireOpenForRead())->m_layerNames;
  // The sign is tested before the conversion to unsigned, so a negative index is refused as such.
  if (index < 0 || static_cast<OdUInt32>(index) >= names.length())
    throw OdError(eInvalidIndex);
  return names[static_cast<OdUInt32>(index)];
}

void OdDbLayerFilter::add(const OdString& layerName) {
  requireOpenForWrite();
  filterImpl(m_pImpl)->m_layerNames.append(layerName);
}

void OdDbLayerFilter::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbFilter::writeDwgFields(filer);
  const OdArray<OdString>& names = filterImpl(m_pImpl)->m_layerNames;
  filer->writeInt32(static_cast<OdInt32>(names.length()));
  for (const OdString& name : names)
    filer->writeString(name);
}

OdResult OdDbLayerFilter::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbFilter::readDwgFields(filer); result != eOk)
    return result;
  OdArray<OdString>& names = filterImpl(m_pImpl)->m_layerNames;
  // Reading replaces the names already held, so the list ends up as the data has it.
  names.clear();
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 8);
  for (OdUInt32 i = 0; i < count; ++i)
    names.append(filer->readString());
  return eOk;
}

void OdDbLayerFilter::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbFilter::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbLayerFilter"));
  for (const OdString& name : filterImpl(m_pImpl)->m_layerNames)
    filer->writeString(8, name);
}

OdResult OdDbLayerFilter::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbFilter::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbLayerFilter")))
    return eOk;
  while (!filer->atSubclassDataEnd()) {
    // Each item with code 8 adds one name in file order; other codes in the section are passed
    // over.
    if (filer->nextItem() == 8)
      filterImpl(m_pImpl)->m_layerNames.append(filer->readStringValue());
  }
  return eOk;
}

// --- index ---

OdDbFilteredBlockIteratorPtr OdDbLayerIndex::newIterator(const OdDbFilter* filter) const {
  const OdDbLayerFilterPtr layers = OdDbLayerFilter::castChecked(filter);
  // A null result tells the caller that this index cannot serve the query, which differs from an
  // iterator that finds nothing. The layer names are checked against the index's database, not the
  // filter's.
  if (!isUpToDate() || !layers->isValid(database()))
    return OdDbFilteredBlockIteratorPtr();
  return OdDbFilteredBlockIteratorPtr(
      new OdRxObjectImpl<OdDbLayerIndexIterator>(this, layers.get()), kOdRxObjAttach);
}

void OdDbLayerIndex::addEntry(const OdString& layerName, const OdDbObjectId& idBufferId,
                              OdInt32 idCount) {
  requireOpenForWrite();
  // The aggregate follows the field order of LayerIndexEntry, where the count comes before the
  // buffer id, unlike the parameters.
  indexImpl(m_pImpl)->m_entries.append(LayerIndexEntry{layerName, idCount, idBufferId});
}

int OdDbLayerIndex::entryCount() const {
  return static_cast<int>(indexImpl(requireOpenForRead())->m_entries.length());
}

void OdDbLayerIndex::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbIndex::writeDwgFields(filer);
  const OdDb::FilerType type = filer->filerType();
  // The reader makes the same test. If the two differed, one side would expect a count and entries
  // that the other had not written, and every later field would be read from the wrong place.
  if (type != OdDb::kFileFiler && type != OdDb::kIdFiler)
    return;
  const OdArray<LayerIndexEntry>& entries = indexImpl(m_pImpl)->m_entries;
  filer->writeInt32(static_cast<OdInt32>(entries.length()));
  for (const LayerIndexEntry& entry : entries) {
    filer->writeInt32(entry.idCount);
    filer->writeString(entry.layerName);
    // Written as a hard ownership reference, so a filer that collects ids learns that the buffer
    // belongs to the index.
    filer->writeHardOwnershipId(entry.idBufferId);
  }
}

OdResult OdDbLayerIndex::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbIndex::readDwgFields(filer); result != eOk)
    return result;
  OdArray<LayerIndexEntry>& entries = indexImpl(m_pImpl)->m_entries;
  // Comes before the test of the filer type, so a read through a filer that carries no entries
  // leaves the list empty.
  entries.clear();
  const OdDb::FilerType type = filer->filerType();
  if (type != OdDb::kFileFiler && type != OdDb::kIdFiler)
    return eOk;
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 40);
  for (OdUInt32 i = 0; i < count; ++i) {
    LayerIndexEntry entry;
    entry.idCount = filer->readInt32();
    entry.layerName = filer->readString();
    entry.idBufferId = filer->readHardOwnershipId();
    entries.append(entry);
  }
  return eOk;
}

void OdDbLayerIndex::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbIndex::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbLayerIndex"));
  // The count has to come last, because the reader takes code 90 as the end of an entry.
  for (const LayerIndexEntry& entry : indexImpl(m_pImpl)->m_entries) {
    filer->writeString(8, entry.layerName);
    filer->writeObjectId(360, entry.idBufferId);
    filer->writeInt32(90, entry.idCount);
  }
}

OdResult OdDbLayerIndex::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbIndex::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbLayerIndex")))
    return eOk;
  // Gathers one entry over several items. For 8 "A", 360 and 90 with the value 3, the name and the
  // buffer id wait here until the count 3 arrives and the entry is appended. A name or id with no
  // 90 after it adds nothing.
  LayerIndexEntry entry;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 8:
      entry.layerName = filer->readStringValue();
      break;
    case 360:
      entry.idBufferId = filer->readObjectId();
      break;
    case 90:
      entry.idCount = filer->readInt32();
      indexImpl(m_pImpl)->m_entries.append(entry);
      // The next entry takes nothing of this one.
      entry = decltype(entry)();
      break;
    default:
      break;
    }
  }
  return eOk;
}
