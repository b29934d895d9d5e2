// OdDbMText: properties, annotation-aware values, background settings, the cached layout and
// its drawing (background boxes, field boxes, fragments with decoration lines), metrics,
// bounding points, extents and the fragment enumeration.

#include "database/entities/text/OdDbMText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

// Turns formatted multi-line text into placed fragments and keeps them with the entity, so that
// drawing, measuring, bounding and enumeration share one layout. Setters change the stored values
// and drop the layout through invalidate(); the next caller of ensureLayout or layoutAndDraw
// rebuilds it under a lock chosen by the text's address. When an annotation scale other than the
// default one is current, placement comes from its context data, and the text is laid out into
// local copies instead of the cache. Drawing goes from back to front: background box, grey field
// boxes, then characters with their decoration lines.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbMText, OdDbEntity, OdDbMTextImpl)

namespace {
// An absolute tolerance, used alike for lengths, angles and scale factors; a width of 1e-11
// therefore counts as no width.
constexpr double kTolerance = 1e-10;
// The tangent grows without bound towards 90 degrees, so fieldBoxes leaves a box unsheared from
// this limit on; at the limit itself the tangent is already about 11.4.
constexpr double kFieldShearLimit = 1.4835298641951802; // 85 degrees
// The draw flag of a fill in the drawing's background colour.
constexpr OdUInt32 kBackgroundColorFill = 0x10000;

bool isZero(double value) {
  return std::fabs(value) <= kTolerance;
}

// Returns the context data that belongs to the current scale, the default one included, or null
// when there is none. Data of another class is an error and throws, so callers can use a non-null
// result without a further check.
OdDbMTextObjectContextDataPtr currentContext(const OdDbMText* mtext) {
  const OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(mtext);
  const OdDbObjectContextDataPtr context = impl->getCurrentContextData(mtext);
  if (context.isNull())
    return OdDbMTextObjectContextDataPtr();
  OdDbMTextObjectContextDataPtr mtextContext = OdDbMTextObjectContextData::cast(context.get());
  if (mtextContext.isNull())
    throw OdError(eNotThatKindOfClass);
  return mtextContext;
}

// The current context when it is not the default one.
OdDbMTextObjectContextDataPtr nonDefaultContext(const OdDbMText* mtext) {
  OdDbMTextObjectContextDataPtr context = currentContext(mtext);
  // The setters that write to a context copy the value into the text's own members as well when
  // that context is the default one. Callers can therefore take null as leave to read the members
  // and the cached layout.
  if (!context.isNull() && context->isDefaultContext())
    return OdDbMTextObjectContextDataPtr();
  return context;
}

// Takes the text's "TEXT" field into the contents it lays out; a change drops the cached layout.
void refreshFieldContents(const OdDbMText* mtext) {
  // The implementation object is writable even though the text is const: refreshing what the
  // layout is made from does not count as a change to the entity.
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(mtext);
  OdString contents;
  // Without a field the string stays empty. Empty is how the layout code knows to use m_contents,
  // and it also makes the loss of a field show up as a change below.
  if (mtext->hasFields()) {
    const OdDbFieldPtr field =
        OdDbField::cast(mtext->openField(OdString(u"TEXT"), OdDb::kForRead).get());
    // The markers are asked for here because this string goes to the layout; handleClose stores
    // the evaluated text in m_contents without them.
    if (field)
      contents = field->fieldCodeText(kOdFieldEvaluatedText | kOdFieldAddMarkers);
  }
  // The draw methods come through here on each run, so the layout is dropped only on a real
  // difference; otherwise the cache would never survive until the next draw.
  if (contents != impl->m_fieldContents) {
    impl->m_fieldContents = contents;
    impl->invalidate();
  }
}

// Annotative: the text has annotation-scale context data, or its annotative protocol says so.
bool isAnnotative(const OdDbMText* mtext) {
  // The context data is looked at first; the protocol extension is queried only when it gives no
  // answer.
  if (OdDbMTextImpl::getImpl(mtext)->isAnnotative())
    return true;
  OdRxClass* extensionClass = OdDbAnnotativeObjectPE::classDescriptor();
  if (!extensionClass)
    return false;
  const OdSmartPtr<OdDbAnnotativeObjectPE> pe =
      OdDbAnnotativeObjectPE::cast(mtext->queryProtocol(extensionClass).get());
  return !pe.isNull() && pe->annotative(mtext);
}

// Null means that there is no context or that it has no database, and callers then skip the steps
// that need one. A database object of another class throws.
OdDbDatabase* databaseOf(OdGiContext* context) {
  if (!context || !context->database())
    return nullptr;
  OdDbDatabase* database = OdDbDatabase::cast(context->database()).get();
  if (!database)
    throw OdError(eNotThatKindOfClass);
  return database;
}

// The style's fonts and geometry, to tell when the text style record changed.
OdString styleSignature(const OdGiTextStyle& style) {
  OdString signature = style.fontFileName();
  // The separator keeps neighbouring names apart: without it "ab" followed by "c" would give the
  // same signature as "a" followed by "bc".
  signature += u'|';
  signature += style.bigFontFileName();
  signature += u'|';
  signature += style.typeface();
  OdString numbers;
  // The text size is left out on purpose of this comparison: setTextHeight drops the layout
  // itself, and the size is put into the style from the entity, not from the record.
  numbers.format(u"|%g|%g|%g|%u", style.xScale(), style.obliquingAngle(), style.trackingPercent(),
                 static_cast<unsigned>(style.flags() & 0x0004));
  signature += numbers;
  return signature;
}

void transformPoints(OdGePoint3d* points, int count, const OdGeMatrix3d& matrix) {
  for (int i = 0; i < count; ++i)
    points[i].transformBy(matrix);
}

// Draws a text primitive: the characters, raw, at the position in the plane of the axes.
void drawTextPrimitive(OdGiCommonDraw* draw, const OdGePoint3d& position,
                       const OdGeVector3d& normal, const OdGeVector3d& direction,
                       const OdString& text, const OdGiTextStyle& style) {
  draw->geometry().text(position, normal, direction, text.wideChars(),
                        static_cast<OdInt32>(text.length()), true, &style);
}

OdString textOfFragment(const OdMTextPlacedFragment& fragment) {
  // A tab fragment draws no characters, but whoever enumerates the fragments still has to see it,
  // so it is reported as a tab character.
  return fragment.m_tab ? OdString(u"\t") : fragment.m_text;
}
} // namespace

// --- Implementation ---

OdDbMTextImpl::OdDbMTextImpl() {
  createContextDataManager();
}

// Takes a const text and hands back a writable implementation, which lets const methods such as
// actualHeight and subWorldDraw build the cached layout. The cast relies on the class definition
// at the top, which pairs OdDbMText with OdDbMTextImpl.
OdDbMTextImpl* OdDbMTextImpl::getImpl(const OdDbMText* mtext) {
  return static_cast<OdDbMTextImpl*>(OdDbObjectImpl::getImpl(mtext));
}

// Overwrites the text's own placement with that of one context. subTransformBy uses it to run each
// context through the same transformation code, and puts the own values back afterwards. Text
// height, contents and style are not part of a context and stay as they are.
void OdDbMTextImpl::copyFromContextData(const OdDbObjectContextData* context) {
  const OdDbMTextObjectContextDataPtr data = OdDbMTextObjectContextData::cast(context);
  if (data.isNull())
    throw OdError(eNotThatKindOfClass);
  m_attachment = data->attachment();
  m_direction = data->direction();
  m_location = data->location();
  m_referenceWidth = data->width();
  m_definedHeight = data->definedHeight();
  m_columns.m_columnType = data->columnType();
  // For type 0 the other column values keep what they held before; they have no effect while there
  // are no columns.
  if (m_columns.m_columnType != 0) {
    m_columns.m_columnCount = data->columnCount();
    m_columns.m_columnWidth = data->columnWidth();
    m_columns.m_gutter = data->columnGutter();
    m_columns.m_autoHeight = data->columnAutoHeight();
    m_columns.m_flowReversed = data->columnFlowReversed();
    if (m_columns.m_autoHeight) {
      m_columns.m_columnHeights.clear();
    } else {
      const OdArray<double> heights = data->columnHeights();
      const OdInt32 count = std::max<OdInt32>(m_columns.m_columnCount, 0);
      // The list is made to fit the column count exactly. With a count of 3 and stored heights 5
      // and 7 the result is 5, 7, 0; a fourth stored height would be dropped. A negative count
      // gives an empty list.
      m_columns.m_columnHeights.resize(count, 0.0);
      for (OdInt32 i = 0; i < count; ++i)
        m_columns.m_columnHeights[i] =
            i < static_cast<OdInt32>(heights.length()) ? heights[i] : 0.0;
    }
  }
  invalidate();
}

// Fills the style in a fixed order: the style record first, then the fonts it names, and last the
// values that the entity decides itself. The last step has to come after the record is read, since
// the record would otherwise overwrite size and flags.
void OdDbMTextImpl::prepareTextStyle(OdRxObject* database, OdGiTextStyle& style, double textSize,
                                     bool vertical) const {
  OdDbObjectId styleId = m_textStyleId;
  // A text without a style of its own takes the standard style of the drawing it lies in.
  OdDbDatabase* db = this->database();
  if (styleId.isNull() && db)
    styleId = db->getTextStyleStandardId();
  if (!styleId.isNull())
    oddbGetGiTextStyle(styleId, style);
  // Loading fonts is skipped when the style already holds them; the database passed in is the one
  // of the context, which may be null.
  if (!style.isFontsLoaded())
    style.loadFonts(database);
  // The mirrored and upside-down flags of the style record are switched off, so they do not reach
  // multi-line text.
  style.setBackward(false);
  style.setUpsideDown(false);
  style.setVertical(vertical);
  style.setTextSize(textSize);
}

