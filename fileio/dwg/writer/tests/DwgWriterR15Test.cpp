// The R13 to 2000 writer: the file layout, the object map, the records and whole drawings read
// back by the engine's own reader.

#include "fileio/dwg/writer/OdDwgFileWriter.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

// The bytes of a memory stream.
Bytes bytesOf(OdStreamBuf* stream) {
  Bytes bytes(std::size_t(stream->length()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

Bytes saved(OdDbDatabase* database, OdDb::DwgVersion version) {
  const OdStreamBufPtr stream = memoryStream({});
  database->writeDrawing(stream, OdDb::kDwg, version);
  return bytesOf(stream);
}

TEST(DwgWriterR15, NewDrawingReadsBack) {
  CorpusScope scope;
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1012, OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}) {
    SCOPED_TRACE(version);
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    const Bytes bytes = saved(database.get(), version);
    ASSERT_GT(bytes.size(), 1000u);
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(bytes));
    EXPECT_EQ(back->originalFileVersion(), version);
  }
}

} // namespace
