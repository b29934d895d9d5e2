// Feature control frames: the per-scale layout of their rows and boxes, drawing, bounding points,
// outline, extents, transformation and the save to R12.

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbFcfImpl.h"
#include "database/entities/text/OdMTextIterator.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutexPool.h"
#include "runtime/system/OdRxGlobalState.h"

#include <cmath>

namespace {

// Turns a frame's text into rows of boxes, caches that layout per annotation scale and derives
// drawing, bounding points and extents from it. Drawing reaches layout through layoutAndDraw, the
// bounding queries through currentLayout; layout finds or builds the entry of a scale. Box edges
// stay in layout coordinates and pass through frameTransform when used, while text positions are
// stored in world coordinates, so a change of location, direction or normal needs
// invalidateLayout. A changed dimension style notifies the frame, and the next layout call empties
// the cache when the style's change count differs.
constexpr double kScaleTolerance = 1e-10;

// Holds the critical section of the frame's cache from the database's mutex pool while the
// engine runs several threads on a database in multi-threaded mode.
class CacheLock {
public:
  // The key is the address of the frame's cache, so two frames do not wait for each other. On the
  // early returns m_pool stays null and the destructor does nothing.
  CacheLock(const OdDbFcf* frame, const void* key) {
    if (odrxGetGlobalState().threadsCounter.load() < 2)
      return;
    OdDbDatabase* database = frame->database();
    if (!database || !database->isMultiThreadedMode())
      return;
    m_pool = &OdDbDatabaseImpl::getImpl(database)->mutexPool();
    m_key = key;
    m_mutex = m_pool->acquireMutex(m_key);
    if (m_mutex)
      m_mutex->lock();
  }
  // Unlocks before the mutex goes back to the pool, which may drop it once nobody holds the key.
  ~CacheLock() {
    if (m_mutex)
      m_mutex->unlock();
    if (m_pool)
      m_pool->releaseMutex(m_key);
  }
  // A copy would unlock and release the same mutex a second time.
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

private:
  OdMutexPool* m_pool = nullptr;
  const void* m_key = nullptr;
  OdMutex* m_mutex = nullptr;
};

// A dimension variable of the frame, or the fallback when none can be found (no database, no
// style).
template <class T, class Get>
T dimVar(Get get, T fallback) {
  try {
    return get();
  } catch (const OdError&) {
    return fallback;
  }
}

// By block (method by block, or ACI 0) stands for the frame's own colour.
OdCmPackedColor drawColor(const OdCmColor& color, const OdDbFcf* frame) {
  // layout and drawLayout read variables through dimVar; the colour fallback there is by block, so
  // a frame without a usable style ends up here and is drawn in its own colour.
  const bool byBlock = color.isByBlock() || (color.isByACI() && color.colorIndex() == 0);
  return byBlock ? frame->color().entityColor() : color.entityColor();
}

// Gives a bare pointer that owns nothing: the caller's context must stay referenced while the
// result is in use. Context data of another class counts as none.
const OdDbFcfObjectContextData* fcfData(const OdDbObjectContextData* context) {
  return context ? OdDbFcfObjectContextData::cast(context).get() : nullptr;
}

// Never returns zero, because layout divides DIMSCALE by the result. Missing data, a failed read
// and a scale within the tolerance of zero all become 1.
double contextScale(const OdDbObjectContextData* context) {
  double scale = 1.0;
  if (const OdDbAnnotScaleObjectContextData* data =
          context ? OdDbAnnotScaleObjectContextData::cast(context).get() : nullptr) {
    if (data->getScale(scale) != eOk || std::fabs(scale) <= kScaleTolerance)
      scale = 1.0;
  }
  return scale;
}

// BoxEnd comes from a "%%v" stop and closes a box within the row; LineBreak closes the box and the
// row.
enum class ItemKind { Text, BoxEnd, LineBreak };

// The fragment belongs to the parser's list and is null for a BoxEnd.
struct LayoutItem {
  ItemKind kind;
  TextProps* fragment;
};

// The y of each row's top in layout coordinates, the first one given.
std::vector<double> rowTops(const FcfLayoutCacheEntry& entry, double firstTop) {
  // The result has one value more than there are rows, so tops[row + 1] is the bottom of a row.
  // With half heights of 0.18 and a first top of 0.18, two rows give 0.18, -0.18 and -0.54.
  std::vector<double> tops;
  double top = firstTop;
  for (std::size_t row = 0; row < entry.rowBoxEdges.size(); ++row) {
    tops.push_back(top);
    top -= 2.0 * (row < entry.rowHalfHeights.size() ? entry.rowHalfHeights[row] : 0.0);
  }
  tops.push_back(top);
  return tops;
}

// The location lies on the centre line of the first row, at its left edge, so the top is half a
// row above it.
double firstTop(const FcfLayoutCacheEntry& entry, const OdGePoint3d& origin) {
  return origin.y + (entry.rowHalfHeights.empty() ? 0.0 : entry.rowHalfHeights.front());
}

// The corners top-left, top-right, bottom-right and bottom-left in layout coordinates; false
// without a row of two edges.
bool layoutCorners(const FcfLayoutCacheEntry& entry, const OdGePoint3d& origin,
                   OdGePoint3d corners[4]) {
  if (entry.rowBoxEdges.empty() || entry.rowBoxEdges.front().empty())
    return false;
  const std::vector<double> tops = rowTops(entry, firstTop(entry, origin));
  bool found = false;
  double right = 0.0;
  double bottom = 0.0;
  for (std::size_t row = 0; row < entry.rowBoxEdges.size(); ++row) {
    const std::vector<double>& edges = entry.rowBoxEdges[row];
    if (edges.size() < 2)
      continue;
    // The corners span the widest row, whereas layoutOutline follows the right end of each row.
    right = found ? std::max(right, edges.back()) : edges.back();
    bottom = tops[row + 1];
    found = true;
  }
  if (!found)
    return false;
  const double left = entry.rowBoxEdges.front().front();
  const double top = tops.front();
  corners[0] = OdGePoint3d(left, top, origin.z);
  corners[1] = OdGePoint3d(right, top, origin.z);
  corners[2] = OdGePoint3d(right, bottom, origin.z);
  corners[3] = OdGePoint3d(left, bottom, origin.z);
  return true;
}

// Runs from the top left along the top, down the right side in steps and ends at the bottom left;
// the first point is not repeated. Right edges of 1.16 and 0.68 give six points, two equal right
// edges give four.
OdArray<OdGePoint3d> layoutOutline(const FcfLayoutCacheEntry& entry, const OdGePoint3d& origin) {
  OdArray<OdGePoint3d> points;
  if (entry.rowBoxEdges.empty() || entry.rowBoxEdges.front().empty())
    return points;
  const std::vector<double> tops = rowTops(entry, firstTop(entry, origin));
  const double z = origin.z;
  points.append(OdGePoint3d(entry.rowBoxEdges.front().front(), tops.front(), z));
  std::size_t last = 0;
  for (std::size_t row = 0; row < entry.rowBoxEdges.size(); ++row) {
    const std::vector<double>& edges = entry.rowBoxEdges[row];
    if (edges.empty())
      continue;
    last = row;
    const OdGePoint3d topRight(edges.back(), tops[row], z);
    const OdGePoint3d bottomRight(edges.back(), tops[row + 1], z);
    // When the row above ends at the same x, its bottom right point is this row's top right point.
    // Moving it down keeps a straight side free of needless points.
    if (points.last().isEqualTo(topRight))
      points.last() = bottomRight;
    else {
      points.append(topRight);
      points.append(bottomRight);
    }
  }
  points.append(OdGePoint3d(entry.rowBoxEdges[last].front(), tops[last + 1], z));
  return points;
}

} // namespace

