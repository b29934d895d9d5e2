// Raster images and wipeouts in pictures of the bitmap device: the clipped pictures of a corpus
// drawing show their file's pixels where they are placed (and nothing of them when the file is
// missing), and a wipeout hides what lies under it.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Draws drawings on the bitmap device and checks the resulting pixels against geometry computed
// separately from the entities. The tests that draw follow one path: the fixture supplies a
// database, render() turns it into a Picture holding the pixels and the view's world-to-device
// matrix, and that matrix carries image outlines or wipeout corners onto the pixel grid.
// checkImage() judges what lies inside an image's outline and colouredOutsideTheClips() what lies
// beyond all of them, so together they catch missing, misplaced and spilled colour. Pixels close
// to an edge are left out of the counts. The last test draws nothing and checks a PNG preview's
// conversion to a bitmap.
constexpr OdUInt32 kWidth = 800;
constexpr OdUInt32 kHeight = 600;

// Replaces the progress meter of ExHostAppServices with the default one while drawings are read;
// everything else is inherited.
struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// Keeps the pixels together with the matrix of the view that drew them. A matrix from another
// render would place the outlines on the wrong pixels, because the zoom can differ.
struct Picture {
  ExRenderedImage image;
  OdGeMatrix3d worldToDevice;
};

// Model space zoomed to its extents, or to the window given; `cached` keeps the drawing in a
// graphics model (as the viewer does), so pictures are played from their recordings.
Picture render(OdDbDatabase* database, const OdGePoint3d* centre = nullptr, double size = 0.0,
               bool cached = false) {
  // Device and context are declared before the helper, so the helper, which was built from both,
  // is destroyed first.
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database);
  // Set before the layout helper is built from this context.
  context->enableGsModel(cached);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
  // The rectangle runs from y 600 at the bottom to 0 at the top, so device y grows downwards while
  // model y grows upwards. The size is set before zooming so that the view is fitted to the real
  // picture shape.
  helper->onSize(OdGsDeviceRect{0, OdInt32(kHeight), OdInt32(kWidth), 0});
  const OdGsViewPtr view = helper->activeView();
  // The window is size × 4/3 wide and size high, the same 4:3 shape as 800 × 600, so it fills the
  // picture without distortion. A size of 30 shows 40 × 30 units at 20 pixels per unit.
  if (centre)
    view->setView(*centre + OdGeVector3d::kZAxis, *centre, OdGeVector3d::kYAxis, size * 4 / 3,
                  size);
  else
    EXPECT_TRUE(OdAbstractViewPE::cast(view.get())->zoomExtents(view.get()));
  helper->update();
  // Both values are taken after update(), while the helper and its view still exist; the returned
  // Picture no longer needs either.
  Picture picture{exReadRenderedImage(helper.get()), view->worldToDeviceMatrix()};
  context->setDatabase(nullptr);
  return picture;
}

using Polygon = std::vector<OdGePoint2d>;

// Projects p onto the line through a and b and clamps the result to the segment. With a (0, 0), b
// (10, 0) and p (13, 4), t is 1.3, clamped to 1, which gives a distance of 5. When a and b
// coincide, t is 0 and the result is the distance to that point.
double distanceToSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Even-odd inside test and the distance to the outline.
bool inside(const Polygon& polygon, const OdGePoint2d& p, double& distance) {
  bool in = false;
  // Stays this large for a polygon without vertices, which therefore has nothing inside it and
  // nothing near it.
  distance = 1e300;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const OdGePoint2d& a = polygon[i];
    // The modulo closes the polygon. An outline that already repeats its first vertex only gains
    // an edge of length zero, which changes neither result.
    const OdGePoint2d& b = polygon[(i + 1) % polygon.size()];
    // Counts the edges crossed to the right of p. The strict comparison on both ends counts a
    // shared vertex once and skips horizontal edges, so the division never meets zero. In a square
    // from (0, 0) to (10, 10), p (4, 5) crosses only the edge at x 10 and is inside, at distance
    // 4.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
      in = !in;
    distance = std::min(distance, distanceToSegment(p, a, b));
  }
  return in;
}

// Pixels are 0xRRGGBB. The limits leave room for JPEG losses, yet black, white and blends of the
// two halves pass neither this test nor isBlue.
bool isRed(OdUInt32 pixel) {
  return (pixel >> 16 & 0xFF) >= 200 && (pixel >> 8 & 0xFF) <= 60 && (pixel & 0xFF) <= 60;
}
bool isBlue(OdUInt32 pixel) {
  return (pixel & 0xFF) >= 200 && (pixel >> 8 & 0xFF) <= 60 && (pixel >> 16 & 0xFF) <= 60;
}

