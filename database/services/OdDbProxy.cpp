/*
 * Carries objects and entities of classes that cannot be created through loading, editing, cloning
 * and saving, by keeping their records as data bits, string bits, tagged references and DXF groups
 * beside the class they stand for. Impl objects join this store, OdProxyStuff, to the ordinary
 * object or entity impl, and the field readers and writers serve the base class first and the
 * store second. m_writeOwnForm is set before a record is written and cleared after it. The class's
 * proxy flags gate edits and clones. Saves to R13 and R14 swap in a wrapper class and leave the
 * real one in extended data, from which loading takes it back.
 */
#include "database/services/OdDbProxy.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/explode/OdGrDataSaver.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/proxy/OdDbProxyEntityData.h"
#include "database/services/proxy/OdDwgProxyFiler.h"
#include "database/services/proxy/OdProxyDxfFiler.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <vector>

namespace {

// Written as the item class id of a proxy record (group 90 in DXF), 498 for entities and 499 for
// objects. Classes listed in a drawing are numbered from 500 by their position in the class
// dictionary, so the first one is 500 and none can collide with these two ids.
constexpr OdInt32 kProxyEntityTypeId = 498;
constexpr OdInt32 kProxyObjectTypeId = 499;
constexpr OdInt32 kFirstClassNumber = 500;
// Lies below kFirstClassNumber, so classOfNumber gives null for it and readFile has to test for it
// separately.
constexpr OdInt32 kColorTypeNumber = 83;

// Null until registerClass runs and again after unregisterClass; both use it to detect a call out
// of turn, and classDescriptor returns it as it stands.
OdRxClass* g_proxyClassDesc = nullptr;

OdRxObjectPtr newProxyClass() {
  return OdProxyClass::createObject();
}

// Joins the ordinary object impl and the proxy store in one object. Both bases have methods of the
// same names, hence the qualified calls, and the overrides let code that holds only an
// OdDbObjectImpl reach the proxied class and its data version.
class OdDbProxyObjectImpl : public OdDbObjectImpl, public OdProxyStuff {
public:
  bool isProxy() const override { return true; }
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override {
    OdDbObjectImpl::decomposeForSave(object, format, version);
    OdProxyStuff::decomposeForSave(object, version);
  }
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override {
    // The proxy part runs last because it may restore the real object under the same id; it then
    // opens that object anew and continues the conversion there.
    OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
    OdProxyStuff::composeForLoad(object, format, version, auditInfo);
  }
  OdRxClass* proxyOriginalClass() const override { return originalClass(); }
  void setProxyOriginalClass(OdRxClass* objectClass) override { setOriginalClass(objectClass); }
  OdInt32 proxyDataVersion() const override { return m_dataVersion; }
  OdRxClass* classForFiling(OdRxClass* objectClass) const override {
    return OdProxyStuff::classForFiling(objectClass);
  }
};

// The entity counterpart of OdDbProxyObjectImpl. It differs in its saves to releases before R13
// and in the graphics it keeps for display, which can go out again unchanged.
class OdDbProxyEntityImpl : public OdDbEntityImpl, public OdProxyStuff {
public:
  bool isProxy() const override { return true; }
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override {
    OdDbEntityImpl::decomposeForSave(object, format, version);
    // Files before R13 hold no proxy records: what the entity draws goes out as an anonymous
    // block instead (groups an old DXF file gave are written as they came).
    // One that draws nothing stays, for the writer to report.
    if (version < OdDb::kAC1012) {
      // The explosion is a test for whether the entity draws anything: the block is built from the
      // entity itself and the pieces are dropped. It is tried only without kept DXF groups and for
      // an object that has an id. The early return also keeps the wrapper conversion away from
      // these releases.
      auto* entity = static_cast<OdDbEntity*>(object);
      OdRxObjectPtrArray pieces;
      if (m_dxfGroups.isEmpty() && !object->objectId().isNull() && entity->explode(pieces) == eOk &&
          !pieces.isEmpty())
        oddbExplodeIntoAnonymousBlock(entity, version, true);
      return;
    }
    OdProxyStuff::decomposeForSave(object, version);
  }
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override {
    OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
    OdProxyStuff::composeForLoad(object, format, version, auditInfo);
  }
  bool isEntityProxy() const override { return true; }
  OdRxClass* proxyOriginalClass() const override { return originalClass(); }
  void setProxyOriginalClass(OdRxClass* objectClass) override { setOriginalClass(objectClass); }
  OdInt32 proxyDataVersion() const override { return m_dataVersion; }
  OdRxClass* classForFiling(OdRxClass* objectClass) const override {
    return OdProxyStuff::classForFiling(objectClass);
  }

  // The graphics the file gave, byte for byte, when the release writes them in the same form (R14
  // and older, then narrow texts up to 2004, then UTF-16 texts); else drawn again for the release.
  void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                          OdDb::DwgVersion version) const override {
    // Sorts releases by the form of their texts. A kAC1012 save of a kAC1014 drawing compares 0
    // with 0 and copies the bytes, while a kAC1014 save of a kAC1015 drawing compares 1 with 0 and
    // draws the graphics again.
    const auto form = [](OdDb::DwgVersion release) {
      return release <= OdDb::kAC1014 ? 0 : release < OdDb::kAC701a ? 1 : 2;
    };
    OdUInt32 count = 0;
    const OdUInt8* graphics = graphicsData(count);
    const OdDbDatabase* owning = entity->database();
    // Graphics begin with eight bytes of size and record count, so a count of 8 or less has no
    // records to copy. Without an owning database the release of the stored bytes is unknown, and
    // the base class draws the entity instead.
    if (graphics && count > 8 && owning && form(owning->originalFileVersion()) == form(version)) {
      buffer.resize(count);
      std::copy(graphics, graphics + count, buffer.asArrayPtr());
      return;
    }
    OdDbEntityImpl::writeProxyGraphics(entity, buffer, version);
  }

  // Set by readDwgFields when the record comes from a DWG file; records read through in-memory
  // filers or from DXF leave it alone. The values are chosen there.
  OdInt32 m_graphicsKind = 0;
};

// The cast is unchecked. It relies on the impl type that the pseudo-constructor definition pairs
// with OdDbProxyObject, so the two must be changed together.
OdDbProxyObjectImpl* proxyObjectImpl(const OdDbProxyObject* object) {
  return static_cast<OdDbProxyObjectImpl*>(OdDbObjectImpl::getImpl(object));
}

OdDbProxyEntityImpl* proxyEntityImpl(const OdDbProxyEntity* entity) {
  return static_cast<OdDbProxyEntityImpl*>(OdDbObjectImpl::getImpl(entity));
}

// A proxy whose class is unknown has no flags, which means that the edits gated by a flag are
// refused for it.
OdUInt32 flagsOf(const OdProxyStuff& stuff) {
  return stuff.originalClass() ? stuff.originalClass()->proxyFlags() : 0;
}

// Takes the getter as a member pointer so that the class, DXF and application names share one null
// check. Without a class the answer is an empty string.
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
  // The number less 500 is the dictionary position, so 503 asks for entry 3. The cast gives null
  // for an entry that is missing or is no class.
  return dynamic_cast<OdRxClass*>(
      classes->getById(static_cast<OdUInt32>(number - kFirstClassNumber)).get());
}

// The reverse of classOfNumber, found by class name. It throws eInvalidKey for a class that is not
// listed, because a record carrying such a number could not be resolved when read;
// ensureClassInDatabase exists to list a class beforehand.
OdInt32 numberOfClass(OdDbDatabase* database, const OdRxClass* objectClass) {
  const OdRxDictionary* classes =
      database ? OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get() : nullptr;
  const OdUInt32 position =
      classes && objectClass ? classes->idOf(objectClass->name()) : OdRxDictionary::kNoId;
  if (position == OdRxDictionary::kNoId)
    throw OdError(eInvalidKey);
  return kFirstClassNumber + static_cast<OdInt32>(position);
}

// Data of this release or later keeps its strings apart from the other bits. The code compares it
// both with the data's own version and with the file's release to decide when strings have to be
// joined to the data or split off again.
constexpr OdInt32 kFirstStringVersion = OdDb::kAC701a;

// The DWG version code of a record's data (its low 16 bits).
OdInt32 dataVersionCode(OdInt32 dataVersion) {
  // The high 16 bits hold the maintenance release. Release 27 with maintenance 50 is stored as 27
  // + 50 * 65536 = 3276827, and the mask gives 27 back, so releases must be compared through this
  // function and not by the stored value.
  return dataVersion & 0xFFFF;
}

// Only the bytes of the bit buffer are copied by the first assignment. The bit count has to be
// kept beside them, since 12 bits and 16 bits both take two bytes.
void assignBits(OdBinaryData& bytes, OdUInt32& bitCount, const OdBitBinaryData& bits) {
  bytes = bits;
  bitCount = bits.bitSize();
}

