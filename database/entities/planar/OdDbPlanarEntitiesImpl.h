#pragma once
// Implementations of the point, face, solid, trace, shape, tolerance, multiline and hatch
// entities.

#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/hatch/OdHatchPatternLine.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/SharedPtr.h"
#include "runtime/text/OdString.h"

#include <memory>
#include <vector>

class OdDbDatabase;
class OdDbDwgFiler;
class OdResBuf;
class OdDbDxfFiler;
class OdDbFiler;
class OdDbHatch;
class OdDbObject;
class OdDbPoint;
class OdCmColor;
class OdGeCurve2d;
class OdGeExtents2d;
class OdGeLineSeg2d;
class OdGeMatrix2d;
class OdGePlane;
class OdGeSegmentChain2d;
class OdGiCommonDraw;
class OdGiGeometry;
class OdGiWorldDraw;
struct OdGeTol;

class OdDbPointImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  static OdDbPointImpl* getImpl(const OdDbPoint* point);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }

  // The position, thickness, normal and angle of the DWG form.
  OdResult readDwgFields(OdDbDwgFiler* filer, const OdDbObjectId& objectId);
  // The marker of mode `mode` and size `size` about the position, in the plane of the normal and
  // turned by the negated x-axis angle: 64 adds a square, 32 a circle, and the rest picks a dot
  // (0), nothing (1), a plus (2), a cross (3) or a tick (4).
  void drawDisplayGeometry(OdGiGeometry& geometry, double size, OdInt32 mode) const;

  OdGePoint3d m_position;
  double m_xAxisAngle = 0.0;
};
class OdDbFaceImpl : public OdDbEntityImpl {
public:
  OdGePoint3d m_corners[4];
  OdUInt8 m_invisibleEdges = 0; // bit i: the edge from corner i is invisible
};
// The data and operations of traces and solids: four world corners, default the origin.
class OdDbTraceImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  static OdDbTraceImpl* getImpl(const OdDbEntity* traceOrSolid);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  // The planar base transform, then the corners as points; any matrix, always eOk.
  OdResult transformBy(const OdGeMatrix3d& transform) override;

  // The corner at `index`; OdError 28 outside 0 to 3.
  OdGePoint3d& pointAt(OdUInt16 index);
  const OdGePoint3d& pointAt(OdUInt16 index) const;
  // In the coordinate system of the normal, as filed: the point read last while it still gives
  // the corner exactly (the conversion there and back may round), else converted.
  OdGePoint3d ocsPointAt(OdUInt16 index) const;
  // The corners from points in the coordinate system of the normal, which are kept for writing.
  void setOcsPoints(const OdGePoint3d (&points)[4]);

  void writeDwgFields(OdDbDwgFiler* filer) const;
  void readDwgFields(OdDbDwgFiler* filer, const OdDbObjectId& objectId);
  void writeDxfFields(OdDbDxfFiler* filer) const;
  void readDxfFields(OdDbEntity* entity, OdDbDxfFiler* filer);
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const;
  void readDxfFieldsR12(OdDbEntity* entity, OdDbDxfFiler* filer);

  // Extents (regeneration type 7), or the outline as one shell: a triangle, a quadrilateral, or
  // two triangles meeting where the outline crosses itself; with a thickness, the prism over it.
  void draw(const OdDbEntity* entity, OdGiWorldDraw* worldDraw) const;

  OdGePoint3d m_points[4];
  OdGePoint3d m_filedPoints[4];
  bool m_hasFiledPoints = false;
};
// A solid is built as a trace.
OD_DB_DECLARE_LEAST_IMPL(OdDbSolidImpl, OdDbTraceImpl)
class OdDbShapeImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  static OdDbShapeImpl* getImpl(const OdDbEntity* shape);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  // The rotation, oblique, size and width after the matrix; always eOk.
  OdResult transformBy(const OdGeMatrix3d& transform) override;
  // A null style or a number 0 is an error; fix mode erases the shape.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;

  void setShapeNumber(OdUInt16 shapeNumber);
  // The cached name, looked up by number when empty.
  const OdString& name();
  // See OdDbShape::setName.
  OdResult setName(const OdString& name);
  OdGePoint3d worldPosition() const;

  OdGePoint3d m_position; // in the coordinate system of the normal
  double m_size = 1.0;
  double m_rotation = 0.0;
  double m_widthFactor = 1.0;
  double m_oblique = 0.0;
  OdUInt16 m_shapeNumber = 0;
  OdDbObjectId m_styleId;
  OdString m_name;
};
using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;
using OdDbObjectIdArray = OdArray<OdDbObjectId>;

