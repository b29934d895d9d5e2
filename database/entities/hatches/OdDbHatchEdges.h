#pragma once
// The boundary curves of a hatch in DWG data: line, circular-arc, elliptical-arc and spline
// edges and polyline loops, each field in the filer's own value kinds. The hatch's filing writes
// the loop and edge type codes and calls these; the readers fill a curve the caller made. The
// spline forms are shorter for the hatch's extended-data filer (class "HatchXDataFiler"): a
// 16-bit degree and no fit data. Counts read are checked against the data left (OdError 83).

class OdDbDwgFiler;
class OdGeCircArc2d;
class OdGeEllipArc2d;
class OdGeLineSeg2d;
class OdGeNurbCurve2d;
class OdGeSegmentChain2d;

// The filer when it is a "HatchXDataFiler" (by its class); null for another filer, for none, or
// while no such class is registered.
OdDbDwgFiler* oddbHatchXDataFilerOf(OdDbDwgFiler* filer);

void oddbWriteHatchLineEdge(OdDbDwgFiler* filer, const OdGeLineSeg2d& line);
void oddbReadHatchLineEdge(OdDbDwgFiler* filer, OdGeLineSeg2d& line);
// Centre, radius, start angle, end angle (start plus the absolute sweep), counter-clockwise; read
// back with the X axis as reference vector.
void oddbWriteHatchCircArcEdge(OdDbDwgFiler* filer, const OdGeCircArc2d& arc);
void oddbReadHatchCircArcEdge(OdDbDwgFiler* filer, OdGeCircArc2d& arc);
// Centre, major axis times major radius, axis ratio, start and end angle, counter-clockwise.
void oddbWriteHatchEllipArcEdge(OdDbDwgFiler* filer, const OdGeEllipArc2d& arc);
void oddbReadHatchEllipArcEdge(OdDbDwgFiler* filer, OdGeEllipArc2d& arc);
// Degree, rational, periodic, knots, control points (with weights when rational); fit points and
// tangents only beyond release AC1021 and not for a "HatchXDataFiler".
void oddbWriteHatchSplineEdge(OdDbDwgFiler* filer, const OdGeNurbCurve2d& spline);
void oddbReadHatchSplineEdge(OdDbDwgFiler* filer, OdGeNurbCurve2d& spline);
// Has-bulges (a bulge beyond 1e-10), closed, vertex count, vertices (with bulges). Writing with
// bulges needs one per vertex (OdError 28); a closed loop read back holds its closing vertex once.
void oddbWriteHatchPolylineLoop(OdDbDwgFiler* filer, const OdGeSegmentChain2d& loop);
void oddbReadHatchPolylineLoop(OdDbDwgFiler* filer, OdGeSegmentChain2d& loop);
