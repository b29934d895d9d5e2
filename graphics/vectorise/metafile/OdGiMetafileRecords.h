#pragma once
// The geometry records of a metafile: one kind per primitive the metafiler keeps. Each record
// copies what its primitive was lent (points, vectors, face lists, attribute arrays) into blocks
// of the records' allocator, most of them inline behind the record's fields, and plays the
// primitive again with those copies.

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiMetafile.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"

#include <atomic>

// Copies of the attribute arrays of a shell or mesh for `count` edges, faces or vertices, in
// blocks of the records' allocator; null for a null source or a count of 0. Released with the
// matching release function.
OdGiEdgeData* odgiCopyEdgeAttributes(const OdGiEdgeData* source, OdUInt32 count);
OdGiFaceData* odgiCopyFaceAttributes(const OdGiFaceData* source, OdUInt32 count);
OdGiVertexData* odgiCopyVertexAttributes(const OdGiVertexData* source, OdUInt32 count);
void odgiReleaseAttributes(OdGiEdgeData* copy);
void odgiReleaseAttributes(OdGiFaceData* copy);
void odgiReleaseAttributes(OdGiVertexData* copy);

// The edge count (sum of the absolute loop sizes) and face count (positive loop sizes) of a
// face list; a loop that runs past the list's end ends the count.
void odgiShellFaceListCounts(OdInt32 faceListSize, const OdInt32* faceList, OdUInt32& edges,
                             OdUInt32& faces);

// A record whose primitive may carry an extrusion.
class RecExtruded : public CBaseRecord {
public:
  explicit RecExtruded(const OdGeVector3d* extrusion);
  const OdGeVector3d* extrusion() const { return m_hasExtrusion ? &m_extrusion : nullptr; }

private:
  OdGeVector3d m_extrusion;
  bool m_hasExtrusion = false;
};

// Polylines of equal normal, extrusion and marker: with a counts array one polylineProc per
// count, else one with all points. The marker (unless -1), the points, then the normal and
// extrusion (when given and not the +Z axis, which a bit stands for) and the counts live in the
// record's block behind its fields, found by their offsets: most records are lines without a
// marker, drawn in the XY plane, and the record's own fields take 24 bytes.
class RecPolylineArray : public CBaseRecord {
public:
  // One block holds the record, the marker, the points, the vectors and (when given) the counts.
  // eInvalidInput for a negative count, or for 2^26 polylines or more.
  static RecPolylineArray* create(const OdGePoint3d* points, OdInt32 numPoints,
                                  const OdInt32* counts, OdInt32 numPolylines,
                                  const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                  OdGsMarker marker);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

  OdInt32 numPoints() const { return m_numPoints; }
  // The polyline count; 1 without a counts array.
  OdInt32 numPolylines() const { return m_hasCounts ? OdInt32(m_numPolylines) : 1; }
  const OdInt32* counts() const;
  const OdGePoint3d* points() const;
  const OdGeVector3d* normal() const;
  const OdGeVector3d* extrusion() const;
  OdGsMarker marker() const;

private:
  RecPolylineArray() = default;
  // Where the points start and end, from the start of the block.
  std::size_t pointsStart() const;
  std::size_t pointsEnd() const;
  // The vectors kept in the block (0 to 2).
  std::size_t inlineNormals() const;
  const std::byte* block() const { return reinterpret_cast<const std::byte*>(this); }

  OdInt32 m_numPoints = 0;
  OdUInt32 m_numPolylines : 26 = 0;
  OdUInt32 m_hasCounts : 1 = 0;
  OdUInt32 m_hasNormal : 1 = 0;
  OdUInt32 m_hasExtrusion : 1 = 0;
  OdUInt32 m_hasMarker : 1 = 0;
  OdUInt32 m_normalIsZ : 1 = 0;
  OdUInt32 m_extrusionIsZ : 1 = 0;
};

class RecPolygon : public RecExtruded {
public:
  static RecPolygon* create(OdInt32 numPoints, const OdGePoint3d* points,
                            const OdGeVector3d* normal, const OdGeVector3d* extrusion);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  RecPolygon(const OdGeVector3d* normal, const OdGeVector3d* extrusion);

  OdGeVector3d m_normal;
  bool m_hasNormal = false;
  OdInt32 m_numPoints = 0;
  const OdGePoint3d* m_points = nullptr;
};