// The data of a hatch: the plane, the pattern or gradient, the boundary loops in the hatch plane
// and the cache of its evaluation. The filing, loop and area operations live in hatches/.
class OdDbHatchImpl : public OdDbEntityImpl {
public:
  // Bits of a loop's type (DXF 92).
  enum LoopBits : OdInt32 {
    kExternalLoop = 1,
    kPolylineLoop = 2,
    kDerivedLoop = 4,           // pixelSize is filed when a loop has it
    kTextboxLoop = 8,           // made around a text, multiline text or tolerance frame
    kOutermostLoop = 16,        // subtracted from the area
    kNotClosedLoop = 32,        // left out of a solid fill and its area
    kTextIslandLoop = 128,      // with kTextboxLoop: left out of the area
    kDuplicateLoop = 256,       // repeats an earlier loop of an old file: left out of a solid fill
    kCompactPolylineLoop = 512, // a polyline loop kept as one in the compact binary form
  };

  // One boundary loop: the boundary objects it came from, its type bits and its geometry in the
  // hatch plane, a polyline (with kPolylineLoop) or edges (lines, circular and elliptic arcs,
  // splines). Copies copy the geometry.
  class Loop {
  public:
    Loop();
    Loop(const Loop& other);
    Loop(Loop&& other) noexcept;
    Loop& operator=(const Loop& other);
    Loop& operator=(Loop&& other) noexcept;
    virtual ~Loop();

    bool isPolyline() const noexcept { return (loopType & kPolylineLoop) != 0; }
    // No polyline and no edge.
    bool isEmpty() const noexcept { return !polyline && edges.empty(); }

    // Edges from the boundary objects (hatch-plane converters of OdDbHatchBoundary.h), chained
    // when `order` is set; the type becomes `loopBits` without kPolylineLoop, with kTextboxLoop
    // when the first object is text-like. Associative: the ids are kept and each object gets the
    // hatch as persistent reactor. An empty id list changes nothing. OdError 5 for a polyline
    // loop or when no object gave an edge; open errors and OdError_NotThatKindOfClass for
    // objects that cannot be opened or are no entities.
    void setFromObjects(const OdDbObjectIdArray& ids, const OdGePlane& plane, OdInt32 loopBits,
                        bool associative, const OdDbObjectId& hatchId, bool order);
    // Puts the edges in a chain, reversing those that run backwards, after checking that the
    // polyline or the edges close within 1e-6 (or 1e-6 of the loop's width plus height when
    // that exceeds 1). OdError 5 when they do not.
    void sortEdges();
    // A polyline with bulges under a matrix that is not a similarity becomes edges (unless
    // `keepPolyline`); edges then turn circular arcs into elliptic ones first.
    void transformBy(const OdGeMatrix2d& matrix, bool keepPolyline = false);
    // The binary loop form: type bits, then the polyline or the counted, coded edges. The compact
    // form adds a no-geometry flag after the type and keeps polylines only with
    // kCompactPolylineLoop. Edges of unknown codes, and edges failing with OdError 5, 144 or 147,
    // are dropped on reading; counts the data cannot hold are OdError 83.
    void dwgIn(OdDbDwgFiler* filer, bool fullForm);
    void dwgOut(OdDbDwgFiler* filer, bool fullForm) const;
    void clearGeometry();
    // The loop in the extended data of the R14 form (through a HatchXDataFiler): the type, then
    // the polyline record or the edge count with a 16-bit code before each edge. Reading leaves
    // out edges of other codes.
    void xdataOut(OdDbDwgFiler* filer) const;
    void xdataIn(OdDbDwgFiler* filer);

