#pragma once
// The streams through which a DWG object record is read and written, one record at a time. They
// add to the bit stream a controller (and through it the database and the file release), handles
// in place of in-memory ids, and from AC1015 on the split of a record into parts:
//
//   AC1012, AC1014  type (BS), then the fields, references in place (split off)
//   AC1015, AC1018  type (BS), RL h, data; the references from bit h
//   AC1021          type (BS), RL h, data, UTF-16 strings, their size trailer ending at h;
//                   the references from bit h
//   AC1024 on       type (short code), data, strings, trailer ending at h (h from the loader);
//                   the references from bit h
//
// Relative handle codes (6, 8, 10, 12) count from the handle of the object being filed.

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdDwgStream.h"
#include "runtime/objects/RxObjectImpl.h"

class OdDbFilerController;

// One stream; references are absolute handles read in place. Ids are written in the in-memory
// form: DWG records are written through the split streams (split off before AC1015).
class OdDwgFileStream : public OdDwgStream {
  OD_RX_DECLARE_CLASS(OdDwgFileStream);

public:
  using OdDwgStream::addReference;
  using OdRxObject::addReference;

  // Store the controller and open the stream as openBitsForRead, openForRead, openForWrite.
  virtual void openBits(const OdBitBinaryData* bits, OdDbFilerController* controller);
  virtual void openBuffer(const OdBinaryData* bytes, OdDbFilerController* controller);
  virtual void openWrite(OdBinaryData* bytes, OdDbFilerController* controller);
  // Finds the parts of the record after its type (AC1024 on: after the loader has set the handle
  // start); nothing here.
  virtual void readObjectStreams();
  // The object type: a BS here, the short code from AC1024 on.
  virtual OdUInt16 readObjectType();
  virtual void writeObjectType(OdUInt16 type);
  // Handle 0 and a handle the database does not know give the null id; no stub is created.
  virtual void lookUpHandle(OdDbObjectId& id, const OdDbHandle& handle);

  // A file filer of the controller's release.
  OdDb::FilerType filerType() const override;
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbFilerController* controller() const override { return m_pController; }
  void setController(OdDbFilerController* controller) override { m_pController = controller; }

  // An H in place, taken as absolute whatever its code; the type is the code's two low bits.
  void readTaggedPointer(OdDbObjectId& id, OdDb::ReferenceType* referenceType = nullptr) override;
  // The ownership and hard-pointer reads record the reference under the type read.
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readHardPointerId() override;
  OdDbObjectId readSoftPointerId() override;

protected:
  OdDbObjectId readRecordedId(bool record);

  OdDbFilerController* m_pController = nullptr;
};
using OdDwgFileStreamPtr = OdSmartPtr<OdDwgFileStream>;

// Releases AC1015 and AC1018: the data part is the stream itself; references go to an embedded
// handle stream while split is on.
class OdDwgFileSplitStream : public OdDwgFileStream {
  OD_RX_DECLARE_CLASS(OdDwgFileSplitStream);

public:
  // Bit positions of the parts; strings -1 without a string part.
  struct StreamPositions {
    OdInt64 data = 0;
    OdInt64 strings = -1;
    OdInt64 handles = 0;
  };

  OdDwgFileSplitStream();

  // With split on, the handle stream is opened on the same buffer.
  void openBits(const OdBitBinaryData* bits, OdDbFilerController* controller) override;
  void openBuffer(const OdBinaryData* bytes, OdDbFilerController* controller) override;
  // The data part only, split off; split writing starts with openWriteSplit.
  void openWrite(OdBinaryData* bytes, OdDbFilerController* controller) override;
  // With split on: RL h, the handle start; the data part ends at h when h lies within the array,
  // and the handle stream seeks to h.
  void readObjectStreams() override;

  virtual void getStreamPositions(StreamPositions& positions);
  virtual void seekStreamPositions(OdInt64 data, OdInt64 strings, OdInt64 handles);

  // Data on the first array, handles on the second; split on.
  void openWriteSplit(OdBinaryData* data, OdBinaryData* handles, OdDbFilerController* controller);
  // Remembers the position and writes an RL 0 there; releaseBuffer writes the handle start over it.
  void writeSizePlaceholder();
  // True sends references to the handle stream, false keeps them in the data part.
  void setSplitHandles(bool split);
  bool isSplit() const { return m_pHandleTarget != this; }
  // Split on and nothing of an earlier record kept: as new, for openBuffer of the next record.
  void resetForRecord();
  // The object filed: its handle is the reference of relative codes, and it becomes the owner of
  // the owner-less objects it owns.
  void setObjectId(const OdDbObjectId& id) { m_objectId = id; }
  const OdDbObjectId& objectId() const { return m_objectId; }
  // A record read for no object (a recover judging its class): its own handle is the reference of
  // relative codes.
  void setRecordHandle(const OdDbHandle& handle) { m_recordHandle = handle; }
  // The object's handle (without an object the record's given handle, else 0).
  OdDbHandle ownerHandle() const;
  // The bit offset of the handle part in the record.
  OdUInt32 handleStart() const { return m_nHandleStart; }
  void setHandleStart(OdUInt32 start) { m_nHandleStart = start; }
  // The target's handle relative to the reference's, into the handle target.
  void writeRelativeId(const OdDbObjectId& reference, const OdDbObjectId& target);

