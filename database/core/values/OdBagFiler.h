#pragma once
// OdBagFiler: a DXF filer whose "file" is a result-buffer chain. An object written through its DXF
// writer leaves the chain of its groups; an object read from one takes its fields from the chain.
// The cursor is the buffer last read or written; position tests look at the buffer after it.

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"

class OdDbObject;

class OdBagFiler : public OdDbDxfFiler {
  OD_RX_DECLARE_CLASS(OdBagFiler);

public:
  // What nextItem answers once the chain is exhausted.
  static constexpr int kEndOfChain = -9999;

  // A new filer of the registered class (OdRxObjectImpl<OdBagFiler>).
  static OdRxObjectPtr pseudoConstructor();

  ~OdBagFiler() override;

  // The database and version the filer reports, and the chain it walks. A leading -1 buffer (the
  // object's id) is passed over; the cursor then stands on a buffer not yet handed out.
  void init(OdDbDatabase* database, OdDb::DwgVersion version, OdResBuf* chain);
  // The chain as written or given.
  OdResBufPtr head() const { return m_pHead; }

  // OdDbFiler. filerType is 3; dwgVersion leaves the maintenance release alone.
  OdDb::FilerType filerType() const override;
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbDatabase* database() const override;
  OdDbFilerController* controller() const override;
  void setController(OdDbFilerController* controller) override;
  // Whence 0: the head, then `offset` buffers on (stopping at the end); whence 2 with offset 0:
  // the last buffer. OdError 5 for a negative offset, whence 1, or whence 2 with another offset.
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  // The number of steps from the head to the cursor.
  OdUInt64 tell() const override;

  // Reading.
  int nextItem() override;
  void pushBackItem() override;
  // The cursor's buffer itself after the step (shared), null at the end.
  OdResBufPtr readResBuf() override;
  bool atEndOfObject() override;
  bool atSubclassDataEnd() override;
  bool atExtendedData() override;
  bool atSubclassData(const OdString& subClassName) override;
  // False: writers leave out values equal to their defaults.
  bool includesDefaultValues() const override;

  // Value readers of the cursor's buffer; they do not move. Without a cursor readString, the point
  // readers and readBinaryChunk leave their output alone and the others throw OdError 5. Angles
  // are not converted: the chain holds radians.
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

  // Writing: each value becomes a new buffer after the cursor (what followed is dropped) and the
  // new cursor. Reals are stored as given (no degrees, no precision).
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
  // A copy of the buffer (not of its next).
  void writeResBuf(const OdResBuf& value) override;
  // A -3 buffer: extended data follows.
  void dxfHookB() override;

protected:
  OdBagFiler() noexcept = default;
  // Makes `buffer` the buffer the value readers read.
  void setCursor(const OdResBufPtr& buffer) { m_pCurrent = buffer; }

private:
  // The buffer after the cursor; null without a cursor or at the chain's end.
  OdResBuf* following() const;
  // The cursor's buffer; OdError 5 without one.
  const OdResBuf& cursor() const;
  void append(const OdResBufPtr& buffer);

  OdDbFilerController* m_pController = nullptr;
  OdResBufPtr m_pHead;
  OdResBufPtr m_pCurrent;
  OdDbDatabase* m_pDatabase = nullptr;
  bool m_bFresh = true;
  OdDb::DwgVersion m_version = OdDb::kAC1027;
};
using OdBagFilerPtr = OdSmartPtr<OdBagFiler>;

// The DXF group list of the object as a chain: -1 with its id, 0 with the DXF name of the class it
// files as, its DXF fields, then, for a non-empty pattern, -3 and the extended data of the
// applications the pattern names. A pattern without wildcard characters takes the one application
// of that name; otherwise every application whose name matches.
OdResBufPtr oddbObjectToResBufChain(const OdDbObject* object, const OdString& appNamePattern);
