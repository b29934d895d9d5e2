// The R13 to 2000 writer: the file layout, the object map, the records and whole drawings read
// back by the engine's own reader.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbMText.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

// The length test comes first, so a pattern running past the end gives false instead of reading
// outside the file.
bool holdsAt(const Bytes& bytes, std::size_t at, const Bytes& expected) {
  return at + expected.size() <= bytes.size() &&
         std::equal(expected.begin(), expected.end(), bytes.begin() + std::ptrdiff_t(at));
}

// Gives the offset of the first occurrence, or bytes.size() when the pattern is absent. Compare
// the result with the size before using it as a position.
std::size_t find(const Bytes& bytes, const Bytes& pattern) {
  return std::size_t(std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) -
                     bytes.begin());
}

const Bytes kFileHeaderEnd = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                              0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
// Shorter than the other sentinels: this and kClassesBegin hold 8 bytes, so a match with them
// proves the start of a section only.
const Bytes kHeaderBegin = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9};
const Bytes kClassesBegin = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5};
const Bytes kClassesEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                           0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
const Bytes kImageBegin = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                           0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const Bytes kImageEnd = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                         0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
const Bytes kSecondHeaderBegin = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                  0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
const Bytes kSecondHeaderEnd = {0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40,
                                0xAC, 0xDB, 0xBF, 0xF6, 0xED, 0xC3, 0x55, 0xFE};

// A round trip through the engine's reader: the release found in the file must be the one asked
// for.
TEST(DwgWriterR15, NewDrawingReadsBackAtEveryRelease) {
  CorpusScope scope;
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1012, OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}) {
    SCOPED_TRACE(version);
    // A fresh drawing for each release, so that no save starts from what an earlier one left.
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    const Bytes bytes = savedDrawing(database.get(), version);
    ASSERT_GT(bytes.size(), 1000u);
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(bytes));
    EXPECT_EQ(back->originalFileVersion(), version);
    // The scope outlives the loop and nothing here clears the list, so a warning from one release
    // also fails the rounds after it.
    EXPECT_TRUE(scope.host().m_warnings.empty());
  }
}

