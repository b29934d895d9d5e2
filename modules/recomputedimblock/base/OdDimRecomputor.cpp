/*
 * Supplies what recomputors of different dimension types share: a snapshot of the dimension, the
 * scaled variables, and builders for the texts, lines, arrowheads and frames of its block.
 * getDimParams must run first, since the builders read its linetypes, transparency, text settings
 * and database from the members. Text positions are held in the plane of the normal, and
 * setDimParams turns them back to world. The builders append to a list owned by the caller, and a
 * derived class decides their order and supplies the geometry.
 */
#include "modules/recomputedimblock/base/OdDimRecomputor.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "modules/recomputedimblock/base/OdRecomputorEngine.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <numbers>

namespace {

// The builders work in the plane of the dimension, so turns are made about this axis.
const OdGeVector3d kZAxis(0, 0, 1);

template <class T>
OdSmartPtr<T> newEntity() {
  return T::createObject();
}

} // namespace

OdDimRecomputor::OdDimRecomputor() = default;
OdDimRecomputor::~OdDimRecomputor() = default;

// --- Variables -----------------------------------------------------------------------------------

double OdDimRecomputor::scaledDimasz(const OdDbDimStyleTableRecord* r) {
  return r->dimasz() * r->dimscale();
}
double OdDimRecomputor::scaledDimcen(const OdDbDimStyleTableRecord* r) {
  return r->dimcen() * r->dimscale();
}
double OdDimRecomputor::scaledDimdle(const OdDbDimStyleTableRecord* r) {
  return r->dimdle() * r->dimscale();
}
double OdDimRecomputor::scaledDimexe(const OdDbDimStyleTableRecord* r) {
  return r->dimexe() * r->dimscale();
}
double OdDimRecomputor::scaledDimexo(const OdDbDimStyleTableRecord* r) {
  return r->dimexo() * r->dimscale();
}
// The sign survives the scaling and carries meaning: a negative gap asks for a frame around the
// text. With a gap of -0.09 and a scale of 10 the result is -0.9, so code that needs a distance
// takes the absolute value.
double OdDimRecomputor::scaledDimgap(const OdDbDimStyleTableRecord* r) {
  return r->dimgap() * r->dimscale();
}
double OdDimRecomputor::scaledDimtsz(const OdDbDimStyleTableRecord* r) {
  return r->dimtsz() * r->dimscale();
}
double OdDimRecomputor::scaledDimtxt(const OdDbDimStyleTableRecord* r) {
  return r->dimtxt() * r->dimscale();
}

// A dimension outside a database counts as not metric.
bool OdDimRecomputor::isMetric() const {
  return database && database->getMEASUREMENT() == 1;
}

// --- Snapshot ------------------------------------------------------------------------------------

void OdDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                   OdDbDimensionObjectContextData* context) {
  linetypeId = dimension->linetypeId();
  linetypeScale = dimension->linetypeScale();
  lineWeight = OdInt16(dimension->lineWeight());
  transparency = dimension->transparency().value();
  // This may be null for a dimension that is not in a database, so the later uses test it first.
  database = dimension->database();

  // A negative DIMLFAC applies only in a paper-space layout.
  linearScale = dimension->dimlfac();
  bool paperLayout = false;
  if (database && !dimension->ownerId().isNull()) {
    // The space counts as paper when the owner block is a layout other than model space. An owner
    // that cannot be opened counts as not paper.
    const OdDbBlockTableRecordPtr owner =
        OdDbBlockTableRecord::cast(dimension->ownerId().openObjectOrNull(OdDb::kForRead).get());
    paperLayout =
        !owner.isNull() && owner->isLayout() && dimension->ownerId() != database->getModelSpaceId();
  }
  // A factor of -2 thus becomes 2 in a paper-space layout and 1 elsewhere, while a factor of 2
  // stays 2 in both.
  if (paperLayout)
    linearScale = std::fabs(linearScale);
  else if (linearScale < 0.0)
    linearScale = 1.0;

  toleranceAlignment = dimension->dimtaln() ? 1 : 0;
  normal = dimension->normal();
  dimensionText = dimension->dimensionText();
  if (context) {
    // The scale's own text placement, at the entity's elevation.
    userTextPosition = context->defaultTextPosition() ? 0 : 1;
    // The context stores a 2D point that is already in the plane, so it needs just the elevation;
    // the dimension's own point below is in world coordinates and has to be transformed.
    const OdGePoint2d location = context->textPosition();
    textPosition.set(location.x, location.y, dimension->elevation());
    // initDimensionMText reads this flag to decide whether a fixed style height is multiplied by
    // DIMSCALE.
    textPositionFromContext = 1;
    textRotation = context->textRotation();
  } else {
    userTextPosition = dimension->isUsingDefaultTextPosition() ? 0 : 1;
    textPosition = dimension->textPosition();
    textPosition.transformBy(OdGeMatrix3d::worldToPlane(normal));
    textRotation = dimension->textRotation();
  }
  horizontalRotation = dimension->horizontalRotation();
  // Tiny angles become exactly zero, so that later tests for a user rotation, which use a much
  // finer tolerance, do not take rounding noise for one.
  if (std::fabs(textRotation) <= 1e-5)
    textRotation = 0.0;
  lineSpacingStyle = dimension->textLineSpacingStyle();
  lineSpacingFactor = dimension->textLineSpacingFactor();
  attachment = dimension->textAttachment();
  // Returns the fill bits and sets textFillColor through its argument.
  textFill = dimension->textFillSettings(textFillColor);
  fixedExtLineOn = dimension->dimfxlonValue() ? 1 : 0;
  // Scaled here once, so createExtensionLine can compare it directly with drawn lengths.
  fixedExtLineLength = dimension->dimfxlValue() * dimension->dimscale();
  dimLineLinetype = dimension->effectiveDimLinetype();
  extLine1Linetype = dimension->effectiveExt1Linetype();
  extLine2Linetype = dimension->effectiveExt2Linetype();
  // Each part without a linetype of its own falls back to the linetype of the dimension.
  if (dimLineLinetype.isNull())
    dimLineLinetype = linetypeId;
  if (extLine1Linetype.isNull())
    extLine1Linetype = linetypeId;
  if (extLine2Linetype.isNull())
    extLine2Linetype = linetypeId;
  // Arrow flips belong to the scale when a context is given, just like the text placement above.
  if (context) {
    arrow1Flipped = context->firstArrowFlipped() ? 1 : 0;
    arrow2Flipped = context->secondArrowFlipped() ? 1 : 0;
  } else {
    arrow1Flipped = dimension->isArrowFirstFlipped() ? 1 : 0;
    arrow2Flipped = dimension->isArrowSecondFlipped() ? 1 : 0;
  }
  inspection = dimension->inspectionOn() ? 1 : 0;
  inspectionFlags = dimension->inspectionFlags();
  inspectionLabel = dimension->inspectionLabel();
  inspectionRate = dimension->inspectionRate();
}

void OdDimRecomputor::setDimParams(OdDbDimension* dimension,
                                   OdDbDimensionObjectContextData* context) {
  // A context receives the plane position as it is. If it is not the default one, the dimension
  // keeps its own text position, since that belongs to the default scale.
  if (context) {
    context->setTextPosition(OdGePoint2d(textPosition.x, textPosition.y));
    if (!context->isDefaultContext())
      return;
  }
  // A copy is transformed, so textPosition itself stays in the plane and the method can run again
  // with the same result.
  OdGePoint3d world = textPosition;
  world.transformBy(OdGeMatrix3d::planeToWorld(normal));
  dimension->setTextPosition(world);
}

// These three do nothing, so a derived class overrides just the steps it has.
void OdDimRecomputor::buildDimension(OdDbEntityPtrList&, OdDbDimStyleTableRecord*) {}
void OdDimRecomputor::preprocessDimPoints(OdDbDimStyleTableRecord*) {}
void OdDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {}

