// Images and Gouraud point sets: their fields as written reach the actions, the corpus sheet's
// PNG, and damaged objects end the stream with an error.

#include "platform/dwf/W2dFile.h"
#include "platform/dwf/tests/DwfTestData.h"
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

namespace {

using dwftest::readStream;
using dwftest::Recorder;
using lumdex::dwf::test::ImageFields;
using lumdex::dwf::test::W2dStreamWriter;

// The WT_File is local and gone when this returns, so what a test checks afterwards has to come
// from the recorder. A fresh file for each call also means no origin or other state carries over
// from an earlier stream.
WT_Result readRecorded(const std::vector<std::uint8_t>& bytes, Recorder& recorder) {
  WT_File file;
  return recorder.read(file, bytes);
}

// An image without data has a null pointer and size 0; null + 0 is a valid empty range, so the
// result is then an empty vector.
std::vector<std::uint8_t> dataOf(const WT_Raster& image) {
  return std::vector<std::uint8_t>(image.data(), image.data() + image.data_size());
}

std::vector<std::uint32_t> wordsOf(const WT_Color_Map& map) {
  std::vector<std::uint32_t> words;
  for (int i = 0; i < map.size(); ++i)
    words.push_back(map.map(i).rgba());
  return words;
}

// One image of each format. Each image's lower-left corner is 10, 20 past the last point read,
// its upper-right 30, 40 past its lower-left: image k spans (40k + 10, 60k + 20) to
// (40k + 40, 60k + 60).
std::vector<ImageFields> imageOfEachFormat() {
  std::vector<ImageFields> written;
  // Formats 2 to 8 are expected back as WT_Image; 9, 12 and 13 as WT_PNG_Group4_Image.
  for (std::uint16_t format : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13}) {
    ImageFields fields;
    fields.format = format;
    // Columns run from 3 to 14 and rows stay 2, so a swap of the two, or of two images, shows in
    // the comparison.
    fields.columns = std::uint16_t(format + 1);
    fields.rows = 2;
    fields.minCorner = {10, 20};
    fields.maxCorner = {30, 40};
    fields.identifier = 100 + format;
    // The last word is the format number, which makes each map differ from the others: format 3
    // ends its map with 0x00000003.
    if (format <= 5 || format == 13)
      fields.colorMap = {0xFF000000u, 0x80112233u, std::uint32_t(format)};
    // The high half of a byte is the format and the low half its index: format 3 gives 0x30, 0x31,
    // 0x32. The largest value is 13 * 16 + 12 = 220, which fits a byte. The length is the format
    // number and does not follow from columns and rows, so the reader has to take it from the data
    // size field.
    for (int i = 0; i < format; ++i)
      fields.data.push_back(std::uint8_t(format * 16 + i));
    written.push_back(fields);
  }
  return written;
}

// The order of the images matters, because the corners are written relative to the last point of
// the image before.
W2dStreamWriter imageStream(const std::vector<ImageFields>& images) {
  W2dStreamWriter stream;
  stream.header();
  for (const ImageFields& fields : images)
    stream.image(fields);
  return stream.endOfDwf();
}

