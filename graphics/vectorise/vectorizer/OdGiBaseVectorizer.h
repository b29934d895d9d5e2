#pragma once
// OdGiBaseVectorizer: the object every drawable draws itself into. It is at once the world draw
// and viewport draw a drawable is given, their geometry, the sub-entity traits the drawable sets
// its look through, and the draw context of the conveyor behind it, which reads the effective
// traits (ByLayer and ByBlock resolved, layer states applied) before each primitive.
//
// Primitives enter the conveyor in model coordinates (the current output, normally modelOutput),
// in eye coordinates (eyeOutput) or in device coordinates (the DC entry point); the model-to-view
// stage and the DC transform bring them to output coordinates, and finalOutput collects them. A
// derived class attaches its geometry by giving output() a destination; until then everything
// ends in odgiEmptyGeometry.
//
// Counting is left to the concrete class (OdStaticRxObject or OdRxObjectImpl). A vectoriser
// belongs to one thread.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/conveyor/OdGiDeviation.h"
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/traits/OdGiLayerTraitsTaker.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "graphics/vectorise/traits/OdGiTraitsCache.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

class OdGiVisualStyle;
#include "graphics/vectorise/xform/OdGiXform.h"

class OdGiBaseVectorizer : public OdGiWorldDrawImpl,
                           public OdGiViewportDraw_,
                           public OdGiConveyorContext,
                           public OdGiDeviation {
public:
  // Bits of vectorizerFlags.
  enum VectorizerFlags : OdUInt32 {
    kNoViewportDraw = 0x1,      // doDraw does not call viewportDraw
    kDrawInvisible = 0x2,       // invisible drawables and clip boundaries are drawn
    kDrawLayerOff = 0x4,        // what lies on layers that are off is drawn
    kDrawHidden = 0x8,          // what frozen or hidden layers hold is drawn
    kInsideDimension = 0x10,    // a drawable nested in a dimension-like parent (0x85) is drawn
    kCompoundVisibility = 0x20, // a 0x85 drawable on an off layer is not entered for that alone
    kAutoSelectionMarkers = 0x40,
  };
  // Bits of traitsChangedFlags, one per trait.
  enum TraitsChanged : OdUInt32 {
    kColorChanged = 0x1,
    kLayerChanged = 0x2,
    kLineTypeChanged = 0x4,
    kFillTypeChanged = 0x8,
    kLineWeightChanged = 0x10,
    kLineTypeScaleChanged = 0x20,
    kThicknessChanged = 0x40,
    kPlotStyleChanged = 0x80,
    kMaterialChanged = 0x100,
    kMapperChanged = 0x200,
    kVisualStyleChanged = 0x400,
    kTransparencyChanged = 0x800,
    kDrawFlagsChanged = 0x1000,
    kSelectionGeomChanged = 0x2000,
    kShadowFlagsChanged = 0x4000,
    kSectionableChanged = 0x8000,
    kSelectionFlagsChanged = 0x10000,
    kAllTraitsChanged = 0x7FFFF,
  };
  // Kinds of material (classifyMaterial), as a material's setAttributes reports them.
  enum MaterialKind : OdUInt32 {
    kOrdinaryMaterial = 0,
    kByBlockMaterial = 0x8000,
    kByLayerMaterial = 0x10000,
  };

  ~OdGiBaseVectorizer() override;
  OdGiBaseVectorizer(const OdGiBaseVectorizer&) = delete;
  OdGiBaseVectorizer& operator=(const OdGiBaseVectorizer&) = delete;

  // The vectoriser through each of its interfaces, and nothing else.
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;

  OdGiWorldDraw& worldDraw() { return *this; }
  OdGiViewportDraw& viewportDraw() { return *this; }
  OdGiWorldGeometry& worldGeometry() { return *this; }
  OdGiViewportGeometry& viewportGeometry() { return *this; }
  OdGiConveyorContext& conveyorContext() { return *this; }

  // --- Draws -----------------------------------------------------------------------------------
  OdGiRegenType regenType() const override;
  bool regenAbort() const override;
  OdGiSubEntityTraits& subEntityTraits() const override;
  OdGiGeometry& baseGeometry() const override;
  bool isDragging() const override;
  // 0 for every kind and point (also the answer of the OdGiDeviation interface).
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;
  OdUInt32 numberOfIsolines() const override;
  OdGiContext* context() const override { return m_pDrawContext; }
  // OdError 4: the base vectoriser has no viewport.
  const OdGiViewport& viewport() const override;
  OdUInt32 viewportDrawQueryA() const override { return 0; }
  bool isValidId(OdDbStub*) const override { return false; }
  OdDbStub* viewportObjectId() const override { return nullptr; }

  // --- The vectoriser's own operations ----------------------------------------------------------
  // Null installs odgiDummyContext.
  virtual void setContext(OdGiContext* context);
  // Opens the layer (or other drawable) of the id through the context and loads its traits into
  // the layer traits taker; the id of what was opened, or null (the taker then has defaults).
  virtual OdDbStub* openDrawable(OdDbStub* id);
  virtual const OdGiLayerTraitsData& effectiveLayerTraits() const;
  // Whether the view shows the layer; true in the base vectoriser.
  virtual bool layerVisible(OdDbStub* layerId) const;
  virtual void setTraitsChangedFlags(OdUInt32 mask, bool set);
  virtual void setAllTraitsChanged();
  // The traits ByBlock values resolve against (null: none); the record must outlive its use.
  const OdGiSubEntityTraitsValues* byBlockTraits() const { return m_pByBlockTraits; }
  void setByBlockTraits(const OdGiSubEntityTraitsValues* traits) {
    m_pByBlockTraits = traits;
    setAllTraitsChanged();
  }
  // Resolves the record's ByBlock values against the source (null at top level) and its ByLayer
  // values against its layer, in place.
  virtual void affectTraits(const OdGiSubEntityTraitsValues* source,
                            OdGiSubEntityTraitsValues& traits);
  // Resolves a compound's own traits into the ByBlock values of its contents: affectTraits, and
  // where a derived class resolves more (the linetype), that too.
  virtual void affectByBlockTraits(const OdGiSubEntityTraitsValues* source,
                                   OdGiSubEntityTraitsValues& traits) {
    affectTraits(source, traits);
  }
  virtual double vectorizerHookA();
  // Called with 0 whenever the selection marker changes.
  virtual void vectorizerHookB(OdUInt32 value);
  // Where a derived class attaches its geometry.
  virtual OdGiConveyorOutput& output();
  // Around every pass: begin resets the traits and per-pass state, end empties the caches.
  virtual void beginVectorization();
  virtual void endVectorization();
  virtual void setVisualStyleHook(OdDbStub* visualStyleId);
  // The view's visual style object, handed over by the view's properties.
  virtual void setVisualStyleHook(const OdGiVisualStyle& visualStyle);
  virtual bool vectorizerQueryB(OdUInt32 value);
  // Default traits (or the four per-drawable ones) and the drawable's setAttributes answer.
  virtual OdUInt32 resetTraitsForDrawable(const OdGiDrawable* drawable);
  // worldDraw, and viewportDraw when that answers false (unless kNoViewportDraw); worldDraw's
  // answer.
  virtual bool doDraw(OdUInt32 drawableFlags, const OdGiDrawable* drawable);

  // Whether a drawable with these attribute flags is to be drawn under the effective traits.
  bool isDrawableVisible(OdUInt32 drawableFlags);
  OdGsMarker selectionMarker() const { return m_selectionMarker; }
  void setDrawContextFlags(OdUInt32 mask, bool set);
  OdUInt32 vectorizerFlags() const { return m_vectorizerFlags; }
  void setVectorizerFlags(OdUInt32 flags) { m_vectorizerFlags = flags; }
  OdUInt32 traitsChangedFlags() const { return m_traitsChangedFlags; }
  // The traits as the current drawable set them.
  const OdGiSubEntityTraitsValues& entityTraitsData() const { return m_entityTraitsData; }
  // The DC transform, then the model-to-view stage.
  void setEyeToOutputTransform(const OdGeMatrix3d& transform);
  const OdGeMatrix3d& eyeToOutputTransform() const;
  bool hasClipBoundaries() const;
  OdGiModelToViewProc& modelToViewProc() const { return *m_pModelToViewProc; }
  // Sets the layer states of the record (flags 0x1 off, 0x2 hidden) from its layer.
  void resolveLayer(OdGiSubEntityTraitsValues& traits);
  // Learns whether the material is the ByBlock, the ByLayer or an ordinary one.
  void classifyMaterial(OdDbStub* materialId);
  OdUInt32 materialKind() const { return m_materialKind; }
  // The material traits of the current effective material, fetched through the cache.
  const OdGiMaterialTraitsData& currentMaterialTraits();
  void setCurrentMaterialTraits(OdDbStub* materialId, const OdGiMaterialTraitsData& data,
                                bool force);

  // --- Sub-entity traits: setters mark a change bit only on a real change ----------------------
  void setColor(OdUInt16 colorIndex) override;
  void setTrueColor(const OdCmPackedColor& color) override;
  void setLayer(OdDbStub* layerId) override;
  void setLineType(OdDbStub* linetypeId) override;
  // Ignored while automatic markers are on.
  void setSelectionMarker(OdGsMarker marker) override;
  void setFillType(OdGiFillType fillType) override;
  void setFillPlane(const OdGeVector3d* normal) override;
  void setLineWeight(OdDb::LineWeight lineWeight) override;
  void setLineTypeScale(double scale) override;
  void setAuxTrait(OdUInt32 trait) override;
  void setThickness(double thickness) override;
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) override;
  void setMaterial(OdDbStub* materialId) override;
  void setMapper(const OdGiMapper* mapper) override;
  void setVisualStyle(OdDbStub* visualStyleId) override;
  void setTransparency(const OdCmPackedTransparency& transparency) override;
  // Stored whenever it differs; marked only when bits other than 0x10000 and 0x80000 differ.
  void setDrawFlags(OdUInt32 drawFlags) override;
  void setSelectionGeom(bool selectionGeom) override;
  void setShadowFlags(OdUInt8 shadowFlags) override;
  void setSectionable(bool sectionable) override;
  void setSelectionFlags(OdUInt8 selectionFlags) override;
  OdUInt16 color() const override;
  void setSecondaryTrueColor(const OdCmPackedColor& color) override;
  OdCmPackedColor secondaryTrueColor() const override;
  OdUInt32 auxMode() const override;
  void setAuxMode(OdUInt32 mode) override;

  // --- Conveyor context -------------------------------------------------------------------------
  OdGiContext* giContext() const override { return m_pDrawContext; }
  const OdGiSubEntityTraitsValues& effectiveTraits() const override;
  const OdGiSubEntityTraitsValues& setEffectiveTraits(const OdGiSubEntityTraitsValues& traits,
                                                      const OdGeVector3d* fillNormal) override;
  bool effectivelyVisible() const override;
  const OdGiDrawableDesc* currentDrawableDesc() const override { return m_pCurrentDrawableDesc; }
  const OdGiDrawable* currentDrawable() const override;
  const OdGiViewport* giViewport() const override { return nullptr; }
  const OdGsView* gsView() const override { return nullptr; }
  // The record the setters of this vectoriser's traits fill; null when subEntityTraits() is
  // another object.
  const OdGiSubEntityTraitsValues* traitsAsSet() const override;
  void onTraitsModified() override;
  const OdGiPathNode* currentDrawablePath() const override;
  const OdGiDeviation& worldDeviation() const override { return *this; }
  const OdGiDeviation& modelDeviation() const override;
  const OdGiDeviation& eyeDeviation() const override;
  OdUInt32 drawContextFlags() const override { return m_drawContextFlags; }

  // --- Geometry ---------------------------------------------------------------------------------
  void getModelToWorldTransform(OdGeMatrix3d& transform) const override;
  void getWorldToModelTransform(OdGeMatrix3d& transform) const override;
  void pushModelTransform(const OdGeVector3d& normal) override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;
  void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
              const OdGePoint3d& thirdPoint) override;
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
  void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                   OdGiArcType arcType) override;
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle,
                   OdGiArcType arcType) override;
  void reservedPrimitive() override {}
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
            const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
            const OdGiVertexData* vertexData) override;
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
             const OdGiVertexData* vertexData) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            double height, double width, double obliquingAngle, const OdString& message) override;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;
  void ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                OdGiArcType arcType) override;
  // Draws a nested drawable with its own descriptor, traits and selection marker.
  void draw(const OdGiDrawable* drawable) override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void popClipBoundary() override;
  void worldLine(const OdGePoint3d points[2]) override;
  void setExtents(const OdGeExtents3d& extents) override;
  // Automatic selection markers from here on: each nested drawable gets the next marker.
  void beginAttributeSegment() override;
  void polylineEye(OdUInt32 numVertices, const OdGePoint3d* vertexList) override;
  void polygonEye(OdUInt32 numVertices, const OdGePoint3d* vertexList) override;
  void polylineDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) override;
  void polygonDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) override;
  void rasterImageDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                     const OdGiRasterImage* image, const OdGePoint2d* boundary,
                     OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                     double fade) override;
  void metafileDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void ownerDrawDc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                   const OdGiSelfGdiDrawable*, bool, bool) override {}

