/*
 * Stands between a body that draws itself and the real draw, copying part of the geometry into a
 * wire list on the way. The body asks the grabber for its geometry and traits and gets wrappers
 * owned by the grabber; these note what they need and then forward the call to the wrapped
 * objects. The traits wrapper keeps the last selection marker in the grabber, and the geometry
 * wrapper reads it back whenever it starts a wire, so the marker has to be set before the
 * primitive it belongs to. The wrapped draw and the wire list are held by reference and must
 * outlive the grabber.
 */
#pragma once
// Draw objects that look like the one they wrap and pass every call on, and the grabber built on
// them: while a body draws itself into a grabber, its polylines, circles and circular arcs are
// recorded as wires (with the selection marker and the colour in force) and still reach the
// wrapped draw. Points are recorded as they are passed, model transforms are not applied.

#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/RxObjectImpl.h"

#include <initializer_list>
#include <type_traits>

// Every operation of OdGiGeometry passed on to the wrapped geometry.
template <class T>
class OdGiWrapperGeometry : public T {
public:
  // Must be called before the first forwarded operation, because the pointer starts null and
  // wrapped() does not test it. The wrapper takes no ownership.
  void setWrapped(T* geometry) { m_pWrapped = geometry; }
  // Const, yet it hands out a non-const reference, so the const getters and the drawing calls can
  // share it.
  T& wrapped() const { return *m_pWrapped; }

  // Nothing is cached here: the answer comes from the same object that receives the pushes and
  // pops below.
  void getModelToWorldTransform(OdGeMatrix3d& transform) const override {
    wrapped().getModelToWorldTransform(transform);
  }
  void getWorldToModelTransform(OdGeMatrix3d& transform) const override {
    wrapped().getWorldToModelTransform(transform);
  }
  void pushModelTransform(const OdGeVector3d& normal) override {
    wrapped().pushModelTransform(normal);
  }
  void pushModelTransform(const OdGeMatrix3d& transform) override {
    wrapped().pushModelTransform(transform);
  }
  // No depth is counted in the wrapper, so the body that draws has to balance its own pushes and
  // pops.
  void popModelTransform() override { wrapped().popModelTransform(); }
  void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
              const OdGePoint3d& thirdPoint) override {
    wrapped().circle(firstPoint, secondPoint, thirdPoint);
  }
  // The two circle forms stay separate calls on the wrapped geometry; neither is converted into
  // the other on the way through.
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
    wrapped().circle(center, radius, normal);
  }
  void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                   OdGiArcType arcType) override {
    wrapped().circularArc(start, point, end, arcType);
  }
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle,
                   OdGiArcType arcType) override {
    wrapped().circularArc(center, radius, normal, startVector, sweepAngle, arcType);
  }
  // Passed on to nobody.
  void reservedPrimitive() override {}
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override {
    wrapped().polyline(numVertices, vertexList, normal, baseSubEntMarker);
  }
  // Only forwarded: the recording layer further down does not override polygons, so a closed
  // outline drawn this way leaves no wire.
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override {
    wrapped().polygon(numVertices, vertexList);
  }
  // Reaches the wrapped geometry as a single pline call and does not pass through polyline, so the
  // grabber records nothing for it.
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override {
    wrapped().pline(polyline, fromIndex, numSegs);
  }
  void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
            const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
            const OdGiVertexData* vertexData) override {
    wrapped().mesh(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
  }
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
             const OdGiVertexData* vertexData) override {
    wrapped().shell(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                    vertexData);
  }
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override {
    wrapped().text(position, normal, direction, text, length, raw, style);
  }
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            double height, double width, double obliquingAngle, const OdString& message) override {
    wrapped().text(position, normal, direction, height, width, obliquingAngle, message);
  }
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override {
    wrapped().xline(firstPoint, secondPoint);
  }
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override {
    wrapped().ray(basePoint, throughPoint);
  }
  // Forwarded without sampling. A curve drawn as NURBS appears in the real draw but adds nothing
  // to the wire list.
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override { wrapped().nurbs(nurbsCurve); }
  // An elliptical arc is not recorded either, even if its two radii are equal; only the circle and
  // circularArc calls count.
  void ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                OdGiArcType arcType) override {
    wrapped().ellipArc(ellipArc, endPointOverrides, arcType);
  }
  // The drawable is handed to the wrapped geometry with no reference to this wrapper, and the call
  // itself records nothing.
  void draw(const OdGiDrawable* drawable) override { wrapped().draw(drawable); }
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override {
    wrapped().pushClipBoundary(boundary, extension);
  }
  // The two-argument form of this wrapper, without an extension.
  void pushClipBoundary(OdGiClipBoundary* boundary) override {
    // A virtual call, so a subclass that overrides the two-argument form sees both kinds of push.
    // The wrapped geometry receives the two-argument call with a null extension, not its own
    // one-argument form.
    pushClipBoundary(boundary, nullptr);
  }
  void popClipBoundary() override { wrapped().popClipBoundary(); }
  void worldLine(const OdGePoint3d points[2]) override { wrapped().worldLine(points); }
  // No path is kept.
  const OdGiPathNode* currentDrawablePath() const override { return nullptr; }

