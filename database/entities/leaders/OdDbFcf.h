#pragma once
// Feature control frames ("AcDbFcf", DXF "TOLERANCE"): a geometric tolerance text whose control
// codes divide it into rows of boxes, placed at a location in the plane of its normal and x
// direction and sized by the dimension style it references.

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "runtime/containers/OdArray.h"

class OdGePoint3d;
class OdGeVector3d;

class OdDbFcf : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbFcf)

public:
  // Read gates on the getters, write gates on the setters. Every change of the text, the
  // placement or the style empties the layout cache.
  void setText(const OdString& text);
  OdString text() const;
  void setLocation(const OdGePoint3d& location);
  OdGePoint3d location() const;
  // Neither vector is normalised or checked.
  void setOrientation(const OdGeVector3d& normal, const OdGeVector3d& direction);
  OdGeVector3d normal() const;
  OdGeVector3d direction() const;
  // Nothing (no undo record) for the id set already. The frame moves from the old style's
  // persistent reactors to the new one's, except while it is new and not yet closed.
  void setDimensionStyle(const OdDbObjectId& styleId);
  OdDbObjectId dimensionStyle() const;

  // Up to R14 (21) three values come before the location, of which only the second is kept;
  // the text is narrow in files before 2007.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // 100 "AcDbFcf", 3 style name, 10, 1, 210 and 11 (left out at their defaults unless the filer
  // asks for them; always for a bag filer); nothing for R12.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // The entity's audit, then the dimension style: "DimensionStyle (<handle>)" "Invalid" with the
  // standard style's name, which a fix sets; then the dimension-variable overrides.
  void audit(OdAuditInfo* auditInfo) override;
  // A new frame becomes a persistent reactor of its dimension style; a modified one loses its
  // cached layout.
  void handleClose() override;
  // A change of the dimension style's variables reaches the frame's watcher extension, which
  // opens it for write (its close then drops the layout).
  void onModifiedGraphics(const OdDbObject* object) override;
  // Up to R12 the frame is replaced by an anonymous block of what it draws.
  void convertForSave(OdDb::DwgVersion version, OdSmartPtr<OdDbObject>& replacement,
                      OdDbObjectId& replacementId, bool& exchangeXData) override;

  // The four corners of the laid-out frame at the current annotation scale: top-left,
  // top-right, bottom-right, bottom-left. Empty for a text that lays out to no row.
  void getBoundingPoints(OdGePoint3dArray& points) const;
  // The open outline: the top-left corner, each row's right end (a step where rows differ) and
  // the last row's bottom-left corner. Empty for a text that lays out to no row.
  void getBoundingPline(OdGePoint3dArray& points) const;

protected:
  explicit OdDbFcf(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // The database's current dimension style.
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;
  // An annotative frame refuses a world draw below the extents pass; the viewport draw lays it
  // out at the viewport's scale.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // The bounding points; 211 for a text that lays out to no row.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // 137 for a matrix that is not uniformly scaling. Scales the DIMGAP and DIMTXT overrides with
  // the matrix and transforms the per-scale placements.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbFcfPtr = OdSmartPtr<OdDbFcf>;

// The frame's dimension-style watcher: opens the frame for write.
class OdDbFcfWatcherPE : public OdDbEvalWatcherPE {
public:
  // OdError 63 when the watcher is no frame.
  void modified(OdDbObject* watcher, const OdDbObject* watched) override;
};

// Attach the frame's watcher to OdDbFcf as its OdDbEvalWatcherPE, and detach it again.
void oddbAttachFcfWatcher();
void oddbDetachFcfWatcher();
