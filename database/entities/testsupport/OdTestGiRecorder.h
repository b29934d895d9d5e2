#pragma once
// Recording drawing objects for tests: traits that keep every value set and the order of the
// calls, and a world draw whose geometry logs its primitives. Built on the drawing interfaces,
// so entity tests can check what an entity hands to the vectoriser.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class OdGiDrawable;
class OdGiPathNode;
class OdGiPolyline;

// Sub-entity traits that record. auxMode answers what the test sets.
class OdTestSubEntityTraits : public OdGiSubEntityTraits {
public:
  OdUInt32 m_auxMode = kWantsPlotStyle | kWantsMaterial;
  // The setters in the order they were called ("layer", "trueColor", ...).
  std::vector<std::string> m_calls;

  OdDbStub* m_layer = nullptr;
  OdDbStub* m_linetype = nullptr;
  OdDbStub* m_material = nullptr;
  OdDbStub* m_plotStyleNameId = nullptr;
  OdUInt32 m_trueColor = 0;
  OdUInt32 m_transparency = 0;
  OdInt32 m_lineWeight = 0;
  OdInt32 m_plotStyleNameType = -1;
  double m_linetypeScale = 0.0;
  double m_thickness = 0.0;
  OdUInt8 m_shadowFlags = 0;
  std::optional<OdGiMapper> m_mapper; // empty: none set, or set to none
  OdGiFillType m_fillType = kOdGiFillNever;
  OdUInt32 m_drawFlags = 0;
  // The last selection marker set (-1 before any).
  OdGsMarker m_selectionMarker = -1;

  OdUInt32 auxMode() const override { return m_auxMode; }
  void setTrueColor(const OdCmPackedColor& color) override;
  void setLayer(OdDbStub* layerId) override;
  void setLineType(OdDbStub* linetypeId) override;
  void setLineWeight(OdDb::LineWeight lineWeight) override;
  void setLineTypeScale(double scale) override;
  void setThickness(double thickness) override;
  void setTransparency(const OdCmPackedTransparency& transparency) override;
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) override;
  void setMaterial(OdDbStub* materialId) override;
  void setMapper(const OdGiMapper* mapper) override;
  void setShadowFlags(OdUInt8 shadowFlags) override;
  void setFillType(OdGiFillType fillType) override;
  void setFillPlane(const OdGeVector3d* normal) override;
  void setDrawFlags(OdUInt32 drawFlags) override;
  void setSelectionMarker(OdGsMarker marker) override;
  OdUInt32 drawFlags() const override { return m_drawFlags; }
};

// A circle (sweep 2π, no start vector) or circular arc as drawn.
struct OdTestGiArc {
  OdGePoint3d center;
  double radius = 0.0;
  OdGeVector3d normal;
  OdGeVector3d startVector;
  double sweep = 0.0;
};

// A text primitive as drawn: its placement, characters and the style's size and flags.
struct OdTestGiText {
  OdGePoint3d position;
  OdGeVector3d normal;
  OdGeVector3d direction;
  OdString text;
  bool raw = false;
  double textSize = 0.0;
  double xScale = 0.0;
  bool backward = false;
  bool upsideDown = false;
};

// A shell or mesh as drawn, with the edge and face arrays that were given (empty when absent).
// A mesh keeps its rows and columns; a shell has 0 for both.
struct OdTestGiShell {
  OdInt32 rows = 0;
  OdInt32 columns = 0;
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faceList;
  std::vector<OdGsMarker> edgeMarkers;
  std::vector<OdUInt8> edgeVisibility;
  std::vector<OdUInt16> faceColors;
  std::vector<OdDbStub*> faceLayers;
  std::vector<OdGsMarker> faceMarkers;
  std::vector<OdUInt8> faceVisibility;
  std::vector<OdUInt32> faceTrueColors; // colour words
  std::vector<OdDbStub*> faceMaterials;
  std::vector<OdUInt32> faceTransparencies; // transparency words
  bool hasVertexData = false;
};