TEST(W2dImages, EveryFormatReachesItsActionAsWritten) {
  const std::vector<ImageFields> written = imageOfEachFormat();
  const W2dStreamWriter stream = imageStream(written);

  Recorder seen;
  ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
  // Asserted before the loop, which uses k as an index into both lists.
  ASSERT_EQ(seen.objects.size(), written.size());
  for (std::size_t k = 0; k < written.size(); ++k) {
    const ImageFields& fields = written[k];
    SCOPED_TRACE(fields.format);
    // Both image classes are reached through their base WT_Raster. The cast gives null for an
    // object of another kind, so the assertion below has to stop the test before the pointer is
    // used.
    const WT_Raster* image = dynamic_cast<const WT_Raster*>(seen.objects[k].get());
    ASSERT_NE(image, nullptr);
    // The id is asserted before the static_cast, which checks nothing itself; with a wrong id the
    // cast would read the object as another type.
    if (fields.format <= 8) {
      ASSERT_EQ(image->object_id(), WT_Object::Image_ID);
      EXPECT_EQ(int(static_cast<const WT_Image*>(image)->format()), fields.format);
    } else {
      ASSERT_EQ(image->object_id(), WT_Object::PNG_Group4_Image_ID);
      EXPECT_EQ(int(static_cast<const WT_PNG_Group4_Image*>(image)->format()), fields.format);
    }
    // An image moves the origin by 10 + 30 in x and 20 + 40 in y. For k = 2 that gives x = 80, y =
    // 120 and the corners (90, 140) and (120, 180).
    const std::int32_t x = std::int32_t(40 * k), y = std::int32_t(60 * k);
    EXPECT_EQ(image->columns(), fields.columns);
    EXPECT_EQ(image->rows(), 2);
    EXPECT_EQ(image->min_corner(), (WT_Logical_Point{x + 10, y + 20}));
    EXPECT_EQ(image->max_corner(), (WT_Logical_Point{x + 40, y + 60}));
    EXPECT_EQ(image->bounds(nullptr), (WT_Logical_Box{{x + 10, y + 20}, {x + 40, y + 60}}));
    EXPECT_EQ(image->identifier(), fields.identifier);
    EXPECT_EQ(dataOf(*image), fields.data);
    if (fields.colorMap.empty()) {
      EXPECT_EQ(image->color_map(), nullptr);
    } else {
      ASSERT_NE(image->color_map(), nullptr);
      EXPECT_EQ(wordsOf(*image->color_map()), fields.colorMap);
      // Pins the byte order of a colour word: 0x80112233 has alpha in its top byte, then red,
      // green and blue, while WT_RGBA32 is written red, green, blue, alpha.
      EXPECT_EQ(image->color_map()->map(1), (WT_RGBA32{0x11, 0x22, 0x33, 0x80}));
    }
  }

  // Copies keep their own colour map and bytes.
  WT_Image copy;
  // The first image is format 2, which has both a colour map and data (0x20, 0x21), so assignment
  // and then copy construction must carry both.
  copy = *seen.all<WT_Image>()[0];
  const WT_Image kept(copy);
  // Overwrites the object that kept was copied from. If kept shared storage with it, the checks
  // below would find the map or the bytes gone. Assigning an empty image must also drop the old
  // map and data, leaving null pointers.
  copy = WT_Image();
  ASSERT_NE(kept.color_map(), nullptr);
  EXPECT_EQ(wordsOf(*kept.color_map()), written[0].colorMap);
  EXPECT_EQ(dataOf(kept), written[0].data);
  EXPECT_EQ(copy.color_map(), nullptr);
  EXPECT_EQ(copy.data(), nullptr);
}

TEST(W2dImages, CorpusSheetImageIsItsPng) {
  Recorder seen;
  // The corners below lie close to the top of the 32-bit range: the upper x is 6088 short of
  // 2147483647. The image spans 4844 x 3425 drawing units, about 6 for each of its 808 x 571
  // pixels.
  ASSERT_EQ(readRecorded(dwftest::underlayW2d(), seen), WT_Result::End_Of_DWF);
  ASSERT_EQ(seen.all<WT_PNG_Group4_Image>().size(), 1u);
  EXPECT_TRUE(seen.all<WT_Image>().empty());
  const WT_PNG_Group4_Image& image = *seen.all<WT_PNG_Group4_Image>()[0];
  EXPECT_EQ(image.format(), WT_PNG_Group4_Image::PNG);
  EXPECT_EQ(image.columns(), 808);
  EXPECT_EQ(image.rows(), 571);
  EXPECT_EQ(image.identifier(), 0);
  EXPECT_EQ(image.color_map(), nullptr);
  EXPECT_EQ(image.min_corner(), (WT_Logical_Point{2147472715, 2081}));
  EXPECT_EQ(image.max_corner(), (WT_Logical_Point{2147477559, 5506}));
  ASSERT_EQ(image.data_size(), 65182);

  // FreeImage reads from this buffer without copying it, so the vector has to stay alive and
  // unchanged until FreeImage_CloseMemory. It is not const because FreeImage_OpenMemory takes a
  // pointer to non-const bytes.
  std::vector<std::uint8_t> png = dataOf(image);
  FIMEMORY* memory = FreeImage_OpenMemory(png.data(), DWORD(png.size()));
  EXPECT_EQ(FreeImage_GetFileTypeFromMemory(memory), FIF_PNG);
  FIBITMAP* picture = FreeImage_LoadFromMemory(FIF_PNG, memory);
  ASSERT_NE(picture, nullptr);
  // The size here comes from decoding the PNG itself, which ties the object's columns and rows
  // fields to the picture it carries.
  EXPECT_EQ(FreeImage_GetWidth(picture), 808u);
  EXPECT_EQ(FreeImage_GetHeight(picture), 571u);
  FreeImage_Unload(picture);
  FreeImage_CloseMemory(memory);
}

