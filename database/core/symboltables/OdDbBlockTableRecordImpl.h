#pragma once
// The data of a block table record: the symbol table record's, the entity container of its
// entities, and the block's own fields.

#include "database/core/objects/OdEntityContainer.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDbDependentFileName.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/RxClass.h"

#include <array>
#include <atomic>

class OdDbBlockTable;

// Classes a block met before, so that a check by class names (a walk of the parent chain) is
// made once per class and block, not per entity. Kept in order of arrival, the oldest replaced;
// forgotten when any class is unregistered (its address may come back as another class's);
// threads that read the block may ask and add at once.
class OdDbBlockClassMemo {
public:
  OdDbBlockClassMemo() = default;
  OdDbBlockClassMemo(const OdDbBlockClassMemo&) noexcept {}
  OdDbBlockClassMemo& operator=(const OdDbBlockClassMemo&) noexcept { return *this; }

  bool holds(const OdRxClass* objectClass) const noexcept {
    if (m_removals.load(std::memory_order_relaxed) != odrxClassRemovals())
      return false;
    for (const auto& slot : m_classes)
      if (slot.load(std::memory_order_relaxed) == objectClass)
        return true;
    return false;
  }
  void add(const OdRxClass* objectClass) noexcept {
    const OdUInt32 removals = odrxClassRemovals();
    if (m_removals.exchange(removals, std::memory_order_relaxed) != removals) {
      for (auto& slot : m_classes)
        slot.store(nullptr, std::memory_order_relaxed);
    }
    const unsigned slot = m_next.fetch_add(1, std::memory_order_relaxed) % kSlots;
    m_classes[slot].store(objectClass, std::memory_order_relaxed);
  }

private:
  static constexpr unsigned kSlots = 8;
  std::array<std::atomic<const OdRxClass*>, kSlots> m_classes{};
  std::atomic<unsigned> m_next{0};
  // odrxClassRemovals() when the classes were kept.
  std::atomic<OdUInt32> m_removals{0};
};

class OdDbBlockTableRecordImpl : public OdDbSymbolTableRecordImpl, public OdEntityContainer {
public:
  // The flag byte's bits of a block record.
  enum BlockFlags : OdUInt8 {
    kAnonymous = 0x01,
    kHasAttributeDefinitions = 0x02,
    kXref = 0x04,
    kOverlay = 0x08,
    kReferenced = 0x40,
  };
  // Bits of m_stateFlags.
  enum StateFlags : OdUInt16 {
    kXrefLoadFailed = 0x001,
    kXrefUnloaded = 0x002,
    kXrefNotFound = 0x004,
    kNameNeedsNumber = 0x008, // the full name still needs the table position
    kReferencesChanged = 0x010,
    kDrawing = 0x020,          // recursion guard of drawing
    kComputingExtents = 0x040, // recursion guard of the extents
    kEntitiesChanged = 0x100,
  };

  OdDbBlockTableRecordImpl() : OdEntityContainer(16) {}
  // The loaded xref drawing goes first.
  ~OdDbBlockTableRecordImpl() override;

  static OdDbBlockTableRecordImpl* getImpl(const OdDbObject* record) {
    return static_cast<OdDbBlockTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
  }

  // --- object and record slots ---
  OdEntityContainer* entityContainer() override { return this; }
  const OdString& storedName() const override { return m_fullName; }
  // Stores the name as full and base name, unchecked.
  void setNameRaw(const OdString& name) override;
  // The checked renaming of a block (see OdDbBlockTableRecord::setName).
  void setName(const OdString& name) override;
  // A space block's old-release name ("*PAPER_SPACE" and its number) renames the base name to
  // the space prefix, which keeps the number; other names go through setName.
  void setOldReleaseName(OdDbSymbolTableRecord* record, const OdString& name) override;
  // Split into base and full name, so that "*Paper_Space" and its number come back apart.
  void restoreLongName(const OdString& name) override;
  // The block's name rules: anonymous "*" names are checked by setName.
  void validateName(const OdString& name) const override;
  // A block record has no xref dependency to audit.
  void auditXrefDependency(OdDbSymbolTableRecord*, OdAuditInfo*) override {}
  // The base's name audit, then star names other than the two spaces cut to "*" and a letter.
  void auditName(OdDbSymbolTableRecord* record, OdAuditInfo* auditInfo) override;