// The reverse of assignBits. The assignment through the base class brings over the bytes alone, so
// the bit size is set separately; callers get a copy they may split or join without touching the
// store.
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
  // Either part may be the stream itself when the file does not separate it, and the string stream
  // may also be null. The comparisons with the main stream below decide whether a part is read on
  // its own or is already contained in the data.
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
        dataVersionCode(stuff.m_dataVersion) >= kFirstStringVersion) {
      // Data whose strings do not split is kept whole.
      OdBitBinaryData whole = data;
      // The split changes both buffers in place and may throw halfway, so the untouched copy is
      // put back and the strings are emptied before the bits are stored.
      try {
        oddbSplitStringBits(data, stringBits);
      } catch (const OdError&) {
        data = whole;
        stringBits = OdBitBinaryData();
      }
    }
  }
  assignBits(stuff.m_data, stuff.m_dataBits, data);
  assignBits(stuff.m_stringData, stuff.m_stringBits, stringBits);
  stuff.m_references.clear();
  // Without a separate reference part the references are still inside the data bits just copied,
  // and the list stays empty.
  if (handles == stream)
    return eOk;
  // A whole number of bytes of references: up to 7 trailing bits are dropped.
  const OdUInt32 left = handles->bitsToEnd();
  // With 45 bits left, 45 % 8 = 5, so the end moves back by 5 and 40 bits remain for the loop. The
  // end has to move before reading, or the padding would be taken for another reference.
  handles->setEndBit(handles->endBit() - left % 8);
  while (handles->bitsToEnd() >= 8) {
    OdProxyStuff::Reference reference;
    OdDb::ReferenceType type = OdDb::kSoftPointerRef;
    handles->readTaggedPointer(reference.id, &type);
    reference.kind = static_cast<OdUInt8>(type);
    stuff.m_references.append(reference);
    // Hard pointers and both kinds of ownership are also reported to the stream; soft pointers and
    // null ids are kept in the list but not reported.
    if (!reference.id.isNull() && type != OdDb::kSoftPointerRef)
      stream->addReference(reference.id, type);
  }
  return eOk;
}

// --- DXF groups in the DWG form ---------------------------------------------------------------
//
// Data that a DXF file gave travels in DWG files as its groups, encoded by the proxy DXF filers
// (OdProxyDxfFiler.h): OdProxy2OrigDxfFiler reads the record's data (or encodes the groups kept),
// OdProxy2ProxyDxfFiler writes them into the outgoing stream.

// The groups of data in the DWG form; ids take the references in order. OdError for data that
// does not decode.
OdArray<OdResBufPtr> readDxfGroupsDwg(const OdProxyStuff& stuff, OdDbDatabase* database) {
  OdStaticRxObject<OdProxy2OrigDxfFiler> reader;
  reader.startReading(database, &stuff);
  OdArray<OdResBufPtr> groups;
  // finish has to follow startReading on every way out, so the catch block calls it before passing
  // the error on. The error raised for leftover bits goes the same way. readFile answers such an
  // error with an empty group list and keeps the raw bits.
  try {
    for (OdResBufPtr group = reader.readResBuf(); !group.isNull(); group = reader.readResBuf())
      groups.append(group);
    // Only the padding of the last byte may follow the end code.
    if (reader.dataBitsLeft() >= 8)
      throw OdError(eInvalidInput);
  } catch (...) {
    reader.finish();
    throw;
  }
  reader.finish();
  return groups;
}

// The references written after DXF groups: those of the groups' ids in order, then every other
// reference the proxy keeps (an anonymous block a group 2 names among them).
OdArray<OdProxyStuff::Reference>
referencesAfterGroups(const OdArray<OdProxyStuff::Reference>& ids,
                      const OdArray<OdProxyStuff::Reference>& kept) {
  // Removes from the kept list as many references as the groups already supply, matching both id
  // and kind. With ids A, A and kept A, B, A, A, two of the kept A match, B and the last A do not,
  // and the result is A, A, B, A. The used marks stop one id from absorbing several kept
  // references.
  OdArray<OdProxyStuff::Reference> result = ids;
  std::vector<bool> used(ids.length(), false);
  for (const OdProxyStuff::Reference& reference : kept) {
    bool matched = false;
    for (OdUInt32 i = 0; i < ids.length() && !matched; ++i) {
      if (!used[i] && ids[i].id == reference.id && ids[i].kind == reference.kind) {
        used[i] = true;
        matched = true;
      }
    }
    if (!matched)
      result.append(reference);
  }
  return result;
}