// --- Axes, placement and cache ---

void OdDbFcfImpl::invalidateLayout(double scale) {
  for (FcfLayoutCacheEntry& entry : layoutCache) {
    // An entry without box edges is what layout takes as not laid out, so clearing the lists is
    // enough to have it rebuilt.
    if (std::fabs(entry.annotationScale - scale) <= kScaleTolerance) {
      entry.textItems.clear();
      entry.rowBoxEdges.clear();
      entry.rowHalfHeights.clear();
    }
  }
}

// The length of the direction is kept in the x axis, so a direction that is not of unit length
// also stretches whatever is mapped through frameTransform.
void OdDbFcfImpl::getFrameAxes(const OdGeVector3d& direction, OdGeVector3d& xAxis,
                               OdGeVector3d& yAxis, OdGeVector3d& zAxis) const {
  xAxis = direction;
  zAxis = normal;
  yAxis = zAxis.crossProduct(xAxis);
  if (!yAxis.isZeroLength())
    yAxis.normalize();
}

OdGeVector3d OdDbFcfImpl::getFrameAxes(const OdDbObjectContextData* context, OdGeVector3d& xAxis,
                                       OdGeVector3d& yAxis, OdGeVector3d& zAxis) const {
  xAxis = directionFor(context);
  zAxis = normal;
  yAxis = zAxis.crossProduct(xAxis);
  yAxis.normalize();
  return yAxis;
}