// Directions 0, 3 and 4 are vertical and 1 and 2 horizontal whatever the style says. Any other
// value takes the flag found in the style that is passed in.
bool OdDbMTextImpl::isVertical(const OdGiTextStyle& style) const {
  switch (m_drawingDirection) {
  case 0:
  case 3:
  case 4:
    return true;
  case 1:
  case 2:
    return false;
  default:
    return style.isVertical();
  }
}

namespace {
// The layout kept with a text is made and read under a lock of its own stripe: threads of a
// regeneration may draw one text at once (a block's text under several inserts).
std::recursive_mutex& layoutLock(const void* text) {
  // The mutex is recursive because the public methods take it and then call ensureLayout, whose
  // layoutAndDraw takes it again on the same thread. The table is static, so all texts share the
  // 64 locks, and two texts may get the same one; that costs waiting time but no correctness.
  static std::recursive_mutex locks[64];
  // Dropping the low six bits spreads neighbouring objects over the table. Address 0x1040 shifted
  // by six is 65, and 65 % 64 picks lock 1.
  return locks[(reinterpret_cast<std::uintptr_t>(text) >> 6) % 64];
}

// Lays out renderer data by its mode: vertical, columns, or horizontal.
void runLayout(OdGiContext* context, OdMTextRendererData& data, OdMTextColumnSettings& columns,
               const OdGiTextStyle& style, bool vertical, OdUInt32 color,
               OdArray<OdMTextPlacedFragment>& out) {
  // Vertical is tested first, so a vertical text does not use its column settings. Each branch
  // records in m_laidOutVertically which way it went, because textBoxCorners exchanges the roles
  // of width and height by that flag.
  if (vertical) {
    oddbMTextLayoutVertical(context, data, style, color, out);
    data.m_laidOutVertically = true;
  } else if (columns.m_columnType != 0) {
    oddbMTextLayoutColumns(context, data, columns, style, color, out);
    data.m_laidOutVertically = false;
  } else {
    oddbMTextLayoutHorizontal(context, data, style, color, out);
    data.m_laidOutVertically = false;
  }
}
} // namespace

// The one place that fills the cached layout. It rebuilds the fragments if they are missing or out
// of date and, when asked, draws them; ensureLayout uses it with drawing off. The lock is held for
// both parts, so no other thread can replace the fragments while they are being drawn.
void OdDbMTextImpl::layoutAndDraw(OdGiCommonDraw* draw, OdGiContext* context, OdUInt32 color,
                                  bool drawIt) {
  const std::lock_guard guard(layoutLock(this));
  OdRxObject* database = context ? context->database() : nullptr;
  OdGiTextStyle style;
  prepareTextStyle(database, style, m_textHeight, false);
  style.setVertical(isVertical(style));
  // A changed text style record lays the text out again.
  const OdString signature = styleSignature(style);
  // Editing a style record does not go through this entity's setters, so the change is noticed
  // here by comparing signatures.
  if (signature != m_styleSignature) {
    m_styleSignature = signature;
    invalidate();
  }
  // A layout that yields no fragments, as an empty text may give, is not remembered as done: an
  // empty list leads to a new layout on the next call.
  if (m_fragments.isEmpty() || m_bNeedsLayout) {
    m_fragments.clear();
    // Set before the copy below is taken, so that the layout code finds the flag in the data it is
    // given.
    m_contentsFromField = !m_fieldContents.isEmpty();
    // The layout works on a copy so that the field's text can stand in for the contents without
    // touching m_contents, which contents() returns. The measured results are then carried back
    // one by one.
    OdMTextRendererData data = *this;
    if (m_contentsFromField)
      data.m_contents = m_fieldContents;
    runLayout(context, data, m_columns, style, style.isVertical(), color, m_fragments);
    m_actualHeight = data.m_actualHeight;
    m_actualWidth = data.m_actualWidth;
    m_lastColumnIndex = data.m_lastColumnIndex;
    m_firstLineAscent = data.m_firstLineAscent;
    m_lastLineDescent = data.m_lastLineDescent;
    m_laidOutVertically = data.m_laidOutVertically;
    // Cleared only after the layout has returned; if it throws, the text stays marked and is laid
    // out again next time.
    m_bNeedsLayout = false;
    // The boxes need the fragment positions, so they come after the layout, and they are cached in
    // the fragments together with it.
    if (m_contentsFromField)
      computeFieldBoxes(context, m_fragments);
  }
  if (drawIt && draw) {
    // The background goes first, as a filled box drawn later would cover the characters.
    drawBackground(draw, m_background, *this, m_columns);
    drawFragments(draw, nullptr, m_fragments);
  }
}

// Brings the cached layout up to date without drawing. Callers that read m_fragments or the
// measured sizes afterwards should hold the layout lock around both steps, as actualHeight does,
// since the lock taken inside is released on return.
void OdDbMTextImpl::ensureLayout(OdGiContext* context) {
  if (context) {
    layoutAndDraw(nullptr, context, m_entityColor.color(), false);
    return;
  }
  // Without a context a temporary one is bound to the text's database, just for measuring. It
  // lives on the stack, so nothing may hold on to it after the call.
  OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
  measuringContext.setDatabase(database());
  layoutAndDraw(nullptr, &measuringContext, m_entityColor.color(), false);
}

namespace {
// The renderer data and columns of a context over the text's own values.
void applyContext(const OdDbMTextObjectContextData* context, OdMTextRendererData& data,
                  OdMTextColumnSettings& columns) {
  // The text height is not among the values of a context; subViewportDraw scales it separately
  // after this call.
  data.m_location = context->location();
  data.m_attachment = context->attachment();
  data.m_direction = context->direction();
  data.m_referenceWidth = context->width();
  data.m_definedHeight = context->definedHeight();
  // Column values are taken over as a group, and only from a context that has columns; otherwise
  // the settings passed in stay as they are.
  if (context->columnType() != 0) {
    columns.m_columnType = context->columnType();
    columns.m_autoHeight = context->columnAutoHeight();
    columns.m_columnCount = context->columnCount();
    columns.m_gutter = context->columnGutter();
    columns.m_columnWidth = context->columnWidth();
    columns.m_columnHeights = context->columnHeights();
  }
}
} // namespace

void OdDbMTextImpl::layoutForContext(const OdDbMTextObjectContextData* context,
                                     OdMTextRendererData& data) {
  // Starts from the text's own values and lays a context over them, all in the caller's data, so
  // the cached layout stays that of the text itself. A null context measures the own values.
  data = *this;
  OdMTextColumnSettings columns = m_columns;
  if (context)
    applyContext(context, data, columns);
  OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
  measuringContext.setDatabase(database());
  OdGiContext* giContext = &measuringContext;
  OdGiTextStyle style;
  prepareTextStyle(giContext->database(), style, data.m_textHeight, false);
  style.setVertical(isVertical(style));
  // Only the sizes written into the renderer data are wanted here; the fragments are thrown away
  // on return.
  OdArray<OdMTextPlacedFragment> fragments;
  runLayout(giContext, data, columns, style, style.isVertical(), m_entityColor.color(), fragments);
}

// --- Box corners ---

void OdDbMTextImpl::boxCornersForSize(double width, double height, const OdMTextRendererData& data,
                                      OdGePoint3d* points) {
  // Attachment numbers run 1 to 9, row by row from the top left, and say which point of the box
  // lies on the location. With attachment 5, location (10, 20), width 4 and height 2 the box runs
  // from 8 to 12 across and from 19 to 21 upwards. With attachment 1 it runs from 10 to 14 and
  // from 18 to 20. Numbers outside the range behave like 1.
  const OdGePoint3d& l = data.m_location;
  double left = l.x, right = l.x + width, top = l.y, bottom = l.y - height;
  switch (data.m_attachment) {
  case 2:
  case 5:
  case 8:
    left = l.x - width / 2.0;
    right = l.x + width / 2.0;
    break;
  case 3:
  case 6:
  case 9:
    left = l.x - width;
    right = l.x;
    break;
  default:
    break;
  }
  switch (data.m_attachment) {
  case 4:
  case 5:
  case 6:
    top = l.y + height / 2.0;
    bottom = l.y - height / 2.0;
    break;
  case 7:
  case 8:
  case 9:
    top = l.y + height;
    bottom = l.y;
    break;
  default:
    break;
  }
  // The order is top left, top right, bottom left, bottom right. This is not a path around the
  // box, so whoever draws it as a polygon must swap the last two.
  points[0] = OdGePoint3d(left, top, l.z);
  points[1] = OdGePoint3d(right, top, l.z);
  points[2] = OdGePoint3d(left, bottom, l.z);
  points[3] = OdGePoint3d(right, bottom, l.z);
}

// Chooses the size of the text's box from the values the user set and those the layout measured,
// then places it by the attachment. The corners are not yet turned into the text's frame;
// frameMapping has to follow.
void OdDbMTextImpl::textBoxCorners(OdGePoint3dArray& points,
                                   const OdMTextRendererData& data) const {
  const double r = data.m_referenceWidth;
  double width = 0.0, height = 0.0;
  if (data.m_laidOutVertically) {
    // In vertical text the lines run downwards, so the reference width limits the height of the
    // box. With a reference width of 30, no defined height and a measured width of 12 the box is
    // 12 wide and 30 high.
    if (!isZero(r)) {
      width = isZero(data.m_definedHeight) ? data.m_actualWidth : data.m_definedHeight;
      height = r;
    } else {
      width = std::max(data.m_definedHeight, data.m_actualWidth);
      height = data.m_actualHeight;
    }
  } else {
    if (!isZero(r)) {
      // The defined height wins over the measured one. If both are zero the text height is used,
      // so that a box with a set width does not collapse to a line.
      height = !isZero(data.m_definedHeight)  ? data.m_definedHeight
               : !isZero(data.m_actualHeight) ? data.m_actualHeight
                                              : m_textHeight;
    } else {
      height = std::max(data.m_definedHeight, data.m_actualHeight);
    }
    // With several columns the reference width no longer describes the whole box, so the measured
    // width is used. For a reference width of 50 and a measured width of 120 this gives 50 while
    // m_lastColumnIndex is at most 1 and 120 above that.
    width = (!isZero(r) && data.m_lastColumnIndex <= 1) ? r : data.m_actualWidth;
  }
  points.resize(4);
  boxCornersForSize(width, height, data, points.asArrayPtr());
}

