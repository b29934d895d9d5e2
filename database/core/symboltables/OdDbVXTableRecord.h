#pragma once
// Viewport-entity headers of AC1015 and older files: one record per paper-space viewport with its
// on state (record flag 0x01) and a chain to the next record.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

class OdDbVXTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbVXTableRecord)

public:
  // Write gate, then the name as given: no name rules, no rename in the table.
  void setName(const OdString& name) override;
  // Flag 0x01 (read gate; the setter passes the write gate).
  bool isOn() const;
  void setIsOn(bool on);
  // The paper-space viewport of the record (read gate; the setter passes the write gate).
  OdDbObjectId viewportId() const;
  void setViewportId(const OdDbObjectId& viewportId);
  // The next record of the chain; null for the last.
  OdDbObjectId nextRecordId() const;
  void setNextRecordId(const OdDbObjectId& nextId);

  // DWG: the record base, the on flag, the viewport (soft pointer), the next record (hard
  // pointer). A file read switches the viewport on or off as the flag says.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // DXF from AC1012: the record base, 290 on, 338 viewport, 348 next record.
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbVXTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}

private:
  OdDbObjectId m_viewportId;
  OdDbObjectId m_nextRecordId;
};
using OdDbVXTableRecordPtr = OdSmartPtr<OdDbVXTableRecord>;

// Switches a paper-space viewport on or off for a VX record read from a file; the viewport
// entity's code installs it (nothing happens while none is installed). OdError_NotThatKindOfClass
// for an object that is no viewport.
using OdDbVXViewportSwitch = void (*)(const OdDbObjectId& viewportId, bool on);
void oddbSetVXViewportSwitch(OdDbVXViewportSwitch viewportSwitch);