private:
  // Not owned. It is null only between construction and setWrapped.
  T* m_pWrapped = nullptr;
};

// Adds the two operations that only the world geometry has. The base depends on T, so its members
// have to be reached through this->.
template <class T>
class OdGiWrapperWorldGeometry : public OdGiWrapperGeometry<T> {
public:
  void setExtents(const OdGeExtents3d& extents) override { this->wrapped().setExtents(extents); }
  void beginAttributeSegment() override { this->wrapped().beginAttributeSegment(); }
};

// Adds the eye and device coordinate operations of the viewport geometry. They are forwarded only:
// the recording layer does not override them, so what is drawn in those coordinates never mixes
// with the recorded wires.
template <class T>
class OdGiWrapperViewportGeometry : public OdGiWrapperGeometry<T> {
public:
  void polylineEye(OdUInt32 numVertices, const OdGePoint3d* vertexList) override {
    this->wrapped().polylineEye(numVertices, vertexList);
  }
  void polygonEye(OdUInt32 numVertices, const OdGePoint3d* vertexList) override {
    this->wrapped().polygonEye(numVertices, vertexList);
  }
  void polylineDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) override {
    this->wrapped().polylineDc(numVertices, vertexList);
  }
  void polygonDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) override {
    this->wrapped().polygonDc(numVertices, vertexList);
  }
  void rasterImageDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                     const OdGiRasterImage* image, const OdGePoint2d* boundary,
                     OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                     double fade) override {
    this->wrapped().rasterImageDc(origin, u, v, image, boundary, numBoundary, transparency,
                                  brightness, contrast, fade);
  }
  void metafileDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override {
    this->wrapped().metafileDc(origin, u, v, metafile, dcAligned, allowClipping);
  }
  void ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                   const OdGiSelfGdiDrawable* drawable, bool dcAligned,
                   bool allowClipping) override {
    this->wrapped().ownerDrawDc(origin, u, v, drawable, dcAligned, allowClipping);
  }
};

// Every operation of the sub-entity traits passed on.
template <class T>
class OdGiSubEntityTraitsWrapper : public T {
public:
  // The same precondition as for the geometry wrapper: set it before any trait is read or written,
  // since nothing tests for null.
  void setWrapped(T* traits) { m_pWrapped = traits; }
  T& wrapped() const { return *m_pWrapped; }