// The kind picks the filer call and with it the tag that the reader turns back into a kind. The
// order is kept because encoded groups find their ids by position. A kind above 3 writes nothing.
void writeReferences(OdDbDwgFiler* filer, const OdArray<OdProxyStuff::Reference>& references) {
  for (const OdProxyStuff::Reference& reference : references) {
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

// The counterpart of oddbReadProxyBits. It writes data, then strings, then references, either from
// the stored bits or, for groups that must be encoded for this target, through a pair of DXF
// filers.
void oddbWriteProxyBits(OdDbDwgFiler* filer, const OdProxyStuff& stuff) {
  auto* stream = dynamic_cast<OdDwgStream*>(filer);
  if (!stream)
    throw OdError_NotThatKindOfClass(filer->getRxClass(), OdDwgStream::classDescriptor());
  // Groups of a DXF file go out encoded: always when no encoded data is kept, and when the kept
  // data's strings lie elsewhere than the target's.
  OdDwgStream* strings = stream->stringStream();
  // Tells whether this target keeps strings in a part of their own. Stored encoded data can be
  // reused only when it agrees on that: data without string bits sent to a target with a string
  // part is encoded again from the groups.
  const bool targetHasStrings = strings && strings != stream;
  if (stuff.m_dataIsDxfFormat && !stuff.m_dxfGroups.isEmpty() &&
      (stuff.m_data.isEmpty() || (stuff.m_stringBits != 0) != targetHasStrings)) {
    // The reader turns the kept groups into items and the converter writes these to the stream,
    // collecting the references it meets. The collected list is copied before the converter is
    // finished, and is then merged with the references the store holds.
    OdStaticRxObject<OdProxy2OrigDxfFiler> reader;
    OdStaticRxObject<OdProxy2ProxyDxfFiler> converter;
    reader.startReading(filer->database(), &stuff);
    converter.bindToStream(stream);
    reader.copyRemainingItemsTo(&converter);
    const OdArray<OdProxyStuff::Reference> ids = converter.references();
    converter.finish();
    reader.finish();
    writeReferences(filer, referencesAfterGroups(ids, stuff.m_references));
    return;
  }
  stream->writeBits(bitsOf(stuff.m_data, stuff.m_dataBits));
  // Strings of R2007 and later data: their own part where the stream has one, else at the end
  // of the data as a record of R2007 holds them (data in DXF form keeps its texts in place).
  if (targetHasStrings) {
    if (stuff.m_stringBits)
      strings->writeBits(bitsOf(stuff.m_stringData, stuff.m_stringBits));
  } else if (!stuff.m_dataIsDxfFormat &&
             dataVersionCode(stuff.m_dataVersion) >= kFirstStringVersion) {
    // Called even when there are no string bits, because a reader of an older file splits data of
    // this version whenever it meets it and expects the ending that this call adds.
    oddbAppendStringStream(stream, stuff.m_stringData, stuff.m_stringBits);
  }
  writeReferences(filer, stuff.m_references);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdProxyClass

OdProxyClass::OdProxyClass() {
  // No direct constructor is set; objects for a listed class are made by createInstance, which
  // looks for the real class first.
  setPseudoConstructor(nullptr);
}

OdSmartPtr<OdProxyClass> OdProxyClass::createObject() {
  return OdSmartPtr<OdProxyClass>(new OdProxyClass, kOdRxObjAttach);
}

OdRxClass* OdProxyClass::classDescriptor() {
  return g_proxyClassDesc;
}

void OdProxyClass::registerClass() {
  // Registration and removal must alternate: a second registration throws eExtendedError, and a
  // removal without one throws eNotInitializedYet.
  if (g_proxyClassDesc)
    throw OdError(eExtendedError);
  g_proxyClassDesc =
      odrxRegisterNewClass(OdString(u"OdProxyClass"), OdRxClass::classDescriptor(), &newProxyClass);
}

void OdProxyClass::unregisterClass() {
  if (!g_proxyClassDesc)
    throw OdError(eNotInitializedYet);
  OdRxClass* descriptor = g_proxyClassDesc;
  // Cleared before the class is unregistered, so classDescriptor does not hand out a descriptor
  // that is on its way out.
  g_proxyClassDesc = nullptr;
  odrxUnregisterClass(descriptor);
}

void OdProxyClass::addReference() {
  m_count.increment();
}

// The object deletes itself when the count reaches zero, so instances have to live on the heap and
// be held through smart pointers, as createObject does.
void OdProxyClass::releaseReference() {
  if (m_count.decrement() == 0)
    delete this;
}

OdInt32 OdProxyClass::getReferenceCount() const {
  return m_count.value();
}

// The name is looked up at each call, so a class registered after the drawing's class list was
// read is created as the real object. Otherwise a proxy of the right sort is made and told which
// class it stands for.
OdRxObjectPtr OdProxyClass::createInstance() const {
  if (OdRxObjectPtr real = odrxCreateObjectByClassName(name()))
    return real;
  OdRxObjectPtr proxy =
      odrxCreateObjectByClassName(OdString(isEntity() ? u"AcDbProxyEntity" : u"AcDbProxyObject"));
  // The proxy stores a non-const class pointer, hence the cast. Without this step the new proxy
  // would have no class, and so no flags and no names.
  if (OdDbObject* object = dynamic_cast<OdDbObject*>(proxy.get()))
    OdDbObjectImpl::getImpl(object)->setProxyOriginalClass(const_cast<OdProxyClass*>(this));
  return proxy;
}

// A class record knows only whether it describes an entity, so its ancestry goes straight to
// OdDbEntity or OdDbObject. A test against a class between them, such as OdDbDimension, is false
// here even if the real class derives from it.
bool OdProxyClass::isDerivedFrom(const OdRxClass* other) const {
  if (other == this)
    return true;
  const OdRxClass* parent = parentClass();
  return parent && parent->isDerivedFrom(other);
}

OdRxClass* OdProxyClass::parentClass() const {
  return isEntity() ? OdDbEntity::classDescriptor() : OdDbObject::classDescriptor();
}

// Extensions cannot be attached to a class record. The proxy-extension protocol is attached to
// OdDbProxyObject and OdDbProxyEntity instead.
OdRxObjectPtr OdProxyClass::attachExtension(OdRxClass*, OdRxObject*) {
  throw OdError(eNotApplicable);
}

OdRxObjectPtr OdProxyClass::detachExtension(const OdRxClass*) {
  throw OdError(eNotApplicable);
}

// Takes over the description of another class but keeps this record's own was-a-proxy mark.
// Whether it is an entity is worked out from the other class's ancestry, and is false while the
// entity class is not registered.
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

// The entity mark set here later decides the parent class and which proxy type createInstance
// makes, so it must agree with the class being described.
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

// A file record goes to readFile. The rest reads the in-memory form, which must match writeDwg
// field for field: two marks, the class address, the data version, both bit buffers, the
// references and the groups. A field added to one side has to be added to the other in the same
// place.
OdResult OdProxyStuff::readDwg(OdDbDwgFiler* filer) {
  if (filer->filerType() == OdDb::kFileFiler)
    return readFile(filer);
  m_isWrapper = filer->readBool() ? 1 : 0;
  m_dataIsDxfFormat = filer->readBool() ? 1 : 0;
  // A write-block clone filer carries no class address, so on that path m_pClass keeps the value
  // it had before the call. writeDwg leaves the address out under the same test.
  if (filer->filerType() != OdDb::kWblockCloneFiler) {
    // An in-memory filer: the class travels as its address, at pointer width.
    auto* objectClass = static_cast<OdRxObject*>(filer->readAddress());
    // The address comes back as a plain pointer, so the object behind it is checked to be a class
    // before it is stored.
    if (objectClass && !dynamic_cast<OdRxClass*>(objectClass))
      throw OdError_NotThatKindOfClass(objectClass->getRxClass(), OdRxClass::classDescriptor());
    m_pClass = static_cast<OdRxClass*>(objectClass);
  }
  m_dataVersion = filer->readInt32();
  for (auto [bytes, bits] : {std::pair{&m_data, &m_dataBits}, {&m_stringData, &m_stringBits}}) {
    const OdUInt32 byteCount = static_cast<OdUInt32>(filer->readInt32());
    *bits = static_cast<OdUInt32>(filer->readInt32());
    // Both counts were written, and they must agree before the buffer is sized: 13 bits need (13 +
    // 7) / 8 = 2 bytes, and another byte count is rejected.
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
    // A kind above 3 has no id in the stream. The reader adds such an entry with a null id, and
    // the writer likewise writes the kind alone, so both stay in step.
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
  // The groups a DXF file gave, kept as they are.
  m_dxfGroups.clear();
  const OdInt32 groupCount = filer->readInt32();
  if (groupCount < 0)
    throw OdError(eInvalidInput);
  for (OdInt32 i = 0; i < groupCount; ++i)
    m_dxfGroups.append(oddbReadResBuf(filer));
  return eOk;
}

// The cases here mirror readDwg. Only the file form depends on m_writeOwnForm; the in-memory form
// holds the complete state, including the DXF groups.
void OdProxyStuff::writeDwg(OdDbDwgFiler* filer) const {
  if (filer->filerType() == OdDb::kFileFiler) {
    writeFile(filer);
    return;
  }
  filer->writeBool(m_isWrapper != 0);
  filer->writeBool(m_dataIsDxfFormat != 0);
  // Cast to OdRxObject before it becomes an untyped address, because readDwg turns the address
  // back into a pointer of exactly that type.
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
  filer->writeInt32(static_cast<OdInt32>(m_dxfGroups.length()));
  for (const OdResBufPtr& group : m_dxfGroups)
    oddbDwgOutResBuf(filer, group.get());
}

// Decides whether the next record may go out as the class's own data in place of a proxy record,
// and leaves the answer in m_writeOwnForm for the writers. The old answer is cleared first, so
// each early return means a proxy record. In-memory filers never get the own form.
bool OdProxyStuff::checkOwnForm(const OdDbFiler* filer) const {
  m_writeOwnForm = 0;
  if (!filer || filer->filerType() != OdDb::kFileFiler)
    return false;
  const bool dxfFiler = dynamic_cast<const OdDbDxfFiler*>(filer) != nullptr;
  // Data kept as DXF groups fits only a DXF filer, and binary data only a DWG filer.
  if (dxfFiler != (m_dataIsDxfFormat != 0))
    return false;
  const OdInt32 version = filer->dwgVersion();
  const OdInt32 dataVersion = dataVersionCode(m_dataVersion);
  // The releases must be equal, except that older data also fits later files up to kAC1014. Data
  // of kAC1012 goes into a kAC1014 file in its own form, but data of kAC1015 goes into a later
  // file as a proxy record.
  if (version == dataVersion || (version > dataVersion && version <= OdDb::kAC1014))
    m_writeOwnForm = 1;
  return m_writeOwnForm != 0;
}

// A proxy without a class, or one asked while the entity class is not registered, counts as an
// object.
OdInt32 OdProxyStuff::proxyClassNumber() const {
  OdRxClass* entityClass = OdDbEntity::classDescriptor();
  return m_pClass && entityClass && m_pClass->isDerivedFrom(entityClass) ? kProxyEntityTypeId
                                                                         : kProxyObjectTypeId;
}

// Gives the real class while the own form is being written, so that the record is filed under it;
// at other times the caller's class stands.
OdRxClass* OdProxyStuff::classForFiling(OdRxClass* defaultClass) const {
  return m_writeOwnForm && m_pClass ? m_pClass.get() : defaultClass;
}

OdResult OdProxyStuff::readFile(OdDbDwgFiler* filer) {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = filer->dwgVersion(&maintenance);
  // A null class means that the file holds a proxy record, whose header names the class. A class
  // set beforehand means that the record is that class's own data without such a header, and its
  // version is then the file's release.
  if (m_pClass.isNull()) {
    OdInt32 number = 0;
    if (version <= OdDb::kAC1014) {
      filer->readInt32(); // item class id
      number = filer->readInt32() & 0xFFFF;
      m_dataIsDxfFormat = 1;
    } else {
      number = filer->readInt32() & 0xFFFF;
      // The class name that writeFile puts here after a "cn:" prefix. The number already
      // identifies the class, so the text is read only to move past it.
      if (version > OdDb::kAC1015)
        filer->readString();
      m_dataVersion = filer->readInt32();
      m_dataIsDxfFormat = filer->readBool() ? 1 : 0;
      if (m_dataIsDxfFormat) {
        // For data in DXF form the item class id and class number follow once more, as writeFile
        // writes them; they must be consumed before the data bits begin.
        filer->readInt32();
        filer->readInt32();
      }
    }
    m_pClass = classOfNumber(filer->database(), number);
    // Colour objects of R2004 data carry the number of their fixed type.
    if (m_pClass.isNull() && number == kColorTypeNumber &&
        dataVersionCode(m_dataVersion) == OdDb::kAC1018b)
      m_pClass = OdDbColor::classDescriptor();
    // Returns before the data is read, so a record of an unlisted class leaves the bits and
    // references of the store untouched.
    if (m_pClass.isNull())
      return eNoClassId;
  } else {
    m_dataVersion = static_cast<OdInt32>(version) | (static_cast<OdInt32>(maintenance) << 16);
    m_dataIsDxfFormat = 0;
  }
  const OdResult result = oddbReadProxyBits(filer, *this);
  // Data that a DXF file gave: its groups, for DXF files and other releases.
  m_dxfGroups.clear();
  if (result == eOk && m_dataIsDxfFormat && !m_data.isEmpty()) {
    // Decoding is an extra: when it fails the encoded bits are still held and can be written back,
    // and only the group form is absent.
    try {
      m_dxfGroups = readDxfGroupsDwg(*this, filer->database());
    } catch (const OdError&) {
      m_dxfGroups.clear();
    }
  }
  return result;
}

// Writes the header that readFile expects, in the same order and under the same release tests,
// followed by the data. In the own form there is no header, because the record is filed under the
// real class.
void OdProxyStuff::writeFile(OdDbDwgFiler* filer) const {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (!m_writeOwnForm) {
    const OdInt32 itemClassId = proxyClassNumber();
    // Throws when the class is not listed in the target database, before anything has been written
    // to the record.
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
  // The answer of checkOwnForm holds for one record; left set, it would make the next write omit
  // its header.
  m_writeOwnForm = 0;
}

namespace {

// Codes of an old file's entity record that are the entity's own: handle, linetype, layer,
// colour and space.
bool isCommonR12EntityGroup(int code) {
  return code == 5 || code == 6 || code == 8 || code == 62 || code == 67;
}

} // namespace

// Takes one of three routes. A proxy record with a subclass marker goes to readRecordDxf, a record
// of a known class is kept as its groups, and an unmarked proxy record is kept as groups and
// searched for its class number. The entity is passed on for its graphics and is null for plain
// objects.
OdResult OdProxyStuff::readDxf(OdDbDxfFiler* filer, OdDbEntityImpl* entity) {
  // Taken before the class can be filled in below, since it decides both the data form and whether
  // a class has to be found.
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
  // The first group 91 settles the class, even when its number turns out not to be listed; the
  // result is then eNoClassId, though the groups stay.
  for (const OdResBufPtr& group : m_dxfGroups) {
    if (group->groupCode() == 91) {
      m_pClass = classOfNumber(filer->database(), group->getInt32());
      break;
    }
  }
  return m_pClass.isNull() ? eNoClassId : eOk;
}

// Holds only when the proxied class is known to derive from the dimension class. A bare class
// record from a drawing reports OdDbEntity as its parent and so does not qualify.
bool OdProxyStuff::isDxfDimension() const {
  OdRxClass* dimension = OdDbDimension::classDescriptor();
  return m_dataIsDxfFormat && !m_dxfGroups.isEmpty() && m_pClass && dimension &&
         m_pClass->isDerivedFrom(dimension);
}

namespace {

// The name the record of the table has now (a save may have renamed it): found by the id, else
// by the name; the name itself when neither finds one.
OdString currentRecordName(OdDbDatabase* database, const OdDbObjectId& tableId,
                           const OdDbObjectId& recordId, const OdString& name) {
  if (const OdDbSymbolTableRecordPtr record =
          OdDbSymbolTableRecord::cast(recordId.openObjectOrNull()))
    return record->getName();
  // Reached when the id is null or no longer opens as a table record. The name found is taken from
  // the record itself, so the output follows the table's spelling.
  const OdDbSymbolTablePtr table =
      database ? OdDbSymbolTable::cast(tableId.openObjectOrNull()) : OdDbSymbolTablePtr();
  if (!table.isNull() && !name.isEmpty()) {
    if (const OdDbSymbolTableRecordPtr record =
            OdDbSymbolTableRecord::cast(table->getAt(name).openObjectOrNull()))
      return record->getName();
  }
  return name;
}

} // namespace

void OdProxyStuff::writeR12DimensionDxf(OdDbDxfFiler* filer) const {
  OdDbDatabase* database = filer->database();
  OdDbObjectId blockId;
  // The first hard pointer that opens as a block record is taken as the block named by group 2.
  // Its id lets the name be found even after the save has renamed the block.
  for (const Reference& reference : m_references) {
    if (reference.kind == 1 &&
        !OdDbBlockTableRecord::cast(reference.id.openObjectOrNull()).isNull()) {
      blockId = reference.id;
      break;
    }
  }
  for (const OdResBufPtr& group : m_dxfGroups) {
    if (group.isNull())
      continue;
    const int code = group->groupCode();
    try {
      switch (code) {
      case 2:
        filer->writeString(
            2, currentRecordName(database, database ? database->getBlockTableId() : OdDbObjectId(),
                                 blockId, group->getString()));
        break;
      case 3:
        // No id is known for the dimension style, so it is looked up by the name in the group
        // alone.
        filer->writeString(
            3,
            currentRecordName(database, database ? database->getDimStyleTableId() : OdDbObjectId(),
                              OdDbObjectId(), group->getString()));
        break;
      case 70: {
        // The types R12 knows; a later one (arc length, large radial) as a rotated dimension.
        const OdInt16 value = group->getInt16();
        // The low four bits are the type and 0xE0 keeps the flags. A value of 168 (0xA8) has type
        // 8, which becomes 0, and flags 0xA0, so 160 is written; 37 (0x25) has type 5 and flag
        // 0x20 and stays 37.
        const OdInt16 type = OdInt16(value & 0x0F);
        filer->writeInt16(70, OdInt16((type > 6 ? 0 : type) | (value & 0xE0)));
        break;
      }
      case 1:
      case 10:
      case 11:
      case 12:
      case 13:
      case 14:
      case 15:
      case 16:
      case 40:
      case 50:
      case 51:
      case 52:
      case 53:
      case 210:
        filer->writeResBuf(*group);
        break;
      default:
        // Groups R12 records have no place for (subclass markers, attachment, spacing).
        break;
      }
    } catch (const OdError&) {
      // A group of another kind than its code names is left out.
    }
  }
}

// The caller has already taken the group code with nextItem. It is put back so that readResBuf can
// read code and value together.
void OdProxyStuff::keepDxfGroup(OdDbDxfFiler* filer) {
  filer->pushBackItem();
  m_dxfGroups.append(filer->readResBuf());
}

// A proxy without a class also ends at the plain groups, since a proxy record has to name one. The
// R12 dimension mark is nonzero, so it passes the first test and must be checked before the groups
// are written as they are.
void OdProxyStuff::writeDxf(OdDbDxfFiler* filer, const OdDbEntityImpl* entity) const {
  // The object's own form (DXF data of the file's release), and old files, take the groups
  // kept; otherwise the proxy record goes out.
  if (!m_writeOwnForm && m_pClass && filer->dwgVersion() > OdDb::kAC1009) {
    writeRecordDxf(filer, entity);
    return;
  }
  if (m_writeOwnForm == kOwnFormR12Dimension) {
    writeR12DimensionDxf(filer);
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
  // Splits the bytes into groups of at most 127, so 300 bytes go out as 127, 127 and 46. The
  // reader appends the pieces in order until another size group changes the buffer; a count of
  // zero writes nothing.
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

// The order of groups matters, because data chunks are told apart only by the size group before
// them: graphics and data both use 310. readRecordDxf is the counterpart and has to be changed
// along with this.
void OdProxyStuff::writeRecordDxf(OdDbDxfFiler* filer, const OdDbEntityImpl* entity) const {
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool isEntity = entity != nullptr;
  const bool zombie = version < OdDb::kAC1014;
  filer->writeSubclassMarker(OdString(isEntity
                                          ? (zombie ? u"AcDbZombieEntity" : u"AcDbProxyEntity")
                                          : (zombie ? u"AcDbZombieObject" : u"AcDbProxyObject")));
  filer->writeInt32(90, isEntity ? kProxyEntityTypeId : kProxyObjectTypeId);
  // A class number has meaning only beside the drawing's class list, so a filer without a
  // controller gets the class name in group 1. readRecordDxf accepts both.
  if (filer->controller())
    filer->writeInt32(91, numberOfClass(filer->database(), m_pClass.get()));
  else
    filer->writeString(1, m_pClass->name());
  // Files up to kAC1014 do not carry the data version or the form. When reading one, readRecordDxf
  // assumes the file's own release and the binary form.
  if (version > OdDb::kAC1014) {
    filer->writeInt32(95, m_dataVersion);
    filer->writeInt16(70, m_dataIsDxfFormat ? 1 : 0);
  }
  if (isEntity) {
    OdUInt32 count = 0;
    const OdUInt8* graphics = entity->graphicsData(count);
    // An entity record always has a graphics part, so the bare eight-byte header stands in for
    // missing graphics.
    if (!graphics || count == 0) {
      graphics = kEmptyGraphics;
      count = sizeof kEmptyGraphics;
    }
    writeSize(filer, version, 92, 160, count);
    writeChunks(filer, 310, graphics, count);
  }
  if (m_dataIsDxfFormat && (!m_dxfGroups.isEmpty() || m_data.isEmpty())) {
    // Data a DXF file gave: its groups follow the record.
    for (const OdResBufPtr& group : m_dxfGroups)
      filer->writeResBuf(*group);
    return;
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
      // Joins the strings to the local copy, so the store keeps its two separate parts. The data
      // size is written afterwards because it must count the joined bits.
      oddbJoinStringBits(data, bitsOf(m_stringData, m_stringBits));
    }
  }
  // This size counts bits, while the one for graphics counts bytes: 20 bits are announced as 20
  // and sent as (20 + 7) / 8 = 3 bytes.
  writeSize(filer, version, 93, 161, data.bitSize());
  if (data.bitSize() != 0)
    writeChunks(filer, 310, data.asArrayPtr(), (data.bitSize() + 7) / 8);
  for (const Reference& reference : m_references) {
    // The kind becomes the group code: 0 gives 330, 1 gives 340, 2 gives 350 and 3 gives 360. The
    // reader divides the difference by ten to get the kind back.
    if (reference.kind <= 3)
      filer->writeObjectId(330 + 10 * reference.kind, reference.id);
  }
  // Closes the list of references and is left out when there are none. The reader ignores its
  // value.
  if (!m_references.isEmpty())
    filer->writeInt32(94, 0);
}

// Reads what writeRecordDxf produces. Groups are gathered first, and the claimed sizes are settled
// against the bytes that arrived only at the end. An unknown class ends the reading at once with
// eNoClassId.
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
  OdUInt64 claimedDataBits = 0;
  OdUInt64 claimedStringBits = 0;
  // Points to the buffer that the latest size group opened; binary chunks are appended there. A
  // chunk that comes before a size group has no buffer and is dropped.
  OdBinaryData* target = nullptr;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // DXF data follows the record's groups (and an entity's graphics) without a marker.
    const bool recordGroup =
        code == 1 || code == 70 || code == 90 || code == 91 || code == 95 || code == 92 ||
        code == 160 || (code == 310 && target == &graphics && graphics.length() < graphicsSize);
    // Once group 70 has announced DXF data, the first group that is not the record's own starts
    // that data. It is pushed back so that the loop after this one stores it. A 310 still belongs
    // to the record while the graphics are shorter than announced, and after that to the data.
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
    case 91: {
      const OdInt32 number = filer->readInt32();
      m_pClass = classOfNumber(filer->database(), number);
      if (m_pClass.isNull()) {
        // Under an audit the unlisted class number is reported and counted as found and repaired
        // by skipping; without one only the result tells.
        if (OdAuditInfo* audit = filer->getAuditInfo()) {
          OdString value;
          value.format(u"%ls - %d", u"Proxy Class Id", int(number));
          audit->printError(OdString(entity ? u"AcDbProxyEntity" : u"AcDbProxyObject"), value,
                            OdString(u"Invalid"), OdString(u"Skip"));
          audit->addErrorsFound(1);
          audit->addErrorsFixed(1);
        }
        return eNoClassId;
      }
      break;
    }
    case 92:
    case 160:
      graphicsSize = code == 92 ? filer->readUInt32() : filer->readUInt64();
      target = &graphics;
      break;
    case 93:
    case 161:
      claimedDataBits = code == 93 ? filer->readUInt32() : filer->readUInt64();
      target = &m_data;
      break;
    case 95:
      m_dataVersion = filer->readInt32();
      break;
    case 96:
    case 162:
      claimedStringBits = code == 96 ? filer->readUInt32() : filer->readUInt64();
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
      // Code 350 gives (350 - 330) / 10 = 2, the kind for soft ownership used throughout the
      // store.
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
  // Bit counts (64-bit in newer files) never beyond the bytes that arrived.
  m_dataBits = OdUInt32(std::min<OdUInt64>(claimedDataBits, OdUInt64(m_data.length()) * 8));
  m_data.resize((m_dataBits + 7) / 8);
  m_stringBits =
      OdUInt32(std::min<OdUInt64>(claimedStringBits, OdUInt64(m_stringData.length()) * 8));
  m_stringData.resize((m_stringBits + 7) / 8);
  if (entity && !graphics.isEmpty()) {
    // The graphics are handed over in one piece after the loop. A record without graphics bytes
    // leaves those of the entity alone, and plain objects have no place for them.
    OdUInt8* bytes = entity->resizeGraphicsData(graphics.length());
    std::copy(graphics.begin(), graphics.end(), bytes);
  }
  // 2007 data in a file of releases 22 to 25 carries its strings at its end.
  if (!m_dataIsDxfFormat && version >= OdDb::kAC1500 && version < kFirstStringVersion &&
      dataVersionCode(m_dataVersion) >= kFirstStringVersion) {
    OdBitBinaryData data = bitsOf(m_data, m_dataBits);
    OdBitBinaryData strings;
    try {
      oddbSplitStringBits(data, strings);
      assignBits(m_data, m_dataBits, data);
      assignBits(m_stringData, m_stringBits, strings);
    } catch (const OdError&) {
      // Data whose strings do not split is kept whole.
    }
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
  // The common object fields come first in the record, so the store must start where the base
  // class stopped. If the base reading fails the store is not touched.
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
  // The mark set by checkOwnForm has to stand during this call, since the class name of the record
  // and the choice between groups and proxy record both depend on it. It is cleared right after,
  // so that a later write of another kind does not find it.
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
  // No entity is passed, which makes writeRecordDxf produce the object form of the record, without
  // a graphics part.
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
  // Copies made through in-memory filers keep the graphics kind as it is, since the drawing
  // variable matters only when a drawing is loaded.
  if (filer->filerType() != OdDb::kFileFiler)
    return result;
  OdUInt32 graphicsBytes = 0;
  impl->graphicsData(graphicsBytes);
  OdDbDatabase* database = filer->database();
  // Eight bytes or fewer are a bare header and give 0. Real graphics give 2 when PROXYGRAPHICS is
  // on in the database, and 1 when it is off or there is no database.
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
  // Release 12 files have no proxy records: only groups an old file gave go out, and a dimension
  // of a later DXF file as a DIMENSION record of its groups; the rest is reported as not saved.
  if (filer->dwgVersion() <= OdDb::kAC1009) {
    // The order of the tests matters, because checkOwnForm also sets the mark as it answers.
    // Groups of a release that fits the file set it there and end the test; only when it refuses
    // is a dimension in a file considered for the R12 dimension form.
    if (!impl->m_dxfGroups.isEmpty() && !impl->checkOwnForm(filer) && impl->isDxfDimension() &&
        filer->filerType() == OdDb::kFileFiler)
      impl->m_writeOwnForm = OdProxyStuff::kOwnFormR12Dimension;
    // Covers proxies without groups as well as groups of a later release that are no dimension.
    // The controller, if there is one, is told about the entity, and nothing is written.
    if (!impl->m_writeOwnForm) {
      if (OdDbFilerController* controller = filer->controller())
        controller->noteEntityNotSaved(this);
      return;
    }
    OdDbEntity::writeDxf(filer);
    impl->m_writeOwnForm = 0;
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
  // The impl is passed twice: as the store that reads the record and as the entity that receives
  // its graphics.
  return impl->readDxf(filer, impl);
}

void OdDbProxyEntity::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  // R12 and older files have no proxy records.
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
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
    // nextItem takes the code away from the filer. The entity's own groups are read on from there,
    // while the others are pushed back by keepDxfGroup and stored whole for a later save.
    const int code = filer->nextItem();
    if (isCommonR12EntityGroup(code))
      impl->readDxfGroup(this, filer, code, graphics);
    else
      impl->keepDxfGroup(filer);
  }
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = filer->dwgVersion(&maintenance);
  impl->m_dataVersion = static_cast<OdInt32>(version) | (static_cast<OdInt32>(maintenance) << 16);
  // The groups are the class's own form, so the record counts as DXF data of this file's release
  // and checkOwnForm can allow it into such a file again. The class itself must have been set
  // before this reading.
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

// ---------------------------------------------------------------------------------------------
// What the proxy flags allow

namespace {

// Bits of the class's proxy flags. Where a bit is clear, the matching setter returns
// eNotAllowedForThisProxy and changes nothing.
constexpr OdUInt32 kMayErase = 0x1;
constexpr OdUInt32 kMayTransform = 0x2;
constexpr OdUInt32 kMayChangeColor = 0x4;
constexpr OdUInt32 kMayChangeLayer = 0x8;
constexpr OdUInt32 kMayChangeLinetype = 0x10;
constexpr OdUInt32 kMayChangeLinetypeScale = 0x20;
constexpr OdUInt32 kMayChangeVisibility = 0x40;
constexpr OdUInt32 kMayClone = 0x80;
constexpr OdUInt32 kMayChangeLineWeight = 0x100;
constexpr OdUInt32 kMayChangePlotStyle = 0x200;
constexpr OdUInt32 kMayChangeMaterial = 0x800;

// The flags that gate cloning. A proxy standing for a class with a fixed type number (an object
// of the engine's own whose data the reader kept as it was) has no proxy flags of a drawing's
// class list: it clones like the object it stands for.
OdUInt32 cloneFlagsOf(const OdProxyStuff& stuff) {
  const OdDbDwgClassMap* classMap = oddbDwgClassMap();
  if (classMap && stuff.originalClass() && classMap->isMember(stuff.originalClass()))
    return flagsOf(stuff) | kMayClone;
  return flagsOf(stuff);
}

// Write-block cloning of a proxy: with flag 0x80, in clone contexts 9, 3, 6, 10 and 4, and in 7
// when the mapping's flag byte is set.
bool mayWblockClone(OdUInt32 flags, const OdDbIdMapping& mapping) {
  if (flags & kMayClone)
    return true;
  switch (mapping.cloneContext()) {
  case 3:
  case 4:
  case 6:
  case 9:
  case 10:
    return true;
  case 7: {
    // For context 7 the flag byte is known only to OdDbIdMappingImpl, so a mapping of another
    // class is refused here.
    const auto* impl = dynamic_cast<const OdDbIdMappingImpl*>(&mapping);
    return impl && impl->flags() != 0;
  }
  default:
    return false;
  }
}

// Gives the ids in their stored order without their kinds. Null ids and repeated ids are passed on
// as they are.
OdDbObjectIdArray idsOf(const OdProxyStuff& stuff) {
  OdDbObjectIdArray ids;
  for (const OdProxyStuff::Reference& reference : stuff.m_references)
    ids.append(reference.id);
  return ids;
}

} // namespace

OdDbObjectIdArray OdDbProxyObject::referencedIds() const {
  requireOpenForRead();
  return idsOf(*proxyObjectImpl(this));
}

OdResult OdDbProxyObject::handleErase(bool erasing) {
  const OdProxyStuff& stuff = *proxyObjectImpl(this);
  // m_removing lets the change through without the flag, so that a proxy can be taken away when
  // the program itself removes it. The test is the same for erasing and for bringing back.
  return (flagsOf(stuff) & kMayErase) || stuff.m_removing ? OdDbObject::handleErase(erasing)
                                                          : eNotAllowedForThisProxy;
}

OdInt32 OdDbProxyObject::getDuplicateRecordCloning() const {
  // For plain objects these bits choose how duplicate records are treated, while the entity
  // setters use the same bits for line weight and plot style. Bit 0x100 is tested first, so flags
  // of 0x300 give 2; with neither bit the answer is 1.
  const OdUInt32 flags = flagsOf(*proxyObjectImpl(this));
  if (flags & 0x100)
    return 2;
  if (flags & 0x200)
    return 4;
  return 1;
}

OdSmartPtr<OdDbObject> OdDbProxyObject::subDeepClone(OdDbIdMapping& idMap,
                                                     OdDbObject* owner) const {
  requireOpenForRead();
  // A refused deep clone of an object throws, whereas the entity version returns a null pointer.
  // Callers have to be ready for both.
  if (!(cloneFlagsOf(*proxyObjectImpl(this)) & kMayClone))
    throw OdError(eNotAllowedForThisProxy);
  return OdDbObject::subDeepClone(idMap, owner);
}

OdSmartPtr<OdDbObject> OdDbProxyObject::subWblockClone(OdDbIdMapping& idMap,
                                                       OdDbObject* owner) const {
  requireOpenForRead();
  if (!mayWblockClone(cloneFlagsOf(*proxyObjectImpl(this)), idMap))
    throw OdError(eNotAllowedForThisProxy);
  return OdDbObject::subWblockClone(idMap, owner);
}

OdDbObjectIdArray OdDbProxyEntity::referencedIds() const {
  requireOpenForRead();
  return idsOf(*proxyEntityImpl(this));
}

OdResult OdDbProxyEntity::handleErase(bool erasing) {
  const OdProxyStuff& stuff = *proxyEntityImpl(this);
  return (flagsOf(stuff) & kMayErase) || stuff.m_removing ? OdDbEntity::handleErase(erasing)
                                                          : eNotAllowedForThisProxy;
}

// Forms the whole body of a setter: it returns on both paths, so nothing can follow it. The flag
// is tested before the base class is called, and a refused call does not reach the base class.
#define OD_PROXY_GUARDED(flag, call)                                                               \
  if (!(flagsOf(*proxyEntityImpl(this)) & (flag)))                                                 \
    return eNotAllowedForThisProxy;                                                                \
  return OdDbEntity::call;

OdResult OdDbProxyEntity::setColor(const OdCmColor& color, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeColor, setColor(color, doSubents))}

OdResult OdDbProxyEntity::setColorIndex(OdUInt16 colorIndex, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeColor, setColorIndex(colorIndex, doSubents))}

OdResult OdDbProxyEntity::setColorObjectId(const OdDbObjectId& colorId, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeColor, setColorObjectId(colorId, doSubents))}

OdResult OdDbProxyEntity::setPlotStyleName(OdDb::PlotStyleNameType type,
                                           const OdDbObjectId& plotStyleNameId, bool doSubents){
    OD_PROXY_GUARDED(kMayChangePlotStyle, setPlotStyleName(type, plotStyleNameId, doSubents))}

OdResult OdDbProxyEntity::setPlotStyleByName(const OdString& name, bool doSubents){
    OD_PROXY_GUARDED(kMayChangePlotStyle, setPlotStyleByName(name, doSubents))}

OdResult OdDbProxyEntity::setLayerId(const OdDbObjectId& layerId, bool doSubents,
                                     bool allowHiddenLayer){
    OD_PROXY_GUARDED(kMayChangeLayer, setLayerId(layerId, doSubents, allowHiddenLayer))}

OdResult OdDbProxyEntity::setLayerByName(const OdString& name, bool doSubents,
                                         bool allowHiddenLayer){
    OD_PROXY_GUARDED(kMayChangeLayer, setLayerByName(name, doSubents, allowHiddenLayer))}

OdResult OdDbProxyEntity::setLinetypeId(const OdDbObjectId& linetypeId, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeLinetype, setLinetypeId(linetypeId, doSubents))}

OdResult OdDbProxyEntity::setLinetypeByName(const OdString& name, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeLinetype, setLinetypeByName(name, doSubents))}

OdResult OdDbProxyEntity::setMaterialId(const OdDbObjectId& materialId, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeMaterial, setMaterialId(materialId, doSubents))}

