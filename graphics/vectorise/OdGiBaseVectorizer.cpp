/*
 * Turns the draw calls of a drawable into calls of the vectoriser's virtual hooks. drawDrawable
 * hands the drawable a draw object, whose geometry forwards each primitive to the matching Proc
 * method of the owner. Nested drawables return through drawProc to drawDrawable and so share the
 * same traits, regeneration type, context and transform stack. That state lives in the vectoriser;
 * the draw and geometry helpers hold just a reference to it.
 */
#include "graphics/vectorise/OdGiBaseVectorizer.h"

#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/RxObjectImpl.h"

// The primitives of a geometry handed to the vectoriser's hooks.
template <class TGeometry>
class OdGiForwardingGeometry : public TGeometry {
public:
  // Stores the reference and nothing more. The helpers are built inside the owner's constructor,
  // when the derived class does not exist yet, so no hook may be called from here.
  explicit OdGiForwardingGeometry(OdGiBaseVectorizer& owner) : m_owner(owner) {}

  // Coordinates pass through as the drawable gave them. A hook that needs world coordinates must
  // apply modelToWorldTransform() itself, while the call is running, since a later push or pop
  // changes it.
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
    m_owner.circleProc(center, radius, normal);
  }
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle,
                   OdGiArcType arcType) override {
    m_owner.circularArcProc(center, radius, normal, startVector, sweepAngle, arcType);
  }
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override {
    m_owner.polylineProc(numVertices, vertexList, normal, baseSubEntMarker);
  }
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override {
    m_owner.plineProc(polyline, fromIndex, numSegs);
  }
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override {
    m_owner.polygonProc(numVertices, vertexList);
  }
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override {
    m_owner.rayProc(basePoint, throughPoint);
  }
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override {
    m_owner.xlineProc(firstPoint, secondPoint);
  }
  void draw(const OdGiDrawable* drawable) override { m_owner.drawProc(drawable); }
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override {
    m_owner.textProc(position, normal, direction, text, length, raw, style);
  }
  // Affects the primitives that follow, including those of nested drawables, until the matching
  // popModelTransform().
  void pushModelTransform(const OdGeMatrix3d& transform) override {
    m_owner.pushTransform(transform);
  }
  void popModelTransform() override { m_owner.popTransform(); }

protected:
  OdGiBaseVectorizer& m_owner;
};

class OdGiBaseVectorizer::Geometry : public OdGiForwardingGeometry<OdGiWorldGeometry> {
public:
  using OdGiForwardingGeometry::OdGiForwardingGeometry;
  // Extents and attribute segments have no hook in the owner, so both calls are dropped.
  void setExtents(const OdGeExtents3d&) override {}
  void startAttributesSegment() override {}
};

// Forwards to the same hooks as the world geometry, so a hook cannot tell which of the two draws a
// primitive came from.
class OdGiBaseVectorizer::ViewportGeometry : public OdGiForwardingGeometry<OdGiViewportGeometry> {
public:
  using OdGiForwardingGeometry::OdGiForwardingGeometry;
};

// The view of a viewport draw: looking down the Z axis of world coordinates.
class OdGiBaseVectorizer::Viewport : public OdGiViewport {
public:
  // Stays the identity while model transforms are pushed; those are found in the owner's
  // modelToWorldTransform().
  OdGeMatrix3d modelToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
  OdGeMatrix3d eyeToModelTransform() const override { return OdGeMatrix3d::kIdentity; }
};

class OdGiBaseVectorizer::Draw : public OdGiWorldDraw {
public:
  explicit Draw(OdGiBaseVectorizer& owner) : m_owner(owner) {}

  // The getters read the owner at the time of the call, so a context or regeneration type set
  // after construction is seen without rebuilding the draw object.
  OdGiWorldGeometry& geometry() const override { return *m_owner.m_pGeometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.subEntityTraitsImpl(); }
  OdGiRegenType regenType() const override { return m_owner.m_regenType; }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return m_owner.m_pContext; }

private:
  OdGiBaseVectorizer& m_owner;
};

class OdGiBaseVectorizer::ViewportDraw : public OdGiViewportDraw {
public:
  explicit ViewportDraw(OdGiBaseVectorizer& owner) : m_owner(owner) {}

  OdGiViewportGeometry& geometry() const override { return *m_owner.m_pViewportGeometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.subEntityTraitsImpl(); }
  OdGiRegenType regenType() const override { return m_owner.m_regenType; }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return m_owner.m_pContext; }
  const OdGiViewport& viewport() const override { return *m_owner.m_pViewport; }