OdGeMatrix3d OdDbFcfImpl::frameTransform(const OdGePoint3d& origin,
                                         const OdGeVector3d& direction) const {
  OdGeVector3d xAxis, yAxis, zAxis;
  getFrameAxes(direction, xAxis, yAxis, zAxis);
  OdGeMatrix3d axes;
  axes.setCoordSystem(origin, xAxis, yAxis, zAxis);
  // Layout coordinates already contain the origin, so it is taken off before the axes are applied
  // and put it back. For origin (10, 5, 0), direction (0, 1, 0) and normal Z, the layout point
  // (12, 5, 0) becomes (2, 0, 0) and then (10, 7, 0).
  return axes * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - origin);
}

OdGePoint3d OdDbFcfImpl::locationFor(const OdDbObjectContextData* context) const {
  const OdDbFcfObjectContextData* data = fcfData(context);
  return data ? data->location() : location;
}

OdGeVector3d OdDbFcfImpl::directionFor(const OdDbObjectContextData* context) const {
  const OdDbFcfObjectContextData* data = fcfData(context);
  return data ? data->direction() : xDirection;
}

// The reference returned points into layoutCache. It ends when the cache is emptied and may end
// when a call for another scale adds an entry, so use it at once and do not store it.
const FcfLayoutCacheEntry& OdDbFcfImpl::layout(const OdDbFcf* frame,
                                               const OdDbObjectContextData* context, double scale) {
  OdDbDimStyleTableRecordPtr style;
  if (!dimensionStyleId.isNull()) {
    if (const OdDbObjectPtr object = dimensionStyleId.openObjectOrNull(OdDb::kForRead);
        !object.isNull())
      style = OdDbDimStyleTableRecord::castChecked(object.get());
  }
  CacheLock lock(frame, &layoutCache);
  if (!style.isNull()) {
    // A new change count empties the entries of all scales, since each was built from the same
    // style. This has to come before the search below, as it would destroy the entry found.
    const auto count = OdInt32(OdDbDimStyleTableRecordImpl::getImpl(style.get())->changeCount());
    if (count != dimStyleChangeCount) {
      layoutCache.clear();
      dimStyleChangeCount = count;
    }
  }
  FcfLayoutCacheEntry* entry = nullptr;
  for (FcfLayoutCacheEntry& candidate : layoutCache) {
    if (std::fabs(candidate.annotationScale - scale) <= kScaleTolerance) {
      entry = &candidate;
      break;
    }
  }
  if (!entry) {
    layoutCache.emplace_back();
    entry = &layoutCache.back();
    entry->annotationScale = scale;
  }
  // Box edges mark a finished entry. Text that parses to no items leaves them empty, so such a
  // frame is parsed again on each call.
  if (!entry->rowBoxEdges.empty())
    return *entry;
  // Pieces left by a run that ended before its first row would otherwise appear twice.
  entry->textItems.clear();
  entry->rowHalfHeights.clear();

  OdDbDatabase* owningDatabase = frame->database();
  const OdDbObjectId styleId = dimensionStyleId;

  // Text style: DIMTXSTY, else the standard text style.
  OdDbObjectId textStyleId = dimVar([&] { return oddbDimtxsty(styleId, frame); }, OdDbObjectId());
  // The style record is asked directly when the lookup above failed or gave a null id.
  if (textStyleId.isNull() && !style.isNull())
    textStyleId = style->dimtxsty();
  if (textStyleId.isNull() && owningDatabase)
    textStyleId = owningDatabase->getTextStyleStandardId();
  OdGiTextStyle textStyle;
  oddbGetGiTextStyle(textStyleId, textStyle);
  double fixedHeight = 0.0;
  if (const OdDbTextStyleTableRecordPtr record =
          OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull(OdDb::kForRead));
      !record.isNull())
    fixedHeight = record->textSize();

  // Sizes.
  double dimScale = dimVar([&] { return oddbDimscale(styleId, frame); }, 1.0);
  // A DIMSCALE of zero would shrink the gaps and rows to nothing, so it counts as 1.
  if (std::fabs(dimScale) <= kScaleTolerance)
    dimScale = 1.0;
  // A smaller annotation scale gives a larger frame: DIMSCALE 1 at scale 0.5 gives a factor of 2.
  // With DIMTXT 0.18 the gap is then 0.18 and half a row 0.36.
  const double sizeScale = dimScale / scale;
  const double textHeight = dimVar([&] { return oddbDimtxt(styleId, frame); }, 0.18);
  const double gap = 0.5 * textHeight * sizeScale;
  // A row is two text heights high, which leaves half a text height above and below the letters.
  const double halfHeight = textHeight * sizeScale;
  bool measurable = true;
  try {
    if (!textStyle.isFontsLoaded())
      textStyle.loadFonts(owningDatabase);
  } catch (const OdError&) {
    // Without font services the texts are placed unmeasured.
    measurable = false;
  }

  // A height fixed in the text style wins over DIMTXT and is not scaled. The size must be set
  // before parsing, because the first format on the parser's stack is a copy of this style.
  if (std::fabs(fixedHeight) <= kScaleTolerance)
    textStyle.setTextSize(textHeight == 0.0 ? sizeScale : sizeScale * textHeight);
  else
    textStyle.setTextSize(fixedHeight);
  // Parsing: "%%v" stops the parser at the end of a box.
  OdList<TextProps> fragments;
  // The items point at fragments inside the list, so the list has to outlive them and its elements
  // must not move while parsing appends more.
  std::vector<LayoutItem> items;
  {
    OdMTextIterator iterator(owningDatabase, text, textStyle.codePage(), textStyle.font(),
                             textStyle.bigFont());
    iterator.setStopAtV(true);
    // Without font services font codes load nothing.
    iterator.setConversionMode(!measurable);
    OdMTextFormatStack stack;
    TextProps start;
    start.m_style = textStyle;
    stack.push_back(start);
    OdArray<OdMTextParagraphProps> paragraphs;
    std::size_t consumed = 0;
    // The parser keeps adding to one list. The consumed count lets each call start behind the
    // fragments that earlier calls have turned into items.
    const auto collect = [&](bool boxEnd) {
      auto it = fragments.begin();
      std::advance(it, consumed);
      for (; it != fragments.end(); ++it, ++consumed) {
        TextProps& fragment = *it;
        // The empty fragment that closes the contents is no part of the frame.
        if (!boxEnd && fragment.m_endOfContents && !fragment.hasText() &&
            std::next(it) == fragments.end())
          continue;
        items.push_back(
            {fragment.m_lineBreak && !fragment.hasText() ? ItemKind::LineBreak : ItemKind::Text,
             &fragment});
      }
      if (boxEnd)
        items.push_back({ItemKind::BoxEnd, nullptr});
    };
    // Each true result is a stop at "%%v" and closes a box; what follows the last stop is
    // collected without a box end.
    while (iterator.process(fragments, stack, paragraphs, false))
      collect(true);
    collect(false);
  }

  // Measuring and row heights.
  for (const LayoutItem& item : items) {
    // Placing reads the extent, the left bearing and the trailing gap of a fragment, so all of
    // them are measured first.
    if (item.kind == ItemKind::Text && item.fragment->hasText() && measurable)
      item.fragment->measure(owningDatabase, false);
    else if (item.kind == ItemKind::LineBreak)
      entry->rowHalfHeights.push_back(halfHeight);
  }
  // Line breaks separate rows, so there is one height more than there are breaks.
  entry->rowHalfHeights.push_back(halfHeight);

  // Rows of boxes.
  const OdGePoint3d origin = locationFor(context);
  double x = origin.x;
  double y = origin.y;
  std::size_t next = 0;
  std::size_t row = 0;
  int lastRowBoxes = 0;
  // Each pass builds one row. The items Text, BoxEnd, Text, LineBreak, Text give a row of two
  // boxes and a row of one.
  while (next < items.size()) {
    std::vector<double> edges;
    int boxes = 0;
    bool rowStarted = false;
    bool rowEnded = false;
    while (next < items.size() && !rowEnded) {
      const TextProps* lastPlaced = nullptr;
      for (; next < items.size() && items[next].kind == ItemKind::Text; ++next) {
        const TextProps* fragment = items[next].fragment;
        // A fragment without characters takes no room and does not open a box.
        if (!fragment->hasText())
          continue;
        // Only the first box of a row adds its left edge; a later one begins at the right edge of
        // the box before it. A row of n boxes therefore has n + 1 edges.
        if (!lastPlaced) {
          if (!rowStarted)
            edges.push_back(x);
          rowStarted = true;
          // Taking off the left bearing puts the visible start of the first letter one gap from
          // the edge.
          x = x + gap - fragment->leftBearing();
        }
        // The row's y is its centre line, so the text starts half its own height below it.
        entry->textItems.push_back(
            {fragment->m_style, OdGePoint3d(x, y - 0.5 * fragment->m_style.textSize(), origin.z),
             fragment->characters()});
        x += fragment->m_extent;
        lastPlaced = fragment;
      }
      // A box without text adds no edge and vanishes. With a gap of 0.09 and texts 0.5 and 0.3
      // wide without bearings, a row from x = 0 has the edges 0, 0.68 and 1.16.
      if (lastPlaced) {
        x = x + gap - lastPlaced->trailingGap();
        edges.push_back(x);
        ++boxes;
      }
      if (next < items.size()) {
        // The item that stopped the box is consumed here, but a box end lets the row go on.
        rowEnded = items[next].kind == ItemKind::LineBreak;
        ++next;
      }
    }
    if (boxes == 0) {
      // A row without boxes gets two placeholder edges one text size apart, so that it still has a
      // width. Here x is still the row's start.
      edges.push_back(x);
      edges.push_back(x + textStyle.textSize());
    }
    entry->rowBoxEdges.push_back(edges);
    lastRowBoxes = boxes;
    x = origin.x;
    // From centre line to centre line is half of this row plus half of the next. The last height
    // has no successor, hence the test.
    if (row + 1 < entry->rowHalfHeights.size())
      y -= entry->rowHalfHeights[row] + entry->rowHalfHeights[row + 1];
    ++row;
  }

  // Text positions in world coordinates.
  const OdGeMatrix3d transform = frameTransform(origin, directionFor(context));
  // Box edges are left in layout coordinates, so whoever uses the entry must build frameTransform
  // from the same location and direction.
  if (!transform.isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(1e-10))) {
    for (FcfTextItem& item : entry->textItems)
      item.position.transformBy(transform);
  }
  // A trailing empty row is dropped.
  if (lastRowBoxes == 0 && entry->rowBoxEdges.size() > 1)
    entry->rowBoxEdges.pop_back();
  // After a dropped row the list of heights is longer than the list of rows; rowTops counts by
  // rows and never reads the surplus.
  return *entry;
}

