// Hatches in the viewer: a DXF drawing opened as a document shows its solid hatch filled within
// the loops its file gives, fitted to its extents, and nothing once FILLMODE is 0; a gradient of
// the corpus takes many colours inside its loop.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"
#include "display/devices/tools/tests/HatchPictureFacts.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace hp = hatch_picture;

TEST(HatchView, TheClockwiseArcsHatchIsFilledWithinItsLoopsUntilFillModeIsOff) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path =
      std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/examples_dxf/clockwise_arcs_hatch.dxf";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  apptest::BitmapDrawingView picture(database, 400, 300);
  ASSERT_TRUE(OdAbstractViewPE::cast(picture.view())->zoomExtents(picture.view()));
  const ExRenderedImage image = picture.render();
  const std::vector<hp::Polygon> loops =
      hp::toDevice(hp::dxfHatchLoops(path), picture.view()->worldToDeviceMatrix());
  const hp::Counts counts = hp::checkFill(image, loops, 0xFFFFFF, 2.0);
  EXPECT_GT(counts.inside, 10000);
  EXPECT_GT(counts.outside, 10000);
  EXPECT_EQ(counts.wrongInside, 0);
  EXPECT_EQ(counts.wrongOutside, 0);

  // Regenerated with FILLMODE 0, the drawing (one hatch) lights no pixel.
  database->setFILLMODE(0);
  EXPECT_EQ(hp::litPixels(picture.render()), 0);
}

TEST(HatchView, TheCorpusLinearGradientTakesManyColoursInsideItsLoop) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018_ascii.dxf";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  // The box of the gradients, and the loop of the linear one (a rectangle in this file).
  OdGeExtents3d box;
  OdGeExtents3d linear;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbHatchPtr hatch = OdDbHatch::cast(it->objectId().openObjectOrThrow());
    if (hatch.isNull() || !hatch->isGradient())
      continue;
    OdGeExtents3d extents;
    ASSERT_EQ(hatch->getGeomExtents(extents), eOk);
    box.addExt(extents);
    if (OdDbHatchImpl::getImpl(hatch.get())->m_gradientName == u"LINEAR")
      linear = extents;
  }
  ASSERT_TRUE(linear.isValidExtents());

  constexpr OdInt32 kWidth = 400;
  constexpr OdInt32 kHeight = 300;
  apptest::BitmapDrawingView picture(database, kWidth, kHeight);
  const double unitsPerPixel = std::max((box.maxPoint().x - box.minPoint().x) * 1.2 / kWidth,
                                        (box.maxPoint().y - box.minPoint().y) * 1.2 / kHeight);
  picture.lookAt((box.minPoint().x + box.maxPoint().x) / 2.0,
                 (box.minPoint().y + box.maxPoint().y) / 2.0, unitsPerPixel);
  const ExRenderedImage image = picture.render();
  ASSERT_EQ(image.width, OdUInt32(kWidth));

  // Pixels two pixels or more inside the loop: many colours, none of them the background.
  const double margin = 2.0 * unitsPerPixel;
  std::set<OdUInt32> colours;
  int inside = 0;
  int background = 0;
  for (OdInt32 y = 0; y < kHeight; ++y)
    for (OdInt32 x = 0; x < kWidth; ++x) {
      const OdGePoint3d world = picture.worldAt(x + 0.5, y + 0.5);
      if (world.x < linear.minPoint().x + margin || world.x > linear.maxPoint().x - margin ||
          world.y < linear.minPoint().y + margin || world.y > linear.maxPoint().y - margin)
        continue;
      ++inside;
      const OdUInt32 colour = image.pixel(OdUInt32(x), OdUInt32(y));
      colours.insert(colour);
      if (colour == 0)
        ++background;
    }
  EXPECT_GT(inside, 1000);
  EXPECT_GE(colours.size(), 10u);
  EXPECT_EQ(background, 0);
}
