#pragma once
// OdVariant: one typed value: a string, a bool, an integer of 8, 16, 32 or 64 bits, a double, a
// narrow string or an object pointer, held in place, as a pointer to a caller's value, as an array
// held in place, or as a pointer to a caller's array.
//
// The type code's low six bits name the element; 0x40 marks a pointer, 0x80 an array, both a
// pointer to an array. Each code has a type factory that builds and destroys the value in the
// variant's storage, so changing the type is one call. Reading with a getter of another code
// throws OdError_InvalidVariantType (68) and leaves the variant as it was.
//
// The storage is zero-filled whenever the element type changes and setters write only their own
// width, so the wider integer getters zero-extend: setInt8(-1) reads 255 through getInt16,
// getInt32Value and getInt64. Pointers are stored at full pointer width. A pointer code owns
// nothing: the value it points at belongs to the caller and must outlive the variant.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

#include <new>

using OdStringArray = OdArray<OdString, OdObjectsAllocator<OdString>>;
using OdBoolArray = OdArray<bool, OdMemoryAllocator<bool>>;
using OdInt8Array = OdArray<OdInt8, OdMemoryAllocator<OdInt8>>;
using OdInt16Array = OdArray<OdInt16, OdMemoryAllocator<OdInt16>>;
using OdInt32Array = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;
using OdInt64Array = OdArray<OdInt64, OdMemoryAllocator<OdInt64>>;
using OdDoubleArray = OdArray<double, OdMemoryAllocator<double>>;
using OdAnsiStringArray = OdArray<OdAnsiString, OdObjectsAllocator<OdAnsiString>>;
using OdRxObjectPtrArray = OdArray<OdRxObjectPtr, OdObjectsAllocator<OdRxObjectPtr>>;

class OdVariant {
public:
  enum Type : int {
    kVoid = 0x00,
    kString = 0x01,
    kBool = 0x02,
    kInt8 = 0x03,
    kInt16 = 0x04,
    kInt32 = 0x05,
    kInt64 = 0x06,
    kDouble = 0x07,
    kAnsiString = 0x08,
    kRxObjectPtr = 0x09,
    kNextType = 0x0A,
    kByRef = 0x40,
    kArray = 0x80,
  };

  // Builds and destroys the value of one type code in a variant's storage.
  class TypeFactory {
  public:
    // Makes the type's empty value in storage that holds no value.
    virtual void construct(void* storage) const = 0;
    // Destroys the value, leaving the storage holding none.
    virtual void destroy(void* storage) const = 0;

  protected:
    constexpr TypeFactory() = default;
    ~TypeFactory() = default;
  };

  // The factory of a code; null for the codes this class does not know (those of derived types).
  static const TypeFactory* typeFactory(int type);

  OdVariant() noexcept = default;
  OdVariant(const OdVariant& source);
  OdVariant& operator=(const OdVariant& source);
  virtual ~OdVariant();

  int varType() const { return m_type; }

  // Values held in place.
  OdVariant& setString(const OdString& value);
  OdVariant& setBool(bool value);
  OdVariant& setInt8(OdInt8 value);
  OdVariant& setInt16(OdInt16 value);
  OdVariant& setInt32(OdInt32 value);
  OdVariant& setInt64(OdInt64 value);
  OdVariant& setDouble(double value);
  OdVariant& setAnsiString(const OdAnsiString& value);
  OdVariant& setRxObjectPtr(const OdRxObjectPtr& value);

  const OdString& getString() const;
  bool getBool() const;
  // Accept bool and the integers up to their own width, zero-extended.
  OdInt8 getInt8() const;
  OdInt16 getInt16() const;
  OdInt32 getInt32Value() const;
  OdInt64 getInt64() const;
  double getDouble() const;
  const OdAnsiString& getAnsiString() const;
  const OdRxObjectPtr& getRxObjectPtr() const;

  // Pointers to the caller's values.
  OdVariant& setStringPtr(OdString* value);
  OdVariant& setBoolPtr(bool* value);
  OdVariant& setInt8Ptr(OdInt8* value);
  OdVariant& setInt16Ptr(OdInt16* value);
  OdVariant& setInt32Ptr(OdInt32* value);
  OdVariant& setInt64Ptr(OdInt64* value);
  OdVariant& setDoublePtr(double* value);
  OdVariant& setAnsiStringPtr(OdAnsiString* value);
  OdVariant& setRxObjectPtrPtr(OdRxObjectPtr* value);

