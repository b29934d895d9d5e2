// Single-line text: measuring, bounding points, drawing (field background, annotation scales)
// and transformation with the mirrored-text rules.

#include "database/entities/text/OdDbText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

namespace {

// Works on text as numbers in the plane of its normal, and goes to world coordinates only at the
// end. Measuring asks a vectorizing context for the ink extents and signs them for mirrored text;
// the bounding points and the mirroring rules both build on that result. Drawing first settles
// which annotation context and scale apply, then the style, an optional field background and the
// glyphs. A transformation carries the annotation contexts first, borrowing the text's own fields
// as scratch space, and the text itself afterwards, so that order has to stay.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kTol = 1e-10;
constexpr double kMaxRotation = 1e16;
const OdChar kTextFieldName[] = u"TEXT";

// Brings the atan2 result, which runs from -pi to pi, into one positive turn: the vector (0, -1)
// gives -pi/2 and returns 3*pi/2. A zero vector gives 0.
double angleInPlane(const OdGeVector3d& vector) {
  double angle = std::atan2(vector.y, vector.x);
  if (angle < 0.0)
    angle += kTwoPi;
  return angle;
}

// A rotation at or beyond the limit is dropped to 0 instead of being reduced by whole turns,
// because at such magnitudes a double no longer resolves a single turn.
double usableRotation(double rotation, double limit) {
  return std::fabs(rotation) >= limit ? 0.0 : rotation;
}

// The style of the text as measured and drawn: its record's style with the text's values.
void textStyleFor(const OdDbTextImpl* impl, double size, OdGiTextStyle& style) {
  impl->fillTextStyle(style);
  style.setObliquingAngle(impl->m_oblique);
  style.setTextSize(size);
  style.setXScale(impl->m_widthFactor);
  // Either source is enough to mirror the text. A flag on the text and one in the style record do
  // not cancel each other out.
  style.setUpsideDown((impl->m_generationFlags & OdDbTextImpl::kMirroredInY) != 0 ||
                      style.isUpsideDown());
  style.setBackward((impl->m_generationFlags & OdDbTextImpl::kMirroredInX) != 0 ||
                    style.isBackward());
}

// Scales the font's depth below the baseline to the text size, which corresponds to the height
// above it: with above 10, below -2 and size 2.5 the descent is 0.5. Without a font, or with a
// zero height above, it is 0, which also avoids the division.
double descentOf(const OdGiTextStyle& style) {
  const OdFont* font = style.font();
  if (!font || font->getAbove() == 0.0)
    return 0.0;
  return std::fabs(font->getBelow()) / font->getAbove() * style.textSize();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Measuring

void OdDbTextImpl::measure(double factor, OdGePoint3d& minPoint, OdGePoint3d& maxPoint,
                           double& boxHeight, double& boxWidth, double& descent) const {
  OdGiTextStyle style;
  textStyleFor(this, m_height * factor, style);
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database());
  const OdString& text = textStringRef();
  context.textExtentsByVectorizing(style, text.wideChars(), OdInt32(text.length()), 0, minPoint,
                                   maxPoint);
  boxHeight = maxPoint.y - minPoint.y;
  boxWidth = maxPoint.x - minPoint.x;
  // Mirrored text gets a negative extent and a negated minimum, so minimum plus extent still
  // reaches the opposite edge. Ink from -0.5 to 2.5 becomes minimum 0.5 and height -3, which ends
  // at -2.5. maxPoint keeps its unmirrored value, and callers that combine it with minPoint must
  // allow for that.
  if (style.isUpsideDown()) {
    boxHeight = -boxHeight;
    minPoint.y = -minPoint.y;
  }
  if (style.isBackward()) {
    boxWidth = -boxWidth;
    minPoint.x = -minPoint.x;
  }
  descent = descentOf(style);
}

void OdDbText::getBoundingPoints(OdGePoint3dArray& points) const {
  requireOpenForRead();
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  // The stored height belongs to the default context, so another context's size is the height
  // times default scale over current scale. With a default of 0.02 and a current scale of 0.01 the
  // factor is 2. An unreadable or zero current scale leaves it at 1.
  double factor = 1.0;
  const OdDbTextObjectContextDataPtr context = impl->readContext(this);
  if (context) {
    double current = 0.0;
    if (context->getScale(current) == eOk && current != 0.0) {
      double byDefault = 1.0;
      if (const OdDbTextObjectContextDataPtr defaultData = impl->defaultContext())
        defaultData->getScale(byDefault);
      factor = byDefault / current;
    }
  }
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  double boxHeight = 0.0;
  double boxWidth = 0.0;
  double descent = 0.0;
  impl->measure(factor, minPoint, maxPoint, boxHeight, boxWidth, descent);

  const OdGePoint2d origin = context ? context->position() : impl->m_position;
  const double left = origin.x + minPoint.x;
  const double bottom = origin.y + minPoint.y;
  const double elevation = impl->m_elevation;
  // Replaces what the caller passed in. The order is top left, top right, bottom left, bottom
  // right, which is not a walk around the outline, so the points cannot be used directly as a
  // polygon.
  points.clear();
  points.append(OdGePoint3d(left, bottom + boxHeight, elevation));
  points.append(OdGePoint3d(left + boxWidth, bottom + boxHeight, elevation));
  points.append(OdGePoint3d(left, bottom, elevation));
  points.append(OdGePoint3d(left + boxWidth, bottom, elevation));
  const double rotation = context ? context->rotation() : impl->m_rotation;
  // The turn is about the insertion point and must come before the step to world coordinates,
  // because the Z axis used here is that of the text's plane. Negligible rotations and those above
  // 1e10 are skipped.
  if (std::fabs(rotation) > kTol && std::fabs(rotation) <= 1e10) {
    const OdGeMatrix3d turn = OdGeMatrix3d::rotation(rotation, OdGeVector3d::kZAxis,
                                                     OdGePoint3d(origin.x, origin.y, elevation));
    for (OdGePoint3d& point : points)
      point.transformBy(turn);
  }
  for (OdGePoint3d& point : points)
    point = oddbOcsToWorld(point, impl->m_normal);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool OdDbText::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  // Returning false requests a separate draw for each viewport. Annotative text needs that because
  // the context and the size it shows depend on the annotation scale in effect there.
  if (impl->isAnnotative() && worldDraw->regenType() < kOdGiRegenForExtents)
    return false;
  impl->refreshForStyleChange(this);
  impl->draw(this, worldDraw, nullptr);
  return true;
}

// The same object is passed twice: as the common draw interface, and as the viewport that enables
// the viewer-facing branch in draw.
void OdDbText::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  OdDbTextImpl::getImpl(this)->draw(this, viewportDraw, viewportDraw);
}