class RecCircle : public RecExtruded {
public:
  RecCircle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
            const OdGeVector3d* extrusion);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  OdGePoint3d m_center;
  double m_radius;
  OdGeVector3d m_normal;
};

class RecCircle3pt : public RecExtruded {
public:
  RecCircle3pt(const OdGePoint3d& first, const OdGePoint3d& second, const OdGePoint3d& third,
               const OdGeVector3d* extrusion);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  OdGePoint3d m_points[3];
};

class RecCircularArc : public RecExtruded {
public:
  RecCircularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                 const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                 const OdGeVector3d* extrusion);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  OdGePoint3d m_center;
  double m_radius;
  OdGeVector3d m_normal;
  OdGeVector3d m_startVector;
  double m_sweepAngle;
  OdGiArcType m_arcType;
};

class RecCircularArc3pt : public RecExtruded {
public:
  RecCircularArc3pt(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                    OdGiArcType arcType, const OdGeVector3d* extrusion);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  OdGePoint3d m_points[3];
  OdGiArcType m_arcType;
};

class RecEllipArc : public RecExtruded {
public:
  RecEllipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
              const OdGeVector3d* extrusion);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  OdGeEllipArc3d m_arc;
  OdGePoint3d m_endPoints[2];
  bool m_hasEndPoints = false;
  OdGiArcType m_arcType;
};

// A NURBS curve, kept whole so that it is sampled where it plays, as a curve drawn directly is.
class RecNurbs : public CBaseRecord {
public:
  explicit RecNurbs(const OdGeNurbCurve3d& curve) : m_curve(curve) {}
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  OdGeNurbCurve3d m_curve;
};

class RecMesh : public CBaseRecord {
public:
  RecMesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertices,
          const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
          const OdGiVertexData* vertexData);
  ~RecMesh() override;
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  void releaseCopies();

  OdInt32 m_numRows;
  OdInt32 m_numColumns;
  OdGePoint3d* m_vertices = nullptr;
  OdGiEdgeData* m_edgeData = nullptr;
  OdGiFaceData* m_faceData = nullptr;
  OdGiVertexData* m_vertexData = nullptr;
};

class RecShell : public CBaseRecord {
public:
  RecShell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
           const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
           const OdGiVertexData* vertexData);
  ~RecShell() override;
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

  const OdGiFaceData* faceData() const { return m_faceData; }

private:
  void releaseCopies();

  OdInt32 m_numVertices;
  OdInt32 m_faceListSize;
  OdGePoint3d* m_vertices = nullptr;
  OdInt32* m_faceList = nullptr;
  OdGiEdgeData* m_edgeData = nullptr;
  OdGiFaceData* m_faceData = nullptr;
  OdGiVertexData* m_vertexData = nullptr;
};

// A run of buffered shells (and glyph outlines) in one block. Played as its shells, or as one
// quadrilateral when the run covers less than 4 device units in x or y.
class RecShellArray : public CBaseRecord {
public:
  // Per shell: vertex count, face-list length, face-normal count, curve-type count.
  struct Entry {
    OdInt32 numVertices;
    OdInt32 faceListSize;
    OdInt32 numNormals;
    OdInt32 numCurveTypes;
  };

  // Coordinate spaces of the recorded geometry.
  enum Space : OdInt32 { kNone = 0, kModel = 1, kWorld = 2, kEye = 3, kDevice = 4 };

  static RecShellArray* create(const OdGePoint3d* vertices, OdInt32 numVertices,
                               const OdInt32* faceLists, OdInt32 faceListsSize,
                               const Entry* entries, OdInt32 numEntries,
                               const OdGeVector3d* normals, OdInt32 numNormals,
                               const OdUInt8* curveTypes, OdInt32 numCurveTypes,
                               OdGiConveyorContext* context, OdInt32 space);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

  OdInt32 numEntries() const { return m_numEntries; }
  const Entry* entries() const { return m_entries; }
  // World extents; empty for space 0.
  const OdGeExtents3d& extents() const { return m_extents; }
  OdInt32 space() const { return m_space; }

private:
  RecShellArray() = default;

