/*
 * Writes result buffers to a test filer and reads them back, checking which sequence of filer
 * values a group code produces and that the text form survives the trip. A fixture supplies the
 * database and a target object, so that rows carrying handles have something to point at. Each
 * case writes, rewinds and reads, then compares the buffer, the result code or the read position.
 * The refusal cases bypass the buffer writer and put raw values into the filer, which lets them
 * feed the reader input such as a negative chunk length.
 */
#include "database/core/values/OdDbFilerUtils.h"

#include "database/core/objects/tests/ObjectDataTestSupport.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dbobjdata_test::Chain;
using dbobjdata_test::describe;
using dbobjdata_test::ObjectDataFixture;
using Kind = OdTestFilerValueKind;

// The buffer as "code:value", handles and the small integer kinds included.
std::string text(const OdResBuf* buffer) {
  const int code = buffer->groupCode();
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::Int8:
    return std::to_string(code) + ":" + std::to_string(buffer->getInt8());
  case OdDxfValueKind::Int64:
    return std::to_string(code) + ":" + std::to_string(buffer->getInt64());
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner: {
    // Code -1 stores an object id and its getHandle is refused with eInvalidResBuf, so the handle
    // is taken from the id. The pointer and owner codes such as 330 store the handle itself.
    const OdDbHandle handle =
        code == -1 ? buffer->storedObjectId().getHandle() : buffer->getHandle();
    return std::to_string(code) + ":" + odTestPrintable(handle.toHexString());
  }
  default:
    return describe(buffer).front();
  }
}

OdResBufPtr withHandle(int code, const OdDbObjectId& id) {
  OdResBufPtr buffer = OdResBuf::newRb(code);
  buffer->setHandle(id.getHandle());
  return buffer;
}

TEST(ResBufDwgFiling, EachKindGoesThroughItsWriterAndBack) {
  ObjectDataFixture f;
  const OdDbObjectId target = f.addObject();
  OdBinaryData chunk;
  chunk.resize(3, 9);
  OdResBufPtr binary = OdResBuf::newRb(310);
  binary->setBinaryChunk(chunk);
  struct Row {
    OdResBufPtr buffer;
    std::vector<Kind> kinds;
  };
  // The expected kinds begin with Int16 because the group code goes out first. Code 310 then adds
  // a length and the bytes, code 5 goes out as a soft pointer id while 320 stays a plain handle,
  // and -3 has no value after its code.
  const Row rows[] = {
      {OdResBuf::newRbFromOdString(1, u"TEXT"), {Kind::Int16, Kind::String}},
      {OdResBuf::newRbInt8(280, -3), {Kind::Int16, Kind::Int8}},
      {OdResBuf::newRbInt16(70, 4), {Kind::Int16, Kind::Int16}},
      {OdResBuf::newRbInt32(90, 5), {Kind::Int16, Kind::Int32}},
      {OdResBuf::newRbInt64(160, 6), {Kind::Int16, Kind::Int64}},
      {OdResBuf::newRbDouble(50, 0.5), {Kind::Int16, Kind::Double}},
      {OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3)), {Kind::Int16, Kind::Point3d}},
      {binary, {Kind::Int16, Kind::Int32, Kind::Bytes}},
      {withHandle(5, target), {Kind::Int16, Kind::SoftPointerId}},
      {withHandle(320, target), {Kind::Int16, Kind::Handle}},
      {withHandle(330, target), {Kind::Int16, Kind::SoftPointerId}},
      {withHandle(340, target), {Kind::Int16, Kind::HardPointerId}},
      {withHandle(350, target), {Kind::Int16, Kind::SoftOwnershipId}},
      {withHandle(360, target), {Kind::Int16, Kind::HardOwnershipId}},
      {OdResBuf::newRbObjectId(-1, target), {Kind::Int16, Kind::SoftPointerId}},
      {OdResBuf::newRb(-3), {Kind::Int16}},
  };
  for (const Row& row : rows) {
    const std::string expected = text(row.buffer);
    SCOPED_TRACE(expected);
    // A new filer for each row keeps kinds() and values() to that row alone.
    OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kCurrentVersion, f.database);
    oddbDwgOutResBuf(filer, row.buffer);
    EXPECT_EQ(filer->kinds(), row.kinds);
    filer->rewind();
    const OdResBufPtr back = oddbReadResBuf(filer);
    EXPECT_EQ(text(back), expected);
    // Equality here means the reader consumed everything the writer put out, with nothing left
    // over.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
  }
}

TEST(ResBufDwgFiling, ColoursAndRefusedCodes) {
  ObjectDataFixture f;
  OdResBufPtr colour = OdResBuf::newRb(5011);
  OdCmColor red;
  red.setRGB(255, 0, 0);
  colour->setColor(red);
  OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kCurrentVersion, f.database);
  oddbDwgOutResBuf(filer, colour);
  filer->rewind();
  EXPECT_EQ(oddbReadResBuf(filer)->getColor()->color(), red.color());

  const auto readAfter = [&](const std::function<void(OdTestDwgFiler*)>& write) {
    OdTestDwgFilerPtr input = OdTestDwgFiler::create();
    write(input);
    input->rewind();
    return odTestCodeOf([&] { oddbReadResBuf(input); });
  };
  EXPECT_EQ(readAfter([](OdTestDwgFiler* input) { input->writeInt16(80); }), eInvalidGroupCode);
  // The length follows the code, and -1 is rejected as an improper read. A length of 0, tried
  // next, gives eOk with nothing after it.
  EXPECT_EQ(readAfter([](OdTestDwgFiler* input) {
              input->writeInt16(310);
              input->writeInt32(-1);
            }),
            eObjectImproperlyRead);
  EXPECT_EQ(readAfter([](OdTestDwgFiler* input) {
              input->writeInt16(310);
              input->writeInt32(0);
            }),
            eOk);
}

TEST(ResBufReader, ReadsOnlyWhatTheCodeCarries) {
  ObjectDataFixture f;
  const auto readAfter = [](const std::function<void(OdTestDwgFiler*)>& write,
                            std::size_t* position = nullptr) {
    OdTestDwgFilerPtr input = OdTestDwgFiler::create();
    write(input);
    input->rewind();
    const OdResult code = odTestCodeOf([&] { oddbReadResBuf(input); });
    if (position)
      *position = input->readPosition();
    return code;
  };
  std::size_t position = 0;
  EXPECT_EQ(readAfter(
                [](OdTestDwgFiler* input) {
                  // Code -3 carries no value, so the second Int16 must stay unread: of the two
                  // values in the filer, the read position ends at 1.
                  input->writeInt16(-3);
                  input->writeInt16(1);
                },
                &position),
            eOk);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(readAfter([](OdTestDwgFiler* input) { input->writeInt16(5012); }), eInvalidGroupCode);
  // A chunk length beyond the data fails at the short read, before anything that large is made.
  EXPECT_EQ(readAfter([](OdTestDwgFiler* input) {
              // 0x7FFFFFFF is the largest positive Int32, so it is not caught as a negative
              // length; the error is end of file rather than the improper read that -1 gives.
              input->writeInt16(1004);
              input->writeInt32(0x7FFFFFFF);
            }),
            eUnexpectedEndOfFile);
}

} // namespace