namespace {

// The scale of a context data: that of the scale object it names, else that of the collection's
// context it is listed under. False when neither can be read.
bool contextScale(OdDbObjectContextData* data, const OdDbContextDataSubManager& contexts,
                  const OdDbObjectContextCollection* collection, double& scale) {
  // Starts as a failure so that data of neither text type goes on to the search through the
  // collection.
  OdResult named = eInvalidInput;
  if (const OdDbTextObjectContextDataPtr text = OdDbTextObjectContextData::cast(data))
    named = text->getScale(scale);
  else if (const OdDbMTextObjectContextDataPtr mtext = OdDbMTextObjectContextData::cast(data))
    named = mtext->getScale(scale);
  if (named == eOk)
    return true;
  if (!collection)
    return false;
  for (OdUInt32 index = 0; index < contexts.contextCount(); ++index) {
    // The data is matched by object identity, and the context id at the same index then leads to
    // the scale in the collection. The first match settles the result, hence the plain failure
    // after the inner loop.
    if (contexts.dataAt(index).get() != data)
      continue;
    const OdIntPtr id = contexts.contextIdAt(index);
    for (OdDbObjectContextCollectionIteratorPtr it = collection->newIterator(); !it->done();
         it->next()) {
      const OdDbAnnotationScalePtr candidate = OdDbAnnotationScale::cast(it->getContext().get());
      if (candidate && candidate->uniqueIdentifier() == id)
        return candidate->getScale(scale) == eOk;
    }
    return false;
  }
  return false;
}

} // namespace