    OdDbObjectIdArray sourceIds;
    OdInt32 loopType = 0;
    std::unique_ptr<OdGeSegmentChain2d> polyline;
    std::vector<std::unique_ptr<OdGeCurve2d>> edges;
  };

  // The evaluated fill area of a hatch, in the hatch plane (z 0): "3, i, j, k" per triangle, one
  // visibility byte per triangle edge in face-list order (0 hides it), and a colour per vertex
  // for a gradient.
  struct FillShell {
    OD_RX_HEAP_OPERATORS()

    OdGePoint3dArray vertices;
    OdGeIntArray faceList;
    OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> edgeVisibility;
    OdArray<OdCmPackedColor, OdMemoryAllocator<OdCmPackedColor>> vertexColors;
  };

  static OdDbHatchImpl* getImpl(const OdDbHatch* hatch);

  // A new hatch has an annotation-scale context data manager.
  OdDbHatchImpl();

  // The pattern definition lines that the filing and the drawing share.
  OdHatchPattern& patternLines() { return m_patternLines; }
  const OdHatchPattern& patternLines() const { return m_patternLines; }

  bool isGradient() const noexcept { return m_hatchObjectType == 1; }
  // Forgets the evaluation (segments, fill shell, valid flag); the pixel size stays.
  void clearCache();
  // Empties the source ids of every loop.
  void clearSourceIds();
  // Chains the edges of every loop that is not marked open (kNotClosedLoop).
  void sortAllEdgeLoops();
  // The name without a ",_I" or ",_O" suffix (reported in `inner` and `outer`); `solid` for
  // "SOLID" and "_SOLID" in any letter case, which needs pattern type 1 (else OdError 5).
  static OdString parsePatternName(const OdString& name, OdInt32 patternType, bool& inner,
                                   bool& outer, bool& solid);
  // Sets the pattern: the name is parsed (a ",_I" or ",_O" suffix sets the hatch style), the cache
  // cleared; a pattern other than the stored one is stored with no lines, and a pattern that is
  // no solid fill loads its lines (loadPatternLines). OdError 303 when none are loaded (also for
  // a scale of 0); the type, name and solid flag stay stored.
  void setPattern(OdInt32 patternType, const OdString& name);
  // Fills empty pattern lines of a scale other than 0: the user-defined family (a second line at
  // 90 degrees when double), or the lines of the host's pattern manager (OdError 122 without a
  // database; a pattern not found leaves them empty); placed at the origin of the "ACAD" extended
  // data, scaled and turned by the pattern angle, oriented to the UCS of the active viewport.
  // OdError_NotThatKindOfClass for an active viewport without the viewport-data extension.
  void loadPatternLines();
  // The setters behind the entity's (see OdDbHatch::setPatternAngle); `hatch` takes the write
  // check once a value changes.
  void setPatternAngle(OdDbHatch* hatch, double angle);
  void setPatternScale(OdDbHatch* hatch, double scale);
  void setPatternSpace(OdDbHatch* hatch, double space);
  void setPatternDouble(OdDbHatch* hatch, bool isDouble);
  // The gradient shape of the gradient name (0 to 5) and its inverted flag.
  int gradientShape(bool& inverted) const;
  // Red, green and blue of the first two gradient colours (true colours and colour indices; other
  // colours leave their bytes); OdError_InvalidIndex for fewer than two colours.
  void gradientColorsRgb(OdUInt8& red1, OdUInt8& green1, OdUInt8& blue1, OdUInt8& red2,
                         OdUInt8& green2, OdUInt8& blue2) const;
  // A gradient read from a file is solid and predefined: a repair is reported to the filer's
  // audit information, else as host warning 125.
  void fixGradientFlags(const OdDbObject* hatch, OdDbFiler* filer);
  // The first 1010 point of the "ACAD" extended data in the plane, else the origin.
  OdGePoint2d patternOriginFromXData() const;
  // Loops added, or subtracted with kOutermostLoop: polylines as their chain reports, edge loops
  // by their chord and fan areas. Solid fills leave out kNotClosedLoop and kDuplicateLoop loops;
  // text islands (kTextboxLoop with kTextIslandLoop) never count. May be negative.
  void getArea(double& area) const;
  // The colour of "HATCHBACKGROUNDCOLOR" extended data (1071, then optional 1000 colour and
  // book names), else a colour of method none.
  OdCmColor backgroundColor() const;

