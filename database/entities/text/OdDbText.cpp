// Single-line text: data, annotation-aware accessors, justification, fields, close handling and
// audit. Measuring, drawing and transformation are in OdDbTextGeometry.cpp.

#include "database/entities/text/OdDbText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

// Holds the data of a single-line text and serves it per annotation scale. Getters read the
// current context data unless it is the default one, whose values are mirrored in the impl's
// fields; setters write the context, and the fields too when the context is the default or absent.
// Height is not taken from the context but converted by the ratio of the two scales. Setters do
// not lay the text out: adjustAlignment does that from the measured box, run by handleClose after
// a change and by refreshForStyleChange when the style record has changed.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbText, OdDbEntity, OdDbTextImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbAttribute, OdDbText, OdDbAttributeImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbAttributeDefinition, OdDbText, OdDbAttributeDefinitionImpl)

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kMaxOblique = 1.4835298641951802; // 85 degrees
constexpr double kMaxRotation = 1e16;
constexpr double kTol = 1e-10;
const OdChar kTextFieldName[] = u"TEXT";

// Above 1e16 neighbouring doubles lie at least 2 radians apart, so such a value no longer carries
// a direction and is stored as 0.
double storedRotation(double rotation) {
  return rotation > kMaxRotation ? 0.0 : rotation;
}

// The angle of the vector from the X axis, in [0, 2 pi).
double angleOf(const OdGeVector2d& vector) {
  double angle = std::atan2(vector.y, vector.x);
  // atan2 returns the lower half plane as negative angles: the vector (0, -1) gives -pi/2, stored
  // as 3 pi/2.
  if (angle < 0.0)
    angle += kTwoPi;
  return angle;
}

// Turns counter-clockwise for a positive angle: (1, 0) by pi/2 gives (0, 1).
OdGeVector2d rotated(const OdGeVector2d& vector, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return OdGeVector2d(vector.x * c - vector.y * s, vector.x * s + vector.y * c);
}

// The measured box of the text in the style: minimum, maximum and the end of the advance.
struct TextBox {
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  OdGePoint3d endPoint;
};

// The result is in the units of the style as passed, so callers set text size, X scale and
// mirroring on the style before they measure.
TextBox measureText(OdDbDatabase* database, const OdGiTextStyle& style, const OdString& text) {
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database);
  TextBox box;
  context.textExtentsByVectorizing(style, text.wideChars(), OdInt32(text.length()), 0, box.minPoint,
                                   box.maxPoint, &box.endPoint);
  return box;
}

// The loaded font decides; the style's own flag counts only when there is no font.
bool isShx(const OdGiTextStyle& style) {
  const OdFont* font = style.font();
  return font ? font->isShxFont() : style.isShxFont();
}

// The text's "TEXT" field, open in the mode; null when there is none.
OdDbFieldPtr textField(const OdDbText* text, OdDb::OpenMode mode = OdDb::kForRead) {
  if (!text->hasFields())
    return OdDbFieldPtr();
  return OdDbField::cast(text->openField(OdString(kTextFieldName), mode).get());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbTextImpl

OdDbTextImpl::OdDbTextImpl() {
  createContextDataManager();
}

OdDbTextImpl* OdDbTextImpl::getImpl(const OdDbText* text) {
  return static_cast<OdDbTextImpl*>(OdDbObjectImpl::getImpl(text));
}

// The inverse of toPlane: the stored 2D point gets m_elevation as its third coordinate. With the Z
// axis as normal and elevation 5, (1, 2) becomes (1, 2, 5).
OdGePoint3d OdDbTextImpl::toWorld(const OdGePoint2d& point) const {
  return oddbOcsToWorld(OdGePoint3d(point.x, point.y, m_elevation), m_normal);
}

OdGePoint3d OdDbTextImpl::toPlane(const OdGePoint3d& point) const {
  return oddbWorldToOcs(point, m_normal);
}

// The point is stored in the plane of the normal. A context that is not the default takes it
// alone, and m_position keeps the default scale's place.
void OdDbTextImpl::setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context) {
  const OdGePoint3d planePoint = toPlane(point);
  const OdGePoint2d position(planePoint.x, planePoint.y);
  if (context) {
    context->setPosition(position);
    if (context->isDefaultContext())
      m_position = position;
  } else {
    m_position = position;
  }
  // There is one elevation for both points and for every scale, so setting either point also moves
  // the other one along the normal.
  m_elevation = planePoint.z;
}

