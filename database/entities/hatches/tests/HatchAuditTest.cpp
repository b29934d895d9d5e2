// The audit of hatches: boundary objects that are missing, hatches or without the hatch as
// reactor, associativity without objects, missing pattern lines and loops, and duplicated
// polyline vertices; what fix mode repairs or erases.

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/values/OdAuditInfo.h"
#include "database/entities/curves/OdDbCurves.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hatch_test;

namespace {

// Audit information that keeps the value texts of its lines.
class KeptAuditInfo : public OdAuditInfo {
public:
  using OdAuditInfo::printError;
  void printError(const OdString&, const OdString& value, const OdString& validation,
                  const OdString& action) override {
    m_lines.push_back({value, validation, action});
  }
  struct Line {
    OdString value, validation, action;
  };
  std::vector<Line> m_lines;
};

bool contains(const OdString& text, const OdChar* part) {
  return text.findSubstring(part) >= 0;
}

class HatchAudit : public ::testing::Test {
protected:
  // The line gets no hatch as reactor here. An erased line keeps its id, so a loop can still refer
  // to it.
  OdDbObjectId addLine(bool erased = false) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(m_drawing.database.get());
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    const OdDbObjectId id = m_drawing.database->addObject(line.get(), m_drawing.modelSpaceId);
    if (erased)
      line->erase();
    return id;
  }
  // A solid hatch in model space with a square polyline loop made of the vertices and the
  // boundary ids.
  OdDbObjectId addHatch(std::initializer_list<OdGePoint2d> vertices, const OdDbObjectIdArray& ids,
                        bool solid = true) {
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setDatabaseDefaults(m_drawing.database.get());
    if (solid)
      hatch->setPattern(1, OdString(u"SOLID"));
    else
      implOf(hatch)->m_patternName = OdString(u"NONE");
    // Without vertices the hatch has no loop at all. The ids must then be empty too, because they
    // are stored on loop 0.
    if (vertices.size() > 0)
      implOf(hatch)->m_loops.push_back(polylineLoop(vertices));
    const OdDbObjectId id = m_drawing.database->addObject(hatch.get(), m_drawing.modelSpaceId);
    // Releasing the pointer closes the hatch, so that impl can open it again by its id. The ids
    // are then written straight into the loop, which registers no reactor on the boundary objects.
    hatch.release();
    // The ids as a file gives them, after the new hatch closed.
    if (!ids.isEmpty())
      impl(id)->m_loops[0].sourceIds = ids;
    return id;
  }
  // Opens for read even where a test then changes a field through the pointer, so such changes go
  // straight into the data and pass by the hatch's own methods.
  static OdDbHatchImpl* impl(const OdDbObjectId& id) {
    return implOf(OdDbHatch::cast(id.openObjectOrThrow(OdDb::kForRead, true).get()));
  }
  // Audits the hatch, open for write in fix mode.
  static void audit(const OdDbObjectId& id, KeptAuditInfo& info, bool fix) {
    // The mode is set before the audit runs and must agree with the open mode below: repairs
    // change or erase the hatch, which needs it open for write.
    info.setFixMode(fix);
    EXPECT_EQ(errorOf([&] {
                id.openObjectOrThrow(fix ? OdDb::kForWrite : OdDb::kForRead)->audit(&info);
              }),
              eOk);
  }

  HatchScope m_scope;
  OdTestEntityDatabase m_drawing;
};

TEST_F(HatchAudit, BoundaryObjectsAndAssociativity) {
  const OdDbObjectId hatchId = addLine();
  // A boundary object without the hatch as reactor and an erased one.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    OdDbObjectIdArray ids;
    ids.append(addLine());
    ids.append(addLine(true));
    const OdDbObjectId id = addHatch({{0, 0}, {1, 0}, {1, 1}}, ids);
    KeptAuditInfo info;
    audit(id, info, fix);
    // One finding for each boundary object, in the order of the ids. Fix mode adds a third: with
    // both ids removed the hatch would be associative without objects, so its flag is cleared too.
    ASSERT_EQ(info.m_lines.size(), fix ? 3u : 2u);
    EXPECT_TRUE(contains(info.m_lines[0].value, u"missing Hatch as reactor"));
    EXPECT_TRUE(contains(info.m_lines[1].value, u"Associative entity"));
    EXPECT_FALSE(contains(info.m_lines[1].value, u"reactor"));
    EXPECT_EQ(info.m_lines[0].validation, OdString(u"Invalid"));
    EXPECT_EQ(info.m_lines[1].action, OdString(u"Associativity removed"));
    EXPECT_EQ(info.errorsFound(), fix ? 3 : 2);
    EXPECT_EQ(info.errorsFixed(), fix ? 3 : 0);
    // The action text is the same in both modes, but without fix mode nothing changes: the flag
    // stays set and both ids stay in the loop.
    EXPECT_EQ(impl(id)->m_associative, !fix);
    EXPECT_EQ(impl(id)->m_loops[0].sourceIds.length(), fix ? 0u : 2u);
    if (fix) {
      EXPECT_TRUE(contains(info.m_lines[2].value, u"Associative flag is true"));
      EXPECT_EQ(info.m_lines[2].action, OdString(u"Set to False"));
    }
  }
  (void)hatchId;

  // Another hatch as boundary object; a loop without ids; a hatch that is not associative.
  OdDbObjectIdArray other;
  other.append(addHatch({{0, 0}, {1, 0}, {1, 1}}, OdDbObjectIdArray()));
  KeptAuditInfo info;
  audit(addHatch({{0, 0}, {1, 0}, {1, 1}}, other), info, false);
  ASSERT_FALSE(info.m_lines.empty());
  EXPECT_TRUE(contains(info.m_lines[0].value, u"is Hatch"));

  KeptAuditInfo noIds;
  audit(addHatch({{0, 0}, {1, 0}, {1, 1}}, OdDbObjectIdArray()), noIds, false);
  ASSERT_EQ(noIds.m_lines.size(), 1u);
  EXPECT_TRUE(contains(noIds.m_lines[0].value, u"Associative flag is true"));

  // An erased boundary object counts only while the hatch is associative: with the flag cleared
  // below, even fix mode has nothing to report.
  OdDbObjectIdArray stale;
  stale.append(addLine(true));
  const OdDbObjectId plain = addHatch({{0, 0}, {1, 0}, {1, 1}}, stale);
  {
    const OdDbHatchPtr hatch = OdDbHatch::cast(plain.openObjectOrThrow(OdDb::kForWrite).get());
    implOf(hatch)->m_associative = false;
  }
  KeptAuditInfo quiet;
  audit(plain, quiet, true);
  EXPECT_TRUE(quiet.m_lines.empty());
}

