/*
 * Feeds DWF bytes to the importer through a memory stream and reads back what arrived in the
 * database. The corpus package is read from disk once and its W2D stream is picked out of those
 * bytes, so tests share both. classCounts tallies by runtime class what entitiesOf collects.
 */
#include "modules/dwfimport/tests/DwfImportFixture.h"

#include "database/core/symboltables/OdDbSymbolTable.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "runtime/streams/MemoryStream.h"

#include <LumdexTestPaths.h>

namespace dwfimport_test {

std::string underlayPath() {
  return std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/examples/entities/underlay.dwf";
}

const std::vector<std::uint8_t>& underlayBytes() {
  static const std::vector<std::uint8_t> bytes = lumdex::dwf::test::readFileBytes(underlayPath());
  return bytes;
}

const std::vector<std::uint8_t>& underlayW2d() {
  static const std::vector<std::uint8_t> bytes = [] {
    for (const auto& entry : lumdex::dwf::test::readPackageEntries(underlayBytes())) {
      // The first match wins, and the size test passes over an entry named just ".w2d"; with no
      // match the cached result stays empty.
      if (entry.name.size() > 4 && entry.name.ends_with(".w2d"))
        return entry.bytes;
    }
    return std::vector<std::uint8_t>();
  }();
  return bytes;
}

OdInt32 DwfImportFixture::importBytes(const std::vector<std::uint8_t>& bytes) {
  OdSmartPtr<OdStreamBuf> stream = OdMemoryStream::createWithPageSize(4096);
  // An empty vector may have a null data pointer, so nothing is written and the import gets an
  // empty stream.
  if (!bytes.empty())
    stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  // Writing leaves the position at the end of the data, and the import has to read from the start.
  stream->rewind();
  properties().setStream(stream.get());
  return importer->import();
}

std::vector<OdDbObjectId> DwfImportFixture::entitiesOf(const OdDbObjectId& blockId) const {
  std::vector<OdDbObjectId> ids;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ids.push_back(it->objectId());
  return ids;
}

std::map<std::string, int> DwfImportFixture::classCounts(const OdDbObjectId& blockId) const {
  std::map<std::string, int> counts;
  for (const OdDbObjectId& id : entitiesOf(blockId))
    ++counts[std::string(id.openObjectOrThrow()->getRxClass()->name().ansiChars())];
  return counts;
}

OdDbObjectId DwfImportFixture::blockNamed(const OdString& name) const {
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow());
  return blocks->getAt(name);
}

} // namespace dwfimport_test
