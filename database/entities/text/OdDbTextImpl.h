#pragma once
// Implementations of the text entities.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdMTextPlacedFragment.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

class OdDbObjectContextData;
class OdDbTextObjectContextData;
class OdGeMatrix3d;
class OdGiCommonDraw;
class OdGiTextStyle;
class OdGiViewportDraw;

// Normal and thickness come from OdDb2dEntityImpl.
class OdDbTextImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  // Generation flags.
  enum : OdUInt8 {
    kMirroredInX = 0x02, // backward
    kMirroredInY = 0x04, // upside down
  };

  OdDbTextImpl();
  static OdDbTextImpl* getImpl(const OdDbText* text);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  // The common entity audit, then height, width factor, oblique angle and text style.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;

  // The context data marked default; null when there is none.
  OdSmartPtr<OdDbTextObjectContextData> defaultContext() const;
  // The change count of the style record (the standard style when none is set); the one last
  // seen when the record does not open.
  OdUInt32 styleRevision() const;
  // The style record's change count; realigns the text (upgraded to write) when it changed
  // since the last realignment and the modes compute the position.
  void refreshForStyleChange(const OdDbText* text) const;

  // Sets the position from a point in world coordinates: its x and y in the text's plane become
  // the position (of the context data when one is given, and the text's own when there is none
  // or it is the default context), its z there the elevation.
  virtual void setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context);
  // The same rule for the alignment point.
  void setAlignmentPoint(const OdGePoint3d& point, OdDbTextObjectContextData* context);
  // The text's current annotation-scale context data; null when it is not annotative.
  OdSmartPtr<OdDbTextObjectContextData> currentContext(const OdDbText* text) const;
  // The current context when it is not the default one, else null.
  OdSmartPtr<OdDbTextObjectContextData> readContext(const OdDbText* text) const;

  // Whether an annotative entity (text, attribute, multi-line text) is drawn in this draw, with
  // the context data it is drawn with (null when it has none) and the factor its height is drawn
  // at: the default context's scale over the drawn context's (1 for the default context, or when
  // a scale cannot be read or is zero). The context is that of the scale the drawing shows
  // (oddbAnnotationScaleForDraw: a paper-space viewport's own in its display); without one the
  // default context is drawn for explode, proxy graphics and extents, or when ANNOALLVISIBLE
  // shows every scale, else the entity is not drawn.
  static bool annotationDrawScale(const OdDbEntity* entity, OdGiCommonDraw* draw,
                                  OdSmartPtr<OdDbObjectContextData>& contextData, double& scale);
  // The entity's extended data of "AcadAnnoPO" starts with the 16-bit integer 1: an annotative
  // text faces the viewer.
  static bool hasAnnoPaperOrientation(const OdDbObject* object);

  // A world point from the text's own system, and back (the z there is the elevation).
  OdGePoint3d toWorld(const OdGePoint2d& point) const;
  OdGePoint3d toPlane(const OdGePoint3d& point) const;

  // The style record as a drawing style: the standard style when none is set.
  void fillTextStyle(OdGiTextStyle& style) const;
  // The text box relative to the position before rotation: the text drawn at height x factor.
  void measure(double factor, OdGePoint3d& minPoint, OdGePoint3d& maxPoint, double& boxHeight,
               double& boxWidth, double& descent) const;
  // Loads a context's values into the text: height scaled from the other context's scale to
  // the loaded one's, then rotation, points and horizontal mode.
  virtual void setFromContextData(OdDbObjectContextData* loaded, OdDbObjectContextData* other);
  // The core of transformation: `mirrorText` mirrors the text on a mirroring matrix (flipping Y
  // when `mirrorInY`), otherwise it stays readable. Always 0.
  virtual OdResult transformText(const OdGeMatrix3d& transform, bool mirrorText, bool mirrorInY);
  // Stores the text string; a "TEXT" field that drove it is removed.
  virtual void setTextStringFor(OdDbText* text, const OdString& string);
  // The string the text measures and draws with: its text string.
  virtual const OdString& textStringRef() const { return m_text; }
  // Every annotation context transformed like the text; the text's own values are restored.
  void transformContexts(const OdGeMatrix3d& transform, bool mirrorText, bool mirrorInY);
  // Draws the text (the string of its "TEXT" field when one is shown) into the draw; `string`
  // replaces the text string, and without `withFields` no field is shown.
  void draw(const OdDbText* text, OdGiCommonDraw* draw, OdGiViewportDraw* viewportDraw,
            const OdString* string = nullptr, bool withFields = true) const;
  // The grey box behind the field text, drawn before it.
  void drawFieldBackground(OdGiCommonDraw* draw, const OdGiTextStyle& style, const OdString& drawn,
                           const OdGePoint3d& position, const OdGeVector3d& direction,
                           const OdGeVector3d& normal) const;
  // --- Filing (OdDbTextFiling.cpp) ---

  // The text as narrow text of an old file: in the big font's code page when the style names a
  // big font (the drawing's when the big font is not a known one), else in the drawing's; what
  // the code page lacks becomes \M+ or \U+ escapes.
  OdAnsiString ansiTextString() const;
  // The text as the filer files it: narrow for file filers before AC1021, else unchanged.
  OdString filedTextString(const OdDbFiler* filer) const;
  // Looks the style up in the text's (else the filer's) database; OdError 122 without either. A
  // missing name is reported to the filer's audit info (one error found and fixed) and the style
  // stays.
  void setTextStyleByName(const OdDbObject* object, const OdString& name, OdDbFiler* filer);
  // A text record of a DXF file that names no style (group 7) has DXF's default, "Standard".
  void setDxfDefaultStyle(OdDbFiler* filer);
  // The same lookup for any text-like entity's style id (MText, dimensions).
  static void setTextStyleByName(OdDbDatabase* database, const OdDbObject* object,
                                 const OdString& name, OdDbFiler* filer, OdDbObjectId& styleId);
  // The first "AcDbText" subclass of DXF, written and read (attributes share it).
  void writeDxfTextGroups(OdDbDxfFiler* filer) const;
  OdResult readDxfTextGroups(OdDbText* text, OdDbDxfFiler* filer);
  // Strike-through codes ("%%k") into the "ACAD_XREC_ROUNDTRIP" record for releases up to
  // AC1024, and back after loading; DXF texts are realigned under "DxfTextAdjustAlignment".
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Restores the full text from the round-trip record when the loaded text still has the
  // checksum stored with it; the record goes either way.
  void restoreStrikeThrough(OdDbObject* object, OdDb::DwgVersion version);

  // The text data of another text-based entity (after the common entity data).
  void copyFrom(const OdDbTextImpl* other);

  OdDbObjectId m_textStyleId;
  OdUInt8 m_generationFlags = 0;
  double m_elevation = 0.0;
  OdGePoint2d m_position;       // in the text's own coordinate system
  OdGePoint2d m_alignmentPoint; // in the text's own coordinate system
  OdUInt8 m_horizontalMode = 0;
  OdUInt8 m_verticalMode = 0;
  double m_height = 1.0;
  double m_rotation = 0.0; // radians
  double m_widthFactor = 1.0;
  double m_oblique = 0.0; // radians
  OdString m_text;
  OdUInt32 m_styleRevision = 0; // the style's change count at the last realignment
};