TEST_F(HatchAudit, HatchesWithoutPatternOrLoopsAreErasedInFixMode) {
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    // No pattern lines: erased before its duplicated vertices are looked at.
    const OdDbObjectId pattern =
        addHatch({{0, 0}, {1, 0}, {1, 0}, {1, 1}}, OdDbObjectIdArray(), false);
    // addHatch leaves the hatch associative, as the case without ids in the test above shows.
    // Clearing the flag keeps that finding out of the single line expected here.
    impl(pattern)->m_associative = false;
    KeptAuditInfo info;
    audit(pattern, info, fix);
    ASSERT_EQ(info.m_lines.size(), 1u);
    EXPECT_EQ(info.m_lines[0].value, OdString(u"No Hatch pattern definition"));
    EXPECT_EQ(info.m_lines[0].action, OdString(u"Removed"));
    // The action reads "Removed" in both modes, but the hatch is erased only in fix mode.
    EXPECT_EQ(pattern.isErased(), fix);

    // The SOLID pattern gets this hatch past the pattern check, so the missing loops are what is
    // reported.
    const OdDbObjectId empty = addHatch({}, OdDbObjectIdArray());
    impl(empty)->m_associative = false;
    KeptAuditInfo none;
    audit(empty, none, fix);
    ASSERT_EQ(none.m_lines.size(), 1u);
    EXPECT_EQ(none.m_lines[0].value, OdString(u"No Closed Hatch Boundary Loops"));
    EXPECT_EQ(none.errorsFound(), 1);
    EXPECT_EQ(empty.isErased(), fix);
  }
}

TEST_F(HatchAudit, RunsOfEqualPolylineVerticesKeepTheirLast) {
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    // Indexes 1 to 3 form one run of equal points, which gives a single finding although two
    // vertices are surplus.
    const OdDbObjectId id = addHatch({{0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}}, OdDbObjectIdArray());
    {
      const OdDbHatchPtr hatch = OdDbHatch::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
      implOf(hatch)->m_associative = false;
      // One bulge per vertex, each different, so the bulges left over tell which vertex of the run
      // was kept.
      OdGeDoubleArray& bulges = implOf(hatch)->m_loops[0].polyline->bulges();
      for (const double bulge : {0.1, 0.2, 0.3, 0.4, 0.5})
        bulges.append(bulge);
    }
    KeptAuditInfo info;
    audit(id, info, fix);
    ASSERT_EQ(info.m_lines.size(), 1u);
    EXPECT_EQ(info.m_lines[0].value, OdString(u"Hatch has invalid boundary data"));
    EXPECT_EQ(info.m_lines[0].validation,
              OdString(u"Polyline Hatch boundary has duplicated vertices"));
    EXPECT_EQ(info.errorsFixed(), fix ? 1 : 0);
    const OdGeSegmentChain2d& chain = *impl(id)->m_loops[0].polyline;
    const OdGePoint2dArray& vertices = const_cast<OdGeSegmentChain2d&>(chain).vertices();
    const OdGeDoubleArray& bulges = const_cast<OdGeSegmentChain2d&>(chain).bulges();
    if (!fix) {
      EXPECT_EQ(vertices.length(), 5u);
      continue;
    }
    ASSERT_EQ(vertices.length(), 3u);
    EXPECT_EQ(vertices[1], OdGePoint2d(1, 0));
    EXPECT_EQ(vertices[2], OdGePoint2d(1, 1));
    ASSERT_EQ(bulges.length(), 3u);
    EXPECT_EQ(bulges[0], 0.1);
    // 0.4 belonged to index 3, the last of the run; 0.2 and 0.3 went with the two vertices dropped
    // before it. The bulges must shrink from 5 to 3 together with the vertices, or later arcs
    // would move to the wrong segments.
    EXPECT_EQ(bulges[1], 0.4);
    EXPECT_EQ(bulges[2], 0.5);
  }
}

} // namespace