// --- Drawing ---

void OdDbFcfImpl::drawLayout(const OdDbFcf* frame, OdGiCommonDraw* draw, OdGiGeometry& geometry,
                             const FcfLayoutCacheEntry& entry, const OdGePoint3d& origin,
                             const OdGeVector3d& direction) const {
  // The entry must have at least one row, which layoutAndDraw checks before the call.
  const OdGeMatrix3d transform = frameTransform(origin, direction);
  const double top = firstTop(entry, origin);
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  const OdDbObjectId styleId = dimensionStyleId;
  const OdCmColor byBlock = OdCmColor(OdCmPackedColor::kByBlock);
  OdGeVector3d xAxis, yAxis, zAxis;
  getFrameAxes(direction, xAxis, yAxis, zAxis);

  traits.setTrueColor(
      drawColor(dimVar([&] { return oddbDimclrt(styleId, frame); }, byBlock), frame));
  traits.setLineWeight(OdDb::kLnWtByLwDefault);
  // The positions are in world coordinates already and must not go through the transform that the
  // lines below need.
  for (const FcfTextItem& item : entry.textItems)
    geometry.text(item.position, zAxis, xAxis, item.string.wideChars(), item.string.length(), false,
                  &item.style);

  traits.setTrueColor(
      drawColor(dimVar([&] { return oddbDimclrd(styleId, frame); }, byBlock), frame));
  traits.setLineType(frame->linetypeId().stub());
  traits.setLineWeight(OdDb::kLnWtByBlock);
  const double z = origin.z;
  const auto line = [&](double x1, double y1, double x2, double y2) {
    OdGePoint3d points[2] = {OdGePoint3d(x1, y1, z), OdGePoint3d(x2, y2, z)};
    points[0].transformBy(transform);
    points[1].transformBy(transform);
    geometry.polyline(2, points, nullptr, -1);
  };
  // When all boxes are empty, the first row holds just the placeholder edges, and its top side is
  // drawn as a short mark.
  if (entry.textItems.empty()) {
    const std::vector<double>& edges = entry.rowBoxEdges.front();
    if (edges.size() >= 2)
      line(edges[0], top, edges[1], top);
    return;
  }
  const std::vector<double> tops = rowTops(entry, top);
  // Each row draws its own top and bottom, because neighbouring rows may differ in width.
  for (std::size_t row = 0; row < entry.rowBoxEdges.size(); ++row) {
    const std::vector<double>& edges = entry.rowBoxEdges[row];
    const double rowTop = tops[row];
    const double rowBottom = tops[row + 1];
    for (double edge : edges)
      line(edge, rowTop, edge, rowBottom);
    if (edges.size() >= 2) {
      line(edges.front(), rowTop, edges.back(), rowTop);
      line(edges.front(), rowBottom, edges.back(), rowBottom);
    }
  }
}

