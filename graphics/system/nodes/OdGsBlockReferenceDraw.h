#pragma once
// What stands between a block reference's own drawing and the vectorizer while the reference is
// regenerated: GsDrawable forwards a drawable's queries; BlockReferenceDrawable runs the node's
// drawBlockReference as its world draw; WorldDrawBlockRef sorts what arrives into the reference's
// own recording, its block contents and its attribute nodes; GsDrawableNested wraps each nested
// drawable so that the block is drawn into the contents and attributes are recognised.

#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/update/OdGsRegenDrawers.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

class OdGsBlockReferenceNode;
class OdGsUpdateContext;
class OdGsBaseVectorizer;

// Forwards every drawable query to the wrapped drawable; counting does nothing (made on the
// stack).
class GsDrawable : public OdGiDrawable {
public:
  explicit GsDrawable(const OdGiDrawable* wrapped) : m_pWrapped(wrapped) {}

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
  DrawableType drawableType() const override { return m_pWrapped->drawableType(); }
  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override;
  bool worldDraw(OdGiWorldDraw* worldDraw) const override;
  void viewportDraw(OdGiViewportDraw* viewportDraw) const override;
  bool isPersistent() const override { return m_pWrapped->isPersistent(); }
  OdDbStub* id() const override { return m_pWrapped->id(); }
  void setGsNode(OdGsCache*) override {}
  OdGsCache* gsNode() const override { return m_pWrapped->gsNode(); }
  OdUInt32 viewportDrawFlags(OdGiViewportDraw* viewportDraw) const override {
    return m_pWrapped->viewportDrawFlags(viewportDraw);
  }
  OdResult getGeomExtents(OdGeExtents3d& extents) const override {
    return m_pWrapped->getGeomExtents(extents);
  }
  OdUInt32 regenFlags() const override { return m_pWrapped->regenFlags(); }
  const OdGiDrawable* wrapped() const noexcept { return m_pWrapped; }

protected:
  const OdGiDrawable* m_pWrapped;
};

class BlockReferenceDrawable : public GsDrawable {
public:
  BlockReferenceDrawable(const OdGiDrawable* drawable, OdGsBlockReferenceNode& node,
                         OdGsUpdateContext& context)
      : GsDrawable(drawable), m_node(node), m_context(context) {}
  bool worldDraw(OdGiWorldDraw* worldDraw) const override;
  bool drawn() const noexcept { return m_drawn; }

private:
  OdGsBlockReferenceNode& m_node;
  OdGsUpdateContext& m_context;
  mutable bool m_drawn = false;
};

class WorldDrawBlockRef : public OdGsVectorizerWorldDraw<OdGiWorldDraw_> {
public:
  enum Phase : OdUInt32 {
    kBlockContents = 0x1,
    kOwnGeometryOpen = 0x2,
    kAttributePhase = 0x4,
    kAbort = 0x8,
  };

  WorldDrawBlockRef(OdGsUpdateContext& context, OdGsBlockReferenceNode& node,
                    const OdGiDrawable* drawable);
  ~WorldDrawBlockRef() override;

  // True also once the drawing was told to stop (phase 0x8).
  bool regenAbort() const override;

  void pushModelTransform(const OdGeVector3d& normal) override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle,
                   OdGiArcType arcType) override;
  void polyline(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d* normal,
                OdGsMarker marker) override;
  void polygon(OdInt32 count, const OdGePoint3d* points) override;
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
             const OdGiVertexData* vertexData) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  void xline(const OdGePoint3d& first, const OdGePoint3d& second) override;
  void ray(const OdGePoint3d& base, const OdGePoint3d& through) override;
  void nurbs(const OdGeNurbCurve3d& curve) override;
  void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                OdGiArcType arcType) override;
  void worldLine(const OdGePoint3d points[2]) override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void popClipBoundary() override;
  void setExtents(const OdGeExtents3d& extents) override;
  void beginAttributeSegment() override { beginAttributes(); }
  void draw(const OdGiDrawable* drawable) override;

  // What the reference draws in its viewport draw goes to its own recording.
  void viewportDrawOwn(const OdGiDrawable* drawable);
  // In a multithreaded pass the attributes are updated under a state of their own.
  virtual void beginAttributes();
  virtual void finish();
  void endAttributeState();
  bool beginOwnGeometry();
  void endOwnGeometry();

  OdUInt32 phase() const noexcept { return m_phase; }
  void setPhase(OdUInt32 mask, bool on) noexcept {
    m_phase = on ? (m_phase | mask) : (m_phase & ~mask);
  }
  OdInt32 nestedCount() const noexcept { return m_nNested; }
  OdGsBlockReferenceNode& node() const noexcept { return m_node; }
  OdGsUpdateContext& updateContext() const noexcept { return m_context; }

protected:
  void drawAttribute(const OdGiDrawable* attribute);
  // Attributes drawn next go to the list at the head, from its first node on.
  void startAttributeList(OdGsEntityNode*& head);

  OdGsUpdateContext& m_context;
  OdGsBlockReferenceNode& m_node;
  const OdGiDrawable* m_pDrawable;
  OdUInt32 m_phase = 0;
  OdGsEntityNode::MetafilePtr m_own;
  OdInt32 m_nNested = 0;
  OdInt32 m_nClips = 0; // boundaries pushed through this draw and not popped yet
  OdGsEntityNode** m_pAttributeHead = nullptr; // the list being drawn; none before attributes
  OdGsEntityNode* m_pAttributeCursor = nullptr;
  OdGsEntityNode* m_pAttributePrevious = nullptr;
  OdInt32 m_attributeIndex = 1;
  OdGsUpdateState* m_pAttributeState = nullptr; // counted
};

class GsDrawableNested : public GsDrawable {
public:
  GsDrawableNested(const OdGiDrawable* drawable, WorldDrawBlockRef& owner, OdInt32 index)
      : GsDrawable(drawable), m_owner(owner), m_index(index) {}
  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override;
  bool worldDraw(OdGiWorldDraw* worldDraw) const override;
  void viewportDraw(OdGiViewportDraw* viewportDraw) const override;
  bool isAttribute() const noexcept { return m_attribute != 0; }

private:
  WorldDrawBlockRef& m_owner;
  OdInt32 m_index;
  mutable OdUInt8 m_attribute = 0;
};

class OdGsMInsertBlockNode;

// Draws the first cell of a multiple insert and measures the grid from the transforms the insert
// pushes; later cells are drawn only while each cell gets contents of its own (a clip in force).
class WorldDrawMInsert : public WorldDrawBlockRef {
public:
  WorldDrawMInsert(OdGsUpdateContext& context, OdGsMInsertBlockNode& node,
                   const OdGiDrawable* drawable);

  void pushModelTransform(const OdGeVector3d& vector) override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void draw(const OdGiDrawable* drawable) override;
  void beginAttributes() override;
  void finish() override;

private:
  void storeGrid();

  OdGsMInsertBlockNode& m_mInsert;
  double m_columnDistance = 0.0;
  double m_rowDistance = 0.0;
  OdInt32 m_columnCount = 0;
  bool m_perCell = false;
  bool m_countingColumns = false;
  OdGeMatrix3d m_firstCell;
  const void* m_pFirstNested = nullptr;
  const void* m_pFirstAttribute = nullptr;
  OdInt32 m_cell = 0; // the cell whose attributes are drawn
};
