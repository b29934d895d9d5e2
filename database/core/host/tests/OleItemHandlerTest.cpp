/*
 * Checks that an OLE item handler writes and reads its binary header and data unchanged. The
 * helpers wrap save and load in memory streams, so each check compares plain byte vectors. In
 * these vectors the header is 22 bytes, low byte first: the header value sits at offset 14, the
 * data count at 18, and the data follows.
 */
#include "database/core/host/OdOleItemHandler.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

Bytes saved(const OdOleItemHandler& handler) {
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(64);
  handler.save(*stream);
  Bytes bytes(static_cast<std::size_t>(stream->length()));
  // Saving leaves the position behind the written bytes, so reading has to start over from the
  // front.
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

// Takes the bytes by value, so the buffer under the stream lives until the load has returned.
void loadFrom(OdOleItemHandler& handler, Bytes bytes) {
  const OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
  handler.load(*stream);
}

// The runtime with the handler classes registered.
class OleScope {
public:
  OleScope() { oddbRegisterOleItemClasses(); }
  ~OleScope() { oddbUnregisterOleItemClasses(); }
  OleScope(const OleScope&) = delete;
  OleScope& operator=(const OleScope&) = delete;

private:
  // As a member it starts before the constructor body registers the classes and stops after the
  // destructor body has unregistered them.
  OdTestStartedRuntime m_runtime;
};

TEST(OleItemHandler, NewHandlerSavesTheDefaultHeader) {
  OdStaticRxObject<OdOleItemSimplestHandler> handler;
  EXPECT_EQ(saved(handler),
            (Bytes{0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(handler.itemType(), 0);
  EXPECT_EQ(handler.headerValue(), 4u);
  EXPECT_TRUE(handler.userType().isEmpty());
}

TEST(OleItemHandler, LoadedItemSavesBackByteForByte) {
  const Bytes item = {7,    0, 0, 0, 2, 0, 0, 0, 3, 0,    0,    0,   0xAB,
                      0xCD, 9, 8, 7, 6, 3, 0, 0, 0, 0x10, 0x20, 0x30};
  OdStaticRxObject<OdOleItemSimplestHandler> handler;
  loadFrom(handler, item);
  EXPECT_EQ(handler.dataSize(), 3u);
  EXPECT_EQ(handler.headerValue(), 0x06070809u);
  EXPECT_EQ(saved(handler), item);

  handler.setHeaderValue(0x11223344);
  const Bytes changed = saved(handler);
  // Offsets 14 to 17 hold the header value, so 0x11223344 comes out as 44 33 22 11.
  EXPECT_EQ(Bytes(changed.begin() + 14, changed.begin() + 18), (Bytes{0x44, 0x33, 0x22, 0x11}));
}

TEST(OleItemHandler, DamagedCountOrShortStreamIsRefusedAndChangesNothing) {
  OdStaticRxObject<OdOleItemSimplestHandler> handler;
  const Bytes before = saved(handler);
  // A count of 0xFFFFFFF0 with two bytes behind it.
  const Bytes damaged = {1, 0, 0, 0, 1, 0, 0,    0,    1,    0,    0, 0,
                         0, 0, 5, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2};
  try {
    loadFrom(handler, damaged);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eUnexpectedEndOfFile);
  }
  EXPECT_THROW(loadFrom(handler, Bytes{0, 1, 0}), OdError);
  EXPECT_EQ(saved(handler), before);
}

TEST(OleItemHandler, FactoryFallsBackToTheSimplestHandler) {
  const OleScope scope;
  const OdOleItemHandlerPtr handler = OdOleItemHandler::createObject();
  ASSERT_FALSE(handler.isNull());
  EXPECT_EQ(handler->headerValue(), 4u);
  EXPECT_TRUE(dynamic_cast<OdOleItemSimplestHandler*>(handler.get()) != nullptr);
  EXPECT_EQ(OdOleItemHandlerBase::classDescriptor()->parentClass(),
            OdOleItemHandler::classDescriptor());
  // The scope has already registered the classes, and a second registration must throw.
  EXPECT_THROW(oddbRegisterOleItemClasses(), OdError);
}

} // namespace