void OdDbFcfImpl::layoutAndDraw(const OdDbFcf* frame, OdGiCommonDraw* draw,
                                OdGiViewportDraw* viewportDraw, OdGiGeometry& geometry,
                                OdGiWorldGeometry* worldGeometry, bool annotative) {
  OdDbObjectContextDataPtr context;
  double scale = 1.0;
  if (annotative) {
    // An annotative frame without data for the viewport's scale is not drawn at all, rather than
    // at its own location.
    if (!oddbAnnotationVisibleInViewport(viewportDraw, frame, context) || context.isNull())
      return;
    scale = contextScale(context.get());
  }
  const FcfLayoutCacheEntry& entry = layout(frame, context.get(), scale);
  // Text without any items gives no rows, and drawLayout could not take such an entry.
  if (entry.rowBoxEdges.empty())
    return;
  const OdGePoint3d origin = locationFor(context.get());
  const OdGeVector3d direction = directionFor(context.get());
  // The viewport draw passes no world geometry and so goes on to the full drawing.
  if (worldGeometry && draw->regenType() == kOdGiRegenForExtents) {
    const OdGeMatrix3d transform = frameTransform(origin, direction);
    OdGeExtents3d extents;
    for (OdGePoint3d point : layoutOutline(entry, origin))
      extents.addPoint(point.transformBy(transform));
    worldGeometry->setExtents(extents);
    return;
  }
  drawLayout(frame, draw, geometry, entry, origin, direction);
}

