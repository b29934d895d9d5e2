// The information sections of DWG files of 2004 and later: "AcDb:AppInfo", "AcDb:FileDepList"
// and "AcDb:SummaryInfo". Texts go through the writer's string forms, narrow in 2004 files and
// UTF-16 from 2007 on.

#include "fileio/dwg/writer/OdDwgAppInfo.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Sixteen zero bytes, which write2007 puts before each of the three texts that follow the name;
// the 2004 form has none.
constexpr OdUInt8 kReservedBlock[16] = {};

// Counts bytes from the low end, the cast dropping all bits above the wanted eight: an engine
// version of 0x04030201 gives 1 for index 0 and 4 for index 3.
OdUInt8 versionByte(int index) {
  return OdUInt8(OdDwgAppInfo::kEngineVersion >> (8 * index));
}

// The day number goes first, then the milliseconds of that day, eight bytes together.
void putDate(OdDwgFileWriter& writer, const OdJulianDateTime& date) {
  writer.writeRawInt32(date.julianDay());
  writer.writeRawInt32(date.msecsPastMidnight());
}

} // namespace

// Has to run before write2004 or write2007, since those only put out the fields set here.
// m_secondNumber goes into the 2007 form alone.
void OdDwgAppInfo::init() {
  m_classVersion = 2;
  m_name = OdString(u"AppInfoDataList");
  m_secondNumber = 3;
  m_version.format(u"%d.%d.%d.%d", versionByte(0), versionByte(1), versionByte(2), versionByte(3));
  m_productInformation.format(u"<ProductInformation name =\"%ls\" build_version=\"%d.%d\" "
                              u"registry_version=\"%d.%d\" install_id_string=\"%ls\" "
                              u"registry_localeID=\"%d\"/>",
                              u"Reroru(R).NET for .dwg files", versionByte(2), versionByte(3),
                              versionByte(0), versionByte(1), u"ZOZ", 1033);
}

// Here the name precedes the class version and the product information precedes the version text;
// write2007 has both pairs the other way round, so the order of calls must not be unified.
void OdDwgAppInfo::write2004(OdDwgFileWriter& writer) const {
  writer.writeString16(m_name);
  writer.writeRawInt32(OdUInt32(m_classVersion));
  writer.writeString16(OdString(u"4001"));
  writer.writeString16(m_productInformation);
  writer.writeString16(m_version);
}

void OdDwgAppInfo::write2007(OdDwgFileWriter& writer) const {
  writer.writeRawInt32(OdUInt32(m_classVersion));
  writer.writeString16(m_name);
  writer.writeRawInt32(OdUInt32(m_secondNumber));
  writer.writeRawBytes(kReservedBlock, sizeof kReservedBlock);
  writer.writeString16(m_version);
  writer.writeRawBytes(kReservedBlock, sizeof kReservedBlock);
  // The data model has no comment: the empty text.
  writer.writeString16(OdString());
  writer.writeRawBytes(kReservedBlock, sizeof kReservedBlock);
  writer.writeString16(m_productInformation);
}

namespace {

using Dependency = std::pair<OdString, OdString>; // feature, file name

// The file dependencies the object names (feature and file), a text style's pending TrueType file
// looked up now.
void addDependenciesOf(OdDbObject* object, OdDbDatabase* database, std::vector<Dependency>& named) {
  // Drops empty file names, so a style without a big font, or a block record without an external
  // path, adds nothing to the list.
  const auto add = [&named](const OdDbDependentFileName& name) {
    if (!name.fileName().isEmpty())
      named.emplace_back(name.feature(), name.fileName());
  };
  if (OdDbTextStyleTableRecord::cast(object).get()) {
    // The static cast relies on the class test just above: getImpl gives the general
    // implementation type, and only a text style record has this one behind it.
    auto* impl = static_cast<OdDbTextStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(object));
    add(impl->fontDependency(database));
    add(impl->m_bigFontDependency);
  } else if (OdDbBlockTableRecord::cast(object).get()) {
    add(static_cast<OdDbBlockTableRecordImpl*>(OdDbObjectImpl::getImpl(object))->m_xrefPath);
  } else if (const OdDbRasterImageDef* image = OdDbRasterImageDef::cast(object).get()) {
    // An image definition holds a plain file name and no feature, so the feature text is supplied
    // here.
    const OdString file = image->sourceFileName();
    if (!file.isEmpty())
      named.emplace_back(OdString(u"Acad:Image"), file);
  }
}

} // namespace

