// Multiline drawing: fill, element lines with dashes, joints, square and round caps and inner
// arcs, in the colours and linetypes of the style's elements.
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/planar/OdDbMline.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

// Draws a multiline from its per-vertex data and the colours and linetypes of its style.
// subWorldDraw brings the element count into step with the style, then draws the fill, the arcs of
// the caps, and last the cross lines and element lines vertex by vertex. MlineDrawer holds what
// these steps share, partly by reference, so it is made for one call. An element's first parameter
// is its distance along the miter; the later ones are distances along the segment where dashes
// start and end in turn. Line work goes out through oddbMlineDrawRun, arcs and fill straight to
// the geometry.
constexpr double kTolerance = 1e-10;
constexpr double kPi = std::numbers::pi;

// Traits stay in force until they are set again, so this runs before each run or arc; otherwise it
// would take the look of whatever was drawn before.
void applyTraits(OdGiWorldDraw* worldDraw, const OdDbMlineDrawElement& element) {
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  traits.setTrueColor(element.color);
  traits.setLineType(element.linetypeId.stub());
}

// What one drawing call works with.
class MlineDrawer {
public:
  // The multiline and the style are held by reference and must outlive the drawer; the elements
  // are its own. m_count can be set from m_elements because that member is declared, and so
  // initialised, before it.
  MlineDrawer(OdGiWorldDraw* worldDraw, const OdDbMlineImpl& mline, const OdDbMlineStyleBase& style,
              std::vector<OdDbMlineDrawElement> elements, bool explodeMode)
      : m_draw(worldDraw), m_mline(mline), m_style(style), m_elements(std::move(elements)),
        m_explode(explodeMode), m_count(OdUInt32(m_elements.size())), m_vertices(mline.m_vertices) {
  }

  // Whether vertex v holds a first parameter for element e.
  bool has(OdUInt32 v, OdUInt32 e) const {
    // The guard for params and point, which index without a test of their own. It is false for a
    // vertex whose elements have been cleared.
    const OdDbMlineVertex& vertex = m_vertices[v];
    return e < vertex.elements.length() && !vertex.elements[e].elementParams.isEmpty();
  }
  const OdArray<double>& params(OdUInt32 v, OdUInt32 e) const {
    return m_vertices[v].elements[e].elementParams;
  }
  OdGePoint3d point(OdUInt32 v, OdUInt32 e) const {
    // With position (10, 0, 0), miter (0, 1, 0) and a first parameter of 0.5 the element passes
    // through (10, 0.5, 0).
    return m_vertices[v].position + m_vertices[v].miter * params(v, e)[0];
  }
  // Decides whether a cap or cross line is drawn in one piece or changes its look on the way.
  bool sameLook(OdUInt32 a, OdUInt32 b) const {
    return m_elements[a].color == m_elements[b].color &&
           m_elements[a].linetypeId == m_elements[b].linetypeId;
  }

  void drawFill(bool startCaps, bool endCaps, OdUInt16 flags);
  void drawSector(OdUInt32 v, bool atStart, bool round);
  friend void oddbMlineDrawCapArcs(const MlineDrawer& drawer, OdUInt32 v, bool atStart, bool round,
                                   bool inner);
  void drawAcross(OdUInt32 v);
  void drawElementLines();

private:
  OdGiWorldDraw* m_draw;
  const OdDbMlineImpl& m_mline;
  const OdDbMlineStyleBase& m_style;
  std::vector<OdDbMlineDrawElement> m_elements;
  bool m_explode;
  OdUInt32 m_count;
  const OdArray<OdDbMlineVertex>& m_vertices;
};

