// The six constraint parameters: their subclass markers, their data read and written unchanged
// in both formats, the expression name that renames the element, and the abstract bases.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockConstraintParameter.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using ConstraintParameters = DynBlocksTest;

// Builds an instance from its class descriptor and fills it through the base class, so one helper
// serves all six kinds. The kind has to be a concrete class, since createInstance gives null for
// the abstract bases.
OdDbBlockConstraintParameterPtr filled(OdRxClass* kind) {
  const OdDbBlockConstraintParameterPtr parameter =
      OdDbBlockConstraintParameter::cast(kind->createInstance().get());
  parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0));
  parameter->setName(OdString(u"d1"));
  parameter->setExpressionDescription(OdString(u"width"));
  // The points (0,0) and (3,4) lie 5 apart and the allowed list holds 5 and 7, so the value 5
  // agrees with both the geometry and the value set.
  parameter->setExpressionValue(5);
  OdStaticRxObject<OdDbBlockParamValueSet> set;
  set.setFlags(OdDbBlockParamValueSet::kList);
  OdDbBlockParamValueArray list;
  list.append(5);
  list.append(7);
  set.setValues(list);
  parameter->setValueSet(set);
  // The cast is null for the other five kinds, which have no angle points or flag.
  if (const OdDbBlockAngularConstraintParameterPtr angular =
          OdDbBlockAngularConstraintParameter::cast(parameter.get())) {
    angular->setAnglePoints(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0));
    angular->setAngleFlag(true);
  }
  return parameter;
}

// Writes a filled parameter of each kind, checks its markers and group order, then reads it into a
// fresh object in DXF and in DWG and writes that again. Comparing the second writing with the
// first catches a group that is read but not kept, or kept but not written.
TEST_F(ConstraintParameters, EveryKindKeepsItsDataUnderItsMarkers) {
  struct Case {
    OdRxClass* kind;
    std::vector<std::string> markers; // after the two-point parameter's
    std::vector<int> data;            // the groups after the constraint subclass
  };
  // The diametric and radial kinds share this group order although they carry no linear marker.
  // The angular kind puts its two points, 1011 and 1012, between 306 and 140, and its flag, 280,
  // straight after 140.
  const std::vector<int> linear = {100, 305, 306, 140, 307, 96};
  const std::vector<int> angular = {100, 305, 306, 1011, 1012, 140, 280, 307, 96};
  const Case cases[] = {
      {OdDbBlockHorizontalConstraintParameter::classDescriptor(),
       {"AcDbBlockLinearConstraintParameter", "AcDbBlockHorizontalConstraintParameter"},
       linear},
      {OdDbBlockVerticalConstraintParameter::classDescriptor(),
       {"AcDbBlockLinearConstraintParameter", "AcDbBlockVerticalConstraintParameter"},
       linear},
      {OdDbBlockAlignedConstraintParameter::classDescriptor(),
       {"AcDbBlockLinearConstraintParameter", "AcDbBlockAlignedConstraintParameter"},
       linear},
      {OdDbBlockDiametricConstraintParameter::classDescriptor(),
       {"AcDbBlockDiametricConstraintParameter"},
       linear},
      {OdDbBlockRadialConstraintParameter::classDescriptor(),
       {"AcDbBlockRadialConstraintParameter"},
       linear},
      {OdDbBlockAngularConstraintParameter::classDescriptor(),
       {"AcDbBlockAngularConstraintParameter"},
       angular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.kind->name()));
    const OdDbBlockConstraintParameterPtr parameter = filled(c.kind);
    const OdTestDxfFilerPtr dxf = dxfOf(parameter);
    std::vector<std::string> markers = groupTexts(*dxf, 100);
    const auto constraint =
        std::find(markers.begin(), markers.end(), "AcDbBlockConstraintParameter");
    ASSERT_NE(constraint, markers.end());
    // Only the markers behind the constraint's own are compared; those of the base classes before
    // it are the same for all kinds.
    EXPECT_EQ(std::vector<std::string>(constraint + 1, markers.end()), c.markers);
    const std::vector<int> codes = ownGroupCodes(*dxf);
    // Group 305 is the first one after the subclass marker, so one step back lands on the 100 that
    // opens the data.
    const auto data = std::find(codes.begin(), codes.end(), 305) - 1;
    EXPECT_EQ(std::vector<int>(data, data + c.data.size()), c.data);
    // The first 330 must follow a subclass marker directly, with no other group between them.
    EXPECT_EQ(*(std::find(codes.begin(), codes.end(), 330) - 1), 100);

    // Read back into a fresh object of the kind, in both formats: the name renames the element.
    for (const bool asDwg : {false, true}) {
      SCOPED_TRACE(asDwg ? "DWG" : "DXF");
      // A new object starts without the name, description and list, so what is found in it
      // afterwards came from the filer.
      const OdDbBlockConstraintParameterPtr read =
          OdDbBlockConstraintParameter::cast(c.kind->createInstance().get());
      ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(parameter))
                      : read->readDxfFields(dxfOf(parameter)),
                eOk);
      // The name was given to the element through setName and comes back through name(); the next
      // test shows that group 305 carries it.
      EXPECT_EQ(narrow(read->name()), "d1");
      EXPECT_EQ(narrow(read->expressionDescription()), "width");
      EXPECT_DOUBLE_EQ(read->expressionValue(), 5);
      EXPECT_EQ(read->valueSet().values().length(), 2u);
      EXPECT_EQ(read->endPoint(), OdGePoint3d(3, 4, 0));
      // Written again, the fields are the same.
      EXPECT_EQ(ownGroupCodes(*dxfOf(read)), codes);
      // Runs for the angular kind only. Its second point and its flag show that the extra groups
      // were read in both formats.
      if (const OdDbBlockAngularConstraintParameterPtr angular =
              OdDbBlockAngularConstraintParameter::cast(read.get())) {
        EXPECT_EQ(angular->anglePoint2(), OdGePoint3d(0, 1, 0));
        EXPECT_TRUE(angular->angleFlag());
      }
    }
  }
}

