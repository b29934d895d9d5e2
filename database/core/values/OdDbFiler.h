#pragma once
// The filer interfaces through which database objects read and write their fields: OdDbFiler (type,
// version, database, controller), OdDbDwgFiler (typed binary primitives and the four reference
// kinds) and OdDbDxfFiler (group-code items).

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbDatabase;
class OdDbFilerController;
class OdDbHandle;
class OdGePoint2d;
class OdGePoint3d;
class OdGeScale3d;
class OdGeVector2d;
class OdGeVector3d;
class OdAnsiString;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

class OdDbFiler : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbFiler);

public:
  virtual OdDb::FilerType filerType() const = 0;
  // The file version the filer reads or writes; the maintenance release goes to
  // `maintReleaseVer` when it is not null. The default is the current version.
  virtual OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const;
  virtual OdDbDatabase* database() const = 0;
  // The file reader or writer driving this filer; null by default.
  virtual OdDbFilerController* controller() const;
  virtual void setController(OdDbFilerController* controller);
  // Position in the filer's data; both throw OdError 4 unless the filer supports positioning.
  virtual void seek(OdInt64 offset, OdDb::FilerSeekType whence);
  virtual OdUInt64 tell() const;

  // The audit information of the controller; null without a controller or when it has none.
  OdAuditInfo* getAuditInfo() const;
};
using OdDbFilerPtr = OdSmartPtr<OdDbFiler>;

class OdDbDwgFiler : public OdDbFiler {
public:
  // The reference recording below would otherwise hide the reference count's addReference, which
  // OdDbDwgFilerPtr needs. A class that overrides the recording repeats this declaration.
  using OdRxObject::addReference;

  virtual bool readBool() = 0;
  virtual OdInt8 readInt8() = 0;
  virtual OdUInt8 readUInt8() = 0;
  virtual OdInt16 readInt16() = 0;
  virtual OdUInt16 readUInt16() = 0;
  virtual OdInt32 readInt32() = 0;
  virtual OdUInt32 readUInt32() = 0;
  virtual OdInt64 readInt64() = 0;
  virtual OdUInt64 readUInt64() = 0;
  virtual double readDouble() = 0;
  virtual OdString readString() = 0;
  virtual void readBinaryChunk(OdBinaryData& buffer) = 0;
  // Exactly `numBytes` raw bytes.
  virtual void readBytes(void* buffer, OdUInt32 numBytes) = 0;
  virtual OdDbHandle readDbHandle() = 0;
  virtual OdDbObjectId readSoftOwnershipId() = 0;
  virtual OdDbObjectId readHardOwnershipId() = 0;
  virtual OdDbObjectId readSoftPointerId() = 0;
  virtual OdDbObjectId readHardPointerId() = 0;
  virtual OdGePoint2d readPoint2d() = 0;
  virtual OdGePoint3d readPoint3d() = 0;
  virtual OdGeVector2d readVector2d() = 0;
  virtual OdGeVector3d readVector3d() = 0;
  virtual OdGeScale3d readScale3d() = 0;

