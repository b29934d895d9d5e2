// Raster images in the viewer's picture: the clipped pictures of a corpus drawing show the red
// and blue halves of their file, and nothing of them when the file is missing.

#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/entities/raster/OdDbRasterImage.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/RxObjectImpl.h"

#include <LumdexTestPaths.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace apptest {
// Reads a copied drawing twice, first with a red and blue JPEG beside it and then without, and
// counts the strongly red and blue pixels rendered each time. The camera is framed on the raster
// images alone, so their share of the picture is large enough to measure. Each pass reads the
// drawing anew into its own database.
bool writeBlueRedJpeg(const std::string& path);
} // namespace apptest

namespace {

namespace fs = std::filesystem;

struct Colours {
  int red = 0;
  int blue = 0;
  int total = 0;
};

// The limits leave room for shades altered by JPEG compression: (230, 20, 10) still counts as red.
// No pixel counts as both, since red needs b <= 60 and blue needs b >= 200.
Colours coloursOf(const ExRenderedImage& image) {
  Colours colours;
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      const OdUInt32 pixel = image.pixel(x, y);
      const OdUInt32 r = pixel >> 16 & 0xFF;
      const OdUInt32 g = pixel >> 8 & 0xFF;
      const OdUInt32 b = pixel & 0xFF;
      colours.red += r >= 200 && g <= 60 && b <= 60;
      colours.blue += b >= 200 && g <= 60 && r <= 60;
      ++colours.total;
    }
  }
  return colours;
}

} // namespace

TEST(RasterImageView, TheLeaderPicturesShowTheirFileBesideTheDrawing) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("lumdex-view-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path drawing = folder / "Leader.dxf";
  fs::copy_file(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/2000/Leader.dxf", drawing,
                fs::copy_options::overwrite_existing);
  for (const bool withPicture : {true, false}) {
    SCOPED_TRACE(withPicture ? "with the picture" : "without the picture");
    // Clears any picture left from the previous pass or an earlier run; removing an absent file is
    // no error.
    fs::remove(folder / "your name.jpeg");
    if (withPicture) {
      ASSERT_TRUE(apptest::writeBlueRedJpeg((folder / "your name.jpeg").string()));
    }
    const std::u16string path = drawing.u16string();
    const OdDbDatabasePtr database = apptest::startedApp().readDrawing(
        OdString(path.data(), int(path.size())), true, false, 0x40, OdString());
    ASSERT_FALSE(database.isNull());
    // The view on the images' extents.
    OdGeExtents3d extents;
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      const OdDbRasterImagePtr image = OdDbRasterImage::cast(it->objectId().openObjectOrThrow());
      OdGeExtents3d one;
      if (!image.isNull() && image->getGeomExtents(one) == eOk)
        extents.addExt(one);
    }
    ASSERT_TRUE(extents.isValidExtents());
    apptest::BitmapDrawingView picture(database.get(), 800, 600);
    const OdGePoint3d centre = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2.0;
    const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
    // The larger ratio makes both directions fit, and 1.1 adds a margin: extents of 1600 x 600
    // give max(2, 1) * 1.1 = 2.2 units per pixel.
    picture.lookAt(centre.x, centre.y, std::max(size.x / 800.0, size.y / 600.0) * 1.1);
    const Colours colours = coloursOf(picture.render());
    if (withPicture) {
      // At least one percent of the picture: 4800 of 480000 pixels.
      EXPECT_GE(colours.red * 100, colours.total);
      EXPECT_GE(colours.blue * 100, colours.total);
    } else {
      EXPECT_EQ(colours.red, 0);
      EXPECT_EQ(colours.blue, 0);
    }
  }
  fs::remove_all(folder);
}
