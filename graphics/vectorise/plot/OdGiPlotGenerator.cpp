/*
 * Turns the polylines and polygons left by the geometry simplifier into plotted marks that follow
 * a plot style. They arrive at polylineOut and polygonOut, are cut into dashes by m_applier where
 * a linetype applies, and come back through the taker classes to the draw methods. Wide lines
 * leave as filled polygons for segments, joins and caps; pattern fills leave as strokes. Set the
 * resolution and draw context before setPlotStyle, which derives the device lineweight and
 * linetype scale from them. The linetype table must have been requested before a style names one
 * of its entries. Point buffers are members reused between calls.
 */
#include "graphics/vectorise/plot/OdGiPlotGenerator.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/hatch/OdGeHatchStrokes.h"
#include "geometry/hatch/OdHatchPatternLine.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <utility>

OD_RX_DEFINE_CLASS(OdGiPlotGenerator, OdGiConveyorNode, OdGiPlotGeneratorImpl::pseudoConstructor)

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Widening is done in the XY plane, so this is the plane of the arcs and the normal given to thin
// dashes and strokes.
const OdGeVector3d kZAxis(0.0, 0.0, 1.0);
// The tip of a mitre farther than this many half widths from its vertex is bevelled.
constexpr double kMiterLimit = 10.0;
// Like kSolidLinetype, this value means that no plot-style dashes are applied; textProc stores it
// for as long as a text is drawn.
constexpr OdInt16 kObjectLinetype = OdPsPlotStyleValues::kObjectLinetype;

// The table is created empty on the first call, so it does not depend on the order in which static
// objects are set up. Its contents are changed under g_linetypesMutex.
OdArray<OdGiLinetype>& plotStyleLinetypes() {
  static OdArray<OdGiLinetype> table;
  return table;
}

// Dash lengths of the plot-style linetypes 1 to 30, in hundredths of an inch.
const std::initializer_list<double> kPatterns[] = {
    {16, -9},
    {0, -9},
    {7, -6, 0, -6, 7},
    {14, -36},
    {26, -24},
    {38, -12},
    {26, -75},
    {51, -49},
    {77, -24},
    {31, -19},
    {21, -5, 7, -5, 7, -5},
    {36, -4, 6, -4},
    {36, -4, 0, -4, 0, -4},
    {41, -4, 0, -4},
    {26, -4, 0, -4, 6, -4, 0, -4},
    {0, -49},
    {6, -2, 14, -2, 21, -2, 14, -2},
    {7, -8},
    {14, -2, 0, -2},
    {14, -2, 0, -2, 0, -2},
    {14, -2, 0, -2, 0, -2, 0, -2},
    {0, -9},
    {36, -4, 6, -4},
    {36, -4, 6, -4, 6, -4},
    {7, -2, 0, -2},
    {7, -2, 7, -2, 0, -2},
    {7, -2, 0, -2, 0, -2},
    {7, -2, 7, -2, 0, -2, 0, -2},
    {7, -2, 7, -2, 0, -2, 0, -2}, // the dashes of the entry before, kept so
    {7, -2, 7, -2, 0, -2, 0, -2, 0, -2},
};

// The angle is in radians. Positive dashes are drawn and negative ones are gaps; an empty list
// makes an unbroken line.
OdHatchPatternLine patternLine(double angle, double baseX, double baseY, double offsetX,
                               double offsetY, std::initializer_list<double> dashes) {
  OdHatchPatternLine line;
  line.angle = angle;
  line.basePoint.set(baseX, baseY);
  line.patternOffset.set(offsetX, offsetY);
  for (double dash : dashes)
    line.dashes.append(dash);
  return line;
}

// Shifts in XY and keeps z, so caps, joins and segments stay at the height of their vertex.
OdGePoint3d offsetXY(const OdGePoint3d& point, const OdGeVector2d& offset) {
  return OdGePoint3d(point.x + offset.x, point.y + offset.y, point.z);
}

} // namespace

// Takes the dashes of a plot-style linetype for thin lines.
class OdPsSegTaker : public OdGiLinetypeApplier::SegTaker {
public:
  // Keeps references, so the node and the curve must outlive the taker. Its users create both
  // curve and taker on the stack, the curve first.
  OdPsSegTaker(OdGiPlotGeneratorImpl& node, const OdGeCurve3d& curve)
      : m_node(node), m_curve(curve) {}
  void dot(double param) override { m_node.drawThinDot(m_curve, param); }
  void dash(double fromParam, double toParam) override {
    m_node.drawThinDash(m_curve, fromParam, toParam);
  }
  // The plot-style linetypes are laid out with plain dash lengths and carry no shapes, so there is
  // nothing to draw here.
  void shape(double, const OdGiLinetypeDashEntry&) override {}
  bool abort() override { return m_node.abortRequested(); }

private:
  OdGiPlotGeneratorImpl& m_node;
  const OdGeCurve3d& m_curve;
};

