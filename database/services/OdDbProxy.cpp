#include "database/services/OdDbProxy.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

constexpr OdInt32 kProxyEntityTypeId = 498;
constexpr OdInt32 kProxyObjectTypeId = 499;
constexpr OdInt32 kFirstClassNumber = 500;
constexpr OdInt32 kColorTypeNumber = 83;

OdRxClass* g_proxyClassDesc = nullptr;

OdRxObjectPtr newProxyClass() {
  return OdProxyClass::createObject();
}

class OdDbProxyObjectImpl : public OdDbObjectImpl, public OdProxyStuff {
public:
  bool isProxy() const override { return true; }
  OdRxClass* proxyOriginalClass() const override { return originalClass(); }
  void setProxyOriginalClass(OdRxClass* objectClass) override { setOriginalClass(objectClass); }
  OdRxClass* classForFiling(OdRxClass* objectClass) const override {
    return OdProxyStuff::classForFiling(objectClass);
  }
};

class OdDbProxyEntityImpl : public OdDbEntityImpl, public OdProxyStuff {
public:
  bool isProxy() const override { return true; }
  OdRxClass* proxyOriginalClass() const override { return originalClass(); }
  void setProxyOriginalClass(OdRxClass* objectClass) override { setOriginalClass(objectClass); }
  OdRxClass* classForFiling(OdRxClass* objectClass) const override {
    return OdProxyStuff::classForFiling(objectClass);
  }

  OdInt32 m_graphicsKind = 0;
};

OdDbProxyObjectImpl* proxyObjectImpl(const OdDbProxyObject* object) {
  return static_cast<OdDbProxyObjectImpl*>(OdDbObjectImpl::getImpl(object));
}

OdDbProxyEntityImpl* proxyEntityImpl(const OdDbProxyEntity* entity) {
  return static_cast<OdDbProxyEntityImpl*>(OdDbObjectImpl::getImpl(entity));
}

OdUInt32 flagsOf(const OdProxyStuff& stuff) {
  return stuff.originalClass() ? stuff.originalClass()->proxyFlags() : 0;
}

OdString nameOf(const OdProxyStuff& stuff, OdString (OdRxClass::*get)() const) {
  return stuff.originalClass() ? (stuff.originalClass()->*get)() : OdString();
}

// The class the database lists under the number (500 on), or null.
OdRxClass* classOfNumber(OdDbDatabase* database, OdInt32 number) {
  if (!database || number < kFirstClassNumber)
    return nullptr;
  const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get();
  if (!classes)
    return nullptr;
  return dynamic_cast<OdRxClass*>(
      classes->getById(static_cast<OdUInt32>(number - kFirstClassNumber)).get());
}

OdInt32 numberOfClass(OdDbDatabase* database, const OdRxClass* objectClass) {
  const OdRxDictionary* classes =
      database ? OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get() : nullptr;
  const OdUInt32 position =
      classes && objectClass ? classes->idOf(objectClass->name()) : OdRxDictionary::kNoId;
  if (position == OdRxDictionary::kNoId)
    throw OdError(eInvalidKey);
  return kFirstClassNumber + static_cast<OdInt32>(position);
}

constexpr OdInt32 kFirstStringVersion = OdDb::kAC701a;

// The DWG version code of a record's data (its low 16 bits).
OdInt32 dataVersionCode(OdInt32 dataVersion) {
  return dataVersion & 0xFFFF;
}

void assignBits(OdBinaryData& bytes, OdUInt32& bitCount, const OdBitBinaryData& bits) {
  bytes = bits;
  bitCount = bits.bitSize();
}

OdBitBinaryData bitsOf(const OdBinaryData& bytes, OdUInt32 bitCount) {
  OdBitBinaryData bits;
  static_cast<OdBinaryData&>(bits) = bytes;
  bits.setBitSize(bitCount);
  return bits;
}