void OdDbMTextImpl::frameMapping(const OdMTextRendererData& data, OdGePoint3d* points, int count) {
  OdGeVector3d xAxis, yAxis, zAxis;
  data.frameAxes(xAxis, yAxis, zAxis);
  const double angle = data.m_direction.angleTo(xAxis);
  // The turn is made about the location, so the attachment point stays where it is. It must come
  // before the frame matrix, because the points are still in the coordinates in which
  // boxCornersForSize made them.
  if (!isZero(angle)) {
    const OdGeMatrix3d rotation = OdGeMatrix3d::rotation(angle, zAxis, data.m_location);
    transformPoints(points, count, rotation);
  }
  transformPoints(points, count, data.frameMatrix());
}

// --- Background ---

void OdDbMTextImpl::drawBackground(OdGiCommonDraw* draw,
                                   const OdMTextBackgroundSettings& background,
                                   const OdMTextRendererData& data,
                                   const OdMTextColumnSettings& columns) const {
  // Bit 1 of the flags switches the fill on, and bit 2 chooses the drawing's background colour
  // over the stored fill colour.
  if ((background.m_flags & 1) == 0)
    return;
  const double h = data.m_textHeight;
  // An extents run needs the outline of the box but no colour or fill, so the traits are left
  // alone there.
  if (draw->regenType() != kOdGiRegenForExtents) {
    OdGiSubEntityTraits& traits = draw->subEntityTraits();
    // The drawing's background colour comes from a drawing context bound to a database; a
    // context without one leaves colour and draw flags as they are.
    if ((background.m_flags & 2) == 0) {
      traits.setTrueColor(background.m_fillColor.entityColor());
    } else if (const auto* context = dynamic_cast<OdGiContextForDbDatabase*>(draw->context())) {
      traits.setDrawFlags(traits.drawFlags() | kBackgroundColorFill);
      const OdUInt32 word = context->backgroundColor();
      OdCmPackedColor color;
      // Red sits in the lowest byte of the word. For 0x00FF8000 this gives red 0, green 128 and
      // blue 255.
      color.setRGB(static_cast<OdUInt8>(word & 0xFF), static_cast<OdUInt8>((word >> 8) & 0xFF),
                   static_cast<OdUInt8>((word >> 16) & 0xFF));
      traits.setTrueColor(color);
    }
    traits.setFillType(kOdGiFillAlways);
  }

  // A text without columns gets one box around the whole text; with columns each column gets its
  // own, further below.
  if (columns.m_columnType == 0) {
    const double s = background.m_scaleFactor;
    double m = s;
    bool leftExtension = false, topExtension = false;
    // Four negative factors are codes, not sizes: -1.1 and -1.25 mean that border with extra room
    // on the left, -2.2 and -2.5 mean 1.1 and 1.25 with extra room on top. Any other negative
    // value falls back to a border factor of 1.25 without extra room.
    if (s < 0.0) {
      const auto near = [s](double value) { return std::fabs(s - value) <= kTolerance; };
      if (near(-1.1)) {
        m = 1.1;
        leftExtension = true;
      } else if (near(-1.25)) {
        m = 1.25;
        leftExtension = true;
      } else if (near(-2.2)) {
        m = 1.1;
        topExtension = true;
      } else if (near(-2.5)) {
        m = 1.25;
        topExtension = true;
      } else {
        m = 1.25;
      }
    }
    // The border is the part of the factor above 1, in text heights: a factor of 1.5 at text
    // height 2 puts the edge 1 unit outside the text on each side.
    const double o = (m - 1.0) * h;
    OdGePoint3dArray corners;
    textBoxCorners(corners, data);
    OdGePoint3d box[4] = {corners[0], corners[1], corners[2], corners[3]};
    box[0].x -= o;
    box[0].y += o;
    box[1].x += o;
    box[1].y += o;
    box[2].x -= o;
    box[2].y -= o;
    box[3].x += o;
    box[3].y -= o;
    // Both left corners move together so that the box stays a rectangle; the top extension below
    // does the same with the two upper corners. At text height 2 the left side moves out by 3.6.
    if (leftExtension) {
      box[0].x -= 1.8 * h;
      box[2].x -= 1.8 * h;
    }
    if (topExtension) {
      box[0].y += 0.8 * h;
      box[1].y += 0.8 * h;
    }
    // Corners 2 and 3 change places to give a path around the box; in their stored order the edges
    // would cross.
    OdGePoint3d polygon[4] = {box[0], box[1], box[3], box[2]};
    frameMapping(data, polygon, 4);
    draw->geometry().polygon(4, polygon);
    return;
  }

  const double b = (background.m_scaleFactor - 1.0) * h;
  // A column width of zero means that none was set, and the measured width of the text takes its
  // place.
  const double wc = isZero(columns.m_columnWidth) ? data.m_actualWidth : columns.m_columnWidth;
  const double n = columns.m_columnCount;
  const double g = columns.m_gutter;
  // There is one gutter less than there are columns: three columns of 20 with a gutter of 5 take 3
  // * 20 + 2 * 5 = 70. Attached at the centre, the first column then starts 35 to the left of the
  // location.
  const double total = (n - 1.0) * g + n * wc;
  const OdUInt8 a = data.m_attachment;
  double x = data.m_location.x;
  if (a == 2 || a == 5 || a == 8)
    x -= total / 2.0;
  else if (a == 3 || a == 6 || a == 9)
    x -= total;
  const int row = oddbMTextVerticalPart(data);
  // The measured height serves for each column unless the manual heights below replace it. As the
  // variable lives outside the loop, a column past the end of the height list keeps the height of
  // the one before it.
  double c = data.m_actualHeight;
  for (OdInt32 i = 0; i <= data.m_lastColumnIndex; ++i) {
    if (columns.m_columnType == 2 && !columns.m_autoHeight) {
      if (i < static_cast<OdInt32>(columns.m_columnHeights.length()))
        c = columns.m_columnHeights[i];
      // A height of zero for the last column means that none was given for it, so the height the
      // layout found for that column is used.
      if (i == data.m_lastColumnIndex && isZero(c))
        c = columns.m_lastColumnHeight;
    }
    double y = data.m_location.y;
    // The value y is the upper edge of the column. For row 2 the location is half way down, so the
    // edge lies half a height above it; for row 1 the location is at the bottom, a full height
    // below the edge. Each column is aligned by its own height.
    if (row == 2)
      y += c / 2.0;
    else if (row == 1)
      y += c;
    const double z = data.m_location.z;
    // These points already run around the box, from top left down and back up on the right, so no
    // swap is needed here.
    OdGePoint3d polygon[4] = {OdGePoint3d(x - b, y + b, z), OdGePoint3d(x - b, y - c - b, z),
                              OdGePoint3d(x + wc + b, y - c - b, z),
                              OdGePoint3d(x + wc + b, y + b, z)};
    frameMapping(data, polygon, 4);
    draw->geometry().polygon(4, polygon);
    x += wc + g;
  }
}

// --- Field boxes ---

namespace {
// Gives every field fragment the box of its text, in the plane of the axes.
void fieldBoxes(OdGiContext* context, OdArray<OdMTextPlacedFragment>& fragments,
                const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, const OdGeVector3d& zAxis) {
  for (OdMTextPlacedFragment& fragment : fragments) {
    if (fragment.m_tab || fragment.m_text.isEmpty() || !fragment.m_fieldText)
      continue;
    OdDbDatabase* database = databaseOf(context);
    // Without a database no box is made for the fragment. The drawing code tests for exactly four
    // points before it draws one.
    if (!database)
      continue;
    OdString text = fragment.m_text;
    // Spaces at the end are cut from the measured copy, so the grey box ends with the last visible
    // character; the fragment keeps its text unchanged.
    text.trimTrailingSpaces();
    OdGePoint3d minPoint, maxPoint, end;
    context->textExtentsByVectorizing(fragment.m_style, text.wideChars(), text.length(),
                                      OdGiContext::kTextRaw, minPoint, maxPoint, &end);
    // A character reaching left of the start point widens the box, but one starting further right
    // does not narrow it: a minimum of -0.2 is kept, and 0.3 becomes 0.
    const double left = std::min(minPoint.x, 0.0);
    const double right = end.x;
    double bottom = 0.0, top = 0.0;
    OdFont* font = fragment.m_style.font();
    // For SHX fonts a fixed sample with a tall letter, a descender and a slash is measured, so
    // that the box height depends on the font and size and not on the letters of the field.
    if (font && font->isShxFont()) {
      OdGePoint3d low, high;
      context->textExtentsByVectorizing(fragment.m_style, u"Ay/", 3, OdGiContext::kTextRaw, low,
                                        high);
      bottom = low.y;
      top = high.y;
    } else if (font && !isZero(font->getAbove())) {
      // Other fonts give the height by their metrics, scaled so that the part above the baseline
      // matches the text size. With size 2, above 100, below 25 and height 125, the bottom is -0.5
      // and the top 2.5 - 0.5 = 2. The test for a zero above value protects the divisions.
      const double size = fragment.m_style.textSize();
      bottom = -std::fabs(size * font->getBelow() / font->getAbove());
      top = size * font->getHeight() / font->getAbove() + bottom;
    }
    OdGePoint3d box[4] = {OdGePoint3d(left, bottom, 0.0), OdGePoint3d(left, top, 0.0),
                          OdGePoint3d(right, top, 0.0), OdGePoint3d(right, bottom, 0.0)};
    const double phi = fragment.m_style.obliquingAngle();
    // An angle leaning backwards may be stored as a turn just short of a full circle, so 350
    // degrees is accepted as 10 degrees the other way. Angles from 85 to 275 degrees leave the box
    // upright.
    if (!isZero(phi) &&
        (phi < kFieldShearLimit || 2.0 * std::numbers::pi - phi < kFieldShearLimit)) {
      // Each point moves sideways in proportion to its height above the baseline: at 15 degrees a
      // top edge at 2 moves right by about 0.54, while points on the baseline stay.
      const double shear = std::tan(phi);
      for (OdGePoint3d& point : box)
        point.x += point.y * shear;
    }
    OdGeMatrix3d frame;
    // Up to here the box is relative to the start of the fragment; this frame moves it to the
    // fragment's position and into the plane of the text.
    frame.setCoordSystem(fragment.m_position, xAxis, yAxis, zAxis);
    fragment.m_placementData.resize(4);
    for (int i = 0; i < 4; ++i)
      fragment.m_placementData[i] = box[i].transformBy(frame);
  }
}

} // namespace