// Takes them for wide open polylines: every dash but the first and the last with butt ends; the
// first and the last get their caps at flush.
class OdPsSegTakerLW : public OdGiLinetypeApplier::SegTaker {
public:
  OdPsSegTakerLW(OdGiPlotGeneratorImpl& node, const OdGeCurve3d& curve)
      : m_node(node), m_curve(curve) {}
  void dot(double param) override {
    const OdPsPlotStyleValues& style = m_node.plotStyle();
    // A dot inside a dashed line takes the end and join style of the plot style, which drawDot
    // turns into a bar, a square or a disc.
    m_node.drawDot(m_curve.evalPoint(param), style.m_endStyle, style.m_joinStyle);
  }
  void dash(double fromParam, double toParam) override {
    // Dashes are drawn one step late, because a dash is known to be the last one when no other
    // follows it. When dash B arrives, the stored dash A is drawn and B takes its place in
    // m_current.
    if (m_started) {
      m_node.drawWideDash(m_curve, m_current.first, m_current.second, 0, 0);
      m_current = {fromParam, toParam};
      return;
    }
    m_started = true;
    m_first = m_current = {fromParam, toParam};
  }
  void shape(double, const OdGiLinetypeDashEntry&) override {}
  bool abort() override { return m_node.abortRequested(); }
  // The first dash with the start cap, the last with the end cap.
  void flush() {
    // To be called once after the applier has finished; without it the last dash would be missing.
    // With no dash taken there is nothing held back.
    if (!m_started)
      return;
    const OdInt32 cap = m_node.plotStyle().m_endStyle;
    // If the line has a single dash, m_first and m_current are equal and the two calls draw the
    // same piece, once with the start cap and once with the end cap.
    m_node.drawWideDash(m_curve, m_first.first, m_first.second, cap, 0);
    m_node.drawWideDash(m_curve, m_current.first, m_current.second, 0, cap);
  }

private:
  OdGiPlotGeneratorImpl& m_node;
  const OdGeCurve3d& m_curve;
  bool m_started = false;
  std::pair<double, double> m_first{0.0, 0.0};
  std::pair<double, double> m_current{0.0, 0.0};
};

// Takes them for wide closed outlines: butt dashes and round dots.
class OdPsSegTakerLWC : public OdGiLinetypeApplier::SegTaker {
public:
  OdPsSegTakerLWC(OdGiPlotGeneratorImpl& node, const OdGeCurve3d& curve)
      : m_node(node), m_curve(curve) {}
  // Cap 2 is neither the bar (0) nor the square (1) of drawDot, so the result is a disc.
  void dot(double param) override { m_node.drawDot(m_curve.evalPoint(param), 2, 2); }
  void dash(double fromParam, double toParam) override {
    m_node.drawWideDash(m_curve, fromParam, toParam, 0, 0);
  }
  void shape(double, const OdGiLinetypeDashEntry&) override {}
  bool abort() override { return m_node.abortRequested(); }

private:
  OdGiPlotGeneratorImpl& m_node;
  const OdGeCurve3d& m_curve;
};

// Takes the strokes of a fill pattern.
class OdPsDashTaker : public OdGeHatchDashTaker {
public:
  explicit OdPsDashTaker(OdGiPlotGeneratorImpl& node) : m_node(node) {}
  bool addDash(const OdGePoint2d& start, const OdGePoint2d& end) override {
    m_node.drawStroke(start, end);
    return true;
  }

private:
  OdGiPlotGeneratorImpl& m_node;
};

namespace {

// Between the module's build and release calls the table is wanted; it is laid out on first use.
std::atomic<bool> g_linetypesWanted{false};
// Set with release order after the table is filled, so a thread that reads true with acquire order
// also sees the finished table.
std::atomic<bool> g_linetypesBuilt{false};
std::mutex g_linetypesMutex;

// Call with g_linetypesMutex held. The table has 31 entries so that the linetype number is its
// index; entry 0 keeps its default and entry 1 takes kPatterns[0].
void layOutPlotStyleLinetypes() {
  OdArray<OdGiLinetype> table;
  table.resize(31);
  for (OdUInt32 index = 1; index < table.length(); ++index) {
    OdGiLinetype& linetype = table[index];
    // The total length is not summed here, so its valid flag is cleared. For entry 1 the dash 16
    // and the gap 9 would make 25 hundredths of an inch.
    linetype.m_flags &= ~OdUInt32(OdGiLinetype::kPatternLengthValid);
    linetype.m_patternLength = 0.0;
    for (double length : kPatterns[index - 1]) {
      OdGiLinetypeDashEntry dash;
      dash.m_length = length;
      linetype.m_dashes.append(dash);
    }
  }
  plotStyleLinetypes() = table;
}

} // namespace

const OdArray<OdGiLinetype>& odgiPlotStyleLinetypes() {
  // The first test avoids the lock once the table exists. The second, under the lock, is needed
  // because another thread may have built or released the table in between. If the table is not
  // wanted, the caller gets it empty.
  if (!g_linetypesBuilt.load(std::memory_order_acquire) && g_linetypesWanted.load()) {
    const std::lock_guard<std::mutex> lock(g_linetypesMutex);
    if (!g_linetypesBuilt.load() && g_linetypesWanted.load()) {
      layOutPlotStyleLinetypes();
      g_linetypesBuilt.store(true, std::memory_order_release);
    }
  }
  return plotStyleLinetypes();
}

// Only records the wish; the first call of odgiPlotStyleLinetypes does the work.
void odgiBuildPlotStyleLinetypes() {
  g_linetypesWanted.store(true);
}