protected:
  // Creates the model-to-view stage and the DC transform through their classes (OdError 254
  // while they are not registered, 63 for an object of another class) and links the conveyor.
  OdGiBaseVectorizer();

  // The steps every primitive takes: visible, not aborted, onTraitsModified.
  bool beginPrimitive();
  // The extrusion of the thickness along the normal, or along the normal of the plane through
  // the three points; null for a thickness within 1e-10.
  const OdGeVector3d* extrusionByNormal(const OdGeVector3d& normal);
  const OdGeVector3d* extrusionByPoints(const OdGePoint3d& first, const OdGePoint3d& second,
                                        const OdGePoint3d& third);
  void drawClipBoundary(const OdGiClipBoundary* boundary,
                        const OdGiAbstractClipBoundary* extension);
  void drawClosedBoundary(OdGePoint3dArray& points, const OdGeMatrix3d& toModel);
  // The geometry of the connector the model-space primitives go to.
  OdGiConveyorGeometry& currentGeometry() const { return m_pCurrentOutput->destGeometry(); }
  // Puts a stage (a linetyper) between the model-space entry and the model-to-view stage; null
  // takes it out again.
  void setModelStage(OdGiConveyorNode* stage);
  // What feeds the model-to-view stage: the model stage's output, or the model-space entry.
  OdGiConveyorOutput& modelStageOutput();
  const OdGiSubEntityTraitsValues& recomputedEffectiveTraits();

  using MaterialCache = OdGiTraitsCache<OdGiMaterialTraitsData, OdGiMaterialTraitsTaker, 0x18000u>;

  OdGiSubEntityTraitsValues m_effectiveTraitsData;
  OdDbStub* m_pLastLayerId = nullptr;
  OdGiLayerTraitsTaker m_layerTraitsTaker;
  OdDbStub* m_pLastClassifiedMaterial = nullptr;
  OdDbStub* m_pByLayerMaterial = nullptr;
  OdDbStub* m_pByBlockMaterial = nullptr;
  OdUInt32 m_materialKind = kOrdinaryMaterial;
  MaterialCache m_materialTraitsCache{MaterialCache::kCacheByFlags};
  OdDbStub* m_pCurrentMaterialId = nullptr;
  OdDbStub* m_pEffectiveLayerId = nullptr;
  OdGsMarker m_selectionMarker = -1;
  OdGsMarker m_prevSelectionMarker = -1;
  OdCmPackedColor m_secondaryColor{0xC3000007u};
  OdGiConveyorEntryPoint m_dcEntryPoint;
  OdGiTextStyle m_textStyle;
  OdGeVector3d m_extrusion;
  OdGiXformPtr m_pDcXform;
  bool m_resetTraitsPending = true;
  OdRxObjectPtr m_pAuxiliary;
  OdUInt32 m_traitsChangedFlags = kAllTraitsChanged;
  OdGiConveyorConnector m_eyeOutput;
  OdGiConveyorConnector m_modelOutput;
  OdGiConveyorConnector* m_pCurrentOutput = &m_modelOutput;
  OdGiModelToViewProcPtr m_pModelToViewProc;
  OdGiConveyorNode* m_pModelStage = nullptr;
  OdGiConveyorConnector m_finalOutput;
  OdGiDrawableDesc* m_pCurrentDrawableDesc = nullptr;
  OdUInt32 m_lastDrawableFlags = 0;
  OdUInt32 m_vectorizerFlags = kNoViewportDraw;
  OdUInt32 m_drawContextFlags = 0;
  const OdGiSubEntityTraitsValues* m_pByBlockTraits = nullptr;
};

// Sets the marker through the context's traits and, when asked, tells the context the traits
// changed (nodes that split primitives into marked pieces).
void odgiSetSelectionMarker(OdGiConveyorContext& drawContext, OdGsMarker marker, bool notify);

// The direction and up vectors of text: u along the direction (height × width long), v across
// it in the plane of the normal (height long), slanted by the obliquing angle when it lies
// within 85 degrees of upright, mirrored when backward or upside down. A height or width within
// 1e-10 counts as 1.
void odgiTextVectors(const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
                     double width, double obliquingAngle, bool backward, bool upsideDown,
                     OdGeVector3d& u, OdGeVector3d& v);