OdResult OdDbProxyEntity::setMaterialByName(const OdString& name, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeMaterial, setMaterialByName(name, doSubents))}

OdResult OdDbProxyEntity::setLinetypeScale(double scale, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeLinetypeScale, setLinetypeScale(scale, doSubents))}

OdResult OdDbProxyEntity::setLineWeight(OdDb::LineWeight lineWeight, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeLineWeight, setLineWeight(lineWeight, doSubents))}

OdResult OdDbProxyEntity::subSetVisibility(OdDb::Visibility visibility, bool doSubents){
    OD_PROXY_GUARDED(kMayChangeVisibility, subSetVisibility(visibility, doSubents))}

#undef OD_PROXY_GUARDED

OdResult OdDbProxyEntity::subTransformBy(const OdGeMatrix3d& transform) {
  // The flag, the transform and the database are checked before the graphics are touched, so a
  // refused transform leaves the entity as it was. Unequal scaling is refused even when the flag
  // allows transforms.
  if (!(flagsOf(*proxyEntityImpl(this)) & kMayTransform))
    return eNotAllowedForThisProxy;
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbDatabase* db = database();
  if (!db)
    return eObjectNotInDatabase;
  // The graphics written anew through the transforming writer of the drawing's release: this
  // entity's stored graphics play into it (the writers always play them) and come out moved.
  const OdDb::DwgVersion version = db->originalFileVersion();
  // Both writers are made, but only the one for the drawing's release is used, chosen through
  // their common base.
  OdGrDataSaverR14 r14Writer(transform);
  OdGrDataTransformer writer(transform);
  OdGrDataSaver& saver = version < OdDb::kAC1500 ? static_cast<OdGrDataSaver&>(r14Writer)
                                                 : static_cast<OdGrDataSaver&>(writer);
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(2048);
  saver.init(stream, db, version);
  const OdUInt8 zeros[8] = {};
  // Holds the place of the header, since the size and the record count are known only after
  // drawing. The header is written over it later.
  stream->putBytes(zeros, 8);
  saver.drawEntity(this);
  // The position after drawing is the whole size, the eight header bytes included.
  const OdUInt32 size = OdUInt32(stream->tell());
  const OdUInt32 count = OdUInt32(saver.recordCount());
  stream->seek(0, OdSeek::kFromStart);
  // Both numbers are stored lowest byte first, whatever the machine: a size of 300 (0x12C) becomes
  // 2C 01 00 00.
  const OdUInt8 header[8] = {OdUInt8(size),        OdUInt8(size >> 8),  OdUInt8(size >> 16),
                             OdUInt8(size >> 24),  OdUInt8(count),      OdUInt8(count >> 8),
                             OdUInt8(count >> 16), OdUInt8(count >> 24)};
  stream->putBytes(header, 8);
  stream->seek(0, OdSeek::kFromStart);
  // The stored graphics are replaced only now, because the drawing above reads them as its source.
  OdUInt8* graphics = proxyEntityImpl(this)->resizeGraphicsData(size);
  stream->getBytes(graphics, size);

  // The transform the real entity is to apply: old x new.
  if (!objectId().isNull()) {
    createExtensionDictionary();
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
    const OdDbProxyEntityDataPtr pending = OdDbProxyEntityData::cast(
        dictionary->openEntryByName(OdString(kProxyDataKey), OdDb::kForWrite));
    if (!pending.isNull()) {
      // A further transform is multiplied into the matrix already waiting, so one dictionary entry
      // holds their combined effect. An entity without an id gets no entry, and only its graphics
      // and extended data move.
      pending->setMatrix(pending->matrix() * transform);
    } else {
      const OdDbProxyEntityDataPtr created = OdDbProxyEntityData::createObject();
      created->setMatrix(transform);
      dictionary->setEntry(OdString(kProxyDataKey), created.get());
    }
  }
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbProxyEntity::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  // The pieces come from drawing the proxy into a drawer that collects entities, so they show its
  // graphics and not the data of the real class.
  OdGiDrawObjectForExplode drawer;
  return drawer.explode(this, entities);
}