// Callers hold a plain reference to the table, so this must not run while one of them is still
// reading it.
void odgiReleasePlotStyleLinetypes() {
  const std::lock_guard<std::mutex> lock(g_linetypesMutex);
  // Cleared under the lock, so a thread waiting to build finds the table unwanted and leaves it
  // empty.
  g_linetypesWanted.store(false);
  g_linetypesBuilt.store(false);
  plotStyleLinetypes() = OdArray<OdGiLinetype>();
}

OdGiPlotGeneratorImpl::OdGiPlotGeneratorImpl() {
  // Gives fillPattern its eight patterns from the start, at the initial resolution, even if
  // setDotPerInch is never called.
  buildFillPatterns();
}

OdGiPlotGeneratorImpl::~OdGiPlotGeneratorImpl() = default;

OdRxObjectPtr OdGiPlotGeneratorImpl::pseudoConstructor() {
  // The smart pointer takes over the reference the object starts with, so no extra count is left
  // behind.
  return OdRxObjectPtr(static_cast<OdGiPlotGenerator*>(new OdRxObjectImpl<OdGiPlotGeneratorImpl>()),
                       kOdRxObjAttach);
}

OdGiConveyorGeometry& OdGiPlotGeneratorImpl::inputGeometry() {
  if (m_enabled)
    return static_cast<OdGiGeometrySimplifier&>(*this);
  return *m_pDestGeom;
}

void OdGiPlotGeneratorImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiPlotGeneratorImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

// Goes to the simplifier, which is where lineweightToDevice and abortRequested read the context
// from.
void OdGiPlotGeneratorImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

void OdGiPlotGeneratorImpl::enable(bool enabled) {
  // Nothing to relink when the state stays the same.
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  // Comes after the flag is stored, because inputGeometry() chooses its target by it.
  relinkSources(inputGeometry());
}

// Pattern lengths are in device units and must be rebuilt. The linetype scale and the device
// lineweight take up the new resolution at the next setPlotStyle call.
void OdGiPlotGeneratorImpl::setDotPerInch(double dotsPerInch) {
  m_dotsPerInch = dotsPerInch;
  buildFillPatterns();
}

void OdGiPlotGeneratorImpl::buildFillPatterns() {
  // One hundredth of an inch in device units: at 300 dots per inch u is 3, so bars 10 * u apart
  // are 30 units apart. The angle q is 45 degrees.
  const double u = m_dotsPerInch / 100.0;
  const double q = kPi / 4.0;
  OdArray<OdArray<OdHatchPatternLine>> patterns;
  // The position in the array is the fill style less kFirstPatternFill, so the order of the blocks
  // below must follow the style numbers.
  patterns.resize(kLastPatternFill - kFirstPatternFill + 1);
  // Four dashes outline a square of side 4 * u: two horizontal ones at y 0 and 4 * u, two vertical
  // ones at x 0 and 4 * u. Dash and gap add up to 10 * u, the same as the offset, so the squares
  // repeat evenly both ways.
  patterns[0].append(patternLine(0, 0, 0, 0, 10 * u, {4 * u, -6 * u})); // 65 Checkerboard
  patterns[0].append(patternLine(0, 0, 4 * u, 0, 10 * u, {4 * u, -6 * u}));
  patterns[0].append(patternLine(2 * q, 0, 0, 10 * u, 0, {4 * u, -6 * u}));
  patterns[0].append(patternLine(2 * q, 4 * u, 0, 10 * u, 0, {4 * u, -6 * u}));
  patterns[1].append(patternLine(0, 0, 0, 0, 10 * u, {})); // 66 Crosshatch
  patterns[1].append(patternLine(2 * q, 0, 0, 10 * u, 0, {}));
  // An offset of 20 * u along an axis puts slanted lines about 14.1 * u apart, measured across
  // them, since the lines run at 45 degrees to the axis.
  patterns[2].append(patternLine(3 * q, 0, 0, 0, 20 * u, {})); // 67 Diamonds
  patterns[2].append(patternLine(q, 0, 0, 20 * u, 0, {}));
  patterns[3].append(patternLine(0, 0, 0, 0, 10 * u, {}));          // 68 HorizontalBars
  patterns[4].append(patternLine(3 * q, 0, 0, 20 * u, 0, {}));      // 69 SlantLeft
  patterns[5].append(patternLine(q, 0, 0, 0, 20 * u, {}));          // 70 SlantRight
  // The same four-sided outline as the checkerboard with a side of u; the gap of 9 * u keeps the
  // period at 10 * u.
  patterns[6].append(patternLine(0, 0, 0, 0, 10 * u, {u, -9 * u})); // 71 SquareDots
  patterns[6].append(patternLine(0, 0, u, 0, 10 * u, {u, -9 * u}));
  patterns[6].append(patternLine(2 * q, 0, 0, 10 * u, 0, {u, -9 * u}));
  patterns[6].append(patternLine(2 * q, u, 0, 10 * u, 0, {u, -9 * u}));
  patterns[7].append(patternLine(2 * q, 0, 0, 10 * u, 0, {})); // 72 VerticalBars
  m_fillPatterns = patterns;
}

