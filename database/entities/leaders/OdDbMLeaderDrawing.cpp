// Multileaders drawn: the content, its frame or underlines, and per leader root the leader lines
// with their arrowheads and the dogleg, each under its own selection marker; the extents
// regeneration and explode.

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbKeptGraphics.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeTol.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace {

// Tolerance for lengths, arrow sizes and scale factors: an arrow size within it counts as no
// arrowhead, and a scale factor has to fall below its negative to count as mirrored.
constexpr double kZero = 1e-10;
constexpr OdGsMarker kDoglegMarkerBase = 10001;
constexpr OdGsMarker kLineMarkerBase = 5001;
constexpr OdGsMarker kArrowMarkerBase = 1;
constexpr OdGsMarker kMTextMarker = 15001;
constexpr OdGsMarker kFrameMarker = 15002;
constexpr OdGsMarker kBlockMarker = 15004;

// What one draw keeps: the drawing context, the geometry, the saved entity colour and the style.
struct DrawState {
  // draw, leader, impl and style have no fallback in the helpers below: traits() and exploding()
  // dereference draw, database() dereferences leader. Only resolve() and resolvedColor() work on a
  // state that has nothing but baseColor set, which is how drawBlockContent uses it.
  OdGiCommonDraw* draw = nullptr;
  OdGiGeometry* geometry = nullptr;
  const OdDbMLeader* leader = nullptr;
  const OdDbMLeaderImpl* impl = nullptr;
  OdDbMLeaderStylePtr style;
  OdCmPackedColor baseColor;

  OdGiSubEntityTraits& traits() const { return draw->subEntityTraits(); }
  bool exploding() const { return draw->regenType() == kOdGiRegenForExplode; }
  OdDbDatabase* database() const {
    // The leader's own database comes first; a leader outside a drawing falls back to the database
    // of the drawing context. The result is null when neither has one, so callers have to test it.
    if (OdDbDatabase* own = leader->database())
      return own;
    OdGiContext* context = draw->context();
    return context ? OdDbDatabase::cast(context->database()).get() : nullptr;
  }
  // ByBlock, and index 0, become the entity's colour.
  OdCmPackedColor resolve(const OdCmColor& color) const {
    const OdCmPackedColor packed = color.entityColor();
    if (packed.colorMethod() == OdCmPackedColor::kByBlock ||
        (packed.colorMethod() == OdCmPackedColor::kByACI && packed.colorIndex() == 0))
      return baseColor;
    return packed;
  }
  // The resolved colour wrapped for entity setters, which take an OdCmColor, while the traits take
  // the packed form.
  OdCmColor resolvedColor(const OdCmColor& color) const {
    OdCmColor result;
    result.setColor(resolve(color).color());
    return result;
  }
};

// A null style id, or one whose object does not open, gives a newly created style with its default
// values, so the drawing code can read the style without testing for null.
OdDbMLeaderStylePtr drawingStyle(const OdDbMLeaderImpl* impl) {
  if (!impl->styleId.isNull()) {
    const OdDbObjectPtr object = impl->styleId.openObjectOrNull(OdDb::kForRead);
    if (!object.isNull())
      return OdDbMLeaderStyle::castChecked(object.get());
  }
  return OdDbMLeaderStyle::createObject();
}

// The block name as the untrimmed-arrow test compares it: one leading "_" kept.
bool isUntrimmedArrow(const OdString& name) {
  // One leading underscore is removed and one put back, so "DotSmall" and "_DotSmall" both compare
  // as "_dotsmall". Characters outside ASCII turn into "?", which no name in the list contains.
  std::u16string key(name.wideChars());
  if (!key.empty() && key.front() == u'_')
    key.erase(0, 1);
  std::string lower = "_";
  for (char16_t c : key)
    lower += char(c < 128 ? std::tolower(int(c)) : '?');
  static const char* const kNames[] = {"_none",     "_oblique",  "_archtick",
                                       "_dotsmall", "_integral", "_small"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* candidate) { return lower == candidate; });
}

// A ByBlock linetype is not set while drawing, which leaves the linetype already in the traits in
// force; draw() sets the leader's own there beforehand. Explode does set it, so the resulting
// entities carry ByBlock themselves.
void setLinetypeUnderRule(const DrawState& state, const OdDbObjectId& linetypeId) {
  OdDbDatabase* database = state.leader->database();
  if (!database || linetypeId != database->getLinetypeByBlockId() || state.exploding())
    state.traits().setLineType(linetypeId.stub());
}

// The same rule as for the linetype: a ByBlock lineweight leaves the current trait alone unless
// the leader is being exploded.
void setLineweightUnderRule(const DrawState& state, OdInt32 lineWeight) {
  if (lineWeight != OdDb::kLnWtByBlock || state.exploding())
    state.traits().setLineWeight(OdDb::LineWeight(lineWeight));
}

// Override bit 0x8 chooses the entity's lineweight over the style's. Leader lines have no
// lineweight of their own here, unlike colour, linetype and arrow size.
OdInt32 effectiveLineweight(const DrawState& state) {
  return state.impl->isOverride(0x8) ? state.impl->leaderLineWeight
                                     : state.style->leaderLineWeight();
}

