#pragma once
// OdDwgR12FileWriter: writes a database as an R12 (AC1009) DWG file as its release lays it out:
// the 1727-byte file header with its section addresses, table descriptors, header variables and
// CRC; the entities section (model space, then paper space) between its sentinels; the table area
// of ten tables of fixed-size records, each record with its CRC, each table between its begin and
// end sentinels; the blocks section and the empty extra entities section between theirs; the
// auxiliary header, whose copies of the addresses and descriptors equal the file header's. Every
// reference to a table record is the record's index in the order its table was written. The
// save dispatch creates it by class name for release AC1009 after converting the database.

#include "fileio/dwg/OdDwgFileController.h"
#include "fileio/dwg/r12/OdDwgR12FileLoader.h"

#include <utility>
#include <vector>

class OdDbEntity;
class OdDbFilerController;
class OdDbSymbolTableRecord;
class OdMemoryStream;
class OdR12DwgFiler;
class OdStreamWithCrc16;

// Entities no live block holds (a proxy entity kept in a dictionary, the entities of a layout the
// conversion dropped) are not in an R12 file, DWG or DXF: the controller notes them by class with
// the entities R12 has no record for. Sub-entities go with their owners.
void oddwgNoteEntitiesOutsideBlocks(OdDbFilerController& controller);

class OdDwgR12FileWriter : public OdDwgFileController, public DwgR12FileInfo {
  OD_RX_DECLARE_CLASS(OdDwgR12FileWriter);

public:
  OdDwgR12FileWriter();
  ~OdDwgR12FileWriter() override;

  // writeFile on the stream given by setStreamAndPreview.
  void writeDatabase(OdDbDatabase* database) override;
  // The whole file; an OdError leaves the stream partly written.
  void writeFile(OdStreamBuf* stream, OdDbDatabase* database);

  // --- the layout, step by step ---
  // The 1727 bytes at the stream position (offset 0): header, descriptors, variables, CRC.
  void writeFileHeader();
  // The entities of model space, then of paper space, between the begin sentinel and end block.
  void writeEntitiesSection();
  // The records of the tables (copied from `records`), each table followed by its end sentinel
  // and the begin sentinel of what follows it.
  void writeTables(OdStreamBuf* records);
  // The records of each table into the filer's memory stream, listed by table.
  void prepareTableRecords(OdR12DwgFiler& filer);
  // Each block but the spaces: BLOCK, its entities (none for an external reference), ENDBLK.
  void writeBlocksSection();
  void writeBlockEntities(const OdDbObjectId& blockId);
  // The vertices or attributes of the entity and its SEQEND, when it owns at least one.
  void writeSubEntities(OdDbEntity* container);
  // The leading block, the section addresses and table list with their CRC, the end sentinel.
  void writeAuxHeader();

  // --- records ---
  // One entity record, or nothing for a class R12 has no record for.
  void writeEntity(OdDbEntity* entity);
  void writeEntityCommon(OdR12DwgFiler& filer, OdDbEntity* entity);
  // The entity flags besides those the kind's fields set, and the extra flags; encodes the
  // extended data.
  void computeEntityFlags(OdDbEntity* entity);
  // The text's narrow form in `width` bytes, zero padded; longer text is cut before the first
  // character that does not fit whole and the host is warned (154) with the object's id.
  void writeFixedString(OdR12DwgFiler& filer, const OdString& text, OdUInt32 width,
                        const OdDbObjectId& objectId);

  // --- the table lists ---
  void registerTableRecord(int table, const OdDbObjectId& id, const OdString& name);
  // The index of the id among the records written of the table: OdError_InvalidIndex (28) for the
  // null id, an id not written, or an index beyond 16 bits.
  OdInt16 recordIndex(int table, const OdDbObjectId& id) const;
  // The same, -1 for an id not written.
  OdInt32 findRecordIndex(int table, const OdDbObjectId& id) const;
  // The block's BLOCK record is at `position`: its block record gets the address (relative to the
  // blocks section, OR 0x40000000). OdError_InvalidIndex for a block not written.
  void patchBlockAddress(const OdDbObjectId& blockId, OdUInt64 position);
  // The VX record of the viewport gets the address of its VIEWPORT record.
  void patchViewportAddress(const OdDbObjectId& viewportId, OdUInt64 position);
  bool isLayoutBlock(const OdDbObjectId& blockId) const;
  // Whether the file holds the object of the handle under that handle: an entity of a kind R12
  // records, in a block whose entities are written (true for the null handle).
  bool writesWithHandle(const OdDbHandle& handle) const;

  // The writer's stream positions as 32-bit R12 addresses: OdError 145 beyond 31 bits.
  OdInt32 addressOf(OdUInt64 position) const;

  // --- state the field writers share ---
  // The filer over the entity's kind fields.
  OdR12DwgFiler* fieldFiler() const { return m_pFieldFiler; }
  // Set while the paper-space entities are written.
  bool m_writingPaperSpace = false;
  // The id number of the current paper-space viewport (header 0x635) and that viewport.
  OdInt16 m_currentViewportWritten = 0;
  OdDbObjectId m_currentViewportId;
  // The address of the entity record being written.
  OdUInt64 m_recordPosition = 0;
  // The highest entity handle written: the file's handle seed follows it, so that objects a
  // load makes for itself never move the seed of a drawing saved again.
  OdUInt64 m_highestHandle = 0;
  OdDbHandle handleSeed() const;

private:
  void writeTableRecord(int table, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record);
  void writeRecordHead(int table, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record);
  // The record's name as written: a "*" block numbered by its index among the written blocks.
  OdString writtenName(int table, OdDbSymbolTableRecord* record) const;
  OdStreamWithCrc16* crcStream() const;

  OdSmartPtr<OdMemoryStream> m_pRecords;
  OdR12DwgFiler* m_pFieldFiler = nullptr;
  // Where each table's records start in the record stream.
  OdUInt64 m_recordsStart[kTableCount + 1] = {};
  // The record-stream positions of the block addresses, by block index.
  std::vector<OdUInt64> m_blockPatches;
  // (viewport, record-stream position of its VX record's address).
  std::vector<std::pair<OdDbObjectId, OdUInt64>> m_viewportPatches;
  // Where the table area starts in the file.
  OdUInt64 m_tableAreaStart = 0;
};
using OdDwgR12FileWriterPtr = OdSmartPtr<OdDwgR12FileWriter>;

// Writes one entity kind's fields through the writer's field filer; null for a kind without
// fields.
using OdDwgR12FieldWriter = void (*)(OdDwgR12FileWriter& writer, OdDbEntity* entity);
OdDwgR12FieldWriter oddwgR12FieldWriter(OdInt32 kind);
