/*
 * Fills a boundary made of 2d segments with parallel lines and returns the pieces that lie inside.
 * The segments become sweep edges, and the sweep calls the catcher at each event. Between two
 * events the active edges stay the same, so the catcher pairs them into inside intervals once per
 * strip, then draws the strip's lines at positions supplied by a generator or passes the strip to
 * a shell builder. odgeEvaluateHatchPattern builds on this: it rotates each line family until its
 * lines have constant x, collects the strokes, cuts them into dashes and rotates the results back.
 */
#include "geometry/hatch/OdGeHatchStrokes.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/hatch/OdGeSweepLine.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Generators return this when no line is left, and the stroke loop ends on it.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

// A parity edge toggles between outside and inside, a text box edge opens or closes a hole kept
// per loop, and an ignored edge has no effect on the strip.
enum class EdgeRole { kParity, kTextBox, kIgnored };

// Loop bits: 0x1 external, 0x8 text box, 0x10 outermost, 0x20 and 0x100 left out of solid fills.
EdgeRole roleOf(OdInt32 style, OdInt32 flags, bool shellMode) {
  switch (style) {
  case 0:
    if (shellMode && (flags & 0x120) != 0)
      return EdgeRole::kIgnored;
    return (flags & 0x8) == 0 ? EdgeRole::kParity : EdgeRole::kTextBox;
  case 1:
    // Style 1 keeps a loop that has the external or the outermost bit; a loop with neither is
    // skipped.
    if ((flags & 0x11) == 0 || (shellMode && (flags & 0x20) != 0))
      return EdgeRole::kIgnored;
    return (flags & 0x8) == 0 ? EdgeRole::kParity : EdgeRole::kTextBox;
  case 2: {
    if (shellMode && (flags & 0x20) != 0)
      return EdgeRole::kIgnored;
    // An external loop counts with or without the outermost bit, and a text box must be external
    // but not outermost. Flags 0x13 mask to 0x11 and give parity, 0x9 gives a text box, and 0x10
    // alone is ignored.
    const OdInt32 masked = flags & 0x19;
    if (masked == 0x1 || masked == 0x11)
      return EdgeRole::kParity;
    return masked == 0x9 ? EdgeRole::kTextBox : EdgeRole::kIgnored;
  }
  default:
    // An unknown style ignores all edges, so nothing is filled.
    return EdgeRole::kIgnored;
  }
}

// The strip processor: called at every event, it handles the strip that ends there.
class OdGeSwLnEventCatcherImpl : public OdGeSwLnEventCatcher {
public:
  OdGeSwLnEventCatcherImpl(const OdGeSweepEdgeArray& edges, const OdGeIntArray& edgeLoops,
                           const OdGeIntArray& sourceIndices, const OdGeIntArray& loopFlags,
                           OdInt32 style, OdGeHatchStrokes& generator, OdGeLineSeg2dArray& strokes,
                           OdGeHatchStrokePairArray* pairs, OdGeHatchShellBuilder* shell,
                           const OdGeTol& tol, int axis)
      : m_edges(edges), m_edgeLoops(edgeLoops), m_sourceIndices(sourceIndices),
        m_loopFlags(loopFlags), m_style(style), m_generator(generator), m_strokes(strokes),
        m_pairs(pairs), m_shell(shell), m_tol(tol), m_axis(axis) {}

  void onEvent(const OdGePoint2d& eventPoint, const OdGeIntArray& activeEdges,
               const OdGeSweepSubEvent*, OdUInt32) override {
    // The first event has no strip before it, so it just records where the first strip begins.
    if (m_firstEvent) {
      m_firstEvent = false;
    } else {
      // The pairing walks the edges by position, so it relies on activeEdges being ordered from
      // the lower to the upper side of the strip.
      computeIntervals(activeEdges);
      if (m_shell)
        m_shell->addStrip(m_previous, eventPoint.x, m_edges.asArrayPtr(), m_intervals.data(),
                          static_cast<OdUInt32>(m_intervals.size()), m_tol);
      else
        emitStrokes(m_previous, eventPoint.x);
    }
    m_previous = eventPoint.x;
  }

private:
  void computeIntervals(const OdGeIntArray& activeEdges);
  void emitStrokes(double stripStart, double stripEnd);