// Throws for a style outside the pattern range, which polygonOut tests before it gets here. The
// reference holds until the patterns are built again.
const OdArray<OdHatchPatternLine>& OdGiPlotGeneratorImpl::fillPattern(OdInt16 fillStyle) const {
  if (fillStyle < kFirstPatternFill || fillStyle > kLastPatternFill)
    throw OdError_InvalidIndex();
  return m_fillPatterns[OdUInt32(fillStyle - kFirstPatternFill)];
}

bool OdGiPlotGeneratorImpl::linetypeApplies() const {
  return m_plotStyle.m_linetype != kSolidLinetype && m_plotStyle.m_linetype != kObjectLinetype;
}

void OdGiPlotGeneratorImpl::setPlotStyle(const OdPsPlotStyleValues& values) {
  // Worked out from the new values because m_plotStyle still holds the old style, which is what
  // linetypeApplies() would look at.
  const bool applies = values.m_linetype != kSolidLinetype && values.m_linetype != kObjectLinetype;
  // The index is checked before anything is stored, so a failed call changes nothing.
  const OdArray<OdGiLinetype>& table = odgiPlotStyleLinetypes();
  // The sign is tested before the cast, which would turn a negative number into a large index. An
  // empty table, as before odgiBuildPlotStyleLinetypes, makes each linetype that applies throw
  // here.
  if (applies && (values.m_linetype < 0 || OdUInt32(values.m_linetype) >= table.length()))
    throw OdError_InvalidIndex();
  m_plotStyle = values;
  // Dash lengths are hundredths of an inch, hence the scale: at 300 dots per inch it is 3, and a
  // dash of 16 becomes 48 units.
  if (applies)
    m_applier.setLinetype(table[OdUInt32(values.m_linetype)], m_dotsPerInch / 100.0);
  m_deviceLineweight = lineweightToDevice(values.m_lineweight);
}

double OdGiPlotGeneratorImpl::lineweightToDevice(double lineweight) const {
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  if (const OdGsView* view = context ? context->gsView() : nullptr) {
    const double scale = view->lineweightToDcScale();
    // A negative scale counts as usable; a scale of nearly zero falls through to the resolution,
    // as it would make each line vanish.
    if (scale > 1e-10 || scale < -1e-10)
      return scale * lineweight * 100.0;
  }
  return lineweight / 25.4 * m_dotsPerInch;
}

bool OdGiPlotGeneratorImpl::abortRequested() const {
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  // Without a context there is nobody to ask, and drawing goes on.
  return context && context->regenAbort();
}

void OdGiPlotGeneratorImpl::thinPolylineOut(OdInt32 numPoints, const OdGePoint3d* points) {
  m_pDestGeom->polylineProc(numPoints, points, nullptr, nullptr, -1);
}

void OdGiPlotGeneratorImpl::polygonOutToDestination(const OdGePoint3dArray& points) {
  // buildCap and buildJoin leave the array empty when there is nothing to fill, so an empty
  // polygon is skipped here for their callers.
  if (!points.isEmpty())
    m_pDestGeom->polygonProc(OdInt32(points.length()), points.asArrayPtr(), nullptr, nullptr);
}

// Adds to out without clearing it. Angles are in radians from refVector, of which only the
// direction counts, as the size comes from radius.
void OdGiPlotGeneratorImpl::appendArc(const OdGePoint3d& center, const OdGeVector2d& refVector,
                                      double radius, double startAngle, double endAngle,
                                      OdGePoint3dArray& out) {
  OdGeVector2d reference = refVector;
  reference.normalize(OdGeTol(1e-300));
  // A clockwise arc is the anticlockwise one from its end, read backwards.
  const bool clockwise = endAngle < startAngle;
  if (clockwise)
    std::swap(startAngle, endAngle);
  const OdGeCircArc3d arc(center, kZAxis, OdGeVector3d(reference.x, reference.y, 0.0), radius,
                          startAngle, endAngle);
  OdGePoint3dArray samples;
  arc.getSamplePoints(startAngle, endAngle, deviation(0, center), samples, nullptr);
  // Going from 0 to -1.2 the arc is sampled from -1.2 to 0 and read from the last sample, so the
  // points still begin at angle 0.
  for (OdUInt32 i = 0; i < samples.length(); ++i)
    out.append(samples[clockwise ? samples.length() - 1 - i : i]);
}