TEST(W2dImages, DamagedImagesEndTheStreamWithAnError) {
  // Two pixels of three bytes: the true data size is 6, which the first rows below replace by a
  // wrong one.
  ImageFields rgb;
  rgb.columns = 2;
  rgb.rows = 1;
  rgb.data = {1, 2, 3, 4, 5, 6};
  ImageFields mapped = rgb;
  mapped.format = 5;
  mapped.colorMap = {0xFF000000u};
  struct Row {
    const char* what;
    W2dStreamWriter stream;
    WT_Result result;
  };
  // The second argument of image() and the third of extendedBinary() replace the true size. The
  // leading fields take 24 bytes: two 16-bit sizes, four 32-bit corner values and the identifier.
  // So 20 bytes are too few, and 24 leave nothing for a colour map. A data size that does not fit
  // its object is corrupt even when it also passes the stream's end; an object size past the end
  // is End_Of_Input.
  Row rows[] = {
      {"data size past the object", W2dStreamWriter().header().image(rgb, 7),
       WT_Result::Corrupt_Input},
      {"data size past the stream's end", W2dStreamWriter().header().image(rgb, 0x7FFFFFF0),
       WT_Result::Corrupt_Input},
      {"negative data size", W2dStreamWriter().header().image(rgb, -1), WT_Result::Corrupt_Input},
      {"object shorter than the leading fields",
       W2dStreamWriter().header().extendedBinary(6, std::vector<std::uint8_t>(20, 0)),
       WT_Result::Corrupt_Input},
      {"mapped image without room for its colour map",
       W2dStreamWriter().header().extendedBinary(5, std::vector<std::uint8_t>(24, 0)),
       WT_Result::Corrupt_Input},
      {"object size past the stream's end",
       W2dStreamWriter().header().extendedBinary(12, std::vector<std::uint8_t>(30, 0), 1 << 30),
       WT_Result::End_Of_Input},
      // The colour map says 256 entries where the object holds 3.
      {"colour map past the object",
       W2dStreamWriter().header().extendedBinary(
           4,
           [] {
             // The 0 after the identifier is the colour map's count and stands for 256 entries, or
             // 1024 bytes. Three entries and a data size, 16 bytes, follow.
             W2dStreamWriter payload;
             payload.uint16(1).uint16(1).int32(0).int32(0).int32(0).int32(0).int32(0).uint8(0);
             payload.uint32(1).uint32(2).uint32(3).int32(0);
             return payload.data();
           }()),
       WT_Result::Corrupt_Input},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WT_File file;
    EXPECT_EQ(readStream(file, row.stream.data()).back(), row.result);
  }

  // Every cut of a stream of images ends without success.
  const std::vector<std::uint8_t> whole = imageStream(imageOfEachFormat()).data();
  // Runs from the empty stream to whole.size() - 2 bytes. Adding 1 on the left avoids an unsigned
  // subtraction, which would wrap for an empty vector.
  for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
    WT_File file;
    const WT_Result last =
        readStream(file,
                   std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(size)))
            .back();
    // Which error comes depends on where the cut falls, so any result but these two passes.
    ASSERT_TRUE(last != WT_Result::Success && last != WT_Result::End_Of_DWF) << size;
  }

  // An image of 0 x 0 pixels is an object without data; bytes past its data are read past.
  ImageFields empty;
  empty.format = 12;
  W2dStreamWriter stream;
  // The mapped image declares 2 of its 6 bytes. The other 4 must be skipped by the object's size;
  // if they were not, the fill after them would not be read as an object.
  stream.header().image(empty).image(mapped, 2).fill(true).endOfDwf();
  Recorder seen;
  ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
  ASSERT_EQ(seen.ids(), (std::vector<WT_Object::WT_ID>{WT_Object::PNG_Group4_Image_ID,
                                                       WT_Object::Image_ID, WT_Object::Fill_ID}));
  const WT_PNG_Group4_Image& nothing = *seen.all<WT_PNG_Group4_Image>()[0];
  EXPECT_EQ(nothing.columns(), 0);
  EXPECT_EQ(nothing.rows(), 0);
  EXPECT_EQ(nothing.data_size(), 0);
  EXPECT_EQ(nothing.data(), nullptr);
  EXPECT_EQ(dataOf(*seen.all<WT_Image>()[0]), (std::vector<std::uint8_t>{1, 2}));
}