const FcfLayoutCacheEntry& OdDbFcfImpl::currentLayout(const OdDbFcf* frame, OdGePoint3d& origin,
                                                      OdGeVector3d& direction) {
  // Location, direction and scale come from the same context data, so that the entry and the
  // placement handed back belong together.
  const OdDbObjectContextDataPtr context = getCurrentContextData(frame);
  origin = locationFor(context.get());
  direction = directionFor(context.get());
  return layout(frame, context.get(), contextScale(context.get()));
}

// --- Entity ---

bool OdDbFcf::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbFcfImpl* impl = OdDbFcfImpl::getImpl(this);
  const bool annotative = impl->isAnnotative();
  // Returning false asks for a viewport draw, where the annotation scale of each viewport is
  // known. The extents pass has no viewport and is answered here.
  if (annotative && worldDraw->regenType() < kOdGiRegenForExtents)
    return false;
  impl->layoutAndDraw(this, worldDraw, nullptr, worldDraw->geometry(), &worldDraw->geometry(),
                      annotative);
  return true;
}

void OdDbFcf::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  OdDbFcfImpl* impl = OdDbFcfImpl::getImpl(this);
  impl->layoutAndDraw(this, viewportDraw, viewportDraw, viewportDraw->geometry(), nullptr,
                      impl->isAnnotative());
}