void twoPointLine(const DrawState& state, const OdGePoint3d& from, const OdGePoint3d& to,
                  const OdGeVector3d& normal) {
  const OdGePoint3d points[2] = {from, to};
  state.geometry->polyline(2, points, &normal);
}

} // namespace

// --- Pieces ---

bool OdDbMLeaderImpl::removeRepeatedVertices(OdGePoint3dArray& points) {
  // True means that nothing was removed, not that the call succeeded. Fewer than two points cannot
  // repeat and also give true.
  if (points.length() < 2)
    return true;
  OdGePoint3dArray kept;
  kept.append(points[0]);
  for (unsigned i = 1; i < points.length(); ++i) {
    // Each point is compared with the last one kept, so only neighbours collapse: A, A, B becomes
    // A, B and the result is false, while A, B, A stays as it is.
    if (!points[i].isEqualTo(kept.last()))
      kept.append(points[i]);
  }
  const bool none = kept.length() == points.length();
  points = kept;
  return none;
}

namespace {

// The angle of an arrowhead pointing along `tip`, from the X axis of the plane of the normal.
double arrowheadAngle(const OdGeVector3d& tip, const OdGeVector3d& normal) {
  // The X axis has to be the one a block reference measures its rotation from, because the same
  // angle turns both arrowhead blocks and the filled arrow. With the normal along Z, a tip
  // direction of (0, 1, 0) gives a quarter turn.
  const OdGeVector3d xAxis = normal == OdGeVector3d::kZAxis
                                 ? OdGeVector3d::kXAxis
                                 : OdGeMatrix3d::planeToWorld(normal).getXAxis();
  return xAxis.angleTo(tip, normal);
}

// The three corners of the filled arrow with its tip at `at`.
void filledArrowCorners(const OdGePoint3d& at, double size, const OdGeVector3d& normal,
                        double angle, OdGePoint3d corners[3]) {
  // The product applies from right to left: turn in the plane, bring the plane into the world,
  // scale, then move to the tip. Another order would scale or turn the arrow about the wrong
  // point.
  const OdGeMatrix3d transform = OdGeMatrix3d::translation(at - OdGePoint3d::kOrigin) *
                                 OdGeMatrix3d::scaling(size) * OdGeMatrix3d::planeToWorld(normal) *
                                 OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis);
  // A unit arrow with its tip at the origin, pointing along X, one long and a third wide. At size
  // 3 and angle 0 its back corners lie 3 behind the tip and 0.5 to either side.
  corners[0] = OdGePoint3d(-1.0, 1.0 / 6.0, 0.0);
  corners[1] = OdGePoint3d::kOrigin;
  corners[2] = OdGePoint3d(-1.0, -1.0 / 6.0, 0.0);
  for (int i = 0; i < 3; ++i)
    corners[i].transformBy(transform);
}

} // namespace

OdDbObjectId OdDbMLeaderImpl::arrowheadForLine(OdInt32 leaderLineIndex) const {
  OdDbObjectId result = arrowheadId;
  if ((leaderLineIndex == 0 || leaderLineIndex == 1) && !arrowheads.isEmpty()) {
    const MLeaderArrowheadEntry& entry = arrowheads[0];
    if (arrowheads.length() == 1) {
      if (leaderLineIndex == 0)
        result = entry.isDefault ? arrowheadId : entry.arrowheadId;
      else
        result = entry.isDefault ? entry.arrowheadId : arrowheadId;
    } else if ((leaderLineIndex == 0) == entry.isDefault) {
      result = entry.arrowheadId;
    }
  }
  if (result.isNull())
    return result;
  // An id that no longer leads to a block record is turned into null, so the line gets the filled
  // arrow instead of a reference to something that cannot be drawn.
  const OdDbObjectPtr object = result.openObjectOrNull(OdDb::kForRead);
  if (OdDbBlockTableRecord::cast(object).isNull())
    return OdDbObjectId();
  return result;
}

