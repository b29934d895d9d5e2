/*
 * Checks, byte by byte, the record stream that the data saver writes for drawn graphics. A test
 * passes a drawing function to the fixture, which runs it against a saver on a memory stream and
 * returns the bytes with a completed 8-byte header. The parser then walks those bytes record by
 * record, and the test compares type numbers, sizes and single fields at computed offsets. The
 * cases cover traits, text, transforms, meshes and shells, and the box that stands in when proxy
 * graphics are off, with different releases where the layout depends on them.
 */
#include "database/entities/explode/OdGrDataSaver.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/text/OdAnsiString.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The size counts the record's own 8-byte header, so offset + size is where the next record starts
// and the data begins at offset + 8.
struct Record {
  OdInt32 type;
  OdUInt32 offset; // of its header
  OdInt32 size;
};

// The lowest byte comes first: 0E 00 00 00 reads as 14. Each byte is widened to unsigned before
// its shift, so a high top byte is not shifted into a sign bit. The caller must make sure that
// four bytes exist at the offset.
OdInt32 int32At(const OdBinaryData& bytes, OdUInt32 offset) {
  return OdInt32(OdUInt32(bytes[offset]) | OdUInt32(bytes[offset + 1]) << 8 |
                 OdUInt32(bytes[offset + 2]) << 16 | OdUInt32(bytes[offset + 3]) << 24);
}