// A paper-space viewport saved at each release reads back with its view: releases up to R14
// carry it in the "MVIEW" extended data and the round-trip record, which the load takes out again.
TEST(DwgWriterR15, PaperSpaceViewportsKeepTheirViewAtEveryRelease) {
  CorpusScope scope;
  for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1012, OdDb::kAC1014, OdDb::kAC1015,
                                         OdDb::kAC1018b, OdDb::kAC1027}) {
    SCOPED_TRACE(version);
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    // The lambda closes the table and the record when it returns and hands out the id alone. A
    // changed object still open for write would end the save with eWasOpenForWrite.
    const OdDbObjectId layer = [&] {
      const OdDbLayerTablePtr table =
          OdDbLayerTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
      const OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
      record->setName(OdString(u"WALLS"));
      return table->add(record.get());
    }();
    {
      // The inner block closes the paper space and its viewports before the save, for the same
      // reason as the layer table.
      const OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::cast(
          database->getPaperSpaceId().openObjectOrThrow(OdDb::kForWrite));
      // The two viewports differ only in their centre, x 50 and x 51, which tells them apart after
      // the load.
      for (int i = 0; i < 2; ++i) {
        const OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(OdGePoint3d(50.0 + i, 30.0, 0.0));
        viewport->setWidth(40.0);
        viewport->setHeight(20.0);
        viewport->setViewHeight(10.0);
        viewport->setViewTarget(OdGePoint3d(1, 2, 3));
        // 0.25 and the other view values are exact in binary, so the checks below can compare
        // without a tolerance.
        viewport->setTwistAngle(0.25);
        viewport->setGridOn();
        viewport->setRenderMode(3);
        OdDbObjectIdArray layers;
        layers.append(layer);
        viewport->freezeLayersInViewport(layers);
        paper->appendEntity(viewport.get());
      }
    }
    const OdDbDatabasePtr back =
        scope.host().readDrawingStream(memoryStream(savedDrawing(database.get(), version)));
    const OdDbBlockTableRecordPtr readPaper =
        OdDbBlockTableRecord::cast(back->getPaperSpaceId().openObjectOrThrow());
    int viewports = 0;
    for (OdDbObjectIteratorPtr it = readPaper->newIterator(); !it->done(); it->step()) {
      const OdDbViewportPtr viewport = OdDbViewport::cast(it->entity().get());
      // Only the viewport centred at x 51 is checked; the one at 50 and whatever else lies in
      // paper space is passed over.
      if (viewport.isNull() || viewport->centerPoint().x != 51.0)
        continue;
      ++viewports;
      EXPECT_EQ(viewport->width(), 40.0);
      EXPECT_EQ(viewport->viewHeight(), 10.0);
      EXPECT_EQ(viewport->viewTarget(), OdGePoint3d(1, 2, 3));
      EXPECT_EQ(viewport->twistAngle(), 0.25);
      EXPECT_TRUE(viewport->isGridOn());
      OdDbObjectIdArray frozen;
      viewport->getFrozenLayerList(frozen);
      // Stops the test here if the list is empty, since the next check indexes its first element.
      ASSERT_EQ(frozen.length(), 1u);
      // Compared by name, because the layer belongs to the drawing read back and the id above to
      // the drawing that was saved.
      EXPECT_EQ(OdDbLayerTableRecord::cast(frozen[0].openObjectOrThrow())->getName(),
                OdString(u"WALLS"));
      // R12 has no round-trip record; R13 keeps the render mode only from R14 on.
      EXPECT_EQ(viewport->renderMode(), version >= OdDb::kAC1014 ? 3 : 0);
      // The chain starts with the application's name, so a first item without a successor means no
      // data is left under "ACAD". The null test must stay first, as next() is called on the
      // result.
      EXPECT_TRUE(viewport->getXData(OdString(u"ACAD")).isNull() ||
                  viewport->getXData(OdString(u"ACAD"))->next().isNull());
    }
    // Without this count a viewport lost in the save would pass, as the checks in the loop would
    // not run at all.
    EXPECT_EQ(viewports, 1);
  }
}

