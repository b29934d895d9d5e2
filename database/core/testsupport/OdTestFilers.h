#pragma once
// Recording filers for tests. Every value written is kept in a typed log (and every id written,
// with its reference kind, in a reference log); reading replays the log in order, so an object's
// writer and reader can be checked against each other. A read of another type than the one
// logged throws OdError 83, a read past the end OdError 46.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDwgStream.h"

#include <cstddef>
#include <vector>

// The type of one logged value.
enum class OdTestFilerValueKind {
  Bool,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Double,
  Angle,
  String,
  BinaryChunk,
  Bytes,
  Handle,
  ObjectId,
  SoftOwnershipId,
  HardOwnershipId,
  SoftPointerId,
  HardPointerId,
  Point2d,
  Point3d,
  Vector2d,
  Vector3d,
  Scale3d,
  Address,
  // The bit-stream operations of OdDwgStream.
  RawDouble,
  DefaultDouble // reals[0] the value, reals[1] the default, integer the code chosen
};

// One logged value: integers (signed values sign-extended) in `integer`, reals and coordinates in
// `reals`, text in `text`, bytes in `bytes`, ids in `id`, handles in `handle`. DXF items also have
// their group code and precision.
struct OdTestFilerValue {
  OdTestFilerValueKind kind = OdTestFilerValueKind::Bool;
  int groupCode = 0;
  OdInt64 integer = 0;
  double reals[3] = {0.0, 0.0, 0.0};
  int precision = OdDbDxfFiler::kDfltPrec;
  OdString text;
  std::vector<OdUInt8> bytes;
  OdDbObjectId id;
  OdDbHandle handle;
  const void* address = nullptr;
};

// A controller whose DXF loading object and progress meter the test sets; it
// logs the references and the owner repairs it is told.
class OdTestFilerController : public OdDbFilerController {
public:
  struct Reference {
    OdDbObjectId id;
    OdDb::ReferenceType type;
  };

  static OdSmartPtr<OdTestFilerController> create();

  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override;
  OdDbObjectId dxfLoaderObjectId() const override { return m_loadingId; }
  void setDxfLoaderObjectId(const OdDbObjectId& id) { m_loadingId = id; }
  bool isRecovering() const override { return m_recovering; }
  void setRecovering(bool recovering) { m_recovering = recovering; }
  const std::vector<Reference>& references() const { return m_references; }
  void requestOwnerRepair(const OdDbObjectId& id) override { m_ownerRepairs.push_back(id); }
  const std::vector<OdDbObjectId>& ownerRepairs() const { return m_ownerRepairs; }
  OdDbHostAppProgressMeter* progressMeter() const override { return m_pMeter; }
  void setProgressMeter(OdDbHostAppProgressMeter* meter) { m_pMeter = meter; }

private:
  OdDbObjectId m_loadingId;
  bool m_recovering = false;
  std::vector<Reference> m_references;
  std::vector<OdDbObjectId> m_ownerRepairs;
  OdDbHostAppProgressMeter* m_pMeter = nullptr;
};
using OdTestFilerControllerPtr = OdSmartPtr<OdTestFilerController>;

// Filer state shared by both recording filers.
class OdTestFilerState {
public:
  OdDb::FilerType m_filerType = OdDb::kFileFiler;
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
  OdDb::MaintReleaseVer m_maintRelease = OdDb::kCurrentMaintRelease;
  OdDbDatabase* m_pDatabase = nullptr;
  OdDbFilerController* m_pController = nullptr;
  std::vector<OdTestFilerValue> m_values;

  void setVersion(OdDb::DwgVersion version, OdDb::MaintReleaseVer maintRelease) {
    m_version = version;
    m_maintRelease = maintRelease;
  }
  OdDb::DwgVersion version(OdDb::MaintReleaseVer* maintReleaseVer) const {
    if (maintReleaseVer)
      *maintReleaseVer = m_maintRelease;
    return m_version;
  }
};

// Also a recording bit stream: with setBitStream(true) it answers OdDwgStream::cast and logs the
// raw doubles and default-doubles among the other values; otherwise the cast finds nothing.
class OdTestDwgFiler : public OdDwgStream {
public:
  struct Reference {
    OdDbObjectId id;
    OdDb::ReferenceType type;
  };

  static OdSmartPtr<OdTestDwgFiler> create(OdDb::FilerType filerType = OdDb::kFileFiler,
                                           OdDb::DwgVersion version = OdDb::kCurrentVersion,
                                           OdDbDatabase* database = nullptr);

  void setFilerType(OdDb::FilerType filerType) { m_state.m_filerType = filerType; }
  void setDwgVersion(OdDb::DwgVersion version,
                     OdDb::MaintReleaseVer maintRelease = OdDb::kCurrentMaintRelease) {
    m_state.setVersion(version, maintRelease);
  }
  void setDatabase(OdDbDatabase* database) { m_state.m_pDatabase = database; }
  void setBitStream(bool bitStream) { m_bitStream = bitStream; }

  const std::vector<OdTestFilerValue>& values() const { return m_state.m_values; }
  std::vector<OdTestFilerValueKind> kinds() const;
  // Ids written, in order, with the reference kind of their writer.
  const std::vector<Reference>& references() const { return m_references; }
  // Reading starts again at the first value.
  void rewind() { m_readPosition = 0; }
  // Forgets all values and references.
  void clear();
  std::size_t readPosition() const { return m_readPosition; }