// Draws the arrowhead at points[0] and, for most shapes, moves that point back to the arrow's
// base. The array is therefore both input and output: the caller draws the leader line from it
// afterwards. On the early returns the points stay unchanged and the line reaches its first
// vertex.
void OdDbMLeaderImpl::drawArrowhead(const OdDbMLeader* leader, OdGiCommonDraw* draw,
                                    OdGiGeometry& geometry, OdGePoint3dArray& points, double size,
                                    const OdCmColor& color, const OdGeVector3d& normal,
                                    OdInt32 leaderLineIndex) const {
  if (std::fabs(size) <= kZero)
    return;
  // A line of fewer than two points has no direction for an arrowhead; the rest still draws.
  if (points.length() < 2)
    return;
  // Points from the second vertex towards the first, the way the arrow faces.
  const OdGeVector3d tip = points[0] - points[1];
  // The first segment has to be at least twice as long as the arrow: at size 2.5 a segment of 4.9
  // gets no arrowhead, one of 5 does.
  if (tip.length() < 2.0 * size)
    return;
  const double angle = arrowheadAngle(tip, normal);
  const OdDbObjectId blockId = arrowheadForLine(leaderLineIndex);
  // One arrow length along the tip direction. With the tip at (0, 0), the next vertex at (10, 0)
  // and size 2 this is (-2, 0), so subtracting it starts the line at (2, 0).
  const OdGeVector3d back = tip.normal() * size;
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  if (!blockId.isNull()) {
    // A temporary reference that is only drawn and never added to a database, so layer, colour and
    // placement have to be set on it by hand.
    const OdDbBlockReferencePtr arrow = OdDbBlockReference::createObject();
    arrow->setBlockTableRecord(blockId);
    arrow->setLayerId(leader->layerId(), false);
    arrow->setColor(color, true);
    arrow->setNormal(normal);
    arrow->setPosition(points[0]);
    arrow->setScaleFactors(OdGeScale3d(size, size, size));
    arrow->setRotation(angle);
    geometry.draw(arrow.get());
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForRead));
    // Shapes in the untrimmed list leave the line running up to the tip; behind other blocks it
    // would show through the arrowhead, so it is cut back.
    if (block.isNull() || !isUntrimmedArrow(block->getName()))
      points[0] -= back;
    return;
  }
  OdGePoint3d corners[3];
  filledArrowCorners(points[0], size, normal, angle, corners);
  // The context's database is asked first and the leader's second. With no database at all the
  // arrow is filled.
  OdGiContext* context = draw->context();
  OdDbDatabase* database = context ? OdDbDatabase::cast(context->database()).get() : nullptr;
  if (!database)
    database = leader->database();
  // FILLMODE switched off turns the filled arrow into its outline.
  traits.setFillType(database && !database->getFILLMODE() ? kOdGiFillNever : kOdGiFillAlways);
  traits.setDrawFlags(16);
  geometry.polygon(3, corners);
  points[0] -= back;
}

// Draws the box around the text, or single sides of it. The bits of sides are 1 left, 2 top, 4
// right and 8 bottom; drawTextUnderlines passes 2 or 8 to get one edge. Text without width or
// height has no box and draws nothing.
void OdDbMLeaderImpl::drawTextFrame(const OdDbMText* text, OdGiGeometry& geometry, OdUInt32 sides) {
  if (std::fabs(text->actualWidth()) <= 1e-100 || std::fabs(text->actualHeight()) <= 1e-100)
    return;
  OdGePoint3d box[5];
  textBoxCorners(text, box);
  // The corners move along the diagonals, so the factor of root two makes each edge move out by a
  // tenth of the text height: height 2.5 gives a diagonal step of about 0.354 and a margin of
  // 0.25.
  const double grow = 0.1 * text->textHeight() * std::numbers::sqrt2;
  OdGeVector3d direction = text->direction();
  if (direction.length() > kZero)
    direction.normalize();
  // Turned 45 degrees from the text direction, u points up and to the right and v down and to the
  // right. Corners 0 to 3 run top left, top right, bottom right, bottom left, hence the signs
  // below.
  const OdGeVector3d u =
      OdGeVector3d(direction).rotateBy(std::numbers::pi / 4.0, text->normal()) * grow;
  const OdGeVector3d v =
      OdGeVector3d(direction).rotateBy(-std::numbers::pi / 4.0, text->normal()) * grow;
  box[0] -= v;
  box[1] += u;
  box[2] += v;
  box[3] -= u;
  // Has to follow the four moves, as it closes the outline on the corner already moved.
  box[4] = box[0];
  const OdGeVector3d normal = text->normal();
  // The full frame is one closed polyline of five points instead of four separate segments.
  if (sides == 15) {
    geometry.polyline(5, box, &normal);
    return;
  }
  const OdGePoint3d top[2] = {box[0], box[1]}, right[2] = {box[1], box[2]},
                    bottom[2] = {box[2], box[3]}, left[2] = {box[3], box[0]};
  if (sides & 2)
    geometry.polyline(2, top, &normal);
  if (sides & 4)
    geometry.polyline(2, right, &normal);
  if (sides & 8)
    geometry.polyline(2, bottom, &normal);
  if (sides & 1)
    geometry.polyline(2, left, &normal);
}

