#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/EntityFactory.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"

#include "runtime/streams/MemoryStream.h"
#include "runtime/values/OdJulianDateTime.h"

#include "platform/win32/time/WinTime.h"

#include <gtest/gtest.h>

namespace acistest {

namespace {

void readPinnedClock(SYSTEMTIME* now) {
  *now = SYSTEMTIME{1980, 1, 3, 2, 2, 3, 55, 0};
}

} // namespace

OdStreamBufPtr streamOf(const std::string& bytes) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(2048);
  if (!bytes.empty())
    stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  stream->rewind();
  return OdStreamBufPtr(stream.get());
}

std::string bytesOf(OdStreamBuf* stream) {
  std::string bytes(static_cast<std::size_t>(stream->length()), '\0');
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

std::string writeModel(ACIS::File& file, OdUInt32 flags) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(2048);
  EXPECT_TRUE(file.writeStream(stream.get(), flags, true)) << "flags " << std::hex << flags;
  return bytesOf(stream.get());
}

bool readModel(ACIS::File& file, const std::string& bytes, bool oneBody, OdUInt32* versionWord) {
  const OdStreamBufPtr stream = streamOf(bytes);
  try {
    return file.read(stream.get(), versionWord, true, oneBody);
  } catch (...) {
    return false;
  }
}

OdInt32 abExceptionCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const ACIS::ABException& error) {
    return error.code();
  }
  return 0;
}

std::string satRecord(ACIS::ENTITY* record, OdInt32 version) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  ACIS::AUXStreamBufODOutImpl sink(stream.get());
  ACIS::AUXStreamOutTextOD out(&sink, version);
  ACIS::acisWriteEntityRecord(record, out);
  return bytesOf(stream.get());
}

ACIS::ENTITY* readSatRecord(ACIS::File& file, const std::string& text, OdInt32 version) {
  const OdStreamBufPtr stream = streamOf(text);
  ACIS::AUXStreamBufODInImpl source(stream.get());
  source.setBinary(false);
  ACIS::AUXStreamInTextOD in(&source, version);
  in.setFile(&file);
  ACIS::ENTITY* record = nullptr;
  EXPECT_EQ(ACIS::acisReadEntityRecord(&file, in, record), ACIS::kRecordRead);
  return record;
}

PinnedClock::PinnedClock() : m_previous(odrxSetLocalClockReader(&readPinnedClock)) {}

PinnedClock::~PinnedClock() {
  odrxSetLocalClockReader(m_previous);
}

} // namespace acistest