void OdDbMTextImpl::computeFieldBoxes(OdGiContext* context,
                                      OdArray<OdMTextPlacedFragment>& fragments) const {
  OdGeVector3d xAxis, yAxis, zAxis;
  frameAxes(xAxis, yAxis, zAxis);
  fieldBoxes(context, fragments, xAxis, yAxis, zAxis);
}

// --- Fragments ---

void OdDbMTextImpl::drawFragments(OdGiCommonDraw* draw, const OdMTextRendererData* data,
                                  const OdArray<OdMTextPlacedFragment>& fragments) const {
  // Returning before the traits are touched means that there is nothing to restore.
  if (fragments.isEmpty())
    return;
  // The renderer data serves only for the axes here; the fragments bring their own positions,
  // styles and colours. Null stands for the text's own values.
  const OdMTextRendererData& renderer = data ? *data : *this;
  OdGeVector3d xAxis, yAxis, zAxis;
  renderer.frameAxes(xAxis, yAxis, zAxis);
  OdGiContext* context = draw->context();
  OdDbDatabase* database = databaseOf(context);
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  // Decoration lines are polylines and would take on a dashed linetype of the entity, so a
  // continuous one is set for the run and the old one is put back at the end.
  OdDbStub* linetype = traits.lineType();
  if (database)
    traits.setLineType(database->getLinetypeContinuousId().stub());
  const OdGiRegenType regenType = draw->regenType();
  // The grey field boxes are a help on the screen: they are left out of plots, and out of extents
  // runs, which they must not influence.
  const bool shading = regenType != kOdGiRegenForExtents && !context->isPlotGeneration();
  const bool fieldDisplay =
      database && database->appServices() && database->appServices()->getFIELDDISPLAY();
  for (const OdMTextPlacedFragment& fragment : fragments) {
    // Leaves the loop instead of the method, so that the linetype is still restored after an
    // aborted regeneration.
    if (draw->regenAbort())
      break;
    if (!fragment.m_tab && !fragment.m_text.isEmpty()) {
      if (shading && fragment.m_fieldText && fieldDisplay &&
          fragment.m_placementData.length() == 4) {
        OdCmPackedColor grey;
        grey.setRGB(192, 192, 192);
        traits.setTrueColor(grey);
        // The box must be filled whatever fill type is set, but that setting must not leak into
        // the characters and lines that follow.
        const OdGiFillType fill = traits.fillType();
        traits.setFillType(kOdGiFillAlways);
        draw->geometry().polygon(4, fragment.m_placementData.asArrayPtr());
        traits.setFillType(fill);
      }
      // Set after the grey box, which has just changed the colour, and again for each fragment,
      // because colours can change within one text.
      traits.setTrueColor(OdCmPackedColor(fragment.m_color));
      // An explode run collects primitives to make entities from them, so each fragment is sent as
      // one text with underline and overline as properties of its style.
      if (regenType == kOdGiRegenForExplode) {
        // One text primitive per fragment, its decoration lines carried in the style.
        OdGiTextStyle style = fragment.m_style;
        style.setUnderlined(fragment.m_hasLine1);
        style.setOverlined(fragment.m_hasLine2);
        style.setStrikethrough(false);
        draw->geometry().text(fragment.m_position, zAxis, xAxis, fragment.m_text.wideChars(),
                              static_cast<OdInt32>(fragment.m_text.length()), true, &style);
      } else {
        drawTextPrimitive(draw, fragment.m_position, zAxis, xAxis, fragment.m_text,
                          fragment.m_style);
      }
    }
    // Stands outside the text test because a tab has no characters yet may carry an underline. In
    // an explode run the underline and overline already went out with the style, so a polyline
    // would repeat them as separate entities.
    if (regenType != kOdGiRegenForExplode) {
      if (fragment.m_hasLine1)
        draw->geometry().polyline(2, fragment.m_line1, nullptr, -1);
      if (fragment.m_hasLine2)
        draw->geometry().polyline(2, fragment.m_line2, nullptr, -1);
      if (fragment.m_hasLine3)
        draw->geometry().polyline(2, fragment.m_line3, nullptr, -1);
    }
  }
  traits.setLineType(linetype);
}

// Copies one placed fragment into the structure that the enumeration callback receives. The box
// sizes are taken as they are found, so measureBox must have run on the fragment before, as
// explodeFragments sees to.
void oddbMTextFillFragmentData(const OdMTextPlacedFragment& fragment, OdMTextFragmentData& out) {
  const OdGiTextStyle& style = fragment.m_style;
  const bool shx = style.isShxFont();
  out.location = fragment.m_position;
  out.text = textOfFragment(fragment);
  // SHX fonts are named by their files, other fonts by typeface with bold and italic; the fields
  // of the other kind are not written. A typeface that is empty is replaced by the font file name.
  if (shx) {
    out.font = style.fontFileName();
    out.bigFont = style.bigFontFileName();
  } else {
    out.fontName = style.typeface().isEmpty() ? style.fontFileName() : style.typeface();
    out.bold = style.isBold();
    out.italic = style.isItalic();
  }
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  // This overload fills four values at once, of which only the character set is passed on; bold
  // and italic come from their own calls above.
  style.typeface(bold, italic, charset, pitch);
  out.charset = charset;
  out.extents[0] = fragment.m_boxWidth;
  out.extents[1] = fragment.m_boxHeight;
  out.capsHeight = style.textSize();
  out.widthFactor = style.xScale();
  out.obliqueAngle = style.obliquingAngle();
  out.trackingFactor = style.trackingPercent();
  out.color = fragment.m_color;
  out.vertical = style.isVertical();
  out.stackTop = fragment.m_stackTop;
  out.stackBottom = fragment.m_stackBottom;
  out.underlined = fragment.m_hasLine1;
  out.overlined = fragment.m_hasLine2;
  out.strikethrough = fragment.m_hasLine3;
  // The end points are copied whatever the flags say, so a reader should look at underlined,
  // overlined and strikethrough before using them.
  for (int i = 0; i < 2; ++i) {
    out.underPoints[i] = fragment.m_line1[i];
    out.overPoints[i] = fragment.m_line2[i];
    out.strikePoints[i] = fragment.m_line3[i];
  }
  out.lineBreak = fragment.m_lineBreak;
  out.paragraphEnd = fragment.m_paragraphEnd;
}

// --- Stand-alone renderer data ---

void oddbMTextDrawRenderData(OdGiCommonDraw* draw, OdMTextRendererData& data,
                             const OdDbObjectId& textStyleId, OdUInt32 color, bool parseFields,
                             OdArray<OdMTextPlacedFragment>* fragments, bool drawIt) {
  // Works without an entity: the caller supplies renderer data, style and colour, and may pass an
  // array that serves as its own cache. Without one, a local array makes each call lay out anew.
  // The draw object is needed even when nothing is drawn, because the context comes from it.
  OdArray<OdMTextPlacedFragment> local;
  OdArray<OdMTextPlacedFragment>& out = fragments ? *fragments : local;
  OdGiContext* context = draw->context();
  OdGeVector3d xAxis, yAxis, zAxis;
  data.frameAxes(xAxis, yAxis, zAxis);
  // Fragments already in the array are drawn as they are, without a new layout. A caller that
  // changes the data must empty the array first.
  if (out.isEmpty()) {
    OdGiTextStyle style;
    if (!textStyleId.isNull())
      oddbGetGiTextStyle(textStyleId, style);
    if (!style.isFontsLoaded())
      style.loadFonts(context ? context->database() : nullptr);
    const OdUInt8 d = data.m_drawingDirection;
    // Directions from 5 on follow the style record, so its flag has to be read before the next
    // line overwrites it.
    const bool vertical = d == 0 || d == 3 || d == 4 || (d >= 5 && style.isVertical());
    style.setVertical(vertical);
    style.setTextSize(data.m_textHeight);
    data.m_contentsFromField = parseFields;
    if (vertical) {
      oddbMTextLayoutVertical(context, data, style, color, out);
      data.m_laidOutVertically = true;
    } else {
      oddbMTextLayoutHorizontal(context, data, style, color, out);
      data.m_laidOutVertically = false;
      // The boxes are made along with the layout and stay in the caller's array for later calls;
      // vertical text gets none here.
      fieldBoxes(context, out, xAxis, yAxis, zAxis);
    }
  }
  if (!drawIt)
    return;
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  OdDbDatabase* database = databaseOf(context);
  const bool fieldDisplay = draw->regenType() != kOdGiRegenForExtents && database &&
                            database->appServices() && database->appServices()->getFIELDDISPLAY();
  for (const OdMTextPlacedFragment& fragment : out) {
    if (!fragment.m_tab && !fragment.m_text.isEmpty()) {
      // Requires four points, which fails for fragments that were given no box, such as those of a
      // vertical layout here.
      if (fieldDisplay && fragment.m_fieldText && fragment.m_placementData.length() == 4) {
        OdCmPackedColor grey;
        grey.setRGB(192, 192, 192);
        traits.setTrueColor(grey);
        const OdGiFillType fill = traits.fillType();
        traits.setFillType(kOdGiFillAlways);
        draw->geometry().polygon(4, fragment.m_placementData.asArrayPtr());
        traits.setFillType(fill);
      }
      traits.setTrueColor(OdCmPackedColor(fragment.m_color));
      drawTextPrimitive(draw, fragment.m_position, zAxis, xAxis, fragment.m_text, fragment.m_style);
    }
    if (fragment.m_hasLine1)
      draw->geometry().polyline(2, fragment.m_line1, nullptr, -1);
    if (fragment.m_hasLine2)
      draw->geometry().polyline(2, fragment.m_line2, nullptr, -1);
    if (fragment.m_hasLine3)
      draw->geometry().polyline(2, fragment.m_line3, nullptr, -1);
  }
}

