#pragma once
// In-memory DWG filers of the object base. OdDbPagedDwgFiler keeps raw values in a paged memory
// stream (pages of 1024 bytes unless its owner gives another size), little-endian, without
// alignment, in the order written: bool and 8-bit values one byte, 16-, 32- and 64-bit values,
// doubles and handles in their widths, 2D values in 16 bytes, 3D values and scales in 24 bytes,
// ids and raw addresses at pointer width (the stub address), strings as a 16-bit count of UTF-16
// units and the units (a count of 0xFFFF is followed by the 32-bit count of a longer string);
// a string reads back whole, a NUL among its units. The images are valid inside the running process
// only. On it are built the copy filers (type 1), the undo filer (type 2), the id-translation
// filers (type 4) and the clone filers (types 6 and 9).
// OdIdFiler (type 7) ignores every value; OwnerIdUpdateFiler re-points owned objects.
// OdFlatFiler files plain little-endian bytes on a byte stream (flat binary records).

#include "database/core/values/OdDbFiler.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdStreamBuf.h"

#include <map>
#include <vector>

class OdDbPagedDwgFiler : public OdDbDwgFiler {
public:
  using OdDbDwgFiler::addReference;
  using OdRxObject::addReference;

  // Pages of the copy filer and the undo filer; the clone filers use 256.
  static constexpr OdUInt32 kDefaultPageSize = 1024;

  ~OdDbPagedDwgFiler() override;

  OdDbDatabase* database() const override { return m_pDatabase; }
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }
  OdMemoryStream* stream() const { return m_pStream.get(); }
  // Back to the first byte, keeping the data.
  void rewind();
  // Drops the data.
  void reset();

  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  // The position; images are kept below 4 GB (asserted).
  OdUInt64 tell() const override;
  // The bytes after the position, in bits, for every part.
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override;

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
  void* readAddress() override;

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
  void writeAddress(const void* address) override;

protected:
  explicit OdDbPagedDwgFiler(OdDbDatabase* database, OdUInt32 pageSize = kDefaultPageSize);

  // One id value as stored.
  OdDbObjectId readRawId();
  void writeRawId(const OdDbObjectId& id);

private:
  OdMemoryStreamPtr m_pStream;
  OdDbDatabase* m_pDatabase;
};

// The memory copy filer (filer type 1): every value, ids included, reads back as written.
class OdDbDwgCopyFiler : public OdDbPagedDwgFiler {
public:
  static OdSmartPtr<OdDbDwgCopyFiler> createObject(OdDbDatabase* database);

  OdDb::FilerType filerType() const override { return OdDb::kCopyFiler; }

protected:
  using OdDbPagedDwgFiler::OdDbPagedDwgFiler;
};

// The copy filer of OdDbObject::copyFromObject and of cloning (filer type 1). Ownership ids read
// back as null, so a copy never takes over the objects its source owns.
class OdDbDwgCopyFilerForClone : public OdDbPagedDwgFiler {
public:
  static OdSmartPtr<OdDbDwgCopyFilerForClone> createObject(OdDbDatabase* database);

  OdDb::FilerType filerType() const override { return OdDb::kCopyFiler; }
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;

protected:
  using OdDbPagedDwgFiler::OdDbPagedDwgFiler;
};

// The id-translation filer of undo (filer type 4): every id read is replaced by its mapped
// value when the map has it as key.
class OdDbUndoXlateFiler : public OdDbPagedDwgFiler {
public:
  using IdMap = std::map<OdDbObjectId, OdDbObjectId>;

  static OdSmartPtr<OdDbUndoXlateFiler> createObject(OdDbDatabase* database);

  OdDb::FilerType filerType() const override { return OdDb::kIdXlateFiler; }
  IdMap& idMap() { return m_map; }

  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readSoftPointerId() override;
  OdDbObjectId readHardPointerId() override;

protected:
  using OdDbPagedDwgFiler::OdDbPagedDwgFiler;

private:
  OdDbObjectId translate(const OdDbObjectId& id) const;

  IdMap m_map;
};

