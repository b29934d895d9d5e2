#pragma once
// A DWG filer over two memory streams, laid out like a file: values go to the paged data stream
// in their natural widths, references to a separate handle stream as their handles. Because the
// two streams are read independently, a value written after some references (an id count
// following the ids) can be read before them, as from a file. Ids are read back through the
// database's handle map; a file filer makes stubs for handles it does not know.

#include "database/core/objects/OdDbMemoryFilers.h"
#include "runtime/streams/MemoryStreamImpl.h"

class OdTestStreamDwgFiler : public OdDbPagedDwgFiler {
public:
  static OdSmartPtr<OdTestStreamDwgFiler> create(OdDb::FilerType filerType,
                                                 OdDb::DwgVersion version, OdDbDatabase* database);

  void setFilerType(OdDb::FilerType filerType) { m_filerType = filerType; }
  void setDwgVersion(OdDb::DwgVersion version) { m_version = version; }
  // Both streams back to their start.
  void rewind();
  OdUInt64 dataLength() { return stream()->length(); }
  OdUInt64 handleLength() { return m_handles.length(); }

  // OdDbFiler
  OdDb::FilerType filerType() const override { return m_filerType; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbFilerController* controller() const override { return m_pController; }
  void setController(OdDbFilerController* controller) override { m_pController = controller; }
  // Offset 0 from the start rewinds both streams; other positions are refused (4).
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;

  // The references left in the handle stream; the data stream's bytes for the other parts.
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override;

  // OdDbDwgFiler: ids go to the handle stream; addresses are refused as by a file (4).
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readSoftPointerId() override;
  OdDbObjectId readHardPointerId() override;
  void* readAddress() override;

  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  void writeSoftPointerId(const OdDbObjectId& id) override;
  void writeHardPointerId(const OdDbObjectId& id) override;
  void writeAddress(const void* address) override;

protected:
  explicit OdTestStreamDwgFiler(OdDbDatabase* database) : OdDbPagedDwgFiler(database) {}

private:
  // References carry their kind, so that a read of another kind is caught (OdError 83).
  void putId(OdUInt8 kind, const OdDbObjectId& id);
  OdDbObjectId getId(OdUInt8 kind);

  OdDb::FilerType m_filerType = OdDb::kFileFiler;
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
  OdDbFilerController* m_pController = nullptr;
  mutable OdMemoryStreamImpl<OdMemoryStreamDummyBase> m_handles;
};
using OdTestStreamDwgFilerPtr = OdSmartPtr<OdTestStreamDwgFiler>;