// Returns first the entries that objects in memory name, as copies with fresh counts, in the order
// the handle walk meets them, then the manager's remaining entries, sorted. Without a database the
// list is empty; without an object map only the second group can appear.
std::vector<OdFileDependencyInfoPtr> oddwgSavedFileDependencies(OdDbDatabase* database) {
  std::vector<OdFileDependencyInfoPtr> entries;
  if (!database)
    return entries;
  const OdFileDependencyManagerPtr manager = oddbGetFileDependencyManager(database);
  manager->detachNestedEntries();
  std::vector<Dependency> named;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    const OdRxClass* owners[] = {OdDbTextStyleTableRecord::classDescriptor(),
                                 OdDbBlockTableRecord::classDescriptor(),
                                 OdDbRasterImageDef::classDescriptor()};
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      OdDbStub* stub = it.stub();
      OdRxObject* held = stub->object();
      // The walk doesn't load anything for a stub that holds no object; such stubs and erased ones
      // name no files here.
      if (!held || stub->hasFlag(OdDbStub::kErased))
        continue;
      // Objects in memory are opened only when they are of a class that names files.
      if (!stub->hasFlag(OdDbStub::kLoadPending | OdDbStub::kConversionPending) &&
          std::none_of(std::begin(owners), std::end(owners), [held](const OdRxClass* owner) {
            // Classes derived from the three owners count too. A missing descriptor on either side
            // is taken as no match instead of being dereferenced.
            const OdRxClass* heldClass = held->getRxClass();
            return owner && heldClass && heldClass->isDerivedFrom(owner);
          }))
        continue;
      const OdDbObjectPtr object = OdDbObjectId(stub).openObjectOrNull();
      if (!object.isNull())
        addDependenciesOf(object.get(), database, named);
    }
  }
  // Entries whose files are not found go.
  manager->entryCount();
  // Each a copy counting the objects that name it.
  std::vector<const OdFileDependencyInfo*> originals;
  // Objects naming the same entry share one copy: three text styles with one font give a single
  // entry with a reference count of 3.
  for (const Dependency& dependency : named) {
    // Each entry's file is looked at once (an external reference's drawing is read for it).
    OdFileDependencyInfoPtr entry;
    if (manager->getEntry(dependency.first, dependency.second, entry, true) != eOk ||
        entry.isNull())
      continue;
    // Compares addresses, not texts, so two names that lead the manager to one entry object are
    // counted together.
    const auto found = std::find(originals.begin(), originals.end(), entry.get());
    if (found != originals.end()) {
      // The index found in originals fits entries because both grow together in this loop; the
      // other owners' entries are appended only after it.
      ++entries[std::size_t(found - originals.begin())]->m_referenceCount;
      continue;
    }
    // Reached only for an entry not yet listed. If this call fails, nothing has been recorded, and
    // a later object with the same name tries again.
    if (manager->getEntry(dependency.first, dependency.second, entry, false) != eOk ||
        entry.isNull())
      continue;
    // The raw pointers serve only for comparing identity and are never followed.
    originals.push_back(entry.get());
    // Counting on a copy leaves the reference count of the manager's own entry as it was.
    const OdFileDependencyInfoPtr copy = OdRxObjectImpl<OdFileDependencyInfo>::createObject();
    copy->copyFrom(*entry);
    copy->m_referenceCount = 1;
    entries.push_back(copy);
  }
  // Entries of other owners (plot configurations, plot styles) by feature and name.
  std::vector<OdFileDependencyInfoPtr> others;
  manager->startIteration();
  // An index of 0 ends the iteration, so it can't stand for an entry.
  for (OdInt32 index = manager->nextEntry(); index != 0; index = manager->nextEntry()) {
    OdFileDependencyInfoPtr entry;
    if (manager->getEntryAt(index, entry, true) != eOk || entry.isNull() ||
        std::find(originals.begin(), originals.end(), entry.get()) != originals.end())
      continue;
    // Added as returned, without a copy, so these keep the reference count the manager gives them.
    if (manager->getEntryAt(index, entry, false) == eOk && !entry.isNull())
      others.push_back(entry);
  }
  // Ordering by feature and then by full file name makes the output independent of the manager's
  // iteration order.
  std::sort(others.begin(), others.end(),
            [](const OdFileDependencyInfoPtr& a, const OdFileDependencyInfoPtr& b) {
              return std::make_pair(a->m_feature, a->m_fullFileName) <
                     std::make_pair(b->m_feature, b->m_fullFileName);
            });
  entries.insert(entries.end(), others.begin(), others.end());
  return entries;
}

