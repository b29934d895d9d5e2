#pragma once
// HatchXDataFiler: a DWG filer whose data is a chain of extended-data groups, so that the hatch
// edge and polyline-loop records can be kept in extended data. Booleans and 16-bit integers are
// 1070 groups, 32-bit integers 1071, doubles 1040 (points and vectors as two or three of them),
// handles and ids 1005. Texts, bytes and 8-bit values are not kept: writing drops them, reading
// gives an empty or zero value without moving. Reads step to the next group first and need its
// code (a 16-bit read also takes a 1071 cut to 16 bits): OdError 68 at the end of the chain or
// for another code, the position then resting on that group. Writes put a new group after the
// current one, cutting off what followed it. Type 1, release AC1027 maintenance 8, no database.

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"

class HatchXDataFiler : public OdDbDwgFiler {
  OD_RX_DECLARE_CLASS(HatchXDataFiler);

public:
  using OdDbDwgFiler::addReference;
  using OdRxObject::addReference;

  // A filer placed on `start`, which itself is never read.
  static OdSmartPtr<HatchXDataFiler> createObject(OdResBuf* start);

  // The group at the current position.
  OdResBuf* current() const noexcept { return m_pCurrent.get(); }

  OdDb::FilerType filerType() const override { return OdDb::kCopyFiler; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbDatabase* database() const override { return nullptr; }
  OdDbFilerController* controller() const override { return nullptr; }
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  OdUInt64 tell() const override { return 0; }
  // 64 bits for each group after the current one.
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override;

  bool readBool() override;
  OdInt8 readInt8() override { return 0; }
  OdUInt8 readUInt8() override { return 0; }
  OdInt16 readInt16() override;
  OdUInt16 readUInt16() override { return OdUInt16(readInt16()); }
  OdInt32 readInt32() override;
  OdUInt32 readUInt32() override { return OdUInt32(readInt32()); }
  OdInt64 readInt64() override;
  OdUInt64 readUInt64() override;
  double readDouble() override;
  OdString readString() override { return OdString(); }
  void readBinaryChunk(OdBinaryData& buffer) override;
  void readBytes(void* buffer, OdUInt32 numBytes) override;
  OdDbHandle readDbHandle() override;
  OdDbObjectId readSoftOwnershipId() override { return readId(); }
  OdDbObjectId readHardOwnershipId() override { return readId(); }
  OdDbObjectId readSoftPointerId() override { return readId(); }
  OdDbObjectId readHardPointerId() override { return readId(); }
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeScale3d readScale3d() override;

  void writeBool(bool value) override;
  void writeInt8(OdInt8) override {}
  void writeUInt8(OdUInt8) override {}
  void writeInt16(OdInt16 value) override;
  void writeUInt16(OdUInt16 value) override { writeInt16(OdInt16(value)); }
  void writeInt32(OdInt32 value) override;
  void writeUInt32(OdUInt32 value) override { writeInt32(OdInt32(value)); }
  void writeInt64(OdInt64 value) override;
  void writeUInt64(OdUInt64 value) override;
  void writeDouble(double value) override;
  void writeString(const OdString&) override {}
  void writeBinaryChunk(const OdUInt8*, OdUInt32) override {}
  void writeBytes(const void*, OdUInt32) override {}
  void writeDbHandle(const OdDbHandle& handle) override;
  void writeSoftOwnershipId(const OdDbObjectId& id) override { writeId(id); }
  void writeHardOwnershipId(const OdDbObjectId& id) override { writeId(id); }
  void writeSoftPointerId(const OdDbObjectId& id) override { writeId(id); }
  void writeHardPointerId(const OdDbObjectId& id) override { writeId(id); }
  void writePoint2d(const OdGePoint2d& value) override;
  void writePoint3d(const OdGePoint3d& value) override;
  void writeVector2d(const OdGeVector2d& value) override;
  void writeVector3d(const OdGeVector3d& value) override;
  void writeScale3d(const OdGeScale3d&) override {}
  void addReference(const OdDbObjectId&, OdDb::ReferenceType) override {}

protected:
  HatchXDataFiler() = default;

private:
  // Steps to the next group, which must have one of the codes: OdError 68 otherwise.
  const OdResBuf& advance(int code, int otherCode = 0);
  OdResBuf& append(int code);
  OdDbObjectId readId();
  void writeId(const OdDbObjectId& id);

  OdResBufPtr m_pCurrent;
};
using HatchXDataFilerPtr = OdSmartPtr<HatchXDataFiler>;