// A filer that only looks at ids (filer type 7): values are dropped and reads give zero.
class OdIdFiler : public OdDbDwgFiler {
public:
  using OdDbDwgFiler::addReference;
  using OdRxObject::addReference;

  OdDb::FilerType filerType() const override { return OdDb::kIdFiler; }
  // The current release with maintenance release 1.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbDatabase* database() const override { return m_pDatabase; }

  bool readBool() override { return false; }
  OdInt8 readInt8() override { return 0; }
  OdUInt8 readUInt8() override { return 0; }
  OdInt16 readInt16() override { return 0; }
  OdUInt16 readUInt16() override { return 0; }
  OdInt32 readInt32() override { return 0; }
  OdUInt32 readUInt32() override { return 0; }
  OdInt64 readInt64() override { return 0; }
  OdUInt64 readUInt64() override { return 0; }
  double readDouble() override { return 0.0; }
  OdString readString() override { return OdString(); }
  void readBinaryChunk(OdBinaryData& buffer) override;
  void readBytes(void* buffer, OdUInt32 numBytes) override;
  OdDbHandle readDbHandle() override;
  OdDbObjectId readSoftOwnershipId() override { return OdDbObjectId(); }
  OdDbObjectId readHardOwnershipId() override { return OdDbObjectId(); }
  OdDbObjectId readSoftPointerId() override { return OdDbObjectId(); }
  OdDbObjectId readHardPointerId() override { return OdDbObjectId(); }
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeScale3d readScale3d() override;

  void writeBool(bool) override {}
  void writeInt8(OdInt8) override {}
  void writeUInt8(OdUInt8) override {}
  void writeInt16(OdInt16) override {}
  void writeUInt16(OdUInt16) override {}
  void writeInt32(OdInt32) override {}
  void writeUInt32(OdUInt32) override {}
  void writeInt64(OdInt64) override {}
  void writeUInt64(OdUInt64) override {}
  void writeDouble(double) override {}
  void writeString(const OdString&) override {}
  void writeBinaryChunk(const OdUInt8*, OdUInt32) override {}
  void writeBytes(const void*, OdUInt32) override {}
  void writeDbHandle(const OdDbHandle&) override {}
  void writeSoftOwnershipId(const OdDbObjectId&) override {}
  void writeHardOwnershipId(const OdDbObjectId&) override {}
  void writeSoftPointerId(const OdDbObjectId&) override {}
  void writeHardPointerId(const OdDbObjectId&) override {}
  void writePoint2d(const OdGePoint2d&) override {}
  void writePoint3d(const OdGePoint3d&) override {}
  void writeVector2d(const OdGeVector2d&) override {}
  void writeVector3d(const OdGeVector3d&) override {}
  void writeScale3d(const OdGeScale3d&) override {}
  void writeAddress(const void*) override {}
  void addReference(const OdDbObjectId&, OdDb::ReferenceType) override {}

protected:
  explicit OdIdFiler(OdDbDatabase* database) : m_pDatabase(database) {}

  OdDbDatabase* m_pDatabase;
};

// Collects the ids of the kinds asked for (a bit 1 << OdDb::ReferenceType each) that objects
// file, written as ids or added as references; null and erased ids are left out.
class OdIdCollectFiler : public OdIdFiler {
public:
  using OdIdFiler::addReference;
  using OdRxObject::addReference;
  static OdSmartPtr<OdIdCollectFiler> createObject(OdDbDatabase* database, OdUInt32 kinds);

  // Adds the ids of the kinds that the object's writeDwgFields files.
  void collect(const OdDbObject* object);
  const std::vector<OdDbObjectId>& ids() const { return m_ids; }

  void writeSoftOwnershipId(const OdDbObjectId& id) override { note(id, OdDb::kSoftOwnershipRef); }
  void writeHardOwnershipId(const OdDbObjectId& id) override { note(id, OdDb::kHardOwnershipRef); }
  void writeSoftPointerId(const OdDbObjectId& id) override { note(id, OdDb::kSoftPointerRef); }
  void writeHardPointerId(const OdDbObjectId& id) override { note(id, OdDb::kHardPointerRef); }
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override {
    note(id, referenceType);
  }

protected:
  OdIdCollectFiler(OdDbDatabase* database, OdUInt32 kinds) : OdIdFiler(database), m_kinds(kinds) {}

private:
  void note(const OdDbObjectId& id, OdDb::ReferenceType kind);