// Collects the eight bytes from the last to the first, so the lowest byte of the stream ends up
// lowest in the integer, then copies the bit pattern into a double. The result does not depend on
// the byte order of the machine.
double doubleAt(const OdBinaryData& bytes, OdUInt32 offset) {
  OdUInt64 bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | bytes[offset + i];
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The records of a stream; fails when the header's size or count disagree with them.
std::vector<Record> parse(const OdBinaryData& bytes) {
  std::vector<Record> records;
  EXPECT_GE(bytes.length(), 8u);
  // EXPECT records a failure but carries on, so the short stream has to be left here before the
  // header is read.
  if (bytes.length() < 8)
    return records;
  EXPECT_EQ(OdUInt32(int32At(bytes, 0)), bytes.length());
  OdUInt32 offset = 8;
  // The first record follows the 8-byte stream header. The loop needs room for a whole record
  // header, since both the size and the type are read from it.
  while (offset + 8 <= bytes.length()) {
    const Record record{int32At(bytes, offset + 4), offset, int32At(bytes, offset)};
    EXPECT_GE(record.size, 8);
    // A size of 0 would keep the offset in place and the loop would never end; a size below 8
    // cannot even hold the record's header.
    if (record.size < 8)
      break;
    records.push_back(record);
    offset += OdUInt32(record.size);
  }
  // A last record that claims too many bytes, or stray bytes after it, leaves the offset different
  // from the length.
  EXPECT_EQ(offset, bytes.length());
  EXPECT_EQ(OdUInt32(int32At(bytes, 4)), records.size());
  return records;
}

std::vector<OdInt32> typesOf(const std::vector<Record>& records) {
  std::vector<OdInt32> types;
  for (const Record& record : records)
    types.push_back(record.type);
  return types;
}

class ProxyGraphics : public ::testing::Test {
protected:
  // The stream the drawing writes, with its header, as the entities' writer makes it.
  template <class Saver = OdStaticRxObject<OdGrDataSaver>>
  OdBinaryData write(OdDb::DwgVersion version, const std::function<void(OdGrDataSaver&)>& draw,
                     Saver* saver = nullptr) {
    // The local saver serves types that need no constructor arguments. A caller whose saver does
    // need them, such as the transformer with its matrix, passes its own.
    Saver local;
    if (!saver)
      saver = &local;
    const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(2048);
    saver->init(stream, drawing.database.get(), version);
    // Eight zero bytes hold the place of the header, because the size and record count are known
    // only after drawing. Without them each record offset would be 8 too low.
    const OdUInt8 header[8] = {};
    stream->putBytes(header, 8);
    draw(*saver);
    // After drawing, the stream's position is the total length, header included. It has to be read
    // before the seek back to the start.
    const OdUInt32 size = OdUInt32(stream->tell());
    stream->seek(0, OdSeek::kFromStart);
    OdBinaryData bytes;
    bytes.resize(size);
    stream->getBytes(bytes.asArrayPtr(), size);
    // Fills in the header lowest byte first, as int32At reads it: a size of 80 becomes 50 00 00 00
    // in hexadecimal.
    for (int i = 0; i < 4; ++i) {
      bytes[i] = OdUInt8(size >> (8 * i));
      bytes[4 + i] = OdUInt8(OdUInt32(saver->recordCount()) >> (8 * i));
    }
    return bytes;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

const OdGePoint3d kLine[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0)};

TEST_F(ProxyGraphics, ChangedTraitsComeBeforeTheirGeometry) {
  const OdBinaryData bytes = write(OdDb::kAC1015, [](OdGrDataSaver& saver) {
    saver.subEntityTraits().setColor(1);
    saver.polyline(2, kLine, nullptr, -1);
  });
  // 8 bytes of stream header, 12 for the colour record and 60 for the polyline.
  ASSERT_EQ(bytes.length(), 80u);
  const std::vector<Record> records = parse(bytes);
  ASSERT_EQ(typesOf(records), (std::vector<OdInt32>{14, 6}));
  EXPECT_EQ(records[0].size, 12);
  EXPECT_EQ(int32At(bytes, records[0].offset + 8), 1);
  // 8 bytes of record header, 4 for the point count and 2 * 24 for the points.
  EXPECT_EQ(records[1].size, 60);

  // The same traits again write only geometry; a true colour writes its index and its word; a
  // marker is written at once.
  const OdBinaryData more = write(OdDb::kAC1015, [](OdGrDataSaver& saver) {
    saver.subEntityTraits().setColor(1);
    saver.polyline(2, kLine, nullptr, -1);
    saver.polyline(2, kLine, nullptr, -1);
    saver.subEntityTraits().setSelectionMarker(5);
    OdCmPackedColor rgb;
    rgb.setRGB(10, 20, 30);
    saver.subEntityTraits().setTrueColor(rgb);
    saver.subEntityTraits().setLineWeight(OdDb::kLnWt050);
    saver.subEntityTraits().setLineTypeScale(2.0);
    saver.polyline(2, kLine, nullptr, -1);
  });
  // Read in call order: 14 and 6 for the first line, a lone 6 for the second, 19 for the marker,
  // 14 and 22 for the true colour, then 23 and 24 for the line weight and linetype scale, and the
  // last line's 6.
  EXPECT_EQ(typesOf(parse(more)), (std::vector<OdInt32>{14, 6, 6, 19, 14, 22, 23, 24, 6}));
}

TEST_F(ProxyGraphics, LayersAndLinetypesAreTableIndices) {
  const OdDbObjectId walls = drawing.addLayer(u"WALLS");
  const OdBinaryData bytes = write(OdDb::kAC1015, [&](OdGrDataSaver& saver) {
    saver.subEntityTraits().setLayer(walls.stub());
    saver.subEntityTraits().setLineType(drawing.continuousId.stub());
    saver.polyline(2, kLine, nullptr, -1);
  });
  const std::vector<Record> records = parse(bytes);
  ASSERT_EQ(typesOf(records), (std::vector<OdInt32>{16, 18, 6}));
  EXPECT_EQ(int32At(bytes, records[0].offset + 8), 1); // after "0"
  EXPECT_EQ(int32At(bytes, records[1].offset + 8), 0); // "Continuous" is the first entry
}

TEST_F(ProxyGraphics, RecordsByRelease) {
  const OdGeVector3d normal = OdGeVector3d::kZAxis;
  // Draws the same line with a normal for a given release. Releases up to kAC1014 go through a
  // saver class of their own, so the choice of class belongs to the caller and not to the version
  // passed to init.
  const auto polylineType = [&](OdDb::DwgVersion version) {
    const OdBinaryData bytes =
        version <= OdDb::kAC1014
            ? write<OdGrDataSaverR14>(
                  version, [&](OdGrDataSaver& saver) { saver.polyline(2, kLine, &normal, -1); })
            : write(version, [&](OdGrDataSaver& saver) { saver.polyline(2, kLine, &normal, -1); });
    return typesOf(parse(bytes));
  };
  EXPECT_EQ(polylineType(OdDb::kAC1014), std::vector<OdInt32>{6});
  // With a normal, this release writes type 32; the lines drawn without one in the tests above
  // came out as type 6.
  EXPECT_EQ(polylineType(OdDb::kAC1015), std::vector<OdInt32>{32});

  // Simple text: narrow bytes below AC701A, UTF-16 from it on; strings padded to 4 bytes with at
  // least one zero.
  struct Row {
    OdDb::DwgVersion version;
    const OdChar* text;
    OdInt32 type;
    std::vector<OdUInt8> stringBytes;
  } rows[] = {
      {OdDb::kAC1018, u"ABCD", 10, {'A', 'B', 'C', 'D', 0, 0, 0, 0}},
      {OdDb::kAC1018, u"ABCDE", 10, {'A', 'B', 'C', 'D', 'E', 0, 0, 0}},
      {OdDb::kAC1021, u"AB", 36, {'A', 0, 'B', 0, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    const OdBinaryData bytes = write(row.version, [&](OdGrDataSaver& saver) {
      saver.text(OdGePoint3d(1, 2, 3), normal, OdGeVector3d::kXAxis, 2.5, 1.0, 0.0,
                 OdString(row.text));
    });
    const std::vector<Record> records = parse(bytes);
    ASSERT_EQ(typesOf(records), std::vector<OdInt32>{row.type});
    // 104 is the 8-byte header, 72 for the position, normal and direction, and 24 for the height,
    // width and oblique angle. "AB" as UTF-16 takes 4 bytes and a 2-byte zero, padded from 6 to 8,
    // so its record has 112 bytes.
    ASSERT_EQ(OdUInt32(records[0].size), 104 + row.stringBytes.size());
    EXPECT_EQ(doubleAt(bytes, records[0].offset + 8 + 72), 2.5);
    const OdUInt8* string = bytes.asArrayPtr() + records[0].offset + 104;
    EXPECT_EQ(std::vector<OdUInt8>(string, string + row.stringBytes.size()), row.stringBytes);
  }
}

TEST_F(ProxyGraphics, StyledTextRecordSizeIsItsByteCount) {
  OdGiTextStyle style;
  style.setTypeface(OdString(u"Arial"), false, false, 0, 34);
  style.setBigFontFileName(OdString(u"big.shx"));
  style.setTextSize(3.0);
  for (const auto& [version, type] : {std::pair{OdDb::kAC1015, 11}, std::pair{OdDb::kAC1021, 38}}) {
    SCOPED_TRACE(type);
    const OdBinaryData bytes = write(version, [&](OdGrDataSaver& saver) {
      saver.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, u"Hello", -1, false,
                 &style);
    });
    const std::vector<Record> records = parse(bytes);
    ASSERT_EQ(typesOf(records), std::vector<OdInt32>{type});
    EXPECT_EQ(records[0].offset + OdUInt32(records[0].size), bytes.length());
    // The big font's name ends the record: "big.shx" and one zero byte.
    EXPECT_EQ(bytes[bytes.length() - 1], 0);
    // "big.shx" with its zero is 8 narrow bytes or 16 in UTF-16. Counting back from the end finds
    // its first byte, which is 'b' in both forms because UTF-16 is written low byte first.
    const OdUInt32 bigFont = bytes.length() - (type == 38 ? 16 : 8);
    EXPECT_EQ(bytes[bigFont], type == 38 ? 'b' : 'b');
    // The length field follows the text "Hello" and its padding.
    const OdUInt32 length = records[0].offset + 8 + 72 + (type == 38 ? 12 : 8);
    // "Hello" with its zero takes 6 narrow bytes padded to 8, or 12 in UTF-16, which need no
    // padding. The field counts characters, so it is 5 in both, although the call passed -1 as the
    // length.
    EXPECT_EQ(int32At(bytes, length), 5);
  }
}

TEST_F(ProxyGraphics, NarrowTextUsesTheDrawingsCodePage) {
  // The drawing's code page is ANSI_1252 whatever the process's: "é" is one byte 0xE9.
  OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_DWGCODEPAGE = 30;
  const OdString text(u"caf\u00e9");
  const OdBinaryData bytes = write(OdDb::kAC1018, [&](OdGrDataSaver& saver) {
    saver.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0, text);
  });
  const std::vector<Record> records = parse(bytes);
  ASSERT_EQ(records.size(), 1u);
  const char* narrow = reinterpret_cast<const char*>(bytes.asArrayPtr() + records[0].offset + 104);
  // The fourth character sits at index 3 only if each of the three before it took one byte.
  EXPECT_EQ(OdUInt8(narrow[3]), 0xE9);
  EXPECT_EQ(OdString(narrow, 4, 30), text);
}

TEST_F(ProxyGraphics, TransformsAreRecordedOrApplied) {
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0));
  const auto draw = [&](OdGrDataSaver& saver) {
    saver.pushModelTransform(shift);
    saver.circle(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis);
    saver.popModelTransform();
  };
  const OdBinaryData recorded = write(OdDb::kAC1015, draw);
  std::vector<Record> records = parse(recorded);
  // From kAC1015 the matrix is a record of its own: 29 for the push, 2 for the circle, 31 for the
  // pop. The circle keeps its untransformed centre, x = 1.
  ASSERT_EQ(typesOf(records), (std::vector<OdInt32>{29, 2, 31}));
  EXPECT_EQ(doubleAt(recorded, records[1].offset + 8), 1.0);

  const OdBinaryData r14 = write<OdGrDataSaverR14>(OdDb::kAC1014, draw);
  records = parse(r14);
  // The R14 saver writes no transform records and moves the geometry instead, so the centre's x
  // becomes 1 + 10 = 11.
  ASSERT_EQ(typesOf(records), std::vector<OdInt32>{2});
  EXPECT_DOUBLE_EQ(doubleAt(r14, records[0].offset + 8), 11.0);

  // The transformer applies its matrix to arcs as well: the centre moves, the sweep stays.
  OdGrDataTransformer transformer(shift);
  const OdBinaryData moved = write<OdGrDataTransformer>(
      OdDb::kAC1015,
      [](OdGrDataSaver& saver) {
        saver.circularArc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                          1.5, kOdGiArcSimple);
      },
      &transformer);
  records = parse(moved);
  ASSERT_EQ(typesOf(records), std::vector<OdInt32>{4});
  EXPECT_DOUBLE_EQ(doubleAt(moved, records[0].offset + 8), 10.0);
  // The sweep comes after the 8-byte header, the centre (24), the radius (8) and the normal and
  // start vector (48).
  EXPECT_NEAR(doubleAt(moved, records[0].offset + 8 + 24 + 8 + 48), 1.5, 1e-12);
}

