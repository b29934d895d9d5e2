#pragma once
// OdGiGeometryMetafile: what a drawable emitted into a conveyor, kept as a singly linked list of
// records (each one primitive or one change of traits, with private copies of all its data) and
// played back into any conveyor geometry as often as needed. The graphics cache fills one through
// the metafiler and plays it when the view is drawn again.
//
// The metafile and every record live in the chunk allocator of index 1: a metafile holds a
// reference to that allocator from its creation to its deletion, so its records always have
// somewhere to live.

#include "runtime/objects/RxObject.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

class OdGiConveyorContext;
class OdGiConveyorGeometry;

class OdGiGeometryMetafile : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiGeometryMetafile);

public:
  class Record {
  public:
    Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    virtual ~Record() = default;

    // Draws the record into the geometry; trait records set traits through the context and do
    // nothing without one.
    virtual void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const = 0;
    // False for records that only set traits or state for the records after them.
    virtual bool drawsGeometry() const { return true; }

    Record* tail() const { return m_pTail; }
    void setTail(Record* tail) { m_pTail = tail; }

  private:
    Record* m_pTail = nullptr;
  };

  OdGiGeometryMetafile();
  ~OdGiGeometryMetafile() override;
  OdGiGeometryMetafile(const OdGiGeometryMetafile&) = delete;
  OdGiGeometryMetafile& operator=(const OdGiGeometryMetafile&) = delete;

  // A new empty metafile, reference count 1.
  static OdRxObjectPtr pseudoConstructor();

  // Storage in the chunk allocator of index 1, holding one reference to it.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  // Plays every record, first to last (the next one is read before the current one plays).
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const;
  // Plays the records before the first that draws geometry: the traits and state it is drawn
  // with. Whether there is such a record.
  bool playLeadingState(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const;
  // Deletes every record.
  void clear();
  bool isEmpty() const { return m_pFirst == nullptr; }
  Record* firstRecord() const { return m_pFirst; }
  void setFirstRecord(Record* record) { m_pFirst = record; }
  // The last record, null when empty.
  Record* lastRecord() const;

private:
  Record* m_pFirst = nullptr;
};
using OdGiGeometryMetafilePtr = OdSmartPtr<OdGiGeometryMetafile>;

// The base of every record the metafiler makes: its storage is a block of the chunk allocator of
// index 1, released when the record is deleted.
class CBaseRecord : public OdGiGeometryMetafile::Record {
public:
  static void* operator new(std::size_t size);
  // Construction in a block from allocBlock (records with inline arrays).
  static void* operator new(std::size_t, void* block) noexcept { return block; }
  static void operator delete(void* block);
  static void operator delete(void* block, void*) { releaseBlock(block); }

  // A block of the records' allocator, 8-byte aligned; OdError 254 while no metafile or
  // metafiler holds that allocator.
  static void* allocBlock(std::size_t size);
  static void releaseBlock(void* block);
};

// Copies an array into a block of the records' allocator; null for no elements or no source.
template <class T>
T* odgiCopyToBlock(const T* source, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (!source || count == 0)
    return nullptr;
  void* block = CBaseRecord::allocBlock(sizeof(T) * count);
  std::memcpy(block, source, sizeof(T) * count);
  return static_cast<T*>(block);
}