// Draws one quad per segment between the first and the last element; v0 and v3 carry the near edge
// on to the next quad. Needs two vertices, which the caller checks: with one, z - 1 would wrap
// around.
void MlineDrawer::drawFill(bool startCaps, bool endCaps, OdUInt16 flags) {
  const OdUInt32 n = m_vertices.length();
  const OdUInt32 first = 0;
  const OdUInt32 last = m_count - 1;
  const bool closed = m_mline.isClosed();
  OdGiGeometry& geometry = m_draw->geometry();
  const auto quad = [&](const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                        const OdGePoint3d& d) {
    const OdGePoint3d points[4] = {a, b, c, d};
    geometry.polygon(4, points);
  };
  // A quad needs the records of both its vertices.
  bool valid0 = has(0, first) && has(0, last);
  OdGePoint3d v0 = valid0 ? point(0, first) : OdGePoint3d();
  OdGePoint3d v3 = valid0 ? point(0, last) : OdGePoint3d();
  // An open multiline is filled from where its first dash starts: parameters {0.5, 0.3, 2} move
  // the corner 0.3 along the segment.
  if (valid0 && !closed) {
    const OdGeVector3d& direction = m_vertices[0].direction;
    if (params(0, first).length() > 1)
      v0 += direction * std::min(params(0, first)[1], params(0, first).last());
    if (params(0, last).length() > 1)
      v3 += direction * std::min(params(0, last)[1], params(0, last).last());
  }
  // Covers the segments that end at an inner vertex, with four vertices 0-1 and 1-2. The one into
  // the last vertex is handled below, because an open end may be cut back.
  for (OdUInt32 w = 1; w + 1 < n; ++w) {
    const bool valid = has(w, first) && has(w, last);
    const OdGePoint3d v1 = valid ? point(w, first) : OdGePoint3d();
    const OdGePoint3d v2 = valid ? point(w, last) : OdGePoint3d();
    if (valid && valid0)
      quad(v0, v1, v2, v3);
    // Carried over even when invalid; valid0 then holds back the next quad, so a vertex without
    // parameters leaves both its segments unfilled.
    v0 = v1;
    v3 = v2;
    valid0 = valid;
  }
  const OdUInt32 z = n - 1;
  if (closed) {
    if (!(has(z, first) && has(z, last)))
      return;
    const OdGePoint3d v1 = point(z, first);
    const OdGePoint3d v2 = point(z, last);
    if (valid0)
      quad(v0, v1, v2, v3);
    if (has(0, first) && has(0, last))
      quad(v1, point(0, first), point(0, last), v2);
    return;
  }
  // The end of an open multiline follows the last dash.
  const auto endPoint = [&](OdUInt32 e, OdGePoint3d& result) {
    if (!has(z, e))
      return false;
    const OdArray<double>& end = params(z, e);
    result = point(z, e);
    if (end.length() >= 2) {
      result += m_vertices[z].direction * end.last();
    } else if (has(z - 1, e)) {
      const OdArray<double>& previous = params(z - 1, e);
      // An odd length above 1 means that the last dash ended before vertex z. With {0.5, 0, 2} the
      // fill stops 2 along the previous segment; with {0.5, 0, 2, 3} a dash is still open and the
      // fill runs on to the vertex.
      if (previous.length() > 1 && previous.length() % 2 == 1)
        result = point(z - 1, e) + m_vertices[z - 1].direction * previous.last();
    }
    return true;
  };
  OdGePoint3d v1;
  OdGePoint3d v2;
  if (valid0 && endPoint(first, v1) && endPoint(last, v2))
    quad(v0, v1, v2, v3);
  using Style = OdDbMlineStyleBase;
  // Inner arcs need four elements: with three, elements 1 and m_count - 2 would be the same one
  // and the radius zero.
  if (startCaps &&
      ((flags & Style::kStartRoundCap) || ((flags & Style::kStartInnerArcs) && m_count > 3)))
    drawSector(0, true, (flags & Style::kStartRoundCap) != 0);
  if (endCaps && ((flags & Style::kEndRoundCap) || ((flags & Style::kEndInnerArcs) && m_count > 3)))
    drawSector(z, false, (flags & Style::kEndRoundCap) != 0);
}