  OdInt32 m_numEntries = 0;
  const Entry* m_entries = nullptr;
  const OdGePoint3d* m_vertices = nullptr;
  const OdGeVector3d* m_normals = nullptr;
  const OdInt32* m_faceLists = nullptr;
  const OdUInt8* m_curveTypes = nullptr;
  OdGeExtents3d m_extents;
  OdInt32 m_space = kNone;
};

// A text style that the text records of equal styles share: most texts of a drawing are drawn
// with one of a few styles. Counted; it never changes once made.
class OdGiSharedTextStyle {
public:
  // A style equal to the given one, with one reference.
  static OdGiSharedTextStyle* create(const OdGiTextStyle& style);
  void addRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the style with its last reference.
  void release() noexcept;
  OdUInt32 numRefs() const noexcept { return m_refs.load(std::memory_order_relaxed); }
  const OdGiTextStyle& style() const noexcept { return m_style; }
  // Every field equal: names, paths and the loaded fonts themselves, doubles bit for bit.
  bool sameAs(const OdGiTextStyle& style) const;

private:
  explicit OdGiSharedTextStyle(const OdGiTextStyle& style) : m_style(style) {}
  ~OdGiSharedTextStyle() = default;

  OdGiTextStyle m_style;
  std::atomic<OdUInt32> m_refs{1};
};

// A text kept as text, to be drawn where it plays as circles and arcs are: its position and axes,
// its characters (inline behind the record's fields, zero-terminated), its shared style, and the
// box it was handed with.
class RecText : public CBaseRecord {
public:
  // One block holds the record and the characters (a negative length: up to the first zero);
  // the style gets one more reference, released with the record.
  static RecText* create(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                         const OdChar* text, OdInt32 length, bool raw, OdGiSharedTextStyle& style,
                         const OdGeExtents3d* extents);
  ~RecText() override;
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

  const OdChar* text() const { return reinterpret_cast<const OdChar*>(this + 1); }
  OdInt32 length() const { return m_length; }
  const OdGiTextStyle& style() const { return m_style.style(); }

private:
  RecText(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, OdInt32 length,
          bool raw, OdGiSharedTextStyle& style, const OdGeExtents3d* extents);

  OdGePoint3d m_position;
  OdGeVector3d m_u;
  OdGeVector3d m_v;
  OdGeExtents3d m_extents;
  OdGiSharedTextStyle& m_style;
  OdInt32 m_length;
  bool m_raw;
  bool m_hasExtents;
};

// Made empty and appended first, then filled, so that a fill that throws leaves a record without
// an image in the list (played as nothing).
class RecRasterImage : public CBaseRecord {
public:
  RecRasterImage() = default;
  ~RecRasterImage() override;

  // The image is adjusted by the "RasterProcessor" module when brightness, contrast or fade
  // differ from 50, 50, 0 and the image is not bitonal; otherwise cloned. Without that module
  // the clone keeps the three values to be played. OdError_NotThatKindOfClass when the clone or
  // the adjusted image is not an image.
  void fill(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
            const OdGiRasterImage* image, const OdGePoint2d* boundary, OdUInt32 numBoundary,
            bool transparency, double brightness, double contrast, double fade);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

  const OdGiRasterImage* image() const { return m_image.get(); }
  OdUInt32 numBoundary() const { return m_numBoundary; }
  const OdGePoint2d* boundary() const { return m_boundary; }

private:
  OdGePoint3d m_origin;
  OdGeVector3d m_u;
  OdGeVector3d m_v;
  OdGiRasterImagePtr m_image;
  OdUInt32 m_numBoundary = 0;
  OdGePoint2d* m_boundary = nullptr;
  bool m_transparency = false;
  // Played values: 50, 50, 0 once the adjustment is in the image.
  double m_brightness = 50.0;
  double m_contrast = 50.0;
  double m_fade = 0.0;
};

// Made empty, appended, then filled, as RecRasterImage.
class RecMetafile : public CBaseRecord {
public:
  RecMetafile() = default;
  // OdError_NotThatKindOfClass when the clone of the metafile is not a metafile.
  void fill(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
            const OdGiMetafile* metafile, bool dcAligned, bool allowClipping);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;

private:
  OdGePoint3d m_origin;
  OdGeVector3d m_u;
  OdGeVector3d m_v;
  OdGiMetafilePtr m_metafile;
  bool m_dcAligned = true;
  bool m_allowClipping = false;
};
