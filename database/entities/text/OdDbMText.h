#pragma once
// OdDbMText: multi-line text, formatted by MText codes, wrapped into a reference width, optionally
// split into columns and backed by a filled box. It lays itself out on first use and keeps the
// placed fragments until something it depends on changes.

#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/text/OdString.h"

class OdGiContext;
class OdGePlane;

// One laid-out fragment as explodeFragments hands it to its callback.
class OdMTextFragmentData {
public:
  OdGePoint3d location;
  OdString text;
  OdString font;
  OdString bigFont;
  double extents[2] = {0.0, 0.0};
  double capsHeight = 0.0; // the text size
  double widthFactor = 0.0;
  double obliqueAngle = 0.0;
  double trackingFactor = 0.0;
  OdUInt32 color = 0xC2000000u;
  bool vertical = false;
  bool stackTop = false;
  bool stackBottom = false;
  bool underlined = false;
  bool overlined = false;
  bool strikethrough = false;
  OdGePoint3d underPoints[2];
  OdGePoint3d overPoints[2];
  OdGePoint3d strikePoints[2];
  OdString fontName; // the typeface
  OdInt32 charset = 0;
  bool bold = false;
  bool italic = false;
  bool lineBreak = false;
  bool paragraphEnd = false;
};

// Called per fragment with the record, the font-change code (0 same fonts as before, 1 back to
// the text's fonts, 2 other fonts) and the caller's parameter; 0 stops the enumeration.
using OdDbMTextEnum = int (*)(OdMTextFragmentData* fragment, int fontChange, void* param);

class OdDbMText : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbMText)

public:
  // Attachment points (DXF group 71).
  enum AttachmentPoint {
    kTopLeft = 1,
    kTopCenter,
    kTopRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
  };
  enum ColumnType { kNoColumns = 0, kStaticColumns = 1, kDynamicColumns = 2 };

  // --- Properties (read gate for getters, write gate for setters) ---

  // The annotation-aware values: those of the current annotation context when it is not the
  // default one.
  OdGePoint3d location() const;
  OdGeVector3d direction() const;
  double rotation() const;
  double width() const;
  AttachmentPoint attachment() const;
  // Under annotation scaling, the height at the current scale.
  double textHeight() const;

  OdGeVector3d normal() const;
  OdUInt8 drawingDirection() const;
  OdString contents() const;
  OdInt16 lineSpacingStyle() const;
  double lineSpacingFactor() const;
  double definedHeight() const;
  OdDbObjectId textStyle() const;
  // 0 left, 1 centre, 2 right; 3 top, 2 middle, 1 bottom.
  int horizontalMode() const;
  int verticalMode() const;

  // Setters empty the cached layout. Values out of range throw OdError 5.
  void setLocation(const OdGePoint3d& location);
  void setNormal(const OdGeVector3d& normal);
  void setDirection(const OdGeVector3d& direction);
  void setRotation(double angle);
  void setWidth(double width);
  void setDefinedHeight(double height);
  void setTextHeight(double height);
  void setAttachment(AttachmentPoint attachment);
  void setDrawingDirection(OdUInt8 direction);
  int setContents(const OdString& contents);
  // 0 left, 1 centre, 2 right (else OdError 4): the attachment keeps its row.
  void setHorizontalMode(int mode);
  void setLineSpacingStyle(OdInt16 style);
  void setLineSpacingFactor(double factor);
  void setTextStyle(const OdDbObjectId& styleId);

  // --- Background ---

  bool backgroundFill() const;
  // On: the fill colour becomes RGB 200, 200, 200 (and bit 1 is set when it had no colour).
  void setBackgroundFill(bool on);
  bool useBackgroundColor() const;
  void setUseBackgroundColor(bool on);
  OdCmColor backgroundFillColor() const;
  void setBackgroundFillColor(const OdCmColor& color);
  double backgroundScaleFactor() const;
  // [1, 5] or -1.1, -1.25, -2.2, -2.5; else OdError 5.
  void setBackgroundScaleFactor(double factor);
  OdUInt32 backgroundTransparency() const;
  void setBackgroundTransparency(OdUInt32 transparency);

  // --- Columns ---

  ColumnType getColumnType() const;
  void setColumnType(ColumnType type);
  OdInt32 getColumnCount() const;
  double getColumnWidth() const;
  double getColumnGutterWidth() const;
  bool getColumnAutoHeight() const;
  bool getColumnFlowReversed() const;
  double getColumnHeight(OdInt32 index) const;
  // 1 to 100 (else 5); without columns 4. The heights array follows the count.
  void setColumnCount(OdInt32 count);
  // Without columns 4.
  void setColumnFlowReversed(bool reversed);
  // 1 to 100 (else 5); the type, gutter and width, then setColumnCount.
  void setStaticColumns(double width, double gutter, OdInt32 count);
  void setDynamicColumns(double width, double gutter, bool autoHeight);
  // Negative heights 5; not dynamic columns with heights 4. An index outside the heights array
  // changes nothing.
  void setColumnHeight(OdInt32 index, double height);

  // Changes the attachment keeping the text where it is: the location moves by the offset
  // between the old and the new attachment point of the text box.
  void setAttachmentMovingLocation(AttachmentPoint attachment);

  // --- Layout and metrics ---

  double actualHeight(OdGiContext* context = nullptr) const;
  double actualWidth() const;
  double ascent() const;
  double descent() const;
  // The four corners: top left, top right, bottom left, bottom right.
  void getBoundingPoints(OdGePoint3dArray& points) const;
  void explodeFragments(OdDbMTextEnum callback, void* param, OdGiContext* context = nullptr) const;

  // --- Filing ---

  // DWG: the fields by release; the column settings only for filers other than file filers.
  // DXF: the "AcDbMText" groups by release. Files before AC1021 hold narrow contents.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // --- Entity overrides ---

  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  OdResult explodeGeometry(OdRxObjectPtrArray& entities) const override;
  OdResult removeField(const OdDbObjectId& fieldId) override;
  // A new text without a style takes the database's defaults; a changed one forgets its
  // round-trip contents and its layout and takes a "TEXT" field's value.
  void handleClose() override;

protected:
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // 135 for a matrix that is not uniformly scaled and orthogonal.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // OdError 122 without a database; every annotation context is transformed too.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // The current text style, TEXTSIZE (else 2.5 metric, 0.2 imperial).
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;

  explicit OdDbMText(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};

using OdDbMTextPtr = OdSmartPtr<OdDbMText>;
