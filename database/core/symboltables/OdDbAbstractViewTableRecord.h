#pragma once
// View and viewport records: the abstract base that holds a view description (camera, clipping,
// rendering and UCS), the named views of the view table and the tiled model-space viewports of
// the viewport table.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"

class OdCmColor;
class OdDbXrecord;
class OdGiToneOperatorParameters;
class OdGiViewportTraits;
struct OdViInfo;
class OdGsView;

// Getters pass the read gate, setters the write gate; values are stored as given unless noted.
class OdDbAbstractViewTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbAbstractViewTableRecord)

public:
  // Registers "AcDbAbstractViewTableRecord" (no pseudo-constructor): 312 when registered already;
  // unregisterClass: 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdGePoint2d centerPoint() const;
  void setCenterPoint(const OdGePoint2d& center);
  // Height and width: OdError 5 unless above 1e-10 (checked before the write gate).
  double height() const;
  void setHeight(double height);
  double width() const;
  void setWidth(double width);
  OdGePoint3d target() const;
  void setTarget(const OdGePoint3d& target);
  // Not normalised.
  OdGeVector3d viewDirection() const;
  void setViewDirection(const OdGeVector3d& direction);
  double viewTwist() const;
  void setViewTwist(double angle);
  double lensLength() const;
  void setLensLength(double length);
  double frontClipDistance() const;
  void setFrontClipDistance(double distance);
  double backClipDistance() const;
  void setBackClipDistance(double distance);
  // View-mode bits 0, 1, 2 and 4.
  bool perspectiveEnabled() const;
  void setPerspectiveEnabled(bool enabled);
  bool frontClipEnabled() const;
  void setFrontClipEnabled(bool enabled);
  bool backClipEnabled() const;
  void setBackClipEnabled(bool enabled);
  bool frontClipAtEye() const;
  void setFrontClipAtEye(bool atEye);
  // 0 to 6; the setter stores 0 for larger values.
  OdUInt8 renderMode() const;
  void setRenderMode(OdUInt8 renderMode);
  OdDbObjectId visualStyle() const;
  void setVisualStyle(const OdDbObjectId& visualStyleId);
  OdCmColor ambientLightColor() const;
  void setAmbientLightColor(const OdCmColor& color);
  OdDbObjectId sunId() const;
  // Adds the sun to the record's database with the record as owner and keeps its id (an earlier
  // sun stays as it is). OdError 122 for a record outside a database (before the write gate).
  OdDbObjectId setSun(OdDbObject* sun);
  double elevation() const;
  void setElevation(double elevation);

  // The tone-operator settings of the xrecord "ADSK_XREC_TONE_OPERATOR_INFO" in the extension
  // dictionary, its group 40 into `group40` when given; false, the parameters untouched, when
  // there is no such xrecord.
  bool toneOperatorParameters(OdGiToneOperatorParameters& parameters,
                              double* group40 = nullptr) const;

  // The UCS. OdError 162 for a record whose UCS only counts while saved with it, and is not.
  void getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const;
  // The named UCS; null when the UCS does not count (see getUcs).
  OdDbObjectId ucsName() const;
  // Writes the stored type first; true when the UCS counts, its type is 1 to 6 and its base is
  // UCSBASE (model-space records) or PUCSBASE (paper-space views) of the record's database, else
  // of `database`. False without any database.
  bool isUcsOrthographic(OdInt32& orthographicType, const OdDbDatabase* database = nullptr) const;
  // Normalised axes; OdError 148 unless perpendicular. Clears the UCS names and the type, and
  // marks a view's UCS as saved with it.
  void setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis);
  // The orthographic UCS of the type (OdError 5 outside 1 to 6) relative to the base UCS of the
  // record's database, else of `database` (OdError 122 when there is none).
  void setUcs(OdInt32 orthographicType, const OdDbDatabase* database = nullptr);
  // The UCS of a UCS record (its open error passes on; OdError_NotThatKindOfClass for another
  // class); nothing changes when it does not open.
  void setUcs(const OdDbObjectId& ucsId);

  // Copies what DWG filing carries, then from another view-like record the UCS-saved flag and
  // the width.
  void copyFromObject(const OdRxObject* source) override;
  // Hands viewport traits the rendering settings, the database's render environment and active
  // render settings, and the tone-operator parameters; the base flags.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // Symbol record, height, width, view-info block.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The record base's audit, then the view description's and the width's.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbAbstractViewTableRecord(OdDbObjectImpl* impl) noexcept
      : OdDbSymbolTableRecord(impl) {}
};
using OdDbAbstractViewTableRecordPtr = OdSmartPtr<OdDbAbstractViewTableRecord>;

