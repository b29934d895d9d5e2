#pragma once
// The loader of DWG files of the R12 family (AC1001 to AC1009): a fixed header, ten tables of
// fixed-size records and sections of variable-length entity records, read with the flat filer
// into a database of the current release. OdDwgR12FileLoader reads the structure; the readers of
// the individual entity types and of each table's own record fields plug into a table of their own
// (oddwgSetR12EntityReader, oddwgSetR12RecordReader). An entity record whose type has no reader
// is passed over by its length, its CRC still checked; a table record without a reader gets its
// common fields only. OdDwgR12Loader is the loader the input dispatch creates by class name.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdResBuf.h"
#include "fileio/dwg/OdDwgFileController.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

#include <utility>
#include <vector>

class OdDbEntity;
class OdDbHandle;
class OdDbObject;
class OdDbSymbolTable;
class OdDbSymbolTableRecord;
class OdDwgR12FileLoader;
class OdR12DwgFiler;
class OdStreamWithCrc16;

// The state of an R12 file that its loader (and writer) keep. Tables are numbered as the file
// numbers them: 1 block, 2 linetype, 3 layer, 4 text style, 5 view, 6 UCS, 7 viewport,
// 8 registered application, 9 dimension style, 10 viewport entity header (VX).
struct DwgR12FileInfo {
  static constexpr int kTableCount = 10;
  // The table numbers of the R12 format.
  enum TableNumber : int {
    kBlockTable = 1,
    kLinetypeTable = 2,
    kLayerTable = 3,
    kTextStyleTable = 4,
    kAppTable = 8,
    kDimStyleTable = 9,
    kVXTable = 10,
  };
  // Entity type codes the loader itself treats.
  enum EntityType : OdUInt8 {
    kBlockBegin = 12,
    kBlockEnd = 13,
    kInsert = 14,
    kAttributeDefinition = 15,
    kAttribute = 16,
    kSequenceEnd = 17,
    kJump = 18,
    kPolyline = 19,
    kVertex = 20,
    kViewport = 24,
  };
  // A block whose record reader kept no offset.
  static constexpr OdInt64 kNoBlockOffset = -1;

  struct TableDescriptor {
    OdUInt16 recordSize = 0;
    OdUInt32 recordCount = 0;
    OdUInt32 offset = 0;
  };
  // The records of a table read to the end, in file order: their ids, the names they were added
  // under and whether something referred to them by number. A record that failed in a recover
  // keeps its number with a null id.
  struct RecordList {
    OdArray<OdDbObjectId> ids;
    OdArray<OdString> names;
    OdArray<OdUInt8> used;
    // Blocks only: the offset of each block's entities in the blocks section.
    std::vector<OdInt64> blockOffsets;
  };
  // The current view of the header, kept for the "*Active" viewport record.
  struct ActiveView {
    OdGePoint2d center;
    double height = 0.0;
    OdGeVector3d direction = OdGeVector3d(0.0, 0.0, 1.0);
    OdGePoint3d target;
    double lensLength = 50.0;
    double twist = 0.0;
    double frontClip = 0.0;
    double backClip = 0.0;
    // The word at header offset 1294: bit 0 the UCS icon on, bit 1 the icon at the origin.
    OdInt16 iconMode = 0;
    OdInt16 snapMode = 0;
    OdGeVector2d snapUnit;
    OdGePoint2d snapBase;
    double snapAngle = 0.0;
    OdInt16 snapStyle = 0;
    OdInt16 snapIsoPair = 0;
    OdInt16 gridMode = 0;
    OdGeVector2d gridUnit;
    OdInt16 fastZoom = 0;
  };

  // Whether the type code is one of the file format's entity types (1 to 4, 7 to 9, 11 to 24).
  static bool isEntityType(OdUInt8 type) {
    return (type >= 1 && type <= 4) || (type >= 7 && type <= 9) || (type >= 11 && type <= 24);
  }

  // Clears the record of the entity being read.
  void resetCurrentEntity();