// --- Properties ---

OdGePoint3d OdDbMText::location() const {
  requireOpenForRead();
  // Placement getters of this kind answer for the current scale: the value comes from the context
  // data when a scale other than the default is current, otherwise from the text itself.
  const OdDbMTextObjectContextDataPtr context = nonDefaultContext(this);
  return context.isNull() ? OdDbMTextImpl::getImpl(this)->m_location : context->location();
}

OdGeVector3d OdDbMText::direction() const {
  requireOpenForRead();
  const OdDbMTextObjectContextDataPtr context = nonDefaultContext(this);
  return context.isNull() ? OdDbMTextImpl::getImpl(this)->m_direction : context->direction();
}

double OdDbMText::rotation() const {
  requireOpenForRead();
  // Goes through direction(), so the angle follows the current scale too; the normal that defines
  // the plane is the text's own.
  return OdDbMTextImpl::getImpl(this)->angleInTextPlane(direction());
}

double OdDbMText::width() const {
  requireOpenForRead();
  const OdDbMTextObjectContextDataPtr context = nonDefaultContext(this);
  return context.isNull() ? OdDbMTextImpl::getImpl(this)->m_referenceWidth : context->width();
}

OdDbMText::AttachmentPoint OdDbMText::attachment() const {
  requireOpenForRead();
  const OdDbMTextObjectContextDataPtr context = nonDefaultContext(this);
  return static_cast<AttachmentPoint>(context.isNull() ? OdDbMTextImpl::getImpl(this)->m_attachment
                                                       : context->attachment());
}

double OdDbMText::textHeight() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_textHeight;
}

OdGeVector3d OdDbMText::normal() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_normal;
}

OdUInt8 OdDbMText::drawingDirection() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_drawingDirection;
}

OdString OdDbMText::contents() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_contents;
}

OdInt16 OdDbMText::lineSpacingStyle() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_lineSpacingStyle;
}

double OdDbMText::lineSpacingFactor() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_lineSpacingFactor;
}

double OdDbMText::definedHeight() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_definedHeight;
}

OdDbObjectId OdDbMText::textStyle() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_textStyleId;
}

// The column of the attachment in its three by three grid: 1, 4 and 7 give 0, 2, 5 and 8 give 1,
// and 3, 6 and 9 give 2. A number outside the grid counts as left. setHorizontalMode is the
// reverse.
int OdDbMText::horizontalMode() const {
  requireOpenForRead();
  switch (OdDbMTextImpl::getImpl(this)->m_attachment) {
  case 2:
  case 5:
  case 8:
    return 1;
  case 3:
  case 6:
  case 9:
    return 2;
  default:
    return 0;
  }
}

int OdDbMText::verticalMode() const {
  requireOpenForRead();
  return oddbMTextVerticalPart(*OdDbMTextImpl::getImpl(this));
}

// Context-aware setters change the current context's value and, without a context or with the
// default one, the text's own.
void OdDbMText::setLocation(const OdGePoint3d& location) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  if (!context.isNull())
    context->setLocation(location);
  // The cached layout is dropped only when the own value changes. Values of another scale are laid
  // out afresh when they are needed, so there is no cache to drop for them.
  if (context.isNull() || context->isDefaultContext()) {
    impl->m_location = location;
    impl->invalidate();
  }
}

void OdDbMText::setNormal(const OdGeVector3d& normal) {
  const double length = normal.length();
  // Checked before the text is opened for writing, so a vector without a length leaves it
  // untouched. The division below then stores a unit normal.
  if (length <= kTolerance)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_normal = normal / length;
  impl->invalidate();
}

void OdDbMText::setDirection(const OdGeVector3d& direction) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  OdGeVector3d unit = direction;
  if (!unit.isZeroLength())
    unit.normalize();
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  if (!context.isNull())
    context->setDirection(unit);
  if (context.isNull() || context->isDefaultContext()) {
    impl->m_direction = unit;
    impl->invalidate();
  }
}

void OdDbMText::setRotation(double angle) {
  // The angle is in radians and lies in the plane of the text. For a normal along z, half of pi
  // gives (0, 1, 0), and the plane matrix leaves that unchanged; for other normals it turns the
  // vector into world coordinates. setDirection then takes care of context and cache.
  OdGeVector3d direction(std::cos(angle), std::sin(angle), 0.0);
  direction.transformBy(OdGeMatrix3d::planeToWorld(normal()));
  setDirection(direction);
}

void OdDbMText::setWidth(double width) {
  requireOpenForWrite();
  // Negative and tiny widths become exactly zero, which textBoxCorners reads as no reference
  // width.
  if (width <= kTolerance)
    width = 0.0;
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  if (!context.isNull())
    context->setWidth(width);
  if (context.isNull() || context->isDefaultContext()) {
    impl->m_referenceWidth = width;
    impl->invalidate();
  }
}

void OdDbMText::setDefinedHeight(double height) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_definedHeight = height;
  impl->invalidate();
}

void OdDbMText::setTextHeight(double height) {
  if (height <= 0.0)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->invalidate();
  // The height is stored as given first and corrected below if need be; each early return from
  // here on leaves this value in place.
  impl->m_textHeight = height;
  // An annotative text (one with annotation-scale contexts) keeps its height at the default
  // scale.
  OdDbDatabase* db = impl->database();
  OdDbContextDataSubManager* contexts = impl->annotationScaleContexts();
  // An ordinary text is done at this point. The rest converts the height, which was meant for the
  // current scale, to the default scale to which the own value belongs.
  if (!isAnnotative(this) && (!contexts || contexts->contextCount() == 0))
    return;
  const OdDbObjectContextManagerPtr contextManager = db ? db->objectContextManager() : nullptr;
  const OdDbObjectContextCollection* collection =
      contextManager
          ? contextManager->getContextCollection(OdString(kAnnotationScalesCollectionName))
          : nullptr;
  if (!contexts || !collection)
    return;
  const OdDbObjectContextPtr current = collection->currentContext(this);
  OdDbObjectContextDataPtr data =
      OdDbObjectContextData::cast(contexts->getContextData(current.get()).get());
  // If the current scale has no data of its own the default context's data takes over, and the
  // test below then ends the method without a conversion.
  if (data.isNull())
    data = oddbGetDefaultContextData(*contexts);
  const OdDbAnnotationScalePtr currentScale = OdDbAnnotationScale::cast(current.get());
  double scale = 0.0;
  // No conversion is needed while the default scale is current, and none is possible without a
  // usable scale value.
  if (data.isNull() || data->isDefaultContext() || currentScale.isNull() ||
      currentScale->getScale(scale) != eOk || isZero(scale))
    return;
  // Stays 1 if the scale of the default context is not found in the drawing's collection.
  double byDefault = 1.0;
  for (OdUInt32 index = 0; index < contexts->contextCount(); ++index) {
    const OdDbObjectContextDataPtr other =
        OdDbObjectContextData::cast(contexts->dataAt(index).get());
    if (other.isNull() || !other->isDefaultContext())
      continue;
    const OdIntPtr id = contexts->contextIdAt(index);
    // The context data holds just the identifier of its scale, so the drawing's collection is
    // searched for the scale that has it, to learn its value.
    for (OdDbObjectContextCollectionIteratorPtr it = collection->newIterator(); !it->done();
         it->next()) {
      const OdDbAnnotationScalePtr candidate = OdDbAnnotationScale::cast(it->getContext().get());
      double value = 0.0;
      if (candidate && candidate->uniqueIdentifier() == id && candidate->getScale(value) == eOk)
        byDefault = value;
    }
    // The first default context settles the matter, whether or not its scale was found.
    break;
  }
  // With a height of 2.5, a current scale of 0.02 and a default scale of 0.01 the stored height
  // becomes 2.5 * 0.02 / 0.01 = 5.
  if (!isZero(byDefault))
    impl->m_textHeight = height * scale / byDefault;
}