void OdDimRecomputor::formatMeasurementText(OdString& out, OdDbDimStyleTableRecord* record) {
  composeMeasurementText(out, record);
  // Turns the first \X, which separates the text above and below the dimension line, into the
  // paragraph break \P. In 10\X20 the match is at index 2, so the character at index 3 changes and
  // the length stays the same.
  const int split = out.findSubstring(u"\\X");
  if (split >= 0)
    out.setCharAt(split + 1, u'P');
}

// --- Builders ------------------------------------------------------------------------------------

void OdDimRecomputor::appendEntity(OdDbEntityPtrList& entities, OdDbEntity* entity) {
  // A null entity throws here, so it never reaches the list. The list refers to the same object as
  // the caller, which may go on changing it after this call.
  if (!entity)
    throw OdError(eNotThatKindOfClass);
  entities.append(OdSmartPtr<OdDbEntity>(entity));
}

void OdDimRecomputor::initDimensionMText(OdDbMText* text, OdDbDimStyleTableRecord* record) {
  // The defaults come first, because the settings below must override them.
  if (database)
    text->setDatabaseDefaults(database);
  OdDbObjectId styleId = record->dimtxsty();
  if (styleId.isNull() && database)
    styleId = database->getTextStyleStandardId();
  OdDbTextStyleTableRecordPtr style =
      OdDbTextStyleTableRecord::cast(styleId.openObjectOrNull(OdDb::kForRead).get());
  // Second fallback: an id that does not open as a text style is replaced by the Standard style,
  // as a null id was above. Without a database the text keeps the style it was created with.
  if (style.isNull() && database) {
    styleId = database->getTextStyleStandardId();
    style = OdDbTextStyleTableRecord::cast(styleId.openObjectOrNull(OdDb::kForRead).get());
  }
  if (!styleId.isNull())
    text->setTextStyle(styleId);
  // Zero width turns off word wrapping, so lines break just where the contents say so.
  text->setWidth(0.0);
  text->setColor(record->dimclrt());
  text->setTransparency(OdCmPackedTransparency(transparency));
  // A style with a fixed height overrides DIMTXT. With DIMTXT 0.18 and a scale of 10 the height is
  // 1.8; a style height of 0.25 gives 0.25, or 2.5 when the text position came from a context.
  double height = scaledDimtxt(record);
  if (!style.isNull() && std::fabs(style->textSize()) > 1e-10)
    height = style->textSize() * (textPositionFromContext ? record->dimscale() : 1.0);
  if (height > 0.0)
    text->setTextHeight(height);
  // The layout places texts by their middle, so they are built that way whatever the user's
  // attachment is.
  text->setAttachment(OdDbMText::kMiddleCenter);
  // Values outside the accepted ones are replaced rather than passed on: a style other than 2
  // becomes 1, and a factor outside 0.25 to 4, such as 5, becomes 1.
  text->setLineSpacingStyle(lineSpacingStyle == 2 ? 2 : 1);
  text->setLineSpacingFactor(
      lineSpacingFactor < 0.25 || lineSpacingFactor > 4.0 ? 1.0 : lineSpacingFactor);
  text->setLineWeight(OdDb::LineWeight(lineWeight));
  // Bit 1 selects the background colour and bit 2 the stored fill colour; other nonzero values
  // still switch the fill on.
  if (textFill != 0) {
    text->setBackgroundFill(true);
    if (textFill & 1)
      text->setUseBackgroundColor(true);
    text->setBackgroundScaleFactor(isMetric() ? 1.1 : 1.25);
    if (textFill & 2)
      text->setBackgroundFillColor(textFillColor);
  }
}