void OdDbTextImpl::setAlignmentPoint(const OdGePoint3d& point, OdDbTextObjectContextData* context) {
  const OdGePoint3d planePoint = toPlane(point);
  const OdGePoint2d alignment(planePoint.x, planePoint.y);
  if (context) {
    context->setAlignmentPoint(alignment);
    if (context->isDefaultContext())
      m_alignmentPoint = alignment;
  } else {
    m_alignmentPoint = alignment;
  }
  m_elevation = planePoint.z;
}

// Null when the text has no context manager or no context in it is marked as default.
OdDbTextObjectContextDataPtr OdDbTextImpl::defaultContext() const {
  OdDbContextDataSubManager* contexts = annotationScaleContexts();
  for (OdUInt32 index = 0; contexts && index < contexts->contextCount(); ++index) {
    OdDbTextObjectContextDataPtr data = OdDbTextObjectContextData::cast(contexts->dataAt(index));
    if (data && data->isDefaultContext())
      return data;
  }
  return OdDbTextObjectContextDataPtr();
}

// For writing: the default context is returned as well, because setters must update it together
// with the fields. Null for a text that is not annotative.
OdDbTextObjectContextDataPtr OdDbTextImpl::currentContext(const OdDbText* text) const {
  if (!isAnnotative())
    return OdDbTextObjectContextDataPtr();
  return OdDbTextObjectContextData::cast(getCurrentContextData(text));
}

// For reading: null means "use the fields", which covers both a text without contexts and the
// default context, whose values the fields repeat.
OdDbTextObjectContextDataPtr OdDbTextImpl::readContext(const OdDbText* text) const {
  OdDbTextObjectContextDataPtr context = currentContext(text);
  if (context && context->isDefaultContext())
    return OdDbTextObjectContextDataPtr();
  return context;
}

void OdDbTextImpl::fillTextStyle(OdGiTextStyle& style) const {
  // The fallback stays in a local, so filling a style does not change the text's own null style
  // id.
  OdDbObjectId styleId = m_textStyleId;
  if (styleId.isNull() && database())
    styleId = database()->getTextStyleStandardId();
  oddbGetGiTextStyle(styleId, style);
}

void OdDbTextImpl::setFromContextData(OdDbObjectContextData* loaded, OdDbObjectContextData* other) {
  OdDbTextObjectContextData* data = OdDbTextObjectContextData::cast(loaded).get();
  // Data of another kind ends the call before a field has changed.
  if (!data)
    return;
  const OdDbTextObjectContextData* otherData = OdDbTextObjectContextData::cast(other).get();
  double loadedScale = 0.0;
  double otherScale = 0.0;
  // Keeps height times scale constant: a height of 2 at scale 0.5 becomes 2 * 0.5 / 1 = 1 at scale
  // 1. If a scale is missing or zero the height stays, which avoids a division by zero or a height
  // of 0.
  if (otherData && data->getScale(loadedScale) == eOk && otherData->getScale(otherScale) == eOk &&
      loadedScale != 0.0 && otherScale != 0.0)
    m_height *= otherScale / loadedScale;
  m_rotation = data->rotation();
  m_position = data->position();
  m_alignmentPoint = data->alignmentPoint();
  m_horizontalMode = OdUInt8(data->horizontalMode());
}

// When the style record cannot be opened this returns the stored revision, so
// refreshForStyleChange sees no change and leaves the text alone.
OdUInt32 OdDbTextImpl::styleRevision() const {
  const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::cast(
      (m_textStyleId.isNull() && database() ? database()->getTextStyleStandardId() : m_textStyleId)
          .openObjectOrNull()
          .get());
  return record ? record->changeCount() : m_styleRevision;
}

void OdDbTextImpl::refreshForStyleChange(const OdDbText* text) const {
  const OdUInt32 revision = styleRevision();
  if (revision == m_styleRevision)
    return;
  // Only these justifications derive something from the measured text. With both modes 0 the
  // position is given, and a changed font cannot move it.
  const bool computed = (m_verticalMode >= 1 && m_verticalMode <= 3) ||
                        (m_verticalMode == 0 && m_horizontalMode >= 1 && m_horizontalMode <= 5);
  if (!computed || text->objectId().isNull())
    return;
  OdDbText* writable = const_cast<OdDbText*>(text);
  writable->upgradeToWrite();
  // The upgrade may not succeed, and adjustAlignment requires a text open for write, so the state
  // is checked again here.
  if (!writable->isWriteEnabled())
    return;
  try {
    writable->adjustAlignment(nullptr);
  } catch (const OdError&) {
    // A text that cannot be measured keeps its place.
  }
  // Set even when the adjustment threw, so a text that cannot be measured is not tried again on
  // each call until its style changes once more.
  const_cast<OdDbTextImpl*>(this)->m_styleRevision = revision;
  writable->downgradeToRead();
}

