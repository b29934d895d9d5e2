#pragma once
// A geometry that drops every primitive: the base of draws that only listen for nested drawables
// or for traits. The transforms and nested draws are left to the class that derives. The world
// form also drops the drawable's extents and attribute segments.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

template <class Base>
class OdGiDummyGeometryPrimitives : public Base {
public:
  void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
  void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType) override {}
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, OdGsMarker) override {}
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
};

template <class Base>
class OdGiDummyGeometry : public OdGiDummyGeometryPrimitives<Base> {};

template <>
class OdGiDummyGeometry<OdGiWorldDraw_> : public OdGiDummyGeometryPrimitives<OdGiWorldDraw_> {
public:
  void setExtents(const OdGeExtents3d&) override {}
  void beginAttributeSegment() override {}
};