void MlineDrawer::drawSector(OdUInt32 v, bool atStart, bool round) {
  // A round cap spans the outermost elements. Without one, the fill reaches only as far as the
  // largest inner arc, between the second element and the last but one.
  const OdUInt32 a = round ? 0 : 1;
  const OdUInt32 b = round ? m_count - 1 : m_count - 2;
  if (!has(v, a) || !has(v, b))
    return;
  const double t1 = params(v, a)[0];
  const double t2 = params(v, b)[0];
  const OdDbMlineVertex& vertex = m_vertices[v];
  // First parameters of 1 and 0 put the centre 0.5 along the miter and give a radius of 0.5.
  const OdGePoint3d centre = vertex.position + vertex.miter * ((t1 + t2) / 2.0);
  OdGeVector3d start = vertex.direction;
  // For direction (1, 0, 0), normal (0, 0, 1) and a start angle of 90 degrees the arc begins at
  // (0, 1, 0) and its half turn passes (-1, 0, 0), away from the line. The added kPi makes the end
  // cap bulge forward instead.
  start.rotateBy(atStart ? m_style.startAngle() : m_style.endAngle() + kPi, m_mline.m_normal);
  m_draw->geometry().circularArc(centre, std::fabs(t1 - t2) / 2.0, m_mline.m_normal, start, kPi,
                                 kOdGiArcSector);
}

// The cap arcs at vertex v of an open multiline, pairs of elements from the outside in.
void oddbMlineDrawCapArcs(const MlineDrawer& drawer, OdUInt32 v, bool atStart, bool round,
                          bool inner) {
  const OdDbMlineVertex& vertex = drawer.m_vertices[v];
  // r points out of the multiline at either end and b turns over with it, so the same arc calls
  // serve both ends. r divides the half turn into parts of x and kPi - x.
  const OdGeVector3d b = atStart ? drawer.m_mline.m_normal : -drawer.m_mline.m_normal;
  const OdGeVector3d r = atStart ? -vertex.direction : vertex.direction;
  const double x = atStart ? drawer.m_style.startAngle() : kPi - drawer.m_style.endAngle();
  OdGiGeometry& geometry = drawer.m_draw->geometry();
  // With six elements, round cap and inner arcs together give the pairs 0-5, 1-4 and 2-3; inner
  // arcs alone begin at 1-4, and a round cap alone stops after 0-5.
  OdInt32 front = round ? 0 : 1;
  OdInt32 back = round ? OdInt32(drawer.m_count) - 1 : OdInt32(drawer.m_count) - 2;
  do {
    const OdUInt32 f = OdUInt32(front);
    const OdUInt32 k = OdUInt32(back);
    if (drawer.has(v, f) && drawer.has(v, k)) {
      const double t1 = drawer.params(v, f)[0];
      const double t2 = drawer.params(v, k)[0];
      const OdGePoint3d centre = vertex.position + vertex.miter * ((t1 + t2) / 2.0);
      const double radius = std::fabs(t1 - t2) / 2.0;
      // A shared look allows one half circle: it begins x away from r on one side and sweeps back
      // across r to the other.
      if (drawer.sameLook(f, k)) {
        applyTraits(drawer.m_draw, drawer.m_elements[f]);
        OdGeVector3d start = r;
        start.rotateBy(x, b);
        geometry.circularArc(centre, radius, -b, start, kPi);
      } else if (drawer.m_mline.m_scale >= 0.0) {
        // Two arcs leave r in opposite directions, each in the look of the element it ends at.
        // With x at 45 degrees they cover 135 and 45 degrees, together the half turn.
        applyTraits(drawer.m_draw, drawer.m_elements[f]);
        geometry.circularArc(centre, radius, -b, r, kPi - x);
        applyTraits(drawer.m_draw, drawer.m_elements[k]);
        geometry.circularArc(centre, radius, b, r, x);
      } else {
        // A negative scale puts the elements on the opposite sides, so the two trade arcs.
        applyTraits(drawer.m_draw, drawer.m_elements[f]);
        geometry.circularArc(centre, radius, b, r, x);
        applyTraits(drawer.m_draw, drawer.m_elements[k]);
        geometry.circularArc(centre, radius, -b, r, kPi - x);
      }
    }
    if (!inner)
      break;
    // With an odd count the two meet at the middle element, which gets no arc.
    ++front;
    --back;
  } while (front < back);
}