// An empty drawing as R13 and as 2000: the order of the sections, the locators of both headers
// and the header's CRC with its mask.
TEST(DwgWriterR15, EmptyDrawingLayout) {
  CorpusScope scope;
  // What differs between the two releases: the number of locator records, the value XORed onto the
  // header's CRC, and the byte at offset 17.
  struct Row {
    OdDb::DwgVersion version;
    OdUInt32 records;
    OdUInt16 mask;
    OdUInt8 byte17;
  };
  for (const Row& row : {Row{OdDb::kAC1012, 5, 0x3CC4, 0}, Row{OdDb::kAC1015, 6, 0x8461, 0x1F}}) {
    SCOPED_TRACE(row.version);
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    const Bytes file = savedDrawing(database.get(), row.version);
    EXPECT_EQ(file[12], 1);
    EXPECT_EQ(file[17], row.byte17);
    ASSERT_EQ(littleLong(file, 21), row.records);
    // The records start at 25, after the count at 21, and take 9 bytes each: a number, a position
    // and a size. Five records put the CRC at 70 and six at 79; the end sentinel follows its two
    // bytes, at 72 or 81.
    const std::size_t crcAt = 25 + 9 * std::size_t(row.records);
    EXPECT_EQ(crcAt + 2, row.records == 5 ? 72u : 81u);
    EXPECT_TRUE(holdsAt(file, crcAt + 2, kFileHeaderEnd));
    // The CRC starts from 0 and covers each byte before its own place, the locator records
    // included.
    EXPECT_EQ(OdUInt16(oddwgCrc16(0, file.data(), crcAt) ^ row.mask), littleShort(file, crcAt));

    // Position and size by record number, so the checks don't depend on the order of the records.
    // Indexing a number that is absent adds a pair of zeros.
    std::map<int, std::pair<OdUInt32, OdUInt32>> locators;
    for (OdUInt32 i = 0; i < row.records; ++i) {
      const std::size_t at = 25 + 9 * std::size_t(i);
      locators[file[at]] = {littleLong(file, at + 1), littleLong(file, at + 5)};
    }
    EXPECT_TRUE(holdsAt(file, locators[0].first, kHeaderBegin));
    EXPECT_TRUE(holdsAt(file, locators[1].first, kClassesBegin));
    EXPECT_EQ(littleShort(file, locators[4].first + 2), 0); // MEASUREMENT of a new drawing

    // No preview: its sentinel, RL 1, RC 0 and the end sentinel.
    const OdUInt32 image = littleLong(file, 13);
    EXPECT_TRUE(holdsAt(file, image, kImageBegin));
    EXPECT_EQ(littleLong(file, image + 16), 1u);
    EXPECT_EQ(file[image + 20], 0);
    // 16 bytes of sentinel, 4 of size and 1 of count put the end sentinel at 21.
    EXPECT_TRUE(holdsAt(file, image + 21, kImageEnd));

    const std::size_t second = find(file, kSecondHeaderBegin);
    // find() gives the file size when the sentinel is missing, and the reads below would then
    // leave the file.
    ASSERT_LT(second, file.size());
    const OdUInt32 secondSize = littleLong(file, second + 16);
    if (row.version == OdDb::kAC1012) {
      // count() and not operator[], which would insert the record it is asked about.
      EXPECT_EQ(locators.count(5), 0u);
      // The template right after the classes, then 124 zero words.
      const std::size_t classesEnd = find(file, kClassesEnd) + 16;
      EXPECT_EQ(locators[4].first, classesEnd);
      // Skips the 4 bytes of the template; 124 words of 4 bytes make 496.
      EXPECT_EQ(std::count(file.begin() + std::ptrdiff_t(classesEnd) + 4,
                           file.begin() + std::ptrdiff_t(classesEnd) + 4 + 496, 0),
                496);
    } else {
      EXPECT_TRUE(holdsAt(file, locators[5].first, {0xFF, 0x77, 0x01}));
      // 31 is the sum of the fields before it: marker 3, release and maintenance 4, save count 4,
      // a long 4, the two save parts 4, a long 4 and two more release pairs 8.
      EXPECT_EQ(littleShort(file, locators[5].first + 31), 0x0005);
      EXPECT_EQ(littleShort(file, locators[5].first + 33), 0x0893);
      // The template closes the file, right after the second header.
      EXPECT_EQ(locators[4].first + 4, file.size());
      // The sum comes to second + 16 + secondSize: the size counts its own 4 bytes and runs up to
      // the end sentinel.
      const std::size_t secondEnd = second + 20 + (secondSize - 14) + 2 + 8;
      EXPECT_TRUE(holdsAt(file, secondEnd, kSecondHeaderEnd));
      EXPECT_EQ(secondEnd + 16, locators[4].first);
    }

    // The second header repeats the locators.
    OdBinaryData body;
    body.resize(secondSize);
    // Starts behind the sentinel and the size field, 16 + 4 bytes, where the bit-coded fields
    // begin.
    std::copy(file.begin() + std::ptrdiff_t(second) + 20,
              file.begin() + std::ptrdiff_t(second) + 20 + secondSize, body.begin());
    const OdSmartPtr<OdDwgStream> in = OdRxObjectImpl<OdDwgStream>::createObject();
    in->openForRead(&body);
    // The second header opens with its own position in the file. From here each read depends on
    // the ones before it, so the skipped values must be read too.
    EXPECT_EQ(OdUInt32(in->readInt32()), OdUInt32(second));
    for (int i = 0; i < 13; ++i)
      in->readRawChar();
    EXPECT_EQ(in->readInt16(), 0x0617);
    in->readRawShort();
    // The loop below reads this many records, so a wrong count would misread everything after it.
    ASSERT_EQ(OdUInt32(in->readInt32()), row.records);
    for (OdUInt32 i = 0; i < row.records; ++i) {
      const int number = in->readRawChar();
      const OdUInt32 seeker = OdUInt32(in->readInt32());
      const OdUInt32 size = OdUInt32(in->readInt32());
      // A number the first header lacks yields a pair of zeros from the map and so fails the
      // comparison.
      EXPECT_EQ(std::make_pair(seeker, size), locators[number]) << number;
    }
    EXPECT_EQ(in->readInt16(), 14);
  }
}