// ---------------------------------------------------------------------------------------------
// OdDbText: accessors

OdGePoint3d OdDbText::position() const {
  requireOpenForRead();
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdDbTextObjectContextDataPtr context = impl->readContext(this);
  return impl->toWorld(context ? context->position() : impl->m_position);
}

void OdDbText::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  // Takes currentContext rather than readContext: for the default context the latter is null, and
  // the context data would miss the new position.
  impl->setPosition(position, impl->currentContext(this).get());
}

OdGePoint3d OdDbText::alignmentPoint() const {
  requireOpenForRead();
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdDbTextObjectContextDataPtr context = impl->readContext(this);
  return impl->toWorld(context ? context->alignmentPoint() : impl->m_alignmentPoint);
}

void OdDbText::setAlignmentPoint(const OdGePoint3d& alignmentPoint) {
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  impl->setAlignmentPoint(alignmentPoint, impl->currentContext(this).get());
}

double OdDbText::rotation() const {
  requireOpenForRead();
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdDbTextObjectContextDataPtr context = impl->readContext(this);
  return context ? context->rotation() : impl->m_rotation;
}

void OdDbText::setRotation(double rotation) {
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  rotation = storedRotation(rotation);
  const OdDbTextObjectContextDataPtr context = impl->currentContext(this);
  if (context)
    context->setRotation(rotation);
  // The field holds the default scale's rotation, so a change made at another scale must not reach
  // it.
  if (!context || context->isDefaultContext())
    impl->m_rotation = rotation;
}

OdDb::TextHorzMode OdDbText::horizontalMode() const {
  requireOpenForRead();
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdDbTextObjectContextDataPtr context = impl->readContext(this);
  return OdDb::TextHorzMode(context ? OdUInt8(context->horizontalMode()) : impl->m_horizontalMode);
}

void OdDbText::setHorizontalMode(OdDb::TextHorzMode mode) {
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdUInt8 value = OdUInt8(mode);
  const OdDbTextObjectContextDataPtr context = impl->currentContext(this);
  if (context)
    context->setHorizontalMode(value);
  if (!context || context->isDefaultContext())
    impl->m_horizontalMode = value;
}

OdDb::TextVertMode OdDbText::verticalMode() const {
  requireOpenForRead();
  return OdDb::TextVertMode(OdDbTextImpl::getImpl(this)->m_verticalMode);
}

void OdDbText::setVerticalMode(OdDb::TextVertMode mode) {
  requireOpenForWrite();
  OdDbTextImpl::getImpl(this)->m_verticalMode = OdUInt8(mode);
}

namespace {

// The current context's scale over the default context's for an annotative text: false when the
// text is not annotative, the current context is the default one, or a scale cannot be read.
bool annotationRatio(const OdDbText* text, const OdDbTextImpl* impl, double& current,
                     double& byDefault) {
  const OdDbTextObjectContextDataPtr context = impl->readContext(text);
  if (!context || context->getScale(current) != eOk || current == 0.0)
    return false;
  // Without a default context, or with one whose scale cannot be read, the stored height counts as
  // a height at scale 1.
  byDefault = 1.0;
  if (const OdDbTextObjectContextDataPtr defaultData = impl->defaultContext()) {
    double scale = 0.0;
    if (defaultData->getScale(scale) == eOk)
      byDefault = scale;
  }
  return true;
}

} // namespace

// m_height belongs to the default scale. With 2.5 stored, a default scale of 1 and a current scale
// of 0.5, the result is 2.5 * (1 / 0.5) = 5.
double OdDbText::height() const {
  requireOpenForRead();
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  double current = 0.0;
  double byDefault = 1.0;
  if (annotationRatio(this, impl, current, byDefault))
    return impl->m_height * (byDefault / current);
  return impl->m_height;
}

// The inverse of height(): 5 set at scale 0.5 with a default scale of 1 stores 5 * (0.5 / 1) =
// 2.5. There is a single stored height, so this changes the text at its other scales too. A
// default scale of 0 cannot be divided by, and the height is then stored unconverted.
void OdDbText::setHeight(double height) {
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  double current = 0.0;
  double byDefault = 1.0;
  if (annotationRatio(this, impl, current, byDefault) && byDefault != 0.0)
    impl->m_height = height * (current / byDefault);
  else
    impl->m_height = height;
}

