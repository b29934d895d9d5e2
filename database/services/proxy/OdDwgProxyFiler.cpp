#include "database/services/proxy/OdDwgProxyFiler.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

constexpr OdInt32 kFirstStringVersion = OdDb::kAC701a;

class StringStream : public OdDwgR21Stream {
public:
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
};

} // namespace

OdDwgProxyFiler::OdDwgProxyFiler(OdDbDatabase* database, OdProxyStuff* record)
    : m_pDb(database), m_pRecord(record) {}

OdDwgProxyFiler::~OdDwgProxyFiler() {
  finish();
}

void OdDwgProxyFiler::startWriting(OdBinaryData* buffer, OdBinaryData* stringBuffer) {
  finish();
  buffer->clear();
  openForWrite(buffer);
  m_references.clear();
  m_readPosition = 0;
  if (stringBuffer) {
    stringBuffer->clear();
    auto* strings = new StringStream;
    strings->openForWrite(stringBuffer);
    m_pStrings = strings;
  }
}

void OdDwgProxyFiler::startReading(const OdBitBinaryData* bits, const OdBitBinaryData* stringBits) {
  finish();
  openBitsForRead(bits);
  if (stringBits && stringBits->bitSize() != 0) {
    auto* strings = new StringStream;
    strings->openBitsForRead(stringBits);
    m_pStrings = strings;
  }
  m_readPosition = 0;
}

OdUInt32 OdDwgProxyFiler::stringBits() const {
  return m_pStrings ? m_pStrings->endBit() : 0;
}

void OdDwgProxyFiler::finish() {
  delete m_pStrings;
  m_pStrings = nullptr;
}

OdDb::DwgVersion OdDwgProxyFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  const OdInt32 dataVersion = m_pRecord ? m_pRecord->m_dataVersion : 0;
  if (maintReleaseVer)
    *maintReleaseVer = OdDb::MaintReleaseVer((dataVersion >> 16) & 0xFFFF);
  return OdDb::DwgVersion(dataVersion & 0xFFFF);
}

OdString OdDwgProxyFiler::readString() {
  if (m_pStrings)
    return m_pStrings->readString();
  return dwgVersion() >= kFirstStringVersion ? readWideString() : OdDwgStream::readString();
}

void OdDwgProxyFiler::writeString(const OdString& value) {
  if (m_pStrings)
    m_pStrings->writeString(value);
  else if (dwgVersion() >= kFirstStringVersion)
    writeWideString(value);
  else
    OdDwgStream::writeString(value);
}

OdDwgStream* OdDwgProxyFiler::stringStream() {
  return m_pStrings ? m_pStrings : this;
}

OdDbObjectId OdDwgProxyFiler::nextId() {
  if (m_readPosition >= m_references.length())
    throw OdError(eInvalidIndex);
  return m_references[m_readPosition++].id;
}

namespace {

// Fills the record from the object: the data after the common part (`writeBase` writes that
// part), its references and strings.
void fillRecord(const OdDbObject* object, OdDbDatabase* database, OdProxyStuff& record,
                OdDb::DwgVersion version, OdDb::MaintReleaseVer maintenance,
                void (*writeBase)(const OdDbObject*, OdDbDwgFiler*)) {
  record.m_pClass = object->getRxClass();
  record.m_dataVersion = OdInt32(version) | (OdInt32(maintenance) << 16);
  record.m_dataIsDxfFormat = 0;
  OdStaticRxObject<OdDwgProxyFiler> filer(database, &record);
  OdBinaryData buffer;
  filer.startWriting(&buffer, nullptr);
  writeBase(object, &filer);
  const OdUInt32 baseBits = filer.endBit();
  const OdUInt32 baseReferences = filer.references().length();

  const bool separateStrings = version > OdDb::kAC1018b;
  OdBinaryData strings;
  filer.startWriting(&buffer, separateStrings ? &strings : nullptr);
  object->writeDwgFields(&filer);
  const OdUInt32 totalBits = filer.endBit();
  record.m_stringBits = separateStrings ? filer.stringBits() : 0;
  strings.resize((record.m_stringBits + 7) / 8);
  record.m_stringData = separateStrings ? strings : OdBinaryData();
  filer.finish();

  OdBitBinaryData all;
  static_cast<OdBinaryData&>(all) = buffer;
  all.resize((totalBits + 7) / 8);
  all.setBitSize(totalBits);
  OdStaticRxObject<OdDwgStream> reader;
  reader.openBitsForRead(&all);
  reader.seek(baseBits, OdDb::kSeekFromStart);
  OdBitBinaryData data;
  reader.copyRemainingBits(data);
  record.m_data = data;
  record.m_dataBits = data.bitSize();
  record.m_data.resize((record.m_dataBits + 7) / 8);

  record.m_references.clear();
  const OdArray<OdProxyStuff::Reference>& references = filer.references();
  for (OdUInt32 i = std::min(baseReferences, references.length()); i < references.length(); ++i)
    record.m_references.append(references[i]);
}

void copyXData(const OdDbObject* from, OdDbObject* to) {
  if (const OdResBufPtr xdata = from->getXData(); !xdata.isNull())
    to->setXData(xdata.get());
}

} // namespace

OdDbProxyObjectPtr oddbMakeProxyData(const OdDbObject* object, OdDb::DwgVersion version,
                                     OdDb::MaintReleaseVer maintenance) {
  if (!object)
    throw OdError(eNullObjectPointer);
  const OdDbProxyObjectPtr proxy = OdDbProxyObject::createObject();
  fillRecord(object, object->database(), *oddbProxyStuff(proxy.get()), version, maintenance,
             [](const OdDbObject* source, OdDbDwgFiler* filer) {
               source->OdDbObject::writeDwgFields(filer);
             });
  copyXData(object, proxy.get());
  return proxy;
}

OdDbProxyEntityPtr oddbMakeProxyEntityData(const OdDbEntity* entity, OdDb::DwgVersion version,
                                           OdDb::MaintReleaseVer maintenance) {
  if (!entity)
    throw OdError(eNullObjectPointer);
  const OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
  proxy->setPropertiesFrom(entity, true);
  fillRecord(entity, proxy->database() ? proxy->database() : entity->database(),
             *oddbProxyStuff(proxy.get()), version, maintenance,
             [](const OdDbObject* source, OdDbDwgFiler* filer) {
               static_cast<const OdDbEntity*>(source)->OdDbEntity::writeDwgFields(filer);
             });
  copyXData(entity, proxy.get());
  // The graphics the entity stores, else those it draws for the release.
  OdUInt32 count = 0;
  const OdDbEntityImpl* source = OdDbEntityImpl::getImpl(entity);
  const OdUInt8* stored = source->graphicsData(count);
  OdBinaryData graphics;
  if (stored && count > 0) {
    graphics.resize(count);
    std::copy(stored, stored + count, graphics.begin());
  } else {
    source->writeProxyGraphics(entity, graphics, version);
  }
  OdUInt8* bytes = OdDbEntityImpl::getImpl(proxy.get())->resizeGraphicsData(graphics.length());
  std::copy(graphics.begin(), graphics.end(), bytes);
  return proxy;
}