  OdUInt32 m_kinds;
  std::vector<OdDbObjectId> m_ids;
};

// Points every object that the filed object owns (soft and hard ownership ids, written or added
// as references) at the filer's owner id; an owned object not loaded yet is loaded first.
class OwnerIdUpdateFiler : public OdIdFiler {
public:
  using OdIdFiler::addReference;
  static OdSmartPtr<OwnerIdUpdateFiler> createObject(const OdDbObjectId& ownerId,
                                                     OdDbDatabase* database);

  void writeSoftOwnershipId(const OdDbObjectId& id) override { update(id); }
  void writeHardOwnershipId(const OdDbObjectId& id) override { update(id); }
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override;

protected:
  OwnerIdUpdateFiler(const OdDbObjectId& ownerId, OdDbDatabase* database)
      : OdIdFiler(database), m_ownerId(ownerId) {}

private:
  void update(const OdDbObjectId& id);

  OdDbObjectId m_ownerId;
};

// Runs `object`'s most derived writeDwgFields through an owner-update filer with `ownerId`.
void oddbUpdateOwnedObjects(const OdDbObject* object, const OdDbObjectId& ownerId);

// A filer of flat binary records (filer type 1): every value as whole bytes on a byte stream,
// without bit packing. Integers and doubles are little-endian (bool and 8-bit values one byte, a
// raw 32-bit value as the 32-bit integer); texts a 16-bit byte count and that many narrow bytes;
// a binary chunk a 32-bit byte count and the bytes; 2D values two doubles, 3D values and scales
// three. A handle is the one value stored most significant byte first. Every double read whose
// exponent field is all zeros (zero, subnormal) or all ones (infinity, NaN) reads as 0.0.
// The plain filer has no controller: asking for it, the database, the version, or filing an id or
// a reference is OdError 4. Short reads are the stream's errors.
class OdFlatFiler : public OdDbDwgFiler {
public:
  using OdDbDwgFiler::addReference;
  using OdRxObject::addReference;

  // A counted filer over the stream (held by reference; may be null until setStream).
  static OdSmartPtr<OdFlatFiler> createObject(OdStreamBuf* stream = nullptr);

  void setStream(OdStreamBuf* stream) { m_pStream = stream; }
  OdStreamBuf* stream() const { return m_pStream.get(); }

  OdDb::FilerType filerType() const override { return OdDb::kCopyFiler; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbDatabase* database() const override;
  OdDbFilerController* controller() const override;
  // The stream's position (offset from `whence`).
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  OdUInt64 tell() const override;
  // The bytes after the position, in bits.
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override;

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
  // OdError 83 for a negative count; the bytes are widened without a code page.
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
  OdInt32 readRawInt32() override;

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
  // The text's narrow form: OdError 5 when it is longer than a 16-bit count holds.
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
  void writeRawInt32(OdInt32 value) override;
  // Recorded with the controller, which the plain filer lacks (OdError 4).
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override;

protected:
  OdFlatFiler() = default;

  // The stream, OdError 5 without one.
  OdStreamBuf& requireStream() const;
  // A 16-bit signed byte count and that many narrow bytes in the code page (OdError 83 for a
  // negative count).
  OdString readCountedText(int codePage);

private:
  OdUInt64 readUnsigned(int bytes);
  void writeUnsigned(OdUInt64 value, int bytes);
  // Three doubles read as one block of 24 bytes, cleaned.
  void readTriple(double* values);

  OdStreamBufPtr m_pStream;
};
using OdFlatFilerPtr = OdSmartPtr<OdFlatFiler>;

// A double given by its eight bytes in stream order: 0.0 when the exponent field is all zeros or
// all ones, else the value.
double oddbCleanFlatDouble(const OdUInt8* bytes);
