// Setting a hatch's pattern angle, scale, spacing and double flag: the order of their checks,
// unchanged values without write access, the user-defined lines loaded again, the placed lines
// handed out, and the chaining of edge loops when a hatch becomes a solid fill.

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using namespace hatch_test;

namespace {

constexpr double kPi = std::numbers::pi;

class HatchPatternSetting : public ::testing::Test {
protected:
  // A user-defined pattern with lines 1 apart (no database needed).
  static OdDbHatchPtr userDefined() {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setPattern(0, OdString(u"_USER"));
    return hatch;
  }
  HatchScope m_scope;
};

TEST_F(HatchPatternSetting, SettersLoadTheUserDefinedLinesAgain) {
  const OdDbHatchPtr hatch = userDefined();
  hatch->setPatternSpace(2.0);
  hatch->setPatternDouble(true);
  EXPECT_EQ(hatch->patternScale(), 2.0);
  EXPECT_TRUE(hatch->patternDouble());
  const OdHatchPattern& lines = implOf(hatch)->m_patternLines;
  ASSERT_EQ(lines.length(), 2u);
  EXPECT_TRUE(lines[0].patternOffset.isEqualTo(OdGeVector2d(0, 2)));
  EXPECT_TRUE(lines[1].patternOffset.isEqualTo(OdGeVector2d(-2, 0)));

  hatch->setPatternAngle(kPi / 6);
  hatch->setPatternScale(3.0);
  double angle = 0, baseX = 1, baseY = 1, offsetX = 0, offsetY = 0;
  OdGeDoubleArray dashes;
  dashes.append(1.0);
  hatch->getPatternDefinitionAt(1, angle, baseX, baseY, offsetX, offsetY, dashes);
  EXPECT_NEAR(angle, kPi / 6 + kPi / 2, 1e-12);
  EXPECT_NEAR(baseX, 0.0, 1e-12);
  EXPECT_NEAR(baseY, 0.0, 1e-12);
  // The offset across the second family turns with it and has the scale's length.
  EXPECT_NEAR(offsetX, -3 * std::sin(kPi / 2 + kPi / 6), 1e-12);
  EXPECT_NEAR(offsetY, 3 * std::cos(kPi / 2 + kPi / 6), 1e-12);
  EXPECT_TRUE(dashes.isEmpty());
  EXPECT_EQ(errorOf([&] {
              hatch->getPatternDefinitionAt(2, angle, baseX, baseY, offsetX, offsetY, dashes);
            }),
            eInvalidIndex);
  EXPECT_EQ(errorOf([&] {
              hatch->getPatternDefinitionAt(-1, angle, baseX, baseY, offsetX, offsetY, dashes);
            }),
            eInvalidIndex);

  // Turning double off leaves one family; lines emptied elsewhere are loaded on demand.
  hatch->setPatternDouble(false);
  EXPECT_EQ(lines.length(), 1u);
  implOf(hatch)->m_patternLines.clear();
  hatch->getPatternDefinitionAt(0, angle, baseX, baseY, offsetX, offsetY, dashes);
  EXPECT_NEAR(angle, kPi / 6, 1e-12);
}

TEST_F(HatchPatternSetting, ChecksComeInTheirOrder) {
  const OdDbHatchPtr solid = OdDbHatch::createObject();
  solid->setPattern(1, OdString(u"SOLID"));
  const OdDbHatchPtr predefined = OdDbHatch::createObject();
  implOf(predefined)->m_patternType = 1;
  implOf(predefined)->m_solidFill = true;
  double v = 0;
  OdGeDoubleArray dashes;
  struct Row {
    const char* what;
    std::function<void()> call;
    OdResult code;
  };
  const Row rows[] = {
      {"angle of a fill", [&] { solid->setPatternAngle(1.0); }, eNotApplicable},
      {"scale of a fill", [&] { solid->setPatternScale(2.0); }, eNotApplicable},
      {"spacing of a fill", [&] { solid->setPatternSpace(2.0); }, eInvalidInput},
      {"double of a fill", [&] { solid->setPatternDouble(true); }, eInvalidInput},
      // The type is checked before the solid fill.
      {"double of a predefined fill", [&] { predefined->setPatternDouble(true); }, eInvalidInput},
      {"definition of a fill", [&] { solid->getPatternDefinitionAt(0, v, v, v, v, v, dashes); },
       eNotApplicable},
  };
  for (const Row& row : rows)
    EXPECT_EQ(errorOf(row.call), row.code) << row.what;
  // A solid fill that is user-defined reports the fill for the double flag.
  implOf(solid)->m_patternType = 0;
  EXPECT_EQ(errorOf([&] { solid->setPatternDouble(true); }), eNotApplicable);
}

TEST_F(HatchPatternSetting, UnchangedValuesNeedNoWriteAccess) {
  OdTestEntityDatabase drawing;
  OdDbObjectId id;
  {
    const OdDbHatchPtr hatch = userDefined();
    id = drawing.database->addObject(hatch.get(), drawing.modelSpaceId);
  }
  const OdDbHatchPtr hatch = OdDbHatch::cast(id.openObjectOrThrow(OdDb::kForRead).get());
  EXPECT_EQ(errorOf([&] {
              hatch->setPatternAngle(0.0);
              hatch->setPatternScale(1.0);
              hatch->setPatternSpace(1.0);
              hatch->setPatternDouble(false);
            }),
            eOk);
  for (const std::function<void()>& change : std::initializer_list<std::function<void()>>{
           [&] { hatch->setPatternAngle(1.0); }, [&] { hatch->setPatternScale(2.0); },
           [&] { hatch->setPatternSpace(2.0); }, [&] { hatch->setPatternDouble(true); }})
    EXPECT_EQ(errorOf(change), eNotOpenedForWrite);
  EXPECT_EQ(hatch->patternScale(), 1.0);
}

TEST_F(HatchPatternSetting, BecomingASolidFillChainsEdgeLoops) {
  const OdDbHatchPtr hatch = userDefined();
  OdDbHatchImpl* impl = implOf(hatch);
  // Out of order; the open loop (bit 32) is left as it is.
  for (const OdInt32 type : {1, 32}) {
    OdDbHatchImpl::Loop loop;
    loop.loopType = type;
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 0), OdGePoint2d(4, 0)));
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(4, 4), OdGePoint2d(0, 4)));
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(4, 0), OdGePoint2d(4, 4)));
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 4), OdGePoint2d(0, 0)));
    impl->m_loops.push_back(std::move(loop));
  }
  hatch->setPattern(1, OdString(u"SOLID"));
  const auto endOf = [&](std::size_t loop, std::size_t edge) {
    return static_cast<const OdGeLineSeg2d&>(*impl->m_loops[loop].edges[edge]).endPoint();
  };
  const auto startOf = [&](std::size_t loop, std::size_t edge) {
    return static_cast<const OdGeLineSeg2d&>(*impl->m_loops[loop].edges[edge]).startPoint();
  };
  for (std::size_t e = 0; e < 4; ++e)
    EXPECT_TRUE(endOf(0, e).isEqualTo(startOf(0, (e + 1) % 4)));
  EXPECT_FALSE(endOf(1, 0).isEqualTo(startOf(1, 1)));
}

} // namespace