void OdDimRecomputor::createDimensionText(OdSmartPtr<OdDbMText>& text,
                                          OdDbDimStyleTableRecord* record) {
  // The result is cleared first, because a dimension text of a single space means no text and
  // leaves it null. Callers have to test for that.
  text.release();
  if (dimensionText == OdString(u" "))
    return;
  OdSmartPtr<OdDbMText> mtext = newEntity<OdDbMText>();
  initDimensionMText(mtext.get(), record);
  mtext->setLocation(OdGePoint3d(textPosition.x, textPosition.y, 0.0));
  OdString contents;
  formatMeasurementText(contents, record);
  // The underline and overline conversion is done just when the user gave a text; a plain measured
  // value skips it.
  if (!dimensionText.isEmpty())
    contents = convertUnderlineOverline(contents);
  mtext->setContents(contents);
  text = mtext;
}

void OdDimRecomputor::createInspectionTexts(OdSmartPtr<OdDbMText>& label,
                                            OdSmartPtr<OdDbMText>& rate,
                                            OdDbDimStyleTableRecord* record) {
  // Without inspection, or without the bit for a text, the matching argument is left as it came.
  // The texts get no position here; createInspectionFrame works out the places for label and rate.
  if (!inspection)
    return;
  if (inspectionFlags & 0x10) {
    label = newEntity<OdDbMText>();
    initDimensionMText(label.get(), record);
    label->setContents(inspectionLabel);
  }
  if (inspectionFlags & 0x20) {
    rate = newEntity<OdDbMText>();
    initDimensionMText(rate.get(), record);
    rate->setContents(inspectionRate);
  }
}

void OdDimRecomputor::createExtensionLine(const OdGePoint3d& start, const OdGePoint3d& end,
                                          OdDbEntityPtrList& entities,
                                          OdDbDimStyleTableRecord* record, double textWidth,
                                          const OdGeVector3d& fallback, double oblique) {
  double ext = scaledDimexe(record);
  double off = scaledDimexo(record);
  // Lengths along a slanted line are stretched so that their reach across stays the same: at 30
  // degrees the sine is 0.5, and 0.18 becomes 0.36. Zero means no slant and must not reach the
  // division.
  if (std::fabs(oblique) > 1e-10) {
    const double s = std::fabs(std::sin(oblique));
    ext /= s;
    off /= s;
  }
  const OdGeVector3d d = end - start;
  const double length = d.length();
  OdGePoint3d from, to;
  if (length > 1e-10) {
    const OdGeVector3d u = d / length;
    if (fixedExtLineOn && scaledDimexo(record) + fixedExtLineLength < length)
      from = end - u * fixedExtLineLength;
    else
      from = start + u * off;
    to = end + u * ext;
    // The line is carried on under a text that sits over it: width 4 and gap 0.1 add 4.2.
    if (std::fabs(textWidth) > 1e-10)
      to += u * (textWidth + 2.0 * scaledDimgap(record));
  } else {
    // Start and end coincide, so they give no direction. The fallback must have unit length, or
    // the offset and the extension come out wrong.
    from = start + fallback * off;
    to = end + fallback * ext;
  }
  OdDbLinePtr line = newEntity<OdDbLine>();
  line->setStartPoint(from);
  line->setEndPoint(to);
  line->setColor(record->dimclre());
  line->setLineWeight(OdDb::LineWeight(record->dimlwe()));
  line->setTransparency(OdCmPackedTransparency(transparency));
  line->setLinetypeScale(linetypeScale);
  // No linetype is set here; the two callers below set it on the last list entry, so this line has
  // to be the last one appended.
  appendEntity(entities, line.get());
}

void OdDimRecomputor::createExtensionLine1(const OdGePoint3d& start, const OdGePoint3d& end,
                                           OdDbEntityPtrList& entities,
                                           OdDbDimStyleTableRecord* record, double textWidth,
                                           const OdGeVector3d& fallback) {
  if (record->dimse1())
    return;
  // The text width counts just for justification 3 with the text above the line, where the text
  // runs along the first extension line. The second line uses justification 4 in the same way.
  const double width = record->dimjust() == 3 && record->dimtad() == 1 ? textWidth : 0.0;
  createExtensionLine(start, end, entities, record, width, fallback, 0.0);
  entities.last()->setLinetypeId(extLine1Linetype);
}

