#pragma once
// The boundary curves of a hatch in DWG and DXF data: line, circular-arc, elliptical-arc and spline
// edges and polyline loops, each field in the filer's own value kinds. The hatch's filing writes
// the loop and edge type codes and calls these; the readers fill a curve the caller made. The
// spline forms are shorter for the hatch's extended-data filer (class "HatchXDataFiler"): a
// 16-bit degree and no fit data. Counts read are checked against the data left (OdError 83).

class OdDbDwgFiler;
class OdDbDxfFiler;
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

// The DXF forms, every value at precision 16. Line: 10 start, 11 end. Circular arc: 10 centre,
// 40 radius, 50 and 51 the angles from the X axis (degrees in files), 73 counter-clockwise.
// Elliptic arc: 10 centre, 11 major axis times major radius, 40 axis ratio, 50 and 51 the
// parameters as angles (oddbEllipseParamToAngle), 73 counter-clockwise. Spline: 94 degree, 73
// rational, 74 periodic, 95 and 96 the counts, 40 knots, 10 control points (42 weights when
// rational); beyond release AC1021 also 97 the fit count and, with fit points, 11 each, 12 and 13
// the tangents. Polyline loop: 72 has-bulges, 73 closed, 93 count, 10 vertices (42 bulges).
// The readers take the groups in that order. A list ends early at a group of another code (left
// for the caller), so a count never sizes anything; a single value of another code is OdError
// 67. Optional groups (weights, bulges, fit data) that are missing read as absent.
void writeHatchLineEdge(OdDbDxfFiler* filer, const OdGeLineSeg2d& line);
void readHatchLineEdge(OdDbDxfFiler* filer, OdGeLineSeg2d& line);
void writeHatchArcEdge(OdDbDxfFiler* filer, const OdGeCircArc2d& arc);
void readHatchArcEdge(OdDbDxfFiler* filer, OdGeCircArc2d& arc);
void writeHatchEllipseEdge(OdDbDxfFiler* filer, const OdGeEllipArc2d& arc);
void readHatchEllipseEdge(OdDbDxfFiler* filer, OdGeEllipArc2d& arc);
void writeHatchSplineEdge(OdDbDxfFiler* filer, const OdGeNurbCurve2d& spline);
void readHatchSplineEdge(OdDbDxfFiler* filer, OdGeNurbCurve2d& spline);
void writeHatchPolylineLoop(OdDbDxfFiler* filer, const OdGeSegmentChain2d& loop);
void readHatchPolylineLoop(OdDbDxfFiler* filer, OdGeSegmentChain2d& loop);

// The next DXF group when it has the code (the filer steps onto it); otherwise the filer stays
// where it was and the answer is false.
bool oddbDxfNextGroupIs(OdDbDxfFiler* filer, int groupCode);
// The same for a group that must come: OdError 67 when the next group has another code.
void oddbDxfRequireGroup(OdDbDxfFiler* filer, int groupCode);
