#pragma once
// Implementations of the view and viewport records: the symbol-record part, then the view
// description, then each record's own fields.

#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdViInfo.h"
#include "geometry/values/OdGeVector2d.h"

class OdAuditInfo;
class OdDbAbstractViewTableRecord;
class OdDbFiler;
class OdDbViewportTableRecord;
class OdGsView;

class OdDbAbstractViewTableRecordImpl : public OdDbSymbolTableRecordImpl, public OdViInfo {
public:
  static OdDbAbstractViewTableRecordImpl* getImpl(const OdDbAbstractViewTableRecord* record);

  // True for viewport records and model-space views.
  virtual bool isModelSpaceView() const { return true; }
  // Whether the UCS only counts while the UCS-saved flag is set (views).
  virtual bool ucsNeedsSavedFlag() const { return false; }
  // The record base's conversions, then the sun's.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The view description's audit and the width's; records add their own checks.
  virtual void auditRecord(OdDbAbstractViewTableRecord* record, OdAuditInfo* auditInfo);
  bool ucsCounts() const { return !ucsNeedsSavedFlag() || m_ucsSaved; }

  // Views: the view carries its own UCS; viewports: the UCS is saved with the viewport.
  bool m_ucsSaved = false;
  double m_viewWidth = 1.0;
};

class OdDbViewTableRecordImpl : public OdDbAbstractViewTableRecordImpl {
public:
  enum ViewFlags : OdUInt8 { kPaperSpaceView = 0x01 };

  bool isModelSpaceView() const override { return (getFlags() & kPaperSpaceView) == 0; }
  bool ucsNeedsSavedFlag() const override { return true; }
  // Also a paper-space view's lens length other than 50.
  void auditRecord(OdDbAbstractViewTableRecord* record, OdAuditInfo* auditInfo) override;
  // Saving a DWG up to AC1018 keeps camera plottable, live section, background, visual style
  // and sun (and up to AC1014 the UCS and render mode) in the round-trip xrecord; loading takes
  // them back (a damaged UCS block is passed over).
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  bool m_cameraPlottable = false;
  OdDbObjectId m_liveSectionId;
  // The camera entity that shows a perspective view; never filed.
  OdDbObjectId m_cameraId;
};

class OdDbViewportTableRecordImpl : public OdDbAbstractViewTableRecordImpl {
public:
  enum GridDisplay : OdInt16 {
    kGridBeyondLimits = 0x1,
    kGridAdaptive = 0x2,
    kGridSubdivision = 0x4,
    kGridFollow = 0x8,
  };

  OdDbViewportTableRecordImpl();

  // Like an entity's, a change of the record is a change of its graphics: the view showing it
  // hears of it.
  void setModified(bool modified) override;

  // Stored without the duplicate-name check; the owner table's index is resorted.
  void setName(const OdString& name) override;
  void auditRecord(OdDbAbstractViewTableRecord* record, OdAuditInfo* auditInfo) override;
  // Saving a DWG of AC1010 to AC1014 keeps the UCS and the render mode in the round-trip
  // xrecord; loading takes them back (OdError_InvalidResBuf for a damaged block).
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The values of a new drawing (see OdDbViewportTableRecord::setDefaults).
  void setDefaults(bool metric);
  // Replaces corners that are not within (0, 0)..(1, 1) in order after reading: message 584 to
  // the host, and one error found and fixed when the filer carries audit information.
  void validateCorners(OdDbViewportTableRecord* record, OdDbFiler* filer);

  OdGePoint2d m_lowerLeft;
  OdGePoint2d m_upperRight{1.0, 1.0};
  OdGePoint2d m_snapBase;
  OdGeVector2d m_snapSpacing{0.5, 0.5};
  OdGeVector2d m_gridSpacing{0.5, 0.5};
  double m_snapAngle = 0.0;
  // DXF groups 68 and 69: read, kept and copied, never written.
  OdInt16 m_dxfStatus = 0;
  OdInt16 m_dxfId = 0;
  OdUInt16 m_circleSides = 100;
  OdInt16 m_snapIsoPair = 0;
  OdGsView* m_pGsView = nullptr;
  bool m_fastZoom = true;
  bool m_iconOn = true;
  bool m_iconAtOrigin = true;
  bool m_gridOn = false;
  bool m_snapOn = false;
  bool m_isometricSnap = false;
  // Filed only: the first boolean of the AC1015 UCS block, bit 4 of DXF 74.
  bool m_ucsIconFlag4 = false;
  OdInt16 m_gridDisplay = kGridBeyondLimits | kGridAdaptive;
};