// The reader has to take groups by their code and not by their place, but it insists on the
// subclass markers.
TEST_F(ConstraintParameters, AngularPointsMayComeFirstAndMarkersAreRequired) {
  const OdTestDxfFilerPtr input = dxfInput(
      {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter", u"AcDbBlock2PtParameter",
       u"AcDbBlockConstraintParameter", u"AcDbBlockAngularConstraintParameter"},
      [](OdTestDxfFiler* filer) {
        // The points are written ahead of 305, whereas the class itself writes them after 305 and
        // 306. Groups 306, 307 and 96 are left out altogether, and the read still has to succeed.
        filer->writePoint3d(1011, OdGePoint3d(2, 0, 0));
        filer->writePoint3d(1012, OdGePoint3d(0, 2, 0));
        filer->writeString(305, OdString(u"ang"));
        filer->writeDouble(140, 1.5);
        filer->writeInt8(280, 1);
      });
  const OdDbBlockAngularConstraintParameterPtr angular =
      OdDbBlockAngularConstraintParameter::createObject();
  ASSERT_EQ(angular->readDxfFields(input), eOk);
  EXPECT_EQ(angular->anglePoint1(), OdGePoint3d(2, 0, 0));
  // No call to setName was made on this object: the name comes from group 305 alone.
  EXPECT_EQ(narrow(angular->name()), "ang");
  EXPECT_DOUBLE_EQ(angular->expressionValue(), 1.5);
  EXPECT_TRUE(angular->angleFlag());

  // The horizontal kind needs its own empty subclass after the linear data.
  const OdTestDxfFilerPtr missing = dxfInput(
      {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter", u"AcDbBlock2PtParameter",
       u"AcDbBlockConstraintParameter", u"AcDbBlockLinearConstraintParameter"},
      [](OdTestDxfFiler*) {});
  // The marker list ends with the linear subclass, so the reader looks for the horizontal marker
  // and finds none. An empty subclass is still required, because its marker is the only sign of
  // it.
  EXPECT_EQ(OdDbBlockHorizontalConstraintParameter::createObject()->readDxfFields(missing),
            eBadDxfSequence);
  // The abstract bases make nothing.
  EXPECT_TRUE(OdDbBlockConstraintParameter::classDescriptor()->createInstance().isNull());
  // Both bases are registered classes without a way to make an object. Code that creates
  // parameters from a descriptor must expect null here.
  EXPECT_TRUE(OdDbBlockLinearConstraintParameter::classDescriptor()->createInstance().isNull());
}

} // namespace
} // namespace dynblocks_test