// An object map writer whose map the test fills.
class MapWriter : public OdDwgFileWriter {
public:
  // Opens the protected map to the test, which can then write an object map without saving a
  // drawing.
  ObjectMap& map() { return m_objectMap; }
  void start() { wrapOutputInCrc(); }
};

TEST(DwgWriterR15, ObjectMapChunks) {
  // Both pairs are a handle and a file position; the bytes encode the step from the previous pair
  // to the current one.
  struct Encoding {
    std::pair<OdUInt64, OdUInt64> previous;
    std::pair<OdUInt64, OdUInt64> current;
    Bytes bytes;
  };
  // Seven bits a byte, low bits first, 0x80 meaning more follow. The position step is signed, with
  // 0x40 in its last byte for minus: 10 to 5 gives 0x45. A step of 200 becomes C8 01, since 0x48
  // alone would read as negative. In the last row 0x100000 leaves 0x40 in its third group, which
  // collides with the sign bit, so a fourth byte carries the sign.
  const Encoding encodings[] = {
      {{0, 0}, {0x81, 0}, {0x81, 0x01, 0x00}},
      {{0, 10}, {1, 5}, {0x01, 0x45}},
      {{0, 0}, {1, 200}, {0x01, 0xC8, 0x01}},
      {{5, 0x100000},
       {0x12345678ABull, 0},
       {0xA6, 0xF1, 0xD9, 0xA2, 0xA3, 0x02, 0x80, 0x80, 0xC0, 0x40}},
  };
  for (const Encoding& row : encodings) {
    OdUInt8 bytes[24];
    const OdUInt32 length = oddbEncodeObjectMapEntry(row.previous, row.current, bytes);
    EXPECT_EQ(Bytes(bytes, bytes + length), row.bytes);
  }

  // Entries of two bytes each: 1016 of them fill a chunk of 2032 bytes; one more starts a second
  // chunk, whose first entry is absolute.
  for (const OdUInt64 entries : {1016u, 1017u}) {
    SCOPED_TRACE(entries);
    const OdSmartPtr<MapWriter> writer = OdRxObjectImpl<MapWriter>::createObject();
    const OdStreamBufPtr stream = memoryStream({});
    writer->setStreamAndPreview(stream, nullptr);
    // Called once the stream is set and before the map is written, since the CRC of each chunk is
    // checked below.
    writer->start();
    // Handles one apart at position 0 encode as 01 00, which gives the two bytes an entry.
    for (OdUInt64 handle = 1; handle <= entries; ++handle)
      writer->map()[handle] = {handle, 0};
    writer->writeObjectMap();
    const Bytes file = streamBytes(stream.get());
    // Lengths and CRCs in the map have the high byte first, unlike the rest of the file. The
    // length counts its own two bytes: 2032 + 2.
    ASSERT_EQ((file[0] << 8) | file[1], 2034);
    // Seeded with 0xC0C1 and taken over the length and the data; its two bytes put the next chunk
    // at 2036.
    EXPECT_EQ(OdUInt16(oddwgCrc16(0xC0C1, file.data(), 2034)), (file[2034] << 8) | file[2035]);
    const std::size_t next = 2036;
    if (entries == 1016) {
      // A chunk of length 2 holds no entries and ends the map; with its CRC it takes the last 4
      // bytes.
      EXPECT_TRUE(holdsAt(file, next, {0x00, 0x02}));
      EXPECT_EQ(file.size(), next + 4);
    } else {
      // Handle 1017 is written whole as F9 07, where a step from 1016 would be 01. Length 5 is 2 +
      // 3, and the CRC puts the closing chunk 7 bytes on.
      EXPECT_TRUE(holdsAt(file, next, {0x00, 0x05, 0xF9, 0x07, 0x00}));
      EXPECT_TRUE(holdsAt(file, next + 7, {0x00, 0x02}));
    }
  }
}