double OdDbText::widthFactor() const {
  requireOpenForRead();
  return OdDbTextImpl::getImpl(this)->m_widthFactor;
}

void OdDbText::setWidthFactor(double widthFactor) {
  requireOpenForWrite();
  OdDbTextImpl::getImpl(this)->m_widthFactor = widthFactor;
}

double OdDbText::oblique() const {
  requireOpenForRead();
  return OdDbTextImpl::getImpl(this)->m_oblique;
}

void OdDbText::setOblique(double oblique) {
  // Brings the angle into [-pi, pi) before the limit is tested, so equivalent angles are treated
  // alike: 350 degrees becomes 530, then 170 after fmod, then -10, which is accepted.
  double reduced = std::fmod(oblique + kPi, kTwoPi);
  if (reduced < 0.0)
    reduced += kTwoPi;
  reduced -= kPi;
  // Tested before the text is touched, so a refused angle such as 90 degrees leaves the old one in
  // place.
  if (std::fabs(reduced) > kMaxOblique)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbTextImpl::getImpl(this)->m_oblique = reduced;
}

bool OdDbText::isMirroredInX() const {
  requireOpenForRead();
  return (OdDbTextImpl::getImpl(this)->m_generationFlags & OdDbTextImpl::kMirroredInX) != 0;
}

void OdDbText::mirrorInX(bool mirror) {
  requireOpenForWrite();
  OdUInt8& flags = OdDbTextImpl::getImpl(this)->m_generationFlags;
  flags = mirror ? OdUInt8(flags | OdDbTextImpl::kMirroredInX)
                 : OdUInt8(flags & ~OdDbTextImpl::kMirroredInX);
}

bool OdDbText::isMirroredInY() const {
  requireOpenForRead();
  return (OdDbTextImpl::getImpl(this)->m_generationFlags & OdDbTextImpl::kMirroredInY) != 0;
}

void OdDbText::mirrorInY(bool mirror) {
  requireOpenForWrite();
  OdUInt8& flags = OdDbTextImpl::getImpl(this)->m_generationFlags;
  flags = mirror ? OdUInt8(flags | OdDbTextImpl::kMirroredInY)
                 : OdUInt8(flags & ~OdDbTextImpl::kMirroredInY);
}

OdGeVector3d OdDbText::normal() const {
  requireOpenForRead();
  return OdDbTextImpl::getImpl(this)->m_normal;
}

// The stored plane coordinates and elevation are not converted, so the world position and
// alignment point move with the new normal. Code that sets normal and points sets the normal
// first.
void OdDbText::setNormal(const OdGeVector3d& normal) {
  const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);
  requireOpenForWrite();
  OdDbTextImpl::getImpl(this)->m_normal = unit;
}

double OdDbText::thickness() const {
  requireOpenForRead();
  return OdDbTextImpl::getImpl(this)->m_thickness;
}

void OdDbText::setThickness(double thickness) {
  requireOpenForWrite();
  OdDbTextImpl::getImpl(this)->setThickness(thickness);
}

OdString OdDbText::textString() const {
  requireOpenForRead();
  return OdDbTextImpl::getImpl(this)->m_text;
}

void OdDbText::setTextString(const OdString& text) {
  requireOpenForWrite();
  OdDbTextImpl::getImpl(this)->setTextStringFor(this, text);
}

void OdDbTextImpl::setTextStringFor(OdDbText* text, const OdString& string) {
  m_text = string;
  // The typed text replaces the field's: the field goes without handing its value over.
  if (text->hasFields()) {
    const OdDbObjectId fieldId = text->getField(OdString(kTextFieldName));
    // The qualified call goes past OdDbText::removeField, which would write the field's evaluated
    // text over the string just stored.
    if (!fieldId.isNull())
      text->OdDbEntity::removeField(fieldId);
  }
}

OdDbObjectId OdDbText::textStyle() const {
  requireOpenForRead();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  // A null style is resolved to the database's standard style and kept in the impl, even though
  // the text is only open for read. Without a database the id stays null.
  if (impl->m_textStyleId.isNull() && impl->database())
    impl->m_textStyleId = impl->database()->getTextStyleStandardId();
  return impl->m_textStyleId;
}

