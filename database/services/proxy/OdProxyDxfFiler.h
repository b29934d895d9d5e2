#pragma once
// The DXF filers over a proxy's data in the DXF form. Such data is a DXF record of a class the
// engine lacked, kept as its groups in a compact encoding over DWG bit streams: each group's code
// as a 16-bit integer, then its value (strings in the string stream; booleans, 8-bit and 16-bit
// integers as 16-bit ones; 32 and 64-bit integers, doubles and angles as they are; 2D points and
// vectors as 3D ones; scales as DWG scales; handles as DWG handles; binary chunks as a 16-bit
// length and the bytes, at most 65535); ids write nothing in the streams and join the record's
// references in order. The data ends with code 0.
//
// OdProxy2OrigDxfFiler presents a record's data as the original object's groups (the object a
// proxy is restored to reads them; the proxy's writers copy them on) and encodes groups into a
// record; OdProxy2ProxyDxfFiler writes the same encoding into an outgoing DWG stream.

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/services/OdDbProxy.h"
#include "runtime/objects/RxObjectImpl.h"

// A DWG stream over stored proxy data: its narrow texts are in the drawing's code page.
class OdProxyDataStream : public OdDwgStream {
public:
  OdDbDatabase* m_pDb = nullptr;
  OdDbDatabase* database() const override { return m_pDb; }
};

class OdProxyDxfFiler : public OdDbDxfFiler {
public:
  // 1 expecting a group code, 2 a code pushed back (it counts as read), 3 a code read with its
  // value at hand, 4 writing.
  enum State { kIdle = 0, kExpectCode = 1, kCodePushedBack = 2, kValuePending = 3, kWriting = 4 };

  OdProxyDxfFiler() = default;
  OdProxyDxfFiler(const OdProxyDxfFiler&) = delete;
  OdProxyDxfFiler& operator=(const OdProxyDxfFiler&) = delete;

  // In state 4 the terminating code 0 goes out; the streams are let go.
  virtual void finish();

  OdDb::FilerType filerType() const override { return OdDb::kFileFiler; }
  OdDbDatabase* database() const override { return m_pDb; }

  // Reading. A group's value is decoded with its code, by the value kind the code implies (any
  // kind not listed above read as an id); the readers convert it. At the end of the main stream
  // nextItem answers 0.
  int nextItem() override;
  void pushBackItem() override;
  // The next group, null at the end of the data.
  OdResBufPtr readResBuf() override;
  bool atEndOfObject() override;
  bool atSubclassDataEnd() override;
  bool atExtendedData() override;
  // The group is consumed when it is 100 with this name; else it stays to be read.
  bool atSubclassData(const OdString& subClassName) override;
  bool includesDefaultValues() const override { return true; }

  // The value readers: OdError 69 "Bad Dxf sequence" without a group read. Angles are not
  // converted.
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

  // The value writers: the code, then the value as encoded above (OdError 69 when not writing).
  // A binary chunk longer than 65535 bytes is refused with OdError 5 "Invalid input".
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
  // A handle as hexadecimal text for the text kinds of codes (5, 105, 1005).
  void writeHandle(int groupCode, const OdDbHandle& value) override;
  // The code only; the id joins the references in use with the kind its code gives.
  void writeObjectId(int groupCode, const OdDbObjectId& value) override;
  void writeAngle(int groupCode, double value, int precision = kDfltPrec) override;
  void writeDouble(int groupCode, double value, int precision = kDfltPrec) override;
  void writePoint2d(int groupCode, const OdGePoint2d& value, int precision = kDfltPrec) override;
  void writeVector2d(int groupCode, const OdGeVector2d& value, int precision = kDfltPrec) override;
  void writePoint3d(int groupCode, const OdGePoint3d& value, int precision = kDfltPrec) override;
  void writeVector3d(int groupCode, const OdGeVector3d& value, int precision = kDfltPrec) override;
  void writeScale3d(int groupCode, const OdGeScale3d& value, int precision = kDfltPrec) override;
  void writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) override;
  // A group by the kind its code implies: 8-bit groups as their low byte, ids into the
  // references, groups without a value, the end code and codes beyond 16 bits left out.
  void writeResBuf(const OdResBuf& value) override;
  // The source's next group, written here as writeResBuf writes it.
  void copyItem(OdDbDxfFiler* source) override;

  State state() const { return m_state; }
  // Bits of the main stream not read yet.
  OdUInt64 dataBitsLeft() const { return m_pMain ? m_pMain->bitsLeft() : 0; }
  // The references in use: those read in order, or those the written ids joined.
  const OdArray<OdProxyStuff::Reference>& references() const { return *m_pReferences; }

  // The reference kind of an id group (0 soft pointer, 1 hard pointer, 2 soft owner, 3 hard
  // owner), -1 for another group.
  static int idGroupKind(int groupCode);

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

