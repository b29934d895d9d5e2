#pragma once
// Test support of DWG object records: a record written through a file split stream as the
// loader reads it, and a test filer controller of a release attached to a database.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dwg/OdDwgFileStream.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace dwg_test {

// A record as written: its bytes and the bit where its references start.
struct Record {
  OdBinaryData data;
  OdUInt32 handleStart = 0;
  bool ownForm = false; // a proxy went out in the form of the object it stands for
};

// Records before AC1015 give the size of their data, where their references start, after the
// graphics.
inline bool sizeAfterGraphics(const OdDbFilerController* controller) {
  return controller->dwgVersion() <= OdDb::kAC1014;
}

// How proxies go out: in the form of the object they stand for where their data allows it, as a
// writer prepares them; proxy records while this is set.
inline bool s_proxyRecords = false;

// A record laid out as in a file: type, (the handle start), handle, extended data with its
// application handles in place, an entity's graphics, (before AC1015 the data size), then the
// object's fields; the references follow the data. `type` is the object type written.
// Entities' stored graphics go into the record unless `withGraphics` is false (writers make
// graphics of their own for some classes and none for others).
template <class Stream>
Record writeRecord(const OdDbObject* object, OdDbFilerController* controller, bool sizeField,
                   OdUInt16 type = 0x13, bool withGraphics = true) {
  OdBinaryData handles;
  OdBinaryData strings;
  const OdSmartPtr<Stream> out = OdRxObjectImpl<Stream>::createObject();
  out->setObjectId(object->objectId());
  Record record;
  if constexpr (!std::is_base_of_v<OdDwgR21FileSplitStream, Stream>) {
    out->openWriteSplit(&record.data, &handles, controller);
  } else {
    out->openWriteSplit(&record.data, &handles, &strings, controller);
  }
  if (const OdProxyStuff* stuff = oddbProxyStuff(object)) {
    stuff->m_writeOwnForm = 0;
    record.ownForm = !s_proxyRecords && stuff->checkOwnForm(out.get());
  }
  out->writeObjectType(type);
  if (sizeField)
    out->writeSizePlaceholder();
  out->writeDbHandle(object->objectId().getHandle());
  out->setSplitHandles(false);
  OdDbObjectImpl::getImpl(object)->writeXDataDwg(out.get());
  out->setSplitHandles(true);
  if (const OdDbEntity* entity = OdDbEntity::cast(object).get()) {
    OdUInt32 size = 0;
    const OdUInt8* graphics =
        withGraphics ? OdDbEntityImpl::getImpl(entity)->graphicsData(size) : nullptr;
    out->writeBool(size != 0);
    if (size) {
      if (controller->dwgVersion() > OdDb::kAC1021)
        out->writeInt64(size);
      else
        out->writeRawLong(size);
      out->writeBytes(graphics, size);
    }
  }
  if (sizeAfterGraphics(controller))
    out->writeSizePlaceholder();
  object->writeDwgFields(out.get());
  out->releaseBuffer();
  record.handleStart = out->handleStart();
  return record;
}

// The encoding choices of other writers that read back as the same values.
enum Tolerated : unsigned {
  kTextWithTerminator = 1, // a text written with its terminating zero byte
  kReferenceForm = 2,      // a reference by an absolute or a relative handle code
  kStaleReactors = 4,      // reactors to handles of no object in the file, which a save leaves out
  // An extension dictionary made anew: the load used up the file's one with the round-trip
  // records in it, and the save's conversion makes another under a new handle.
  kNewExtensionDictionary = 8,
};

// The split stream of AC1015 and before, writing a text as the file's record holds it where the
// file's text is the same one with its terminating zero byte.
class FileFormStream : public OdDwgFileSplitStream {
public:
  static inline const OdBinaryData* s_original = nullptr;
  static inline unsigned s_tolerated = 0;

  void writeString(const OdString& value) override {
    const OdUInt16 count = OdUInt16(value.ansiLength());
    if (s_original && bitPosition() < s_original->length() * 8) {
      const OdSmartPtr<OdDwgStream> original = OdRxObjectImpl<OdDwgStream>::createObject();
      original->openForRead(s_original);
      original->seek(bitPosition(), OdDb::kSeekFromStart);
      try {
        if (original->readUInt16() == count + 1u && original->bitsLeft() >= (count + 1u) * 8u) {
          std::vector<char> bytes(count + 1u);
          original->readBytes(bytes.data(), count + 1u);
          if (bytes.back() == 0 && std::equal(bytes.begin(), bytes.end() - 1, value.ansiChars())) {
            s_tolerated |= kTextWithTerminator;
            writeUInt16(OdUInt16(count + 1));
            writeBytes(bytes.data(), count + 1u);
            return;
          }
        }
      } catch (const OdError&) {
        // A record that ends first: the text goes out in the program's own form.
      }
    }
    OdDwgFileSplitStream::writeString(value);
  }
};

// Up to 24 bytes from `from` in hexadecimal.
inline std::string hexOf(const OdBinaryData& bytes, OdUInt32 from) {
  std::ostringstream text;
  text << std::hex;
  for (OdUInt32 i = from; i < bytes.length() && i < from + 24; ++i)
    text << (bytes[i] < 16 ? "0" : "") << int(bytes[i]) << ' ';
  return text.str();
}

// The ids of the database's object map.
inline std::vector<OdDbObjectId> allIds(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
      ids.emplace_back(it.stub());
  }
  return ids;
}

// A test controller of the release under test attached to a database for the scope's life; the
// controller attached before comes back at its end.
class AttachedController {
public:
  explicit AttachedController(OdDbDatabase* database)
      : m_pDatabase(database), m_previous(OdDbDatabaseImpl::getImpl(database)->m_pFilerController) {
    m_controller->startDbLoading(database);
  }
  ~AttachedController() {
    m_controller->startDbLoading(nullptr);
    OdDbDatabaseImpl::getImpl(m_pDatabase)->m_pFilerController = m_previous;
  }
  AttachedController(const AttachedController&) = delete;
  AttachedController& operator=(const AttachedController&) = delete;

  OdTestFilerController* operator->() const { return m_controller.get(); }
  OdTestFilerController* get() const { return m_controller.get(); }

private:
  OdDbDatabase* m_pDatabase;
  OdRxObjectPtr m_previous;
  OdTestFilerControllerPtr m_controller = OdTestFilerController::create();
};

} // namespace dwg_test
