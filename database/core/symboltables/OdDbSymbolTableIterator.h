#pragma once
// Iterators over the entries of a symbol table, in the order of adding. An iterator refers to the
// table's entries themselves (later adds are seen) and holds no reference on the table, which
// must stay in memory while the iterator is used.

#include "database/core/OdDbObjectId.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/RxObject.h"

class OdDbSymbolTableRecord;

// A position in a list of entries, a direction and the skipping of erased entries.
class OdBaseIteratorImpl {
public:
  explicit OdBaseIteratorImpl(const OdSymbolTableItemArray* items) noexcept : m_pItems(items) {}
  virtual ~OdBaseIteratorImpl() = default;
  OdBaseIteratorImpl(const OdBaseIteratorImpl&) = delete;
  OdBaseIteratorImpl& operator=(const OdBaseIteratorImpl&) = delete;

  // At the first entry moving forward, or at the last moving backward; erased entries skipped
  // with `skipErased`.
  void start(bool atBeginning, bool skipErased);
  // The position is outside the entries.
  bool done() const;
  // The entry's id; OdError_InvalidIndex when done.
  OdDbObjectId id() const;
  // One entry towards the end (`forward`) or the beginning, erased entries skipped with
  // `skipErased` (which replaces the stored flag). From outside the entries: towards them, the
  // first entry met from that end; away from them nothing changes. Whether the iterator stands on
  // an entry.
  bool step(bool forward, bool skipErased);
  // The first position holding the id: true and there, or false and unchanged.
  bool seek(const OdDbObjectId& id);

protected:
  bool inside(OdInt32 position) const;
  // Moves in `direction` past erased entries while skipping is on; an entry not loaded yet is
  // opened once so that its erased state is known.
  void skipErased(OdInt32 direction);

  const OdSymbolTableItemArray* m_pItems;
  OdInt32 m_nIndex = 0;
  OdInt32 m_nDirection = 1;
  bool m_bSkipErased = true;
};

class OdDbSymbolTableIteratorImpl : public OdBaseIteratorImpl {
public:
  using OdBaseIteratorImpl::OdBaseIteratorImpl;

  // The entry's record opened in the mode; null when it does not open, OdError_NotThatKindOfClass
  // for another object.
  OdSmartPtr<OdDbSymbolTableRecord> getRecord(OdDb::OpenMode mode, bool openErased) const;
};

class OdDbSymbolTableIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbSymbolTableIterator);

public:
  virtual void start(bool atBeginning = true, bool skipErased = true);
  virtual bool done() const;
  virtual OdDbObjectId getRecordId() const;
  virtual OdSmartPtr<OdDbSymbolTableRecord> getRecord(OdDb::OpenMode mode = OdDb::kForRead,
                                                      bool openErased = false) const;
  virtual bool step(bool forward = true, bool skipErased = true);
  virtual bool seek(const OdDbSymbolTableRecord* record);
  virtual bool seek(const OdDbObjectId& id);

  // A new iterator over the entries (not owned), positioned at the beginning, skipping erased
  // entries.
  static OdSmartPtr<OdDbSymbolTableIterator> create(const OdSymbolTableItemArray* items);

protected:
  explicit OdDbSymbolTableIterator(const OdSymbolTableItemArray* items) noexcept : m_impl(items) {}

private:
  OdDbSymbolTableIteratorImpl m_impl;
};
using OdDbSymbolTableIteratorPtr = OdSmartPtr<OdDbSymbolTableIterator>;

class OdDbLinetypeTableImpl;

// What the linetype table's iterator adds to the entries' walk: the table whose special ids it
// reads and where it stands.
class OdDbLinetypeTableIteratorImpl {
public:
  enum State : OdInt32 { kByBlock = 0, kByLayer = 1, kEntries = 2, kBeforeStart = 3 };

protected:
  explicit OdDbLinetypeTableIteratorImpl(const OdDbLinetypeTableImpl* table) noexcept
      : m_pTable(table) {}

  const OdDbLinetypeTableImpl* m_pTable;
  State m_state = kByBlock;
  bool m_backward = false;
};

// The linetype table's iterator: ByBlock, ByLayer, then the entries. A backward walk leaves the
// entries for ByLayer as soon as they run out, so that no position answers a missing entry.
class OdDbLinetypeTableIterator : public OdDbSymbolTableIterator,
                                  protected OdDbLinetypeTableIteratorImpl {
  OD_RX_DECLARE_CLASS(OdDbLinetypeTableIterator);

public:
  using OdDbLinetypeTableIteratorImpl::State;

  void start(bool atBeginning = true, bool skipErased = true) override;
  bool done() const override;
  OdDbObjectId getRecordId() const override;
  OdSmartPtr<OdDbSymbolTableRecord> getRecord(OdDb::OpenMode mode = OdDb::kForRead,
                                              bool openErased = false) const override;
  bool step(bool forward = true, bool skipErased = true) override;
  bool seek(const OdDbObjectId& id) override;
  using OdDbSymbolTableIterator::seek;

protected:
  explicit OdDbLinetypeTableIterator(const OdDbLinetypeTableImpl* table) noexcept;
};

// What the block table's iterator adds to the entries' walk: the table whose spaces it visits
// and where it stands.
class OdDbBlockTableIteratorImpl {
protected:
  enum State { kModelSpace = 0, kPaperSpace = 1, kItems = 2, kDone = 3 };

  explicit OdDbBlockTableIteratorImpl(const OdDbBlockTableImpl* table) noexcept : m_pTable(table) {}

  const OdDbBlockTableImpl* m_pTable;
  State m_state = kModelSpace;
};

// Iterates a block table: model space, paper space, then the entries. The two spaces are
// visited whether or not they are erased; a missing space is visited as the null id.
class OdDbBlockTableIterator : public OdDbSymbolTableIterator,
                               protected OdDbBlockTableIteratorImpl {
  OD_RX_DECLARE_CLASS(OdDbBlockTableIterator);

public:
  void start(bool atBeginning = true, bool skipErased = true) override;
  bool done() const override;
  OdDbObjectId getRecordId() const override;
  OdSmartPtr<OdDbSymbolTableRecord> getRecord(OdDb::OpenMode mode = OdDb::kForRead,
                                              bool openErased = false) const override;
  bool step(bool forward = true, bool skipErased = true) override;
  bool seek(const OdDbObjectId& id) override;
  using OdDbSymbolTableIterator::seek;

  // A new iterator over the table's data (not owned), not yet started.
  static OdSmartPtr<OdDbBlockTableIterator> create(const OdDbBlockTableImpl* table);

protected:
  explicit OdDbBlockTableIterator(const OdDbBlockTableImpl* table) noexcept;
};
using OdDbBlockTableIteratorPtr = OdSmartPtr<OdDbBlockTableIterator>;