void OdDimRecomputor::createExtensionLine2(const OdGePoint3d& start, const OdGePoint3d& end,
                                           OdDbEntityPtrList& entities,
                                           OdDbDimStyleTableRecord* record, double textWidth,
                                           const OdGeVector3d& fallback) {
  if (record->dimse2())
    return;
  // Mirrors the first extension line, with justification 4 as the case in which the text runs
  // along this one.
  const double width = record->dimjust() == 4 && record->dimtad() == 1 ? textWidth : 0.0;
  createExtensionLine(start, end, entities, record, width, fallback, 0.0);
  entities.last()->setLinetypeId(extLine2Linetype);
}

// The direction points from the tip into the body of the arrow, so callers pass the way back from
// the tip. It must lie in the plane and not be zero.
void OdDimRecomputor::createArrowhead(const OdGePoint3d& tip, const OdGeVector3d& direction,
                                      OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record,
                                      const OdDbObjectId& block) {
  const double s = scaledDimasz(record);
  if (std::fabs(s) <= 1e-10)
    return;
  if (block.isNull()) {
    // A null block means the default filled arrow, drawn as a triangle of length s and width s /
    // 3: size 0.18 gives 0.03 on each side of the axis. The last two points share the tip, which
    // closes the four-point solid to a triangle.
    const OdGeVector3d p = kZAxis.crossProduct(direction).normal();
    OdDbSolidPtr solid = newEntity<OdDbSolid>();
    solid->setPointAt(0, tip + direction * s + p * (s / 6.0));
    solid->setPointAt(1, tip + direction * s - p * (s / 6.0));
    solid->setPointAt(2, tip);
    solid->setPointAt(3, tip);
    solid->setColor(record->dimclrd());
    solid->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, solid.get());
    return;
  }
  OdDbBlockReferencePtr reference = newEntity<OdDbBlockReference>();
  reference->setBlockTableRecord(block);
  reference->setPosition(tip);
  reference->setLineWeight(OdDb::LineWeight(record->dimlwd()));
  reference->setColor(record->dimclrd());
  reference->setScaleFactors(OdGeScale3d(s, s, s));
  // The block is turned to face the tip, against the given direction. Direction (0, 1) gives an
  // angle of -90 degrees, which is raised to 270 so that the rotation is not negative.
  double angle = std::atan2(-direction.y, -direction.x);
  if (angle < 0.0)
    angle += 2.0 * std::numbers::pi;
  reference->setRotation(angle);
  appendEntity(entities, reference.get());
}

void OdDimRecomputor::createArrowhead1(const OdGePoint3d& tip, const OdGeVector3d& direction,
                                       OdDbEntityPtrList& entities,
                                       OdDbDimStyleTableRecord* record) {
  // The flag is read from the record at the time of the call, so clearing it beforehand brings the
  // arrowhead back.
  if (record->dimsd1())
    return;
  createArrowhead(tip, direction, entities, record, record->arrowBlockId(0));
}

void OdDimRecomputor::createArrowhead2(const OdGePoint3d& tip, const OdGeVector3d& direction,
                                       OdDbEntityPtrList& entities,
                                       OdDbDimStyleTableRecord* record) {
  if (record->dimsd2())
    return;
  createArrowhead(tip, direction, entities, record, record->arrowBlockId(1));
}

// Builds the line without adding it to a list; the caller appends it. Leaders and frames use it
// too, which gives them the colour and weight of the dimension line. A null linetype leaves the
// line's own setting.
OdSmartPtr<OdDbEntity> OdDimRecomputor::createDimLine(const OdGePoint3d& start,
                                                      const OdGePoint3d& end,
                                                      OdDbDimStyleTableRecord* record,
                                                      const OdDbObjectId& linetype) {
  OdDbLinePtr line = newEntity<OdDbLine>();
  line->setStartPoint(start);
  line->setEndPoint(end);
  line->setColor(record->dimclrd());
  line->setLineWeight(OdDb::LineWeight(record->dimlwd()));
  if (!linetype.isNull())
    line->setLinetypeId(linetype);
  line->setLinetypeScale(linetypeScale);
  line->setTransparency(OdCmPackedTransparency(transparency));
  return OdSmartPtr<OdDbEntity>(line.get());
}