  virtual void writeBool(bool value) = 0;
  virtual void writeInt8(OdInt8 value) = 0;
  virtual void writeUInt8(OdUInt8 value) = 0;
  virtual void writeInt16(OdInt16 value) = 0;
  virtual void writeUInt16(OdUInt16 value) = 0;
  virtual void writeInt32(OdInt32 value) = 0;
  virtual void writeUInt32(OdUInt32 value) = 0;
  virtual void writeInt64(OdInt64 value) = 0;
  virtual void writeUInt64(OdUInt64 value) = 0;
  virtual void writeDouble(double value) = 0;
  virtual void writeString(const OdString& value) = 0;
  virtual void writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) = 0;
  virtual void writeBytes(const void* buffer, OdUInt32 numBytes) = 0;
  virtual void writeDbHandle(const OdDbHandle& handle) = 0;
  // Reference kinds a DWG file stores as handle codes 2, 3, 4 and 5.
  virtual void writeSoftOwnershipId(const OdDbObjectId& id) = 0;
  virtual void writeHardOwnershipId(const OdDbObjectId& id) = 0;
  virtual void writeSoftPointerId(const OdDbObjectId& id) = 0;
  virtual void writeHardPointerId(const OdDbObjectId& id) = 0;
  virtual void writePoint2d(const OdGePoint2d& value) = 0;
  virtual void writePoint3d(const OdGePoint3d& value) = 0;
  virtual void writeVector2d(const OdGeVector2d& value) = 0;
  virtual void writeVector3d(const OdGeVector3d& value) = 0;
  virtual void writeScale3d(const OdGeScale3d& value) = 0;

  // RL: four raw bytes through readBytes / writeBytes, low byte first.
  virtual OdInt32 readRawInt32();
  virtual void writeRawInt32(OdInt32 value);

  // The parts of a filed record: the data, the texts (a part of their own in the split streams of
  // AC1021 on) and the references (the handle part of the split streams).
  enum class RecordPart { kData, kStrings, kReferences };
  // Bits left to read in that part where the filer knows them (bit streams, memory filers); the
  // largest value where it does not.
  virtual OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const;
  // A count read from the data, checked before it sizes an array or a loop: OdError 83 when it is
  // negative or when `count` items of at least `minBitsPerItem` bits each (in that part) cannot
  // be left to read. Returns the count.
  OdUInt32 checkedCount(OdInt64 count, OdUInt32 minBitsPerItem = 1,
                        RecordPart part = RecordPart::kData) const;

  // A raw pointer-width value, for the in-memory filers (copy, page) that carry addresses. Both
  // throw OdError 4 by default.
  virtual void writeAddress(const void* address);
  virtual void* readAddress();

  // Records a reference with the controller, which collects the objects to be written; nothing
  // without a controller.
  virtual void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType);
};
using OdDbDwgFilerPtr = OdSmartPtr<OdDbDwgFiler>;

class OdDbDxfFiler : public OdDbFiler {
  OD_RX_DECLARE_CLASS(OdDbDxfFiler);

public:
  // Precision argument of the real writers: the filer's own default.
  static constexpr int kDfltPrec = -1;

  // Steps to the next group and returns its code.
  virtual int nextItem() = 0;
  // Steps back one group, so that the next nextItem returns the current one again.
  virtual void pushBackItem() = 0;
  // The next group as a result buffer (stepping like nextItem); null at the end.
  virtual OdResBufPtr readResBuf() = 0;
  // The next group ends the object (group 0 or none).
  virtual bool atEndOfObject() = 0;
  // The next group ends the subclass data (0, 100, 1001 or none).
  virtual bool atSubclassDataEnd() = 0;
  // The next group starts extended data.
  virtual bool atExtendedData() = 0;
  // The next group is 100 with exactly this name; steps onto it when it is.
  virtual bool atSubclassData(const OdString& subClassName) = 0;
  // Whether writers keep values equal to their defaults.
  virtual bool includesDefaultValues() const = 0;

  // Value readers of the current group.
  virtual void readString(OdString& value) = 0;
  virtual bool readBool() = 0;
  virtual OdInt8 readInt8() = 0;
  virtual OdUInt8 readUInt8() = 0;
  virtual OdInt16 readInt16() = 0;
  virtual OdUInt16 readUInt16() = 0;
  virtual OdInt32 readInt32() = 0;
  virtual OdUInt32 readUInt32() = 0;
  virtual OdInt64 readInt64() = 0;
  virtual OdUInt64 readUInt64() = 0;
  virtual double readDouble() = 0;
  // Radians (file filers convert from degrees).
  virtual double readAngle() = 0;
  virtual OdDbHandle readHandle() = 0;
  virtual OdDbObjectId readObjectId() = 0;
  virtual void readPoint2d(OdGePoint2d& value) = 0;
  virtual void readVector2d(OdGeVector2d& value) = 0;
  virtual void readPoint3d(OdGePoint3d& value) = 0;
  virtual void readVector3d(OdGeVector3d& value) = 0;
  virtual void readScale3d(OdGeScale3d& value) = 0;
  virtual void readBinaryChunk(OdBinaryData& buffer) = 0;