// Fills out with the outline of one cap, or leaves it empty if all points coincide in XY. Cap 0
// must be filtered out by the caller, since the switch would treat it as a round cap.
void OdGiPlotGeneratorImpl::buildCap(const OdGePoint3d* points, OdInt32 numPoints, bool atEnd,
                                     OdInt32 cap, double h, OdGePoint3dArray& out) {
  out.clear();
  const OdGePoint3d& end = points[atEnd ? numPoints - 1 : 0];
  // A full disc has no direction, so it is done before the search below and works for points that
  // coincide as well.
  if (cap == 4) {
    appendArc(end, OdGeVector2d(1.0, 0.0), h, 0.0, kTwoPi, out);
    return;
  }
  // The direction out of the line from the first pair that differs in XY, walking inward.
  OdGeVector2d d;
  bool found = false;
  // Repeated points at the end would give no direction. For a start cap on (0,0), (0,0), (5,0) the
  // first pair is skipped and the second gives (-5,0), which points away from the line.
  for (OdInt32 k = 0; k + 1 < numPoints && !found; ++k) {
    const OdGePoint3d& outer = atEnd ? points[numPoints - 1 - k] : points[k];
    const OdGePoint3d& inner = atEnd ? points[numPoints - 2 - k] : points[k + 1];
    d.set(outer.x - inner.x, outer.y - inner.y);
    found = d.length() > 1e-300;
  }
  if (!found)
    return;
  d.normalize(OdGeTol(1e-300));
  d *= h;
  // d turned a quarter anticlockwise. Both have the length h, so the end of the line runs from -w
  // to w and the cap reaches out by d.
  const OdGeVector2d w(-d.y, d.x);
  switch (cap) {
  // A box that lengthens the line by h. With h 2 and d (2,0) the corners are (0,2), (2,2), (2,-2)
  // and (0,-2) from the end point.
  case 1:
    out.append(offsetXY(end, w));
    out.append(offsetXY(end, w + d));
    out.append(offsetXY(end, -w + d));
    out.append(offsetXY(end, -w));
    break;
  // A triangle whose tip lies h beyond the end.
  case 3:
    out.append(offsetXY(end, w));
    out.append(offsetXY(end, d));
    out.append(offsetXY(end, -w));
    break;
  default:
    // Measured from w, the half turn from pi to two pi starts at -w, passes through d and ends at
    // w, so it bulges out of the line.
    appendArc(end, w, h, kPi, kTwoPi, out);
    break;
  }
}

// Fills the wedge on the outer side of a bend. The vectors a and b are the left-hand half widths
// of the segments before and after the vertex, both of length h; direction is the unit direction
// of the second.
void OdGiPlotGeneratorImpl::buildJoin(const OdGePoint3d& vertex, OdInt32 join,
                                      const OdGeVector2d& a, const OdGeVector2d& b,
                                      const OdGeVector2d& direction, double h,
                                      OdGePoint3dArray& out) {
  out.clear();
  if (join == 5) {
    appendArc(vertex, OdGeVector2d(1.0, 0.0), h, 0.0, kTwoPi, out);
    return;
  }
  // The cross product supplies the sign: t is positive for a left turn and negative for a right
  // turn.
  double t = a.angleTo(b);
  if (!(a.crossProduct(b) > 0.0))
    t = -t;
  // The line runs straight on, so there is no wedge to fill.
  if (std::fabs(t) <= 1e-10)
    return;
  // The gap opens on the right of a left turn, so a and b are reversed there by s. Half of t2
  // turns a onto the outer bisector: for a left turn of 90 degrees t2 is -270, and a at 90 degrees
  // turned by -135 points to -45, into the outer corner.
  const double s = t > 0.0 ? -1.0 : 1.0;
  const double t2 = t > 0.0 ? t - kTwoPi : t;
  // The arc runs from one outer corner to the other, and the vertex closes it to a sector.
  if (join == 2) {
    appendArc(vertex, a * s, h, 0.0, t, out);
    out.append(vertex);
    return;
  }
  const auto bevel = [&] {
    out.append(vertex);
    out.append(offsetXY(vertex, a * s));
    out.append(offsetXY(vertex, b * s));
  };
  if (join == 1) {
    bevel();
    return;
  }
  // With a join other than 0 the tip stays at the distance h from the vertex; a mitre moves it
  // further out below.
  OdGeVector2d r = a;
  r.rotateBy(t2 / 2.0);
  if (join == 0) {
    // For a 90 degree turn cross is about 0.707, so the tip moves to 1.414 * h. The limit of 10 is
    // passed when cross falls below 0.1, which is a turn of more than about 168.5 degrees.
    const OdGeVector2d unit = r / h;
    const double cross = std::fabs(unit.crossProduct(direction));
    // The tip lies where the offset edges meet, unless that is beyond the mitre limit.
    if (cross * kMiterLimit < 1.0) {
      bevel();
      return;
    }
    r /= cross;
  }
  out.append(vertex);
  out.append(offsetXY(vertex, a * s));
  out.append(offsetXY(vertex, r));
  out.append(offsetXY(vertex, b * s));
}

void OdGiPlotGeneratorImpl::drawDot(const OdGePoint3d& point, OdInt32 cap, OdInt32 join) {
  const double h = m_deviceLineweight * 0.5;
  // Bars and squares stand in for dots of a linetype; without one, or with join style 3, the dot
  // is a disc whatever the cap.
  const bool patterned = join != 3 && linetypeApplies();
  const bool bar = patterned && cap == 0;
  const bool square = patterned && cap == 1;
  if (m_pPolylineOut) {
    if (!bar && !square) {
      // A true result means the receiver has drawn the dot. On false the code goes on and builds
      // the polygon itself.
      if (m_pPolylineOut->polylineOut(&point, 1, 2, join, m_deviceLineweight))
        return;
    } else {
      // A vertical stroke as tall as the line is wide: for a lineweight of 6 it goes from y - 3 to
      // y + 3. Its own width is 1 for a bar and 6 for a square.
      const OdGePoint3d segment[2] = {point - OdGeVector3d(0.0, h, 0.0),
                                      point + OdGeVector3d(0.0, h, 0.0)};
      if (m_pPolylineOut->polylineOut(segment, 2, 0, join, bar ? 1.0 : m_deviceLineweight))
        return;
    }
  }
  m_outPoints.clear();
  if (bar || square) {
    // The same shapes as polygons: the bar is one device unit wide, the square 2 * h.
    const double halfX = bar ? 0.5 : h;
    m_outPoints.append(point + OdGeVector3d(-halfX, -h, 0.0));
    m_outPoints.append(point + OdGeVector3d(halfX, -h, 0.0));
    m_outPoints.append(point + OdGeVector3d(halfX, h, 0.0));
    m_outPoints.append(point + OdGeVector3d(-halfX, h, 0.0));
  } else {
    appendArc(point, OdGeVector2d(1.0, 0.0), h, 0.0, kTwoPi, m_outPoints);
  }
  polygonOutToDestination(m_outPoints);
}