// The object's remaining data bits, string bits and references, read from the file streams.
// Strings of data of R2007 and later in a stream without a string part (an R2004 file) lie at
// the end of the data: they are split off again.
OdResult oddbReadProxyBits(OdDbDwgFiler* filer, OdProxyStuff& stuff) {
  auto* stream = dynamic_cast<OdDwgStream*>(filer);
  if (!stream)
    throw OdError_NotThatKindOfClass(filer->getRxClass(), OdDwgStream::classDescriptor());
  OdDwgStream* handles = stream->handleStream();
  OdDwgStream* strings = stream->stringStream();
  // The data part: what is left of it; with the references in place, everything that is left.
  OdBitBinaryData data;
  stream->copyRemainingBits(data);
  OdBitBinaryData stringBits;
  if (strings && strings != stream) {
    strings->copyRemainingBits(stringBits);
  } else {
    const OdInt32 version = stream->dwgVersion();
    if (version >= OdDb::kAC1500 && version < kFirstStringVersion && !stuff.m_dataIsDxfFormat &&
        dataVersionCode(stuff.m_dataVersion) >= kFirstStringVersion)
      oddbSplitStringBits(data, stringBits);
  }
  assignBits(stuff.m_data, stuff.m_dataBits, data);
  assignBits(stuff.m_stringData, stuff.m_stringBits, stringBits);
  stuff.m_references.clear();
  if (handles == stream)
    return eOk;
  // A whole number of bytes of references: up to 7 trailing bits are dropped.
  const OdUInt32 left = handles->bitsToEnd();
  handles->setEndBit(handles->endBit() - left % 8);
  while (handles->bitsToEnd() >= 8) {
    OdProxyStuff::Reference reference;
    OdDb::ReferenceType type = OdDb::kSoftPointerRef;
    handles->readTaggedPointer(reference.id, &type);
    reference.kind = static_cast<OdUInt8>(type);
    stuff.m_references.append(reference);
    if (!reference.id.isNull() && type != OdDb::kSoftPointerRef)
      stream->addReference(reference.id, type);
  }
  return eOk;
}

