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

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/text/OdDbMText.h"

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

class OdDbAttributeDefinition;
class OdGeMatrix3d;
class OdGiCommonDraw;

// "ATTRIB" ("AcDbAttribute"): the value a block reference carries for one tag of its block.
class OdDbAttribute : public OdDbText {
  OD_DB_DECLARE_CLASS(OdDbAttribute)

public:
  // Shared with OdDbAttributeDefinition: tag, flags (1 invisible, 2 constant, 4 verify,
  // 8 preset), field length, position lock and the embedded multi-line text of a multi-line
  // attribute. Getters pass the read gate, setters the write gate.
  OdString tag() const;
  void setTag(const OdString& tag);
  // The attribute flag (bit 0), not the entity's visibility.
  bool isInvisible() const override;
  void setInvisible(bool invisible);
  bool isConstant() const;
  void setConstant(bool constant);
  bool isVerify() const;
  void setVerify(bool verify);
  bool isPreset() const;
  void setPreset(bool preset);
  // Kept and filed only.
  OdUInt16 fieldLength() const;
  void setFieldLength(OdUInt16 fieldLength);
  bool isPositionLocked() const;
  void setPositionLocked(bool locked);
  bool hasMText() const;
  // Null for a single-line attribute. The text is not in the database and has no owner.
  OdDbMTextPtr mtext() const;
  // Holds the text (no-op for the one held); null makes the attribute single-line and leaves
  // its text string alone.
  void setMText(OdDbMText* mtext);
  // To multi-line: a new embedded text from the text (placed for the current annotation
  // context). To single line: the contents without paragraph, overline and underline codes
  // and braces become the text string and the embedded text goes.
  void convertToMultiline(bool toMultiline);
  // Whether there is an embedded multi-line text; the text itself (null for none); with `create`,
  // a single-line one first becomes multi-line.
  bool isMTextAttribute() const;
  OdDbMTextPtr getMTextAttribute() const;
  void updateMTextAttribute(bool create);

  // A multi-line attribute sets its embedded text's contents too.
  // After a change: the loaded position is forgotten and the embedded text laid out anew.
  void handleClose() override;
  // DWG: the text's fields, then format byte (from version 28), tag, field length, flags,
  // position lock (from 26) and, for filers other than file filers, the embedded text.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

  // Fills the attribute from the definition (properties, extended data, text data, tag, flags,
  // a copy of its embedded text) and places it by the block reference's transform.
  void setFromDefinition(const OdDbAttributeDefinition* definition,
                         const OdGeMatrix3d& blockTransform);

protected:
  explicit OdDbAttribute(OdDbObjectImpl* impl) noexcept : OdDbText(impl) {}

  // ATTMODE 0 hides every attribute, 1 the invisible ones, 2 none.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // Nothing while the owning block reference defers it; a multi-line attribute draws its
  // embedded text; an annotative attribute (or one of an annotative block reference) draws per
  // viewport.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
};
using OdDbAttributePtr = OdSmartPtr<OdDbAttribute>;

// "ATTDEF" ("AcDbAttributeDefinition"): the template of an attribute inside a block definition,
// with a prompt. Its text string is the default value. In model or paper space it shows its tag;
// inside a block only a constant definition that ATTMODE shows is drawn, with its value.
class OdDbAttributeDefinition : public OdDbText {
  OD_DB_DECLARE_CLASS(OdDbAttributeDefinition)

public:
  // The accessors of OdDbAttribute, with the same behaviour.
  OdString tag() const;
  void setTag(const OdString& tag);
  // The attribute flag (bit 0), not the entity's visibility.
  bool isInvisible() const override;
  void setInvisible(bool invisible);
  bool isConstant() const;
  void setConstant(bool constant);
  bool isVerify() const;
  void setVerify(bool verify);
  bool isPreset() const;
  void setPreset(bool preset);
  // Kept and filed only.
  OdUInt16 fieldLength() const;
  void setFieldLength(OdUInt16 fieldLength);
  bool isPositionLocked() const;
  void setPositionLocked(bool locked);
  bool hasMText() const;
  // Null for a single-line attribute. The text is not in the database and has no owner.
  OdDbMTextPtr mtext() const;
  // Holds the text (no-op for the one held); null makes the attribute single-line and leaves
  // its text string alone.
  void setMText(OdDbMText* mtext);
  // To multi-line: a new embedded text from the text (placed for the current annotation
  // context). To single line: the contents without paragraph, overline and underline codes
  // and braces become the text string and the embedded text goes.
  void convertToMultiline(bool toMultiline);
  // Whether there is an embedded multi-line text; the text itself (null for none); with `create`,
  // a single-line one first becomes multi-line.
  bool isMTextAttribute() const;
  OdDbMTextPtr getMTextAttribute() const;
  void updateMTextAttribute(bool create);

  // A multi-line attribute sets its embedded text's contents too.
  // After a change: the loaded position is forgotten and the embedded text laid out anew.
  void handleClose() override;
  // DWG: the text's fields, then format byte (from version 28), tag, field length, flags,
  // position lock (from 26) and, for filers other than file filers, the embedded text.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

  OdString prompt() const;
  void setPrompt(const OdString& prompt);

  // Whether the definition draws its tag (true) and, when not, whether it draws at all (the
  // out flag: drawn with its value). The database is the given one, else the definition's; the
  // draw may be null.
  static bool tagOrValue(const OdDbAttributeDefinition* definition, OdDbDatabase* database,
                         OdGiCommonDraw* draw, bool& drawValue);

  // The entity's step, then a block that receives the definition is marked as holding
  // attribute definitions.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;

protected:
  explicit OdDbAttributeDefinition(OdDbObjectImpl* impl) noexcept : OdDbText(impl) {}

  // Inside a block, not drawn unless constant and shown by ATTMODE.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
};
using OdDbAttributeDefinitionPtr = OdSmartPtr<OdDbAttributeDefinition>;