// Four points in the order of layoutCorners, or none when the text gives no row. Unlike
// getBoundingPline, they ignore that rows may differ in width.
void OdDbFcf::getBoundingPoints(OdGePoint3dArray& points) const {
  requireOpenForRead();
  points.clear();
  OdDbFcfImpl* impl = OdDbFcfImpl::getImpl(this);
  OdGePoint3d origin;
  OdGeVector3d direction;
  const FcfLayoutCacheEntry& entry = impl->currentLayout(this, origin, direction);
  OdGePoint3d corners[4];
  if (!layoutCorners(entry, origin, corners))
    return;
  const OdGeMatrix3d transform = impl->frameTransform(origin, direction);
  for (OdGePoint3d corner : corners)
    points.append(corner.transformBy(transform));
}

void OdDbFcf::getBoundingPline(OdGePoint3dArray& points) const {
  requireOpenForRead();
  points.clear();
  OdDbFcfImpl* impl = OdDbFcfImpl::getImpl(this);
  OdGePoint3d origin;
  OdGeVector3d direction;
  const FcfLayoutCacheEntry& entry = impl->currentLayout(this, origin, direction);
  const OdGeMatrix3d transform = impl->frameTransform(origin, direction);
  for (OdGePoint3d point : layoutOutline(entry, origin))
    points.append(point.transformBy(transform));
}

OdResult OdDbFcf::subGetGeomExtents(OdGeExtents3d& extents) const {
  OdGePoint3dArray points;
  getBoundingPoints(points);
  if (points.isEmpty())
    return eNullExtents;
  // The points are added to what the caller's extents already hold.
  for (const OdGePoint3d& point : points)
    extents.addPoint(point);
  return extents.isValidExtents() ? eOk : eNullExtents;
}