// A named view. Record flag 0x01 marks a paper-space view.
class OdDbViewTableRecord : public OdDbAbstractViewTableRecord {
  OD_DB_DECLARE_CLASS(OdDbViewTableRecord)

public:
  // Flag 0x01 (read gate; the setter passes the write gate).
  bool isPaperspaceView() const;
  void setIsPaperspaceView(bool paperSpace);
  bool isCameraPlottable() const;
  void setIsCameraPlottable(bool plottable);
  OdDbObjectId liveSection() const;
  void setLiveSection(const OdDbObjectId& sectionId);
  // The camera entity that shows the view while it is in perspective; never filed, and setting
  // it records no undo and leaves the view unmodified.
  OdDbObjectId cameraId() const;
  void setCameraId(const OdDbObjectId& cameraId);
  // Whether the view carries its own UCS.
  bool isUcsAssociatedToView() const;
  // Clears the UCS-saved flag; origin, axes and UCS ids stay.
  void disassociateUcsFromView();
  // The xrecord "ADSK_XREC_VTRVIEWINFO" of the extension dictionary, open for write; with
  // `create` made when absent and filled with 290, 292, 293, 294 false when empty.
  OdSmartPtr<OdDbXrecord> viewInfoXrecord(bool create);
  // The first 330 id of that xrecord before its 293 group; null when there is none.
  OdDbObjectId viewInfoObjectId() const;

  // A changed view outside undo and loading: an erased view erases its camera entity, another
  // brings its camera up to date.
  void handleClose() override;
  // DWG: after the base, the paper-space flag; from AC1015 the UCS-saved flag and, when set, the
  // UCS; from AC1021 camera plottable and the live section.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // DXF subclass "AcDbViewTableRecord" (41 is the width itself). A paper-space view whose lens is
  // not 50 is written with 42 = 50 after a warning (message 800); the record keeps its lens.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbViewTableRecord(OdDbObjectImpl* impl) noexcept : OdDbAbstractViewTableRecord(impl) {}
};
using OdDbViewTableRecordPtr = OdSmartPtr<OdDbViewTableRecord>;

// A tiled viewport of model space; the current arrangement's records are all named "*Active".
class OdDbViewportTableRecord : public OdDbAbstractViewTableRecord {
  OD_DB_DECLARE_CLASS(OdDbViewportTableRecord)

public:
  // Corners in normalised screen coordinates: OdError 5 unless both coordinates lie in [0, 1]
  // (checked before the write gate).
  OdGePoint2d lowerLeftCorner() const;
  void setLowerLeftCorner(const OdGePoint2d& corner);
  OdGePoint2d upperRightCorner() const;
  void setUpperRightCorner(const OdGePoint2d& corner);
  // View-mode bit 3.
  bool isUcsFollowModeOn() const;
  void setUcsFollowModeOn(bool on);
  OdUInt16 circleSides() const;
  void setCircleSides(OdUInt16 sides);
  bool fastZoomsEnabled() const;
  void setFastZoomsEnabled(bool enabled);
  bool iconEnabled() const;
  void setIconEnabled(bool enabled);
  bool iconAtOrigin() const;
  void setIconAtOrigin(bool atOrigin);
  bool gridEnabled() const;
  void setGridEnabled(bool enabled);
  OdGeVector2d gridIncrements() const;
  void setGridIncrements(const OdGeVector2d& increments);
  bool snapEnabled() const;
  void setSnapEnabled(bool enabled);
  bool isometricSnapEnabled() const;
  void setIsometricSnapEnabled(bool enabled);
  OdInt16 snapPair() const;
  void setSnapPair(OdInt16 pair);
  double snapAngle() const;
  void setSnapAngle(double angle);
  OdGePoint2d snapBase() const;
  void setSnapBase(const OdGePoint2d& base);
  OdGeVector2d snapIncrements() const;
  void setSnapIncrements(const OdGeVector2d& increments);
  // The UCS-saved flag.
  bool isUcsSavedWithViewport() const;
  void setUcsPerViewport(bool saved);
  // Grid display bits: 0 clear = bound to limits, 1 adaptive, 2 clear = subdivision restricted,
  // 3 follows the dynamic UCS.
  bool isGridBoundToLimits() const;
  void setGridBoundToLimits(bool bound);
  bool isGridAdaptive() const;
  void setGridAdaptive(bool adaptive);
  bool isGridSubdivisionRestricted() const;
  void setGridSubdivisionRestricted(bool restricted);
  bool isGridFollow() const;
  void setGridFollow(bool follow);
  OdInt16 gridMajor() const;
  void setGridMajor(OdInt16 gridMajor);
  // The graphics view showing the record; never filed but by the page filer. The setter passes
  // only the read gate and leaves the record unmodified.
  OdGsView* gsView() const;
  void setGsView(OdGsView* view);
  // The values of a new drawing, metric or not, written without the write gate; the lower-left
  // corner keeps its value.
  void setDefaults(bool metric);