  OdString* getStringPtr() const;
  bool* getBoolPtr() const;
  OdInt8* getInt8Ptr() const;
  OdInt16* getInt16Ptr() const;
  OdInt32* getInt32Ptr() const;
  OdInt64* getInt64Ptr() const;
  double* getDoublePtr() const;
  OdAnsiString* getAnsiStringPtr() const;
  OdRxObjectPtr* getRxObjectPtrPtr() const;

  // Arrays held in place, sharing the buffer of the array they were set from.
  OdVariant& setStringArray(const OdStringArray& value);
  OdVariant& setBoolArray(const OdBoolArray& value);
  OdVariant& setInt8Array(const OdInt8Array& value);
  OdVariant& setInt16Array(const OdInt16Array& value);
  OdVariant& setInt32Array(const OdInt32Array& value);
  OdVariant& setInt64Array(const OdInt64Array& value);
  OdVariant& setDoubleArray(const OdDoubleArray& value);
  OdVariant& setAnsiStringArray(const OdAnsiStringArray& value);
  OdVariant& setRxObjectPtrArray(const OdRxObjectPtrArray& value);

  const OdStringArray& getStringArray() const;
  const OdBoolArray& getBoolArray() const;
  const OdInt8Array& getInt8Array() const;
  const OdInt16Array& getInt16Array() const;
  const OdInt32Array& getInt32Array() const;
  const OdInt64Array& getInt64Array() const;
  const OdDoubleArray& getDoubleArray() const;
  const OdAnsiStringArray& getAnsiStringArray() const;
  const OdRxObjectPtrArray& getRxObjectPtrArray() const;

  // Pointers to the caller's arrays.
  OdVariant& setStringArrayPtr(OdStringArray* value);
  OdVariant& setBoolArrayPtr(OdBoolArray* value);
  OdVariant& setInt8ArrayPtr(OdInt8Array* value);
  OdVariant& setInt16ArrayPtr(OdInt16Array* value);
  OdVariant& setInt32ArrayPtr(OdInt32Array* value);
  OdVariant& setInt64ArrayPtr(OdInt64Array* value);
  OdVariant& setDoubleArrayPtr(OdDoubleArray* value);
  OdVariant& setAnsiStringArrayPtr(OdAnsiStringArray* value);
  OdVariant& setRxObjectPtrArrayPtr(OdRxObjectPtrArray* value);

  OdStringArray* getStringArrayPtr() const;
  OdBoolArray* getBoolArrayPtr() const;
  OdInt8Array* getInt8ArrayPtr() const;
  OdInt16Array* getInt16ArrayPtr() const;
  OdInt32Array* getInt32ArrayPtr() const;
  OdInt64Array* getInt64ArrayPtr() const;
  OdDoubleArray* getDoubleArrayPtr() const;
  OdAnsiStringArray* getAnsiStringArrayPtr() const;
  OdRxObjectPtrArray* getRxObjectPtrArrayPtr() const;

protected:
  // Switches `type` to `newType`: when the two codes have different factories the old value is
  // destroyed and the new type's empty value made in `storage`; codes sharing a factory keep the
  // storage as it is. Derived value types override this for their own codes. A code without a
  // factory throws OdError_InvalidVariantType with nothing changed.
  virtual void setVarType(int newType, int& type, void* storage);

  int m_type = kVoid;
  alignas(8) unsigned char m_storage[8] = {};

private:
  template <class T>
  T& valueAs() noexcept {
    return *std::launder(reinterpret_cast<T*>(m_storage));
  }
  template <class T>
  const T& valueAs() const noexcept {
    return *std::launder(reinterpret_cast<const T*>(m_storage));
  }
  // The low `width` bytes of the storage as an unsigned integer.
  OdUInt64 readBytes(unsigned width) const noexcept;
  void writeBytes(const void* value, unsigned width) noexcept;
  void checkType(int lowest, int highest) const;
  void checkType(int type) const { checkType(type, type); }
  template <class T>
  OdVariant& setPointer(int type, T* value);
  template <class T>
  T* getPointer(int type) const;
  // Changes the type through the virtual setVarType.
  void switchType(int newType) { setVarType(newType, m_type, m_storage); }
};
static_assert(sizeof(void*) <= 8, "a pointer fits the variant's storage");