  // 1. Section locators (file offsets and sizes).
  OdUInt32 m_entitiesStart = 0;
  OdUInt32 m_entitiesEnd = 0;
  OdUInt32 m_blocksStart = 0;
  OdUInt32 m_blocksSize = 0;
  OdUInt32 m_extraStart = 0;
  OdUInt32 m_extraSize = 0;
  // 2. Table descriptors, indexed by table number (entry 0 unused).
  TableDescriptor m_tables[kTableCount + 1];
  // 3. Header values kept for later: the header size H, the current view, the table indices of
  // CLAYER, CELTYPE, TEXTSTYLE, DIMSTYLE, UCSNAME and PUCSNAME (-1 when not read), and the names
  // of DIMBLK, DIMBLK1 and DIMBLK2.
  OdUInt16 m_headerSize = 0;
  ActiveView m_activeView;
  OdInt16 m_layerIndex = -1;
  OdInt16 m_linetypeIndex = -1;
  OdInt16 m_textStyleIndex = -1;
  OdInt16 m_dimStyleIndex = -1;
  OdInt16 m_ucsIndex = -1;
  OdInt16 m_paperUcsIndex = -1;
  OdString m_arrowNames[3];
  // 4. The entity being read: type (low 7 bits), deleted flag, flags, record length, layer index,
  // second header word, extra flags and extended data; its start position; the owners of the list
  // (model space and paper space, or the block record twice); the range of the section.
  OdUInt8 m_entityType = 0;
  bool m_entityDeleted = false;
  OdUInt8 m_entityFlags = 0;
  OdUInt16 m_entityLength = 0;
  OdInt16 m_entityLayer = 0;
  OdUInt16 m_entityWord = 0;
  OdUInt8 m_entityExtraFlags = 0;
  OdBinaryData m_entityXData;
  OdUInt64 m_entityStart = 0;
  OdDbObjectId m_owners[2];
  OdUInt64 m_rangeBase = 0;
  OdUInt64 m_rangeEnd = 0;
  // Set by the entity readers: the list reader drops entities while the switch is on; an INSERT
  // whose attributes follow; an entity of paper space; the name of the VX record of a VIEWPORT.
  bool m_dropEntities = false;
  bool m_attributesFollow = false;
  bool m_paperSpace = false;
  OdString m_viewportHeaderName;
  // Per entity besides the record head (readers and writer): the elevation and thickness of the
  // common part, the handle, and the colour index and linetype read (-1: not given).
  double m_entityElevation = 0.0;
  double m_entityThickness = 0.0;
  OdUInt64 m_entityHandle = 0;
  // The sequence the writer has opened (a POLYLINE, or an INSERT with attributes) and the
  // address of its record; the reader's owner of the VERTEX and ATTRIB records that follow.
  bool m_sequenceOpen = false;
  OdUInt32 m_sequenceStart = 0;
  OdDbObjectId m_sequenceOwner;
  // VIEWPORT entities: the id number of the next one written and the header's current one.
  OdInt16 m_viewportCounter = 1;
  OdInt16 m_currentViewportNumber = 0;
  // 5. The records read, by table number.
  RecordList m_records[kTableCount + 1];
  // 6. The entity body (reused for every entity) and the progress counters.
  OdBinaryData m_body;
  OdInt64 m_progressStep = 1;
  OdInt64 m_progressLeft = 1;
};

// Reads the body of one entity type: creates the entity, reads its fields from the filer over the
// body, adds it to the database through the loader's addR12Object, turns table indices into ids
// with getR12RecordId and puts the entity into `result`.
using OdDwgR12EntityReader = void (*)(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                                      OdSmartPtr<OdDbEntity>& result);
// Reads a table's own fields of one record after its common fields (the block reader keeps the
// block's offset with keepR12BlockOffset).
using OdDwgR12RecordReader = void (*)(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                                      OdDbSymbolTableRecord* record);

// The reader table: one entry per entity type code (1 to 24) and per table number (1 to 10), null
// while no reader is installed. Each setter returns the reader it replaces; a code or number
// outside its range is OdError 28.
OdDwgR12EntityReader oddwgSetR12EntityReader(OdInt32 entityType, OdDwgR12EntityReader reader);
OdDwgR12EntityReader oddwgR12EntityReaderOf(OdInt32 entityType);
OdDwgR12RecordReader oddwgSetR12RecordReader(OdInt32 table, OdDwgR12RecordReader reader);
OdDwgR12RecordReader oddwgR12RecordReaderOf(OdInt32 table);

class OdDwgR12FileLoader : public OdDwgFileController, public DwgR12FileInfo {
  OD_RX_DECLARE_CLASS(OdDwgR12FileLoader);

public:
  OdDwgR12FileLoader();
  ~OdDwgR12FileLoader() override;