  // Before a save to older releases: R12 DXF drops the two spaces' records; R13 to R2004 keep
  // the scaling and explodable settings in an xrecord and the insertion units in "ACAD" data;
  // an unloaded xref is marked for R14 and older; the entities convert themselves.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // After a load: old space names, the round-trip data taken back, the entities converted
  // (not while a file loader is attached or threads load: each entity converts itself when it
  // is read).
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The entity chain of an R13 to 2000 file stays pending until the load completes; its first
  // entity is reported to the filer as a soft-ownership reference, so that a complete load
  // reaches it.
  void resolvePendingChain(OdDbFiler* filer) override;

  // An xref keeps its name (an overlay renamed only in modes 4 and 1); star names take "|REF"
  // in mode 3 of an xref resolve; other names are renamed as records are, an overlay's in mode 4.
  // The full name becomes the new base name.
  bool renameForBind(OdInt32 cloneContext, OdInt32 duplicateRecordPolicy, const OdString& baseName,
                     OdInt32 number, const OdString& prefix) override;
  // The record's step, then a brought-in xref or overlay is listed as nested in the xref block.
  void afterXrefClone(OdDbIdPair& idPair, OdDbSymbolTable* ownerTable, OdDbIdMapping& idMap,
                      OdDbSymbolTableRecord* record) override;

  // --- container slots ---
  OdDbObjectImpl* ownerImpl() const override { return const_cast<OdDbBlockTableRecordImpl*>(this); }
  // Every entity but block begin and end, SEQEND, vertices, face records and attributes.
  bool isAllowedEntityClass(const OdRxClass* entityClass) const override;
  // The block begin id counts as the null id.
  OdDbObjectId nextEntityId(const OdDbObjectId& id) override;
  OdDbObjectId adoptEntity(OdDbObject* entity) override;

  // --- names ---
  // Splits the name into base and full name for the file version.
  void setNameParts(const OdString& name, OdDb::DwgVersion version);
  // Recomputes an anonymous block's full name from its table position (`index` -1: looked up).
  void updateIndexedName(const OdDbBlockTable* table, OdInt32 index);
  void composeIndexedName(const OdDbBlockTable* table, OdInt32 index);
  const OdString& baseName() const noexcept { return m_name; }
  // The end of a load of a file up to 2000: the block begin is owned by this record again, and a
  // star name the block begin kept from the file names the record (a record without a star name
  // takes it through setNameParts with the file version, unless it is a dynamic block that took
  // its true name back; another one as its full name). A block begin of another class is
  // OdError_NotThatKindOfClass, or, while recovering, left to the audit.
  void completeBlockBegin(OdDb::DwgVersion version);
  // Whether the name is the true name that a dynamic block saved for an older release as an
  // anonymous block took back from its extended data on loading; the star name the file's block
  // begin carries only stood in for it.
  bool hasTrueDynamicBlockName() const;

  // An anonymous block made for an annotative one answers as that block (the handle of its
  // "AcDbBlockRepBTag" data); else the annotative extended data of this block.
  bool isAnnotative() const;
  // True without references; else whether the first reference carries decomposition data.
  bool firstReferenceHasDecomposition() const;

  bool isAnonymous() const noexcept { return (m_flags & kAnonymous) != 0; }
  bool isXref() const noexcept { return (m_flags & (kXref | kOverlay)) != 0; }

  OdUInt16 m_stateFlags = kNameNeedsNumber;
  OdDbObjectId m_layoutId;
  OdGePoint3d m_origin;
  OdString m_comments;
  OdString m_fullName;
  OdBinaryData m_previewData;
  OdArray<OdDbObjectId> m_blockReferenceIds;
  OdDbObjectId m_blockBeginId;
  OdDbObjectId m_blockEndId;
  OdDbDependentFileName m_xrefPath{u"Acad:XRef"};
  OdArray<OdDbObjectId> m_nestedXrefIds;
  // How many bound xrefs nest this xref block (1 when a binding made it).
  OdInt32 m_xrefNestingCount = 0;
  // The drawing loaded for an external reference (an OdDbDatabase), counted.
  OdRxObjectPtr m_pXrefDatabase;
  OdInt16 m_insertUnits = 0;
  OdUInt8 m_blockScaling = 0;
  bool m_explodable = true;
  // Entity classes found allowed, and classes found not to be attribute definitions.
  mutable OdDbBlockClassMemo m_allowedClasses;
  OdDbBlockClassMemo m_plainClasses;
};