OdSmartPtr<OdDbObject> OdDbProxyEntity::subDeepClone(OdDbIdMapping& idMap,
                                                     OdDbObject* owner) const {
  requireOpenForRead();
  // Returns null in place of throwing, unlike the object version and unlike write-block cloning
  // below.
  if (!(cloneFlagsOf(*proxyEntityImpl(this)) & kMayClone))
    return OdSmartPtr<OdDbObject>();
  return OdDbEntity::subDeepClone(idMap, owner);
}

OdSmartPtr<OdDbObject> OdDbProxyEntity::subWblockClone(OdDbIdMapping& idMap,
                                                       OdDbObject* owner) const {
  requireOpenForRead();
  if (!mayWblockClone(cloneFlagsOf(*proxyEntityImpl(this)), idMap))
    throw OdError(eNotAllowedForThisProxy);
  return OdDbEntity::subWblockClone(idMap, owner);
}

// Gives the store inside a proxy's impl, or null for null and for objects that are no proxies. The
// pointer belongs to the object and is valid only as long as the object is.
OdProxyStuff* oddbProxyStuff(const OdDbObject* object) {
  if (!object)
    return nullptr;
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  if (!impl->isProxy())
    return nullptr;
  // The exact impl type must be known before the conversion, because OdProxyStuff is a second base
  // and its place differs between the two impls.
  if (dynamic_cast<const OdDbProxyEntity*>(object))
    return static_cast<OdDbProxyEntityImpl*>(impl);
  return static_cast<OdDbProxyObjectImpl*>(impl);
}