// Returns false only when the text is not to be drawn at this scale. A true result with null
// context data means that the text's own values apply at scale 1, as happens without a database or
// without any contexts.
bool OdDbTextImpl::annotationDrawScale(const OdDbEntity* entity, OdGiCommonDraw* draw,
                                       OdDbObjectContextDataPtr& contextData, double& scale) {
  scale = 1.0;
  contextData = OdDbObjectContextDataPtr();
  OdDbDatabase* owningDatabase = entity->database();
  OdDbContextDataSubManager* contexts = OdDbEntityImpl::getImpl(entity)->annotationScaleContexts();
  if (!owningDatabase || !contexts || contexts->contextCount() == 0)
    return true;
  if (const OdDbObjectContextPtr shown = oddbAnnotationScaleForDraw(draw, owningDatabase, entity))
    contextData = OdDbObjectContextData::cast(contexts->getContextData(shown.get()).get());
  const OdDbObjectContextManagerPtr contextManager = owningDatabase->objectContextManager();
  const OdDbObjectContextCollection* collection =
      contextManager
          ? contextManager->getContextCollection(OdString(kAnnotationScalesCollectionName))
          : nullptr;
  const OdDbObjectContextDataPtr defaultData = oddbGetDefaultContextData(*contexts);
  // The text has no data for the scale being shown. It is then hidden, unless the regeneration
  // type lies past rendering or all annotative objects are set visible, in which case the default
  // context stands in.
  if (!contextData) {
    const bool showAll = owningDatabase->getTILEMODE() == 1
                             ? owningDatabase->getANNOALLVISIBLE() == 1
                             : false; // a layout's own show-all setting is not kept yet
    if (draw->regenType() > kOdGiRegenRender || showAll)
      contextData = defaultData;
    if (!contextData)
      return false;
  }
  // The text's height is already the one for the default context, so scale stays 1.
  if (contextData->isDefaultContext())
    return true;
  // A scale that cannot be read or is zero also leaves the factor at 1, which keeps the text
  // visible at its stored height and avoids dividing by zero.
  double used = 0.0;
  if (!contextScale(contextData.get(), *contexts, collection, used) || used == 0.0)
    return true;
  double byDefault = 1.0;
  if (defaultData && !contextScale(defaultData.get(), *contexts, collection, byDefault))
    byDefault = 1.0;
  scale = byDefault / used;
  return true;
}