OdResult OdDbFcf::subTransformBy(const OdGeMatrix3d& transform) {
  // Tested before the frame is opened for write, so a refused matrix changes nothing.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbFcfImpl* impl = OdDbFcfImpl::getImpl(this);
  impl->invalidateLayout();
  impl->location.transformBy(transform);
  impl->xDirection.transformBy(transform);
  impl->normal.transformBy(transform);
  // The axes go back to unit length because the scaling is carried by DIMTXT and DIMGAP; left in
  // the direction, it would stretch the boxes a second time.
  if (!impl->xDirection.isZeroLength())
    impl->xDirection.normalize();
  if (!impl->normal.isZeroLength())
    impl->normal.normalize();
  const double factor = transform.scale();
  const OdDbObjectId styleId = impl->dimensionStyleId;
  if (database()) {
    try {
      // The product is stored as an override on the frame and leaves the shared style alone. With
      // a factor of 2, DIMTXT 0.18 becomes 0.36 and a row grows from 0.36 to 0.72.
      oddbSetDimgap(this, oddbDimgap(styleId, this) * factor);
      oddbSetDimtxt(this, oddbDimtxt(styleId, this) * factor);
    } catch (const OdError&) {
      // Without a dimension style the overrides stay as they are.
    }
  }
  // The data of each scale has its own location and direction, which have to move along with the
  // frame's.
  if (OdDbContextDataSubManager* contexts = impl->annotationScaleContexts()) {
    for (OdUInt32 index = 0; index < contexts->contextCount(); ++index) {
      const OdDbFcfObjectContextDataPtr data =
          OdDbFcfObjectContextData::cast(contexts->dataAt(index).get());
      if (!data.isNull())
        data->transformBy(transform);
    }
  }
  transformXDataBy(transform);
  return eOk;
}

// For R12 and earlier the frame is replaced by its exploded graphics in an anonymous block; for
// later versions the replacement is left untouched.
void OdDbFcf::convertForSave(OdDb::DwgVersion version, OdDbObjectPtr& replacement,
                             OdDbObjectId& /*replacementId*/, bool& /*exchangeXData*/) {
  if (version <= OdDb::kAC1009)
    replacement = oddbExplodeIntoAnonymousBlock(this, version, false);
}

void OdDbFcf::onModifiedGraphics(const OdDbObject* object) {
  OdDbEntity::onModifiedGraphics(object);
  requireOpenForNotify();
  const OdDbFcfImpl* impl = OdDbFcfImpl::getImpl(this);
  OdDbDatabase* owningDatabase = database();
  // Only a change of the frame's own style counts, and not one made by undo or while the drawing
  // is loading.
  if (!object || object->objectId() != impl->dimensionStyleId || object->isUndoing())
    return;
  if (owningDatabase && OdDbDatabaseImpl::isLoading(owningDatabase))
    return;
  if (!oddbIsChangedDimStyle(object))
    return;
  oddbNotifyWatcherModified(this, object);
}

// --- The dimension-style watcher ---

void OdDbFcfWatcherPE::modified(OdDbObject* watcher, const OdDbObject* /*watched*/) {
  OdDbFcf* frame = OdDbFcf::castChecked(watcher).get();
  // Opening the frame for write records it as modified, and that is all that happens here. The
  // layout is not touched, since its next use compares the style's change count.
  if (!frame->isWriteEnabled())
    frame->upgradeToWrite();
  frame->requireOpenForWrite();
}

namespace {
// One object without state serves all frames, and it must exist as long as it is attached.
OdStaticRxObject<OdDbFcfWatcherPE> g_frameWatcher;
} // namespace

void oddbAttachFcfWatcher() {
  OdDbFcf::classDescriptor()->attachExtension(OdDbEvalWatcherPE::classDescriptor(),
                                              &g_frameWatcher);
}

void oddbDetachFcfWatcher() {
  // At shutdown a class may already be unregistered, in which case its descriptor is null.
  if (OdDbFcf::classDescriptor() && OdDbEvalWatcherPE::classDescriptor())
    OdDbFcf::classDescriptor()->detachExtension(OdDbEvalWatcherPE::classDescriptor());
}
