// Dimensions in the viewer: a drawing opened as a document shows each dimension's stored block
// where the block's placement puts it; the radial dimension of a stored drawing, given a new leader
// length, is drawn from its rebuilt block: its text stands at the new place and is gone from the
// old one.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The world extents of the first MText of the dimension's block.
OdGeExtents3d textBox(const OdDbObjectId& id) {
  // The box stays invalid when the block holds no MText, so callers test isValidExtents before
  // using it.
  const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow());
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow());
  OdGeExtents3d box;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (const OdDbMTextPtr text = OdDbMText::cast(it->entity().get()); !text.isNull()) {
      text->getGeomExtents(box);
      break;
    }
  // The text's extents are in block coordinates. An empty box has no corners to move, so it is
  // returned as it is.
  if (box.isValidExtents())
    box.transformBy(dimension->blockTransform());
  return box;
}

// The pixel rectangle of a world box: x0, y0, x1, y1 (inclusive).
struct PixelBox {
  int x0, y0, x1, y1;
};
// The low edges round up and the high edges round down, which keeps the rectangle inside the box:
// 10.2 to 14.8 becomes 11 to 14. Transforming two opposite corners is enough because the camera
// keeps world y upright. A box thinner than a pixel can give x0 greater than x1, and loops over it
// then do nothing.
PixelBox toPixels(OdGsView* view, const OdGeExtents3d& box) {
  const OdGeMatrix3d m = view->worldToDeviceMatrix();
  const OdGePoint3d a = m * box.minPoint();
  const OdGePoint3d b = m * box.maxPoint();
  return {int(std::ceil(std::min(a.x, b.x))), int(std::ceil(std::min(a.y, b.y))),
          int(std::floor(std::max(a.x, b.x))), int(std::floor(std::max(a.y, b.y)))};
}

// The picture's background is 0, so a nonzero pixel is ink. Points off the picture count as dark,
// and the sign tests come before the casts to unsigned.
bool lit(const ExRenderedImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height) &&
         image.pixel(OdUInt32(x), OdUInt32(y)) != 0;
}

} // namespace

// Pictures the dimension before and after the change with the camera left in place, so the pixel
// boxes of the old and the new text can be compared directly.
TEST(DimensionView, RadialWithANewLeaderLengthShowsItsRebuiltText) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  OdDbObjectId id;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  // Stops at the first radial dimension; the id stays null when there is none.
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done() && id.isNull(); it->step())
    if (!OdDbRadialDimension::cast(it->entity().get()).isNull())
      id = it->objectId();
  ASSERT_FALSE(id.isNull());

  OdDbRadialDimensionPtr dimension = OdDbRadialDimension::cast(id.openObjectOrThrow());
  const OdGePoint3d centre = dimension->centre();
  const double radius = centre.distanceTo(dimension->curvePoint());
  // Lets go of the read pointer, so this function no longer holds the dimension when it is opened
  // for writing below.
  dimension.release();
  const OdGeExtents3d oldBox = textBox(id);
  ASSERT_TRUE(oldBox.isValidExtents());

  // About four radii across the picture, centred on the circle.
  apptest::BitmapDrawingView picture(database, 400, 300);
  // With a radius of 50 this is one unit per pixel, so the picture reaches 200 units to the left
  // and right of the centre.
  picture.lookAt(centre.x, centre.y, 8.0 * radius / 400.0);
  const ExRenderedImage before = picture.render();
  const PixelBox oldPixels = toPixels(picture.view(), oldBox);

  dimension = OdDbRadialDimension::cast(id.openObjectOrThrow(OdDb::kForWrite));
  dimension->setLeaderExtent(radius);
  dimension->useDefaultTextPosition();
  dimension.release(); // the close rebuilds
  // The length set above does not stay on the dimension: once the close has rebuilt the block it
  // reads back as zero.
  EXPECT_EQ(OdDbRadialDimension::cast(id.openObjectOrThrow())->leaderExtent(), 0.0);

  // Looks up the dimension's block afresh, so the box is that of the rebuilt text.
  const OdGeExtents3d newBox = textBox(id);
  ASSERT_TRUE(newBox.isValidExtents());
  const ExRenderedImage after = picture.render();
  const PixelBox newPixels = toPixels(picture.view(), newBox);
  int inNew = 0;
  for (int y = newPixels.y0; y <= newPixels.y1; ++y)
    for (int x = newPixels.x0; x <= newPixels.x1; ++x)
      inNew += lit(after, x, y) ? 1 : 0;
  EXPECT_GT(inNew, 0) << "the text is drawn at its new place";

  // The old text's ink is gone: its centre is dark unless other geometry covers it, and some
  // pixel of the old box that was lit is dark now.
  const int cx = (oldPixels.x0 + oldPixels.x1) / 2;
  const int cy = (oldPixels.y0 + oldPixels.y1) / 2;
  // Counts pixels lit before and dark after. One is enough, since the new geometry may cross part
  // of the old box.
  int cleared = 0;
  for (int y = oldPixels.y0; y <= oldPixels.y1; ++y)
    for (int x = oldPixels.x0; x <= oldPixels.x1; ++x)
      cleared += lit(before, x, y) && !lit(after, x, y) ? 1 : 0;
  EXPECT_GT(cleared, 0) << "the old text is no longer drawn";
  // A dark centre needs no further check; a lit one is accepted only if it was lit in the first
  // picture too.
  if (lit(after, cx, cy))
    EXPECT_TRUE(lit(before, cx, cy)) << "the old centre lit only by other geometry";
}