void MlineDrawer::drawAcross(OdUInt32 v) {
  const OdUInt32 last = m_count - 1;
  if (!has(v, 0) || !has(v, last))
    return;
  std::vector<OdGePoint3d> run{point(v, 0), point(v, last)};
  if (sameLook(0, last)) {
    oddbMlineDrawRun(m_draw, run, m_elements[0], m_mline.m_normal, m_explode);
    return;
  }
  // When the outer elements look different, the line changes halfway between them: first
  // parameters of 0.5 and -0.3 put the change at 0.1 along the miter.
  const OdDbMlineVertex& vertex = m_vertices[v];
  const OdGePoint3d middle =
      vertex.position + vertex.miter * ((params(v, 0)[0] + params(v, last)[0]) / 2.0);
  run = {point(v, 0), middle};
  oddbMlineDrawRun(m_draw, run, m_elements[0], m_mline.m_normal, m_explode);
  run = {point(v, last), middle};
  oddbMlineDrawRun(m_draw, run, m_elements[last], m_mline.m_normal, m_explode);
}

} // namespace

// Sets the element's traits itself and leaves the run as it is, so a caller that goes on with the
// same vector has to clear it.
void oddbMlineDrawRun(OdGiWorldDraw* worldDraw, std::vector<OdGePoint3d>& run,
                      const OdDbMlineDrawElement& element, const OdGeVector3d& normal,
                      bool explodeMode) {
  if (run.empty())
    return;
  applyTraits(worldDraw, element);
  OdGiGeometry& geometry = worldDraw->geometry();
  if (!explodeMode) {
    geometry.polyline(OdInt32(run.size()), run.data(), &normal);
    return;
  }
  // Four points give three lines and a single point gives none.
  for (std::size_t k = 0; k + 1 < run.size(); ++k)
    geometry.polyline(2, &run[k], &normal);
}