  // OdDbFiler
  OdDb::FilerType filerType() const override { return m_state.m_filerType; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override {
    return m_state.version(maintReleaseVer);
  }
  OdDbDatabase* database() const override { return m_state.m_pDatabase; }
  OdDbFilerController* controller() const override { return m_state.m_pController; }
  void setController(OdDbFilerController* controller) override {
    m_state.m_pController = controller;
  }
  // Positions are value indices; seeking from the end counts back from the last value.
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  OdUInt64 tell() const override { return m_readPosition; }

  // OdDbDwgFiler. What is left to read is not counted in bits: unknown.
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override {
    return OdDbDwgFiler::bitsLeft(part);
  }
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

  // OdDwgStream
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  double readRawDouble() override;
  void writeRawDouble(double value) override;
  double readDoubleWithDefault(double defaultValue) override;
  void writeDoubleWithDefault(double value, double defaultValue) override;

private:
  OdTestFilerValue& append(OdTestFilerValueKind kind);
  const OdTestFilerValue& take(OdTestFilerValueKind kind);
  // A pointer of either kind where the filer is a file filer.
  const OdTestFilerValue& takePointer(OdTestFilerValueKind kind);
  void writeId(OdTestFilerValueKind kind, OdDb::ReferenceType type, const OdDbObjectId& id);

  OdTestFilerState m_state;
  bool m_bitStream = false;
  std::vector<Reference> m_references;
  std::size_t m_readPosition = 0;
};
using OdTestDwgFilerPtr = OdSmartPtr<OdTestDwgFiler>;

// A DXF filer over a list of groups. Writers append groups; nextItem steps a cursor over them
// (-9999 at the end), so groups written by one test step can be read back by the next.
class OdTestDxfFiler : public OdDbDxfFiler {
public:
  static constexpr int kEndOfItems = -9999;

  static OdSmartPtr<OdTestDxfFiler> create(OdDb::FilerType filerType = OdDb::kFileFiler,
                                           OdDb::DwgVersion version = OdDb::kCurrentVersion,
                                           OdDbDatabase* database = nullptr);

  void setFilerType(OdDb::FilerType filerType) { m_state.m_filerType = filerType; }
  void setDwgVersion(OdDb::DwgVersion version,
                     OdDb::MaintReleaseVer maintRelease = OdDb::kCurrentMaintRelease) {
    m_state.setVersion(version, maintRelease);
  }
  void setDatabase(OdDbDatabase* database) { m_state.m_pDatabase = database; }
  // Off by default: the writers that leave out default values do.
  void setIncludesDefaultValues(bool includes) { m_includesDefaults = includes; }

  const std::vector<OdTestFilerValue>& items() const { return m_state.m_values; }
  std::vector<int> groupCodes() const;
  // The cursor goes back before the first group.
  void rewind() { m_cursor = -1; }
  void clear();

  // OdDbFiler
  OdDb::FilerType filerType() const override { return m_state.m_filerType; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override {
    return m_state.version(maintReleaseVer);
  }
  OdDbDatabase* database() const override { return m_state.m_pDatabase; }
  OdDbFilerController* controller() const override { return m_state.m_pController; }
  void setController(OdDbFilerController* controller) override {
    m_state.m_pController = controller;
  }

  // OdDbDxfFiler
  int nextItem() override;
  void pushBackItem() override;
  OdResBufPtr readResBuf() override;
  bool atEndOfObject() override;
  bool atSubclassDataEnd() override;
  bool atExtendedData() override;
  bool atSubclassData(const OdString& subClassName) override;
  bool includesDefaultValues() const override { return m_includesDefaults; }

  void readString(OdString& value) override;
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
  double readAngle() override;
  OdDbHandle readHandle() override;
  OdDbObjectId readObjectId() override;
  void readPoint2d(OdGePoint2d& value) override;
  void readVector2d(OdGeVector2d& value) override;
  void readPoint3d(OdGePoint3d& value) override;
  void readVector3d(OdGeVector3d& value) override;
  void readScale3d(OdGeScale3d& value) override;
  void readBinaryChunk(OdBinaryData& buffer) override;

  void writeString(int groupCode, const OdString& value) override;
  void writeBool(int groupCode, bool value) override;
  void writeInt8(int groupCode, OdInt8 value) override;
  void writeUInt8(int groupCode, OdUInt8 value) override;
  void writeInt16(int groupCode, OdInt16 value) override;
  void writeUInt16(int groupCode, OdUInt16 value) override;
  void writeInt32(int groupCode, OdInt32 value) override;
  void writeUInt32(int groupCode, OdUInt32 value) override;
  void writeInt64(int groupCode, OdInt64 value) override;
  void writeUInt64(int groupCode, OdUInt64 value) override;
  void writeHandle(int groupCode, const OdDbHandle& value) override;
  void writeObjectId(int groupCode, const OdDbObjectId& value) override;
  void writeAngle(int groupCode, double value, int precision = kDfltPrec) override;
  void writeDouble(int groupCode, double value, int precision = kDfltPrec) override;
  void writePoint2d(int groupCode, const OdGePoint2d& value, int precision = kDfltPrec) override;
  void writeVector2d(int groupCode, const OdGeVector2d& value, int precision = kDfltPrec) override;
  void writePoint3d(int groupCode, const OdGePoint3d& value, int precision = kDfltPrec) override;
  void writeVector3d(int groupCode, const OdGeVector3d& value, int precision = kDfltPrec) override;
  void writeScale3d(int groupCode, const OdGeScale3d& value, int precision = kDfltPrec) override;
  void writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) override;

private:
  OdTestFilerValue& append(int groupCode, OdTestFilerValueKind kind);
  // The group under the cursor; OdError 46 when there is none.
  const OdTestFilerValue& current() const;
  // The group after the cursor, or null.
  const OdTestFilerValue* following() const;

  OdTestFilerState m_state;
  bool m_includesDefaults = false;
  std::ptrdiff_t m_cursor = -1;
};
using OdTestDxfFilerPtr = OdSmartPtr<OdTestDxfFiler>;