TEST(DwgWriterR15, TypeNumbersOfListedClasses) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  OdRxClass* polyline = OdDbPolyline::classDescriptor();
  ASSERT_EQ(oddbDwgClassType(polyline), 77);
  // Puts the class in the drawing's list, which is where the R14 number below comes from.
  oddbAddClass(database.get(), polyline, false);
  const OdSmartPtr<OdDwgFileWriter> writer = OdRxObjectImpl<OdDwgFileWriter>::createObject();
  writer->startDbSaving(database.get());
  writer->setDwgVersion(OdDb::kAC1014, 0);
  // For R14 the number comes from the class list, at 500 or above; for 2000 the same class has its
  // fixed number, 77.
  EXPECT_GE(writer->objectTypeNumber(polyline), 500);
  writer->setDwgVersion(OdDb::kAC1015, 0);
  EXPECT_EQ(writer->objectTypeNumber(polyline), 77);
  // A class the list lacks where the number must come from it.
  writer->setDwgVersion(OdDb::kAC1014, 0);
  // MText was not added to the list and still gets a number for R14, whereas the hatch below
  // cannot do without the list.
  EXPECT_EQ(errorCodeOf([&] { writer->objectTypeNumber(OdDbMText::classDescriptor()); }), eOk);
  EXPECT_EQ(errorCodeOf([&] { writer->objectTypeNumber(OdDbHatch::classDescriptor()); }),
            eInvalidKey);
  writer->endDbSaving();
}

TEST(DwgWriterR15, LargeRecordsAndSavesCounted) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbMTextPtr text = OdDbMText::createObject();
  // 40000 characters make a record longer than 32767 bytes, beyond what a signed 16-bit size
  // holds.
  OdString contents;
  for (int i = 0; i < 4000; ++i)
    contents += OdString(u"0123456789");
  text->setContents(contents);
  const OdDbObjectId id =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull(OdDb::kForWrite))
          ->appendEntity(text);
  text->downgradeToRead();

  // Two saves: both files read back whole, and their save counts follow each other.
  const Bytes first = savedDrawing(database.get(), OdDb::kAC1015);
  const Bytes second = savedDrawing(database.get(), OdDb::kAC1015);
  OdUInt32 counts[2] = {};
  int index = 0;
  for (const Bytes* file : {&first, &second}) {
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(*file));
    // Found by handle, which the file keeps; the object id belongs to the drawing that was saved.
    const OdDbMTextPtr read =
        OdDbMText::cast(back->getObjectIdByHandle(id.getHandle()).openObjectOrNull());
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read->contents(), contents);
    // The sixth locator record: 25 + 9 * 5 is its start and 1 skips its number, leaving the
    // position of the auxiliary header. The save count lies 7 bytes into that, after the marker
    // and the release pair.
    const OdUInt32 aux = littleLong(*file, 25 + 9 * 5 + 1);
    counts[index++] = littleLong(*file, aux + 7);
  }
  EXPECT_EQ(counts[1], counts[0] + 1);

  // An object still open for write and changed cannot be saved; the save fails with the
  // object's id and the drawing stays as it was.
  OdDbObjectId recordId;
  {
    // The block closes the new record and the dictionary, so that the record opened below is the
    // only object held.
    const OdDbXrecordPtr record = OdDbXrecord::createObject();
    recordId = OdDbDictionary::cast(
                   database->getNamedObjectsDictionaryId().openObjectOrNull(OdDb::kForWrite))
                   ->setEntry(OdString(u"HELD"), record);
  }
  const OdDbXrecordPtr held = OdDbXrecord::cast(recordId.openObjectOrNull(OdDb::kForWrite));
  // The change matters as much as the open: the record must be both open for write and modified
  // for the save to fail.
  held->setMergeStyle(2);
  try {
    savedDrawing(database.get(), OdDb::kAC1015);
    ADD_FAILURE() << "saved";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eWasOpenForWrite);
    // The context comes as its base type; the cast gives null if the error carries no object id,
    // which the assertion catches before the id is read.
    const OdErrorContextWithId* context =
        dynamic_cast<const OdErrorContextWithId*>(error.context().get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->objectId(), recordId);
  }
  // The failed save neither closes the caller's object nor drops its pending change.
  EXPECT_TRUE(held->isWriteEnabled());
  EXPECT_EQ(held->mergeStyle(), 2);
}

} // namespace