// Draws the given string, or the text's own when string is null. viewportDraw is null on the world
// pass, which rules out turning the text towards the viewer.
void OdDbTextImpl::draw(const OdDbText* text, OdGiCommonDraw* draw, OdGiViewportDraw* viewportDraw,
                        const OdString* string, bool withFields) const {
  OdGiContext* drawContext = draw->context();
  OdString drawn = string ? *string : textStringRef();
  OdString marked;
  // The field background is a screen aid, so extents and plots skip this branch and use the plain
  // string.
  if (withFields && text->hasFields() && draw->regenType() != kOdGiRegenForExtents &&
      !(drawContext && drawContext->isPlotGeneration())) {
    const OdDbFieldPtr field =
        OdDbField::cast(text->openField(OdString(kTextFieldName), OdDb::kForRead).get());
    OdDbDatabase* owningDatabase = database();
    OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
    if (field && drawContext && drawContext->database() && host && host->getFIELDDISPLAY() != 0) {
      // The marked text is kept apart because it later tells that a background is due. The drawn
      // string loses its markers, so "%<12.5>%" is shown as "12.5", and a field that evaluates to
      // nothing shows dashes.
      marked = field->fieldCodeText(kOdFieldEvaluatedText | kOdFieldAddMarkers);
      drawn = marked;
      drawn.replaceSubstring(u"%<", u"");
      drawn.replaceSubstring(u">%", u"");
      if (drawn.isEmpty())
        drawn = OdString(u"----");
    }
  }

  // Size and the context whose values are drawn.
  double size = std::fabs(m_height);
  OdDbTextObjectContextDataPtr context;
  if (isAnnotative()) {
    double scale = 1.0;
    OdDbObjectContextDataPtr drawnData;
    if (!annotationDrawScale(text, draw, drawnData, scale))
      return;
    context = OdDbTextObjectContextData::cast(drawnData.get());
    size = m_height * scale;
  }
  OdGiTextStyle style;
  fillTextStyle(style);
  style.setTextSize(size);
  style.setXScale(std::fabs(m_widthFactor));
  style.setObliquingAngle(m_oblique);
  style.setUpsideDown((m_generationFlags & kMirroredInY) != 0 || style.isUpsideDown());
  // The style receives the absolute width factor, so a negative one is expressed by toggling the
  // backward state. A factor of -0.8 draws at 0.8 backward, or forward if the text was already
  // backward.
  bool backward = (m_generationFlags & kMirroredInX) != 0 || style.isBackward();
  if (m_widthFactor < -kTol)
    backward = !backward;
  style.setBackward(backward);

  // The default context is drawn from the text's own fields; only another context overrides
  // rotation and position.
  const bool fromContext = context && !context->isDefaultContext();
  const double rotation =
      usableRotation(fromContext ? context->rotation() : m_rotation, kMaxRotation);
  OdGeVector3d direction =
      oddbOcsToWorld(OdGeVector3d(std::cos(rotation), std::sin(rotation), 0.0), m_normal);
  const OdGePoint3d position = toWorld(fromContext ? context->position() : m_position);
  OdGeVector3d normal = m_normal;

  // Has to come before the text call, or the filled box would cover the glyphs.
  if (!marked.isEmpty())
    drawFieldBackground(draw, style, drawn, position, direction, normal);

  // Text that faces the viewer.
  if (viewportDraw && isAnnotative() && draw->regenType() < kOdGiRegenForExplode) {
    // The first xdata item holds the application name, so the value sits in the second. A 1070
    // value of 1 makes the text follow the view.
    const OdResBufPtr xdata = text->getXData(OdLiteralString(u"AcadAnnoPO"));
    const OdResBufPtr first = xdata ? xdata->next() : OdResBufPtr();
    if (first && first->groupCode() == 1070 && first->getInt16() == 1) {
      // The eye axes are taken into model space to become the text's normal and direction, and are
      // normalized because the view transform may scale. The position stays as it was.
      const OdGeMatrix3d eyeToModel = viewportDraw->viewport().getEyeToModelTransform();
      normal = OdGeVector3d::kZAxis;
      normal.transformBy(eyeToModel);
      normal.normalize();
      direction = OdGeVector3d::kXAxis;
      direction.transformBy(eyeToModel);
      direction.normalize();
    }
  }
  draw->geometry().text(position, normal, direction, drawn.wideChars(), OdInt32(drawn.length()),
                        false, &style);
}

