#pragma once
// OdGiTtfPolyDrawConverter: turns a glyph outline with one drawing type per point (6 move-to, bit
// 2 line-to, bit 4 Bezier-to in threes, bit 1 closing the figure) into flat contours: Bezier
// pieces flattened by a deviation, repeated points dropped, self-crossing contours split where
// they cross. The result is a point array and a face list (a negative count for each contour that
// was a hole).

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

class OdGiTtfPolyDrawConverter {
public:
  // One contour of the input face list.
  struct Contour {
    OdInt32 sign;        // -1 for a face-list entry with a negative count, else 1
    OdInt32 firstVertex; // the entry's first index; the contour's vertices are consecutive
    OdInt32 vertexCount;
    OdInt32 hasBezier; // 1 when a point type after the first has bit 4
  };
  enum PointType : OdUInt8 {
    kCloseFigure = 0x1,
    kLineTo = 0x2,
    kBezierTo = 0x4,
    kMoveTo = 0x6,
  };

  // The points go into `points` (cleared first).
  explicit OdGiTtfPolyDrawConverter(OdGePoint3dArray& points) : m_pPoints(&points) {}

  // The contours of the outline flattened with the deviation. OdError 28 for a face list that
  // runs past its end or a contour outside the vertices; a count of 0 ends the face list.
  void convert(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
               const OdInt32* faceList, const OdUInt8* pointTypes, double deviation);
  const OdArray<OdInt32>& faceList() const { return m_faceList; }
  const OdArray<Contour>& contours() const { return m_contours; }

  // One record per face-list entry.
  void splitContours(OdInt32 numVertices, OdInt32 faceListSize, const OdInt32* faceList,
                     const OdUInt8* pointTypes);
  // The contour's flattened points appended to the points, split where they cross, and its
  // face-list entry appended.
  void addContour(const Contour& contour, const OdGePoint3d* vertexList, const OdUInt8* pointTypes,
                  double deviation);

  // The number of line segments of the cubic piece: L = 0.05 sqrt(|P1-P0|² + |P2-P1|² +
  // |P3-P2|²); 1000 for a deviation of 0 or less (2 when L is 0); otherwise ceil(L / h), at least
  // 2, with h the deviation raised to 1e-5 L and to 5e-10.
  static OdInt32 bezierSegmentCount(double deviation, const OdGePoint3d& p0, const OdGePoint3d& p1,
                                    const OdGePoint3d& p2, const OdGePoint3d& p3);
  static OdGePoint3d bezierPoint(double t, const OdGePoint3d& p0, const OdGePoint3d& p1,
                                 const OdGePoint3d& p2, const OdGePoint3d& p3);
  // Every coordinate within 1e-10.
  static bool isSamePoint(const OdGePoint3d& a, const OdGePoint3d& b);

private:
  void appendPoint(const OdGePoint3d& point, OdUInt32 contourStart, bool always);

  OdArray<Contour> m_contours;
  OdGePoint3dArray* m_pPoints;
  OdArray<OdInt32> m_faceList;
};
