#pragma once
// OdDwgR12Recover: reads a damaged file of the R12 family as the R12 loader does, with every step
// that can fail wrapped: the failure is a finding (counted and reported through the audit
// information) and reading goes on with the next table, record or entity. A damaged file header
// falls back on the second file header and on the sentinels of the entities section; an entity
// that cannot be read is passed over by its length or by a scan for the next readable record;
// records referred to but missing are made under generated names, and objects whose handle is
// taken get a new one.

#include "fileio/dwg/r12/OdDwgR12FileLoader.h"
#include "fileio/dwg/recover/OdDbRecover.h"

class OdDwgR12Recover : public OdDwgR12FileLoader, public OdDbRecover {
  OD_RX_DECLARE_CLASS(OdDwgR12Recover);

public:
  // The name of an entity type in findings; the empty text for a jump and unknown types.
  static const OdChar* entityTypeName(OdUInt8 type);

  // Wraps the stream in a CRC stream (always), the version check, then the recover's start.
  void startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter = nullptr) override;
  // The load under the progress meter ("Recovering .dwg file...") and the totals; an OdError that
  // leaves it is preceded by 730 "Recovery failed." and reaches the caller.
  void endDbLoading() override;
  // OdError 20 for null.
  void setAuditInfo(OdAuditInfo* auditInfo) override;
  bool isRecovering() const override { return true; }

  void readR12Header() override;
  void loadR12Table(int table) override;
  void readR12TableRecord(int table, OdR12DwgFiler& filer, OdDbSymbolTable* symbolTable,
                          OdInt32 number) override;
  bool readR12Entity(OdSmartPtr<OdDbEntity>& result) override;
  OdDbObjectId addR12Object(OdDbObject* object, const OdDbHandle& handle) override;
  bool seekR12(OdUInt64 offset, const OdChar* sectionName) override;
  void checkR12Crc(const OdChar* blockName) override;
  bool getR12RecordId(int table, OdInt32 number, OdDbObjectId& result) override;
  // A finding: the vertex is ignored, it should match its owner.
  void reportStrayVertex() override;
  void sectionEndDisagrees(const OdChar* section, OdUInt64 given, OdUInt64 used) override;
  // 735 with the findings counted.
  void reportTotals() override;

  // The second file header, found by its 64-byte sentinel: its values fill the section bounds and
  // table descriptors the file header left at 0.
  void readSecondHeader();
  // The entities section found by its start and end sentinels, where its bounds are still 0.
  void findEntitySections();
  // After a failed entity record: the record that follows by its length, else (from AC1007 on) the
  // next position where a whole record with a matching CRC starts before the range end.
  bool findNextEntity();
};
using OdDwgR12RecoverPtr = OdSmartPtr<OdDwgR12Recover>;