void OdDbTextImpl::drawFieldBackground(OdGiCommonDraw* draw, const OdGiTextStyle& style,
                                       const OdString& drawn, const OdGePoint3d& position,
                                       const OdGeVector3d& direction,
                                       const OdGeVector3d& normal) const {
  OdGeMatrix3d placing;
  const double oblique = style.obliquingAngle();
  // The shear moves points sideways by y times the tangent: at 15 degrees a point 2.5 above the
  // baseline moves by about 0.67. Angles from 85 to 275 degrees get no shear, since the tangent
  // grows without bound near 90 and 270.
  if (oblique != 0.0 && (oblique < 85.0 * kPi / 180.0 || oblique > 275.0 * kPi / 180.0)) {
    OdGeMatrix3d shear;
    shear.entry[0][1] = std::tan(oblique);
    placing = shear;
  }
  OdGeMatrix3d mirror;
  mirror.entry[0][0] = style.isBackward() ? -1.0 : 1.0;
  mirror.entry[1][1] = style.isUpsideDown() ? -1.0 : 1.0;
  // Each preMultBy adds a step applied after the earlier ones: shear, then mirror about the text's
  // origin, then placement in the world. Another order would mirror about the world origin or
  // shear along the wrong axis.
  placing.preMultBy(mirror);
  const OdGeVector3d zAxis = normal.normal();
  const OdGeVector3d xAxis = direction.normal();
  const OdGeVector3d yAxis = zAxis.crossProduct(xAxis);
  OdGeMatrix3d frame;
  frame.setCoordSystem(position, xAxis, yAxis, zAxis);
  placing.preMultBy(frame);

  // One box over the field text: from the pen start (or the ink's left edge) to the advance,
  // from the descent below the baseline to the font's height above it.
  OdGiTextStyle measured = style;
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database());
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  OdGePoint3d endPoint;
  context.textExtentsByVectorizing(measured, drawn.wideChars(), OdInt32(drawn.length()), 4,
                                   minPoint, maxPoint, &endPoint);
  const double descent = descentOf(style);
  // This is the full height of the box, not its upper edge. With above 10, font height 12, size
  // 2.5 and descent 0.5 it is 3, so the box runs from -0.5 to 2.5.
  double top = style.textSize();
  if (const OdFont* font = style.font()) {
    if (font->getAbove() != 0.0)
      top = font->getHeight() / font->getAbove() * style.textSize();
  }
  // Ink that starts left of the pen widens the box; ink that starts to the right of it does not
  // narrow the box.
  const double left = minPoint.x <= 0.0 ? minPoint.x : 0.0;
  const double right = endPoint.x;
  OdGePoint3d corners[4] = {OdGePoint3d(left, -descent, 0.0), OdGePoint3d(right, -descent, 0.0),
                            OdGePoint3d(right, top - descent, 0.0),
                            OdGePoint3d(left, top - descent, 0.0)};
  for (OdGePoint3d& corner : corners)
    corner.transformBy(placing);

  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  // The fill type is remembered because the traits are shared with the text drawn next. The colour
  // is put back to the entity's own, not to whatever was set before the call.
  const OdGiFillType fill = traits.fillType();
  OdCmPackedColor grey;
  grey.setRGB(192, 192, 192);
  traits.setTrueColor(grey);
  traits.setFillType(kOdGiFillAlways);
  draw->geometry().polygon(4, corners);
  traits.setTrueColor(m_entityColor);
  traits.setFillType(fill);
}

// ---------------------------------------------------------------------------------------------
// Transformation