void OdDbText::setTextStyle(const OdDbObjectId& textStyleId) {
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  impl->m_textStyleId = textStyleId;
  // A text that belongs to no database takes the style's, which gives adjustAlignment something to
  // measure with. A database already set is not replaced.
  if (!impl->m_pDatabase && !textStyleId.isNull())
    impl->m_pDatabase = textStyleId.ownDatabase();
}

bool OdDbText::isPlanar() const {
  return true;
}

OdResult OdDbText::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  // position() follows the current annotation scale, so the plane passes through the place of the
  // text at that scale.
  plane.set(position(), OdDbTextImpl::getImpl(this)->m_normal);
  planarity = 1;
  return eOk;
}

void OdDbText::subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  OdDbEntity::subSetDatabaseDefaults(database, doSubents);
  if (!database)
    return;
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  impl->m_textStyleId = database->getTEXTSTYLE();
  if (!impl->m_pDatabase)
    impl->m_pDatabase = database;
  // Goes through setHeight rather than the field, so for an annotative text TEXTSIZE is taken as
  // the height at the current scale.
  setHeight(database->getTEXTSIZE());
}

// ---------------------------------------------------------------------------------------------
// OdDbText: justification

void OdDbText::adjustAlignment(OdDbDatabase* databaseArgument) {
  // Derives what the justification leaves open. Most modes compute the position as the alignment
  // point plus an offset from the measured box. Horizontal modes 3 and 5 keep both points where
  // they differ and derive the rotation with the height or the width factor. With both modes 0 the
  // position is kept and the alignment point is reset.
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const int vertical = impl->m_verticalMode;
  const int horizontal = horizontalMode();
  // Tested before the database, so a text with unknown modes is left as it is instead of throwing.
  if (vertical > 3 || horizontal > 5)
    return;
  OdDbDatabase* database = databaseArgument ? databaseArgument : impl->database();
  if (!database)
    throw OdError(eNoDatabase);

  const OdString text = impl->textStringRef();
  const int count = text.length();
  const bool trailingSpace = count > 0 && text.wideChars()[count - 1] == u' ';
  // One context is for writing, the other for reading; the second is null for the default context,
  // and the fields are read instead.
  const OdDbTextObjectContextDataPtr context = impl->currentContext(this);
  const OdDbTextObjectContextDataPtr readContext = impl->readContext(this);
  const OdGePoint2d alignment =
      readContext ? readContext->alignmentPoint() : impl->m_alignmentPoint;
  const OdGePoint2d position = readContext ? readContext->position() : impl->m_position;

  OdGiTextStyle style;
  impl->fillTextStyle(style);
  // Records the style state used for this layout, so refreshForStyleChange does not repeat the
  // work until the record changes again.
  impl->m_styleRevision = impl->styleRevision();
  // The box is measured upright, so the slant of the letters does not shift the justified text.
  // This and the settings below must follow fillTextStyle, which sets up the style they override.
  style.setObliquingAngle(0.0);
  style.setTextSize(height());
  style.setXScale(impl->m_widthFactor);
  // Mirroring in the text and in the style do not cancel each other: either one, or both, give
  // mirrored text.
  style.setUpsideDown((impl->m_generationFlags & OdDbTextImpl::kMirroredInY) != 0 ||
                      style.isUpsideDown());
  style.setBackward((impl->m_generationFlags & OdDbTextImpl::kMirroredInX) != 0 ||
                    style.isBackward());
  const bool shx = isShx(style);
  const double textHeight = height();
  // The advance the right and aligned rules take: an SHX text without trailing space ends at
  // its box.
  auto advanceOf = [&](const TextBox& box) {
    // An SHX text "AB" with its box ending at 9.5 and its advance at 10 gives 9.5, while "AB "
    // gives its full advance. An empty SHX text takes the box as well.
    return shx && (count == 0 || !trailingSpace) ? box.maxPoint.x : box.endPoint.x;
  };

  OdGeVector2d offset(0.0, 0.0);
  if (!style.isVertical()) {
    if (horizontal == 0 && vertical == 0) {
      // The alignment point has no meaning here and goes to the origin of the text's plane.
      // toWorld adds m_elevation, so the setter writes the same elevation back.
      impl->setAlignmentPoint(impl->toWorld(OdGePoint2d(0.0, 0.0)), context.get());
      return;
    }
    bool verticalDone = false;
    // These two cases depend on the height alone and need no measuring: a height of 4 gives -2 for
    // vertical mode 2 and -4 for mode 3.
    if (horizontal == 0 && vertical == 2) {
      offset.y = -textHeight / 2.0;
      verticalDone = true;
    } else if (horizontal == 0 && vertical == 3) {
      offset.y = -textHeight;
      verticalDone = true;
    } else if (horizontal == 1 || horizontal == 4) {
      const TextBox box = measureText(database, style, text);
      // The width is chosen so that half of it is the middle of the visible box. SHX with a box
      // from 0.5 to 9.5 gives 9.5 + 0.5 = 10 and an offset of -5. Another font starting at -1 with
      // an advance of 10 gives 9 and -4.5. An SHX text that is empty or ends in a space keeps the
      // plain advance.
      double width = box.endPoint.x;
      if (shx && count > 0) {
        if (!trailingSpace)
          width = box.maxPoint.x + (box.minPoint.x > 0.0 ? box.minPoint.x : 0.0);
      } else if (!shx && box.minPoint.x < 0.0) {
        width = box.endPoint.x + box.minPoint.x;
      }
      offset.x = -width / 2.0;
      // Mode 4 also centres the box vertically and ignores the vertical mode: a box from -1 to 4
      // gives -1.5. verticalDone keeps the rules below from replacing that.
      if (horizontal == 4) {
        offset.y = -(box.minPoint.y + box.maxPoint.y) / 2.0;
        verticalDone = true;
      }
    } else if (horizontal == 2) {
      offset.x = -advanceOf(measureText(database, style, text));
    } else if (horizontal == 3 || horizontal == 5) {
      // Mode 3 measures at size 1, so the length is the width per unit of height; mode 5 measures
      // at the real height. Both use X scale 1, or the old width factor would enter the new
      // result.
      if (horizontal == 3)
        style.setTextSize(1.0);
      style.setXScale(1.0);
      // Coinciding points give no direction and no length to fill, so rotation and width factor
      // return to neutral and the height is kept.
      if (alignment.isEqualTo(position)) {
        setRotation(0.0);
        impl->m_widthFactor = 1.0;
        return;
      }
      const OdGeVector2d baseline = alignment - position;
      const double length = advanceOf(measureText(database, style, text));
      double angle = angleOf(baseline);
      // Backward text runs the other way, so it needs a half turn to lie along the baseline: 300
      // degrees becomes 480 and is brought back to 120.
      if (style.isBackward()) {
        angle += kPi;
        if (angle > kTwoPi)
          angle -= kTwoPi;
      }
      setRotation(angle);
      if (horizontal == 3) {
        impl->m_widthFactor = 1.0;
        // A baseline of 20 and a unit length of 5 give a height of 4. Text without width, such as
        // an empty string, keeps its height, as there is nothing to divide by.
        if (length != 0.0)
          setHeight(baseline.length() / length);
      } else {
        // Here the height stays and the letters stretch: a baseline of 20 over a length of 16
        // gives a factor of 1.25.
        impl->m_widthFactor = length != 0.0 ? baseline.length() / length : 1.0;
      }
      return;
    }
    if (!verticalDone) {
      // Lifts the baseline by the font's descent at this size: 2 below and 6 above at size 3 give
      // 2 / 6 * 3 = 1. The ratio is free of the font's own units, and a font that is missing or
      // has nothing above the baseline gives no lift.
      if (vertical == 1) {
        const OdFont* font = style.font();
        offset.y = font && font->getAbove() != 0.0
                       ? std::fabs(font->getBelow()) / font->getAbove() * style.textSize()
                       : 0.0;
      } else if (vertical == 2) {
        offset.y = -textHeight / 2.0;
      } else if (vertical == 3) {
        offset.y = -textHeight;
      }
    }
  } else {
    // In a vertical style the letters run along Y, so the horizontal mode places the text in Y and
    // X gets no offset.
    switch (horizontal) {
    case 0:
      // With a vertical mode set, the text starts exactly at the alignment point. With both modes
      // 0, the position stands and the alignment point is reset, as for horizontal styles.
      if (vertical != 0)
        impl->setPosition(impl->toWorld(alignment), context.get());
      else
        impl->setAlignmentPoint(impl->toWorld(OdGePoint2d(0.0, 0.0)), context.get());
      return;
    case 1:
    case 4: {
      const TextBox box = measureText(database, style, text);
      // Puts the middle of the column on the alignment point: a box from -10 to 0 gives an offset
      // of 5, so the text reaches from 5 above the point to 5 below it.
      offset.y = -(box.minPoint.y + box.maxPoint.y) / 2.0;
      break;
    }
    case 2: {
      const TextBox box = measureText(database, style, text);
      // Twice the centring offset: a box from -10 to 0 gives 10, so the lower end of the column
      // lands on the alignment point.
      offset.y = -(box.minPoint.y + box.maxPoint.y);
      break;
    }
    case 3: {
      // Coinciding points give no direction, so the text starts at the common point at its present
      // height, and the alignment point moves to the column's end: for a box from -10 to 0 it goes
      // 10 below.
      if (alignment.isEqualTo(position)) {
        setRotation(0.0);
        const TextBox box = measureText(database, style, text);
        offset.y = -(box.minPoint.y + box.maxPoint.y);
        impl->setAlignmentPoint(impl->toWorld(alignment - offset), context.get());
        impl->setPosition(impl->toWorld(alignment), context.get());
        return;
      }
      style.setTextSize(1.0);
      const TextBox box = measureText(database, style, text);
      // The column runs down from the position to the alignment point, so the text's up axis
      // follows this vector. A position straight above the alignment point gives 0; one to its
      // right gives -pi/2, stored as 3 pi/2.
      const OdGeVector2d direction = position - alignment;
      double angle = std::atan2(-direction.x, direction.y);
      if (angle < 0.0)
        angle += kTwoPi;
      if (style.isBackward()) {
        angle += kPi;
        if (angle > kTwoPi)
          angle -= kTwoPi;
      }
      setRotation(angle);
      impl->m_widthFactor = 1.0;
      const double boxHeight = box.maxPoint.y - box.minPoint.y;
      // The box was measured at size 1, so points 20 apart over a box height of 5 give a text
      // height of 4. A box without height leaves the old height.
      if (boxHeight != 0.0)
        setHeight(direction.length() / boxHeight);
      return;
    }
    // Horizontal mode 5 has no rule for vertical styles, so position, rotation and size stay as
    // they are.
    default:
      return;
    }
  }

  // The style's mirroring, then the rotation.
  if (style.isBackward())
    offset.x = -offset.x;
  // The offset is still in the text's own axes here, so both flips must come before the rotation;
  // afterwards they would mirror it about the axes of the plane.
  if (style.isUpsideDown())
    offset.y = -offset.y;
  offset = rotated(offset, rotation());
  // Starts from the alignment point, not from the old position, so running the adjustment again
  // with the same data gives the same place.
  impl->setPosition(impl->toWorld(alignment + offset), context.get());
}