  // The table's active record, changed outside undo and loading while TILEMODE is on, makes its
  // saved UCS the drawing's current UCS and its elevation the drawing's; when the UCS changed,
  // every UCS-following record turns to the plan view of the new UCS.
  void handleClose() override;
  // Copies the drafting aids from another viewport record as well.
  void copyFromObject(const OdRxObject* source) override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // DXF subclass "AcDbViewportTableRecord" (41 is the aspect ratio width / height).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  // The base audit, then snap and grid spacing, UCS axes and the view centre.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbViewportTableRecord(OdDbObjectImpl* impl) noexcept
      : OdDbAbstractViewTableRecord(impl) {}
};
using OdDbViewportTableRecordPtr = OdSmartPtr<OdDbViewportTableRecord>;

// The key of a viewport in round-trip data: "VTR_%04.3f_%04.3f_%04.3f_%04.3f_" of its corners.
OdString oddbViewportRoundTripKey(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight);

// Brings the camera entity of a perspective view up to date through the installed step (nothing
// without one).
void oddbUpdateViewCamera(OdDbViewTableRecord* view);
// The camera step of closing view records, installed by the camera code (null: none).
using OdDbViewCameraStep = void (*)(OdDbViewTableRecord* view);
void oddbSetViewCameraStep(OdDbViewCameraStep step);
// Gives a viewport record or a paper-space viewport a sun when it has none, outside undo and
// conversions: a new sun of the class "AcDbSun" (OdError 254 while it is not registered) owned by
// the object, which is opened for write for the change when it was only open for read. A
// paper-space viewport goes to the hook the viewport code installs (nothing without one).
void oddbEnsureSun(OdDbObject* object);
inline void oddbEnsureViewportSun(OdDbViewportTableRecord* viewport) {
  oddbEnsureSun(viewport);
}
// The sun step of paper-space viewports, installed by the viewport code (null: none).
using OdDbViewportSunStep = void (*)(OdDbObject* viewport);
void oddbSetViewportSunStep(OdDbViewportSunStep step);

// After a drawing is read and its default visual styles are made: its view and viewport records
// still without a visual style (or naming one the file does not hold) take the one their render
// mode names (their load conversion ran before the styles existed); `fileVersion` is the release
// of the file read.
void oddbChooseViewVisualStylesAfterLoad(OdDbDatabase* database, OdDb::DwgVersion fileVersion);

// The tone-operator settings of the object's xrecord "ADSK_XREC_TONE_OPERATOR_INFO" (see
// OdDbAbstractViewTableRecord::toneOperatorParameters); false when there is none.
bool oddbReadToneOperatorParameters(const OdDbObject* object,
                                    OdGiToneOperatorParameters& parameters,
                                    double* group40 = nullptr);

// The view traits of a view description, in order: visual style, sun and background when set,
// default lighting (its type when on), ambient colour, brightness, contrast, the database's render
// environment, the render settings (`renderSettingsId`, else the database's active ones) and the
// tone-operator parameters.
void oddbSetViewTraits(OdGiViewportTraits* viewportTraits, const OdViInfo& view,
                       OdDbDatabase* database, const OdDbObjectId& renderSettingsId,
                       const OdGiToneOperatorParameters& toneParameters);