TEST(W2dGouraud, PointsAndColoursReachTheActionsAsWritten) {
  W2dStreamWriter stream;
  // Offsets run on across objects: (10, 20) + (5, -5) ends the polyline at (15, 15), and (-15,
  // -15) starts the triangle at (0, 0).
  stream.header()
      .gouraudPolyline32({{10, 20}, {5, -5}}, {0xFF102030u, 0x80405060u})
      .gouraudPolytriangle32({{-15, -15}, {100, 0}, {0, 100}},
                             {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu})
      .ascii("G 3 1,2 255,0,0,255 3,4 0,255,0,128 5,6 1")
      .endOfDwf();
  Recorder seen;
  ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
  // Also fixes the number of objects at three, which keeps expected[i] in range below. The binary
  // triangle and the ASCII G arrive as the same kind.
  ASSERT_EQ(seen.ids(), (std::vector<WT_Object::WT_ID>{WT_Object::Gouraud_Polyline_ID,
                                                       WT_Object::Gouraud_Polytriangle_ID,
                                                       WT_Object::Gouraud_Polytriangle_ID}));
  struct Expected {
    std::vector<WT_Logical_Point> points;
    std::vector<WT_RGBA32> colors;
  };
  const Expected expected[] = {
      {{{10, 20}, {15, 15}}, {{0x10, 0x20, 0x30, 0xFF}, {0x40, 0x50, 0x60, 0x80}}},
      {{{0, 0}, {100, 0}, {100, 100}}, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}},
      // ASCII points are absolute; a single number is an index into the default colour map.
      {{{1, 2}, {3, 4}, {5, 6}}, {{255, 0, 0, 255}, {0, 255, 0, 128}, {255, 0, 0, 255}}},
  };
  for (std::size_t i = 0; i < seen.objects.size(); ++i) {
    SCOPED_TRACE(i);
    // Polyline and polytriangle are compared through their shared base. A cast to a reference
    // throws std::bad_cast for any other object.
    const auto& set = dynamic_cast<const WT_Gouraud_Point_Set&>(*seen.objects[i]);
    EXPECT_EQ(std::vector<WT_Logical_Point>(set.points(), set.points() + set.count()),
              expected[i].points);
    EXPECT_EQ(std::vector<WT_RGBA32>(set.colors(), set.colors() + set.count()), expected[i].colors);
  }
  EXPECT_EQ(seen.objects[1]->object_type(), WT_Object::Drawable);
  EXPECT_EQ(static_cast<const WT_Drawable&>(*seen.objects[1]).bounds(nullptr),
            (WT_Logical_Box{{0, 0}, {100, 100}}));

  // A count past the stream's end, and an ASCII count of 0.
  WT_File cut;
  // The count of 300 is valid in itself, but no point follows it, so this is a stream that stops
  // early; a count of 0 is an error of content.
  EXPECT_EQ(readStream(cut, W2dStreamWriter().header().uint8('g').count(300).data()).back(),
            WT_Result::End_Of_Input);
  WT_File zero;
  EXPECT_EQ(readStream(zero, W2dStreamWriter().header().ascii("G 0").data()).back(),
            WT_Result::Corrupt_Input);
}

} // namespace