void oddbWriteProxyBits(OdDbDwgFiler* filer, const OdProxyStuff& stuff) {
  auto* stream = dynamic_cast<OdDwgStream*>(filer);
  if (!stream)
    throw OdError_NotThatKindOfClass(filer->getRxClass(), OdDwgStream::classDescriptor());
  stream->writeBits(bitsOf(stuff.m_data, stuff.m_dataBits));
  // Strings of R2007 and later data: their own part where the stream has one, else at the end
  // of the data as a record of R2007 holds them (data in DXF form keeps its texts in place).
  OdDwgStream* strings = stream->stringStream();
  if (strings && strings != stream) {
    if (stuff.m_stringBits)
      strings->writeBits(bitsOf(stuff.m_stringData, stuff.m_stringBits));
  } else if (!stuff.m_dataIsDxfFormat &&
             dataVersionCode(stuff.m_dataVersion) >= kFirstStringVersion) {
    oddbAppendStringStream(stream, stuff.m_stringData, stuff.m_stringBits);
  }
  for (const OdProxyStuff::Reference& reference : stuff.m_references) {
    switch (reference.kind) {
    case 0:
      filer->writeSoftPointerId(reference.id);
      break;
    case 1:
      filer->writeHardPointerId(reference.id);
      break;
    case 2:
      filer->writeSoftOwnershipId(reference.id);
      break;
    case 3:
      filer->writeHardOwnershipId(reference.id);
      break;
    default:
      break;
    }
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdProxyClass

OdProxyClass::OdProxyClass() {
  setPseudoConstructor(nullptr);
}

OdSmartPtr<OdProxyClass> OdProxyClass::createObject() {
  return OdSmartPtr<OdProxyClass>(new OdProxyClass, kOdRxObjAttach);
}

OdRxClass* OdProxyClass::classDescriptor() {
  return g_proxyClassDesc;
}

void OdProxyClass::registerClass() {
  if (g_proxyClassDesc)
    throw OdError(eExtendedError);
  g_proxyClassDesc =
      odrxRegisterNewClass(OdString(u"OdProxyClass"), OdRxClass::classDescriptor(), &newProxyClass);
}

void OdProxyClass::unregisterClass() {
  if (!g_proxyClassDesc)
    throw OdError(eNotInitializedYet);
  OdRxClass* descriptor = g_proxyClassDesc;
  g_proxyClassDesc = nullptr;
  odrxUnregisterClass(descriptor);
}

void OdProxyClass::addReference() {
  m_count.increment();
}

void OdProxyClass::releaseReference() {
  if (m_count.decrement() == 0)
    delete this;
}

OdInt32 OdProxyClass::getReferenceCount() const {
  return m_count.value();
}

OdRxObjectPtr OdProxyClass::createInstance() const {
  if (OdRxObjectPtr real = odrxCreateObjectByClassName(name()))
    return real;
  OdRxObjectPtr proxy =
      odrxCreateObjectByClassName(OdString(isEntity() ? u"AcDbProxyEntity" : u"AcDbProxyObject"));
  if (OdDbObject* object = dynamic_cast<OdDbObject*>(proxy.get()))
    OdDbObjectImpl::getImpl(object)->setProxyOriginalClass(const_cast<OdProxyClass*>(this));
  return proxy;
}

bool OdProxyClass::isDerivedFrom(const OdRxClass* other) const {
  if (other == this)
    return true;
  const OdRxClass* parent = parentClass();
  return parent && parent->isDerivedFrom(other);
}

OdRxClass* OdProxyClass::parentClass() const {
  return isEntity() ? OdDbEntity::classDescriptor() : OdDbObject::classDescriptor();
}

OdRxObjectPtr OdProxyClass::attachExtension(OdRxClass*, OdRxObject*) {
  throw OdError(eNotApplicable);
}

OdRxObjectPtr OdProxyClass::detachExtension(const OdRxClass*) {
  throw OdError(eNotApplicable);
}

void OdProxyClass::copyFrom(const OdRxClass* other) {
  if (!other)
    throw OdError(eObjectHasWrongType);
  OdInt32 maintenance = 0;
  const OdInt32 version = other->classVersion(&maintenance);
  setRecord(other->applicationName(), other->name(), other->dxfClassName(), other->proxyFlags(),
            wasProxy(),
            OdDbEntity::classDescriptor() && other->isDerivedFrom(OdDbEntity::classDescriptor()),
            version, maintenance);
}

void OdProxyClass::setRecord(const OdString& appName, const OdString& className,
                             const OdString& dxfName, OdUInt32 proxyFlags, bool wasProxy,
                             bool isEntity, OdInt32 dwgVersion, OdInt32 maintVersion) {
  setName(className);
  setDxfData(dxfName, appName, proxyFlags, 0, dwgVersion, maintVersion);
  m_wasProxy = wasProxy ? 1 : 0;
  m_isEntity = isEntity ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// OdProxyStuff

OdProxyStuff::~OdProxyStuff() = default;

OdResult OdProxyStuff::readDwg(OdDbDwgFiler* filer) {
  if (filer->filerType() == OdDb::kFileFiler)
    return readFile(filer);
  m_isWrapper = filer->readBool() ? 1 : 0;
  m_dataIsDxfFormat = filer->readBool() ? 1 : 0;
  if (filer->filerType() != OdDb::kWblockCloneFiler) {
    // An in-memory filer: the class travels as its address, at pointer width.
    auto* objectClass = static_cast<OdRxObject*>(filer->readAddress());
    if (objectClass && !dynamic_cast<OdRxClass*>(objectClass))
      throw OdError_NotThatKindOfClass(objectClass->getRxClass(), OdRxClass::classDescriptor());
    m_pClass = static_cast<OdRxClass*>(objectClass);
  }
  m_dataVersion = filer->readInt32();
  for (auto [bytes, bits] : {std::pair{&m_data, &m_dataBits}, {&m_stringData, &m_stringBits}}) {
    const OdUInt32 byteCount = static_cast<OdUInt32>(filer->readInt32());
    *bits = static_cast<OdUInt32>(filer->readInt32());
    if (byteCount != (*bits + 7) / 8)
      throw OdError(eInvalidInput);
    bytes->resize(byteCount);
    if (byteCount)
      filer->readBytes(bytes->asArrayPtr(), byteCount);
  }
  const OdInt32 count = filer->readInt32();
  if (count < 0)
    throw OdError(eInvalidInput);
  m_references.clear();
  for (OdInt32 i = 0; i < count; ++i) {
    Reference reference;
    reference.kind = filer->readUInt8();
    switch (reference.kind) {
    case 0:
      reference.id = filer->readSoftPointerId();
      break;
    case 1:
      reference.id = filer->readHardPointerId();
      break;
    case 2:
      reference.id = filer->readSoftOwnershipId();
      break;
    case 3:
      reference.id = filer->readHardOwnershipId();
      break;
    default:
      break;
    }
    m_references.append(reference);
  }
  return eOk;
}

void OdProxyStuff::writeDwg(OdDbDwgFiler* filer) const {
  if (filer->filerType() == OdDb::kFileFiler) {
    writeFile(filer);
    return;
  }
  filer->writeBool(m_isWrapper != 0);
  filer->writeBool(m_dataIsDxfFormat != 0);
  if (filer->filerType() != OdDb::kWblockCloneFiler)
    filer->writeAddress(static_cast<const OdRxObject*>(m_pClass.get()));
  filer->writeInt32(m_dataVersion);
  filer->writeInt32(static_cast<OdInt32>(m_data.length()));
  filer->writeInt32(static_cast<OdInt32>(m_dataBits));
  if (!m_data.isEmpty())
    filer->writeBytes(m_data.asArrayPtr(), m_data.length());
  filer->writeInt32(static_cast<OdInt32>(m_stringData.length()));
  filer->writeInt32(static_cast<OdInt32>(m_stringBits));
  if (!m_stringData.isEmpty())
    filer->writeBytes(m_stringData.asArrayPtr(), m_stringData.length());
  filer->writeInt32(static_cast<OdInt32>(m_references.length()));
  for (const Reference& reference : m_references) {
    filer->writeUInt8(reference.kind);
    switch (reference.kind) {
    case 0:
      filer->writeSoftPointerId(reference.id);
      break;
    case 1:
      filer->writeHardPointerId(reference.id);
      break;
    case 2:
      filer->writeSoftOwnershipId(reference.id);
      break;
    case 3:
      filer->writeHardOwnershipId(reference.id);
      break;
    default:
      break;
    }
  }
}

bool OdProxyStuff::checkOwnForm(const OdDbFiler* filer) const {
  m_writeOwnForm = 0;
  if (!filer || filer->filerType() != OdDb::kFileFiler)
    return false;
  const bool dxfFiler = dynamic_cast<const OdDbDxfFiler*>(filer) != nullptr;
  if (dxfFiler != (m_dataIsDxfFormat != 0))
    return false;
  const OdInt32 version = filer->dwgVersion();
  const OdInt32 dataVersion = dataVersionCode(m_dataVersion);
  if (version == dataVersion || (version > dataVersion && version <= OdDb::kAC1014))
    m_writeOwnForm = 1;
  return m_writeOwnForm != 0;
}

OdRxClass* OdProxyStuff::classForFiling(OdRxClass* defaultClass) const {
  return m_writeOwnForm && m_pClass ? m_pClass.get() : defaultClass;
}

OdResult OdProxyStuff::readFile(OdDbDwgFiler* filer) {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = filer->dwgVersion(&maintenance);
  if (m_pClass.isNull()) {
    OdInt32 number = 0;
    if (version <= OdDb::kAC1014) {
      filer->readInt32(); // item class id
      number = filer->readInt32() & 0xFFFF;
      m_dataIsDxfFormat = 1;
    } else {
      number = filer->readInt32() & 0xFFFF;
      if (version > OdDb::kAC1015)
        filer->readString();
      m_dataVersion = filer->readInt32();
      m_dataIsDxfFormat = filer->readBool() ? 1 : 0;
      if (m_dataIsDxfFormat) {
        filer->readInt32();
        filer->readInt32();
      }
    }
    m_pClass = classOfNumber(filer->database(), number);
    // Colour objects of R2004 data carry the number of their fixed type.
    if (m_pClass.isNull() && number == kColorTypeNumber &&
        dataVersionCode(m_dataVersion) == OdDb::kAC1018b)
      m_pClass = OdDbColor::classDescriptor();
    if (m_pClass.isNull())
      return eNoClassId;
  } else {
    m_dataVersion = static_cast<OdInt32>(version) | (static_cast<OdInt32>(maintenance) << 16);
    m_dataIsDxfFormat = 0;
  }
  return oddbReadProxyBits(filer, *this);
}

void OdProxyStuff::writeFile(OdDbDwgFiler* filer) const {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (!m_writeOwnForm) {
    const bool entityClass = m_pClass && OdDbEntity::classDescriptor() &&
                             m_pClass->isDerivedFrom(OdDbEntity::classDescriptor());
    const OdInt32 itemClassId = entityClass ? kProxyEntityTypeId : kProxyObjectTypeId;
    const OdInt32 number = numberOfClass(filer->database(), m_pClass.get());
    if (version <= OdDb::kAC1014) {
      filer->writeInt32(itemClassId);
      filer->writeInt32(number);
    } else {
      filer->writeInt32(number);
      if (version > OdDb::kAC1015)
        filer->writeString(OdString(u"cn:") + m_pClass->name());
      filer->writeInt32(m_dataVersion);
      filer->writeBool(m_dataIsDxfFormat != 0);
      if (m_dataIsDxfFormat) {
        filer->writeInt32(itemClassId);
        filer->writeInt32(number);
      }
    }
  }
  oddbWriteProxyBits(filer, *this);
  m_writeOwnForm = 0;
}

namespace {

// Codes of an old file's entity record that are the entity's own: handle, linetype, layer,
// colour and space.
bool isCommonR12EntityGroup(int code) {
  return code == 5 || code == 6 || code == 8 || code == 62 || code == 67;
}

} // namespace

OdResult OdProxyStuff::readDxf(OdDbDxfFiler* filer, OdDbEntityImpl* entity) {
  const bool proxyRecord = m_pClass.isNull();
  m_dxfGroups.clear();
  // A proxy record with its data in groups.
  if (proxyRecord && (filer->atSubclassData(OdString(u"AcDbProxyEntity")) ||
                      filer->atSubclassData(OdString(u"AcDbProxyObject")) ||
                      filer->atSubclassData(OdString(u"AcDbZombieEntity")) ||
                      filer->atSubclassData(OdString(u"AcDbZombieObject"))))
    return readRecordDxf(filer, entity);
  while (!filer->atEndOfObject() && !filer->atExtendedData())
    m_dxfGroups.append(filer->readResBuf());
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = filer->dwgVersion(&maintenance);
  m_dataVersion = static_cast<OdInt32>(version) | (static_cast<OdInt32>(maintenance) << 16);
  // The class's own groups; a proxy record of the file keeps its data in the proxy's form.
  m_dataIsDxfFormat = proxyRecord ? 0 : 1;
  if (!proxyRecord)
    return eOk;
  for (const OdResBufPtr& group : m_dxfGroups) {
    if (group->groupCode() == 91) {
      m_pClass = classOfNumber(filer->database(), group->getInt32());
      break;
    }
  }
  return m_pClass.isNull() ? eNoClassId : eOk;
}

void OdProxyStuff::keepDxfGroup(OdDbDxfFiler* filer) {
  filer->pushBackItem();
  m_dxfGroups.append(filer->readResBuf());
}

void OdProxyStuff::writeDxf(OdDbDxfFiler* filer, const OdDbEntityImpl* entity) const {
  // The object's own form (DXF data of the file's release), and old files, take the groups
  // kept; otherwise the proxy record goes out.
  if (!m_writeOwnForm && m_pClass && filer->dwgVersion() > OdDb::kAC1009) {
    writeRecordDxf(filer, entity);
    return;
  }
  for (const OdResBufPtr& group : m_dxfGroups)
    filer->writeResBuf(*group);
}

namespace {

constexpr OdUInt32 kChunk = 127;
// The graphics of an entity proxy without graphics: total size 8, no records.
constexpr OdUInt8 kEmptyGraphics[8] = {8, 0, 0, 0, 0, 0, 0, 0};

void writeChunks(OdDbDxfFiler* filer, int group, const OdUInt8* bytes, OdUInt32 count) {
  for (OdUInt32 offset = 0; offset < count; offset += kChunk)
    filer->writeBinaryChunk(group, bytes + offset, std::min(kChunk, count - offset));
}

// A size group: 32-bit up to release 27, 64-bit (`wide`) after it.
void writeSize(OdDbDxfFiler* filer, OdDb::DwgVersion version, int group, int wide, OdUInt64 size) {
  if (version > OdDb::kAC1021)
    filer->writeInt64(wide, OdInt64(size));
  else
    filer->writeInt32(group, OdInt32(size));
}

} // namespace

void OdProxyStuff::writeRecordDxf(OdDbDxfFiler* filer, const OdDbEntityImpl* entity) const {
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool isEntity = entity != nullptr;
  const bool zombie = version < OdDb::kAC1014;
  filer->writeSubclassMarker(OdString(isEntity
                                          ? (zombie ? u"AcDbZombieEntity" : u"AcDbProxyEntity")
                                          : (zombie ? u"AcDbZombieObject" : u"AcDbProxyObject")));
  filer->writeInt32(90, isEntity ? kProxyEntityTypeId : kProxyObjectTypeId);
  if (filer->controller())
    filer->writeInt32(91, numberOfClass(filer->database(), m_pClass.get()));
  else
    filer->writeString(1, m_pClass->name());
  if (version > OdDb::kAC1014) {
    filer->writeInt32(95, m_dataVersion);
    filer->writeInt16(70, m_dataIsDxfFormat ? 1 : 0);
  }
  if (isEntity) {
    OdUInt32 count = 0;
    const OdUInt8* graphics = entity->graphicsData(count);
    if (!graphics || count == 0) {
      graphics = kEmptyGraphics;
      count = sizeof kEmptyGraphics;
    }
    writeSize(filer, version, 92, 160, count);
    writeChunks(filer, 310, graphics, count);
  }
  // Strings of 2007 data: a part of their own from release 27 on, else at the end of the data.
  OdBitBinaryData data = bitsOf(m_data, m_dataBits);
  if (m_stringBits != 0 || dataVersionCode(m_dataVersion) >= kFirstStringVersion) {
    if (version >= OdDb::kAC1021) {
      if (m_stringBits != 0) {
        writeSize(filer, version, 96, 162, m_stringBits);
        writeChunks(filer, 311, m_stringData.asArrayPtr(), m_stringData.length());
      }
    } else if (!m_dataIsDxfFormat) {
      oddbJoinStringBits(data, bitsOf(m_stringData, m_stringBits));
    }
  }
  if (m_dataIsDxfFormat && m_data.isEmpty()) {
    // Data a DXF file gave: its groups follow the record.
    for (const OdResBufPtr& group : m_dxfGroups)
      filer->writeResBuf(*group);
    return;
  }
  writeSize(filer, version, 93, 161, data.bitSize());
  if (data.bitSize() != 0)
    writeChunks(filer, 310, data.asArrayPtr(), (data.bitSize() + 7) / 8);
  for (const Reference& reference : m_references) {
    if (reference.kind <= 3)
      filer->writeObjectId(330 + 10 * reference.kind, reference.id);
  }
  if (!m_references.isEmpty())
    filer->writeInt32(94, 0);
}

OdResult OdProxyStuff::readRecordDxf(OdDbDxfFiler* filer, OdDbEntityImpl* entity) {
  m_data.clear();
  m_dataBits = 0;
  m_stringData.clear();
  m_stringBits = 0;
  m_references.clear();
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = filer->dwgVersion(&maintenance);
  // Files without the data version (before release 22) hold data of their own release.
  m_dataVersion = static_cast<OdInt32>(version) | (static_cast<OdInt32>(maintenance) << 16);
  m_dataIsDxfFormat = 0;
  OdBinaryData graphics;
  OdUInt64 graphicsSize = 0;
  OdBinaryData* target = nullptr;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // DXF data follows the record's groups (and an entity's graphics) without a marker.
    const bool recordGroup =
        code == 1 || code == 70 || code == 90 || code == 91 || code == 95 || code == 92 ||
        code == 160 || (code == 310 && target == &graphics && graphics.length() < graphicsSize);
    if (m_dataIsDxfFormat && !recordGroup) {
      filer->pushBackItem();
      break;
    }
    switch (code) {
    case 1: {
      OdString name;
      filer->readString(name);
      const OdRxDictionary* classes =
          filer->database()
              ? OdDbDatabaseImpl::getImpl(filer->database())->m_pClassesDictionary.get()
              : nullptr;
      m_pClass = classes ? dynamic_cast<OdRxClass*>(classes->getByKey(name).get()) : nullptr;
      if (m_pClass.isNull())
        return eNoClassId;
      break;
    }
    case 70:
      m_dataIsDxfFormat = filer->readInt16() != 0 ? 1 : 0;
      break;
    case 91:
      m_pClass = classOfNumber(filer->database(), filer->readInt32());
      if (m_pClass.isNull())
        return eNoClassId;
      break;
    case 92:
    case 160:
      graphicsSize = code == 92 ? filer->readUInt32() : filer->readUInt64();
      target = &graphics;
      break;
    case 93:
    case 161:
      m_dataBits = code == 93 ? filer->readUInt32() : OdUInt32(filer->readUInt64());
      target = &m_data;
      break;
    case 95:
      m_dataVersion = filer->readInt32();
      break;
    case 96:
    case 162:
      m_stringBits = code == 96 ? filer->readUInt32() : OdUInt32(filer->readUInt64());
      target = &m_stringData;
      break;
    case 310:
    case 311: {
      OdBinaryData chunk;
      filer->readBinaryChunk(chunk);
      if (target)
        target->append(chunk);
      break;
    }
    case 330:
    case 340:
    case 350:
    case 360: {
      Reference reference;
      reference.id = filer->readObjectId();
      reference.kind = OdUInt8((code - 330) / 10);
      m_references.append(reference);
      break;
    }
    default:
      break;
    }
  }
  // Data in DXF form: the groups after the record, up to the extended data.
  if (m_dataIsDxfFormat && m_data.isEmpty()) {
    while (!filer->atEndOfObject() && !filer->atExtendedData())
      m_dxfGroups.append(filer->readResBuf());
  }
  // Bit counts never beyond the bytes read.
  m_dataBits = std::min(m_dataBits, m_data.length() * 8);
  m_data.resize((m_dataBits + 7) / 8);
  m_stringBits = std::min(m_stringBits, m_stringData.length() * 8);
  m_stringData.resize((m_stringBits + 7) / 8);
  if (entity && !graphics.isEmpty()) {
    OdUInt8* bytes = entity->resizeGraphicsData(graphics.length());
    std::copy(graphics.begin(), graphics.end(), bytes);
  }
  // 2007 data in a file of releases 22 to 25 carries its strings at its end.
  if (!m_dataIsDxfFormat && version >= OdDb::kAC1500 && version < kFirstStringVersion &&
      dataVersionCode(m_dataVersion) >= kFirstStringVersion) {
    OdBitBinaryData data = bitsOf(m_data, m_dataBits);
    OdBitBinaryData strings;
    oddbSplitStringBits(data, strings);
    assignBits(m_data, m_dataBits, data);
    assignBits(m_stringData, m_stringBits, strings);
  }
  return m_pClass.isNull() ? eNoClassId : eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbProxyObject

OD_RX_DEFINE_CLASS(OdDbProxyObject, OdDbObject, &OdDbProxyObject::pseudoConstructor,
                   .dxfName = u"ACAD_PROXY_OBJECT", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbProxyObject")

void OdDbProxyObject::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbProxyObject, OdDbProxyObjectImpl)

OdResult OdDbProxyObject::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  return proxyObjectImpl(this)->readDwg(filer);
}

void OdDbProxyObject::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  proxyObjectImpl(this)->writeDwg(filer);
}

void OdDbProxyObject::writeDxf(OdDbDxfFiler* filer) const {
  const OdDbProxyObjectImpl* impl = proxyObjectImpl(this);
  if (filer->dwgVersion() <= OdDb::kAC1009 && impl->m_dxfGroups.isEmpty())
    return;
  // DXF data goes out in its own form for a file of its release (or a later one up to R14);
  // otherwise in the proxy record, which keeps its release.
  impl->checkOwnForm(filer);
  OdDbObject::writeDxf(filer);
  impl->m_writeOwnForm = 0;
}

OdResult OdDbProxyObject::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  return proxyObjectImpl(this)->readDxf(filer);
}