// ---------------------------------------------------------------------------------------------
// Wrappers and zombies

namespace {

struct WrapperClass {
  const OdChar* name;
  bool entity;
  const OdChar* dxfName;
  const OdChar* appName;
  OdInt32 dwgVersion;
  bool zombie;
};

// The order is relied on: makeWrapper takes entry 0 for entities and entry 1 for objects, and the
// constructor table follows the same indexes.
constexpr WrapperClass kWrapperClasses[] = {
    {u"AcDbProxyEntityWrapper", true, u"ACAD_PROXY_ENTITY_WRAPPER", u"AutoCAD 2000", 23, false},
    {u"AcDbProxyObjectWrapper", false, u"ACAD_PROXY_OBJECT_WRAPPER", u"AutoCAD 2000", 23, false},
    {u"AcDbDxfZombieEntity", true, u"ACAD_ZOMBIE_ENTITY", u"AutoCAD", 21, true},
    {u"AcDbDxfZombieObject", false, u"ACAD_ZOMBIE_OBJECT", u"AutoCAD", 21, true},
};

// Descriptors in the order of the table above, null outside the time between registration and
// removal. The first one also serves as the sign that registration has been done.
OdRxClass* g_wrapperClasses[std::size(kWrapperClasses)] = {};

// A registered constructor takes no arguments, so the table index is fixed as a template
// parameter, giving each entry a function of its own.
template <std::size_t Index>
OdRxObjectPtr newWrapped() {
  const WrapperClass& info = kWrapperClasses[Index];
  const OdRxObjectPtr proxy =
      info.entity ? OdDbProxyEntity::pseudoConstructor() : OdDbProxyObject::pseudoConstructor();
  OdProxyStuff* stuff = oddbProxyStuff(static_cast<OdDbObject*>(proxy.get()));
  if (info.zombie)
    stuff->m_isDxfZombie = 1;
  else
    stuff->makeWrapper();
  return proxy;
}

constexpr OdPseudoConstructorType kWrapperConstructors[] = {&newWrapped<0>, &newWrapped<1>,
                                                            &newWrapped<2>, &newWrapped<3>};

} // namespace