// `checked` counts the pixels examined, and a caller must look at it as well: `wrong` is also 0
// when no pixel was examined at all.
struct ImageCheck {
  int checked = 0;
  int wrong = 0;
  int red = 0;
  int blue = 0;
};

// The pixels inside the image's clip outline, 3 pixels from it and from the split between the
// red left and the blue right half: red or blue as their half (with the picture) or neither.
using ColourTest = bool (*)(OdUInt32 pixel);

// Maps the clip outline and the split line to device coordinates, then classifies each pixel by
// its centre. The colour tests are parameters so that the same geometry serves pictures drawn with
// altered colours.
ImageCheck checkImage(const Picture& picture, const OdDbRasterImage* image, bool withPicture,
                      ColourTest isLeftColour = isRed, ColourTest isRightColour = isBlue) {
  OdGeMatrix3d pixelToModel;
  image->getPixelToModelTransform(pixelToModel);
  // Applied right to left: image pixel to model, then model to device.
  const OdGeMatrix3d toDevice = picture.worldToDevice * pixelToModel;
  const auto device = [&](double x, double y) {
    const OdGePoint3d p = toDevice * OdGePoint3d(x, y, 0);
    return OdGePoint2d(p.x, p.y);
  };
  Polygon outline;
  OdGePoint3dArray vertices;
  image->getVertices(vertices);
  for (const OdGePoint3d& vertex : vertices) {
    const OdGePoint3d p = picture.worldToDevice * vertex;
    outline.emplace_back(p.x, p.y);
  }
  // The split between the picture's halves, in device coordinates.
  const OdGeVector2d size = image->imageSize(true);
  // Pixel centres lie on whole numbers, so column i spans i - 0.5 to i + 0.5. For a width of 300
  // the split is at 149.5, between column 149, the last red one, and column 150, the first blue
  // one.
  const OdGePoint2d splitTop = device(size.x / 2 - 0.5, -0.5);
  const OdGePoint2d splitBottom = device(size.x / 2 - 0.5, size.y - 0.5);
  // Which side of the split is left: the side of column 0.
  const OdGePoint2d left = device(0, 0);
  // Cross product whose sign tells on which side of the split line a point lies.
  const auto side = [&](const OdGePoint2d& p) {
    return (splitBottom.x - splitTop.x) * (p.y - splitTop.y) -
           (splitBottom.y - splitTop.y) * (p.x - splitTop.x);
  };
  // The sign is taken from column 0 rather than assumed, so the check also holds for images placed
  // rotated or mirrored.
  const bool leftSign = side(left) > 0;
  ImageCheck check;
  for (OdUInt32 y = 0; y < picture.image.height; ++y) {
    for (OdUInt32 x = 0; x < picture.image.width; ++x) {
      const OdGePoint2d centre(x + 0.5, y + 0.5);
      double distance = 0.0;
      // inside() fills `distance`, so it has to come first in this condition.
      if (!inside(outline, centre, distance) || distance < 3.0 ||
          distanceToSegment(centre, splitTop, splitBottom) < 3.0)
        continue;
      const OdUInt32 pixel = picture.image.pixel(x, y);
      ++check.checked;
      check.red += isLeftColour(pixel);
      check.blue += isRightColour(pixel);
      // With a picture, a pixel must have the colour of its own half, so swapped halves and
      // undrawn background both count as wrong. Without one, either colour is wrong.
      const bool onLeft = (side(centre) > 0) == leftSign;
      if (withPicture)
        check.wrong += onLeft ? !isLeftColour(pixel) : !isRightColour(pixel);
      else
        check.wrong += isLeftColour(pixel) || isRightColour(pixel);
    }
  }
  return check;
}

// The engine scope is shared by the suite, while the host and folder belong to one test.
// GoogleTest creates the scope before the first fixture and deletes it after the last, so each
// host lives within the engine's lifetime.
class RasterRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  RasterRender() {
    // The process id keeps test processes running at the same time out of each other's folder.
    m_folder =
        std::filesystem::temp_directory_path() / ("lumdex-raster-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
  }
  ~RasterRender() override { std::filesystem::remove_all(m_folder); }