  OdDwgStream* handleStream() override { return m_pHandleTarget; }
  // Codes 2 to 5 as read, 6 and 8 the object's handle + 1 and - 1, 10 and 12 the object's handle
  // plus and minus the value; any other code is OdError 169. An ownership reference makes the
  // object the owner of an owner-less stub.
  void readTaggedPointer(OdDbObjectId& id, OdDb::ReferenceType* referenceType = nullptr) override;
  // Both ownership reads record a hard ownership, the hard pointer a hard pointer.
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readHardPointerId() override;
  OdDbObjectId readSoftPointerId() override;
  // Codes 2 and 3 (handle 0 for a null, unloaded or erased object; others recorded as hard
  // ownership), 4 and 5 (the handle whatever the object's state).
  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  void writeSoftPointerId(const OdDbObjectId& id) override;
  void writeHardPointerId(const OdDbObjectId& id) override;
  // In write mode with split on: the handle start over the placeholder and the handle bytes
  // behind the data; then the parts are released.
  void releaseBuffer() override;

protected:
  // The handle bytes behind the data part, and the handle stream released.
  void appendHandles();
  void writeOwnership(OdUInt8 code, const OdDbObjectId& id);

  OdDwgStream* m_pHandleTarget;
  OdUInt32 m_nSizeFieldPos = 0;
  OdUInt32 m_nHandleStart = 0;
  OdDbObjectId m_objectId;
  OdDbHandle m_recordHandle;
  OdStaticRxObject<OdDwgFileStream> m_handleStream;
};
using OdDwgFileSplitStreamPtr = OdSmartPtr<OdDwgFileSplitStream>;

// Release AC1021: texts in UTF-16 go to an embedded string stream, a part of its own between the
// data and the handles.
class OdDwgR21FileSplitStream : public OdDwgFileSplitStream {
  OD_RX_DECLARE_CLASS(OdDwgR21FileSplitStream);

public:
  // Also opens the string stream on the same array.
  void openBuffer(const OdBinaryData* bytes, OdDbFilerController* controller) override;
  // RL h, then the string size trailer read backwards from h: the string stream covers the string
  // data, the data part ends where it starts.
  void readObjectStreams() override;
  void getStreamPositions(StreamPositions& positions) override;
  void seekStreamPositions(OdInt64 data, OdInt64 strings, OdInt64 handles) override;

  void openWriteSplit(OdBinaryData* data, OdBinaryData* handles, OdBinaryData* strings,
                      OdDbFilerController* controller);

  OdDwgStream* stringStream() override { return &m_stringStream; }
  OdString readString() override;
  void writeString(const OdString& value) override;
  // In write mode: the string part with its trailer, then as the AC1015 stream.
  void releaseBuffer() override;

protected:
  // The parts from a handle start given by the record or by the loader.
  void findParts(OdUInt32 handleStart);
  void appendStrings();

  OdStaticRxObject<OdDwgR21Stream> m_stringStream;
};
using OdDwgR21FileSplitStreamPtr = OdSmartPtr<OdDwgR21FileSplitStream>;

// Releases AC1024 and AC1027: no size in the record (the loader sets the handle start from the
// object header) and a short form of the object type.
class OdDwgR24FileSplitStream : public OdDwgR21FileSplitStream {
  OD_RX_DECLARE_CLASS(OdDwgR24FileSplitStream);

public:
  void readObjectStreams() override;
  // A BB code: 0 an RC type, 1 an RC type - 496, 2 or 3 an RS type.
  OdUInt16 readObjectType() override;
  void writeObjectType(OdUInt16 type) override;
  // In write mode: the string part, the handle start set to the position reached (the writer
  // keeps it in the object header), the handle bytes; no size is patched.
  void releaseBuffer() override;
};
using OdDwgR24FileSplitStreamPtr = OdSmartPtr<OdDwgR24FileSplitStream>;

// Registration of the stream and controller classes of DWG filing, parents first, and the
// reverse.
void oddwgInitStreamClasses();
void oddwgUninitStreamClasses();