// ---------------------------------------------------------------------------------------------
// OdDbText: fields and close

OdDbObjectId OdDbText::setField(const OdString& name, OdDbObject* field) {
  const OdDbObjectId id = OdDbEntity::setField(name, field);
  const OdDbField* textField = OdDbField::cast(field).get();
  // Only a field of text with children hands its evaluated text to m_text; another field, or null,
  // leaves the string unchanged.
  if (textField && textField->isTextWithChildren()) {
    requireOpenForWrite();
    OdDbTextImpl::getImpl(this)->m_text = textField->fieldCodeText(kOdFieldEvaluatedText);
  }
  return id;
}

OdResult OdDbText::removeField(const OdDbObjectId& fieldId) {
  // The evaluated text is copied before the base class removes the field, so the text goes on
  // showing the field's last value.
  const OdDbFieldPtr field = OdDbField::cast(fieldId.openObjectOrNull().get());
  if (field && field->isTextWithChildren()) {
    requireOpenForWrite();
    OdDbTextImpl::getImpl(this)->m_text = field->fieldCodeText(kOdFieldEvaluatedText);
  }
  return OdDbEntity::removeField(fieldId);
}

void OdDbText::handleClose() {
  OdDbEntity::handleClose();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  // An unchanged text needs no layout, and during undo or loading the stored values must stand as
  // they are instead of being recomputed.
  if (!isModified() || isErased() || isUndoing() || OdDbDatabaseImpl::isLoading(impl->database()))
    return;
  if (!isWriteEnabled())
    return;
  // adjustAlignment throws without a database, so a text that is in none is not adjusted.
  if (impl->database()) {
    try {
      adjustAlignment(nullptr);
    } catch (const OdError&) {
      // A text that cannot be measured keeps its place.
    }
  }
  // m_text is brought in line with the field, so readers of the plain string see the evaluated
  // text.
  if (const OdDbFieldPtr field = textField(this))
    impl->m_text = field->fieldCodeText(kOdFieldEvaluatedText);
}