  // Leader.dxf copied into the folder, with the picture beside it when asked: `width` × `height`
  // pixels, its left half red and its right half blue (the drawing stores 300 × 168).
  OdDbDatabasePtr leaderCopy(bool withPicture, unsigned width = 300, unsigned height = 168) {
    const std::filesystem::path drawing = m_folder / "Leader.dxf";
    // Overwriting is needed because one test calls this several times in the same folder.
    std::filesystem::copy_file(std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/Leader.dxf",
                               drawing, std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path picture = m_folder / "your name.jpeg";
    // Removes the picture left by an earlier call; otherwise a row without the picture would still
    // find the previous row's file.
    std::filesystem::remove(picture);
    if (withPicture) {
      FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), 24);
      for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
          // RGBQUAD lists blue, green, red, so {0, 0, 255, 0} is red. The rows are all alike, so
          // FreeImage's bottom-up row order does not matter.
          RGBQUAD colour = x < width / 2 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{255, 0, 0, 0};
          FreeImage_SetPixelColor(bitmap, x, y, &colour);
        }
      // The high quality setting limits compression losses, which the colour tests tolerate only
      // within their limits.
      EXPECT_TRUE(FreeImage_Save(FIF_JPEG, bitmap, picture.string().c_str(), JPEG_QUALITYSUPERB));
      FreeImage_Unload(bitmap);
    }
    return m_host.readDrawing(OdString(OdAnsiString(drawing.string().c_str())));
  }

  // Walks model space in iteration order and keeps the entities that cast to a raster image; the
  // cast gives null for the others.
  static std::vector<OdDbRasterImagePtr> imagesOf(OdDbDatabase* database) {
    std::vector<OdDbRasterImagePtr> images;
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      const OdDbRasterImagePtr image = OdDbRasterImage::cast(it->objectId().openObjectOrThrow());
      if (!image.isNull())
        images.push_back(image);
    }
    return images;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  OdStaticRxObject<QuietHost> m_host;
  std::filesystem::path m_folder;
};

} // namespace

// The clip outlines of images in world coordinates, from their stored boundaries.
std::vector<std::vector<OdGePoint3d>> clipOutlines(const std::vector<OdDbRasterImagePtr>& images) {
  std::vector<std::vector<OdGePoint3d>> outlines;
  for (const OdDbRasterImagePtr& image : images) {
    OdGeMatrix3d pixelToModel;
    image->getPixelToModelTransform(pixelToModel);
    const OdGePoint2dArray boundary = image->clipBoundary();
    std::vector<OdGePoint2d> corners(boundary.begin(), boundary.end());
    // A boundary of two points stands for a rectangle given by opposite corners. It is expanded in
    // walking order, so (0, 0), (4, 2) becomes (0, 0), (0, 2), (4, 2), (4, 0); two points alone
    // would enclose no area.
    if (corners.size() == 2)
      corners = {
          corners[0], {corners[0].x, corners[1].y}, corners[1], {corners[1].x, corners[0].y}};
    std::vector<OdGePoint3d>& outline = outlines.emplace_back();
    for (const OdGePoint2d& corner : corners)
      outline.push_back(pixelToModel * OdGePoint3d(corner.x, corner.y, 0));
  }
  return outlines;
}

// Red or blue pixels more than 3 pixels outside every clip outline.
int colouredOutsideTheClips(const Picture& picture,
                            const std::vector<std::vector<OdGePoint3d>>& clips) {
  std::vector<Polygon> outlines;
  for (const std::vector<OdGePoint3d>& clip : clips) {
    Polygon& outline = outlines.emplace_back();
    for (const OdGePoint3d& vertex : clip) {
      const OdGePoint3d p = picture.worldToDevice * vertex;
      outline.emplace_back(p.x, p.y);
    }
  }
  int coloured = 0;
  for (OdUInt32 y = 0; y < picture.image.height; ++y) {
    for (OdUInt32 x = 0; x < picture.image.width; ++x) {
      const OdUInt32 pixel = picture.image.pixel(x, y);
      // The cheap colour test comes first, so the polygon walk runs only for coloured pixels.
      if (!isRed(pixel) && !isBlue(pixel))
        continue;
      const OdGePoint2d centre(x + 0.5, y + 0.5);
      // Adds one when no outline contains the pixel or passes within 3 pixels of it. With no
      // outlines at all, each coloured pixel counts.
      coloured += std::none_of(outlines.begin(), outlines.end(), [&](const Polygon& outline) {
        double distance = 0.0;
        return inside(outline, centre, distance) || distance < 3.0;
      });
    }
  }
  return coloured;
}