void OdDimRecomputor::createTextFrame(OdDbDimStyleTableRecord* record, OdDbMText* text,
                                      OdDbEntityPtrList& entities) {
  // The frame depends on the sign of the gap, so a gap of zero or more draws nothing.
  if (!text || scaledDimgap(record) >= 0.0)
    return;
  const double g = std::fabs(scaledDimgap(record));
  const OdGeVector3d direction = text->direction();
  // The text is laid flat for the measurement, because the extents of a turned text would be
  // larger than its own box. The direction is restored before the test below can return.
  text->setDirection(OdGeVector3d(1, 0, 0));
  OdGeExtents3d extents;
  const bool measured = text->getGeomExtents(extents) == eOk && extents.isValidExtents();
  text->setDirection(direction);
  if (!measured)
    return;
  const OdGePoint3d low = extents.minPoint();
  const OdGePoint3d high = extents.maxPoint();
  const double angle = std::atan2(direction.y, direction.x);
  // The flat box is widened by the gap and then turned about the text location. A box of 4 by 1
  // with gap 0.1 gives a frame of 4.2 by 1.2.
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(angle, kZAxis, text->location());
  OdGePoint3d corners[4] = {
      OdGePoint3d(low.x - g, low.y - g, low.z), OdGePoint3d(high.x + g, low.y - g, low.z),
      OdGePoint3d(high.x + g, high.y + g, low.z), OdGePoint3d(low.x - g, high.y + g, low.z)};
  for (OdGePoint3d& corner : corners)
    corner.transformBy(turn);
  // The remainder brings the fourth side back to the first corner.
  for (int i = 0; i < 4; ++i)
    appendEntity(entities,
                 createDimLine(corners[i], corners[(i + 1) % 4], record, linetypeId).get());
}

