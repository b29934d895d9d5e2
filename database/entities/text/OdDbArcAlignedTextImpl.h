#pragma once
// The data of arc-aligned text, its cached character layout and its layout computation.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbArcAlignedText;
class OdDbFiler;
class OdGiTextStyle;
class OdGiWorldDraw;

// One laid-out character, in the plane coordinates of the arc (origin at the centre).
struct ArcTextCharLayout {
  OdString character;
  double inkWidth = 0.0;
  double advance = 0.0;
  double inkLeft = 0.0;
  double chordAngle = 0.0;
  double cornerRadius = 0.0;
  OdGePoint3d position;
  OdGeVector3d direction;
  OdUInt8 underlined = 0;
  OdGePoint3d underlineStart;
  OdGePoint3d underlineEnd;
};

class OdDbArcAlignedTextImpl : public OdDbEntityImpl {
public:
  static OdDbArcAlignedTextImpl* getImpl(const OdDbArcAlignedText* text);

  // The entity audit only.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // The entity's conversion, then for R14 and older an anonymous block in its place.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // Attaches to another arc (null: detaches): OdError 63 when the id is no arc. The arc's
  // geometry is copied.
  void setArcId(const OdDbObjectId& arcId);
  // Copies centre, radius, angles and normal from the arc.
  void copyArcGeometry(const OdDbObject* arc);
  // The text in the narrow form of files before 2007: the big font's code page when it names
  // one, else the drawing's.
  OdString narrowText() const;
  // The standard text style when none is set and the text is in a database.
  OdDbObjectId effectiveStyleId();
  // Sets the style by its name (an unknown name is reported through the filer's audit info).
  void setStyleByName(const OdDbObject* object, const OdString& name, OdDbFiler* filer);
  // The style's name; empty when it does not open.
  OdString styleName();
  // Lays the characters out (when the cache is empty) and draws them in plane coordinates.
  void draw(OdGiWorldDraw* worldDraw);

  OdDbObjectId textStyleId;
  // The text style fields that are filed with the entity.
  OdString fontName;
  OdString bigFontName;
  double textSize = 0.2;
  double widthFactor = 1.0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  OdInt16 charset = 0;
  OdInt16 pitchAndFamily = 0;
  bool shxFont = true;

  OdUInt32 color = 0xC0000000u; // by layer
  OdInt16 reversedCharOrder = 0;
  OdInt16 alignment = 1; // 1 fit, 2 left, 3 right, 4 centred
  OdInt16 side = 1;      // 1 outside the arc
  OdInt16 wizardFlag = 0;
  OdInt16 direction = 1; // 2 counterclockwise, tops toward the centre
  OdString textString;
  double offsetFromArc = 0.0;
  double rightOffset = 0.0;
  double leftOffset = 0.0;
  OdGePoint3d center;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
  double charSpacing = 0.0;
  OdArray<ArcTextCharLayout> charLayouts;
  OdDbObjectId arcId;

private:
  // The drawing style of step 4 at height h, with the record (null: none open).
  void buildDrawingStyle(OdGiTextStyle& style, double height, const OdDbObject* record,
                         OdRxObject* database) const;
  void layOut(OdGiWorldDraw* worldDraw, const OdGiTextStyle& style, double height);
  void drawCharacter(OdGiWorldDraw* worldDraw, const ArcTextCharLayout& layout,
                     const OdGiTextStyle& style) const;
};