  virtual void writeString(int groupCode, const OdString& value) = 0;
  virtual void writeBool(int groupCode, bool value) = 0;
  virtual void writeInt8(int groupCode, OdInt8 value) = 0;
  virtual void writeUInt8(int groupCode, OdUInt8 value) = 0;
  virtual void writeInt16(int groupCode, OdInt16 value) = 0;
  virtual void writeUInt16(int groupCode, OdUInt16 value) = 0;
  virtual void writeInt32(int groupCode, OdInt32 value) = 0;
  virtual void writeUInt32(int groupCode, OdUInt32 value) = 0;
  virtual void writeInt64(int groupCode, OdInt64 value) = 0;
  virtual void writeUInt64(int groupCode, OdUInt64 value) = 0;
  virtual void writeHandle(int groupCode, const OdDbHandle& value) = 0;
  virtual void writeObjectId(int groupCode, const OdDbObjectId& value) = 0;
  // Radians; file filers write degrees.
  virtual void writeAngle(int groupCode, double value, int precision = kDfltPrec) = 0;
  virtual void writeDouble(int groupCode, double value, int precision = kDfltPrec) = 0;
  virtual void writePoint2d(int groupCode, const OdGePoint2d& value, int precision = kDfltPrec) = 0;
  virtual void writeVector2d(int groupCode, const OdGeVector2d& value,
                             int precision = kDfltPrec) = 0;
  virtual void writePoint3d(int groupCode, const OdGePoint3d& value, int precision = kDfltPrec) = 0;
  virtual void writeVector3d(int groupCode, const OdGeVector3d& value,
                             int precision = kDfltPrec) = 0;
  virtual void writeScale3d(int groupCode, const OdGeScale3d& value, int precision = kDfltPrec) = 0;
  virtual void writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) = 0;
  // One group from a result buffer; the default writes it through the writer of its code's kind.
  virtual void writeResBuf(const OdResBuf& value);
  // Reads the next group of `source` and writes it here with the writer of its code's kind
  // (reals and points at the filer's precision); a code without a value copies nothing.
  virtual void copyItem(OdDbDxfFiler* source);
  // Text lines consumed so far, for filers that read lines (0 otherwise; the setter is ignored).
  virtual OdUInt64 lineNumber() const;
  virtual void setLineNumber(OdUInt64 lineNumber);
  // The notice that extended data follows; nothing by default.
  virtual void dxfHookB();
  // Narrow text kept as bytes (the lines of embedded solid-model data). By default the text goes
  // through a wide string in the current ANSI code page; text filers read and write it directly.
  virtual void writeNarrowString(int groupCode, const OdAnsiString& value);
  virtual void readNarrowString(OdAnsiString& value);

  // Group 100 with the name.
  void writeSubclassMarker(const OdString& subClassName);

  // Each writes the value unless it equals the default and the filer leaves defaults out.
  // Integers and reals compare exactly; vectors within the global vector tolerance per component.
  void writeBoolUnlessDefault(int groupCode, bool value, bool defaultValue);
  void writeInt8UnlessDefault(int groupCode, OdInt8 value, OdInt8 defaultValue);
  void writeUInt8UnlessDefault(int groupCode, OdUInt8 value, OdUInt8 defaultValue);
  void writeInt16UnlessDefault(int groupCode, OdInt16 value, OdInt16 defaultValue);
  void writeUInt16UnlessDefault(int groupCode, OdUInt16 value, OdUInt16 defaultValue);
  void writeInt32UnlessDefault(int groupCode, OdInt32 value, OdInt32 defaultValue);
  void writeUInt32UnlessDefault(int groupCode, OdUInt32 value, OdUInt32 defaultValue);
  void writeAngleUnlessDefault(int groupCode, double value, double defaultValue,
                               int precision = kDfltPrec);
  void writeDoubleUnlessDefault(int groupCode, double value, double defaultValue,
                                int precision = kDfltPrec);
  void writeVector3dUnlessDefault(int groupCode, const OdGeVector3d& value,
                                  const OdGeVector3d& defaultValue, int precision = kDfltPrec);
  // Points within the global point tolerance of the default are left out.
  void writePoint2dUnlessDefault(int groupCode, const OdGePoint2d& value,
                                 const OdGePoint2d& defaultValue, int precision = kDfltPrec);
  void writePoint3dUnlessDefault(int groupCode, const OdGePoint3d& value,
                                 const OdGePoint3d& defaultValue, int precision = kDfltPrec);
  // The null id, and an empty text, are left out.
  void writeObjectIdOptional(int groupCode, const OdDbObjectId& value);
  void writeStringUnlessEmpty(int groupCode, const OdString& value);
  // The whole array as one binary chunk.
  void writeBinaryArray(int groupCode, const OdBinaryData& bytes);

  // The current group's string as a new string.
  OdString readStringValue();
};
using OdDbDxfFilerPtr = OdSmartPtr<OdDbDxfFiler>;