  // --- Evaluation and display (see OdDbHatchEvaluation.cpp, OdDbHatchDisplay.cpp) ---

  // Fills the cache at m_cachedPixelSize: the loops flattened, the fill shell of a solid fill or
  // of a hatch with a background, and the pattern dashes within `limit` (the number of lines of
  // one family and of dashes in all). The cache is valid afterwards, whatever the answer: eOk,
  // 291 with no dashes when the pattern is too dense, or another code of the dash generator.
  OdResult evaluateHatch(OdUInt32 limit);
  // Colours the fill shell of a gradient per vertex and refines its triangles where the corner
  // colours would blend visibly unlike the gradient (linear gradients are not refined), within
  // a budget of 5 entries per face-list entry: true, nothing changed, when that budget exceeds
  // `limit`. A gradient of no known shape or with fewer than two colours stays one flat colour.
  bool evaluateGradient(OdUInt32 limit);
  // The boundary segments of the loops taking part, flattened at m_cachedPixelSize, the index of
  // each segment's loop among them, and their loop types. A solid fill leaves out loops that are
  // not closed (kNotClosedLoop), duplicates, text islands and the curve-with-two-lines loop, and
  // joins and closes the chains of its loops. Polyline samples move by m_offsetVector.
  void flattenLoops(OdArray<OdGeLineSeg2d>& segments, OdGeIntArray& segmentLoops,
                    OdGeIntArray& loopTypes) const;
  // Three edges: a closed curve (within the deviation) and two line segments.
  static bool isCurveWithTwoLinesLoop(const std::vector<std::unique_ptr<OdGeCurve2d>>& edges,
                                      double deviation);
  // The drawing shared by world and viewport drawing: evaluates again at a finer pixel size
  // only, then draws the fill (a shell, or the loops as polygons in the fill modes 1 and 2 of
  // the drawing context) and the dashes as two-point polylines with the selection markers
  // 1, 2, .... A fill that is required but empty draws nothing at all.
  void drawHatch(OdGiCommonDraw* draw, OdGiGeometry& geometry, const OdDbHatch* hatch,
                 bool viewport);
  // The whole hatch in place; not available yet: 3.
  OdResult transformBy(const OdGeMatrix3d& transform);
  // The box of the loops in the hatch plane: polyline vertices with their bulged arcs (the
  // closing segment unless kNotClosedLoop), arcs, elliptic arcs, line ends, spline control
  // points.
  void loopsExtents(OdGeExtents2d& extents) const;

  // --- Older releases (see OdDbHatchRoundTrip.cpp) ---

