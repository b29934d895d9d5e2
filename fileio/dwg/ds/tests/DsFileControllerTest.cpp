/*
 * Checks that the data-storage controller can be created by class name and that file and segment
 * headers keep their bytes through reading and writing. One helper extracts a named section from a
 * drawing, the other captures what a callback writes through a flat filer. The header tests
 * compare such captures with the bytes of a real section, or with values set by hand.
 */
#include "fileio/dwg/ds/OdDsFileController.h"

#include "database/core/objects/OdDbMemoryFilers.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r18/tests/DwgCorpusFiles.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(DwgDataStorage, ControllerIsMadeByName) {
  OdTestRuntimeScope runtime;
  // The class must be registered before the lookup by name can find it.
  OdDs::FileController::rxInit();
  const OdRxObjectPtr made = odrxCreateObjectByClassName(u"OdDs::FileController");
  ASSERT_FALSE(made.isNull());
  OdDs::FileControllerPtr controller = OdDs::FileController::cast(made.get());
  ASSERT_FALSE(controller.isNull());
  // Without a database and a stream there is nothing to read.
  bool failed = false;
  try {
    controller->read();
  } catch (const OdError& error) {
    // An OdError with another code leaves the flag false, so the test fails on it too.
    failed = error.code() == eNullObjectPointer;
  }
  EXPECT_TRUE(failed);
  controller.release();
  OdDs::FileController::rxUninit();
}

} // namespace

namespace {

using Bytes = std::vector<OdUInt8>;

// The bytes of a section of a drawing of the 2004 container.
Bytes sectionBytes(const std::string& file, const char16_t* name) {
  Bytes bytes = odTestReadCorpusFile(file);
  OdDwgR18FileController controller;
  controller.setFileStream(OdFlatMemStream::createNew(bytes.data(), bytes.size()));
  // Bytes 0x80 to 0xEB of the file. The call gets a copy, so the file image stays as it was read.
  Bytes block(bytes.begin() + 0x80, bytes.begin() + 0x80 + 0x6C);
  // The order is fixed: the header block locates the page map, and the section map is found
  // through the page map.
  controller.readFileHeaderBlock(block.data());
  controller.readPageMap();
  controller.readSectionMap();
  OdDwgR18FileSection* section = controller.findSection(OdString(name));
  // An empty result makes the caller's size assertion fail before it indexes into the section.
  if (!section)
    return {};
  section->rewind();
  Bytes data(std::size_t(section->length()));
  if (!data.empty())
    section->getBytes(data.data(), OdUInt32(data.size()));
  return data;
}

Bytes written(const std::function<void(OdDbDwgFiler*)>& write) {
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(256);
  write(OdFlatFiler::createObject(stream).get());
  Bytes bytes(std::size_t(stream->length()));
  // Writing leaves the position at the end, so reading back has to start over from the first byte.
  stream->rewind();
  stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

TEST(DataStorageHeaders, TheHeadersOfA2013DrawingReadAndWriteBack) {
  dwg_test::CorpusScope scope;
  Bytes section = sectionBytes("libredwg/2013/Line.dwg", u"AcDb:AcDsPrototype_1b");
  // 0x930 is 0x900 + 48, the end of the segment table's header, so the ranges compared below stay
  // inside the section.
  ASSERT_GT(section.size(), 0x930u);
  {
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    const OdDs::FileControllerPtr controller = OdDs::FileController::createObject();
    controller->setDatabase(database.get());
    controller->setStream(OdFlatMemStream::createNew(section.data(), section.size()));
    controller->read();
    const OdDs::FileHeader& file = controller->fileHeader();
    EXPECT_EQ(file.m_values[0], 0x6472616Au);
    EXPECT_EQ(file.segmentIndexOffset(), 0x900u);
    EXPECT_EQ(file.segmentIndexEntryCount(), 17u);
    const OdDs::SegmentHeader& index = controller->segmentTable().m_header;
    EXPECT_EQ(index.m_signature, 0xD5ACu);
    EXPECT_EQ(std::string(index.m_name, 6), "segidx");
    // The fill is checked in the raw section because reading a header skips it.
    EXPECT_EQ(Bytes(section.begin() + 0x928, section.begin() + 0x930), Bytes(8, 'U'));

    // Written back, both are the bytes they were read from.
    EXPECT_EQ(written([&](OdDbDwgFiler* filer) { file.write(filer); }),
              Bytes(section.begin(), section.begin() + 56));
    EXPECT_EQ(written([&](OdDbDwgFiler* filer) { index.write(filer); }),
              Bytes(section.begin() + 0x900, section.begin() + 0x930));
  }
}

TEST(DataStorageHeaders, ASegmentFlaggedOneIsWrittenWith48) {
  OdTestRuntimeScope runtime;
  OdDs::SegmentHeader header;
  header.m_signature = 0xD5AC;
  std::memcpy(header.m_name, "_data_", 6);
  // Different values in each word make a swapped or shifted word show up: word 7 must come back as
  // 8.
  for (int i = 0; i < OdDs::SegmentHeader::kValueCount; ++i)
    header.m_values[i] = OdUInt32(i + 1);
  // Set after the loop, which had put 2 here. With this flag the size word, 3 from the loop, is
  // written as 48.
  header.m_values[1] = 1;
  const Bytes bytes = written([&](OdDbDwgFiler* filer) { header.write(filer); });
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes[0x10], 48);
  EXPECT_EQ(Bytes(bytes.begin() + 0x28, bytes.end()), Bytes(8, 'U'));

  // Read back: the fill is skipped, the word beside the name is 0.
  Bytes copy = bytes;
  std::fill(copy.begin() + 0x28, copy.end(), OdUInt8(0));
  OdDs::SegmentHeader read;
  // A nonzero start value proves that reading clears the field.
  read.m_reserved = 7;
  read.read(OdFlatFiler::createObject(OdFlatMemStream::createNew(copy.data(), copy.size())));
  EXPECT_EQ(read.m_reserved, 0u);
  EXPECT_EQ(read.m_values[2], 48u);
  EXPECT_EQ(read.m_values[7], 8u);
  EXPECT_EQ(std::string(read.m_name, 6), "_data_");
}

} // namespace