  bool m_firstEvent = true;
  double m_previous = 0.0;
  // The arrays are held by reference and must outlive the sweep; odgeComputeHatchStrokes keeps the
  // edge arrays as locals for that time.
  const OdGeSweepEdgeArray& m_edges;
  const OdGeIntArray& m_edgeLoops;
  const OdGeIntArray& m_sourceIndices;
  const OdGeIntArray& m_loopFlags;
  OdInt32 m_style;
  OdGeHatchStrokes& m_generator;
  OdGeLineSeg2dArray& m_strokes;
  // Null when the caller wants no pairs. m_sourceIndices is not requested then and must not be
  // read.
  OdGeHatchStrokePairArray* m_pairs;
  // A non-null builder switches to shell mode: strips go to it, no strokes are made, and roleOf
  // leaves out further loops.
  OdGeHatchShellBuilder* m_shell;
  OdGeTol m_tol;
  int m_axis;
  std::vector<OdGeHatchInterval> m_intervals;
  // Loops of the text boxes that are open at the current position of the scan. While one is open,
  // nothing is filled.
  std::vector<OdInt32> m_openTextBoxes;
};

void OdGeSwLnEventCatcherImpl::computeIntervals(const OdGeIntArray& activeEdges) {
  m_intervals.clear();
  m_openTextBoxes.clear();
  const bool shellMode = m_shell != nullptr;
  const OdUInt32 count = activeEdges.length();
  // An odd count means a boundary the sweep could not pair (a gap or a tolerance slip): the
  // middle parity edge is dropped rather than inverting the rest of the strip.
  const bool oddCorrection = !shellMode && (m_style == 0 || m_style == 1) && count % 2 == 1;
  bool inside = false;
  // The edge where the current filled stretch begins. It is read only while inside is true, and by
  // then a parity edge has set it.
  OdInt32 last = -1;
  for (OdUInt32 position = 0; position < count; ++position) {
    const OdInt32 edge = activeEdges[position];
    const OdInt32 loop = m_edgeLoops[edge];
    const EdgeRole role = roleOf(m_style, m_loopFlags[loop], shellMode);
    if (role == EdgeRole::kIgnored)
      continue;
    if (role == EdgeRole::kParity) {
      // With five active edges the one at position 2 is skipped, which leaves the pairs 0-1 and
      // 3-4. The position counts all active edges, ignored ones included.
      if (oddCorrection && position == count / 2)
        continue;
      if (inside && m_openTextBoxes.empty())
        m_intervals.push_back({last, edge});
      inside = !inside;
      last = edge;
      continue;
    }
    // The first edge met of a text box loop opens the box and the next one closes it, so a search
    // by loop index decides which of the two this is.
    auto open = m_openTextBoxes.begin();
    while (open != m_openTextBoxes.end() && *open != loop)
      ++open;
    if (open != m_openTextBoxes.end()) {
      m_openTextBoxes.erase(open);
      // Filling resumes at the edge that closes the last open box. For parity edges A and B around
      // box edges T1 and T2, the intervals are A-T1 and T2-B.
      if (m_openTextBoxes.empty())
        last = edge;
    } else {
      // Only the first box to open ends the filled stretch; a box opening within another has
      // nothing left to cut off.
      if (m_openTextBoxes.empty() && inside)
        m_intervals.push_back({last, edge});
      m_openTextBoxes.push_back(loop);
    }
  }
}