  // Up to AC1015 a gradient takes its first colour as entity colour, then a true entity colour
  // becomes its nearest index (DWG saves after R12 under SAVEROUNDTRIP); a gradient of fewer
  // than two colours is left as it is. Then the entity's step.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The entity's step, the gradient back from the round-trip xrecord "ACAD_XREC_ROUNDTRIP"
  // (erased; damaged data leaves a plain solid fill), then duplicate loops of solid fills from
  // releases before AC1018 flagged kDuplicateLoop.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Before AC1018 a gradient of two colours or more under SAVEROUNDTRIP keeps its gradient in the
  // round-trip xrecord ("Gradient1" and, for a long name, "Gradient4" binary chunks). Up to
  // AC1013 the answer is a block reference of a new anonymous block ("*U" solid, "*X" pattern)
  // holding the exploded hatch, with the hatch in its "ACAD" extended data under SAVEROUNDTRIP;
  // boundary objects of associative pattern hatches get "ASC_BOUNDS" sections and every boundary
  // object loses the hatch as reactor. Null otherwise.
  OdSmartPtr<OdDbObject> convertToOlderRelease(OdDbHatch* hatch, OdDb::DwgVersion version);
  // Every loop as line segments (arcs, ellipses, splines and polylines sampled); the total count.
  OdUInt32 loopsAsLineSegments(OdArray<OdArray<OdGeLineSeg2d>>& loops) const;
  // Sets bit kDuplicateLoop on each loop whose segments repeat those of an earlier loop (in the
  // same or reverse order, starting anywhere; 1e-10 per coordinate).
  void markDuplicateLoops();
  // Fills this new hatch from the "R14_HATCH_DATA" extended data of a block reference written for
  // an older release, then applies the reference's block transform. False, the hatch to be
  // dropped, when the data is missing or damaged.
  bool restoreFromBlockReferenceXData(OdDbHatch* hatch, const OdResBuf* xdata,
                                      const OdDbEntity* reference);

  // DWG record of the hatch after the entity's fields (filers of types 4, 7 and 8 see the loops'
  // ids only); reading repairs gradient flags and gives an associative hatch a seed point.
  void dwgOutFields(OdDbDwgFiler* filer) const;
  OdResult dwgInFields(OdDbDwgFiler* filer, const OdDbObject* hatch);
  // The groups of "AcDbHatch".
  void dxfOutFields(OdDbDxfFiler* filer) const;
  OdResult dxfInFields(OdDbDxfFiler* filer, OdDbEntity* hatch);
  // One loop from its 92 group on (the 92 group current).
  void dxfInLoop(OdDbDxfFiler* filer);
  static void dwgOutPatternLines(OdDbDwgFiler* filer, const OdHatchPattern& lines);
  static void dxfOutPatternLines(OdDbDxfFiler* filer, const OdHatchPattern& lines);

  // After the entity's audit: boundary objects that cannot be opened, are hatches or lack the
  // hatch as reactor lose their ids (then associativity ends when no id is left); a pattern hatch
  // without lines and a hatch without loops are erased; runs of equal polyline vertices keep
  // their last one. Each problem is one error, fixed in fix mode.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // A hatch style (0 normal, 1 outer, 2 ignore) or a pattern type (0 user-defined, 1
  // predefined, 2 custom) outside 0..2 is damage: `fallback` replaces it, reported (as `key` and
  // the value) to the audit information or, without one, as a warning of the host.
  static OdInt16 repairedKind(OdInt16 value, OdInt16 fallback, const OdChar* key,
                              OdAuditInfo* auditInfo, const OdDbObject* hatch);

