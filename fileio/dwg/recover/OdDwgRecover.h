#pragma once
// OdDwgRecover: reads a damaged DWG file of release R13 to 2000 (version codes 17 to 23) in
// recover mode. startDbLoading only prepares; endDbLoading runs the whole recover: the file
// structure (each section looked for through the file header, the second file header and its
// start sentinel), the object map (read as far as it goes, or rebuilt from the object records),
// the root tables and the standard dictionaries, the standard records, then either the entities
// nobody asked for and the layouts (when there were findings) or the VX table (when there were
// none), and the totals. Objects are read when first opened, through OdObjRecoverResolver, and
// damaged ones are kept, replaced or dropped by their class.

#include "fileio/dwg/OdDwgInController.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/recover/OdDbRecover.h"

#include <cstddef>

class OdDbDictionary;
class OdDbObject;
class OdDwgFileStream;
class OdRxClass;

// The records collected for one root table: the entry of the first object found whose class is
// the table's class, and the ids of the records that belong to the table.
struct RootTableSlot {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t noted = kNone;
  OdArray<OdDbObjectId> records;
};

class OdDwgRecover : public OdDwgInController, public OdDbRecover {
  OD_RX_DECLARE_CLASS(OdDwgRecover);

public:
  // The ten root tables, in the order of the R12 tables: block, layer, text style, linetype,
  // view, UCS, viewport, registered application, dimension style, VX.
  static constexpr int kRootTableCount = 10;

  OdDwgRecover();
  ~OdDwgRecover() override;

  // Reads the object of the entry with that index (not a file offset). OdError 28 for an index
  // beyond the entries; a record that lies at or past the object map is the finding 762 and
  // OdError 169. Every other failure is a finding: the object is then kept as far as it was
  // read, replaced by an erased text (proxy entities, regions, multilines, OLE frames) or dropped
  // (proxy objects, xrecords, spatial and layer indexes). The result is null when nothing is left.
  void loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 entry) override;
  // Wraps the stream in a CRC stream, attaches to the database and starts the recover; nothing is
  // read here.
  void startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter = nullptr) override;
  // The recover sequence. An OdError that leaves it is preceded by the totals and 730 "Recovery
  // failed.".
  void endDbLoading() override;
  bool supportsPartialLoading() const override { return false; }
  bool isRecovering() const override { return true; }
  // Each object read is converted at once (loadObjectAt).
  bool convertsObjectsAsRead() const override { return true; }
  // OdError 20 for null.
  void setAuditInfo(OdAuditInfo* auditInfo) override;

  // The steps of the file structure.
  void recoverFileStructure();
  void recoverSecondHeader(OdUInt64 address);
  void readSecondHeader(OdUInt64 address);
  void readSecondHeaderLocators(OdDwgFileStream* stream);
  void recoverClasses();
  // A class the database's class list lacks is the finding 758 and is added.
  void ensureClass(OdRxClass* objectClass);
  // The object map.
  void recoverObjectMap();
  // After the map's pages were read with their CRCs: when entries name records of other handles
  // or offsets past the objects, those entries and the entries that lead to no whole record are
  // marked as errors and their stubs emptied, for the rebuild to find the records; answers
  // whether the map was so damaged.
  bool dropEntriesOfOtherRecords();
  void rebuildObjectMap();
  void resolveEntryClasses();
  void noteRootTable(std::size_t entry);
  // Root tables and dictionaries.
  void recoverRootTables(int first, int last);
  void collectRecords(const OdRxClass* recordClass, OdArray<OdDbObjectId>& ids) const;
  OdDbObjectId createRootObject(const OdDbObjectId& id, OdRxClass* objectClass);
  // A root id (a table, the named-objects dictionary, a standard dictionary) that names an object
  // of another class is the finding "<root>: <object>" and is forgotten; the object stays.
  void forgetRootOfOtherClass(OdDbObjectId& field, const OdRxClass* rootClass,
                              const OdString& root);
  OdSmartPtr<OdDbObject> createObjectOfClass(OdRxClass* objectClass);
  void ensureDictionaryEntry(OdDbDictionary* parent, OdDbObjectId& field, OdRxClass* entryClass,
                             const OdChar* entryName);
  // Opens the queued ids one by one until the queue is empty.
  void loadPendingObjects();
  void recoverDictionaries();
  // Standard records, entities and layouts.
  void checkRecordClasses(int row);
  void recoverStandardRecords();
  void loadRemainingEntities();
  void repairLayouts();
  // Every missing reference whose object did not turn up is flagged erased.
  void flagMissingReferences();
  // R14 and older with PLINETYPE 2: the simple and fit-curve 2D polylines become lightweight
  // ones, as a normal read makes them.
  void convertOldPolylines();

  // The id of a handle referred to but not found (see OdObjectDwgRecoverStream); null when the
  // map was read, not rebuilt, or the handle is not below the handle seed.
  OdDbObjectId missingReference(const OdDbHandle& handle);

  bool objectMapRebuilt() const { return m_objectMapRebuilt; }
  const RootTableSlot& rootTableSlot(int row) const { return m_rootSlots[row]; }
  const Locator& secondHeaderLocator(SectionNumber which) const { return m_secondHeader[which]; }

private:
  // The entry of a new object-map entry, with a resolver in its stub.
  void addEntry(const OdDbObjectId& id, OdUInt64 offset);
  // Releases what the stub holds in place of its object.
  static void releaseStubObject(const OdDbObjectId& id);
  // MS of an object record of these releases: one or two words of 15 bits, bit 15 set when
  // another follows.
  static OdUInt32 readRecordSize(OdStreamBuf* stream);
  // The end of the objects: the object map's address in use, else the stream's length.
  OdUInt64 objectsEnd() const;
  void readObjectRecord(OdSmartPtr<OdDbObject>& result, ObjectMapEntry& entry, OdBinaryData& data);
  void fileSymbolTableRecord(OdDbObject* record);
  void recoverHeaderVariables();
  void recoverTemplate();
  void recoverSectionFive();
  // Seeks to the first place of the section that works: the file header's address, the second
  // header's, then the offset of its 16-byte start sentinel. None: the finding 783 and OdError
  // 170.
  void seekToSectionPlaces(SectionNumber number, const OdUInt8* sentinel, const OdString& name);
  void readFileHeaderFields();
  void readFileLocators();
  OdUInt64 recoverObjFreeSpace();
  // A class record as far as it was read.
  struct ClassRecord {
    OdString appName;
    OdString className;
    OdString dxfName;
    OdUInt16 proxyFlags = 0;
  };
  // Reads and adds the records of the classes section at the stream position; `current` holds
  // the record being read when an error leaves.
  void readClassRecords(ClassRecord& current);

  OdSmartPtr<OdStreamWithCrc16> m_pCrc;
  RootTableSlot m_rootSlots[kRootTableCount];
  Locator m_secondHeader[kSectionCount];
  // The object map's address in use: the file header's, else the second header's; 0 once the map
  // was rebuilt without one.
  OdUInt64 m_objectMapAddress = 0;
  OdUInt64 m_objectMapSize = 0;
  bool m_objectMapRebuilt = false;
  OdArray<OdDbObjectId> m_missingReferences;
  OdArray<OdDbObjectId> m_paperSpaceBlocks;
  bool m_rebuildingRoots = false;
};
using OdDwgRecoverPtr = OdSmartPtr<OdDwgRecover>;