// Draws the lines that text attachments ask for when the text has no full frame. The roots are
// gone through first, and the traits are changed only once there is something to draw.
void OdDbMLeaderImpl::drawTextUnderlines(const OdDbMLeader* leader, OdGiCommonDraw* draw,
                                         OdGiGeometry& geometry, const OdDbMText* text,
                                         const OdDbMLeaderAnnotContextImpl& context,
                                         const OdDbMLeaderStyle* style) const {
  const MLContent_Text* content = context.textContent();
  if (!content)
    return;
  // One segment is kept for each of the two groups of attachment types, so several roots of the
  // same group give a single line, that of the last root.
  bool haveFirst = false, haveSecond = false;
  OdGePoint3d first[2], second[2];
  OdUInt32 sides = 0;
  for (const MLeaderRoot& root : context.leaderRoots) {
    if (root.attachmentDirection != 0) {
      if (context.textTopAttachment != 10 && context.textBottomAttachment != 10)
        continue;
      OdGePoint3d box[4];
      textBoxCorners(text, box);
      // The middles of the box's top and bottom edges; the root belongs to the edge whose middle
      // is closer to its connection point, and a tie counts as the top.
      const OdGePoint3d top = box[0] + (box[1] - box[0]) / 2.0;
      const OdGePoint3d bottom = box[2] + (box[3] - box[2]) / 2.0;
      const bool nearerTop =
          root.connectionPoint.distanceTo(top) <= root.connectionPoint.distanceTo(bottom);
      if (!nearerTop && context.textTopAttachment == 10)
        sides |= 2;
      if (nearerTop && context.textBottomAttachment == 10)
        sides |= 8;
      continue;
    }
    // A root whose direction runs the same way as the text comes from the left and uses the left
    // attachment; one that runs against it uses the right attachment.
    const bool fromLeft = root.direction.isCodirectionalTo(content->direction);
    const OdInt16 type = fromLeft ? context.textLeftAttachment : context.textRightAttachment;
    if (type != 5 && type != 6 && type != 8)
      continue;
    OdGePoint3d* segment = type == 5 ? second : first;
    // The line starts where the dogleg ends and runs on by the text width and the landing gap.
    // With a dogleg of 8, a width of 20 and a gap of 2 it goes from 8 to 30 along the root's
    // direction.
    segment[0] = root.connectionPoint + root.direction * doglegLength;
    segment[1] = root.connectionPoint +
                 root.direction * (text->actualWidth() + doglegLength + context.landingGap);
    (type == 5 ? haveSecond : haveFirst) = true;
  }
  if (!haveFirst && !haveSecond && sides == 0)
    return;
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  const bool exploding = draw->regenType() == kOdGiRegenForExplode;
  const OdDbObjectId linetypeId = isOverride(0x4) ? leaderLineTypeId : style->leaderLinetypeId();
  OdDbDatabase* database = leader->database();
  // The same ByBlock rule as in setLinetypeUnderRule, written out because no DrawState is at hand;
  // a change to one has to be made in both.
  if (!database || linetypeId != database->getLinetypeByBlockId() || exploding)
    traits.setLineType(linetypeId.stub());
  const OdInt32 lineWeight = isOverride(0x8) ? leaderLineWeight : style->leaderLineWeight();
  if (lineWeight != OdDb::kLnWtByBlock || exploding)
    traits.setLineWeight(OdDb::LineWeight(lineWeight));
  traits.setSelectionMarker(kFrameMarker);
  const OdGeVector3d normal = content->normal;
  if (haveFirst)
    geometry.polyline(2, first, &normal);
  if (haveSecond)
    geometry.polyline(2, second, &normal);
  if (sides & 2)
    drawTextFrame(text, geometry, 2);
  if (sides & 8)
    drawTextFrame(text, geometry, 8);
}

// Whether the dogleg is drawn as a segment of its own. The answer also fixes where the leader
// lines end, so draw() and addLeaderExtents both ask here and have to go on doing so. Leaders of
// type 2, the splines, have no separate dogleg.
bool OdDbMLeaderImpl::doglegShown(const MLeaderRoot& root) const {
  return enableDogleg && root.attachmentDirection != 1 && root.landingDistance >= 1e-8 &&
         leaderLineType != 2;
}

