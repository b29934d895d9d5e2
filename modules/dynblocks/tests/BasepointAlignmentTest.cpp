// The base point parameter, the alignment parameter and the alignment grip: their data, its
// filing and the base point's transform.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockAlignmentParameter.h"
#include "modules/dynblocks/elements/OdDbBlockBasepointParameter.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using BasepointAlignment = DynBlocksTest;

OdTestDxfFilerPtr dxfInput(std::initializer_list<const OdChar*> markers,
                           const std::function<void(OdTestDxfFiler*)>& groups) {
  OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  for (const OdChar* marker : markers)
    input->writeSubclassMarker(OdString(marker));
  groups(input);
  input->rewind();
  return input;
}

TEST_F(BasepointAlignment, BasePointKeepsBothLocationsAndMovesTheUpdatedOne) {
  const OdTestDxfFilerPtr input =
      dxfInput({u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter",
                u"AcDbBlock1PtParameter", u"AcDbBlockBasepointParameter"},
               [](OdTestDxfFiler* filer) {
                 filer->writePoint3d(1012, OdGePoint3d(3, 4, 0));
                 filer->writePoint3d(1011, OdGePoint3d(1, 2, 0));
               });
  const OdDbBlockBasepointParameterPtr base = OdDbBlockBasepointParameter::createObject();
  ASSERT_EQ(base->readDxfFields(input), eOk);
  EXPECT_EQ(base->baseLocation(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(base->updatedLocation(), OdGePoint3d(3, 4, 0));

  ASSERT_EQ(base->transformBy(OdGeMatrix3d::translation(OdGeVector3d(-3, -4, 0))), eOk);
  EXPECT_EQ(base->updatedLocation(), OdGePoint3d::kOrigin);
  EXPECT_EQ(base->baseLocation(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(base->connectionValue(OdString(u"UpdatedX"))->getDouble(), -3.0);

  const std::vector<int> codes = ownGroupCodes(*dxfOf(base));
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 1011, 1012}));
  const OdDbBlockBasepointParameterPtr read = OdDbBlockBasepointParameter::createObject();
  ASSERT_EQ(read->readDwgFields(dwgOf(base)), eOk);
  EXPECT_EQ(read->baseLocation(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(read->updatedLocation(), OdGePoint3d::kOrigin);
}

TEST_F(BasepointAlignment, AlignmentParameterLooksAtOneGroup) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> groups;
    bool flag;
    int next; // the group the filer gives afterwards
  };
  const Case cases[] = {{"flag set", {{280, 1}}, true, OdTestDxfFiler::kEndOfItems},
                        {"flag clear", {{280, 0}}, false, OdTestDxfFiler::kEndOfItems},
                        {"another group first", {{70, 5}, {280, 1}}, false, 70},
                        {"nothing", {}, false, OdTestDxfFiler::kEndOfItems}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdTestDxfFilerPtr input =
        dxfInput({u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter",
                  u"AcDbBlock2PtParameter", u"AcDbBlockAlignmentParameter"},
                 [&](OdTestDxfFiler* filer) {
                   for (const auto& [code, value] : c.groups)
                     filer->writeInt16(code, OdInt16(value));
                 });
    const OdDbBlockAlignmentParameterPtr parameter = OdDbBlockAlignmentParameter::createObject();
    ASSERT_EQ(parameter->readDxfFields(input), eOk);
    EXPECT_EQ(parameter->alignmentFlag(), c.flag);
    EXPECT_EQ(input->nextItem(), c.next);
    // The flag comes back from either filing.
    const OdDbBlockAlignmentParameterPtr again = OdDbBlockAlignmentParameter::createObject();
    ASSERT_EQ(again->readDwgFields(dwgOf(parameter)), eOk);
    EXPECT_EQ(again->alignmentFlag(), c.flag);
    ASSERT_EQ(again->readDxfFields(dxfOf(parameter)), eOk);
    EXPECT_EQ(again->alignmentFlag(), c.flag);
  }
}

TEST_F(BasepointAlignment, AlignmentGripFilesItsOrientation) {
  const OdTestDxfFilerPtr input =
      dxfInput({u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockGrip", u"AcDbBlockAlignmentGrip"},
               [](OdTestDxfFiler* filer) {
                 filer->writeDouble(142, 3.0);
                 filer->writeDouble(140, 1.0);
                 filer->writeDouble(141, 2.0);
               });
  const OdDbBlockAlignmentGripPtr grip = OdDbBlockAlignmentGrip::createObject();
  ASSERT_EQ(grip->readDxfFields(input), eOk);
  EXPECT_EQ(grip->orientation(), OdGeVector3d(1, 2, 3));
  const std::vector<int> codes = ownGroupCodes(*dxfOf(grip));
  EXPECT_EQ(std::vector<int>(codes.end() - 4, codes.end()), (std::vector<int>{100, 140, 141, 142}));
  const OdTestDwgFilerPtr dwg = dwgOf(grip);
  const auto& values = dwg->values();
  ASSERT_GE(values.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(values[values.size() - 3 + i].kind, OdTestFilerValueKind::Double);
    EXPECT_EQ(values[values.size() - 3 + i].reals[0], double(i + 1));
  }
  const OdDbBlockAlignmentGripPtr read = OdDbBlockAlignmentGrip::createObject();
  ASSERT_EQ(read->readDwgFields(dwg), eOk);
  EXPECT_EQ(read->orientation(), OdGeVector3d(1, 2, 3));
}

} // namespace
} // namespace dynblocks_test