  // The version check: attaches the database, reads the release string at 0 (the CRC of a CRC
  // stream started at 0): not "AC" or a release above AC1009 is OdError 202, one below AC1001
  // OdError 317. The release becomes the controller's, the database's and the one it was loaded
  // from.
  void startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter = nullptr) override;
  // R12 files have no objects to load later.
  void loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) override;
  bool supportsPartialLoading() const override { return false; }

  // --- the operations the recovering loader replaces ---
  // The file header into the database header and the loader state; from AC1007 on its CRC,
  // checked when H is 205.
  virtual void readR12Header();
  // The records of one table. A descriptor whose record size is smaller than the record head, or
  // whose records do not fit in the file, is OdError 202.
  virtual void loadR12Table(int table);
  // One record: created by its class name, its common fields read, added to its table, its own
  // fields read by the table's reader, then listed.
  virtual void readR12TableRecord(int table, OdR12DwgFiler& filer, OdDbSymbolTable* symbolTable,
                                  OdInt32 number);
  // One entity record at the stream position; the entity it makes goes into `result` (empty for
  // deleted records, jumps and types without reader). False at the 0xFF end mark or when a jump
  // cannot be followed. OdError 25 for an unknown type, 5 for a body of negative size, 81 for a
  // CRC that does not match, 202 for a jump back into the bytes the list has read.
  virtual bool readR12Entity(OdSmartPtr<OdDbEntity>& result);
  // Adds the object to the database under the handle (the next free one for the null handle).
  virtual OdDbObjectId addR12Object(OdDbObject* object, const OdDbHandle& handle);
  // Seeks the stream; the section name serves the recovering loader's findings.
  virtual bool seekR12(OdUInt64 offset, const OdChar* sectionName);
  // OdError 81 when the stream is a CRC stream whose running value is not 0.
  virtual void checkR12Crc(const OdChar* blockName);
  // The id of record `number` of the table (see lookUpR12Record); OdError 28 for a number that is
  // negative or beyond the records read of a table that has some. A table without records read
  // answers its own record of that position.
  virtual bool getR12RecordId(int table, OdInt32 number, OdDbObjectId& result);

  // --- the load, step by step ---
  void loadR12Drawing();
  void loadR12Tables();
  void completeR12Database();
  void loadR12Blocks();
  void loadR12Entities();
  // Reads entity records at the stream position while it lies below `end`.
  void readR12EntityList(const OdDbObjectId& owner1, const OdDbObjectId& owner2, OdUInt64 base,
                         OdUInt64 end);
  // The records of the list readR12EntityList set up.
  void readR12ListRecords(bool spaces);
  // The vertices or attributes of the entity, up to its SEQEND; false when the list ends first.
  bool readR12SubEntities(OdDbEntity* owner);
  // Type, flags and length of an entity record; false for the end mark.
  bool readR12EntityHeader();
  // The id of record `number` read from the table: flagged as used; false when there is none.
  bool lookUpR12Record(int table, OdInt32 number, OdDbObjectId& result);
  void finishR12Tables();
  void finishR12Table(int table);

  // --- strict reads (oddwgIsStrictRead) ---
  // The sections and tables of an AC1009 file between their sentinels, one after the other, and
  // the auxiliary header equal to the file header: a finding throws OdError 202.
  void checkR12Layout();
  // The end of an entity list read: model and paper space's must end at the section's end; a
  // block's is kept for checkR12BlockSpans.
  void checkR12ListEnd(OdUInt64 end, bool blocks);
  // The blocks' entity lists tile the blocks section.
  void checkR12BlockSpans();

  // --- the common fields of table records ---
  // `size` bytes holding a narrow text that ends at the first zero byte, in the drawing code page.
  OdString readFixedString(OdR12DwgFiler& filer, OdUInt32 size);
  // Flags (0x20 cleared), the 32-byte name and, from AC1007 on, the index of the xref block the
  // record depends on.
  void readTableRecordHead(OdR12DwgFiler& filer, OdDbSymbolTableRecord* record);
  // The name fix-ups of a record read, then the record joins its table.
  void addTableRecord(OdDbSymbolTable* symbolTable, int table, OdDbSymbolTableRecord* record,
                      OdInt32 number);
  // A name the table holds already: "_" and the record number appended until it is free; the
  // record flagged 0x80 (the older one when both are) takes the new name. True when neither is
  // flagged: the duplicate is then reported.
  bool renameDuplicateRecord(OdDbSymbolTable* symbolTable, int table, OdDbSymbolTableRecord* record,
                             OdInt32 number);
  // The report of a duplicate name: in a recover through the audit information (one error found
  // and fixed), else as a warning to the host.
  void reportDuplicateRecord(OdDbSymbolTableRecord* record, const OdString& name);
  // For the block record reader: the offset of the block's entities in the blocks section.
  void keepR12BlockOffset(OdUInt32 offset);

  // The CRC stream the loader reads through; null when it reads the plain stream.
  OdStreamWithCrc16* crcStream() const;

  // --- what every entity reader shares ---
  // The rest of the record's common part before the kind fields: colour, linetype, elevation,
  // thickness, handle and paper-space word into the entity state, and the layer and extended
  // data of the head, all kept until the entity is added (the layer of a negative index is "0").
  void readEntityCommon(OdR12DwgFiler& filer);
  // Adds the entity to the database under the handle read (addR12Object) and gives it the layer,
  // linetype and extended data of its record. Readers call it once every field is read, so that
  // a record that fails half-way leaves no object behind.
  void addR12Entity(OdDbEntity* entity);
  // The text options from option bit `first` on (1 for TEXT, 2 for ATTDEF and ATTRIB): rotation,
  // width, oblique, style, generation, alignments, normal.
  void readTextOptions(OdR12DwgFiler& filer, OdDbEntity* text, OdUInt16 first);
  // A VERTEX outside a polyline was dropped; a recover reports it.
  virtual void reportStrayVertex();
  // A jump's section whose end by the file header (`given`) lies at or before the jump's target:
  // its records are read to `used`. The plain read warns through the host services.
  virtual void sectionEndDisagrees(const OdChar* section, OdUInt64 given, OdUInt64 used);
  static OdString sectionEndText(OdUInt64 given, OdUInt64 used);
  // The start of the first section or table after the position, else the file's length.
  OdUInt64 sectionEndAfter(OdUInt64 position);
  // The VX record read for each file address of a VIEWPORT record.
  std::vector<std::pair<OdUInt32, OdDbObjectId>> m_viewportHeaders;
  // The colour index (-1: none given), layer, linetype and extended data of the entity being read.
  OdInt16 m_entityColor = -1;
  OdDbObjectId m_entityLayerId;
  OdDbObjectId m_entityLinetypeId;
  OdSmartPtr<OdResBuf> m_entityXDataChain;