// Takes the expected points from the dimension blocks themselves and looks each one up in a
// picture of the whole drawing.
TEST(DimensionView, TheMidpointOfEveryLineOfEveryDimensionBlockIsDrawn) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  std::vector<OdGePoint3d> middles;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    // Entities of other kinds, and ids that do not open, give a null pointer and are skipped.
    const OdDbDimensionPtr dimension = OdDbDimension::cast(it->objectId().openObjectOrNull());
    if (dimension.isNull())
      continue;
    const OdGeMatrix3d placement = dimension->blockTransform();
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrNull().get());
    // A dimension without a block fails the test here instead of being passed over.
    ASSERT_FALSE(block.isNull());
    for (OdDbObjectIteratorPtr piece = block->newIterator(); !piece->done(); piece->step())
      if (const OdDbLinePtr line = OdDbLine::cast(piece->objectId().openObjectOrNull().get())) {
        const OdGePoint3d start = line->startPoint();
        // The midpoint is found in block coordinates and then placed: a line from (2, 0) to (6, 0)
        // gives (4, 0), which the placement moves into the world.
        middles.push_back((start + (line->endPoint() - start) / 2.0).transformBy(placement));
      }
  }
  // Keeps the test from passing on an empty or nearly empty list.
  ASSERT_GE(middles.size(), 6u);

  constexpr OdInt32 kWidth = 800;
  constexpr OdInt32 kHeight = 600;
  apptest::BitmapDrawingView picture(database, kWidth, kHeight);
  // This moves the camera without lookAt, so the picture's worldAt would still answer for the old
  // one. The mapping below is therefore read from the view, after the zoom.
  ASSERT_TRUE(OdAbstractViewPE::cast(picture.view())->zoomExtents(picture.view()));
  const ExRenderedImage image = picture.render();
  // The pixel reads below are bounded by kWidth and kHeight, not by the image's own size, so the
  // width is matched first.
  ASSERT_EQ(image.width, OdUInt32(kWidth));
  const OdGeMatrix3d worldToDevice = picture.view()->worldToDeviceMatrix();
  for (const OdGePoint3d& middle : middles) {
    const OdGePoint3d device = worldToDevice * middle;
    bool lit = false;
    // Thin lines may land a pixel off after rounding, so a 3 by 3 block is searched: (100.4, 57.6)
    // rounds to (100, 58) and covers 99 to 101 by 57 to 59.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = int(std::lround(device.x)) + dx;
        const int y = int(std::lround(device.y)) + dy;
        // The range tests come before the pixel read, and once a lit pixel is found no more are
        // read.
        lit = lit || (x >= 0 && y >= 0 && x < kWidth && y < kHeight &&
                      image.pixel(OdUInt32(x), OdUInt32(y)) != 0);
      }
    EXPECT_TRUE(lit) << middle.x << ", " << middle.y;
  }
}

namespace {

// The world points of a dimension's block that must be drawn: the midpoint of each LINE and the
// middle of each ARC's sweep.
std::vector<OdGePoint3d> lineAndArcMiddles(const OdDbObjectId& id) {
  // Pieces other than lines and arcs add no point, so the result's size is the number of lines and
  // arcs in the block.
  std::vector<OdGePoint3d> points;
  const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow());
  const OdGeMatrix3d placement = dimension->blockTransform();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr piece = block->newIterator(); !piece->done(); piece->step()) {
    const OdDbObjectPtr entity = piece->objectId().openObjectOrNull();
    if (const OdDbLinePtr line = OdDbLine::cast(entity.get()); !line.isNull()) {
      const OdGePoint3d start = line->startPoint();
      points.push_back((start + (line->endPoint() - start) / 2.0).transformBy(placement));
    } else if (const OdDbArcPtr arc = OdDbArc::cast(entity.get()); !arc.isNull()) {
      double sweep = arc->endAngle() - arc->startAngle();
      // An arc may run through angle zero. From 350 to 10 degrees the difference is -340, and a
      // full turn makes it 20, so the middle is at 360, on the arc; without the turn it would be
      // at 180, on the far side.
      if (sweep <= 0.0)
        sweep += 2.0 * M_PI;
      const double middle = arc->startAngle() + sweep / 2.0;
      // Measures the angle from the x axis in the block's xy plane, which fits arcs whose normal
      // is the z axis.
      OdGePoint3d point =
          arc->center() + OdGeVector3d(std::cos(middle), std::sin(middle), 0.0) * arc->radius();
      points.push_back(point.transformBy(placement));
    }
  }
  return points;
}

