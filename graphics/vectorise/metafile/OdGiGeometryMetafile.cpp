/*
 * Keeps recorded drawing steps as a linked list and plays them back in order. Records and
 * metafiles take their storage from one shared chunk allocator. Each metafile allocated here holds
 * a reference to it, so records must be deleted before the last holder goes.
 */
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"

#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdGiGeometryMetafile, OdRxObject, OdGiGeometryMetafile::pseudoConstructor)

namespace {

constexpr int kRecordsAllocator = 1;

} // namespace

void* CBaseRecord::allocBlock(std::size_t size) {
  OdGiChunkAllocator* allocator = odgiChunkAllocator(kRecordsAllocator);
  if (!allocator)
    throw OdError(eNotInitializedYet);
  return allocator->alloc(size);
}

void CBaseRecord::releaseBlock(void* block) {
  if (!block)
    return;
  if (OdGiChunkAllocator* allocator = odgiChunkAllocator(kRecordsAllocator))
    allocator->release(block);
}

void* CBaseRecord::operator new(std::size_t size) {
  return allocBlock(size);
}

void CBaseRecord::operator delete(void* block) {
  releaseBlock(block);
}

OdGiGeometryMetafile::OdGiGeometryMetafile() = default;

OdGiGeometryMetafile::~OdGiGeometryMetafile() {
  clear();
}

// The reference is taken first because it creates the allocator if none exists; a failed
// allocation gives it back.
void* OdGiGeometryMetafile::operator new(std::size_t size) {
  OdGiChunkAllocator* allocator = odgiReferenceChunkAllocator(kRecordsAllocator, true);
  try {
    return allocator->alloc(size);
  } catch (...) {
    odgiReferenceChunkAllocator(kRecordsAllocator, false);
    throw;
  }
}

void OdGiGeometryMetafile::operator delete(void* block) {
  if (!block)
    return;
  // The block goes back before the reference, since dropping the last reference deletes the
  // allocator. The destructor has already released the records by then.
  CBaseRecord::releaseBlock(block);
  odgiReferenceChunkAllocator(kRecordsAllocator, false);
}

OdRxObjectPtr OdGiGeometryMetafile::pseudoConstructor() {
  return OdRxObjectImpl<OdGiGeometryMetafile>::createObject();
}

void OdGiGeometryMetafile::play(OdGiConveyorGeometry& geometry,
                                OdGiConveyorContext* context) const {
  const Record* record = m_pFirst;
  while (record) {
    const Record* next = record->tail();
    // Fetched while this one plays.
    __builtin_prefetch(next);
    record->play(geometry, context);
    record = next;
  }
}

bool OdGiGeometryMetafile::playLeadingState(OdGiConveyorGeometry& geometry,
                                            OdGiConveyorContext* context) const {
  for (const Record* record = m_pFirst; record; record = record->tail()) {
    // Stops before the first drawing record without playing it; an empty list gives false.
    if (record->drawsGeometry())
      return true;
    record->play(geometry, context);
  }
  return false;
}

void OdGiGeometryMetafile::clear() {
  // The list is detached first, so the metafile already reads as empty while its records are
  // deleted.
  Record* record = m_pFirst;
  m_pFirst = nullptr;
  while (record) {
    // The link lives inside the record, so it is read before the delete.
    Record* next = record->tail();
    delete record;
    record = next;
  }
}

OdGiGeometryMetafile::Record* OdGiGeometryMetafile::lastRecord() const {
  Record* record = m_pFirst;
  while (record && record->tail())
    record = record->tail();
  return record;
}
