// Underlays in the viewer: the PDF references of a corpus drawing, whose files are not there, are
// drawn as their three-line placeholders where the references place them, and nothing else is.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/underlays/OdDbUnderlayReference.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Maps the box of each placeholder through its reference and the camera into pixels, renders the
// drawing, then sorts the lit pixels into those inside a box and those outside. Light must appear
// in every box and nowhere else.
TEST(UnderlayView, PlaceholdersLightPixelsOnlyWhereTheirReferencesPlaceThem) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Underlay.dxf";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  // Without an item a reference has no frame of its own: its three lines (height 0.2, at most
  // 28 characters, descenders) lie within (0, -0.1)-(6, 1) of the underlay's coordinates.
  std::vector<OdGeMatrix3d> placements;
  OdGeExtents2d world;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbUnderlayReferencePtr reference =
        OdDbUnderlayReference::cast(it->objectId().openObjectOrNull());
    // Skips entities of other kinds as well as ids that could not be opened, since both leave the
    // pointer null.
    if (reference.isNull())
      continue;
    placements.push_back(reference->transform());
    for (const OdGePoint3d& corner : {OdGePoint3d(0, -0.1, 0), OdGePoint3d(6, 1, 0)}) {
      const OdGePoint3d placed = reference->transform() * corner;
      world.addPoint(OdGePoint2d(placed.x, placed.y));
    }
  }
  // Stops here on any other count. The camera below relies on extents that have received points.
  ASSERT_EQ(placements.size(), 3u);

  // The camera on the placeholders with a margin.
  const OdInt32 width = 400, height = 300;
  const OdGeVector2d size = world.maxPoint() - world.minPoint();
  // The larger ratio wins, so both directions fit within 80 % of the picture. A world box of 32 ×
  // 12 gives max(32 / 320, 12 / 240) = 0.1 units per pixel and fills 320 × 120 pixels.
  const double unitsPerPixel = std::max(size.x / (width * 0.8), size.y / (height * 0.8));
  apptest::BitmapDrawingView picture(database, width, height);
  picture.lookAt((world.minPoint().x + world.maxPoint().x) / 2.0,
                 (world.minPoint().y + world.maxPoint().y) / 2.0, unitsPerPixel);
  // Read after lookAt, because the matrix depends on the camera set there.
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();
  std::vector<OdGeExtents2d> frames;
  for (const OdGeMatrix3d& placement : placements) {
    OdGeExtents2d box;
    // All four corners are mapped, since under a rotation any of them can become an extreme of the
    // upright device box.
    for (const OdGePoint2d& point :
         {OdGePoint2d(0, -0.1), OdGePoint2d(6, -0.1), OdGePoint2d(6, 1), OdGePoint2d(0, 1)}) {
      const OdGePoint3d device = toDevice * (placement * OdGePoint3d(point.x, point.y, 0.0));
      box.addPoint(OdGePoint2d(device.x, device.y));
    }
    frames.push_back(box);
  }

  const ExRenderedImage image = picture.render();
  std::vector<int> litInside(frames.size(), 0);
  int litOutside = 0;
  const double tolerance = 2.0;
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) == 0)
        continue;
      // Tests the pixel's centre: pixel (10, 20) is judged at (10.5, 20.5).
      const OdGePoint2d at(double(x) + 0.5, double(y) + 0.5);
      bool inside = false;
      for (std::size_t i = 0; i < frames.size(); ++i) {
        const OdGeExtents2d& box = frames[i];
        const bool here =
            at.x >= box.minPoint().x - tolerance && at.x <= box.maxPoint().x + tolerance &&
            at.y >= box.minPoint().y - tolerance && at.y <= box.maxPoint().y + tolerance;
        // The bool adds 0 or 1. The loop does not stop at the first hit, so a pixel in two
        // overlapping boxes counts for both, while it counts as outside only if no box holds it.
        litInside[i] += here;
        inside |= here;
      }
      litOutside += !inside;
    }
  // Checked box by box, because a single total would hide a placeholder that drew nothing.
  for (std::size_t i = 0; i < frames.size(); ++i)
    EXPECT_GT(litInside[i], 0) << "placeholder " << i;
  EXPECT_EQ(litOutside, 0);
}