protected:
  // The number of records of the table that lie wholly in the file; `damaged` when the record
  // size is smaller than a record head or not every record fits.
  OdUInt32 readableR12Records(int table, bool& damaged) const;
  // Reads `count` records of the table from its offset.
  void loadR12TableRecords(int table, OdUInt32 count);
  // The table of that number, open for write: OdError 63 when it is no symbol table.
  OdSmartPtr<OdDbSymbolTable> openR12Table(int table) const;
  // Lists a record read to the end.
  void listR12Record(int table, const OdDbObjectId& id, const OdString& name);
  // Set while the jump read last leads back into the list's own bytes.
  bool m_jumpLoops = false;
  // Set when the record read last was a jump that was followed.
  bool m_followedJump = false;
  // Strict reads: set for the load; where the current list started, whether it followed a jump,
  // and the byte ranges of the blocks' lists read.
  bool m_strict = false;
  OdUInt64 m_listStart = 0;
  bool m_listJumped = false;
  std::vector<std::pair<OdUInt64, OdUInt64>> m_blockSpans;

private:
  void advanceR12Progress(OdUInt32 length);
  // Whether the stream stands after the record read last (or the jump it followed): a list that
  // would read a record again ends instead.
  // A record whose body the reader of its type did not read to its end, outside a strict read:
  // the host hears it with the record's place and type.
  void reportUnreadBody(const OdString& finding);
  bool advanced(OdUInt64 position) const;
  // The byte ranges the current list has read, closed at each jump.
  std::vector<std::pair<OdUInt64, OdUInt64>> m_listRanges;
  OdUInt64 m_segmentStart = 0;
  OdInt64 m_pendingBlockOffset = kNoBlockOffset;
};
using OdDwgR12FileLoaderPtr = OdSmartPtr<OdDwgR12FileLoader>;

// The loader the input dispatch creates for the R12 family.
class OdDwgR12Loader : public OdDwgR12FileLoader {
  OD_RX_DECLARE_CLASS(OdDwgR12Loader);

public:
  // Wraps the stream in a CRC stream when the host asks for CRC checks, then the version check.
  void startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter = nullptr) override;
  // The whole load under the progress meter ("Loading .dwg file...", limit 100).
  void endDbLoading() override;
};