// Draws a polyline as overlapping polygons: start cap, then a rectangle for each segment followed
// by the join at its start, then the end cap. Needs at least one point.
void OdGiPlotGeneratorImpl::drawWidePolyline(OdInt32 numPoints, const OdGePoint3d* points,
                                             bool closed, OdInt32 startCap, OdInt32 endCap,
                                             OdInt32 join) {
  // Too thin to widen, so the points go on as a plain polyline without caps and joins.
  if (m_deviceLineweight <= kThinLineweight) {
    thinPolylineOut(numPoints, points);
    return;
  }
  const double h = m_deviceLineweight * 0.5;
  if (numPoints == 1) {
    // Cap 1 gives a square when a linetype applies and a disc otherwise.
    drawDot(points[0], 1, join);
    return;
  }
  // Compared in XY alone, so points that differ only in height count as one spot.
  bool coincident = true;
  for (OdInt32 k = 1; k < numPoints && coincident; ++k)
    coincident = std::hypot(points[k].x - points[0].x, points[k].y - points[0].y) <= 1e-300;
  if (coincident) {
    // No length: the dot its end style makes, a disc for the round ones, else a square.
    m_outPoints.clear();
    if (endCap == 2 || endCap == 4) {
      appendArc(points[0], OdGeVector2d(1.0, 0.0), h, 0.0, kTwoPi, m_outPoints);
    } else {
      m_outPoints.append(points[0] + OdGeVector3d(-h, -h, 0.0));
      m_outPoints.append(points[0] + OdGeVector3d(h, -h, 0.0));
      m_outPoints.append(points[0] + OdGeVector3d(h, h, 0.0));
      m_outPoints.append(points[0] + OdGeVector3d(-h, h, 0.0));
    }
    polygonOutToDestination(m_outPoints);
    return;
  }
  // The receiver takes a single cap style, so both caps must be equal. Its call stands last in the
  // condition, so it is made when the other tests have passed; on false the polygons below are
  // built.
  if (m_pPolylineOut && !linetypeApplies() && m_plotStyle.m_endStyle != 3 &&
      m_plotStyle.m_joinStyle != 3 && startCap == endCap &&
      m_pPolylineOut->polylineOut(points, numPoints, startCap, join, m_deviceLineweight))
    return;
  if (!closed && startCap != 0) {
    buildCap(points, numPoints, false, startCap, h, m_outPoints);
    polygonOutToDestination(m_outPoints);
  }
  bool havePrevious = false;
  OdGeVector2d previousW;
  double previousLength = 0.0;
  for (OdInt32 k = 1; k < numPoints; ++k) {
    const OdGePoint3d& p = points[k - 1];
    const OdGePoint3d& q = points[k];
    OdGeVector2d direction(q.x - p.x, q.y - p.y);
    const double length = direction.length();
    // A repeated point has no direction. The previous values are left alone, so the next real
    // segment is still joined to the one before the repeat.
    if (length <= 1e-300)
      continue;
    direction /= length;
    // The left-hand half width. From (0,0) to (10,0) with h 2 it is (0,2), and the rectangle has
    // the corners (0,-2), (10,-2), (10,2) and (0,2).
    const OdGeVector2d w = OdGeVector2d(-direction.y, direction.x) * h;
    m_outPoints.clear();
    m_outPoints.append(offsetXY(p, -w));
    m_outPoints.append(offsetXY(q, -w));
    m_outPoints.append(offsetXY(q, w));
    m_outPoints.append(offsetXY(p, w));
    polygonOutToDestination(m_outPoints);
    // A join needs both neighbours to be at least h long: with h 2 a segment of length 1.5 gets no
    // join at either of its ends.
    if (havePrevious && h <= previousLength && h <= length) {
      buildJoin(p, join, previousW, w, direction, h, m_outPoints);
      polygonOutToDestination(m_outPoints);
    }
    havePrevious = true;
    previousW = w;
    previousLength = length;
  }
  if (!closed && endCap != 0) {
    buildCap(points, numPoints, true, endCap, h, m_outPoints);
    polygonOutToDestination(m_outPoints);
  }
}

void OdGiPlotGeneratorImpl::drawWideDash(const OdGeCurve3d& curve, double fromParam, double toParam,
                                         OdInt32 startCap, OdInt32 endCap) {
  // Sampled into m_dashPoints and not into m_outPoints, because drawWidePolyline clears and
  // refills m_outPoints while it still reads the points passed in.
  curve.getSamplePoints(fromParam, toParam, 0.0, m_dashPoints, nullptr);
  if (!m_dashPoints.isEmpty())
    drawWidePolyline(OdInt32(m_dashPoints.length()), m_dashPoints.asArrayPtr(), false, startCap,
                     endCap, m_plotStyle.m_joinStyle);
}