// Adds the space an arrowhead takes, with the same length test, angle and block choice as
// drawArrowhead, so a change there belongs here too. Unlike drawArrowhead, fewer than two points
// throw instead of being passed over.
void OdDbMLeaderImpl::addArrowheadExtents(const OdDbMLeader* leader,
                                          const OdDbMLeaderAnnotContextImpl& context,
                                          const OdGePoint3dArray& points, OdInt32 leaderLineIndex,
                                          OdGeExtents3d& extents) const {
  const double size = context.arrowSize;
  if (std::fabs(size) <= kZero)
    return;
  if (points.length() < 2)
    throw OdError_InvalidIndex();
  const OdGeVector3d tip = points[0] - points[1];
  if (tip.length() < 2.0 * size)
    return;
  const OdGeVector3d normal = context.plane().normal();
  const double angle = arrowheadAngle(tip, normal);
  const OdDbObjectId blockId = arrowheadForLine(leaderLineIndex);
  if (!blockId.isNull()) {
    const OdDbBlockReferencePtr arrow = OdDbBlockReference::createObject();
    if (OdDbDatabase* database = leader->database())
      arrow->setDatabaseDefaults(database);
    arrow->setBlockTableRecord(blockId);
    arrow->setNormal(normal);
    arrow->setPosition(points[0]);
    arrow->setScaleFactors(OdGeScale3d(size, size, size));
    arrow->setRotation(angle);
    // Measured into an empty, inverted box of its own and merged only when valid, so a block
    // without extents cannot disturb what has been collected so far.
    OdGeExtents3d measured(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
    if (arrow->getGeomExtents(measured) == eOk && measured.isValidExtents())
      extents.addExt(measured);
    return;
  }
  OdGePoint3d corners[3];
  filledArrowCorners(points[0], size, normal, angle, corners);
  for (const OdGePoint3d& corner : corners)
    extents.addPoint(corner);
}

void OdDbMLeaderImpl::addLeaderExtents(const OdDbMLeader* leader,
                                       const OdDbMLeaderAnnotContextImpl& context,
                                       OdGeExtents3d& extents, bool arrowheads) const {
  // The vertices of all lines go in before the first arrowhead, so they are in the box even if an
  // arrowhead throws. The parameter arrowheads hides the member list of the same name in this
  // method.
  for (const MLeaderRoot& root : context.leaderRoots) {
    for (const MLeaderLine& line : root.leaderLines) {
      for (const OdGePoint3d& vertex : line.vertices)
        extents.addPoint(vertex);
    }
  }
  if (!arrowheads)
    return;
  for (const MLeaderRoot& root : context.leaderRoots) {
    // The same end point as in draw(): the connection point when a dogleg is drawn, otherwise the
    // far end of the landing. It gives a line with a single vertex the second point its arrow
    // direction needs.
    const OdGePoint3d end = doglegShown(root)
                                ? root.connectionPoint
                                : root.connectionPoint + root.direction * root.landingDistance;
    for (const MLeaderLine& line : root.leaderLines) {
      OdGePoint3dArray points(line.vertices.length() + 1);
      for (const OdGePoint3d& vertex : line.vertices)
        points.append(vertex);
      points.append(end);
      addArrowheadExtents(leader, context, points, line.leaderLineIndex, extents);
    }
  }
}

void OdDbMLeaderImpl::setExtentsForRegen(const OdDbMLeaderAnnotContextImpl& context,
                                         OdGiWorldGeometry& geometry) {
  // The box starts inverted, so without any vertex it stays invalid and no extents are passed on.
  OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  for (const MLeaderRoot& root : context.leaderRoots) {
    for (const MLeaderLine& line : root.leaderLines) {
      for (const OdGePoint3d& vertex : line.vertices)
        extents.addPoint(vertex);
    }
  }
  if (extents.isValidExtents())
    geometry.setExtents(extents);
}

// Picks the context whose scale suits the viewport. Null means that the multileader does not show
// in this viewport, and draw() then draws nothing.
const OdDbMLeaderAnnotContextImpl*
OdDbMLeaderImpl::contextForViewport(const OdDbMLeader* leader, OdGiViewportDraw* draw) const {
  if (!isAnnotative())
    return currentContext(leader, draw);
  // The visibility test chooses the scale and its data as `currentContext` would: they are used
  // as found, so the viewport is opened once per draw.
  OdDbObjectContextDataPtr data;
  if (!oddbAnnotationVisibleInViewport(draw, leader, data))
    return nullptr;
  // Visible, but without data for the scale: the context embedded in the entity serves instead.
  if (data.isNull())
    return &context;
  // contextOf is reached through a const_cast, but the result goes back as a pointer to const, so
  // drawing cannot change the context through it.
  return const_cast<OdDbMLeaderImpl*>(this)->contextOf(data.get());
}

// --- The drawing ---

void OdDbMLeaderImpl::draw(const OdDbMLeader* leader, OdGiCommonDraw* draw, OdGiGeometry& geometry,
                           OdGiViewportDraw* viewportDraw) const {
  DrawState state;
  state.draw = draw;
  state.geometry = &geometry;
  state.leader = leader;
  state.impl = this;
  state.style = drawingStyle(this);
  // Viewport drawing picks the context by the viewport's annotation scale, world drawing takes the
  // current one.
  const OdDbMLeaderAnnotContextImpl* context =
      viewportDraw ? contextForViewport(leader, viewportDraw) : currentContext(leader, draw);
  if (!context)
    return;
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  // Has to be read before the first setTrueColor call: ByBlock colours resolve to it, and
  // afterwards the trait holds the colour of some part.
  state.baseColor = traits.trueColor();
  const OdDbMLeaderStyle* style = state.style.get();

  // The content.
  const bool contentMatches =
      context->content && context->content->contentType == context->contentKind;
  // Content whose own kind differs from the context's is left out, while the leaders are still
  // drawn.
  if (contentMatches && context->contentKind == 1)
    drawBlockContent(leader, draw, geometry, *context, style, state.baseColor);
  if (contentMatches && context->contentKind == 2) {
    const OdDbMTextPtr text = buildMText(leader, *context);
    if (!text.isNull()) {
      // The text is temporary and built from the context, so it takes the leader's properties over
      // explicitly before it is drawn.
      text->setLinetypeId(leader->linetypeId(), false);
      text->setLineWeight(leader->lineWeight(), false);
      text->setLinetypeScale(leader->linetypeScale(), false);
      text->setTransparency(leader->transparency(), false);
      text->setColor(state.resolvedColor(isOverride(0x8000) ? context->textContent()->color
                                                            : style->textColor()),
                     false);
      traits.setSelectionMarker(kMTextMarker);
      geometry.draw(text.get());
      // The colour for the frame or the underlines. An overridden colour is resolved; a style
      // colour of ByLayer, ByBlock or none leaves the trait as it is.
      if (isOverride(0x2)) {
        traits.setTrueColor(state.resolve(leaderLineColor));
      } else {
        const OdCmPackedColor frameColor = style->leaderLineColor().entityColor();
        const auto method = frameColor.colorMethod();
        if (method != OdCmPackedColor::kByLayer && method != OdCmPackedColor::kByBlock &&
            method != OdCmPackedColor::kNone)
          traits.setTrueColor(frameColor);
      }
      // Empty text, or text without width or height, would give a frame collapsed to a line or a
      // point.
      if (leaderLineType != 0 && !text->contents().isEmpty() &&
          std::fabs(text->actualWidth()) > 1e-100 && std::fabs(text->actualHeight()) > 1e-100) {
        if (enableFrameText) {
          traits.setSelectionMarker(kFrameMarker);
          drawTextFrame(text.get(), geometry, 15);
        } else {
          drawTextUnderlines(leader, draw, geometry, text.get(), *context, style);
        }
      }
    }
  }
  // With leader type 0 only the content is drawn; a type set on a single line does not bring the
  // leaders back.
  if (leaderLineType == 0)
    return;

  const OdGeVector3d normal = context->plane().normal();
  OdDbDatabase* database = state.database();
  for (const MLeaderRoot& root : context->leaderRoots) {
    // With the connection point at (10, 0), direction (1, 0) and landing distance 8 the landing
    // ends at (18, 0). If the dogleg shows, the lines stop at (10, 0) and a separate segment
    // covers the rest; if not, they run to (18, 0) themselves.
    const OdGePoint3d landingEnd = root.connectionPoint + root.direction * root.landingDistance;
    const bool dogleg = doglegShown(root);
    const OdGePoint3d start = dogleg ? root.connectionPoint : landingEnd;
    traits.setSelectionMarker(kDoglegMarkerBase + root.leaderIndex);
    for (const MLeaderLine& line : root.leaderLines) {
      const bool lineColour = (line.overrideFlags & 0x2) != 0;
      // The nearest setting wins: the line's own colour, then the entity's override, then the
      // style's.
      const OdCmColor colour = lineColour        ? line.color
                               : isOverride(0x2) ? leaderLineColor
                                                 : style->leaderLineColor();
      traits.setTrueColor(state.resolve(colour));
      traits.setSelectionMarker(kArrowMarkerBase + line.leaderLineIndex);
      // A working copy, because drawArrowhead moves the first point and the stored vertices have
      // to stay as they are.
      OdGePoint3dArray points;
      for (const OdGePoint3d& vertex : line.vertices)
        points.append(vertex);
      const OdInt16 type = (line.overrideFlags & 0x1) ? line.leaderLineType : leaderLineType;
      if (type == 1 || type == 2)
        points.append(start);
      // Set anew for each line, since the line before left its own linetype and lineweight behind.
      // The arrowhead is drawn with these, and a ByBlock linetype or lineweight of the line falls
      // back on them.
      traits.setLineType(leader->linetypeId().stub());
      traits.setLineWeight(leader->lineWeight());
      const double size = (line.overrideFlags & 0x10) ? line.arrowSize : context->arrowSize;
      // Has to run before the line is drawn: it shortens points at the arrow so that the line
      // begins behind the arrowhead.
      drawArrowhead(leader, draw, geometry, points, size,
                    state.resolvedColor(lineColour ? line.color : leaderLineColor), normal,
                    line.leaderLineIndex);
      traits.setSelectionMarker(kLineMarkerBase + line.leaderLineIndex);
      const OdDbObjectId linetypeId = (line.overrideFlags & 0x4) ? line.lineTypeId
                                      : isOverride(0x4)          ? leaderLineTypeId
                                                                 : style->leaderLinetypeId();
      setLinetypeUnderRule(state, linetypeId);
      setLineweightUnderRule(state, effectiveLineweight(state));
      if (type == 1) {
        if (points.length() >= 2)
          geometry.polyline(OdInt32(points.length()), points.asArrayPtr(), &normal);
      } else if (type == 2) {
        if (points.length() < 2 || !removeRepeatedVertices(points))
          continue;
        OdGeVector3d startTangent = points[1] - points[0];
        // With horizontal attachment the spline ends along the root's direction and so flows
        // smoothly into the landing; otherwise it follows its last segment.
        OdGeVector3d endTangent = root.attachmentDirection != 0
                                      ? points.last() - points[points.length() - 2]
                                      : root.direction;
        const OdGeTol tolerance(1e-10);
        OdGeStatus status = kGeStatusOk;
        startTangent.normalize(tolerance, status);
        endTangent.normalize(tolerance, status);
        OdGeNurbCurve3d curve;
        // The vertices are fit points: the curve passes through them, and its control points come
        // from the fit.
        curve.setFitData(points, startTangent, endTangent, OdGeContext::tol);
        geometry.nurbs(curve);
        // SPLFRAME adds the control polygon in a continuous linetype. It is a display aid, so
        // explode leaves it out and does not turn it into an entity.
        if (!state.exploding() && database && database->getSPLFRAME()) {
          OdGePoint3dArray frame;
          for (int i = 0; i < curve.numControlPoints(); ++i)
            frame.append(curve.controlPointAt(i));
          if (!frame.isEmpty()) {
            traits.setLineType(database->getLinetypeContinuousId().stub());
            geometry.polyline(OdInt32(frame.length()), frame.asArrayPtr());
          }
        }
      }
    }
    // Drawn after the lines of the root with the colour, linetype and lineweight last set. The
    // marker has to be set again, because each line replaced it with its own.
    if (dogleg) {
      traits.setSelectionMarker(kDoglegMarkerBase + root.leaderIndex);
      twoPointLine(state, start, landingEnd, normal);
    }
  }
}

// Draws block content through a temporary block reference and gives it an attribute for each
// label. The scale, rotation and colour come from the content when their override bit is set, from
// the style otherwise.
void OdDbMLeaderImpl::drawBlockContent(const OdDbMLeader* leader, OdGiCommonDraw* draw,
                                       OdGiGeometry& geometry,
                                       const OdDbMLeaderAnnotContextImpl& context,
                                       const OdDbMLeaderStyle* style,
                                       const OdCmPackedColor& baseColor) const {
  const MLContent_Block* content = context.blockContent();
  if (!content)
    return;
  // Serves only to resolve colours; its other members stay null here.
  DrawState state;
  state.baseColor = baseColor;
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(content->blockRecordId);
  reference->setColor(
      state.resolvedColor(isOverride(0x100000) ? content->color : style->blockColor()), false);
  reference->setNormal(content->normal);
  reference->setPosition(content->location);
  reference->setLayerId(leader->layerId(), false);
  // A copy, because blockScale writes into its arguments and the content is const.
  double scale[3] = {content->scale[0], content->scale[1], content->scale[2]};
  if (!isOverride(0x200000))
    style->blockScale(scale[0], scale[1], scale[2]);
  reference->setScaleFactors(OdGeScale3d(scale[0], scale[1], scale[2]));
  reference->setRotation(isOverride(0x400000) ? content->rotation : style->blockRotation());
  // Valid only once position, normal, scale and rotation are set; the attributes are placed with
  // it.
  const OdGeMatrix3d transform = reference->blockTransform();
  const bool exploding = draw->regenType() == kOdGiRegenForExplode;
  for (const MLeaderBlockLabel& label : blockLabels) {
    const OdDbObjectPtr object = label.attributeDefinitionId.openObjectOrNull(OdDb::kForRead);
    // A label whose attribute definition does not open is left out, and the others are still
    // drawn.
    if (object.isNull())
      continue;
    const OdDbAttributeDefinitionPtr definition =
        OdDbAttributeDefinition::castChecked(object.get());
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    if (leader->database())
      attribute->setDatabaseDefaults(leader->database());
    // For explode the attribute is set up in the block's own space and then transformed as an
    // entity; for display it is set up with the transformation, and its mirroring is corrected
    // afterwards.
    if (exploding) {
      attribute->setFromDefinition(definition.get(), OdGeMatrix3d::kIdentity);
      attribute->transformBy(transform);
    } else {
      attribute->setFromDefinition(definition.get(), transform);
      // Mirroring is toggled when the sign of the scale and the flag disagree: an X factor of -1
      // toggles it while textDirectionNegative is clear, a positive factor toggles it while the
      // flag is set.
      if ((content->scale[0] < -kZero) != textDirectionNegative)
        attribute->mirrorInY(!attribute->isMirroredInY());
      if ((content->scale[1] < -kZero) != textDirectionNegative)
        attribute->mirrorInX(!attribute->isMirroredInX());
    }
    attribute->setTextString(label.text);
    // The alignment depends on the extent of the text, so it follows setTextString.
    attribute->adjustAlignment();
    reference->appendAttribute(attribute.get());
  }
  draw->subEntityTraits().setSelectionMarker(kBlockMarker);
  geometry.draw(reference.get());
}

// --- Entity ---

bool OdDbMLeader::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(this);
  // An extents regeneration reports a box and draws nothing; it also comes before the annotation
  // test, so annotative multileaders answer it here as well.
  if (worldDraw->regenType() == kOdGiRegenForExtents) {
    if (const OdDbMLeaderAnnotContextImpl* context = impl->currentContext(this, worldDraw))
      OdDbMLeaderImpl::setExtentsForRegen(*context, worldDraw->geometry());
    return true;
  }
  // Returning false makes the vectoriser call subViewportDraw for each viewport, where the
  // annotation scale is known.
  if (impl->enableAnnotationScale && worldDraw->regenType() < kOdGiRegenForProxyGraphics)
    return false;
  if (worldDraw->regenType() != kOdGiRegenForProxyGraphics) {
    impl->draw(this, worldDraw, worldDraw->geometry(), nullptr);
    return true;
  }
  // Proxy graphics for a save: what could not be drawn is left out, and the save goes on.
  try {
    impl->draw(this, worldDraw, worldDraw->geometry(), nullptr);
  } catch (const OdError&) {
  }
  return true;
}

