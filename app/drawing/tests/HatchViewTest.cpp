// Hatches in the viewer: a DXF drawing opened as a document shows its solid hatch filled within
// the loops its file gives, fitted to its extents, and nothing once FILLMODE is 0.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"
#include "display/devices/tools/tests/HatchPictureFacts.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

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