void OdDbProxyObject::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  proxyObjectImpl(this)->OdProxyStuff::writeDxf(filer);
}

OdResult OdDbProxyObject::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  return proxyObjectImpl(this)->readDxf(filer);
}

void OdDbProxyObject::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  proxyObjectImpl(this)->OdProxyStuff::writeDxf(filer);
}

OdUInt32 OdDbProxyObject::proxyFlags() const {
  requireOpenForRead();
  return flagsOf(*proxyObjectImpl(this));
}

OdString OdDbProxyObject::sourceClassName() const {
  requireOpenForRead();
  return nameOf(*proxyObjectImpl(this), &OdRxClass::name);
}

OdString OdDbProxyObject::sourceDxfName() const {
  requireOpenForRead();
  return nameOf(*proxyObjectImpl(this), &OdRxClass::dxfClassName);
}

OdString OdDbProxyObject::sourceAppName() const {
  requireOpenForRead();
  return nameOf(*proxyObjectImpl(this), &OdRxClass::applicationName);
}

// ---------------------------------------------------------------------------------------------
// OdDbProxyEntity

OD_RX_DEFINE_CLASS(OdDbProxyEntity, OdDbEntity, &OdDbProxyEntity::pseudoConstructor,
                   .dxfName = u"ACAD_PROXY_ENTITY", .appName = u"ObjectDBX Classes",
                   .customFlags = 131, .className = u"AcDbProxyEntity")