void OdGeSwLnEventCatcherImpl::emitStrokes(double stripStart, double stripEnd) {
  const double tp = m_tol.equalPoint();
  for (const OdGeHatchInterval& interval : m_intervals) {
    // Every interval starts again from the strip's first line; asking the generator anew keeps
    // listed positions (whose generator counts its place) right for every interval.
    double position = m_generator.firstPosition(stripStart);
    // The first line does not depend on the interval, so if it lies beyond the strip the other
    // intervals have no line either, and the method can return. The negated comparison also stops
    // on infinity and on NaN.
    if (!(position < stripEnd) || position + tp < stripStart)
      return;
    const OdGeSweepEdge& lower = m_edges[interval.lowerEdge];
    const OdGeSweepEdge& upper = m_edges[interval.upperEdge];
    for (;;) {
      const double from = lower.valueAt(position);
      const double to = upper.valueAt(position);
      // Pieces no longer than the tolerance are left out, but the walk goes on, since the edges
      // may be further apart at the next line.
      if (from < to && to - from > tp) {
        // Positions run along x for axis 0 and along y otherwise, so the coordinates are swapped
        // back here.
        if (m_axis == 0)
          m_strokes.append(OdGeLineSeg2d(OdGePoint2d(position, from), OdGePoint2d(position, to)));
        else
          m_strokes.append(OdGeLineSeg2d(OdGePoint2d(from, position), OdGePoint2d(to, position)));
        if (m_pairs)
          m_pairs->append(OdGeHatchStrokePair{m_sourceIndices[interval.lowerEdge],
                                              m_sourceIndices[interval.upperEdge]});
      }
      position = m_generator.nextPosition(position);
      if (position == kInfinity || position > stripEnd)
        break;
    }
  }
}

// Rotation about the origin by the angle whose cosine and sine are given.
OdGePoint2d rotated(const OdGePoint2d& point, double c, double s) {
  return {point.x * c - point.y * s, point.x * s + point.y * c};
}

} // namespace

double OdGeEqualStepHatchStrokes::firstPosition(double x) {
  // Gives the first line at or after x, provided the step is positive. With origin 1, step 3 and x
  // = 5, floor(-4 / 3) is -2, and the result is 1 + 6 = 7; for x = 4 it is 4 itself.
  return m_origin - std::floor((m_origin - x) / m_step) * m_step;
}

double OdGeEqualStepHatchStrokes::nextPosition(double x) {
  return x + m_step;
}

double OdGeNonEqualStepHatchStrokes::firstPosition(double x) {
  const OdUInt32 n = m_positions.length();
  for (OdUInt32 i = 0; i < n; ++i) {
    // Taking the first entry that is not below x assumes that the positions are in ascending
    // order. The index is remembered, since nextPosition continues from it.
    if (x <= m_positions[i]) {
      m_current = static_cast<OdInt32>(i);
      return m_positions[i];
    }
  }
  m_current = -1;
  return kInfinity;
}

double OdGeNonEqualStepHatchStrokes::nextPosition(double) {
  // The argument is not used: the place comes from m_current, so firstPosition has to be called
  // first. The 64-bit sum cannot overflow and compares cleanly with the unsigned length.
  const OdInt64 next = static_cast<OdInt64>(m_current) + 1;
  if (next >= static_cast<OdInt64>(m_positions.length()))
    return kInfinity;
  m_current = static_cast<OdInt32>(next);
  return m_positions[static_cast<OdUInt32>(next)];
}

void odgeComputeHatchStrokes(const OdGeLineSeg2dArray& segments, const OdGeIntArray& segmentLoops,
                             const OdGeIntArray& loopFlags, OdGeHatchStrokes& generator,
                             OdInt32 style, bool makeShell, OdGeLineSeg2dArray& strokes,
                             const OdGeTol& tol, OdGeHatchStrokePairArray* strokePairs,
                             OdGeHatchShellBuilder* shell, int axis) {
  // Earlier strokes are dropped, so a caller can reuse one array, as the pattern loop below does.
  // Stroke pairs are only appended to.
  strokes.clear();
  OdGeSweepEdgeArray edges;
  OdGeIntArray edgeLoops;
  OdGeIntArray sourceIndices;
  odgeBuildSweepEdges(segments, edges, edgeLoops, strokePairs ? &sourceIndices : nullptr,
                      segmentLoops, tol, axis);
  // The shell builder counts only when makeShell is set; with either one missing, the catcher
  // produces strokes.
  OdGeSwLnEventCatcherImpl catcher(edges, edgeLoops, sourceIndices, loopFlags, style, generator,
                                   strokes, strokePairs, makeShell ? shell : nullptr, tol, axis);
  odgeSweepLine(catcher, edges, tol);
}