OdResult OdDbTextImpl::transformText(const OdGeMatrix3d& transform, bool mirrorText,
                                     bool mirrorInY) {
  // Must be read before baseTransformBy, as the map below needs the plane the stored values refer
  // to as well as the plane that results.
  const OdGeVector3d oldNormal = m_normal;
  baseTransformBy(transform);
  // Read from right to left: out of the old text plane into the world, through the transform, and
  // into the new text plane. Points and vectors can then be mapped in plane coordinates, and a
  // negative determinant means the text was mirrored.
  OdGeMatrix3d map = OdGeMatrix3d::worldToPlane(m_normal);
  map.postMultBy(transform);
  map.postMultBy(OdGeMatrix3d::planeToWorld(oldNormal));
  const double determinant = map.determinant();

  OdGePoint3d position(m_position.x, m_position.y, m_elevation);
  OdGePoint3d alignment(m_alignmentPoint.x, m_alignmentPoint.y, m_elevation);
  position.transformBy(map);
  alignment.transformBy(map);
  OdGePoint2d newPosition(position.x, position.y);
  OdGePoint2d newAlignment(alignment.x, alignment.y);
  m_elevation = alignment.z;

  const double rotation = usableRotation(m_rotation, kMaxRotation);
  // The two vectors stand for the whole shape of the text: this one runs along the baseline with
  // length height times width factor. A width factor of 0 counts as 1, and is stored as 1 after a
  // plain move.
  OdGeVector3d xVector(std::cos(rotation), std::sin(rotation), 0.0);
  if (m_height > 0.0)
    xVector *= m_widthFactor == 0.0 ? m_height : m_height * m_widthFactor;
  OdGeVector3d uVector(-std::sin(rotation), std::cos(rotation), 0.0);
  uVector *= m_height;
  if (m_oblique != 0.0) {
    // Leans the up vector by the oblique angle and lengthens it so that its part across the
    // baseline remains the height: height 2 at 15 degrees gives a length of about 2.07.
    uVector.rotateBy(-m_oblique, OdGeVector3d::kZAxis);
    uVector /= std::cos(m_oblique);
  }
  const OdGeVector3d xBefore = xVector;
  xVector.transformBy(map);
  uVector.transformBy(map);
  m_rotation = angleInPlane(xVector);
  // With both points in one place these two modes have no direction between them, so the rotation
  // is set to 0.
  if ((m_horizontalMode == 3 || m_horizontalMode == 5) && newPosition.isEqualTo(newAlignment))
    m_rotation = 0.0;

  if (determinant < 0.0) {
    // The mirror image is kept by toggling a flag, so mirroring twice restores the text. For the X
    // flag the baseline is also reversed: text at rotation 0 mirrored left to right maps to
    // direction (-1, 0), which is negated and leaves the rotation at 0.
    if (mirrorText) {
      if (mirrorInY) {
        m_generationFlags ^= kMirroredInY;
      } else {
        m_generationFlags ^= kMirroredInX;
        m_rotation = angleInPlane(-xVector);
      }
    } else {
      // Here the text stays readable. The flags are left alone, and the text is moved instead so
      // that it fills the space of its mirror image.
      OdGePoint3d minPoint;
      OdGePoint3d maxPoint;
      double boxHeight = 0.0;
      double boxWidth = 0.0;
      double descent = 0.0;
      measure(1.0, minPoint, maxPoint, boxHeight, boxWidth, descent);
      const bool rightBefore = xBefore.x > kTol;
      const bool leftBefore = xBefore.x < -kTol;
      const bool rightAfter = xVector.x > kTol;
      const bool leftAfter = xVector.x < -kTol;
      const bool verticalBefore = !rightBefore && !leftBefore;
      const bool verticalAfter = !rightAfter && !leftAfter;
      // True when the mirrored baseline would read the wrong way, such as right becoming left. For
      // two vertical baselines the lengths must cancel, as with (0, 2) becoming (0, -2).
      const bool turns =
          (rightBefore && leftAfter) || (leftBefore && rightAfter) ||
          (leftBefore && verticalAfter && xVector.y > 0.0) ||
          (verticalBefore && xBefore.y > 0.0 && leftAfter) ||
          (verticalBefore && verticalAfter && std::fabs(xBefore.y + xVector.y) <= kTol);
      if (turns) {
        // Turns the baseline back and starts at the other end. Text 5 wide at x = 2, mirrored
        // about x = 0, lands at -2 and covers -7 to -2; the half turn makes the rotation 0 and the
        // step moves the start to -7.
        m_rotation = std::fmod(m_rotation + kPi, kTwoPi);
        if (m_rotation < 0.0)
          m_rotation += kTwoPi;
        const OdGeVector2d step =
            OdGeVector2d(std::cos(m_rotation), std::sin(m_rotation)) * boxWidth;
        newPosition -= step;
        // In mode 0 the alignment point moves along with the position. Modes 1 and 4 keep it, and
        // for the rest it lies at the far end, so it goes the other way: from -7 back to -2 in the
        // example above.
        if (m_horizontalMode == 0)
          newAlignment -= step;
        else if (m_horizontalMode != 1 && m_horizontalMode != 4)
          newAlignment += step;
      } else {
        const OdGeVector2d up(-std::sin(m_rotation), std::cos(m_rotation));
        // Tells whether the lowest ink reaches the font's descent line. If not, the gap between
        // ink and line has to be counted separately below.
        const bool minIsDescent = std::fabs(std::fabs(minPoint.y) - descent) <= kTol;
        OdGeVector2d shift(0.0, 0.0);
        const int vertical = m_horizontalMode == 4 ? 2 : m_verticalMode;
        // Vertical mode 0 at y = 1 with ink from -0.5 to 2.5, mirrored about y = 0, covers -3.5 to
        // -0.5. The shift is 2, which takes the baseline from -1 to -3. In mode 1, ink from 0 to
        // 2.5 with descent 0.5 shifts the alignment point by 3.5, from -1 to -4.5, since the gap
        // counts on both sides.
        if (vertical == 0)
          shift = up * (maxPoint.y + minPoint.y);
        else if (vertical == 1)
          shift = minIsDescent ? up * -boxHeight : up * -(boxHeight + 2.0 * descent);
        else if (vertical == 2)
          shift = minIsDescent && m_horizontalMode != 4 ? up * descent : OdGeVector2d(0.0, 0.0);
        else if (vertical == 3)
          shift = up * (maxPoint.y - minPoint.y);
        if (m_generationFlags & kMirroredInY)
          shift = -shift;
        newPosition -= shift;
        if (m_verticalMode != 0 || m_horizontalMode == 2)
          newAlignment += shift;
        else
          newAlignment -= shift;
      }
    }
  }
  m_position = newPosition;
  m_alignmentPoint = newAlignment;

  // Recovers height, width factor and oblique angle from the mapped vectors. The height is the
  // part of the up vector at right angles to the baseline. Doubling text of height 2.5 and width
  // factor 0.8 gives a baseline length of 4 and height 5, so the factor remains 0.8. Text without
  // a positive height keeps all three values.
  if (m_height > 0.0) {
    const double xLength = xVector.length();
    OdGeVector3d perpendicular = uVector;
    if (xLength > 0.0)
      perpendicular -= xVector * (uVector.dotProduct(xVector) / (xLength * xLength));
    const double newHeight = perpendicular.length();
    if (perpendicular.isEqualTo(uVector)) {
      m_oblique = 0.0;
    } else if (determinant < 0.0) {
      m_oblique = uVector.angleTo(perpendicular);
    } else {
      // The signed angle from the leaning up vector to the perpendicular, so a lean to the right
      // comes out positive, matching the negative rotation applied above.
      m_oblique =
          std::atan2(uVector.crossProduct(perpendicular).z, uVector.dotProduct(perpendicular));
    }
    // A height that collapses keeps the width factor; the audit reports the height.
    if (std::fabs(newHeight) > kTol)
      m_widthFactor = xLength / newHeight;
    m_height = newHeight;
  }
  return eOk;
}