void OdDbMLeader::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  // The viewport draw goes in twice: as the common drawing interface and, last, as the sign that
  // the context is to be chosen by viewport.
  OdDbMLeaderImpl::getImpl(this)->draw(this, viewportDraw, viewportDraw->geometry(), viewportDraw);
}

OdResult OdDbMLeader::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodeLeader drawer;
  return drawer.explode(this, entities);
}

// --- Transformation ---

OdResult OdDbMLeaderImpl::transformContext(OdDbMLeaderAnnotContextImpl& context,
                                           const OdGeMatrix3d& transform) {
  // The direction is scaled along with the points while landingDistance is kept, so the product of
  // the two stays right: a scale of 2 turns (1, 0) into (2, 0), and a landing of 8 then reaches
  // 16.
  for (MLeaderRoot& root : context.leaderRoots) {
    root.connectionPoint.transformBy(transform);
    root.direction.transformBy(transform);
    for (MLeaderLine& line : root.leaderLines) {
      for (OdGePoint3d& vertex : line.vertices)
        vertex.transformBy(transform);
    }
  }
  OdDbDatabase* owningDatabase = database();
  const OdGeVector3d ucsX = owningDatabase ? owningDatabase->getUCSXDIR() : OdGeVector3d::kXAxis;
  const OdGeVector3d ucsY = owningDatabase ? owningDatabase->getUCSYDIR() : OdGeVector3d::kYAxis;
  // Taken before the axes change; compared with the value afterwards, it tells which of the two
  // axes a mirroring turned round.
  const bool x0 = ucsX.dotProduct(context.planeXAxis) < 0.0;
  context.planeOrigin.transformBy(transform);
  context.planeXAxis.transformBy(transform);
  context.planeYAxis.transformBy(transform);
  if (context.contentKind == 0)
    return eOk;
  // The leaders and the plane have been transformed by this point; the error means that the
  // content has not.
  if (!context.content || context.content->contentType != context.contentKind)
    return eNotApplicable;
  if (context.contentKind == 1) {
    MLContent_Block* block = context.blockContent();
    block->location.transformBy(transform);
    // The placement moves in world space: the matrix applies after it.
    block->transformation = transform * block->transformation;
    // The placement values read back from the new transformation.
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    // Splits the matrix back into scale, rotation and normal, so that the separate values agree
    // with the stored transformation.
    reference->setBlockTransform(block->transformation);
    const OdGeScale3d scale = reference->scaleFactors();
    block->scale[0] = scale.sx;
    block->scale[1] = scale.sy;
    block->scale[2] = scale.sz;
    block->rotation = reference->rotation();
    block->normal = reference->normal();
    const bool x = ucsX.dotProduct(context.planeXAxis) < 0.0;
    const bool y = ucsY.dotProduct(context.planeYAxis) < 0.0;
    // A turn within the UCS plane changes both signs together, a mirroring only one. Mirrored left
    // to right, the X axis goes from (1, 0) to (-1, 0): x differs from x0, so X is turned back and
    // the text direction flag flips. Mirrored top to bottom, x equals x0 and only Y is turned
    // back.
    if (x != y) {
      if (x == x0) {
        context.planeYAxis = -context.planeYAxis;
      } else {
        context.planeXAxis = -context.planeXAxis;
        textDirectionNegative = !textDirectionNegative;
      }
    }
  } else if (context.contentKind == 2) {
    MLContent_Text* text = context.textContent();
    text->location.transformBy(transform);
    OdGeStatus status = kGeStatusOk;
    // Unlike the root directions, the text's normal and direction are brought back to unit length,
    // since they are pure directions and a scaling would stretch them.
    text->normal.transformBy(transform).normalize(OdGeTol(1e-10), status);
    text->direction.transformBy(transform).normalize(OdGeTol(1e-10), status);
  }
  return eOk;
}