  void setColor(OdUInt16 colorIndex) override { wrapped().setColor(colorIndex); }
  void setTrueColor(const OdCmPackedColor& color) override { wrapped().setTrueColor(color); }
  void setLayer(OdDbStub* layerId) override { wrapped().setLayer(layerId); }
  void setLineType(OdDbStub* linetypeId) override { wrapped().setLineType(linetypeId); }
  // A plain pass-through at this level; the grabber's own traits class overrides it to remember
  // the marker as well.
  void setSelectionMarker(OdGsMarker marker) override { wrapped().setSelectionMarker(marker); }
  void setFillType(OdGiFillType fillType) override { wrapped().setFillType(fillType); }
  void setFillPlane(const OdGeVector3d* normal) override { wrapped().setFillPlane(normal); }
  void setLineWeight(OdDb::LineWeight lineWeight) override { wrapped().setLineWeight(lineWeight); }
  void setLineTypeScale(double scale) override { wrapped().setLineTypeScale(scale); }
  void setAuxTrait(OdUInt32 trait) override { wrapped().setAuxTrait(trait); }
  void setThickness(double thickness) override { wrapped().setThickness(thickness); }
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) override {
    wrapped().setPlotStyleName(type, plotStyleNameId);
  }
  void setMaterial(OdDbStub* materialId) override { wrapped().setMaterial(materialId); }
  void setMapper(const OdGiMapper* mapper) override { wrapped().setMapper(mapper); }
  void setVisualStyle(OdDbStub* visualStyleId) override { wrapped().setVisualStyle(visualStyleId); }
  void setTransparency(const OdCmPackedTransparency& transparency) override {
    wrapped().setTransparency(transparency);
  }
  void setDrawFlags(OdUInt32 drawFlags) override { wrapped().setDrawFlags(drawFlags); }
  void setSelectionGeom(bool selectionGeom) override { wrapped().setSelectionGeom(selectionGeom); }
  void setShadowFlags(OdUInt8 shadowFlags) override { wrapped().setShadowFlags(shadowFlags); }
  void setSectionable(bool sectionable) override { wrapped().setSectionable(sectionable); }
  void setSelectionFlags(OdUInt8 selectionFlags) override {
    wrapped().setSelectionFlags(selectionFlags);
  }
  OdUInt16 color() const override { return wrapped().color(); }
  // Reads go to the wrapped traits too, so a colour set by index or as a true colour is resolved
  // in one place. The grabber takes the colour of a new wire from there.
  OdCmPackedColor trueColor() const override { return wrapped().trueColor(); }
  OdDbStub* layer() const override { return wrapped().layer(); }
  OdDbStub* lineType() const override { return wrapped().lineType(); }
  OdGiFillType fillType() const override { return wrapped().fillType(); }
  // Not const, unlike the other getters here. Both the result and the normal come from the wrapped
  // traits.
  bool fillPlane(OdGeVector3d& normal) override { return wrapped().fillPlane(normal); }
  OdDb::LineWeight lineWeight() const override { return wrapped().lineWeight(); }
  double lineTypeScale() const override { return wrapped().lineTypeScale(); }
  double thickness() const override { return wrapped().thickness(); }
  OdDb::PlotStyleNameType plotStyleNameType() const override {
    return wrapped().plotStyleNameType();
  }
  OdDbStub* plotStyleNameId() const override { return wrapped().plotStyleNameId(); }
  OdDbStub* material() const override { return wrapped().material(); }
  const OdGiMapper* mapper() const override { return wrapped().mapper(); }
  OdDbStub* visualStyle() const override { return wrapped().visualStyle(); }
  OdCmPackedTransparency transparency() const override { return wrapped().transparency(); }
  OdUInt32 drawFlags() const override { return wrapped().drawFlags(); }
  bool selectionGeom() const override { return wrapped().selectionGeom(); }
  OdUInt8 shadowFlags() const override { return wrapped().shadowFlags(); }
  bool sectionable() const override { return wrapped().sectionable(); }
  OdUInt8 selectionFlags() const override { return wrapped().selectionFlags(); }
  void setSecondaryTrueColor(const OdCmPackedColor& color) override {
    wrapped().setSecondaryTrueColor(color);
  }
  OdCmPackedColor secondaryTrueColor() const override { return wrapped().secondaryTrueColor(); }
  // The general wrapper forwards the mode in both directions; the grabber's traits class replaces
  // both functions.
  OdUInt32 auxMode() const override { return wrapped().auxMode(); }
  void setAuxMode(OdUInt32 mode) override { wrapped().setAuxMode(mode); }