protected:
  // Reading over `main`, strings from `strings` (the main stream when null), ids from
  // `references`.
  void beginReading(OdDbDatabase* database, OdDbDwgFiler* main, OdDbDwgFiler* strings,
                    OdArray<OdProxyStuff::Reference>* references);
  void beginWriting(OdDbDatabase* database, OdDbDwgFiler* main, OdDbDwgFiler* strings,
                    OdArray<OdProxyStuff::Reference>* references);
  // Whether the main stream is read to its end (no code left).
  bool mainAtEnd() const;

  State m_state = kIdle;
  OdDbDatabase* m_pDb = nullptr;
  OdDbDwgFiler* m_pMain = nullptr;
  OdDbDwgFiler* m_pStrings = nullptr;
  OdArray<OdProxyStuff::Reference>* m_pReferences = nullptr;

private:
  void requireWriting(int groupCode);
  const OdResBuf& current() const;
  // The next group decoded from the streams; null at the end of the main stream.
  OdResBufPtr decodeGroup();
  // The code of the group after those read, -1 at the end of the data; nothing is consumed.
  int peekCode();

  OdResBufPtr m_pCurrent;
  // A group read ahead by a position test or pushed back, handed out next.
  OdResBufPtr m_pAhead;
  int m_code = 0;
  OdUInt32 m_idsHandedOut = 0;
};

class OdProxy2OrigDxfFiler : public OdProxyDxfFiler {
public:
  // Reading the record's data in the DXF form. Data kept only as the groups a DXF file gave (no
  // encoded data) is encoded first into the filer's own streams.
  void startReading(OdDbDatabase* database, const OdProxyStuff* record);
  // Writing groups into the record: its data, data bits, string data and references are
  // replaced when finished (strings in the data below data version 26, else apart).
  void startWriting(OdDbDatabase* database, OdProxyStuff* record);
  // Writing: code 0, then the streams' bits stored in the record.
  void finish() override;
  // Every group left before the end of the object, copied into `destination` one by one.
  void copyRemainingItemsTo(OdDbDxfFiler* destination);

  // The record's data version, its maintenance release to the out-argument.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;

private:
  void encodeGroups(OdDbDatabase* database, const OdProxyStuff* record);

  OdProxyStuff* m_pRecord = nullptr;
  OdInt32 m_dataVersion = 0;
  OdBinaryData m_mainBytes;
  OdBinaryData m_stringBytes;
  OdBitBinaryData m_mainBits;
  OdBitBinaryData m_stringBits;
  OdStaticRxObject<OdProxyDataStream> m_main;
  OdStaticRxObject<OdDwgR21Stream> m_strings;
  OdArray<OdProxyStuff::Reference> m_references;
};

class OdProxy2ProxyDxfFiler : public OdProxyDxfFiler {
public:
  // Writing into `stream` (main and strings both go there: the stream places its strings); the
  // ids written join references(), for the caller to write after the data.
  void bindToStream(OdDwgStream* stream);
  // Only the terminating code 0.
  void finish() override;
  // The version of the stream written into.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;

private:
  OdDwgStream* m_pStream = nullptr;
  OdArray<OdProxyStuff::Reference> m_written;
};