// Must run before transformText is applied to the text itself, since each context is computed from
// the untransformed normal, elevation and sizes held in the fields. Data of other types is passed
// over.
void OdDbTextImpl::transformContexts(const OdGeMatrix3d& transform, bool mirrorText,
                                     bool mirrorInY) {
  OdDbContextDataSubManager* contexts = annotationScaleContexts();
  if (!contexts || contexts->contextCount() == 0)
    return;
  const OdDbTextObjectContextDataPtr defaultData = defaultContext();
  // The text's own values come back after each context has been carried.
  const OdGeVector3d normal = m_normal;
  const double thickness = m_thickness;
  const double elevation = m_elevation;
  const OdGePoint2d position = m_position;
  const OdGePoint2d alignment = m_alignmentPoint;
  const double height = m_height;
  const double rotation = m_rotation;
  const double widthFactor = m_widthFactor;
  const double oblique = m_oblique;
  const OdUInt8 flags = m_generationFlags;
  const OdUInt8 horizontal = m_horizontalMode;
  for (OdUInt32 index = 0; index < contexts->contextCount(); ++index) {
    OdDbTextObjectContextDataPtr data = OdDbTextObjectContextData::cast(contexts->dataAt(index));
    if (!data)
      continue;
    // transformText overwrites these fields, so they are reset for each context. Otherwise the
    // second one would start from a normal and elevation that were already transformed.
    m_normal = normal;
    m_thickness = thickness;
    m_elevation = elevation;
    m_height = height;
    m_widthFactor = widthFactor;
    m_oblique = oblique;
    m_generationFlags = flags;
    // The text's own steps: an attribute carries its embedded text once, outside this loop.
    OdDbTextImpl::setFromContextData(data.get(), defaultData.get());
    OdDbTextImpl::transformText(transform, mirrorText, mirrorInY);
    // Only the placement goes back into the context. The height, width factor and oblique angle
    // computed on the way are discarded by the resets.
    data->setPosition(m_position);
    data->setAlignmentPoint(m_alignmentPoint);
    data->setRotation(m_rotation);
    data->setHorizontalMode(m_horizontalMode);
  }
  // Leaves the text as it was on entry, ready for the caller to transform it.
  m_normal = normal;
  m_thickness = thickness;
  m_elevation = elevation;
  m_position = position;
  m_alignmentPoint = alignment;
  m_height = height;
  m_rotation = rotation;
  m_widthFactor = widthFactor;
  m_oblique = oblique;
  m_generationFlags = flags;
  m_horizontalMode = horizontal;
}