private:
  // Not owned, and null until setWrapped.
  T* m_pWrapped = nullptr;
};

// A draw (OdGiWorldDraw with OdGiWorldGeometry, or OdGiViewportDraw with OdGiViewportGeometry)
// whose polylines, circles and circular arcs are appended to a wire list as they go through.
// Lives on the stack (as an OdStaticRxObject); the wire list is the caller's.
template <class TDraw, class TGeometry>
class OdGeomGrabber : public TDraw {
public:
  // Hooks the geometry and traits wrappers onto those of the draw, so the grabber is ready for use
  // once constructed. Wires are appended after whatever the list already holds; it is not cleared.
  OdGeomGrabber(wrWireArray& wires, TDraw& draw);

  // The marker exactly as the body last set it. A wire holds the value that wrWire::storedMarkerOf
  // makes of it instead.
  OdGsMarker currentMarker() const noexcept { return m_marker; }
  // A new wire at the end of the list, with the current marker and colour.
  wrWire& newWire();

  // The questions a body asks before it draws are answered by the wrapped draw, so it chooses the
  // same regeneration type, deviation and isoline count as it would without the grabber.
  OdGiRegenType regenType() const override { return m_draw.regenType(); }
  bool regenAbort() const override { return m_draw.regenAbort(); }
  // Returns the grabber's wrapper and not the wrapped draw's traits; otherwise marker changes
  // would go unnoticed and wires would carry a stale marker.
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  bool isDragging() const override { return m_draw.isDragging(); }
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override {
    return m_draw.deviation(deviationKind, point);
  }
  OdUInt32 numberOfIsolines() const override { return m_draw.numberOfIsolines(); }
  OdGiContext* context() const override { return m_draw.context(); }
  // This and baseGeometry return the same recording object, so a body is recorded whichever of the
  // two it draws through.
  TGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& baseGeometry() const override { return m_geometry; }

protected:
  // Notes the marker on its way to the wrapped traits and shields the auxiliary mode of the
  // wrapped traits from the body.
  class Traits : public OdGiSubEntityTraitsWrapper<OdGiSubEntityTraits> {
  public:
    // Runs while the grabber is still being constructed, before its marker and wire list are
    // initialised, so it may only keep the reference.
    explicit Traits(OdGeomGrabber& owner) : m_owner(owner) {}
    void setSelectionMarker(OdGsMarker marker) override {
      // Kept for the wires to come. After markers 5 and then 8, a circle drawn between the two
      // calls belongs to 5 and one drawn afterwards to 8.
      m_owner.m_marker = marker;
      OdGiSubEntityTraitsWrapper<OdGiSubEntityTraits>::setSelectionMarker(marker);
    }
    // A fixed answer, with the setter below doing nothing: a body reads 3 whatever it tries to
    // set, and the wrapped traits never see the attempt.
    OdUInt32 auxMode() const override { return 3; }
    void setAuxMode(OdUInt32) override {}

  private:
    OdGeomGrabber& m_owner;
  };