// ---------------------------------------------------------------------------------------------
// Audit

void OdDbTextImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;

  // Written as a negated comparison so that NaN is caught together with zero and negative heights;
  // `m_height <= kTol` would be false for NaN.
  if (!(m_height > kTol)) {
    ++errors;
    // The height the repair sets: the drawing's TEXTSIZE, 1 without a drawing.
    const double height = owningDatabase ? owningDatabase->getTEXTSIZE() : 1.0;
    auditInfo->printError(entity, oddbFormatMessage(host, eHeight_660, m_height),
                          oddbFormatMessage(host, eNot0), oddbFormatMessage(host, eSetTo, height));
    if (fix)
      m_height = height;
  }
  if (!(m_widthFactor > kTol)) {
    ++errors;
    auditInfo->printError(entity, oddbFormatMessage(host, eWidthFactor, m_widthFactor),
                          oddbFormatMessage(host, eNot0), oddbFormatMessage(host, eSetTo, 1.0));
    if (fix)
      m_widthFactor = 1.0;
  }
  // Only the local copy is reduced to (-pi, pi]. A stored 350 degrees is judged as -10 and passes,
  // and the field keeps its value.
  double oblique = std::fmod(m_oblique, kTwoPi);
  if (oblique > kPi)
    oblique -= kTwoPi;
  else if (oblique <= -kPi)
    oblique += kTwoPi;
  if (std::fabs(oblique) > kMaxOblique) {
    ++errors;
    auditInfo->printError(entity, oddbFormatMessage(host, eObliqueAngle, oblique * 180.0 / kPi),
                          oddbFormatMessage(host, eNotDegrees, -85.0, 85.0),
                          oddbFormatMessage(host, eSetToDegrees, 0.0));
    if (fix)
      m_oblique = 0.0;
  }
  if (owningDatabase) {
    const OdDbObjectPtr style = m_textStyleId.openObjectOrNull(OdDb::kForRead, true);
    // The record was opened even if erased, so erasure is tested separately. The null cast comes
    // first and shields the call through `style`.
    if (OdDbTextStyleTableRecord::cast(style.get()).isNull() || style->isErased()) {
      ++errors;
      auditInfo->printError(
          entity, oddbFormatMessage(host, eTextStyle, oddbFormatObjectId(m_textStyleId)),
          oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eSetToDefault));
      if (fix)
        m_textStyleId = owningDatabase->getTEXTSTYLE();
    }
  }
  // Errors count as fixed only in fix mode; otherwise they are reported and the fields stay
  // unchanged.
  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}