void OdGiPlotGeneratorImpl::drawThinDash(const OdGeCurve3d& curve, double fromParam,
                                         double toParam) {
  // Nothing else writes to m_outPoints before the destination has been called, so the shared
  // buffer will do here.
  curve.getSamplePoints(fromParam, toParam, 0.0, m_outPoints, nullptr);
  if (!m_outPoints.isEmpty())
    m_pDestGeom->polylineProc(OdInt32(m_outPoints.length()), m_outPoints.asArrayPtr(), &kZAxis,
                              nullptr, -1);
}

void OdGiPlotGeneratorImpl::drawThinDot(const OdGeCurve3d& curve, double param) {
  const OdGePoint3d point = curve.evalPoint(param);
  // A dot is a polyline of one point.
  m_pDestGeom->polylineProc(1, &point, &kZAxis, nullptr, -1);
}

void OdGiPlotGeneratorImpl::drawStroke(const OdGePoint2d& start, const OdGePoint2d& end) {
  // The strokes come from a flat pattern, so they lie at z 0 whatever the height of the polygon.
  const OdGePoint3d stroke[2] = {OdGePoint3d(start.x, start.y, 0.0),
                                 OdGePoint3d(end.x, end.y, 0.0)};
  m_pDestGeom->polylineProc(2, stroke, &kZAxis, nullptr, -1);
}

// Receives each open line the simplifier makes. Wide or thin, a linetype is tried first and the
// line is drawn solid when the applier reports false.
void OdGiPlotGeneratorImpl::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  if (numPoints < 1 || !vertexList)
    return;
  const OdInt32 endStyle = m_plotStyle.m_endStyle;
  const OdInt32 joinStyle = m_plotStyle.m_joinStyle;
  // A single point has no length to cut into dashes, so it goes the solid way even with a
  // linetype.
  if (!linetypeApplies() || numPoints == 1) {
    drawWidePolyline(numPoints, vertexList, false, endStyle, endStyle, joinStyle);
    return;
  }
  // The curve needs the points in an array. m_curvePoints is kept apart from the buffers that the
  // dash methods overwrite while the curve is in use.
  m_curvePoints.clear();
  m_curvePoints.insertRange(m_curvePoints.end(), vertexList, vertexList + numPoints);
  const OdGePolyline3d curve(m_curvePoints);
  if (m_deviceLineweight > kThinLineweight) {
    OdPsSegTakerLW taker(*this, curve);
    // The last dash is still held by the taker, so a successful run ends with flush().
    if (m_applier.apply(curve, taker, OdGiLinetypeApplier::kFitted))
      taker.flush();
    else
      drawWidePolyline(numPoints, vertexList, false, endStyle, endStyle, joinStyle);
    return;
  }
  OdPsSegTaker taker(*this, curve);
  if (!m_applier.apply(curve, taker, OdGiLinetypeApplier::kFitted))
    thinPolylineOut(numPoints, vertexList);
}

// The order of the tests matters: a pattern fill wins over the fill type of the traits, which wins
// over drawing the outline.
void OdGiPlotGeneratorImpl::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                       const OdGeVector3d* normal) {
  if (numPoints <= 0 || !vertexList)
    return;
  // One or two points enclose no area and are drawn as a line.
  if (numPoints <= 2) {
    polylineOut(numPoints, vertexList);
    return;
  }
  if (m_plotStyle.m_fillStyle >= kFirstPatternFill && m_plotStyle.m_fillStyle <= kLastPatternFill) {
    fillWithPattern(numPoints, vertexList);
    return;
  }
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  if (context && context->effectiveTraits().m_fillType == kOdGiFillAlways) {
    m_pDestGeom->polygonProc(numPoints, vertexList, normal, nullptr);
    return;
  }
  // The last point repeats the first, so the outline needs no closing here and the base class
  // takes it.
  if (vertexList[numPoints - 1].isEqualTo(vertexList[0])) {
    OdGiGeometrySimplifier::polygonOut(numPoints, vertexList, normal);
    return;
  }
  m_curvePoints.clear();
  m_curvePoints.insertRange(m_curvePoints.end(), vertexList, vertexList + numPoints);
  m_curvePoints.append(vertexList[0]);
  // The outline is one point longer than the input because of the repeated first point. Being
  // closed it gets no end caps, and style 2 makes its joins round.
  if (!linetypeApplies()) {
    drawWidePolyline(numPoints + 1, m_curvePoints.asArrayPtr(), true, 2, 2, 2);
    return;
  }
  const OdGePolyline3d curve(m_curvePoints);
  const OdInt32 endStyle = m_plotStyle.m_endStyle;
  // A closed outline has no first or last dash to cap, hence the taker that gives each dash butt
  // ends.
  if (m_deviceLineweight > kThinLineweight) {
    OdPsSegTakerLWC taker(*this, curve);
    if (!m_applier.apply(curve, taker, OdGiLinetypeApplier::kFitted))
      drawWidePolyline(numPoints, vertexList, true, endStyle, endStyle, m_plotStyle.m_joinStyle);
    return;
  }
  OdPsSegTaker taker(*this, curve);
  if (!m_applier.apply(curve, taker, OdGiLinetypeApplier::kFitted))
    thinPolylineOut(numPoints, vertexList);
}