// The picture file as stored (300 × 168), of another pixel size, and missing: inside the clip
// polygons its pixels where they are placed, outside them none.
TEST_F(RasterRender, ClippedPicturesOfTheCorpusShowTheirFile) {
  struct Row {
    bool withPicture;
    unsigned width;
    unsigned height;
  };
  for (const bool cached : {false, true})
    for (const Row row : {Row{true, 300, 168}, Row{true, 120, 64}, Row{false, 300, 168}}) {
      SCOPED_TRACE(row.withPicture ? "with the picture" : "without the picture");
      SCOPED_TRACE(row.width);
      SCOPED_TRACE(cached ? "in a graphics model" : "drawn directly");
      const OdDbDatabasePtr database = leaderCopy(row.withPicture, row.width, row.height);
      ASSERT_FALSE(database.isNull());
      // The images opened for this call are released at the end of the statement, so the test
      // holds none of them during the render; they are opened again afterwards.
      const std::vector<std::vector<OdGePoint3d>> clips = clipOutlines(imagesOf(database.get()));
      const Picture picture = render(database.get(), nullptr, 0.0, cached);
      const std::vector<OdDbRasterImagePtr> images = imagesOf(database.get());
      ASSERT_EQ(images.size(), 5u);
      for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const ImageCheck check = checkImage(picture, images[i].get(), row.withPicture);
        // Guards against an empty pass: an outline off the picture or too thin would otherwise
        // report no wrong pixels.
        EXPECT_GT(check.checked, 20);
        EXPECT_EQ(check.wrong, 0);
        if (row.withPicture)
          EXPECT_GT(check.red + check.blue, 0);
      }
      EXPECT_EQ(colouredOutsideTheClips(picture, clips), 0);
    }
}

// Halfway faded towards the black background: red and blue at about half their strength.
bool isHalfRed(OdUInt32 pixel) {
  const OdUInt32 red = pixel >> 16 & 0xFF;
  return red >= 100 && red <= 160 && (pixel >> 8 & 0xFF) <= 40 && (pixel & 0xFF) <= 40;
}
bool isHalfBlue(OdUInt32 pixel) {
  const OdUInt32 blue = pixel & 0xFF;
  return blue >= 100 && blue <= 160 && (pixel >> 8 & 0xFF) <= 40 && (pixel >> 16 & 0xFF) <= 40;
}

TEST_F(RasterRender, FadedPicturesAreDrawnAdjusted) {
  const OdDbDatabasePtr database = leaderCopy(true);
  ASSERT_FALSE(database.isNull());
  {
    // The enclosing block releases the block record before rendering, and each image opened for
    // writing is released at the end of its loop step.
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      const OdDbRasterImagePtr image =
          OdDbRasterImage::cast(it->objectId().openObjectOrThrow(OdDb::kForWrite));
      if (!image.isNull())
        image->setFade(50);
    }
  }
  const Picture picture = render(database.get());
  const std::vector<OdDbRasterImagePtr> images = imagesOf(database.get());
  ASSERT_EQ(images.size(), 5u);
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    const ImageCheck check = checkImage(picture, images[i].get(), true, &isHalfRed, &isHalfBlue);
    EXPECT_GT(check.checked, 20);
    EXPECT_EQ(check.wrong, 0);
  }
}

