#pragma once
// Implementation of the multi-line text entity: its renderer data (placement, contents and the
// outputs of the last layout), background and column settings, and the cached layout.

#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdMTextLayout.h"
#include "database/entities/text/OdMTextPlacedFragment.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdAnsiString.h"

class OdDbObjectContextData;
class OdDbMTextObjectContextData;
class OdAuditInfo;
class OdDbDxfFiler;
class OdDbFiler;
class OdGiCommonDraw;
class OdGiGeometry;
class OdGiTextStyle;

// The fill box behind the text.
class OdMTextBackgroundSettings {
public:
  OdMTextBackgroundSettings() { m_fillColor.setColorMethod(OdCmPackedColor::kNone); }

  OdUInt8 m_flags = 0; // bit 0 fill on, bit 1 the drawing's background colour
  double m_scaleFactor = 1.5;
  OdCmColor m_fillColor;
  OdUInt32 m_transparency = 0;
};

class OdDbMTextImpl : public OdDbEntityImpl, public OdMTextRendererData {
public:
  OdDbMTextImpl();
  static OdDbMTextImpl* getImpl(const OdDbMText* mtext);

  // The angle of the vector in the plane of the text's normal, in [0, 2π).
  double angleInTextPlane(const OdGeVector3d& vector) const {
    return oddbMTextAngleInPlane(m_normal, vector);
  }
  // Transforms the placement; a mirroring matrix keeps the text readable unless `mirrorText`.
  void transformPlacement(const OdGeMatrix3d& matrix, bool mirrorText) {
    oddbMTextTransformPlacement(*this, matrix, mirrorText);
  }

  // Takes the values of an annotation context that becomes current: placement, width, defined
  // height and the column settings (OdError_NotThatKindOfClass for another kind of context).
  void copyFromContextData(const OdDbObjectContextData* context);

  // Empties the cached layout.
  void invalidate() {
    m_fragments.clear();
    m_bNeedsLayout = true;
  }
  // Prepares the drawing style of the text: fonts of the text style (the database's standard
  // style when there is none), the text size, vertical as the drawing direction asks.
  void prepareTextStyle(OdRxObject* database, OdGiTextStyle& style, double textSize,
                        bool vertical) const;
  // Vertical layout by the drawing direction: 0, 3, 4 vertical; 5 and above by the style.
  bool isVertical(const OdGiTextStyle& style) const;
  // Builds the cache when empty (or the text style changed); draws it when `draw` is given.
  void layoutAndDraw(OdGiCommonDraw* draw, OdGiContext* context, OdUInt32 color, bool drawIt);
  // The cache, built through an extents collector when no context is given.
  void ensureLayout(OdGiContext* context);

  // Lays out one annotation context into `data` (not cached): the context's placement, width,
  // defined height and columns over the text's own values.
  void layoutForContext(const OdDbMTextObjectContextData* context, OdMTextRendererData& data);

  // The text box corners in the text's own coordinates: top left, top right, bottom left,
  // bottom right.
  void textBoxCorners(OdGePoint3dArray& points, const OdMTextRendererData& data) const;
  static void boxCornersForSize(double width, double height, const OdMTextRendererData& data,
                                OdGePoint3d* points);
  // Corners about the location mapped into the drawing by the text frame.
  static void frameMapping(const OdMTextRendererData& data, OdGePoint3d* points, int count);
  void drawBackground(OdGiCommonDraw* draw, const OdMTextBackgroundSettings& background,
                      const OdMTextRendererData& data, const OdMTextColumnSettings& columns) const;
  void computeFieldBoxes(OdGiContext* context, OdArray<OdMTextPlacedFragment>& fragments) const;
  void drawFragments(OdGiCommonDraw* draw, const OdMTextRendererData* data,
                     const OdArray<OdMTextPlacedFragment>& fragments) const;

  // --- Filing (OdDbMTextFiling.cpp) ---

  // Stores the direction read from a file: kept within 1e-10 of unit length, else normalised, or
  // the X axis for a vector near zero; a repair is reported to the audit info (found and fixed).
  void setDirectionChecked(const OdGeVector3d& vector, OdAuditInfo* auditInfo,
                           const OdDbObject* object);
  // A text height of exactly 0 becomes TEXTSIZE; reported (found and fixed) with an audit info.
  void repairZeroHeight(OdAuditInfo* auditInfo, const OdDbObject* object);
  // The contents as the filer files them: for file filers before AC1021 the narrow text of the
  // style (a null style becomes the standard one), handed out in `narrow` too.
  OdString filedContents(const OdDbFiler* filer, OdAnsiString* narrow);
  // Group 1 below 250 characters, else pieces with group 3 and a last one with group 1.
  void writeDxfContents(OdDbDxfFiler* filer);
  void setTextStyleByName(const OdDbObject* object, const OdString& name, OdDbFiler* filer);

  // --- Round trip through older releases (OdDbMTextRoundTrip.cpp, OdDbMTextConversion.cpp) ---

  // After loading (and after a save to an older release): old narrow contents converted, the
  // contents records and the "ACAD" blocks read back and removed, column texts merged again.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Before a save to an older release: columns split into texts, strike-through codes and
  // paragraph formatting rewritten, what the release lacks kept in round-trip records.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The contents (or a "TEXT" field's cached text) read as narrow text of an older release.
  void convertContentsFromOldRelease(OdDbMText* mtext);
  // The contents with paragraph indents and tabs turned into filler spaces and every wrapped
  // line ended by "\P".
  OdString contentsWithExplicitBreaks();
  // Line spacing style, attachment, drawing direction, text style and a foreign "ACAD_MTEXT_RT"
  // entry, after the entity audit.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;

  OdDbObjectId m_textStyleId;
  OdMTextBackgroundSettings m_background;
  OdMTextColumnSettings m_columns;
  OdDbObjectIdArray m_columnTextIds;
  bool m_bNeedsLayout = false;                // the cached fragments are out of date
  OdArray<OdMTextPlacedFragment> m_fragments; // cached until the next layout
  // The fonts and geometry of the text style the cache was laid out with.
  OdString m_styleSignature;
  OdString m_contentsBeforeRoundTrip;
  // What a text driven by its "TEXT" field lays out: the evaluated text with every field value
  // between "%<" and ">%"; empty for a text without one.
  OdString m_fieldContents;
};

// Copies a laid-out fragment into the public record of the fragment enumeration.
void oddbMTextFillFragmentData(const OdMTextPlacedFragment& fragment, OdMTextFragmentData& out);

// Lays out and draws renderer data of a text that is no MText entity (reactive text) in the
// colour word given (the drawing entity's colour); the fragments are kept in `fragments` when
// given.
void oddbMTextDrawRenderData(OdGiCommonDraw* draw, OdMTextRendererData& data,
                             const OdDbObjectId& textStyleId, OdUInt32 color, bool parseFields,
                             OdArray<OdMTextPlacedFragment>* fragments, bool drawIt);