// Allows one pixel of rounding error each way; neighbours off the picture count as dark.
bool litNear(const ExRenderedImage& image, const OdGeMatrix3d& worldToDevice,
             const OdGePoint3d& world) {
  const OdGePoint3d device = worldToDevice * world;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (lit(image, int(std::lround(device.x)) + dx, int(std::lround(device.y)) + dy))
        return true;
  return false;
}

} // namespace

// A dimension stored without its block (no group 2) is drawn from the block rebuilt when it is
// first drawn: its extension lines and its dimension line show.
TEST(DimensionView, ADimensionStoredWithoutABlockIsDrawnFromItsRebuiltBlock) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) +
                           "/qcad/src/3rdparty/dxflib/examples/writedimension/dimension.dxf";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  apptest::BitmapDrawingView picture(database, 400, 300);
  ASSERT_TRUE(OdAbstractViewPE::cast(picture.view())->zoomExtents(picture.view()));
  const ExRenderedImage image = picture.render();
  const OdGeMatrix3d worldToDevice = picture.view()->worldToDeviceMatrix();
  // The first two points lie at x = 10 and x = 30, one for each extension line; the third is at x
  // = 20, halfway between them.
  EXPECT_TRUE(litNear(image, worldToDevice, OdGePoint3d(10, 30, 0))) << "extension line 1";
  EXPECT_TRUE(litNear(image, worldToDevice, OdGePoint3d(30, 30, 0))) << "extension line 2";
  EXPECT_TRUE(litNear(image, worldToDevice, OdGePoint3d(20, 50, 0)))
      << "the dimension line or its text";

  // The dimension now has a block of its own.
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  // Read after the render, because drawing the dimension is what gives it a block. The count also
  // proves that the check in the loop ran.
  int dimensions = 0;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    if (const OdDbDimensionPtr dimension = OdDbDimension::cast(it->entity().get())) {
      ++dimensions;
      EXPECT_TRUE(dimension->dimBlockId().isValid());
    }
  EXPECT_EQ(dimensions, 1);
}

// Checks both pictures against the same points, taken from the stored block.
TEST(DimensionView, TheArcLengthDimensionIsDrawnBeforeAndAfterARebuild) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/example_2000.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);
  OdDbObjectId id;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done() && id.isNull(); it->step())
    if (!OdDbArcDimension::cast(it->objectId().openObjectOrNull().get()).isNull())
      id = it->objectId();
  ASSERT_FALSE(id.isNull());

  constexpr OdInt32 kWidth = 800;
  constexpr OdInt32 kHeight = 600;
  apptest::BitmapDrawingView picture(database, kWidth, kHeight);
  ASSERT_TRUE(OdAbstractViewPE::cast(picture.view())->zoomExtents(picture.view()));
  const std::vector<OdGePoint3d> stored = lineAndArcMiddles(id);
  // Stops here if the stored block yields other than four points, as the loops below would prove
  // nothing on an empty list.
  ASSERT_EQ(stored.size(), 4u);
  const ExRenderedImage before = picture.render();
  // Read once for both pictures, since the camera does not move between them.
  const OdGeMatrix3d worldToDevice = picture.view()->worldToDeviceMatrix();
  for (const OdGePoint3d& point : stored)
    EXPECT_TRUE(litNear(before, worldToDevice, point)) << point.x << ", " << point.y;

  // The temporary pointer is gone at the end of this statement, so the write access is over before
  // the next render.
  OdDbArcDimension::cast(id.openObjectOrThrow(OdDb::kForWrite))->recomputeDimBlock(true);
  const ExRenderedImage after = picture.render();
  // Uses the stored points, not ones read again: the rebuilt block must put ink within a pixel of
  // the same places.
  for (const OdGePoint3d& point : stored)
    EXPECT_TRUE(litNear(after, worldToDevice, point)) << "rebuilt: " << point.x << ", " << point.y;
}