TEST_F(ProxyGraphics, MeshAndShellDataBlocks) {
  const OdGePoint3d grid[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0),
                               OdGePoint3d(1, 1, 0)};
  // A grid of 2 by 2 points has one edge along each of its two rows and two columns, hence four
  // visibility values.
  const OdUInt8 visibility[4] = {1, 0, 1, 1};
  OdGiEdgeData edges;
  edges.setVisibility(visibility);
  OdBinaryData bytes = write(OdDb::kAC1015, [&](OdGrDataSaver& saver) {
    saver.mesh(2, 2, grid, &edges, nullptr, nullptr);
  });
  std::vector<Record> records = parse(bytes);
  ASSERT_EQ(typesOf(records), std::vector<OdInt32>{8});
  // Header 16, four points, the edge block (flags and four visibility values), two empty blocks.
  EXPECT_EQ(records[0].size, 16 + 96 + (4 + 16) + 4 + 4);
  EXPECT_EQ(int32At(bytes, records[0].offset + 16 + 96), 0x40);

  // One outer loop of 4 and a hole of 3: 7 edges, 2 faces; odd int16 arrays are padded.
  const OdGePoint3d points[7] = {};
  // A loop is its vertex count followed by that many indices, and a negative count marks a hole in
  // the face before it: 1 + 4 + 1 + 3 gives the nine entries.
  const OdInt32 faces[9] = {4, 0, 1, 2, 3, -3, 4, 5, 6};
  const OdUInt16 colours[7] = {1, 2, 3, 4, 5, 6, 7};
  OdGiEdgeData colouredEdges;
  colouredEdges.setColors(colours);
  bytes = write(OdDb::kAC1015, [&](OdGrDataSaver& saver) {
    saver.shell(7, points, 9, faces, &colouredEdges, nullptr, nullptr);
  });
  records = parse(bytes);
  ASSERT_EQ(typesOf(records), std::vector<OdInt32>{9});
  // The seven colours take 14 bytes and are padded to 16 after the 4 bytes of flags. The face and
  // vertex blocks are empty and take 4 bytes each.
  EXPECT_EQ(records[0].size, 16 + 7 * 24 + 9 * 4 + (4 + 16) + 4 + 4);
}

