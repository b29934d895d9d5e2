#pragma once
// Hatch strokes: the pieces of a family of parallel lines inside a region bounded by loops of
// segments, and the dashes of a hatch pattern laid over them. Lines are perpendicular to the
// sweep axis: axis 0 gives lines of constant x, axis 1 lines of constant y.

#include "geometry/hatch/OdHatchPatternLine.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeTol.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"

class OdGeLineSeg2d;
struct OdGeSweepEdge;
using OdGeLineSeg2dArray = OdArray<OdGeLineSeg2d>;

// Position generator of a line family. Both operations return +infinity when there is no further
// line.
class OdGeHatchStrokes {
public:
  explicit OdGeHatchStrokes(double origin = 0.0) : m_origin(origin) {}
  // The first line position not before x.
  virtual double firstPosition(double x) = 0;
  // The line position after the current one.
  virtual double nextPosition(double x) = 0;
  virtual ~OdGeHatchStrokes() = default;

  double origin() const { return m_origin; }

protected:
  double m_origin;
};

// Lines at origin + k * step. The step must be positive whenever strokes are computed.
class OdGeEqualStepHatchStrokes : public OdGeHatchStrokes {
public:
  OdGeEqualStepHatchStrokes(double origin, double step) : OdGeHatchStrokes(origin), m_step(step) {}
  double firstPosition(double x) override;
  double nextPosition(double x) override;
  double step() const { return m_step; }

private:
  double m_step;
};

// Lines at listed positions in ascending order (the array is shared with the caller's).
class OdGeNonEqualStepHatchStrokes : public OdGeHatchStrokes {
public:
  OdGeNonEqualStepHatchStrokes(double origin, const OdGeDoubleArray& positions)
      : OdGeHatchStrokes(origin), m_positions(positions) {}
  double firstPosition(double x) override;
  // Ignores x: the position after the current index.
  double nextPosition(double x) override;
  OdInt32 currentIndex() const { return m_current; }

private:
  OdGeDoubleArray m_positions;
  OdInt32 m_current = -1;
};

// Receiver of pattern dashes; a dot arrives with start equal to end. false aborts the evaluation.
class OdGeHatchDashTaker {
public:
  virtual ~OdGeHatchDashTaker() = default;
  virtual bool addDash(const OdGePoint2d& start, const OdGePoint2d& end) = 0;
};

// Inside interval of a strip: indices in the edge table of its lower and upper edge.
struct OdGeHatchInterval {
  OdInt32 lowerEdge;
  OdInt32 upperEdge;
};

// Shell mode of the stroke computation: receives every strip between two events, from stripStart
// to stripEnd along the sweep axis, with its inside intervals bottom to top (shell style rules, no
// odd-count correction). The solid fill builds its triangles from them.
class OdGeHatchShellBuilder {
public:
  virtual ~OdGeHatchShellBuilder() = default;
  virtual void addStrip(double stripStart, double stripEnd, const OdGeSweepEdge* edges,
                        const OdGeHatchInterval* intervals, OdUInt32 numIntervals,
                        const OdGeTol& tol) = 0;
};

// Pairs of segment indices (lower, upper) bounding each stroke.
struct OdGeHatchStrokePair {
  OdInt32 lower;
  OdInt32 upper;
};
using OdGeHatchStrokePairArray =
    OdArray<OdGeHatchStrokePair, OdMemoryAllocator<OdGeHatchStrokePair>>;

// strokes is emptied first; strokePairs, when given, is appended to in step with it. With
// makeShell and a shell no strokes are produced. Style 0 normal, 1 outer, 2 ignore; other values
// give nothing. Errors (out of memory, a loop index outside loopFlags) propagate as OdError.
void odgeComputeHatchStrokes(const OdGeLineSeg2dArray& segments, const OdGeIntArray& segmentLoops,
                             const OdGeIntArray& loopFlags, OdGeHatchStrokes& generator,
                             OdInt32 style, bool makeShell, OdGeLineSeg2dArray& strokes,
                             const OdGeTol& tol, OdGeHatchStrokePairArray* strokePairs,
                             OdGeHatchShellBuilder* shell, int axis);
// Lines of constant x; a stroke runs from (x, lower) to (x, upper).
void odgeComputeHatchStrokesX(const OdGeLineSeg2dArray& segments, const OdGeIntArray& segmentLoops,
                              const OdGeIntArray& loopFlags, OdGeHatchStrokes& generator,
                              OdInt32 style, bool makeShell, OdGeLineSeg2dArray& strokes,
                              const OdGeTol& tol, OdGeHatchStrokePairArray* strokePairs = nullptr,
                              OdGeHatchShellBuilder* shell = nullptr);
// Lines of constant y; a stroke runs from (lower, y) to (upper, y).
void odgeComputeHatchStrokesY(const OdGeLineSeg2dArray& segments, const OdGeIntArray& segmentLoops,
                              const OdGeIntArray& loopFlags, OdGeHatchStrokes& generator,
                              OdInt32 style, bool makeShell, OdGeLineSeg2dArray& strokes,
                              const OdGeTol& tol, OdGeHatchStrokePairArray* strokePairs = nullptr,
                              OdGeHatchShellBuilder* shell = nullptr);

// Dashes of every pattern line over the region. eOk when done; eHatchIsTooDenseIgnoring when a
// family needs more than maxLines lines (earlier families are already delivered); eExtendedError
// as soon as the taker answers false; the code of an OdError raised by the stroke computation.
OdResult odgeEvaluateHatchPattern(const OdHatchPattern& pattern, const OdGeLineSeg2dArray& segments,
                                  const OdGeIntArray& segmentLoops, const OdGeIntArray& loopFlags,
                                  const OdGeTol& tol, OdInt32 style, OdUInt32 maxLines,
                                  OdGeHatchDashTaker& dashTaker);
