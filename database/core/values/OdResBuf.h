#pragma once
// OdResBuf: the engine's tagged value. A group code, a value whose storage follows from the code's
// kind (oddbDxfCodeValueType), and the next buffer of a chain.
//
// Codes from 5000 up are the engine's own: 5000 a fresh buffer (no value); 5006, -1 and -2 hold an
// object id itself; 5007 an object (a selection set); 5011 an OdCmColor; 5023 a nested chain.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdBinaryData.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdCmColor;
class OdDbDatabase;
class OdDbHandle;
class OdGePoint2d;
class OdGePoint3d;
class OdGeVector2d;
class OdGeVector3d;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

class OdResBuf : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdResBuf);

public:
  // The code of a new buffer, which holds no value.
  static constexpr int kRtNone = 5000;

  // A new buffer of the code with the code's empty value.
  static OdResBufPtr newRb(int groupCode = kRtNone);
  // newRb followed by one setter; a setter that throws releases the new buffer.
  static OdResBufPtr newRbBool(int groupCode, bool value);
  static OdResBufPtr newRbInt8(int groupCode, OdInt8 value);
  static OdResBufPtr newRbInt16(int groupCode, OdInt16 value);
  static OdResBufPtr newRbInt32(int groupCode, OdInt32 value);
  static OdResBufPtr newRbInt64(int groupCode, OdInt64 value);
  static OdResBufPtr newRbDouble(int groupCode, double value);
  static OdResBufPtr newRbPoint(int groupCode, const OdGePoint3d& value);
  static OdResBufPtr newRbPoint2d(int groupCode, const OdGePoint2d& value);
  static OdResBufPtr newRbVector2d(int groupCode, const OdGeVector2d& value);
  static OdResBufPtr newRbVector3d(int groupCode, const OdGeVector3d& value);
  static OdResBufPtr newRbObjectId(int groupCode, const OdDbObjectId& value);
  static OdResBufPtr newRbFromOdString(int groupCode, const OdString& value);
  static OdResBufPtr newRbFromWideChars(int groupCode, const OdChar* value);
  // The class factory: a counted buffer of code 5000.
  static OdRxObjectPtr pseudoConstructor();

  ~OdResBuf() override;

  int groupCode() const { return m_groupCode; }
  // A code with another storage replaces the value by the new storage's empty value; a code
  // with the same storage keeps the value bytes.
  void setGroupCode(int groupCode);

  // Getters and setters throw OdError 68 (OdError_InvalidResBuf) for a code of another kind;
  // getPoint3d and getBinaryChunk throw OdError 67.
  OdString getString() const;
  void setString(const OdString& value);
  bool getBool() const;
  void setBool(bool value);
  OdInt8 getInt8() const;
  // Kept sign-extended to 16 bits; only 8-bit codes.
  void setInt8(OdInt8 value);
  OdInt16 getInt16() const;
  void setInt16(OdInt16 value);
  OdInt32 getInt32() const;
  void setInt32(OdInt32 value);
  OdInt64 getInt64() const;
  void setInt64(OdInt64 value);
  double getDouble() const;
  void setDouble(double value);
  const OdGePoint3d& getPoint3d() const;
  void setPoint3d(const OdGePoint3d& value);
  void setVector3d(const OdGeVector3d& value);
  // x and y; z keeps its value.
  void setPoint2d(const OdGePoint2d& value);
  void setVector2d(const OdGeVector2d& value);
  const OdBinaryData& getBinaryChunk() const;
  // Shares the array.
  void setBinaryChunk(const OdBinaryData& value);
  // Handle-text codes parse or store the hexadecimal text; handle codes hold the 64-bit value.
  // The id codes -1, -2 and 5006 hold an id, not a handle: OdError 68.
  OdDbHandle getHandle() const;
  void setHandle(const OdDbHandle& value);
  // The stored id for -1, -2 and 5006; else the id of getHandle in the database (null when it is
  // not there). OdError 122 without a database.
  OdDbObjectId getObjectId(OdDbDatabase* database) const;
  const OdDbObjectId& storedObjectId() const;
  OdDbObjectId& storedObjectId();
  // The id itself for -1, -2 and 5006; its handle for any other code.
  void setObjectId(const OdDbObjectId& value);
  // Code 5011.
  OdCmColor* getColor() const;
  void setColor(const OdCmColor& value);
  // Code 5007: the stored object (the selection set) or null.
  OdRxObjectPtr getSelectionSet() const;
  void setSelectionSet(OdRxObject* value);
  // Code 5023: the nested chain or null; OdError_NotThatKindOfClass for another object.
  OdResBufPtr getResBuf() const;
  void setResBuf(OdResBuf* value);

  OdResBufPtr next() const;
  // Replaces the next buffer (null allowed) and returns the new one.
  OdResBufPtr setNext(OdResBuf* next);
  // The last buffer of the chain starting at `chain`; OdError 20 for null.
  static OdResBufPtr lastInChain(OdResBuf* chain);
  // Splices the chain in directly after this buffer; returns it.
  OdResBufPtr appendToChain(OdResBuf* chain);
  // The first buffer of the chain with the code and a string equal to `value`, and the buffer
  // before it (null when it is the first).
  static bool findCodeWithString(OdResBuf* chain, int groupCode, const OdString& value,
                                 OdResBufPtr& found, OdResBufPtr& previous);

  // Takes the source's code and a copy of its value (arrays, objects and chains shared, not the
  // source's next buffer). Null does nothing; a non-buffer throws OdError_NotThatKindOfClass.
  void copyFrom(const OdRxObject* source);
  void copyFromObject(const OdRxObject* source) override { copyFrom(source); }
  // Same code and an equal value: reals within 1e-10, points within the global point tolerance.
  bool isEqualTo(const OdResBuf* other) const;

protected:
  OdResBuf() noexcept;

private:
  enum class Storage : OdUInt8;
  static Storage storageOf(int groupCode);
  void constructValue(Storage storage);
  void destroyValue(Storage storage) noexcept;
  template <class T>
  T& valueAs() {
    return *reinterpret_cast<T*>(m_value);
  }
  template <class T>
  const T& valueAs() const {
    return *reinterpret_cast<const T*>(m_value);
  }

  OdInt32 m_groupCode = kRtNone;
  alignas(8) unsigned char m_value[8];
  OdResBufPtr m_pNext;
};

// OdError 68 "Invalid ResBuf": a value asked of, or given to, a buffer of another kind.
class OdError_InvalidResBuf : public OdError {
public:
  OdError_InvalidResBuf() : OdError(eInvalidResBuf) {}
};
