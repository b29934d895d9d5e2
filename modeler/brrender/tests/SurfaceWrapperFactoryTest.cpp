/*
 * Checks which wrapper wrSurfaceFactory picks for a model face. The first test builds one model
 * with a face of each basic surface kind and looks at the wrapper's class, its surface type and
 * its initial state. The second swaps the surface stored in single box faces, so that the factory
 * meets external surfaces, a face without a surface and a face handle without an implementation.
 */
#include "modeler/brrender/wrSurface.h"
#include "modeler/brrender/wrSurfaceFactory.h"

#include "modeler/acis/definitions/ABSurface_ExternalImpl.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "geometry/surfaces/OdGeExternalBoundedSurface.h"
#include "geometry/surfaces/OdGeExternalSurface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

OdBrFace faceOf(brtest::Face* face) {
  OdBrFace handle;
  handle.setImplementation(face);
  return handle;
}

// The parameter type makes the conversion pass through OdIGeExtSurface, so the void pointer holds
// the address of that base. Converting a pointer to the derived adapter directly could give
// another address, which would be wrong to cast back to the interface.
void* definitionOf(OdIGeExtSurface& adapter) {
  return &adapter;
}

TEST(SurfaceWrapperFactory, EachKindGetsItsWrapper) {
  brtest::Model model;
  model.addBox();                                          // faces 0-5: planes
  model.addCylinder(OdGePoint3d(5.0, 0.0, 0.0), 1.0, 2.0); // 6, 7 planes, 8 cylinder
  model.addSphere(OdGePoint3d(9.0, 0.0, 0.0), 1.0);        // 9
  model.addCone(OdGePoint3d(12.0, 0.0, 0.0), 1.0, 2.0);    // 10 plane, 11 cone
  model.addTorus(OdGePoint3d(20.0, 0.0, 0.0), 3.0, 1.0);   // 12
  model.addNurbsPatch(1.0);                                // 13
  // The face number is an index into m_faces and follows the order of the add calls above. A shape
  // inserted earlier moves all later indices, for example a second box before the cylinder would
  // move its side from 8 to 14.
  struct Case {
    std::size_t face;
    OdInt32 kind;
    bool (*is)(const wrSurface*);
  };
  const Case cases[] = {
      {0, kPlane, [](const wrSurface* s) { return dynamic_cast<const wrPlane*>(s) != nullptr; }},
      {8, kCylinder,
       [](const wrSurface* s) { return dynamic_cast<const wrCylinder*>(s) != nullptr; }},
      {9, kSphere, [](const wrSurface* s) { return dynamic_cast<const wrSphere*>(s) != nullptr; }},
      {11, kCone, [](const wrSurface* s) { return dynamic_cast<const wrCone*>(s) != nullptr; }},
      {12, kTorus, [](const wrSurface* s) { return dynamic_cast<const wrTorus*>(s) != nullptr; }},
      {13, kNurbSurface,
       [](const wrSurface* s) {
         // The second cast keeps the generic wrapper from passing as the NURBS one.
         return dynamic_cast<const wrNurbSurface*>(s) && !dynamic_cast<const wrUnkSurface*>(s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
    const std::unique_ptr<wrSurface> wrapper(wrSurfaceFactory(faceOf(model.m_faces[c.face])));
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(c.is(wrapper.get()));
    EXPECT_EQ(wrapper->surface().type(), c.kind);
    // A fresh wrapper: no mode, no record, not reversed.
    EXPECT_FALSE(wrapper->isolineMode());
    EXPECT_FALSE(wrapper->m_reversed);
    EXPECT_EQ(wrapper->m_pRenderParams, nullptr);
  }
}

TEST(SurfaceWrapperFactory, ExternalSurfacesAndFacesWithoutSurface) {
  brtest::Model model;
  model.addBox();
  model.addNurbsPatch(1.0);

  // A bounded external surface over a plane is replaced by the plane.
  const OdGePlane plane(OdGePoint3d(0.0, 0.0, 3.0), OdGeVector3d(0.0, 0.0, 1.0));
  // One adapter over the plane z = 3 serves both external surfaces below, so the different
  // wrappers come from the outer surface class and not from the geometry.
  ACIS::ABSurface_ExternalImpl adapter(plane, true);
  model.m_faces[0]->m_surface.reset(
      new OdGeExternalBoundedSurface(definitionOf(adapter), kExternalModelerSurface, true));
  std::unique_ptr<wrSurface> wrapper(wrSurfaceFactory(faceOf(model.m_faces[0])));
  ASSERT_TRUE(wrapper);
  EXPECT_NE(dynamic_cast<wrPlane*>(wrapper.get()), nullptr);
  // Parameters (0, 0) must give (0, 0, 3), the point the plane was built on, which ties the
  // wrapped surface to the adapter's plane.
  EXPECT_TRUE(wrapper->surface().evalPoint(OdGePoint2d(0.0, 0.0)).isEqualTo(plane.pointOnPlane()));

  // A plain external surface goes to the generic wrapper, which keeps it and a NURBS form.
  model.m_faces[1]->m_surface.reset(
      new OdGeExternalSurface(definitionOf(adapter), kExternalModelerSurface, true));
  wrapper.reset(wrSurfaceFactory(faceOf(model.m_faces[1])));
  const auto* unknown = dynamic_cast<wrUnkSurface*>(wrapper.get());
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->surface().type(), kExternalSurface);

  // No surface in the model, or an uninitialised face: none.
  model.m_faces[2]->m_surface.reset();
  EXPECT_EQ(wrSurfaceFactory(faceOf(model.m_faces[2])), nullptr);
  EXPECT_EQ(wrSurfaceFactory(OdBrFace()), nullptr);
}

} // namespace
