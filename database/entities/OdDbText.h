#pragma once
// Text entities: single-line text, attributes, attribute definitions and multi-line text.
//
// OdDbText ("TEXT", "AcDbText") is one line of characters in the plane of its normal. Its points
// are kept in the text's own coordinate system (x and y in the plane, the elevation along the
// normal) and handed out in world coordinates. An annotative text keeps per-scale position,
// alignment point, rotation and horizontal mode in its context data: getters read the current
// context's value when it is not the default one; setters write the text's own value when there
// is no current context or it is the default one, and the current context's value whenever there
// is one. Getters pass the read gate (61), setters the write gate (62).

#include "database/entities/OdDbEntity.h"
#include "database/entities/OdDbMText.h"

class OdGePoint2d;
class OdGePoint3d;
class OdGeVector3d;

namespace OdDb {
enum TextHorzMode : OdInt32 {
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextAlign = 3,
  kTextMid = 4,
  kTextFit = 5,
};
enum TextVertMode : OdInt32 {
  kTextBase = 0,
  kTextBottom = 1,
  kTextVertMid = 2,
  kTextTop = 3,
};
} // namespace OdDb

class OdDbText : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbText)

public:
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  OdGePoint3d alignmentPoint() const;
  void setAlignmentPoint(const OdGePoint3d& alignmentPoint);
  // Radians about the normal; a value above 1e16 is stored as 0.
  double rotation() const;
  void setRotation(double rotation);
  OdDb::TextHorzMode horizontalMode() const;
  void setHorizontalMode(OdDb::TextHorzMode mode);
  OdDb::TextVertMode verticalMode() const;
  void setVerticalMode(OdDb::TextVertMode mode);
  // An annotative text answers its height at the current annotation scale.
  double height() const;
  void setHeight(double height);
  double widthFactor() const;
  void setWidthFactor(double widthFactor);
  // Reduced into [-pi, pi); OdError 5 when its magnitude exceeds 85 degrees.
  double oblique() const;
  void setOblique(double oblique);
  // Backward (generation bit 0x02) and upside down (0x04).
  bool isMirroredInX() const;
  void mirrorInX(bool mirror);
  bool isMirroredInY() const;
  void mirrorInY(bool mirror);
  OdGeVector3d normal() const;
  // Stored divided by its length; OdError 5 for a vector not longer than the global tolerance.
  void setNormal(const OdGeVector3d& normal);
  double thickness() const;
  void setThickness(double thickness);
  OdString textString() const;
  // Stores the text; a "TEXT" field that drove it is removed.
  void setTextString(const OdString& text);
  // A null style reads as the database's standard style, which is stored then.
  OdDbObjectId textStyle() const;
  void setTextStyle(const OdDbObjectId& textStyleId);

  bool isPlanar() const override;
  // The plane through the world position with the normal; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;
  // The four corners of the text box in world coordinates: top left, top right, bottom left,
  // bottom right.
  void getBoundingPoints(OdGePoint3dArray& points) const;

  // Recomputes the position (or, for aligned and fit texts, rotation with height or width
  // factor) from the alignment point by the justification and the measured text. The database
  // is the argument, else the text's; OdError 122 without either.
  virtual void adjustAlignment(OdDbDatabase* database = nullptr);

  // A text field makes the text its evaluated text.
  OdDbObjectId setField(const OdString& name, OdDbObject* field) override;
  // A text field leaves its evaluated text as the text.
  OdResult removeField(const OdDbObjectId& fieldId) override;

  // After a change (outside undo and file loading): realigned, then a "TEXT" field's value taken.
  void handleClose() override;

  // Filing. DWG: the compact data-flags form for DWG streams of files from AC1500, the full form
  // otherwise; text before AC1021 in files is narrow. DXF: "AcDbText" twice (the second holds
  // the vertical mode); R12 and older by release.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbText(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // An annotative text draws per viewport (nothing here outside extents calculation).
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // The database's TEXTSTYLE and TEXTSIZE.
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;
  // 137 for a matrix that is not uniformly scaled and orthogonal; mirroring follows MIRRTEXT.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // Any matrix; a mirrored copy mirrors its text.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
};
using OdDbTextPtr = OdSmartPtr<OdDbText>;

OD_DB_DECLARE_UNREAD_CLASS(OdDbAttribute, OdDbText)
OD_DB_DECLARE_UNREAD_CLASS(OdDbAttributeDefinition, OdDbText)