// Copies the text's own fields and no annotation contexts. A field added to the class needs a line
// here too if transformed copies are to take it from the source.
void OdDbTextImpl::copyFrom(const OdDbTextImpl* other) {
  m_textStyleId = other->m_textStyleId;
  m_horizontalMode = other->m_horizontalMode;
  m_verticalMode = other->m_verticalMode;
  m_height = other->m_height;
  m_rotation = other->m_rotation;
  m_widthFactor = other->m_widthFactor;
  m_oblique = other->m_oblique;
  m_text = other->m_text;
  m_generationFlags = other->m_generationFlags;
  m_elevation = other->m_elevation;
  m_position = other->m_position;
  m_alignmentPoint = other->m_alignmentPoint;
  m_normal = other->m_normal;
  m_thickness = other->m_thickness;
}

OdResult OdDbText::subTransformBy(const OdGeMatrix3d& transform) {
  // Checked before the object is opened for writing, so a rejected matrix leaves the text
  // untouched.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  OdDbDatabase* database = impl->database();
  // Without a database there is no setting to consult, and mirrored text is kept readable.
  const bool mirrorText = database && database->getMIRRTEXT() != 0;
  impl->transformContexts(transform, mirrorText, false);
  const OdResult result = impl->transformText(transform, mirrorText, false);
  if (result == eOk)
    transformXDataBy(transform);
  return result;
}

// Leaves this text unchanged and works on a clone. Non-uniform matrices are accepted here:
// doubling only X turns a width factor of 1 into 2 at the same height. Mirroring is recorded in
// the Y flag, so text mirrored left to right ends up at rotation pi with that flag toggled.
OdResult OdDbText::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                         OdSmartPtr<OdDbEntity>& copy) const {
  requireOpenForRead();
  const OdDbTextPtr clone = OdDbText::castChecked(cloneObject().get());
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(clone.get());
  impl->copyFrom(OdDbTextImpl::getImpl(this));
  impl->transformContexts(transform, true, true);
  const OdResult result = impl->transformText(transform, true, true);
  if (result != eOk)
    return result;
  clone->transformXDataBy(transform);
  // The output is assigned only after success; on an error the caller's pointer keeps its earlier
  // value.
  copy = clone;
  return eOk;
}