void OdProxyStuff::makeWrapper() {
  m_isWrapper = 1;
  // Replaces the class the proxy stood for, so a caller that still needs the real one must record
  // it first. The wrapper classes have to be registered, or the class becomes null.
  m_pClass = g_wrapperClasses[isEntityProxy() ? 0 : 1];
}

// Writing a proxy record looks up the number of its class and throws when it is not listed, so a
// class swapped in during a save has to be entered first. A class already listed under its name is
// left alone.
void OdProxyStuff::ensureClassInDatabase(OdDbDatabase* database) const {
  OdRxDictionary* classes =
      database ? OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get() : nullptr;
  if (!classes || m_pClass.isNull() || classes->hasKey(m_pClass->name()))
    return;
  classes->putByKey(m_pClass->name(), m_pClass.get());
}

void oddbRegisterProxyWrapperClasses() {
  if (g_wrapperClasses[0])
    throw OdError(eExtendedError);
  for (std::size_t i = 0; i < std::size(kWrapperClasses); ++i) {
    const WrapperClass& info = kWrapperClasses[i];
    g_wrapperClasses[i] = odrxRegisterNewClass(OdString(info.name),
                                               info.entity ? OdDbEntity::classDescriptor()
                                                           : OdDbObject::classDescriptor(),
                                               kWrapperConstructors[i], info.dwgVersion, 49, 0,
                                               OdString(info.dxfName), OdString(info.appName), 0);
  }
}

void oddbUnregisterProxyWrapperClasses() {
  if (!g_wrapperClasses[0])
    throw OdError(eNotInitializedYet);
  for (OdRxClass*& descriptor : g_wrapperClasses) {
    // Each slot is emptied before its class is unregistered, so the table does not keep a
    // descriptor past its removal.
    OdRxClass* registered = descriptor;
    descriptor = nullptr;
    if (registered)
      odrxUnregisterClass(registered);
  }
}

// ---------------------------------------------------------------------------------------------
// Round trip through older releases

namespace {

// Marks the start of the round-trip data within the "ACAD" extended data; the writer and the
// reader below find each other by this text.
const OdChar* const kRoundTripName = u"AcadProxyRoundTripData";

// The class number of a class in the database's class list (500 on); 0 when it is not listed.
OdInt32 listedClassNumber(OdDbDatabase* database, const OdRxClass* objectClass) {
  const OdRxDictionary* classes =
      database ? OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get() : nullptr;
  const OdUInt32 position =
      classes && objectClass ? classes->idOf(objectClass->name()) : OdRxDictionary::kNoId;
  // Unlike numberOfClass this does not throw. When a 0 is read back, classOfNumber finds no class
  // for it and the proxy stays a wrapper.
  return position == OdRxDictionary::kNoId ? 0 : kFirstClassNumber + OdInt32(position);
}

} // namespace

bool OdProxyStuff::hasWrapperClass() const {
  if (m_pClass.isNull())
    return false;
  const OdString name = m_pClass->name();
  // Compared by name, so a class record that came with a drawing matches as well as the
  // descriptors registered here.
  for (const WrapperClass& info : kWrapperClasses) {
    if (name == OdString(info.name))
      return true;
  }
  return false;
}

void OdProxyStuff::decomposeForSave(OdDbObject* owner, OdDb::DwgVersion version) {
  // A proxy that already wears a wrapper is left alone: wrapping it again would record the wrapper
  // in place of the real class. The version test below also leaves out data that the target
  // release, being as new or newer, can describe itself.
  if (!owner || m_pClass.isNull() || m_isWrapper || hasWrapperClass())
    return;
  // R13 and R14 only: R12 files hold no proxies (their saves report them).
  if (version >= dataVersionCode(m_dataVersion) || version > OdDb::kAC1014 ||
      version <= OdDb::kAC1009)
    return;
  OdDbDatabase* database = owner->database();
  // The round-trip data after the "ACAD" data the owner has (the write gate keeps the owner as
  // it was for the roll-back of the save's conversions).
  OdResBufPtr chain = owner->getXData(OdLiteralString(u"ACAD"));
  if (chain.isNull())
    chain = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
  OdResBufPtr last = chain;
  while (!last->next().isNull())
    last = last->next();
  // Appended to the end of the chain, the data reads 1000 marker, 1071 class number, 1071 data
  // version, 1070 form. takeRoundTripData checks exactly this order and these codes.
  OdResBufPtr item = OdResBuf::newRbFromOdString(1000, OdString(kRoundTripName));
  last->setNext(item.get());
  last = item;
  for (const OdInt32 value : {listedClassNumber(database, m_pClass.get()), m_dataVersion}) {
    item = OdResBuf::newRbInt32(1071, value);
    last->setNext(item.get());
    last = item;
  }
  last->setNext(OdResBuf::newRbInt16(1070, m_dataIsDxfFormat ? 1 : 0).get());
  owner->setXData(chain.get());
  // Comes after the extended data is set, because the class number stored there was taken from
  // m_pClass, which this call replaces. The wrapper is then listed so that the writer can find a
  // number for it.
  makeWrapper();
  ensureClassInDatabase(database);
}