void OdDbMText::setHorizontalMode(int mode) {
  if (mode < 0 || mode > 2)
    throw OdError(eNotApplicable);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  // Keeps the row and changes the column. Attachment 6 is in row 1, and mode 0 makes it 1 * 3 + 0
  // + 1 = 4. The clamp brings a stored number outside 1 to 9 back into the grid first.
  const int row = (std::clamp<int>(impl->m_attachment, 1, 9) - 1) / 3;
  impl->m_attachment = static_cast<OdUInt8>(row * 3 + mode + 1);
  impl->invalidate();
}

void OdDbMText::setAttachment(AttachmentPoint attachment) {
  if (attachment < kTopLeft || attachment > kBottomRight)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  if (!context.isNull())
    context->setAttachment(static_cast<OdUInt8>(attachment));
  if (context.isNull() || context->isDefaultContext()) {
    impl->m_attachment = static_cast<OdUInt8>(attachment);
    impl->invalidate();
  }
}

void OdDbMText::setDrawingDirection(OdUInt8 direction) {
  // Accepts fewer values than isVertical can read: of the vertical ones just 3, of the horizontal
  // ones just 1, and 5 for following the style.
  if (direction != 1 && direction != 3 && direction != 5)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_drawingDirection = direction;
  impl->invalidate();
}

int OdDbMText::setContents(const OdString& contents) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_contents = contents;
  impl->invalidate();
  // Text that is set directly replaces the field. If the field stayed, handleClose would write its
  // evaluated text over the new contents.
  if (hasFields())
    removeFieldByName(OdString(u"TEXT"));
  return impl->m_contents.length();
}

void OdDbMText::setLineSpacingStyle(OdInt16 style) {
  if (style != 1 && style != 2)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_lineSpacingStyle = style;
  impl->invalidate();
}

void OdDbMText::setLineSpacingFactor(double factor) {
  if (factor < 0.25 || factor > 4.0)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_lineSpacingFactor = factor;
  impl->invalidate();
}

void OdDbMText::setTextStyle(const OdDbObjectId& styleId) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_textStyleId = styleId;
  // A text that belongs to no drawing yet takes the drawing of its style, so that layouts made
  // before it is added have a database to work with.
  if (!impl->m_pDatabase && !styleId.isNull())
    impl->m_pDatabase = styleId.ownDatabase();
  impl->invalidate();
}

// --- Background ---

bool OdDbMText::backgroundFill() const {
  requireOpenForRead();
  return (OdDbMTextImpl::getImpl(this)->m_background.m_flags & 1) != 0;
}

// Does not drop the layout, and neither do the other background setters: the background is no part
// of the cached fragments and is worked out from these settings at each draw.
void OdDbMText::setBackgroundFill(bool on) {
  requireOpenForWrite();
  OdMTextBackgroundSettings& background = OdDbMTextImpl::getImpl(this)->m_background;
  if (on) {
    background.m_flags |= 1;
    if (background.m_fillColor.colorMethod() == OdCmPackedColor::kNone)
      background.m_flags |= 2;
    background.m_fillColor.setRGB(200, 200, 200);
  } else {
    background.m_flags &= static_cast<OdUInt8>(~1u);
  }
}

bool OdDbMText::useBackgroundColor() const {
  requireOpenForRead();
  return (OdDbMTextImpl::getImpl(this)->m_background.m_flags & 2) != 0;
}

void OdDbMText::setUseBackgroundColor(bool on) {
  requireOpenForWrite();
  OdMTextBackgroundSettings& background = OdDbMTextImpl::getImpl(this)->m_background;
  if (on)
    background.m_flags |= 2;
  else
    background.m_flags &= static_cast<OdUInt8>(~2u);
}

OdCmColor OdDbMText::backgroundFillColor() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_background.m_fillColor;
}

void OdDbMText::setBackgroundFillColor(const OdCmColor& color) {
  requireOpenForWrite();
  OdMTextBackgroundSettings& background = OdDbMTextImpl::getImpl(this)->m_background;
  background.m_fillColor = color;
  // A colour without a value stands for the drawing's background, so both bits are set. A real
  // colour clears bit 2 and sets bit 1, so flags of 2 become 1. In both cases giving a colour also
  // switches the fill on.
  if (color.colorMethod() == OdCmPackedColor::kNone)
    background.m_flags |= 3;
  else
    background.m_flags = static_cast<OdUInt8>((background.m_flags & ~2u) | 1u);
}

double OdDbMText::backgroundScaleFactor() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_background.m_scaleFactor;
}

void OdDbMText::setBackgroundScaleFactor(double factor) {
  const auto near = [factor](double value) { return std::fabs(factor - value) <= kTolerance; };
  // The four negative values are the codes that drawBackground takes apart; they are compared with
  // a tolerance, as they are there.
  if (!((factor >= 1.0 && factor <= 5.0) || near(-1.1) || near(-2.2) || near(-1.25) || near(-2.5)))
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl::getImpl(this)->m_background.m_scaleFactor = factor;
}

OdUInt32 OdDbMText::backgroundTransparency() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_background.m_transparency;
}

void OdDbMText::setBackgroundTransparency(OdUInt32 transparency) {
  requireOpenForWrite();
  OdDbMTextImpl::getImpl(this)->m_background.m_transparency = transparency;
}

// --- Columns ---

OdDbMText::ColumnType OdDbMText::getColumnType() const {
  requireOpenForRead();
  return static_cast<ColumnType>(OdDbMTextImpl::getImpl(this)->m_columns.m_columnType);
}

void OdDbMText::setColumnType(ColumnType type) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  if (!context.isNull())
    context->setColumnType(type);
  if (context.isNull() || context->isDefaultContext()) {
    impl->m_columns.m_columnType = type;
    impl->invalidate();
  }
}

void OdDbMText::setColumnCount(OdInt32 count) {
  if (count < 1 || count > 100)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  // True when the text's own members have to follow, which is without a context or with the
  // default one.
  const bool own = context.isNull() || context->isDefaultContext();
  // Both possible targets are checked before either is changed, so a refusal leaves context and
  // text in step. The column type must be set before the count.
  if (!context.isNull() && context->columnType() == 0)
    throw OdError(eNotApplicable);
  if (own && impl->m_columns.m_columnType == 0)
    throw OdError(eNotApplicable);
  if (!context.isNull()) {
    context->setColumnCount(count);
    OdArray<double> heights = context->columnHeights();
    // The height list follows the count: added columns start with height 0, and heights of removed
    // columns are lost.
    heights.resize(count, 0.0);
    context->setColumnHeights(heights);
  }
  if (own) {
    impl->m_columns.m_columnCount = count;
    impl->m_columns.m_columnHeights.resize(count, 0.0);
    impl->invalidate();
  }
}

void OdDbMText::setColumnFlowReversed(bool reversed) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  const bool own = context.isNull() || context->isDefaultContext();
  if (!context.isNull() && context->columnType() == 0)
    throw OdError(eNotApplicable);
  if (own && impl->m_columns.m_columnType == 0)
    throw OdError(eNotApplicable);
  if (!context.isNull())
    context->setColumnFlowReversed(reversed);
  if (own) {
    impl->m_columns.m_flowReversed = reversed;
    impl->invalidate();
  }
}

OdInt32 OdDbMText::getColumnCount() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_columns.m_columnCount;
}

double OdDbMText::getColumnWidth() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_columns.m_columnWidth;
}

double OdDbMText::getColumnGutterWidth() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_columns.m_gutter;
}

bool OdDbMText::getColumnAutoHeight() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_columns.m_autoHeight;
}

bool OdDbMText::getColumnFlowReversed() const {
  requireOpenForRead();
  return OdDbMTextImpl::getImpl(this)->m_columns.m_flowReversed;
}

double OdDbMText::getColumnHeight(OdInt32 index) const {
  requireOpenForRead();
  const OdArray<double>& heights = OdDbMTextImpl::getImpl(this)->m_columns.m_columnHeights;
  // An index outside the list gives 0 instead of an error, the same answer as for a column whose
  // height was not set.
  return index >= 0 && index < static_cast<OdInt32>(heights.length()) ? heights[index] : 0.0;
}

void OdDbMText::setStaticColumns(double width, double gutter, OdInt32 count) {
  // setColumnCount makes the same check, but by then type, gutter and width would have been
  // changed; testing here keeps a failing call without effect.
  if (count < 1 || count > 100)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  if (!context.isNull()) {
    context->setColumnType(kStaticColumns);
    context->setColumnGutter(gutter);
    context->setColumnWidth(width);
  }
  if (context.isNull() || context->isDefaultContext()) {
    OdMTextColumnSettings& columns = impl->m_columns;
    columns.m_columnType = kStaticColumns;
    columns.m_gutter = gutter;
    columns.m_columnWidth = width;
    impl->invalidate();
  }
  // Comes last because setColumnCount refuses to work while the column type is still 0.
  setColumnCount(count);
}

// Sets type, gutter, width and the height mode, and leaves the column count and the heights as
// they were.
void OdDbMText::setDynamicColumns(double width, double gutter, bool autoHeight) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  if (!context.isNull()) {
    context->setColumnType(kDynamicColumns);
    context->setColumnGutter(gutter);
    context->setColumnWidth(width);
    context->setColumnAutoHeight(autoHeight);
  }
  if (context.isNull() || context->isDefaultContext()) {
    OdMTextColumnSettings& columns = impl->m_columns;
    columns.m_columnType = kDynamicColumns;
    columns.m_gutter = gutter;
    columns.m_columnWidth = width;
    columns.m_autoHeight = autoHeight;
    impl->invalidate();
  }
}

