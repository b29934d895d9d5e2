// Linetypes of a real drawing laid by the linetyper: the records open through the drawing
// context bound to the database and hand over their dashes, shapes and texts.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "graphics/vectorise/linetype/OdGiLinetyper.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include <cmath>

namespace {

using namespace dwg_test;

// Sets up a short pipeline: lines enter at m_source, the linetyper breaks them up by the current
// linetype, and m_dest records the calls that come out. Linetype records are opened through
// m_context, so it needs the database before a linetype is set.
class DwgCorpusLinetype : public ::testing::Test {
protected:
  void SetUp() override {
    EXPECT_EQ(errorCodeOf([&] {
                m_database =
                    m_scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1018.dwg"));
              }),
              eOk);
    // Fatal, because the steps after it use the database. TearDown still runs when it fails.
    ASSERT_FALSE(m_database.isNull());
    m_context.setDatabase(m_database.get());
    m_drawContext.m_pContext = &m_context;
    m_linetyper = OdGiLinetyper::createObject();
    m_linetyper->setDrawContext(&m_drawContext);
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_linetyper->setDeviation(deviations);
    m_linetyper->output().setDestGeometry(m_dest);
    m_linetyper->input().addSourceNode(m_source);
  }
  void TearDown() override {
    // The linetyper is null if SetUp stopped early. Otherwise the source is unlinked while both
    // ends of the link still exist.
    if (!m_linetyper.isNull())
      m_linetyper->input().removeSourceNode(m_source);
  }

  // Gives null when the table is not there, which the tests assert on before they set the
  // linetype.
  OdDbStub* linetype(const char16_t* name) {
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(m_database->getLinetypeTableId().openObjectOrNull());
    if (table.isNull())
      return nullptr;
    return table->getAt(OdString(name)).stub();
  }
  // The line starts at the origin and runs along x, so the x of a recorded point is its distance
  // along the line.
  void line(double length) {
    const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(length, 0, 0)};
    m_source.destGeometry().polylineProc(2, points, &OdGeVector3d::kZAxis, nullptr, -1);
  }

  // Declared first and so destroyed last, after the database its host has read.
  CorpusScope m_scope;
  OdDbDatabasePtr m_database;
  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdTestConveyorContext m_drawContext;
  OdTestConveyorRecorder m_dest;
  OdGiConveyorEntryPoint m_source;
  OdGiLinetyperPtr m_linetyper;
};

TEST_F(DwgCorpusLinetype, IsoDashesFallWhereThePatternPutsThem) {
  OdDbStub* id = linetype(u"ACAD_ISO02W100");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(m_linetyper->setLinetype(id, 1.0, 0.0), 0u);
  line(100.0);
  const auto dashes = m_dest.callsNamed("polylineProc");
  // Dashes of 12 and gaps of 3 are fitted so that the line begins and ends with a dash. Six gaps
  // take 18 of the 100 units and five full dashes take 60; the 22 left over are shared by the two
  // end dashes, 11 each.
  const double expected[7][2] = {{0, 11},  {14, 26}, {29, 41}, {44, 56},
                                 {59, 71}, {74, 86}, {89, 100}};
  ASSERT_EQ(dashes.size(), 7u) << m_dest.describe();
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(dashes[i].points.front().x, expected[i][0], 1e-9) << i;
    EXPECT_NEAR(dashes[i].points.back().x, expected[i][1], 1e-9) << i;
  }
}

TEST_F(DwgCorpusLinetype, GasLineCarriesItsText) {
  OdDbStub* id = linetype(u"GAS_LINE");
  ASSERT_NE(id, nullptr);
  m_linetyper->setLinetype(id, 1.0, 0.0);
  line(10.0);
  const auto texts = m_dest.callsNamed("textProc");
  ASSERT_EQ(texts.size(), 10u) << m_dest.describe();
  // The first text sits 0.6 along the line and 0.05 below it.
  EXPECT_TRUE(texts[0].points[0].isEqualTo(OdGePoint3d(0.6, -0.05, 0), OdGeTol(1e-9)));
  for (const auto& text : texts)
    EXPECT_EQ(text.text, u"GAS");
}

TEST_F(DwgCorpusLinetype, TracksCarryTheirShapes) {
  OdDbStub* id = linetype(u"TRACKS");
  ASSERT_NE(id, nullptr);
  m_linetyper->setLinetype(id, 1.0, 0.0);
  line(3.0);
  const auto shapes = m_dest.callsNamed("shapeProc");
  ASSERT_EQ(shapes.size(), 10u) << m_dest.describe();
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(shapes[k].shapeNumber, 130);
    // The shapes come every 0.3 units, so a line of 3 holds ten of them, from 0.075 to 2.775.
    EXPECT_NEAR(shapes[k].points[0].x, 0.075 + 0.3 * k, 1e-9) << k;
  }
}

TEST_F(DwgCorpusLinetype, ContinuousPassesStraightThrough) {
  OdDbStub* id = linetype(u"Continuous");
  ASSERT_NE(id, nullptr);
  // Only the one bit is tested, since the returned flags may have others set.
  EXPECT_NE(m_linetyper->setLinetype(id, 1.0, 0.0) & OdGiLinetyper::kContinuous, 0u);
  // With a continuous linetype the linetyper steps out of the path: the source then feeds the
  // recorder directly, with no copying in between.
  EXPECT_EQ(&m_source.destGeometry(), &m_dest);
}

} // namespace
