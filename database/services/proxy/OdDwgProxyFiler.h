#pragma once
// OdDwgProxyFiler: the DWG filer over a proxy's data through which a real object is written into
// a proxy (oddbMakeProxyData) or read back out of one. It answers as a file filer of the data's
// release; ids go to and come from a list of references, strings to a separate R2007 string
// stream when one is given.

#include "database/core/values/OdBagFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/services/OdDbProxy.h"
#include "database/services/proxy/OdProxyDxfFiler.h"

class OdDwgProxyFiler : public OdDwgStream {
public:
  OdDwgProxyFiler(OdDbDatabase* database, OdProxyStuff* record);
  ~OdDwgProxyFiler() override;

  // Write mode over `buffer` (emptied): the references are cleared; strings go to
  // `stringBuffer` when given, else into the data.
  void startWriting(OdBinaryData* buffer, OdBinaryData* stringBuffer);
  // Read mode over the bits of `bits`; strings come from `stringBits` when it is not empty; ids
  // from the references, from the first.
  void startReading(const OdBitBinaryData* bits, const OdBitBinaryData* stringBits);
  // Bits written to the string stream; 0 without one.
  OdUInt32 stringBits() const;
  // The string stream is dropped.
  void finish();

  const OdArray<OdProxyStuff::Reference>& references() const { return m_references; }
  void setReferences(const OdArray<OdProxyStuff::Reference>& references) {
    m_references = references;
  }

  OdDb::FilerType filerType() const override { return OdDb::kFileFiler; }
  OdDbDatabase* database() const override { return m_pDb; }
  // The record's data version, its maintenance release to the out-argument.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdString readString() override;
  void writeString(const OdString& value) override;
  OdDwgStream* stringStream() override;
  // The references part is the list of references: each one left may be read (at most 72
  // bits, a handle reference's widest form); other parts as the stream has them.
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override;
  // The next id of the references whatever reader is called; past the end OdError 28.
  OdDbObjectId readSoftOwnershipId() override { return nextId(); }
  OdDbObjectId readHardOwnershipId() override { return nextId(); }
  OdDbObjectId readSoftPointerId() override { return nextId(); }
  OdDbObjectId readHardPointerId() override { return nextId(); }
  // Appended with kinds 2, 3, 0 and 1.
  void writeSoftOwnershipId(const OdDbObjectId& id) override { m_references.append({id, 2}); }
  void writeHardOwnershipId(const OdDbObjectId& id) override { m_references.append({id, 3}); }
  void writeSoftPointerId(const OdDbObjectId& id) override { m_references.append({id, 0}); }
  void writeHardPointerId(const OdDbObjectId& id) override { m_references.append({id, 1}); }

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

private:
  OdDbObjectId nextId();

  OdDbDatabase* m_pDb;
  OdProxyStuff* m_pRecord;
  OdArray<OdProxyStuff::Reference> m_references;
  OdUInt32 m_readPosition = 0;
  OdDwgStream* m_pStrings = nullptr;
};

class OdDbEntity;

// A new proxy object holding the object's DWG data of the release `version` (maintenance release
// `maintenance`): its own fields without the common object part, its references after those of
// that part, its strings apart from version 26 on, and its extended data.
OdDbProxyObjectPtr oddbMakeProxyData(const OdDbObject* object, OdDb::DwgVersion version,
                                     OdDb::MaintReleaseVer maintenance);
// The same for an entity: the proxy takes the entity's properties and its graphics (those it
// stores, else those it draws for the release).
OdDbProxyEntityPtr oddbMakeProxyEntityData(const OdDbEntity* entity, OdDb::DwgVersion version,
                                           OdDb::MaintReleaseVer maintenance);
// Install the maker (oddbMakeProxyEntityData for entities, else oddbMakeProxyData) the save
// conversions below this library call, and remove it again.
void oddbInstallProxyDataMaker();
void oddbRemoveProxyDataMaker();

class OdDbFilerController;

// Replaces the proxy (resident) by a new object of the class it stands for when that class is
// registered and of the same kind (entity or object): the proxy's fields are written through an
// OdDwgProxyFiler (data in the DXF form through an OdProxy2OrigDxfFiler), the proxy gives its
// identity to the new object, which reads them. An entity then applies its pending transform.
// True when the object replaced the proxy. A class whose reader answers eMakeMeProxy keeps the
// proxy as it is, unreported. Any other failure gives the identity back and reports "Can't
// restore %ls from Proxy"; a proxy of a class with a fixed type number, of OdDbScale or of
// OdDbMaterial is then removed (its proxy flags do not refuse that). Never for data of version
// 32 or later; while the controller defers restores (a file loading) the proxy is only queued.
bool oddbRestoreObjectFromProxy(OdDbObject* proxy, OdDbFilerController* controller = nullptr);