void OdDbProxyEntity::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbProxyEntity, OdDbProxyEntityImpl)

OdResult OdDbProxyEntity::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbProxyEntityImpl* impl = proxyEntityImpl(this);
  const OdResult result = impl->readDwg(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return result;
  OdUInt32 graphicsBytes = 0;
  impl->graphicsData(graphicsBytes);
  OdDbDatabase* database = filer->database();
  impl->m_graphicsKind =
      graphicsBytes <= 8 ? 0 : (database && database->getPROXYGRAPHICS() != 0 ? 2 : 1);
  return result;
}

void OdDbProxyEntity::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  proxyEntityImpl(this)->writeDwg(filer);
}

void OdDbProxyEntity::writeDxf(OdDbDxfFiler* filer) const {
  const OdDbProxyEntityImpl* impl = proxyEntityImpl(this);
  // Release 12 files have no proxy records: only groups an old file gave go out.
  if (filer->dwgVersion() <= OdDb::kAC1009 && impl->m_dxfGroups.isEmpty()) {
    if (OdDbFilerController* controller = filer->controller())
      controller->noteEntityNotSaved(impl->originalClass() ? impl->originalClass() : getRxClass());
    return;
  }
  // DXF data goes out in its own form for a file of its release (or a later one up to R14);
  // otherwise in the proxy record, which keeps its release.
  impl->checkOwnForm(filer);
  OdDbEntity::writeDxf(filer);
  impl->m_writeOwnForm = 0;
}