void OdDimRecomputor::createInspectionFrame(OdDbDimStyleTableRecord* record,
                                            OdRecomputorEngine& engine,
                                            OdDbEntityPtrList& entities) {
  if (!inspection)
    return;
  // Copied before engine.textPosition is overwritten below, since the whole row stays centred on
  // the old point.
  const OdGePoint3d p = engine.textPosition;
  const double angle = std::atan2(engine.textDirection.y, engine.textDirection.x);
  const OdGeMatrix3d m = OdGeMatrix3d::rotation(angle, kZAxis, p);
  // The row is computed as if it were horizontal, and each point is turned about its middle when
  // it is used.
  auto turned = [&](double x, double y) { return OdGePoint3d(x, y, p.z).transformBy(m); };
  const double tw = OdRecomputorEngine::boxWidth(engine.textBox);
  // A box that was not measured has no valid extents and counts as zero width.
  const double lw =
      engine.labelBox.isValidExtents() ? OdRecomputorEngine::boxWidth(engine.labelBox) : 0.0;
  const double rw =
      engine.rateBox.isValidExtents() ? OdRecomputorEngine::boxWidth(engine.rateBox) : 0.0;
  const double w = engine.totalTextWidth();
  const double g = std::fabs(scaledDimgap(record));
  const double x0 = p.x - w / 2.0;
  const bool label = (inspectionFlags & 0x10) != 0;
  const bool rate = (inspectionFlags & 0x20) != 0;
  double x1 = x0;
  if (label) {
    engine.labelPosition = turned(x0 + lw / 2.0, p.y);
    // Label, text and rate follow from left to right, two gaps apart. With p.x 10, total width
    // 8.4, widths 2, 4 and 2 and gap 0.1, x0 is 5.8, the label is centred at 6.8, x1 is 8, the
    // text is centred at 10 and the rate at 13.2.
    x1 = x0 + lw + 2.0 * g;
  }
  engine.textPosition = turned(x1 + tw / 2.0, p.y);
  if (rate)
    engine.ratePosition = turned(x1 + tw + 2.0 * g + rw / 2.0, p.y);
  const double h = engine.textHeight(1);
  const double y1 = p.y + h / 2.0;
  const double y0 = y1 - h;
  auto line = [&](double ax, double ay, double bx, double by) {
    appendEntity(entities, createDimLine(turned(ax, ay), turned(bx, by), record, linetypeId).get());
  };
  if (inspectionFlags & 3) {
    line(x0, y1, x0 + w, y1);
    line(x0, y0, x0 + w, y0);
    // The dividers stand in the middle of the double gaps, one gap past the label and one past the
    // text.
    if (label)
      line(x0 + g + lw, y1, x0 + g + lw, y0);
    if (rate)
      line(x1 + g + tw, y1, x1 + g + tw, y0);
    if (inspectionFlags & 1) {
      const double pi = std::numbers::pi;
      const double turn = engine.textRotation;
      // Half circles close the two ends: the left one runs from 90 to 270 degrees, the right one
      // from 270 to 450. The remainder of a full turn brings 450 back to 90.
      const struct {
        double x, from, to;
      } ends[2] = {{x0, pi / 2.0, 3.0 * pi / 2.0}, {x0 + w, 3.0 * pi / 2.0, 5.0 * pi / 2.0}};
      for (const auto& end : ends) {
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(turned(end.x, p.y));
        // Half the height as radius makes the arcs meet the top and bottom lines.
        arc->setRadius(h / 2.0);
        arc->setStartAngle(std::fmod(end.from + turn, 2.0 * pi));
        arc->setEndAngle(std::fmod(end.to + turn, 2.0 * pi));
        arc->setColor(record->dimclrd());
        arc->setLineWeight(OdDb::LineWeight(record->dimlwd()));
        if (!dimLineLinetype.isNull())
          arc->setLinetypeId(dimLineLinetype);
        arc->setLinetypeScale(linetypeScale);
        appendEntity(entities, arc.get());
      }
    } else {
      // With bit 2 alone the ends are pointed, their tips half the height beyond each side.
      line(x0 - h / 2.0, p.y, x0, y1);
      line(x0 - h / 2.0, p.y, x0, y0);
      line(x0 + w + h / 2.0, p.y, x0 + w, y1);
      line(x0 + w + h / 2.0, p.y, x0 + w, y0);
    }
  } else if (scaledDimgap(record) < 0.0) {
    const double left = x0 - g;
    const double right = left + 2.0 * g + w;
    line(left, y1, right, y1);
    line(left, y0, right, y0);
    line(left, y0, left, y1);
    line(right, y0, right, y1);
  }
}

// A null block is the default arrow and an id that does not open has no name, so both count as
// ordinary arrows. Otherwise the block name decides.
bool OdDimRecomputor::isTickArrowBlock(const OdDbObjectId& block) {
  if (block.isNull())
    return false;
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(block.openObjectOrNull(OdDb::kForRead).get());
  if (record.isNull())
    return false;
  return oddbIsUntrimmedArrowName(record->getName());
}

// Without a database the id comes back null, and the caller then leaves the layer alone.
void OdDimRecomputor::defpointsLayerId(OdDbObjectId& id) {
  id = database ? database->getLayerDefpointsId(true) : OdDbObjectId();
}

// Turns the plane axes by the negative of horizontalRotation: at 30 degrees the x axis becomes
// about (0.866, -0.5).
void OdDimRecomputor::horizontalAxes(OdGeVector3d& xAxis, OdGeVector3d& yAxis) const {
  xAxis = OdGeVector3d(1, 0, 0).rotateBy(-horizontalRotation, kZAxis);
  yAxis = OdGeVector3d(0, 1, 0).rotateBy(-horizontalRotation, kZAxis);
}