void OdProxyStuff::composeForLoad(OdDbObject* owner, OdDb::SaveType format,
                                  OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  if (!owner)
    return;
  OdDbDatabase* database = owner->database();
  OdDbFilerController* loader =
      database ? dynamic_cast<OdDbFilerController*>(
                     OdDbDatabaseImpl::getImpl(database)->m_pFilerController.get())
               : nullptr;
  // Runs before the strings are looked at, because taking the round-trip data back also brings the
  // data version and form that the next test uses. When it succeeds, the test for old DXF files is
  // not made.
  const bool restoreDue = takeRoundTripData(owner) || restoresFromOldDxf(format, version);
  // Data of R2007 or later that came back from an R14 or older file holds its strings at its end.
  if (dataVersionCode(m_dataVersion) > kFirstStringVersion && version <= OdDb::kAC1014 &&
      !m_dataIsDxfFormat && m_stringData.isEmpty())
    splitStringsOf(owner);
  // Proxies this one owns (which no dictionary walk reaches) take theirs back too, unless a
  // loader converts each object as it reads it (the DWG loaders and the recover); a DXF load
  // converts its objects afterwards while still loading.
  const bool convertedAsRead = loader && loader->convertsObjectsAsRead();
  for (const Reference& reference : m_references) {
    if (convertedAsRead)
      break;
    // Only the two ownership kinds are followed. The comparison with the owner's own id keeps an
    // object that lists itself from being converted again without end.
    if (reference.kind < 2 || reference.kind > 3 || reference.id.isNull() ||
        reference.id == owner->objectId())
      continue;
    const OdDbObjectPtr owned = reference.id.openObjectOrNull(OdDb::kForWrite);
    if (!owned.isNull() && oddbProxyStuff(owned.get()))
      owned->convertAfterLoad(format, version, auditInfo);
  }
  if (!restoreDue)
    return;
  // The id is copied before the restore replaces the object. The conversion then continues on
  // whatever the id opens afterwards, since that object has not been through it yet.
  const OdDbObjectId id = owner->objectId();
  if (oddbRestoreObjectFromProxy(owner, loader) && !id.isNull())
    if (const OdDbObjectPtr restored = id.openObjectOrNull(OdDb::kForWrite); !restored.isNull())
      restored->convertAfterLoad(format, version, auditInfo);
}

// Covers proxies in DXF files of R13 and R14 that carry binary data but no round-trip data. It is
// limited to the classes named at the end and needs a known class, since the derivation test would
// otherwise have nothing to ask.
bool OdProxyStuff::restoresFromOldDxf(OdDb::SaveType format, OdDb::DwgVersion version) const {
  if (format == OdDb::kDwg || version <= OdDb::kAC1009 || version > OdDb::kAC1014 ||
      m_dataIsDxfFormat || m_isWrapper || m_pClass.isNull() || m_data.isEmpty())
    return false;
  return m_pClass->isDerivedFrom(OdDbScale::classDescriptor()) ||
         m_pClass->isDerivedFrom(OdDbMLeaderStyle::classDescriptor()) ||
         m_pClass->isDerivedFrom(OdDbMLeader::classDescriptor());
}

void OdProxyStuff::splitStringsOf(OdDbObject* owner) {
  OdBitBinaryData data = bitsOf(m_data, m_dataBits);
  OdBitBinaryData strings;
  try {
    // Works on local copies, so a failed split leaves the store as it was. The failure is entered
    // in the audit when one is running, and otherwise goes to the host as a warning.
    oddbSplitStringBits(data, strings);
  } catch (const OdError&) {
    // The data stays as it is.
    const OdString text(u"Proxy object of AC21 version uses unexpected format of binary data");
    OdDbDatabase* database = owner->database();
    if (OdAuditInfo* audit =
            database ? OdDbDatabaseImpl::getImpl(database)->m_pAuditInfo : nullptr) {
      audit->printError(owner, text, OdString(u"Invalid"), OdString(u"Skip"));
      audit->addErrorsFound(1);
      audit->addErrorsFixed(1);
    } else if (database && database->appServices()) {
      database->appServices()->warning(text);
    }
    return;
  }
  assignBits(m_data, m_dataBits, data);
  assignBits(m_stringData, m_stringBits, strings);
}

// Undoes decomposeForSave. It returns true once the real class, data version and form are back,
// and false with the proxy and its extended data unchanged when the data is absent, malformed or
// names an unlisted class.
bool OdProxyStuff::takeRoundTripData(OdDbObject* owner) {
  if (!(m_isWrapper || m_isDxfZombie || hasWrapperClass()))
    return false;
  const OdResBufPtr chain = owner->getXData(OdLiteralString(u"ACAD"));
  // The four buffers: 1000 name, 1071 class number, 1071 data version, 1070 form.
  OdResBufPtr before;
  // The entry before the current one is remembered, because removing the data means linking that
  // entry to what follows.
  for (OdResBufPtr item = chain; !item.isNull(); before = item, item = item->next()) {
    if (item->groupCode() != 1000 || item->getString() != OdString(kRoundTripName))
      continue;
    const OdResBufPtr number = item->next();
    const OdResBufPtr version = number.isNull() ? OdResBufPtr() : number->next();
    const OdResBufPtr form = version.isNull() ? OdResBufPtr() : version->next();
    if (number.isNull() || version.isNull() || form.isNull() || number->groupCode() != 1071 ||
        version->groupCode() != 1071 || form->groupCode() != 1070)
      return false;
    OdRxClass* objectClass = classOfNumber(owner->database(), number->getInt32());
    if (!objectClass)
      return false;
    // The bits themselves were never altered by the wrapping, so setting the class, version and
    // form and clearing both marks is enough.
    m_pClass = objectClass;
    m_dataVersion = version->getInt32();
    m_dataIsDxfFormat = form->getInt16() != 0 ? 1 : 0;
    m_isWrapper = 0;
    m_isDxfZombie = 0;
    // The chain without the four buffers; "ACAD" alone removes its data.
    if (before.isNull())
      return true;
    // A chain of 1001, 1000, 1071, 1071, 1070, 1040 becomes 1001, 1040, so other data under "ACAD"
    // survives.
    before->setNext(form->next().get());
    owner->setXData(chain.get());
    return true;
  }
  return false;
}

// --- The proxy-extension protocol -------------------------------------------------------------

namespace {

// A null pointer fails the cast as well and is reported with a null class, so the protocol methods
// raise an error for null and for a wrong type alike.
const OdDbProxyObject* asProxyObject(const OdDbObject* proxy) {
  const OdDbProxyObject* object = dynamic_cast<const OdDbProxyObject*>(proxy);
  if (!object)
    throw OdError_NotThatKindOfClass(proxy ? proxy->getRxClass() : nullptr,
                                     OdDbProxyObject::classDescriptor());
  return object;
}

const OdDbProxyEntity* asProxyEntity(const OdDbObject* proxy) {
  const OdDbProxyEntity* entity = dynamic_cast<const OdDbProxyEntity*>(proxy);
  if (!entity)
    throw OdError_NotThatKindOfClass(proxy ? proxy->getRxClass() : nullptr,
                                     OdDbProxyEntity::classDescriptor());
  return entity;
}

// Attached by address and shared by the proxies of each sort. They hold no state of their own, and
// the proxy in question is passed to each call.
OdStaticRxObject<OdDbProxyObjectExt> g_proxyObjectExt;
OdStaticRxObject<OdDbProxyEntityExt> g_proxyEntityExt;

} // namespace

OdUInt32 OdDbProxyObjectExt::classFlags(const OdDbObject* proxy) const {
  return asProxyObject(proxy)->proxyFlags();
}

OdString OdDbProxyObjectExt::className(const OdDbObject* proxy) const {
  return asProxyObject(proxy)->sourceClassName();
}

OdString OdDbProxyObjectExt::dxfClassName(const OdDbObject* proxy) const {
  return asProxyObject(proxy)->sourceDxfName();
}

OdString OdDbProxyObjectExt::applicationName(const OdDbObject* proxy) const {
  return asProxyObject(proxy)->sourceAppName();
}

void OdDbProxyObjectExt::referencedIds(const OdDbObject* proxy, OdArray<OdDbObjectId>& ids) const {
  // The caller's array is replaced, not added to.
  ids = asProxyObject(proxy)->referencedIds();
}

OdUInt32 OdDbProxyEntityExt::classFlags(const OdDbObject* proxy) const {
  return asProxyEntity(proxy)->proxyFlags();
}

OdString OdDbProxyEntityExt::className(const OdDbObject* proxy) const {
  return asProxyEntity(proxy)->sourceClassName();
}

OdString OdDbProxyEntityExt::dxfClassName(const OdDbObject* proxy) const {
  return asProxyEntity(proxy)->sourceDxfName();
}

OdString OdDbProxyEntityExt::applicationName(const OdDbObject* proxy) const {
  return asProxyEntity(proxy)->sourceAppName();
}

void OdDbProxyEntityExt::referencedIds(const OdDbObject* proxy, OdArray<OdDbObjectId>& ids) const {
  ids = asProxyEntity(proxy)->referencedIds();
}

// The proxy classes and the protocol class must be registered beforehand, since their descriptors
// are used without a test.
void oddbAttachProxyExtensions() {
  OdDbProxyObject::classDescriptor()->attachExtension(OdDbProxyExt::classDescriptor(),
                                                      &g_proxyObjectExt);
  OdDbProxyEntity::classDescriptor()->attachExtension(OdDbProxyExt::classDescriptor(),
                                                      &g_proxyEntityExt);
}

// Accepts a shutdown in which some classes are already gone: each descriptor is tested first, and
// nothing is done once the protocol class itself is unregistered. The order is the reverse of
// attaching.
void oddbDetachProxyExtensions() {
  if (!OdDbProxyExt::classDescriptor())
    return;
  if (OdDbProxyEntity::classDescriptor())
    OdDbProxyEntity::classDescriptor()->detachExtension(OdDbProxyExt::classDescriptor());
  if (OdDbProxyObject::classDescriptor())
    OdDbProxyObject::classDescriptor()->detachExtension(OdDbProxyExt::classDescriptor());
}