OdResult OdDbProxyEntity::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  OdDbProxyEntityImpl* impl = proxyEntityImpl(this);
  return impl->readDxf(filer, impl);
}

void OdDbProxyEntity::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  OdDbProxyEntityImpl* impl = proxyEntityImpl(this);
  impl->OdProxyStuff::writeDxf(filer, impl);
}

OdResult OdDbProxyEntity::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbProxyEntityImpl* impl = proxyEntityImpl(this);
  impl->m_dxfGroups.clear();
  OdBinaryData graphics;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int code = filer->nextItem();
    if (isCommonR12EntityGroup(code))
      impl->readDxfGroup(this, filer, code, graphics);
    else
      impl->keepDxfGroup(filer);
  }
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = filer->dwgVersion(&maintenance);
  impl->m_dataVersion = static_cast<OdInt32>(version) | (static_cast<OdInt32>(maintenance) << 16);
  impl->m_dataIsDxfFormat = 1;
  return impl->originalClass() ? eOk : eNoClassId;
}

void OdDbProxyEntity::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  proxyEntityImpl(this)->OdProxyStuff::writeDxf(filer);
}

OdInt32 OdDbProxyEntity::graphicsKind() const {
  return proxyEntityImpl(this)->m_graphicsKind;
}

OdUInt32 OdDbProxyEntity::proxyFlags() const {
  requireOpenForRead();
  return flagsOf(*proxyEntityImpl(this));
}

OdString OdDbProxyEntity::sourceClassName() const {
  requireOpenForRead();
  return nameOf(*proxyEntityImpl(this), &OdRxClass::name);
}

OdString OdDbProxyEntity::sourceDxfName() const {
  requireOpenForRead();
  return nameOf(*proxyEntityImpl(this), &OdRxClass::dxfClassName);
}

OdString OdDbProxyEntity::sourceAppName() const {
  requireOpenForRead();
  return nameOf(*proxyEntityImpl(this), &OdRxClass::applicationName);
}

OdProxyStuff* oddbProxyStuff(const OdDbObject* object) {
  if (!object)
    return nullptr;
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  if (!impl->isProxy())
    return nullptr;
  if (dynamic_cast<const OdDbProxyEntity*>(object))
    return static_cast<OdDbProxyEntityImpl*>(impl);
  return static_cast<OdDbProxyObjectImpl*>(impl);
}