  // Sits on top of the world or viewport wrapper and overrides just the primitives that become
  // wires. Each override records first and then calls Base by its qualified name; an unqualified
  // call would dispatch back to the override and never end.
  template <class Base>
  class Recording : public Base {
  public:
    // Like the traits constructor, it may not touch the owner yet, only remember it.
    explicit Recording(OdGeomGrabber& owner) : m_owner(owner) {}
    void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                const OdGePoint3d& thirdPoint) override {
      // The three points are stored as given, with no check that they are distinct or not in one
      // line.
      m_owner.recordPoints(wrWire::kCircle, {firstPoint, secondPoint, thirdPoint});
      Base::circle(firstPoint, secondPoint, thirdPoint);
    }
    void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
      // Converted to three points on the circle, so a wire has the same layout whichever form the
      // body used.
      m_owner.recordCircle(center, radius, normal);
      Base::circle(center, radius, normal);
    }
    void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                     OdGiArcType arcType) override {
      // Start, a point between and end, in drawing order. The arc type is forwarded but not stored
      // in the wire.
      m_owner.recordPoints(wrWire::kArc, {start, point, end});
      Base::circularArc(start, point, end, arcType);
    }
    void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                     const OdGeVector3d& startVector, double sweepAngle,
                     OdGiArcType arcType) override {
      m_owner.recordArc(center, radius, normal, startVector, sweepAngle);
      Base::circularArc(center, radius, normal, startVector, sweepAngle, arcType);
    }
    void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                  OdGsMarker baseSubEntMarker) override {
      // Written in place through the reference that newWire returns, which holds because nothing
      // else is appended before the loop ends. With no vertices the wire still stands in the list,
      // empty.
      wrWire& wire = m_owner.newWire();
      wire.m_type = wrWire::kPolyline;
      for (OdInt32 i = 0; i < numVertices; ++i)
        wire.m_points.append(vertexList[i]);
      // The normal and the base marker go to the wrapped geometry only; the wire keeps the marker
      // set through the traits.
      Base::polyline(numVertices, vertexList, normal, baseSubEntMarker);
    }

  private:
    OdGeomGrabber& m_owner;
  };

  using GeometryBase = std::conditional_t<std::is_same_v<TGeometry, OdGiWorldGeometry>,
                                          OdGiWrapperWorldGeometry<TGeometry>,
                                          OdGiWrapperViewportGeometry<TGeometry>>;

  // Appends one wire of the given type with the points in the order listed; the other two record
  // functions end here.
  void recordPoints(OdUInt8 type, std::initializer_list<OdGePoint3d> points);
  void recordCircle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal);
  void recordArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                 const OdGeVector3d& startVector, double sweepAngle);

  // A reference to the caller's draw, also used directly by the viewport grabber below.
  TDraw& m_draw;
  // Mutable because the const accessors of the draw interface have to return non-const references.
  // The base is the world wrapper when TGeometry is OdGiWorldGeometry and the viewport wrapper
  // otherwise.
  mutable OdStaticRxObject<Recording<GeometryBase>> m_geometry;
  mutable OdStaticRxObject<Traits> m_traits;
  // Wires recorded before the body sets any marker are made from 0.
  OdGsMarker m_marker = 0;
  wrWireArray& m_wires;
};

// The viewport grabber passes the viewport's own operations on too.
class OdViewportGeomGrabber : public OdGeomGrabber<OdGiViewportDraw, OdGiViewportGeometry> {
public:
  using OdGeomGrabber::OdGeomGrabber;
  // The base here is one concrete specialisation, so m_draw is found without this->.
  const OdGiViewport& viewport() const override { return m_draw.viewport(); }
  OdUInt32 viewportDrawQueryA() const override { return m_draw.viewportDrawQueryA(); }
  bool isValidId(OdDbStub* id) const override { return m_draw.isValidId(id); }
  OdDbStub* viewportObjectId() const override { return m_draw.viewportObjectId(); }
};

using OdWorldGeomGrabber = OdGeomGrabber<OdGiWorldDraw, OdGiWorldGeometry>;

// The constructor and the record functions are defined in the .cpp file and instantiated there for
// these two pairs only. Another pair of draw and geometry needs its own instantiation beside them,
// or it will not link.
extern template class OdGeomGrabber<OdGiWorldDraw, OdGiWorldGeometry>;
extern template class OdGeomGrabber<OdGiViewportDraw, OdGiViewportGeometry>;