private:
  OdGiBaseVectorizer& m_owner;
};

// The helpers receive *this while members are still being initialised, which works because their
// constructors keep the reference without using it. The draw is made before the geometry it
// returns, and looks it up when asked.
OdGiBaseVectorizer::OdGiBaseVectorizer()
    : m_pDraw(new OdStaticRxObject<Draw>(*this)),
      m_pGeometry(new OdStaticRxObject<Geometry>(*this)),
      m_pViewportDraw(new OdStaticRxObject<ViewportDraw>(*this)),
      m_pViewportGeometry(new OdStaticRxObject<ViewportGeometry>(*this)),
      m_pViewport(new OdStaticRxObject<Viewport>()) {}

// The members are typed as the inner classes, so each is cast back to the type that new created
// before it is deleted. References handed out by worldDraw() and worldGeometry() end here.
OdGiBaseVectorizer::~OdGiBaseVectorizer() {
  delete static_cast<OdStaticRxObject<Viewport>*>(m_pViewport);
  delete static_cast<OdStaticRxObject<ViewportGeometry>*>(m_pViewportGeometry);
  delete static_cast<OdStaticRxObject<ViewportDraw>*>(m_pViewportDraw);
  delete static_cast<OdStaticRxObject<Geometry>*>(m_pGeometry);
  delete static_cast<OdStaticRxObject<Draw>*>(m_pDraw);
}

OdGiWorldDraw& OdGiBaseVectorizer::worldDraw() {
  return *m_pDraw;
}

OdGiWorldGeometry& OdGiBaseVectorizer::worldGeometry() {
  return *m_pGeometry;
}

bool OdGiBaseVectorizer::drawDrawable(const OdGiDrawable* drawable) {
  if (!drawable)
    return false;
  // Traits come first, so that they are in place when the drawable's first primitive reaches a
  // hook.
  drawable->setAttributes(&subEntityTraitsImpl());
  if (drawable->worldDraw(m_pDraw))
    return true;
  // What the world draw leaves to the viewports (annotative scales) is drawn for one view.
  drawable->viewportDraw(m_pViewportDraw);
  // Still false although the viewport draw may have produced geometry; callers must not read it as
  // nothing drawn.
  return false;
}

// Saves the old product, then multiplies on the right, so the innermost transform acts on a point
// first. With a move by (10, 0, 0) pushed and then a scale by 2, the point (1, 0, 0) becomes (2,
// 0, 0) and then (12, 0, 0).
void OdGiBaseVectorizer::pushTransform(const OdGeMatrix3d& transform) {
  m_transforms.push_back(m_modelToWorld);
  m_modelToWorld = m_modelToWorld * transform;
}

void OdGiBaseVectorizer::popTransform() {
  // A pop without a push is ignored and leaves the current transform as it is.
  if (m_transforms.empty())
    return;
  // Restoring the saved matrix, rather than multiplying by an inverse, brings back the exact
  // earlier values and also works for a transform that has no inverse.
  m_modelToWorld = m_transforms.back();
  m_transforms.pop_back();
}

// The empty hooks let a derived class override just the primitives it handles; the others vanish
// silently.
void OdGiBaseVectorizer::circleProc(const OdGePoint3d&, double, const OdGeVector3d&) {}
void OdGiBaseVectorizer::circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&,
                                         const OdGeVector3d&, double, OdGiArcType) {}
void OdGiBaseVectorizer::polylineProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*,
                                      OdGsMarker) {}
void OdGiBaseVectorizer::polygonProc(OdInt32, const OdGePoint3d*) {}
void OdGiBaseVectorizer::plineProc(const OdGiPolyline&, OdUInt32, OdUInt32) {}
void OdGiBaseVectorizer::rayProc(const OdGePoint3d&, const OdGePoint3d&) {}
void OdGiBaseVectorizer::xlineProc(const OdGePoint3d&, const OdGePoint3d&) {}
void OdGiBaseVectorizer::textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                  const OdChar*, OdInt32, bool, const OdGiTextStyle*) {}

// The answer of the nested draw is dropped, since the geometry's draw call returns nothing.
// Override this to skip nested drawables or to treat them differently.
void OdGiBaseVectorizer::drawProc(const OdGiDrawable* drawable) {
  drawDrawable(drawable);
}