void OdGiPlotGeneratorImpl::fillWithPattern(OdInt32 numPoints, const OdGePoint3d* points) {
  OdInt32 count = numPoints;
  // The loop below closes the outline by its modulo, so a repeated last point would add an edge
  // without length. Points 0, 1, 2, 3, 0 leave a count of 4 and the edges 0-1, 1-2, 2-3 and 3-0.
  if (points[count - 1].isEqualTo(points[0]))
    --count;
  if (count < 1)
    return;
  OdGeLineSeg2dArray edges;
  OdGeIntArray edgeLoops;
  for (OdInt32 i = 0; i < count; ++i) {
    const OdGePoint3d& from = points[i];
    const OdGePoint3d& to = points[(i + 1) % count];
    edges.append(OdGeLineSeg2d(OdGePoint2d(from.x, from.y), OdGePoint2d(to.x, to.y)));
    // The polygon is a single loop, so each edge is assigned to loop 0.
    edgeLoops.append(0);
  }
  OdGeIntArray loopFlags;
  loopFlags.append(16);
  OdPsDashTaker taker(*this);
  // A pattern too dense to draw is dropped; the outline is never drawn.
  odgeEvaluateHatchPattern(fillPattern(m_plotStyle.m_fillStyle), edges, edgeLoops, loopFlags,
                           OdGeTol(1e-5, 1e-5), 0, 1000000, taker);
}

// Decides whether a mesh or shell is broken down or goes on whole. It is broken down when it is
// filled without a pattern and its edges are drawn and need a linetype or a width; vertex true
// colours keep it whole in any case.
bool OdGiPlotGeneratorImpl::shouldSimplifyShell(const OdGiVertexData* vertexData) const {
  if (vertexData && vertexData->trueColors())
    return false;
  bool drawEdges = false;
  // fillMode also sets drawEdges, so it must run before the result below is put together.
  const bool filled = fillMode(drawEdges);
  const bool patterned =
      m_plotStyle.m_fillStyle >= kFirstPatternFill && m_plotStyle.m_fillStyle <= kLastPatternFill;
  return filled && !patterned && drawEdges &&
         (linetypeApplies() || m_deviceLineweight > kThinLineweight);
}

void OdGiPlotGeneratorImpl::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                     const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                     const OdGiFaceData* faceData,
                                     const OdGiVertexData* vertexData) {
  // Broken down, the faces and edges can take on the plot style; otherwise the destination gets
  // the mesh with all its data.
  if (shouldSimplifyShell(vertexData))
    OdGiGeometrySimplifier::meshProc(numRows, numColumns, vertexList, edgeData, faceData,
                                     vertexData);
  else
    m_pDestGeom->meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
}

void OdGiPlotGeneratorImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                      OdInt32 faceListSize, const OdInt32* faceList,
                                      const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                      const OdGiVertexData* vertexData) {
  if (shouldSimplifyShell(vertexData))
    OdGiGeometrySimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData,
                                      faceData, vertexData);
  else
    m_pDestGeom->shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                           vertexData);
}

void OdGiPlotGeneratorImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                     const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                     bool raw, const OdGiTextStyle* style,
                                     const OdGeVector3d* extrusion) {
  // Text is drawn without a plot-style linetype.
  struct LinetypeSaver {
    // Holds a reference to the member, so the destructor puts the old linetype back on each way
    // out, including an exception from the text calls.
    OdInt16& linetype;
    OdInt16 saved;
    ~LinetypeSaver() { linetype = saved; }
  } saver{m_plotStyle.m_linetype, m_plotStyle.m_linetype};
  // Makes linetypeApplies() false for strokes that come back through polylineOut. The applier
  // keeps its linetype, so restoring the number is enough afterwards.
  m_plotStyle.m_linetype = kObjectLinetype;
  // SHX text goes through the simplifier, so its strokes can be widened here. Other text, and text
  // without a style, goes to the destination whole.
  if (style && (style->flags() & OdGiTextStyle::kShxFont) != 0)
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, extrusion);
  else
    m_pDestGeom->textProc(position, u, v, text, length, raw, style, extrusion);
}

void OdGiPlotGeneratorImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                            const OdGeVector3d& v, const OdGiRasterImage* image,
                                            const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                            bool transparency, double brightness, double contrast,
                                            double fade) {
  m_pDestGeom->rasterImageProc(origin, u, v, image, boundary, numBoundary, transparency, brightness,
                               contrast, fade);
}

void OdGiPlotGeneratorImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                         const OdGeVector3d& v, const OdGiMetafile* metafile,
                                         bool dcAligned, bool allowClipping) {
  // Passed on whole: the plot style has no part in pictures, and the same holds for images,
  // extents and filled glyph outlines.
  m_pDestGeom->metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
}

void OdGiPlotGeneratorImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  m_pDestGeom->setExtentsProc(points, transform);
}

void OdGiPlotGeneratorImpl::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                            OdInt32 faceListSize, const OdInt32* faceList,
                                            const OdUInt8* pointTypes,
                                            const OdGiFaceData* faceData) {
  m_pDestGeom->ttfPolyDrawProc(numVertices, vertexList, faceListSize, faceList, pointTypes,
                               faceData);
}