// ---------------------------------------------------------------------------------------------
// Attributes

void OdDbAttributeImpl::setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context) {
  OdDbTextImpl::setPosition(point, context);

  // The multiline text is located one text height above the attribute's point, along the text's up
  // direction: with no rotation, the Z axis as normal and height 2.5, the point (10, 10, 0) gives
  // (10, 12.5, 0). Rotation and height come from the fields, also when a context is passed.
  OdGeVector3d up = OdGeVector3d::kYAxis;
  up.rotateBy(m_rotation, OdGeVector3d::kZAxis);
  up.transformBy(OdGeMatrix3d::planeToWorld(m_normal));
  const OdGePoint3d location = point + up * m_height;

  if (context) {
    OdDbMTextAttributeObjectContextDataPtr attributeContext =
        OdDbMTextAttributeObjectContextData::castChecked(context);
    OdDbMTextObjectContextDataPtr mtextContext = attributeContext->getMTextObjectContextData();
    // A context may have no multiline data of its own; where it has, the location and the layout
    // flag are set together, so the new place is laid out.
    if (!mtextContext.isNull()) {
      mtextContext->setLocation(location);
      mtextContext->setNeedsLayout(true);
    }
  }
  // The embedded MText stands for the default scale, so a change at another scale must not move
  // it. Its fragments belong to the old location and are dropped for a new layout.
  if (!m_pMText.isNull() && (!context || context->isDefaultContext())) {
    OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(m_pMText.get());
    mtext->m_fragments.clear();
    mtext->m_location = location;
    mtext->m_bNeedsLayout = true;
  }
}

bool OdDbTextImpl::hasAnnoPaperOrientation(const OdDbObject* object) {
  const OdResBufPtr data = object->getXData(OdLiteralString(u"AcadAnnoPO"));
  if (data.isNull())
    return false;
  // The first xdata item carries the application name, so the value is in the one after it. A
  // missing item, a type other than 1070 or a value other than 1 counts as false.
  const OdResBufPtr first = data->next();
  return !first.isNull() && first->groupCode() == 1070 && first->getInt16() == 1;
}
