// The header variables of real drawings read and written again at the file's own release: the
// written data must be the file's, bit for bit.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

namespace {

using namespace dwg_test;

using namespace dwg_writer_test;

// The header data the database writes at the release after reading `data` into it; `bits` is
// the number of bits written.
Bytes writtenAgain(OdDbDatabase* database, const Bytes& data, OdDb::DwgVersion version,
                   OdDb::MaintReleaseVer maintenance, OdUInt64& bits) {
  // A controller of the release that knows the database without becoming its attached one: the
  // loader stays attached and loads what is opened.
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->startDbSaving(database);
  controller->setDwgVersion(version, maintenance);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  OdBinaryData in;
  in.resize(OdUInt32(data.size()));
  std::copy(data.begin(), data.end(), in.begin());
  OdBinaryData out;
  OdBinaryData handles;
  OdBinaryData strings;
  if (version >= OdDb::kAC1021) {
    const OdSmartPtr<OdDwgR21FileSplitStream> reader =
        OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject();
    reader->setSplitHandles(true);
    reader->openBuffer(&in, controller.get());
    reader->readObjectStreams();
    impl->readDwgHeader(reader.get(), nullptr);
    oddbReadFixedFileRecord(reader->handleStream(), &impl->m_dwgHeaderKept.m_fixedRecord);
    const OdSmartPtr<OdDwgR21FileSplitStream> writer =
        OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject();
    writer->openWriteSplit(&out, &handles, &strings, controller.get());
    writer->writeSizePlaceholder();
    impl->writeDwgHeader(writer.get());
    oddbWriteFixedFileRecord(writer->handleStream(), &impl->m_dwgHeaderKept.m_fixedRecord);
    const OdUInt32 handleBits = writer->handleStream()->bitPosition();
    writer->releaseBuffer();
    bits = writer->handleStart() + handleBits;
  } else {
    const OdSmartPtr<OdDwgFileStream> reader = OdRxObjectImpl<OdDwgFileStream>::createObject();
    reader->openBuffer(&in, controller.get());
    impl->readDwgHeader(reader.get(), nullptr);
    oddbReadFixedFileRecord(reader->handleStream(), &impl->m_dwgHeaderKept.m_fixedRecord);
    // Texts go out with their terminator where the file's have one.
    const OdSmartPtr<FileFormStream> writer = OdRxObjectImpl<FileFormStream>::createObject();
    FileFormStream::s_original = &in;
    writer->openWrite(&out, controller.get());
    impl->writeDwgHeader(writer.get());
    oddbWriteFixedFileRecord(writer->handleStream(), &impl->m_dwgHeaderKept.m_fixedRecord);
    bits = writer->bitPosition();
    writer->releaseBuffer();
    FileFormStream::s_original = nullptr;
  }
  return Bytes(out.begin(), out.end());
}

// Where the written data first differs from the file's; the bits that pad the last byte out
// are not compared, nor a byte that some files have after data that ends with a whole byte.
std::string firstDifference(Bytes expected, Bytes actual, OdUInt64 bits) {
  if (bits % 8 == 0 && expected.size() == actual.size() + 1)
    expected.pop_back();
  if (bits % 8 != 0 && actual.size() == expected.size() && !actual.empty()) {
    const auto padding = OdUInt8(0xFF >> (bits % 8));
    actual.back() = OdUInt8((actual.back() & ~padding) | (expected.back() & padding));
  }
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
    ++at;
  if (at == expected.size() && at == actual.size())
    return std::string();
  std::ostringstream text;
  text << "byte " << at << " of " << expected.size() << " (written " << actual.size() << ")";
  return text.str();
}

TEST(DwgHeaderWriter, CorpusHeadersWriteTheirOwnBitsAgain) {
  CorpusScope scope;
  const std::vector<std::string> files = corpusDrawings("AC1012", "AC1027");
  ASSERT_GT(files.size(), 80u);
  std::size_t compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const Bytes bytes = readBytes(corpusPath(file));
    const Bytes data = headerVariablesData(bytes);
    ASSERT_FALSE(data.empty());
    // Loaded on demand, so that nothing is added to the drawing and its handle seed stays.
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    std::string differs;
    try {
      const OdDbFilerControllerPtr loader = oddbCreateLoader(corpusStream(file));
      loader->setPartialLoading(true);
      loader->startDbLoading(database.get());
      OdUInt64 bits = 0;
      const Bytes written =
          writtenAgain(database.get(), data, loader->dwgVersion(), bytes[11], bits);
      // The writer of this R13 drawing appended the fixed record of later releases, which R13
      // files do not carry: the rest is compared.
      Bytes expected = data;
      if (file == "libredwg/example_r13.dwg" && expected.size() > written.size())
        expected.resize(written.size());
      differs = firstDifference(expected, written, bits);
    } catch (const OdError& error) {
      differs = "OdError " + std::to_string(int(error.code()));
    }
    EXPECT_EQ(differs, "");
    ++compared;
  }
  EXPECT_EQ(compared, files.size());
}

} // namespace