class OdDbAttributeDefinition;
class OdDbAttribute;

// The data an attribute adds to its text; an attribute definition has the same fields in the
// same order (OdDbAttributeDefinitionImpl).
class OdDbAttributeImpl : public OdDbTextImpl {
public:
  // Attribute flags: bits 0-3 are those of DXF group 70 and of the DWG flags byte.
  enum : OdUInt8 {
    kInvisible = 0x01,
    kConstant = 0x02,
    kVerify = 0x04,
    kPreset = 0x08,
    kLockPosition = 0x10,
    kFlagsMask = 0x0F,
  };

  ~OdDbAttributeImpl() override;

  static OdDbAttributeImpl* getImpl(const OdDbObject* attributeOrDefinition);

  bool hasFlag(OdUInt8 flag) const { return (m_attributeFlags & flag) != 0; }
  void setFlag(OdUInt8 flag, bool on) {
    m_attributeFlags = on ? OdUInt8(m_attributeFlags | flag) : OdUInt8(m_attributeFlags & ~flag);
  }

  // As the text's setter; then a multi-line attribute's text goes one height above the point
  // along the text's up direction: in the multi-line context data of `context` (which must be
  // an OdDbMTextAttributeObjectContextData, else OdError_NotThatKindOfClass after the text part
  // is set) and, without a context or with the default one, in the embedded text.
  void setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context) override;
  // The text's context values, then the context's multi-line context into the embedded text.
  void setFromContextData(OdDbObjectContextData* loaded, OdDbObjectContextData* other) override;
  // The text, then the embedded text and the multi-line contexts by the same matrix.
  OdResult transformText(const OdGeMatrix3d& transform, bool mirrorText, bool mirrorInY) override;
  // The text's string, which a multi-line attribute's embedded text takes as its contents.
  void setTextStringFor(OdDbText* text, const OdString& string) override;

  // Release conversion of multi-line attributes (see OdDbMultilineAttribute.cpp).
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Gives the fields of the "MATT_ATTR_FIELDS" field to the single-line objects, one segment of
  // its code per line.
  static void distributeFields(OdDbObject* object, const OdArray<OdDbObjectPtr>& lines);

  // The multi-line context data of the attribute's annotation contexts registered in the
  // embedded text's own "ACDB_ANNOTATIONSCALES" collection; the number of contexts walked.
  int syncMTextContexts();
  // A new embedded text from the text's data, placed for `context` when given.
  void createMTextFromText(OdDbTextObjectContextData* context, OdDbText* object);
  // The conversion between the single-line and the multi-line form.
  void convertToMultiline(bool toMultiline, OdDbTextObjectContextData* context, OdDbText* object);
  // The embedded text: released when null, else held (no-op for the one held).
  void setMText(OdDbMText* mtext);
  // Set by the owning block reference around its own drawing of the attribute: the world draw
  // then draws nothing and leaves the drawing to the viewport draw.
  static void setDrawDeferred(const OdDbObject* attribute, bool deferred);
  // Clears the position loaded with a multi-line attribute, the embedded text's layout and
  // evaluated contents after a change (the close handling of both classes).
  void closeAfterChange(OdDbText* object);

  OdUInt16 m_fieldLength = 0;
  OdString m_tag;
  OdDbMTextPtr m_pMText; // the embedded text of a multi-line attribute; null otherwise
  OdUInt8 m_formatByte = 0;
  OdGePoint3d m_loadedPosition;
  bool m_bLoadedPositionValid = false;
  OdUInt8 m_attributeFlags = 0;
  mutable bool m_bDrawDeferred = false;
};

class OdDbAttributeDefinitionImpl : public OdDbAttributeImpl {
public:
  // The default value inside a block definition; the tag anywhere else.
  const OdString& textStringRef() const override;

  OdString m_prompt;
  OdUInt8 m_promptFormatByte = 0;
};

// Multi-line contents as the single-line text the file form of a multi-line attribute carries:
// paragraph breaks kept as "\P", underline and overline codes as percent codes, formatting
// dropped.
OdString oddbMTextContentsToText(const OdString& contents);

class OdDbField;
// Sets the evaluation option of the field (open for write) and of all its children.
void oddbSetFieldOptionRecursive(OdDbField* field, OdInt32 option);