// Compares pixels inside the wipeout with narrow bands beside it, so it fails both when the
// wipeout hides nothing and when it hides too much.
TEST_F(RasterRender, AWipeoutHidesTheSolidUnderIt) {
  const OdDbDatabasePtr database = m_host.createDatabase(true);
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  // A white solid of 20 × 20 units, and over it a wipeout square from (5, 5) to (15, 15).
  OdDbSolidPtr solid = OdDbSolid::createObject();
  solid->setDatabaseDefaults(database.get());
  solid->setColorIndex(7);
  // A solid takes its corners in zigzag order, the third above the first and the fourth above the
  // second. Numbering them around the edge would give a bow tie instead of a square.
  solid->setPointAt(0, OdGePoint3d(0, 0, 0));
  solid->setPointAt(1, OdGePoint3d(20, 0, 0));
  solid->setPointAt(2, OdGePoint3d(0, 20, 0));
  solid->setPointAt(3, OdGePoint3d(20, 20, 0));
  // Appended before the wipeout, so that the wipeout comes later in the drawing order and covers
  // it.
  space->appendEntity(solid);
  solid.release();
  OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
  wipeout->setDatabaseDefaults(database.get());
  // The origin is the lower left corner and the two vectors are the full sides, which gives the
  // square from (5, 5) to (15, 15).
  wipeout->setOrientation(OdGePoint3d(5, 5, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0));
  OdGePoint2dArray square;
  // The boundary is relative to the centre of the wipeout, so -0.5 to 0.5 covers its full width
  // and height. The fifth point repeats the first to close it.
  for (const OdGePoint2d& p :
       {OdGePoint2d(-0.5, -0.5), OdGePoint2d(0.5, -0.5), OdGePoint2d(0.5, 0.5),
        OdGePoint2d(-0.5, 0.5), OdGePoint2d(-0.5, -0.5)})
    square.append(p);
  wipeout->setClipBoundary(square);
  wipeout->setDisplayOpt(OdDbRasterImage::kShow | OdDbRasterImage::kClip, true);
  space->appendEntity(wipeout);
  wipeout.release();
  space.release();

  const OdGePoint3d centre(10, 10, 0);
  const Picture picture = render(database.get(), &centre, 30.0);
  const auto device = [&](double x, double y) {
    const OdGePoint3d p = picture.worldToDevice * OdGePoint3d(x, y, 0);
    return OdGePoint2d(p.x, p.y);
  };
  // Device y runs downwards, so the model's upper left corner (5, 15) has the smallest device
  // coordinates. At 20 pixels per unit the square reaches from about (300, 200) to (500, 400).
  const OdGePoint2d low = device(5, 15);
  const OdGePoint2d high = device(15, 5);
  int checkedInside = 0;
  int checkedOutside = 0;
  for (OdUInt32 y = 0; y < picture.image.height; ++y) {
    for (OdUInt32 x = 0; x < picture.image.width; ++x) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      const OdUInt32 pixel = picture.image.pixel(x, y);
      // Inside, a margin of 2 pixels is skipped. The outside bands lie 3 to 8 pixels left and
      // right of the square, well within the solid, which extends 5 units or 100 pixels further on
      // each side.
      if (px > low.x + 2 && px < high.x - 2 && py > low.y + 2 && py < high.y - 2) {
        ++checkedInside;
        EXPECT_EQ(pixel, 0u) << x << "," << y;
      } else if ((px > low.x - 8 && px < low.x - 3 && py > low.y && py < high.y) ||
                 (px > high.x + 3 && px < high.x + 8 && py > low.y && py < high.y)) {
        ++checkedOutside;
        EXPECT_EQ(pixel, 0xFFFFFFu) << x << "," << y;
      }
    }
  }
  // The loops would pass without comparing anything if the square were off the picture. About 196
  // × 196 pixels are expected inside and 2 × 5 × 200 outside, far above these limits.
  EXPECT_GT(checkedInside, 1000);
  EXPECT_GT(checkedOutside, 100);
}

TEST_F(RasterRender, PngPreviewBecomesABitmapThroughTheRasterServices) {
  // A PNG of 300 × 168 pixels made by FreeImage.
  FIBITMAP* bitmap = FreeImage_Allocate(300, 168, 24);
  FIMEMORY* memory = FreeImage_OpenMemory();
  ASSERT_TRUE(FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0));
  BYTE* data = nullptr;
  DWORD size = 0;
  // The pointer refers to memory owned by the stream, so the bytes are copied into the preview
  // before the stream is closed.
  FreeImage_AcquireMemory(memory, &data, &size);
  OdDbPreviewData preview;
  preview.m_png.resize(size);
  std::copy(data, data + size, preview.m_png.asArrayPtr());
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);

  ASSERT_TRUE(preview.convertPngToBitmap());
  // 40 bytes is the size of a BITMAPINFOHEADER; the check makes the reads at offsets 4 and 8
  // valid.
  ASSERT_GE(preview.m_bmp.length(), 40u);
  // Assembles a little-endian value byte by byte, which works at any alignment and byte order of
  // the host.
  const auto int32At = [&](OdUInt32 offset) {
    const OdUInt8* b = preview.m_bmp.asArrayPtr() + offset;
    return OdInt32(OdUInt32(b[0]) | OdUInt32(b[1]) << 8 | OdUInt32(b[2]) << 16 |
                   OdUInt32(b[3]) << 24);
  };
  // The header holds the width at offset 4 and the height at offset 8; a positive height means
  // that the rows are stored bottom-up.
  EXPECT_EQ(int32At(4), 300);
  EXPECT_EQ(int32At(8), 168);
  // A successful conversion also empties the PNG data, leaving the preview with the bitmap in its
  // place.
  EXPECT_TRUE(preview.m_png.isEmpty());
}
