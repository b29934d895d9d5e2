// Proxy entities in the viewer: a drawing whose walls and doors are objects of a class the engine
// lacks shows their stored graphics (PROXYSHOW 1): the middle of a line they hold is lit.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Loads a drawing, explodes each model space entity of the proxy class and keeps the midpoint of
// the longest line that comes out. It then renders the same database to a 400 x 300 bitmap and
// looks for a lit pixel where that midpoint lands. The exploded geometry thus supplies the
// expected place and the rendered picture is checked against it.
TEST(ProxyView, ProxyEntitiesShowTheirStoredGraphics) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2013/gh109_1.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  // The middle of the longest line the proxies' graphics explode into.
  OdGePoint3d middle;
  double longest = 0.0;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrNull());
    if (entity.isNull() || entity->getRxClass()->name() != OdString(u"AcDbProxyEntity"))
      continue;
    OdRxObjectPtrArray pieces;
    if (entity->explode(pieces) != eOk)
      continue;
    for (const OdRxObjectPtr& piece : pieces) {
      if (const OdDbLinePtr line = OdDbLine::cast(piece.get()); !line.isNull()) {
        const double length = line->startPoint().distanceTo(line->endPoint());
        // Starting from 0 with a strict comparison, zero-length lines are never taken and the
        // first of equally long lines wins.
        if (length > longest) {
          longest = length;
          middle = line->startPoint() + (line->endPoint() - line->startPoint()) / 2.0;
        }
      }
    }
  }
  // Stops here when no proxy gave a line, since middle would then hold no measured point.
  ASSERT_GT(longest, 0.0);

  apptest::BitmapDrawingView picture(database, 400, 300);
  ASSERT_TRUE(OdAbstractViewPE::cast(picture.view())->zoomExtents(picture.view()));
  const ExRenderedImage image = picture.render();
  // Read after zoomExtents, because the matrix must match the camera the picture was rendered
  // with.
  const OdGePoint3d device = picture.view()->worldToDeviceMatrix() * middle;
  bool lit = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = int(std::lround(device.x)) + dx;
      const int y = int(std::lround(device.y)) + dy;
      // The range test comes first so that pixel() is not asked for a place outside the bitmap.
      if (x >= 0 && y >= 0 && x < 400 && y < 300 && image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
        lit = true;
    }
  EXPECT_TRUE(lit) << device.x << ", " << device.y;
}