void OdDbMText::setColumnHeight(OdInt32 index, double height) {
  if (height < 0.0)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  const bool own = context.isNull() || context->isDefaultContext();
  // Heights can be set by hand only for dynamic columns whose automatic height is off. As with the
  // count, context and text are both checked before either is written.
  if (!context.isNull() &&
      (context->columnType() != kDynamicColumns || context->columnAutoHeight()))
    throw OdError(eNotApplicable);
  OdMTextColumnSettings& columns = impl->m_columns;
  if (own && (columns.m_columnType != kDynamicColumns || columns.m_autoHeight))
    throw OdError(eNotApplicable);
  if (!context.isNull()) {
    OdArray<double> heights = context->columnHeights();
    // An index outside the list is passed over without an error; the list grows through
    // setColumnCount and not here.
    if (index >= 0 && index < static_cast<OdInt32>(heights.length())) {
      heights[index] = height;
      context->setColumnHeights(heights);
    }
  }
  if (own && index >= 0 && index < static_cast<OdInt32>(columns.m_columnHeights.length())) {
    columns.m_columnHeights[index] = height;
    impl->invalidate();
  }
}

// Changes the attachment but leaves the text where it is on the drawing, by moving the location to
// the matching point of the same box. setAttachment, in contrast, keeps the location and lets the
// text move.
void OdDbMText::setAttachmentMovingLocation(AttachmentPoint attachment) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdDbMTextObjectContextDataPtr context = currentContext(this);
  const bool own = context.isNull() || context->isDefaultContext();
  OdMTextRendererData data;
  OdInt32 columnCount = 0;
  // The size of the box is needed first. For the text's own values it comes from the cached
  // layout, for another scale from a temporary one.
  if (own) {
    impl->ensureLayout(nullptr);
    data = *impl;
    columnCount = impl->m_lastColumnIndex;
  } else {
    impl->layoutForContext(context.get(), data);
    columnCount = context->columnType() != 0 ? context->columnCount() : 1;
  }
  const int oldAttachment = std::clamp<int>(data.m_attachment, 1, 9);
  const int newAttachment = std::clamp<int>(attachment, 1, 9);
  if (oldAttachment == newAttachment)
    return;

  // Vertical text: drawing directions 1 and 2 are horizontal, 5 and above follow the style.
  bool vertical = false;
  if (data.m_drawingDirection >= 5) {
    OdDbObjectId styleId = impl->m_textStyleId;
    if (styleId.isNull() && impl->database())
      styleId = impl->database()->getTextStyleStandardId();
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(styleId.openObjectOrNull().get());
    vertical = style && style->isVertical();
  } else if (data.m_drawingDirection != 1 && data.m_drawingDirection != 2) {
    vertical = true;
  }

  // The box is sized from the same values as in textBoxCorners: set sizes before measured ones,
  // with the roles of width and height exchanged for a vertical layout.
  double width = 0.0;
  double height = 0.0;
  double extra = 0.0;
  if (data.m_laidOutVertically) {
    width = isZero(data.m_definedHeight) ? data.m_actualWidth : data.m_definedHeight;
    height = isZero(data.m_referenceWidth) ? data.m_actualHeight : data.m_referenceWidth;
    extra = data.m_actualHeight;
  } else {
    height = data.m_definedHeight;
    if (isZero(height))
      height = data.m_actualHeight;
    if (isZero(height))
      height = data.m_textHeight;
    width = data.m_referenceWidth;
    if (isZero(width) || columnCount > 1)
      width = data.m_actualWidth;
  }
  // The offsets of a row and a column from the top left corner.
  const auto columnOffset = [width](int point) {
    // Points are numbered from 1 across the rows: point 6 gives column (6 - 1) % 3 = 2 and, below,
    // row (6 - 1) / 3 = 1.
    const int column = (point - 1) % 3;
    return column == 1 ? width / 2.0 : column == 2 ? width : 0.0;
  };
  const auto rowOffset = [height, extra, vertical](int point) {
    const int row = (point - 1) / 3;
    if (row == 0)
      return 0.0;
    // Rows of vertical text are counted over the measured height instead of the box height. With a
    // box of 30 and a measured 12, the middle row lies at 15 - 9 = 6, half of the measured height.
    if (vertical)
      return row == 1 ? height / 2.0 - (height - extra) / 2.0 : extra;
    return row == 1 ? height / 2.0 : height;
  };
  // The two differences have opposite signs because offsets count to the right and downwards,
  // while the y axis points up. Going from point 1 to point 5 in a box of 10 by 4 gives 5 across
  // and -2 upwards; the centre attachment then spans the same box as before.
  const double dx = columnOffset(newAttachment) - columnOffset(oldAttachment);
  const double dy = rowOffset(oldAttachment) - rowOffset(newAttachment);

  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  data.frameAxes(xAxis, yAxis, zAxis);
  // The shift is made along the axes of the text's frame, so it is right for turned and tilted
  // text as well.
  const OdGePoint3d location = data.m_location + xAxis * dx + yAxis * dy;
  if (!context.isNull()) {
    context->setLocation(location);
    context->setAttachment(static_cast<OdUInt8>(newAttachment));
  }
  if (own) {
    impl->m_location = location;
    impl->m_attachment = static_cast<OdUInt8>(newAttachment);
    impl->invalidate();
  }
}

void OdDbMText::subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  OdDbEntity::subSetDatabaseDefaults(database, doSubents);
  if (!database)
    return;
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->m_textStyleId = database->getTEXTSTYLE();
  impl->invalidate();
  // A database that is already set stays; otherwise the one owning the style is taken, or the
  // given one when there is no style.
  if (!impl->m_pDatabase)
    impl->m_pDatabase = impl->m_textStyleId.isNull() ? database : impl->m_textStyleId.ownDatabase();
  double height = database->getTEXTSIZE();
  // Written as a negated test so that a value that is not a number is caught along with zero and
  // negative ones, all of which would be no use to setTextHeight. The fallback is 2.5 in metric
  // drawings and 0.2 in others.
  if (!(height > 0.0))
    height = database->getMEASUREMENT() == 1 ? 2.5 : 0.2;
  setTextHeight(height);
}

void OdDbMText::handleClose() {
  OdDbEntity::handleClose();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  OdDbDatabase* owningDatabase = impl->database();
  // While a drawing loads, and after a text was open just for reading, nothing may be derived or
  // changed here.
  if (OdDbDatabaseImpl::isLoading(owningDatabase) || !isWriteEnabled())
    return;
  const OdDbStub* stub = objectId().stub();
  // A new text that was given no style receives the drawing's style and text size now. Erased
  // texts, undo steps and objects still being loaded are left out, so that their state stays as
  // recorded.
  if (isNewObject() && !isUndoing() && !isErased() && impl->m_textStyleId.isNull() &&
      !(stub && stub->hasFlag(OdDbStub::kBeingLoaded)))
    subSetDatabaseDefaults(owningDatabase, true);
  if (!isModified())
    return;
  impl->m_contentsBeforeRoundTrip = OdString();
  impl->invalidate();
  if (hasFields()) {
    const OdDbFieldPtr field = OdDbField::cast(openField(OdString(u"TEXT"), OdDb::kForRead).get());
    // The evaluated text is stored as plain contents, so contents() returns what the field shows;
    // the markers are left out because this is the text's own value.
    if (field)
      impl->m_contents = field->fieldCodeText(kOdFieldEvaluatedText);
  }
  // Runs after the contents are settled and gives the layout its version of the field's text, or
  // empties it if the field is gone.
  refreshFieldContents(this);
}

// --- Metrics ---

double OdDbMText::actualHeight(OdGiContext* context) const {
  requireOpenForRead();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  // Held until the member has been read; between the layout and the return another thread could
  // otherwise start a new layout.
  const std::lock_guard guard(layoutLock(impl));
  // A scale other than the default is measured into local data, for which layoutForContext uses a
  // context of its own and not the one passed in.
  if (const OdDbMTextObjectContextDataPtr current = nonDefaultContext(this)) {
    OdMTextRendererData data;
    impl->layoutForContext(current.get(), data);
    return data.m_actualHeight;
  }
  impl->ensureLayout(context);
  return impl->m_actualHeight;
}

double OdDbMText::actualWidth() const {
  requireOpenForRead();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const std::lock_guard guard(layoutLock(impl));
  if (const OdDbMTextObjectContextDataPtr current = nonDefaultContext(this)) {
    OdMTextRendererData data;
    impl->layoutForContext(current.get(), data);
    return data.m_actualWidth;
  }
  impl->ensureLayout(nullptr);
  return impl->m_actualWidth;
}

double OdDbMText::ascent() const {
  requireOpenForRead();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const std::lock_guard guard(layoutLock(impl));
  impl->ensureLayout(nullptr);
  return impl->m_firstLineAscent;
}

double OdDbMText::descent() const {
  requireOpenForRead();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const std::lock_guard guard(layoutLock(impl));
  impl->ensureLayout(nullptr);
  return impl->m_lastLineDescent;
}

void OdDbMText::getBoundingPoints(OdGePoint3dArray& points) const {
  requireOpenForRead();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const std::lock_guard guard(layoutLock(impl));
  if (const OdDbMTextObjectContextDataPtr current = nonDefaultContext(this)) {
    OdMTextRendererData data;
    impl->layoutForContext(current.get(), data);
    impl->textBoxCorners(points, data);
    // The corners come back in the order of boxCornersForSize: top left, top right, bottom left,
    // bottom right as seen in the text's own frame.
    OdDbMTextImpl::frameMapping(data, points.asArrayPtr(), 4);
    return;
  }
  impl->ensureLayout(nullptr);
  impl->textBoxCorners(points, *impl);
  OdDbMTextImpl::frameMapping(*impl, points.asArrayPtr(), 4);
}

// The extents are those of the turned box and not of the characters, so a reference width or
// defined height larger than the text makes them larger too.
OdResult OdDbMText::subGetGeomExtents(OdGeExtents3d& extents) const {
  OdGePoint3dArray points;
  getBoundingPoints(points);
  extents = OdGeExtents3d();
  for (const OdGePoint3d& point : points)
    extents.addPoint(point);
  return eOk;
}

