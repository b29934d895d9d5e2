#pragma once
// A DWG filer over two memory streams, laid out like a file: values go to the data stream as
// little-endian bytes, references to a separate handle stream as their handles. Because the two
// streams are read independently, a value written after some references (an id count following
// the ids) can be read before them, as from a file. Ids are read back through the database's
// handle map; a file filer makes stubs for handles it does not know.

#include "database/core/values/OdDbFiler.h"
#include "runtime/MemoryStreamImpl.h"

class OdTestStreamDwgFiler : public OdDbDwgFiler {
public:
  static OdSmartPtr<OdTestStreamDwgFiler> create(OdDb::FilerType filerType,
                                                 OdDb::DwgVersion version, OdDbDatabase* database);

  void setFilerType(OdDb::FilerType filerType) { m_filerType = filerType; }
  void setDwgVersion(OdDb::DwgVersion version) { m_version = version; }
  // Both streams back to their start.
  void rewind();
  OdUInt64 dataLength() { return m_data.length(); }
  OdUInt64 handleLength() { return m_handles.length(); }

  // OdDbFiler
  OdDb::FilerType filerType() const override { return m_filerType; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbDatabase* database() const override { return m_pDatabase; }
  OdDbFilerController* controller() const override { return m_pController; }
  void setController(OdDbFilerController* controller) override { m_pController = controller; }
  // Offset 0 from the start rewinds both streams; other positions are refused (4).
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  OdUInt64 tell() const override;

  // OdDbDwgFiler
  bool readBool() override;
  OdInt8 readInt8() override;
  OdUInt8 readUInt8() override;
  OdInt16 readInt16() override;
  OdUInt16 readUInt16() override;
  OdInt32 readInt32() override;
  OdUInt32 readUInt32() override;
  OdInt64 readInt64() override;
  OdUInt64 readUInt64() override;
  double readDouble() override;
  OdString readString() override;
  void readBinaryChunk(OdBinaryData& buffer) override;
  void readBytes(void* buffer, OdUInt32 numBytes) override;
  OdDbHandle readDbHandle() override;
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readSoftPointerId() override;
  OdDbObjectId readHardPointerId() override;
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeScale3d readScale3d() override;

  void writeBool(bool value) override;
  void writeInt8(OdInt8 value) override;
  void writeUInt8(OdUInt8 value) override;
  void writeInt16(OdInt16 value) override;
  void writeUInt16(OdUInt16 value) override;
  void writeInt32(OdInt32 value) override;
  void writeUInt32(OdUInt32 value) override;
  void writeInt64(OdInt64 value) override;
  void writeUInt64(OdUInt64 value) override;
  void writeDouble(double value) override;
  void writeString(const OdString& value) override;
  void writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) override;
  void writeBytes(const void* buffer, OdUInt32 numBytes) override;
  void writeDbHandle(const OdDbHandle& handle) override;
  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  void writeSoftPointerId(const OdDbObjectId& id) override;
  void writeHardPointerId(const OdDbObjectId& id) override;
  void writePoint2d(const OdGePoint2d& value) override;
  void writePoint3d(const OdGePoint3d& value) override;
  void writeVector2d(const OdGeVector2d& value) override;
  void writeVector3d(const OdGeVector3d& value) override;
  void writeScale3d(const OdGeScale3d& value) override;

private:
  template <class T>
  void put(T value);
  template <class T>
  T get();
  // References carry their kind, so that a read of another kind is caught (OdError 83).
  void putId(OdUInt8 kind, const OdDbObjectId& id);
  OdDbObjectId getId(OdUInt8 kind);

  OdDb::FilerType m_filerType = OdDb::kFileFiler;
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
  OdDbDatabase* m_pDatabase = nullptr;
  OdDbFilerController* m_pController = nullptr;
  mutable OdMemoryStreamImpl<OdMemoryStreamDummyBase> m_data;
  mutable OdMemoryStreamImpl<OdMemoryStreamDummyBase> m_handles;
};
using OdTestStreamDwgFilerPtr = OdSmartPtr<OdTestStreamDwgFiler>;