bool OdDbMline::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  if (impl->m_vertices.isEmpty())
    return true;
  const OdDbObjectPtr styleObject = impl->m_styleId.openObjectOrNull();
  // A style that does not open draws nothing and is no error; an object of another class throws.
  if (styleObject.isNull())
    return true;
  const OdSmartPtr<OdDbMlineStyleBase> style = OdDbMlineStyle::cast(styleObject.get());
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdUInt32 styleCount = style->numElements();
  // The style may have changed since the vertices were computed. The parameters of the old count
  // are then dropped and recomputed, so drawing can change the implementation object although the
  // method is const.
  if (OdUInt8(styleCount) != impl->m_elementCount) {
    impl->m_elementCount = OdUInt8(styleCount);
    for (OdDbMlineVertex& vertex : impl->m_vertices)
      vertex.elements.clear();
    impl->recomputeGeometry();
  }

  std::vector<OdDbMlineDrawElement> elements;
  OdDbDatabase* owningDatabase = database();
  for (OdUInt32 e = 0; e < styleCount; ++e) {
    OdDbMlineDrawElement element;
    OdCmColor color;
    style->getElementAt(e, element.offset, color, element.linetypeId);
    element.color = color.entityColor();
    // An element without a linetype takes the by-layer one, as far as there is a database to ask.
    if (element.linetypeId.isNull() && owningDatabase)
      element.linetypeId = owningDatabase->getLinetypeByLayerId();
    elements.push_back(element);
  }
  if (elements.size() < impl->m_elementCount) {
    if (elements.empty())
      throw OdError(eInvalidIndex);
    elements.resize(impl->m_elementCount, elements.back());
  }
  if (elements.empty())
    return true;

  const OdInt16 flags = impl->m_flags;
  const bool explodeMode = worldDraw->regenType() == kOdGiRegenForExplode;
  const bool bareExplode = explodeMode && (flags & kExplodeNoCapsOrJoints) != 0;
  const bool startCaps = !bareExplode && !(flags & kSuppressStartCaps);
  const bool endCaps = !bareExplode && !(flags & kSuppressEndCaps);
  const bool closed = impl->isClosed();
  using Style = OdDbMlineStyleBase;
  const OdUInt16 styleFlags = style->flags();
  const OdUInt32 count = OdUInt32(elements.size());
  // The elements are passed as a copy, because the loops below go on using the local vector.
  MlineDrawer drawer(worldDraw, *impl, *style, elements, explodeMode);
  const OdUInt32 n = impl->m_vertices.length();

  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  // The fill goes first so that the lines are drawn over it; a single element or a single vertex
  // encloses no area.
  if (!explodeMode && (styleFlags & Style::kFillOn) && count > 1 && n > 1) {
    traits.setFillType(kOdGiFillAlways);
    OdCmColor fill = style->fillColor();
    traits.setTrueColor(fill.entityColor());
    drawer.drawFill(startCaps, endCaps, styleFlags);
  }
  // Set whether or not a fill was drawn, so that the arcs and lines below stay outlines.
  traits.setFillType(kOdGiFillNever);

  const bool joints = (styleFlags & Style::kShowMiters) != 0 && !bareExplode;
  bool startSquare = (styleFlags & Style::kStartSquareCap) != 0;
  bool endSquare = (styleFlags & Style::kEndSquareCap) != 0;
  if (closed) {
    // A closed multiline has no ends: its first and last vertex count as joints, so the miter flag
    // decides here and the style's cap flags are not used.
    startSquare = endSquare = (styleFlags & Style::kShowMiters) != 0;
  } else {
    const bool startRound = (styleFlags & Style::kStartRoundCap) != 0;
    const bool startInner = (styleFlags & Style::kStartInnerArcs) != 0;
    if (startCaps && ((startRound && count > 1) || (startInner && count > 3)))
      oddbMlineDrawCapArcs(drawer, 0, true, startRound, startInner);
    const bool endRound = (styleFlags & Style::kEndRoundCap) != 0;
    const bool endInner = (styleFlags & Style::kEndInnerArcs) != 0;
    if (endCaps && ((endRound && count > 1) || (endInner && count > 3)))
      oddbMlineDrawCapArcs(drawer, n - 1, false, endRound, endInner);
  }

  // runs[e] gathers the points of the dash still open for element e, across vertices if need be.
  // penUp[e] is true while the element is in a gap, and its run is then empty.
  std::vector<std::vector<OdGePoint3d>> runs(count);
  std::vector<bool> penUp(count, false);
  for (OdUInt32 v = 0; v < n; ++v) {
    const OdDbMlineVertex& vertex = impl->m_vertices[v];
    const bool across = v == 0       ? startSquare && startCaps
                        : v + 1 == n ? endSquare && endCaps
                                     : joints;
    if (across)
      drawer.drawAcross(v);
    for (OdUInt32 e = 0; e < count && e < vertex.elements.length(); ++e) {
      const OdArray<double>& c = vertex.elements[e].elementParams;
      const OdUInt32 m = c.length();
      if (m == 0)
        continue;
      const OdGePoint3d base = vertex.position + vertex.miter * c[0];
      std::vector<OdGePoint3d>& run = runs[e];
      // A single parameter means no dash starts or ends on this segment: an open dash takes the
      // vertex as a corner, and a gap goes on.
      if (m == 1) {
        if (!penUp[e])
          run.push_back(base);
        continue;
      }
      // When the first dash starts away from the vertex, the dash coming from the previous segment
      // ends at the vertex. With c[1] at zero the run goes on around the corner.
      if (std::fabs(c[1]) > kTolerance && !run.empty() && !penUp[e]) {
        run.push_back(base);
        oddbMlineDrawRun(worldDraw, run, elements[e], impl->m_normal, explodeMode);
        run.clear();
      }
      // Odd entries start a dash and even ones end it, which sends the run out and empties it.
      for (OdUInt32 i = 1; i < m; ++i) {
        run.push_back(base + vertex.direction * c[i]);
        if (i % 2 == 0) {
          oddbMlineDrawRun(worldDraw, run, elements[e], impl->m_normal, explodeMode);
          run.clear();
        }
      }
      // {0.5, 0, 2} ends its dash at 2 and leaves the pen up; {0.5, 0, 2, 3} starts another at 3,
      // which runs on to the next vertex.
      penUp[e] = (m - 1) % 2 == 0;
    }
  }
  for (OdUInt32 e = 0; e < count; ++e) {
    if (runs[e].empty())
      continue;
    // A dash still open at the last vertex of a closed multiline is joined to the first vertex.
    // Elements that ended in a gap have an empty run and were passed over above.
    if (closed && drawer.has(0, e))
      runs[e].push_back(drawer.point(0, e));
    oddbMlineDrawRun(worldDraw, runs[e], elements[e], impl->m_normal, explodeMode);
  }
  return true;
}
