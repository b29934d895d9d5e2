/*
 * Carries ACIS models, single records and SAT tokens between strings and the library's readers and
 * writers, by way of memory streams. When writing, a writer fills a sink over a memory stream and
 * the stream's bytes are returned; when reading, a string becomes a stream, then a source, then a
 * text or binary reader. Record helpers take the version from the caller, and a record has to be
 * read at the version and with the geometry-count setting it was written with. A scoped clock
 * makes written dates repeatable.
 */
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/EntityFactory.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamInBinaryOD.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutBinaryOD.h"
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
  // Writing leaves the position behind the last byte; without the rewind a reader would start at
  // the end.
  stream->rewind();
  return OdStreamBufPtr(stream.get());
}

std::string bytesOf(OdStreamBuf* stream) {
  std::string bytes(static_cast<std::size_t>(stream->length()), '\0');
  // The stream usually comes straight from a writer, so the position has to go back to the start
  // before the bytes are read.
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

std::string writeModel(ACIS::File& file, OdUInt32 flags) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(2048);
  // EXPECT_TRUE does not stop the test, so after a failed write the caller still gets whatever
  // bytes the stream holds.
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

std::string satRecord(ACIS::ENTITY* record, OdInt32 version, bool noGeometryCounts) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  ACIS::AUXStreamBufODOutImpl sink(stream.get());
  ACIS::AUXStreamOutTextOD out(&sink, version);
  // The setting has to be in place before the record is written, and readSatRecord must be given
  // the same value to read the text back.
  out.setNoGeometryCounts(noGeometryCounts);
  ACIS::acisWriteEntityRecord(record, out);
  return bytesOf(stream.get());
}

ACIS::ENTITY* readSatRecord(ACIS::File& file, const std::string& text, OdInt32 version,
                            bool noGeometryCounts) {
  const OdStreamBufPtr stream = streamOf(text);
  ACIS::AUXStreamBufODInImpl source(stream.get());
  source.setBinary(false);
  ACIS::AUXStreamInTextOD in(&source, version);
  // The reader is bound to the file before the record is read, as references and subtype objects
  // belong to a file.
  in.setFile(&file);
  in.setNoGeometryCounts(noGeometryCounts);
  ACIS::ENTITY* record = nullptr;
  // A failed read marks the test as failed but does not stop it; the record starts as null, so
  // callers should check it before use.
  EXPECT_EQ(ACIS::acisReadEntityRecord(&file, in, record), ACIS::kRecordRead);
  return record;
}

std::string sabRecord(ACIS::ENTITY* record, OdInt32 version) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  {
    ACIS::AUXStreamBufODOutImpl sink(stream.get());
    ACIS::AUXStreamOutBinaryOD out(&sink, version, 1e-6);
    ACIS::acisWriteEntityRecord(record, out);
    out.endTextBlock();
  }
  return bytesOf(stream.get());
}

ACIS::ENTITY* readSabRecord(ACIS::File& file, const std::string& bytes, OdInt32 version) {
  const OdStreamBufPtr stream = streamOf(bytes);
  ACIS::AUXStreamBufODInImpl source(stream.get());
  ACIS::AUXStreamInBinaryOD in(&source);
  // The bytes have no file header to take a version from, so it is set by hand before the read.
  in.setVersion(version);
  in.setFile(&file);
  ACIS::ENTITY* record = nullptr;
  EXPECT_EQ(ACIS::acisReadEntityRecord(&file, in, record), ACIS::kRecordRead);
  return record;
}

// Members are built in the order of their declaration: stream, source on the stream, reader on the
// source. Reordering them in the class would hand out pointers to members not yet built.
SatTextReader::SatTextReader(ACIS::File& file, const std::string& text, OdInt32 version)
    : m_stream(streamOf(text)), m_source(m_stream.get()), m_in(&m_source, version) {
  m_source.setBinary(false);
  m_in.setFile(&file);
}

// White space in front of the byte is consumed for good; the byte itself is given back by stepping
// back one. Bytes up to 32 are skipped, so a result of 0 can only mean the end.
char SatTextReader::peek() {
  while (!m_source.isEof()) {
    const OdUInt8 byte = m_source.getByte();
    if (byte > 32) {
      m_source.seek(-1, OdSeek::kFromCurrent);
      return static_cast<char>(byte);
    }
  }
  return 0;
}

// Version 700 with two records starts with "700 2 1 0". The header line appears from 200 on, and
// in it the number before a word is the word's length, with "@" in front from 700 on.
std::string satModel(OdInt32 version, const std::vector<std::string>& records) {
  std::string text = std::to_string(version) + " " + std::to_string(records.size()) + " 1 0 \r\n";
  if (version >= 200)
    text += version >= 700 ? "@4 test @4 ACIS @0 \r\n" : "4 test 4 ACIS 0 \r\n";
  text += "1 9.9999999999999995e-007 1e-010 \r\n";
  // A record given with its end (as a record writer writes it) is taken as it is.
  for (const std::string& record : records)
    text += record.find('#') == std::string::npos ? record + " #\r\n"
            : record.back() == '\n'               ? record
                                                  : record + "\r\n";
  text += version >= 21800 ? "End-of-ASM-data \r\n" : "End-of-ACIS-data \r\n";
  return text;
}

// Keeps the reader that was set before, and the destructor puts it back; nested clocks therefore
// have to end in reverse order, as scopes do.
PinnedClock::PinnedClock() : m_previous(odrxSetLocalClockReader(&readPinnedClock)) {}

PinnedClock::~PinnedClock() {
  odrxSetLocalClockReader(m_previous);
}

} // namespace acistest
