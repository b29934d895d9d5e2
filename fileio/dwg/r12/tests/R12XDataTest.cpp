// Extended data in the item encoding of R12 entity records: application and layer items as
// record indices, control strings as one byte, counted strings in the drawing's code page.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdResBuf.h"
#include "fileio/dwg/r12/OdDwgR12XDataIterator.h"
#include "fileio/dwg/r12/tests/R12TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace r12_test;

struct XDataFixture {
  XDataFixture() : database(scope.host().createDatabase(true)) {
    for (const char16_t* name : {u"ACAD", u"APP1"}) {
      info.m_records[8].names.append(OdString(name));
      info.m_records[8].ids.append(OdDbObjectId());
      info.m_records[8].used.append(0);
    }
    // One layer written: "0".
    layerZero = database->getLayerZeroId();
    info.m_records[3].names.append(OdString(u"0"));
    info.m_records[3].ids.append(layerZero);
    info.m_records[3].used.append(0);
  }
  FileIoEngineScope scope;
  OdDbDatabasePtr database;
  DwgR12FileInfo info;
  OdDbObjectId layerZero;
};

OdResBufPtr chainOf(std::initializer_list<OdResBufPtr> items) {
  OdResBufPtr head;
  OdResBufPtr tail;
  for (const OdResBufPtr& item : items) {
    if (head.isNull())
      head = item;
    else
      tail->setNext(item);
    tail = item;
  }
  return head;
}

OdResBufPtr text(int code, const OdString& value) {
  return OdResBuf::newRbFromOdString(code, value);
}

TEST(R12XData, ItemsEncodeAndDecode) {
  XDataFixture f;
  const OdString longText(std::u16string(300, u'x').c_str());
  // Layers go by name in the chain.
  const OdResBufPtr layerItem = text(1003, OdString(u"0"));
  const OdResBufPtr otherLayer = text(1003, OdString(u"NOT WRITTEN"));
  const OdResBufPtr handle = OdResBuf::newRb(1005);
  handle->setHandle(OdDbHandle(0x1234));
  const OdResBufPtr chain =
      chainOf({text(1001, OdString(u"APP1")), text(1000, longText), text(1002, OdString(u"{")),
               text(1002, OdString(u"}")), layerItem, otherLayer, handle,
               OdResBuf::newRbInt16(1070, -2), OdResBuf::newRbDouble(1040, 2.5)});
  OdBinaryData bytes;
  oddwgEncodeR12XData(chain, &f.info, f.database, bytes);

  const Bytes expectedStart = {1, 1, 0, 0, 255};
  ASSERT_GT(bytes.length(), 5u + 255u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), expectedStart);
  std::size_t at = 5 + 255;
  // "{" and "}", the written layer (index 0), a layer not written (index 0), the handle
  // big-endian.
  const Bytes expectedRest = {2, 0, 2, 1, 3, 0, 0, 3, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 70};
  EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + expectedRest.size()), expectedRest);

  const OdResBufPtr back = oddwgDecodeR12XData(bytes, &f.info, f.database);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getString(), OdString(u"APP1"));
  const OdResBufPtr string = back->next();
  EXPECT_EQ(string->getString(), longText.leftPart(255));
  EXPECT_EQ(string->next()->getString(), OdString(u"{"));
  EXPECT_EQ(string->next()->next()->getString(), OdString(u"}"));
  const OdResBufPtr layer = string->next()->next()->next();
  EXPECT_EQ(layer->groupCode(), 1003);
  EXPECT_EQ(layer->getString(), OdString(u"0"));
  const OdResBufPtr handleBack = layer->next()->next();
  EXPECT_EQ(handleBack->getHandle(), OdDbHandle(0x1234));
  EXPECT_EQ(handleBack->next()->getInt16(), -2);
  EXPECT_EQ(handleBack->next()->next()->getDouble(), 2.5);
  EXPECT_EQ(f.info.m_records[8].used[1], 1);
}

// Strings take the drawing's code page and are cut at a whole character within 255 bytes.
TEST(R12XData, StringsInTheDrawingsCodePage) {
  XDataFixture f;
  OdDbDatabaseImpl::getImpl(f.database)->m_header.m_DWGCODEPAGE = CP_ANSI_936;
  const OdString chinese(std::u16string(200, u'癪').c_str());
  OdBinaryData bytes;
  oddwgEncodeR12XData(chainOf({text(1001, OdString(u"ACAD")), text(1000, chinese)}), &f.info,
                      f.database, bytes);
  ASSERT_EQ(bytes.length(), 3u + 2u + 254u);
  EXPECT_EQ(bytes[4], 254);
  EXPECT_EQ(bytes[5], 0xB0);
  EXPECT_EQ(bytes[6], 0x5E);
  const OdResBufPtr back = oddwgDecodeR12XData(bytes, &f.info, f.database);
  EXPECT_EQ(back->next()->getString(), chinese.leftPart(127));
}

// An application index beyond the records read is an invalid index; so is an item running past
// the data.
TEST(R12XData, DamagedItemsAreInvalidIndices) {
  XDataFixture f;
  for (const Bytes& damaged : {Bytes{1, 5, 0, 0, 1, 'x'}, Bytes{1, 1, 0, 0, 40, 'x'}}) {
    OdBinaryData bytes;
    for (const OdUInt8 byte : damaged)
      bytes.append(byte);
    try {
      oddwgDecodeR12XData(bytes, &f.info, f.database);
      ADD_FAILURE() << "decoded";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  }
}

} // namespace
