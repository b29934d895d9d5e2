#pragma once
// OdGiBaseVectorizer: the base of vectorisers that receive drawables' geometry themselves (the
// explode drawers of the database). It offers a world draw whose geometry hands every primitive,
// in the coordinates of the current model transform, to a virtual hook, keeps the stack of
// model transforms, and draws nested drawables through itself. Traits are the derived class's.
//
// OdGiGeometrySimplifier: the deviations a vectoriser approximates curves with.

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"

#include <vector>

class OdGiPolyline;

class OdGiBaseVectorizer {
public:
  OdGiBaseVectorizer();
  virtual ~OdGiBaseVectorizer();
  OdGiBaseVectorizer(const OdGiBaseVectorizer&) = delete;
  OdGiBaseVectorizer& operator=(const OdGiBaseVectorizer&) = delete;

  OdGiWorldDraw& worldDraw();
  OdGiWorldGeometry& worldGeometry();
  // The drawing context the world draw reports (not owned; null for none).
  void setDrawContext(OdGiContext* context) { m_pContext = context; }
  OdGiContext* drawContext() const { return m_pContext; }
  void setRegenType(OdGiRegenType regenType) { m_regenType = regenType; }
  OdGiRegenType regenType() const { return m_regenType; }

  // Sets the drawable's traits, then draws it; its world draw's answer. A drawable whose world
  // draw answers false is drawn by its viewport draw for a view down the world Z axis.
  bool drawDrawable(const OdGiDrawable* drawable);
  // The product of the pushed model transforms (identity when none is pushed).
  const OdGeMatrix3d& modelToWorldTransform() const { return m_modelToWorld; }

protected:
  virtual OdGiSubEntityTraits& subEntityTraitsImpl() = 0;

  // The primitives, in model coordinates; nothing by default.
  virtual void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal);
  virtual void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d& startVector, double sweepAngle,
                               OdGiArcType arcType);
  virtual void polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                            const OdGeVector3d* normal, OdGsMarker baseSubEntMarker);
  virtual void polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList);
  virtual void plineProc(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs);
  virtual void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint);
  virtual void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint);
  virtual void textProc(const OdGePoint3d& position, const OdGeVector3d& normal,
                        const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
                        const OdGiTextStyle* style);
  // A nested drawable: drawn through this vectoriser by default.
  virtual void drawProc(const OdGiDrawable* drawable);

private:
  class Draw;
  class Geometry;
  class ViewportDraw;
  class ViewportGeometry;
  class Viewport;
  template <class TGeometry>
  friend class OdGiForwardingGeometry;

  void pushTransform(const OdGeMatrix3d& transform);
  void popTransform();

  OdGiContext* m_pContext = nullptr;
  OdGiRegenType m_regenType = kOdGiRegenForExplode;
  std::vector<OdGeMatrix3d> m_transforms;
  OdGeMatrix3d m_modelToWorld;
  Draw* m_pDraw;
  Geometry* m_pGeometry;
  ViewportDraw* m_pViewportDraw;
  ViewportGeometry* m_pViewportGeometry;
  Viewport* m_pViewport;
};

class OdGiGeometrySimplifier {
public:
  virtual ~OdGiGeometrySimplifier() = default;

  void setDeviation(const OdGeDoubleArray& deviations) { m_deviations = deviations; }
  const OdGeDoubleArray& deviation() const { return m_deviations; }

private:
  OdGeDoubleArray m_deviations;
};