// A shape the context was asked to draw, with what the style said then.
struct OdTestGiShape {
  OdGePoint3d position;
  int number = 0;
  double textSize = 0.0;
  double xScale = 0.0;
  double obliquingAngle = 0.0;
  bool backward = false;
};

// A world draw with recording traits and geometry; its context reports a database.
class OdTestGiRecorder {
public:
  explicit OdTestGiRecorder(OdRxObject* database = nullptr);
  OdTestGiRecorder(const OdTestGiRecorder&) = delete;
  OdTestGiRecorder& operator=(const OdTestGiRecorder&) = delete;

  // setAttributes, then worldDraw; the flags and the world draw's answer are kept.
  void draw(const OdGiDrawable* drawable);

  OdGiWorldDraw& worldDraw() { return m_draw; }
  OdTestSubEntityTraits& traits() { return m_traits; }
  // The primitives drawn, as "name" or "name(count)".
  const std::vector<std::string>& primitives() const { return m_primitives; }
  // The selection marker in force at each primitive of primitives().
  const std::vector<OdGsMarker>& primitiveMarkers() const { return m_primitiveMarkers; }
  // The circles and arcs drawn, in order.
  const std::vector<OdTestGiArc>& arcs() const { return m_arcs; }
  // The text primitives drawn, in order.
  const std::vector<OdTestGiText>& texts() const { return m_texts; }
  // The NURBS curves drawn, in order.
  const std::vector<OdGeNurbCurve3d>& nurbsCurves() const { return m_nurbsCurves; }
  // The elliptical arcs drawn, in order.
  const std::vector<OdGeEllipArc3d>& ellipArcs() const { return m_ellipArcs; }
  // The points and normal of the last polyline primitive.
  const std::vector<OdGePoint3d>& lastPolyline() const { return m_lastPolyline; }
  // What the view of the last pline primitive read, and its vertex count then.
  const OdRxObjectPtr& lastPlineSource() const { return m_lastPlineSource; }
  OdUInt32 lastPlineVertexCount() const { return m_lastPlineVertexCount; }
  // The shells and meshes drawn, in order.
  const std::vector<OdTestGiShell>& shells() const { return m_shells; }
  // The base subentity marker of every polyline in polylines().
  const std::vector<OdGsMarker>& polylineMarkers() const { return m_polylineMarkers; }
  // The points of every polyline and polygon drawn outside a pushed model transform, in order.
  const std::vector<std::vector<OdGePoint3d>>& polylines() const { return m_polylines; }
  const std::vector<std::vector<OdGePoint3d>>& polygons() const { return m_polygons; }
  // The model transform in force (all pushed transforms composed) at each draw of another
  // drawable, in order.
  const std::vector<OdGeMatrix3d>& drawTransforms() const { return m_drawTransforms; }
  // The origin of every outermost model transform pushed (where a text primitive starts).
  const std::vector<OdGePoint3d>& transformOrigins() const { return m_transformOrigins; }
  // Every model transform pushed, in order.
  const std::vector<OdGeMatrix3d>& pushedTransforms() const { return m_pushedTransforms; }
  // The extents set, the base and through points of rays and xlines, and the shapes drawn
  // through the context (which then draws them as the default context does), in order.
  const std::vector<OdGeExtents3d>& extents() const { return m_extents; }
  const std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& infiniteLines() const {
    return m_infiniteLines;
  }
  const std::vector<OdTestGiShape>& shapes() const { return m_shapes; }

  OdUInt32 m_attributeFlags = 0;
  bool m_drawAnswer = false;
  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;
  bool m_dragging = false;
  // regenAbort answers true once this many calls have been made (negative: never).
  int m_abortAfter = -1;
  // What the geometry answers as the path of the drawable being drawn.
  const OdGiPathNode* m_drawablePath = nullptr;
  // When set, the geometry's draw of a drawable throws OdError 5 after logging "draw".
  bool m_throwInDraw = false;

private:
  class Context : public OdGiDefaultContext {
  public:
    Context(OdTestGiRecorder& owner, OdRxObject* database)
        : m_owner(owner), m_pDatabase(database) {}
    OdRxObject* database() const override { return m_pDatabase; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool) override {}
    using OdGiDefaultContext::drawShape;
    void drawShape(OdGiCommonDraw* draw, OdGePoint3d& endPoint, int shapeNumber,
                   const OdGiTextStyle* style) override;