TEST_F(ProxyGraphics, BoundingBoxWhenProxyGraphicsAreOff) {
  drawing.addTextStyleTable();
  const OdTestEntityPtr entity = drawing.newEntity();
  entity->setDatabaseDefaults(drawing.database.get());
  entity->testImpl()->m_points.append(OdGePoint3d(0, 0, 0));
  entity->testImpl()->m_points.append(OdGePoint3d(4, 3, 0));
  const OdBinaryData drawn =
      write(OdDb::kAC1015, [&](OdGrDataSaver& saver) { saver.saveEntity(entity.get()); });
  EXPECT_EQ(typesOf(parse(drawn)), std::vector<OdInt32>{6});

  drawing.database->setPROXYGRAPHICS(0);
  OdBinaryData boxed =
      write(OdDb::kAC1015, [&](OdGrDataSaver& saver) { saver.saveEntity(entity.get()); });
  std::vector<Record> records = parse(boxed);
  ASSERT_EQ(typesOf(records), (std::vector<OdInt32>{11, 6}));
  // The flat extents from (0,0,0) to (4,3,0) give one rectangle, closed by repeating its first
  // corner: five points.
  EXPECT_EQ(int32At(boxed, records[1].offset + 8), 5);

  // With depth: a second rectangle and four edges.
  entity->testImpl()->m_points.append(OdGePoint3d(4, 3, 2));
  boxed = write(OdDb::kAC1015, [&](OdGrDataSaver& saver) { saver.saveEntity(entity.get()); });
  records = parse(boxed);
  // The third point gives the extents a depth of 2: after the text come two rectangles of five
  // points and four edges of two points, seven records in all.
  ASSERT_EQ(typesOf(records), (std::vector<OdInt32>{11, 6, 6, 6, 6, 6, 6}));
  EXPECT_EQ(int32At(boxed, records[2].offset + 8), 5);
  EXPECT_EQ(int32At(boxed, records[3].offset + 8), 2);

  // Nothing drawn: the header alone.
  const OdBinaryData empty = write(OdDb::kAC1015, [](OdGrDataSaver&) {});
  EXPECT_EQ(empty.length(), 8u);
  EXPECT_TRUE(parse(empty).empty());
}

} // namespace