// Transforms the embedded context first, then those of the annotation scales. The first error ends
// the loop, so contexts after it keep their old position.
OdResult OdDbMLeaderImpl::transformBy(const OdGeMatrix3d& transform) {
  if (const OdResult result = transformContext(context, transform); result != eOk)
    return result;
  if (!enableAnnotationScale)
    return eOk;
  if (OdDbContextDataSubManager* scales = annotationScaleContexts()) {
    for (OdUInt32 index = 0; index < scales->contextCount(); ++index) {
      const OdDbObjectContextDataPtr data = scales->dataAt(index);
      if (data.isNull() || OdDbMLeaderObjectContextData::cast(data.get()).isNull())
        continue;
      auto* other = static_cast<OdDbMLeaderAnnotContextImpl*>(OdDbObjectImpl::getImpl(data.get()));
      // The embedded context was transformed above; a second pass would move it twice.
      if (other == &context)
        continue;
      if (const OdResult result = transformContext(*other, transform); result != eOk)
        return result;
    }
  }
  return eOk;
}

OdResult OdDbMLeader::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  // Tested before anything is touched, so a refused matrix leaves every context as it was.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  return OdDbMLeaderImpl::getImpl(this)->transformBy(transform);
}

OdResult OdDbMLeader::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                            OdDbEntityPtr& copy) const {
  requireOpenForRead();
  if (!transform.isUniformOrthogonal())
    return eExplodeBeforeTransform;
  // The work is done on a clone, so the original needs to be open only for reading.
  const OdDbMLeaderPtr clone = OdDbMLeader::castChecked(cloneObject().get());
  const OdResult result = OdDbMLeaderImpl::getImpl(clone.get())->transformBy(transform);
  // The copy is handed over even when the transformation reported an error, so callers have to
  // look at the result before using it.
  copy = clone;
  return result;
}

// Writes the kept graphics back unchanged when there are any, the target version is later than
// kAC1014 and they fit the release being written. Otherwise the base class produces them.
void OdDbMLeaderImpl::writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                                         OdDb::DwgVersion version) const {
  // Drawn again from values read back from text, they would differ in the last bits.
  OdUInt32 size = 0;
  const OdUInt8* kept = graphicsData(size);
  if (kept && size && version > OdDb::kAC1014 &&
      oddbKeptGraphicsFitRelease(entity->database(), version)) {
    // Sized first, because std::copy writes into existing elements and does not grow the buffer.
    buffer.resize(size);
    std::copy(kept, kept + size, buffer.begin());
    return;
  }
  OdDbEntityImpl::writeProxyGraphics(entity, buffer, version);
}