void odgeComputeHatchStrokesX(const OdGeLineSeg2dArray& segments, const OdGeIntArray& segmentLoops,
                              const OdGeIntArray& loopFlags, OdGeHatchStrokes& generator,
                              OdInt32 style, bool makeShell, OdGeLineSeg2dArray& strokes,
                              const OdGeTol& tol, OdGeHatchStrokePairArray* strokePairs,
                              OdGeHatchShellBuilder* shell) {
  odgeComputeHatchStrokes(segments, segmentLoops, loopFlags, generator, style, makeShell, strokes,
                          tol, strokePairs, shell, 0);
}

void odgeComputeHatchStrokesY(const OdGeLineSeg2dArray& segments, const OdGeIntArray& segmentLoops,
                              const OdGeIntArray& loopFlags, OdGeHatchStrokes& generator,
                              OdInt32 style, bool makeShell, OdGeLineSeg2dArray& strokes,
                              const OdGeTol& tol, OdGeHatchStrokePairArray* strokePairs,
                              OdGeHatchShellBuilder* shell) {
  odgeComputeHatchStrokes(segments, segmentLoops, loopFlags, generator, style, makeShell, strokes,
                          tol, strokePairs, shell, 1);
}

OdResult odgeEvaluateHatchPattern(const OdHatchPattern& pattern, const OdGeLineSeg2dArray& segments,
                                  const OdGeIntArray& segmentLoops, const OdGeIntArray& loopFlags,
                                  const OdGeTol& tol, OdInt32 style, OdUInt32 maxLines,
                                  OdGeHatchDashTaker& dashTaker) {
  // Families are handled one after another and dashes go out at once, so after an error return the
  // taker keeps what it already received.
  const double tp = tol.equalPoint();
  const OdUInt32 numSegments = segments.length();
  OdGeLineSeg2dArray rotatedSegments;
  OdGeLineSeg2dArray strokes;
  for (const OdHatchPatternLine& line : pattern) {
    // Turn the family into lines of constant x: line k passes through base + k * offset.
    const double theta = kPi / 2.0 - line.angle;
    // A family at angle 0 is turned by 90 degrees, which takes its direction (1, 0) to (0, 1):
    // lines of constant x, as the sweep along x needs.
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const OdGePoint2d base = rotated(line.basePoint, c, s);
    const OdGePoint2d offsetEnd = rotated(OdGePoint2d::kOrigin + line.patternOffset, c, s);
    OdGeVector2d offset(offsetEnd.x, offsetEnd.y);
    // After the rotation, offset.x is the distance between neighbouring lines. Near zero the lines
    // coincide, and the divisions below would have no usable result.
    if (std::fabs(offset.x) <= 1e-10)
      continue;
    double total = 0.0;
    bool drawsSomething = false;
    for (double dash : line.dashes) {
      // Gaps are negative and count by their length, while a zero is a dot and counts as drawing.
      // The dashes 2, -1, 0, -1 give a period of 4.
      total += std::fabs(dash);
      drawsSomething = drawsSomething || dash >= 0.0;
    }
    // Negating both components keeps the same set of lines, numbered the other way, and gives the
    // generator the positive step it needs.
    if (offset.x < 0.0)
      offset = OdGeVector2d(-offset.x, -offset.y);

    rotatedSegments.clear();
    double minX = 1e10;
    double maxX = -1e10;
    for (OdUInt32 i = 0; i < numSegments; ++i) {
      const OdGePoint2d start = rotated(segments[i].startPoint(), c, s);
      const OdGePoint2d end = rotated(segments[i].endPoint(), c, s);
      minX = std::fmin(minX, std::fmin(start.x, end.x));
      maxX = std::fmax(maxX, std::fmax(start.x, end.x));
      rotatedSegments.append(OdGeLineSeg2d(start, end));
    }
    // Width divided by spacing bounds the number of lines: 100 wide at a spacing of 0.5 makes 200.
    // The test comes before any stroke is made, and comparing as double avoids overflow for tiny
    // spacings.
    if (std::ceil((maxX - minX) / offset.x) > static_cast<double>(maxLines))
      return eHatchIsTooDenseIgnoring;
    const bool dashed = total > tp;
    // Only gaps: every period of every stroke would be walked for nothing (and a tiny period from
    // a damaged pattern would practically never end).
    if (dashed && !drawsSomething)
      continue;

    // Whole steps can be taken off the origin without moving any line: base 17 with step 5 becomes
    // 2.
    OdGeEqualStepHatchStrokes generator(std::fmod(base.x, offset.x), offset.x);
    try {
      odgeComputeHatchStrokesX(rotatedSegments, segmentLoops, loopFlags, generator, style, false,
                               strokes, tol);
    } catch (const OdError& error) {
      // The sweep reports trouble by throwing, while this function answers with a result code, so
      // the error is converted here.
      return error.code();
    }

    for (const OdGeLineSeg2d& stroke : strokes) {
      const OdGePoint2d strokeStart = stroke.startPoint();
      const double x = strokeStart.x;
      const double y0 = strokeStart.y;
      const double y1 = stroke.endPoint().y;
      // A line touching the extreme left or right of the boundary.
      if (std::fabs(x - minX) <= 1e-10 || std::fabs(x - maxX) <= 1e-10)
        continue;
      if (!dashed) {
        // Passing -s applies the opposite angle and brings the points back to the original
        // orientation.
        if (!dashTaker.addDash(rotated({x, y0}, c, -s), rotated({x, y1}, c, -s)))
          return eExtendedError;
        continue;
      }
      // Recovers the index of the line, rounding to the nearest because x carries rounding errors.
      // With base.x 1, step 2 and x = 6.9999 the index is 3, so the dashes start 3 * offset.y
      // further along.
      const double k = std::floor((x - base.x) / offset.x + 0.5);
      const double patternStart = base.y + k * offset.y;
      // Steps back by whole periods to the last pattern start at or below y0. With patternStart
      // 10, y0 3 and period 4, ceil(1.75) is 2 and u becomes 2.
      double u = patternStart - std::ceil((patternStart - y0) / total) * total;
      while (y1 > u) {
        const double periodStart = u;
        for (double dash : line.dashes) {
          if (dash > tp) {
            // Both ends are clamped to the stroke. A dash from 2 to 5 on a stroke from 3 to 4
            // becomes 3 to 4; a dash wholly outside shrinks to equal ends and is dropped below.
            const double from = std::fmin(std::fmax(std::fmax(u, y0), y0), y1);
            const double to = std::fmin(std::fmax(std::fmin(u + dash, y1), y0), y1);
            const OdGePoint2d pieceStart = rotated({x, from}, c, -s);
            const OdGePoint2d pieceEnd = rotated({x, to}, c, -s);
            if (!pieceStart.isEqualTo(pieceEnd, tol) && !dashTaker.addDash(pieceStart, pieceEnd))
              return eExtendedError;
          } else if (dash >= 0.0) {
            // A dash no longer than the tolerance is passed on as a dot with equal ends, if it
            // starts within the stroke.
            if (y0 <= u && u <= y1) {
              const OdGePoint2d dot = rotated({x, u}, c, -s);
              if (!dashTaker.addDash(dot, dot))
                return eExtendedError;
            }
          }
          // Gaps draw nothing but advance u as well, so one pass over the dashes covers one full
          // period.
          u += std::fabs(dash);
        }
        // Far from the origin a short period can vanish in the rounding of u.
        if (!(u > periodStart))
          break;
      }
    }
  }
  return eOk;
}