// Writes a counted list of feature names, then a counted list of entries that refer to those names
// by index.
void OdDwgFileWriter::writeFileDepList() {
  const std::vector<OdFileDependencyInfoPtr> entries = oddwgSavedFileDependencies(database());
  // The features in the order their first entries come.
  std::vector<OdString> names;
  // Features A, B, A give the names A, B, and the entries then carry the indices 0, 1, 0.
  for (const OdFileDependencyInfoPtr& entry : entries) {
    if (std::find(names.begin(), names.end(), entry->m_feature) == names.end())
      names.push_back(entry->m_feature);
  }
  if (!entries.empty()) {
    writeRawInt32(OdUInt32(names.size()));
    for (const OdString& name : names)
      writeString32(name);
    writeRawInt32(OdUInt32(entries.size()));
    for (const OdFileDependencyInfoPtr& entry : entries) {
      writeString32(entry->m_fullFileName);
      writeString32(entry->m_foundPath);
      writeString32(entry->m_fingerprintGuid);
      writeString32(entry->m_versionGuid);
      OdUInt32 feature = 0;
      // Ends on a match, because names was filled from these same entries.
      while (feature < names.size() && names[feature] != entry->m_feature)
        ++feature;
      writeRawInt32(feature);
      writeRawInt32(OdUInt32(entry->m_timeStamp));
      writeRawInt32(OdUInt32(entry->m_fileSize));
      writeRawInt16(entry->m_affectsGraphics ? 1 : 0);
      writeRawInt32(OdUInt32(entry->m_referenceCount));
    }
    return;
  }
  // No list: 2004 files name the text font every drawing uses, later ones nothing.
  if (dwgVersion() < OdDb::kAC701a) {
    // Same layout as the loop above, with one feature and one entry: feature index 0, time stamp
    // 0xFFFFFFFF, file size 0, no effect on graphics, reference count 1.
    writeRawInt32(1);
    writeString32(OdString(u"Acad:Text"));
    writeRawInt32(1);
    writeString32(OdString(u"txt.shx"));
    // Stand for the found path, the fingerprint and the version, which the layout needs even when
    // there is nothing to put in them.
    for (int i = 0; i < 3; ++i)
      writeString32(OdString());
    writeRawInt32(0);
    writeRawInt32(0xFFFFFFFFu);
    writeRawInt32(0);
    writeRawInt16(0);
    writeRawInt32(1);
  } else {
    // The counts of features and of entries, both zero.
    writeRawInt32(0);
    writeRawInt32(0);
  }
}

void OdDwgFileWriter::writeSummaryInfo() {
  const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database());
  for (const OdString& text : {info->getTitle(), info->getSubject(), info->getAuthor(),
                               info->getKeywords(), info->getComments(), info->getLastSavedBy(),
                               info->getRevisionNumber(), info->getHyperlinkBase()})
    writeString16(text);
  writeRawInt32(0);
  writeRawInt32(0);
  // The two dates are read from the database header, not from the summary information object that
  // supplies the texts.
  const OdDbHeaderBlock& header = OdDbDatabaseImpl::getImpl(database())->m_header;
  putDate(*this, header.m_TDUCREATE);
  putDate(*this, header.m_TDUUPDATE);
  const OdInt32 count = info->customCount();
  // The count precedes the pairs, since nothing else marks where the custom properties end.
  writeRawInt16(OdUInt16(count));
  for (OdInt32 index = 0; index < count; ++index) {
    OdString key;
    OdString value;
    info->getCustomAt(index, key, value);
    writeString16(key);
    writeString16(value);
  }
  writeRawInt32(0);
  writeRawInt32(0);
}

namespace {

// What `write` puts out, written to a memory stream instead of the writer's output.
template <class Write>
std::vector<OdUInt8> bodyApart(OdDwgFileWriter& writer, OdStreamBuf* output, const Write& write) {
  const OdStreamBufPtr body = OdMemoryStream::createWithPageSize(2048);
  writer.setStream(body.get());
  // A failing write must not leave the writer pointing at the memory stream, which is released on
  // the way out; the output is put back before the exception goes on.
  try {
    write();
  } catch (...) {
    writer.setStream(output);
    throw;
  }
  writer.setStream(output);
  std::vector<OdUInt8> bytes(std::size_t(body->length()));
  // Writing left the position at the end, so reading has to start over from the front.
  body->rewind();
  if (!bytes.empty())
    body->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

} // namespace

std::vector<OdUInt8> OdDwgFileWriter::summaryInfoBody() {
  // Holds the current output while the writer is switched to memory, so that bodyApart can put it
  // back.
  const OdStreamBufPtr output = stream();
  return bodyApart(*this, output.get(), [this] { writeSummaryInfo(); });
}

std::vector<OdUInt8> OdDwgFileWriter::fileDepListBody() {
  const OdStreamBufPtr output = stream();
  return bodyApart(*this, output.get(), [this] { writeFileDepList(); });
}

// Adds 16 bytes before the project data and 4 after it. The 0x80 bytes that oddbVbaProjectPageSize
// allows on top of the data cover these 20.
void OdDwgFileWriter::writeVbaProjectBody(const OdBinaryData& data) {
  for (const OdUInt32 value : {0u, 0u, 0x1C00u, 0x19u})
    writeRawInt32(value);
  writeRawBytes(data.asArrayPtr(), data.length());
  writeRawInt32(0);
}