  // A hatch of its own class has no proxy graphics.
  void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                          OdDb::DwgVersion version) const override;

  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_elevation = 0.0;
  // DXF 2: "SOLID" for solid fills.
  OdString m_patternName;
  // The boundary loops.
  std::vector<Loop> m_loops;
  // The pattern angle (DXF 52), which is also the gradient angle (DXF 460), in radians.
  double m_angle = 0.0;
  // Pattern scale, or line spacing of user-defined patterns (DXF 41).
  double m_patternScale = 1.0;
  bool m_associative = true;
  bool m_solidFill = false;
  // 0 hatch, 1 gradient.
  OdUInt8 m_hatchObjectType = 0;
  bool m_patternDouble = false;
  double m_pixelSize = 0.0;
  OdGePoint2dArray m_seedPoints;
  // 0 normal, 1 outer, 2 ignore.
  OdInt32 m_hatchStyle = 0;
  // DXF 76: 0 user-defined, 1 predefined, 2 custom.
  OdInt32 m_patternType = 0;
  // The evaluation cache.
  OdGePoint2dArray m_segmentStartPoints;
  OdGePoint2dArray m_segmentEndPoints;
  SharedOwningPtr<FillShell> m_cachedGeometry;
  double m_cachedPixelSize = 1e10;
  bool m_cacheValid = false;
  bool m_gradientOneColorMode = true;
  // DXF 461.
  double m_gradientShift = 0.0;
  double m_gradientTint = 0.0;
  OdString m_gradientName;
  OdArray<OdCmColor> m_gradientColors;
  OdGeDoubleArray m_gradientValues;
  // Moves the sample points of polyline loops when the hatch is evaluated.
  OdGeVector2d m_offsetVector;
  // In hatch-plane coordinates, after placement.
  OdHatchPattern m_patternLines;
};

// The gradient shape of a gradient name: a leading "INV" marks the inverted form and is removed;
// then 1 "SPHERICAL", 2 "HEMISPHERICAL", 3 "CURVED", 4 "LINEAR", 5 "CYLINDER", 0 any other name.
int oddbHatchGradientKind(const OdString& gradientName, bool& inverted);
// The place in [0, 1] of the point between the two ends of the gradient of the given shape over
// the box from lower to upper, in the hatch plane (1 − that for an inverted form). A box of
// no width or height gives 0. OdError 5 for a kind other than 1 to 5.
double oddbHatchGradientParameter(const OdDbHatchImpl* hatch, const OdGePoint2d& lower,
                                  const OdGePoint2d& upper, const OdGePoint2d& point, int kind,
                                  bool inverted);

// Places pattern lines read in pattern units into the hatch plane: each line's angle grows by
// `angle`, its offset (along and across the line) turns by the new line angle and scales, its
// base point goes through translation(origin) × rotation(angle) × scaling(scale), its dashes
// scale.
void oddbPlacePatternLines(OdHatchPattern& lines, const OdGePoint2d& origin, double scale,
                           double angle);
// The density limit of hatch evaluation: the MAXHATCHDENSITY of the database's host, 100000
// without a database (or host).
OdUInt32 oddbHatchDensityLimit(OdDbDatabase* database);
// Adds the start point of every segment to `extents` and answers the tolerance record of an
// evaluation: {base / 3, max(1, width + height) × base}.
void oddbHatchTolerances(OdGeTol& tolerance, double base, const OdArray<OdGeLineSeg2d>& segments,
                         OdGeExtents2d& extents);
// Appends sample points of a loop at the deviation: a polyline loop over its whole chain, an
// edge loop edge after edge.
void oddbSampleHatchLoop(const OdDbHatchImpl::Loop& loop, OdGePoint2dArray& points,
                         double deviation);
// A shell with holes from closed point loops, nested by the hatch style (0 every level, 1 outer
// loops with their holes, 2 outer loops only), its points at z 0; false when the builder fails.
bool oddbBuildPolygonFill(OdGePoint3dArray& points, const OdArray<OdGePoint2dArray>& loops,
                          OdInt16 hatchStyle, OdGeIntArray& faceList, const OdGeTol& tolerance);
// The true colour (1 − t) × first + t × second, each channel rounded half up.
void oddbInterpolateGradientColor(double t, const OdUInt8 (&first)[3], const OdUInt8 (&second)[3],
                                  OdCmPackedColor& color);
// The DWG and DXF forms of pattern lines (16-bit counts; five values and the dashes per line).
// Counts never size anything beyond the data: DWG counts are checked (OdError 83), DXF lines
// end at a group of another code.
void oddbReadPatternLinesDwg(OdDbDwgFiler* filer, OdHatchPattern& lines);
void oddbReadPatternLinesDxf(OdDbDxfFiler* filer, OdHatchPattern& lines);