  private:
    OdTestGiRecorder& m_owner;
    OdRxObject* m_pDatabase;
  };

  class Geometry : public OdGiWorldGeometry {
  public:
    explicit Geometry(OdTestGiRecorder& owner) : m_owner(owner) {}
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override;
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override;
    void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                  OdGiArcType) override;
    void polyline(OdInt32 numVertices, const OdGePoint3d*, const OdGeVector3d*,
                  OdGsMarker) override;
    void polygon(OdInt32 numVertices, const OdGePoint3d*) override;
    void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
               const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
               const OdGiVertexData* vertexData) override;
    void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
              const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
              const OdGiVertexData* vertexData) override;
    void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
    void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;
    void ray(const OdGePoint3d&, const OdGePoint3d&) override;
    void xline(const OdGePoint3d&, const OdGePoint3d&) override;
    void draw(const OdGiDrawable* drawable) override;
    void text(const OdGePoint3d& position, const OdGeVector3d& normal,
              const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
              const OdGiTextStyle* style) override;
    const OdGiPathNode* currentDrawablePath() const override { return m_owner.m_drawablePath; }
    void pushModelTransform(const OdGeMatrix3d&) override;
    void popModelTransform() override;
    // Logged as "pushClipBoundary(-1)" without an extension, else with the extension's kind.
    void pushClipBoundary(OdGiClipBoundary* boundary) override;
    void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
    void popClipBoundary() override;
    void setExtents(const OdGeExtents3d&) override;
    void beginAttributeSegment() override;

  private:
    OdTestGiRecorder& m_owner;
  };

  class Draw : public OdGiWorldDraw {
  public:
    explicit Draw(OdTestGiRecorder& owner) : m_owner(owner) {}
    OdGiWorldGeometry& geometry() const override { return m_owner.m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    OdGiRegenType regenType() const override { return m_owner.m_regenType; }
    bool regenAbort() const override {
      if (m_owner.m_abortAfter < 0)
        return false;
      return m_owner.m_abortChecks++ >= m_owner.m_abortAfter;
    }
    bool isDragging() const override { return m_owner.m_dragging; }
    OdGiContext* context() const override { return &m_owner.m_context; }

  private:
    OdTestGiRecorder& m_owner;
  };

  OdStaticRxObject<Context> m_context;
  OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  OdStaticRxObject<Geometry> m_geometry;
  OdStaticRxObject<Draw> m_draw;
  std::vector<std::string> m_primitives;
  std::vector<OdGsMarker> m_primitiveMarkers;
  void logPrimitive(std::string name);
  std::vector<OdTestGiArc> m_arcs;
  std::vector<OdTestGiText> m_texts;
  std::vector<OdGeEllipArc3d> m_ellipArcs;
  std::vector<OdGeNurbCurve3d> m_nurbsCurves;
  std::vector<OdGePoint3d> m_lastPolyline;
  std::vector<std::vector<OdGePoint3d>> m_polylines;
  std::vector<OdGsMarker> m_polylineMarkers;
  std::vector<OdTestGiShell> m_shells;
  mutable int m_abortChecks = 0;
  std::vector<std::vector<OdGePoint3d>> m_polygons;
  std::vector<OdGePoint3d> m_transformOrigins;
  std::vector<OdGeMatrix3d> m_transformStack;
  std::vector<OdGeMatrix3d> m_drawTransforms;
  std::vector<OdGeMatrix3d> m_pushedTransforms;
  std::vector<OdGeExtents3d> m_extents;
  std::vector<std::pair<OdGePoint3d, OdGePoint3d>> m_infiniteLines;
  std::vector<OdTestGiShape> m_shapes;
  int m_transformDepth = 0;
  OdRxObjectPtr m_lastPlineSource;
  OdUInt32 m_lastPlineVertexCount = 0;
};