void OdDbMText::explodeFragments(OdDbMTextEnum callback, void* param, OdGiContext* context) const {
  requireOpenForRead();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const std::lock_guard guard(layoutLock(impl));
  impl->ensureLayout(context);
  if (impl->m_fragments.isEmpty() || !callback)
    return;
  OdRxObject* db = context ? context->database() : database();
  OdGiTextStyle textStyle;
  // Gives the text's base style, with which the fonts of the fragments are compared.
  impl->prepareTextStyle(db, textStyle, impl->m_textHeight, false);
  OdString previousFont = textStyle.fontFileName();
  OdString previousBigFont = textStyle.bigFontFileName();
  for (const OdMTextPlacedFragment& cached : impl->m_fragments) {
    // Measuring writes into the fragment, so it is done on a copy and the cache stays as the
    // layout left it.
    OdMTextPlacedFragment fragment = cached;
    fragment.measureBox(db);
    OdMTextFragmentData data;
    oddbMTextFillFragmentData(fragment, data);
    const OdGiTextStyle& style = fragment.m_style;
    // Tells the callback how the font differs from the fragment before: 0 for no change, 1 for a
    // return to the base font, 2 for a change to another font. For base font A and fragments in A,
    // B, B, A the values are 0, 2, 0, 1.
    int fontChange = 0;
    if (style.fontFileName() != previousFont || style.bigFontFileName() != previousBigFont) {
      fontChange = (style.fontFileName() != textStyle.fontFileName() ||
                    style.bigFontFileName() != textStyle.bigFontFileName())
                       ? 2
                       : 1;
    }
    previousFont = style.fontFileName();
    previousBigFont = style.bigFontFileName();
    // A result of 0 from the callback ends the enumeration. The layout lock is held during the
    // call; being recursive, it lets the callback query this text on the same thread.
    if (callback(&data, fontChange, param) == 0)
      break;
  }
}

// --- Entity overrides ---

OdResult OdDbMText::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdGeVector3d x = direction();
  // Normal cross direction gives the second axis, so that direction, this axis and the normal form
  // a right-handed frame: z crossed with x is y.
  const OdGeVector3d y = normal().crossProduct(x);
  plane = OdGePlane(location(), x, y);
  planarity = 1;
  return eOk;
}

OdResult OdDbMText::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                          OdSmartPtr<OdDbEntity>& copy) const {
  // Uneven scaling or shear cannot be expressed by a height, a width and a direction, so the
  // caller is told to explode the text first.
  if (!transform.isUniformOrthogonal())
    return eExplodeBeforeTransform;
  return OdDbEntity::subGetTransformedCopy(transform, copy);
}

OdResult OdDbMText::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  OdDbDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  // The drawing's setting decides whether a mirrored text becomes mirror writing or stays
  // readable, which is why a text without a database is refused above.
  const bool mirrorText = db->getMIRRTEXT();
  impl->invalidate();
  OdDbContextDataSubManager* contexts = impl->annotationScaleContexts();
  if (contexts && contexts->contextCount() != 0) {
    // Each context is loaded into the text, transformed and written back; the text's own values
    // come back afterwards.
    const OdMTextRendererData ownPlacement = *impl;
    const OdMTextColumnSettings ownColumns = impl->m_columns;
    for (OdUInt32 index = 0; index < contexts->contextCount(); ++index) {
      const OdDbMTextObjectContextDataPtr data =
          OdDbMTextObjectContextData::cast(contexts->dataAt(index).get());
      if (data.isNull())
        continue;
      // The own values are put back before each context, because a context replaces just part of
      // them. What transformPlacement changes beyond that part would otherwise be transformed
      // again with each further context.
      static_cast<OdMTextRendererData&>(*impl) = ownPlacement;
      impl->m_columns = ownColumns;
      impl->copyFromContextData(data.get());
      impl->transformPlacement(transform, mirrorText);
      data->setLocation(impl->m_location);
      data->setDirection(impl->m_direction);
      data->setAttachment(impl->m_attachment);
      data->setWidth(impl->m_referenceWidth);
      data->setDefinedHeight(impl->m_definedHeight);
      data->setColumnWidth(impl->m_columns.m_columnWidth);
      data->setColumnGutter(impl->m_columns.m_gutter);
    }
    // Restores the untransformed values, so that the call below transforms the text itself exactly
    // once.
    static_cast<OdMTextRendererData&>(*impl) = ownPlacement;
    impl->m_columns = ownColumns;
  }
  impl->transformPlacement(transform, mirrorText);
  impl->invalidate();
  transformXDataBy(transform);
  return eOk;
}

bool OdDbMText::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  // The size of an annotative text depends on the viewport, so display runs return false and leave
  // it to subViewportDraw. Runs from kOdGiRegenForExtents on, such as extents and explode, draw it
  // here with its own values.
  if (isAnnotative(this) && worldDraw->regenType() < kOdGiRegenForExtents)
    return false;
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  // The layout's lock before the object's: a leader lays the text out under the first alone.
  const std::lock_guard guard(layoutLock(impl));
  OdDbObjectMutexLock lock(impl, database());
  // Comes before the fragments are tested and drawn, since a changed field text drops the layout.
  refreshFieldContents(this);
  if (impl->m_fragments.isEmpty()) {
    impl->m_insideTable = false;
    const OdDbObjectId ownerBlockId = ownerId();
    const OdDbBlockTableRecordPtr owner =
        ownerBlockId.isNull() ? OdDbBlockTableRecordPtr()
                              : OdDbBlockTableRecord::cast(ownerBlockId.openObjectOrNull().get());
    if (!owner.isNull()) {
      const OdString name = owner->getName();
      // Anonymous blocks whose names begin with *T hold the graphics of tables: *T12 passes, *U3
      // does not, and a lone * is stopped by the length test before its second character is read.
      impl->m_insideTable = name.length() > 1 && name.charAt(0) == u'*' &&
                            (name.charAt(1) == u'T' || name.charAt(1) == u't');
    }
  }
  impl->layoutAndDraw(worldDraw, worldDraw->context(), entityColor().color(), true);
  return true;
}

void OdDbMText::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  OdDbObjectContextDataPtr contextData;
  double scale = 1.0;
  // False means that there is nothing to draw in this viewport; otherwise the call gives the scale
  // for the text height and, where there is one, the context data for the viewport.
  if (!OdDbTextImpl::annotationDrawScale(this, viewportDraw, contextData, scale))
    return;
  const OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const std::lock_guard guard(layoutLock(impl));
  // Placement, height and fragments can differ between viewports, so the whole pass runs on local
  // copies and the cached layout is left alone.
  OdMTextRendererData data = *impl;
  OdMTextColumnSettings columns = impl->m_columns;
  if (!contextData.isNull()) {
    const OdDbMTextObjectContextDataPtr context =
        OdDbMTextObjectContextData::cast(contextData.get());
    if (context.isNull())
      throw OdError(eNotThatKindOfClass);
    applyContext(context.get(), data, columns);
  }
  data.m_textHeight = scale * impl->m_textHeight;
  refreshFieldContents(this);
  data.m_contentsFromField = !impl->m_fieldContents.isEmpty();
  // Taken after the refresh, because the copy made above may still hold the older contents.
  if (data.m_contentsFromField)
    data.m_contents = impl->m_fieldContents;
  if (OdDbTextImpl::hasAnnoPaperOrientation(this))
    data.m_pViewportForFacing = &viewportDraw->viewport();
  OdGiContext* giContext = viewportDraw->context();
  OdGiTextStyle style;
  impl->prepareTextStyle(giContext ? giContext->database() : nullptr, style, data.m_textHeight,
                         false);
  style.setVertical(impl->isVertical(style));
  OdArray<OdMTextPlacedFragment> fragments;
  runLayout(giContext, data, columns, style, style.isVertical(), entityColor().color(), fragments);
  impl->drawBackground(viewportDraw, impl->m_background, data, columns);
  if (data.m_contentsFromField)
    impl->computeFieldBoxes(giContext, fragments);
  impl->drawFragments(viewportDraw, &data, fragments);
}

namespace {

// Draws the text through the explode drawer: 153 when nothing was made or anything failed (what
// was made then stays out of the array).
OdResult explodeThrough(const OdDbMText* mtext, OdGiDrawObjectForExplode& drawer,
                        OdRxObjectPtrArray& entities) {
  // Results are gathered here first, so that a failure half way adds nothing to the caller's
  // array.
  OdRxObjectPtrArray made;
  try {
    if (drawer.explode(mtext, made) != eOk || made.isEmpty())
      return eCanNotExplodeEntity;
  } catch (const OdError&) {
    // Errors thrown while drawing become a result code, which callers of explode have to deal with
    // in any case.
    return eCanNotExplodeEntity;
  }
  for (OdRxObjectPtr& entity : made)
    entities.append(entity);
  return eOk;
}

} // namespace

OdResult OdDbMText::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  // A text without a style of its own keeps the drawing's standard style from now on.
  if (impl->m_textStyleId.isNull() && impl->database())
    impl->m_textStyleId = impl->database()->getTextStyleStandardId();
  OdGiDrawObjectForExplodeMText drawer;
  // The drawer is told the style, since the primitives it collects are turned into text entities
  // that need one.
  drawer.setTextStyleId(impl->m_textStyleId);
  return explodeThrough(this, drawer, entities);
}

OdResult OdDbMText::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodeMTextGeometry drawer;
  // Uses another drawer, which is given no text style, but shares the rule that either everything
  // made is handed over or nothing.
  return explodeThrough(this, drawer, entities);
}

OdResult OdDbMText::removeField(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  return OdDbEntity::removeField(fieldId);
}
