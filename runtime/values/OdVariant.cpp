/*
 * Implements a tagged variant whose single 8-byte storage is managed by one stateless factory per
 * kind of value. A setter first switches the type, which destroys the old value and builds an
 * empty new one when the two codes use different factories, and then assigns or copies its bytes
 * into that storage. A getter checks the code before it reads, so a mismatch throws instead of
 * reinterpreting bytes. Copying dispatches on the source's code to the matching getter and setter,
 * and destruction goes back to the factory table. The type code and the storage must therefore
 * change together.
 */
#include "runtime/values/OdVariant.h"

#include "runtime/objects/OdError.h"

#include <array>
#include <cstring>
#include <new>

namespace {

// Stands for the code with no value. Construction leaves the storage bytes as they were, so
// clearing them is left to the factory of the next type.
class VoidFactory final : public OdVariant::TypeFactory {
public:
  constexpr VoidFactory() = default;
  void construct(void*) const override {}
  void destroy(void*) const override {}
};

// Numbers and pointers: the whole storage zeroed, nothing to destroy.
class MemoryFactory final : public OdVariant::TypeFactory {
public:
  constexpr MemoryFactory() = default;
  // Clears all 8 bytes, not just the width of the type, because a later narrow write fills only
  // the low bytes and the wider integer getters read the rest as zeros.
  void construct(void* storage) const override { std::memset(storage, 0, 8); }
  void destroy(void*) const override {}
};

// Strings, smart pointers and arrays: their empty value, destroyed by their destructor (an array
// frees its buffer and elements when the variant held the last reference).
template <class T>
class ObjectFactory final : public OdVariant::TypeFactory {
public:
  // The variant has no heap fallback: the object itself must sit in the 8 aligned bytes, so a
  // handle to a buffer fits and a larger class stops the build here.
  static_assert(sizeof(T) <= 8 && alignof(T) <= 8, "the value fits the variant's storage");
  constexpr ObjectFactory() = default;
  // Placement new starts the object's lifetime in the raw bytes. Without it, the later assignment
  // through valueAs would act on an object that doesn't exist.
  void construct(void* storage) const override { ::new (storage) T(); }
  void destroy(void* storage) const override { std::launder(static_cast<T*>(storage))->~T(); }
};

// One object per element type: a type change between elements always rebuilds the storage,
// even between bool and the 16-bit integer. The 64-bit integer and every pointer code share one
// factory, so switching among them leaves the storage alone.
constinit const VoidFactory g_voidFactory;
constinit const MemoryFactory g_boolFactory;
constinit const MemoryFactory g_int8Factory;
constinit const MemoryFactory g_int16Factory;
constinit const MemoryFactory g_int32Factory;
constinit const MemoryFactory g_int64Factory;
constinit const MemoryFactory g_doubleFactory;
constinit const ObjectFactory<OdString> g_stringFactory;
constinit const ObjectFactory<OdAnsiString> g_ansiStringFactory;
constinit const ObjectFactory<OdRxObjectPtr> g_rxObjectFactory;
constinit const ObjectFactory<OdStringArray> g_stringArrayFactory;
constinit const ObjectFactory<OdBoolArray> g_boolArrayFactory;
constinit const ObjectFactory<OdInt8Array> g_int8ArrayFactory;
constinit const ObjectFactory<OdInt16Array> g_int16ArrayFactory;
constinit const ObjectFactory<OdInt32Array> g_int32ArrayFactory;
constinit const ObjectFactory<OdInt64Array> g_int64ArrayFactory;
constinit const ObjectFactory<OdDoubleArray> g_doubleArrayFactory;
constinit const ObjectFactory<OdAnsiStringArray> g_ansiStringArrayFactory;
constinit const ObjectFactory<OdRxObjectPtrArray> g_rxObjectArrayFactory;

// The highest code with a factory: 0x40 | 0x80 | 0x09 = 0xC9, or 201, so the table has 202 slots
// and a code can index it directly.
constexpr int kLastCode = OdVariant::kByRef | OdVariant::kArray | OdVariant::kRxObjectPtr;

constexpr std::array<const OdVariant::TypeFactory*, kLastCode + 1> makeFactoryTable() {
  // Value initialization sets every slot to null, so a code not filled in below counts as unknown.
  std::array<const OdVariant::TypeFactory*, kLastCode + 1> table{};
  table[OdVariant::kVoid] = &g_voidFactory;
  table[OdVariant::kString] = &g_stringFactory;
  table[OdVariant::kBool] = &g_boolFactory;
  table[OdVariant::kInt8] = &g_int8Factory;
  table[OdVariant::kInt16] = &g_int16Factory;
  table[OdVariant::kInt32] = &g_int32Factory;
  table[OdVariant::kInt64] = &g_int64Factory;
  table[OdVariant::kDouble] = &g_doubleFactory;
  table[OdVariant::kAnsiString] = &g_ansiStringFactory;
  table[OdVariant::kRxObjectPtr] = &g_rxObjectFactory;
  table[OdVariant::kArray | OdVariant::kString] = &g_stringArrayFactory;
  table[OdVariant::kArray | OdVariant::kBool] = &g_boolArrayFactory;
  table[OdVariant::kArray | OdVariant::kInt8] = &g_int8ArrayFactory;
  table[OdVariant::kArray | OdVariant::kInt16] = &g_int16ArrayFactory;
  table[OdVariant::kArray | OdVariant::kInt32] = &g_int32ArrayFactory;
  table[OdVariant::kArray | OdVariant::kInt64] = &g_int64ArrayFactory;
  table[OdVariant::kArray | OdVariant::kDouble] = &g_doubleArrayFactory;
  table[OdVariant::kArray | OdVariant::kAnsiString] = &g_ansiStringArrayFactory;
  table[OdVariant::kArray | OdVariant::kRxObjectPtr] = &g_rxObjectArrayFactory;
  // Runs over elements 0x01 to 0x09, giving 0x41 to 0x49 for pointers to values and 0xC1 to 0xC9
  // for pointers to arrays. Void is left out, so 0x40 and 0xC0, like 0x80, keep a null slot. A
  // pointer needs only zeroed storage and no destruction, which is what the 64-bit integer's
  // factory provides.
  for (int element = OdVariant::kString; element <= OdVariant::kRxObjectPtr; ++element) {
    table[OdVariant::kByRef | element] = &g_int64Factory;
    table[OdVariant::kByRef | OdVariant::kArray | element] = &g_int64Factory;
  }
  return table;
}

// Constant initialization makes the table ready before any dynamic initializer runs, so a variant
// with static storage in another source file can already use it.
constinit const std::array<const OdVariant::TypeFactory*, kLastCode + 1> g_factories =
    makeFactoryTable();

} // namespace

const OdVariant::TypeFactory* OdVariant::typeFactory(int type) {
  // Guards the array index at both ends. Codes inside the range can still give null, for example
  // 0x0A or 0x80, so callers have to test the result.
  if (type < 0 || type > kLastCode)
    return nullptr;
  return g_factories[static_cast<std::size_t>(type)];
}

// Delegating to the default constructor first gives the assignment a valid void variant to switch
// from. It also means the destructor runs if the assignment throws. Virtual calls made here reach
// this class's setVarType, not an override in a derived class.
OdVariant::OdVariant(const OdVariant& source) : OdVariant() {
  *this = source;
}

OdVariant::~OdVariant() {
  // Looks the factory up in the static table instead of calling the virtual setVarType, since the
  // derived part is already gone by now. A code without a factory is skipped, so this destructor
  // releases nothing for a derived type's own codes.
  if (const TypeFactory* factory = typeFactory(m_type); factory && factory != &g_voidFactory) {
    factory->destroy(m_storage);
    g_voidFactory.construct(m_storage);
  }
  m_type = kVoid;
}

void OdVariant::setVarType(int newType, int& type, void* storage) {
  const TypeFactory* newFactory = typeFactory(newType);
  // Tested before the old value is touched, which is what leaves the variant intact when the code
  // is rejected.
  if (!newFactory)
    throw OdError_InvalidVariantType();
  const TypeFactory* oldFactory = typeFactory(type);
  // Compares factory addresses, not codes. Going from kInt32 to kInt64 clears the storage, while
  // going from kInt64 to kByRef | kString keeps the bytes, which the setter then overwrites.
  // Setting the same type again also skips the rebuild, so the existing object is simply assigned
  // to.
  if (oldFactory != newFactory) {
    // The old code may have no factory here, in which case nothing is destroyed and the new value
    // is built over the bytes.
    if (oldFactory)
      oldFactory->destroy(storage);
    newFactory->construct(storage);
  }
  type = newType;
}

// Each case uses the getter of the source's exact code, so integers are copied without widening:
// an 8-bit -1 arrives as -1, not 255. Self-assignment keeps the factory the same, so the value
// isn't destroyed before it is read.
OdVariant& OdVariant::operator=(const OdVariant& source) {
  switch (source.m_type) {
  case kVoid:
    // Void has no payload, so switching the type is the whole copy; it still destroys whatever
    // this variant held.
    switchType(kVoid);
    return *this;
  case kString:
    return setString(source.getString());
  case kBool:
    return setBool(source.getBool());
  case kInt8:
    return setInt8(source.getInt8());
  case kInt16:
    return setInt16(source.getInt16());
  case kInt32:
    return setInt32(source.getInt32Value());
  case kInt64:
    return setInt64(source.getInt64());
  case kDouble:
    return setDouble(source.getDouble());
  case kAnsiString:
    return setAnsiString(source.getAnsiString());
  case kRxObjectPtr:
    return setRxObjectPtr(source.getRxObjectPtr());
  // Copies the address only: afterwards both variants refer to the same caller's value, and a
  // change made through one is seen through the other.
  case kByRef | kString:
    return setStringPtr(source.getStringPtr());
  case kByRef | kBool:
    return setBoolPtr(source.getBoolPtr());
  case kByRef | kInt8:
    return setInt8Ptr(source.getInt8Ptr());
  case kByRef | kInt16:
    return setInt16Ptr(source.getInt16Ptr());
  case kByRef | kInt32:
    return setInt32Ptr(source.getInt32Ptr());
  case kByRef | kInt64:
    return setInt64Ptr(source.getInt64Ptr());
  case kByRef | kDouble:
    return setDoublePtr(source.getDoublePtr());
  case kByRef | kAnsiString:
    return setAnsiStringPtr(source.getAnsiStringPtr());
  case kByRef | kRxObjectPtr:
    return setRxObjectPtrPtr(source.getRxObjectPtrPtr());
  case kArray | kString:
    return setStringArray(source.getStringArray());
  case kArray | kBool:
    return setBoolArray(source.getBoolArray());
  case kArray | kInt8:
    return setInt8Array(source.getInt8Array());
  case kArray | kInt16:
    return setInt16Array(source.getInt16Array());
  case kArray | kInt32:
    return setInt32Array(source.getInt32Array());
  case kArray | kInt64:
    return setInt64Array(source.getInt64Array());
  case kArray | kDouble:
    return setDoubleArray(source.getDoubleArray());
  case kArray | kAnsiString:
    return setAnsiStringArray(source.getAnsiStringArray());
  case kArray | kRxObjectPtr:
    return setRxObjectPtrArray(source.getRxObjectPtrArray());
  case kByRef | kArray | kString:
    return setStringArrayPtr(source.getStringArrayPtr());
  case kByRef | kArray | kBool:
    return setBoolArrayPtr(source.getBoolArrayPtr());
  case kByRef | kArray | kInt8:
    return setInt8ArrayPtr(source.getInt8ArrayPtr());
  case kByRef | kArray | kInt16:
    return setInt16ArrayPtr(source.getInt16ArrayPtr());
  case kByRef | kArray | kInt32:
    return setInt32ArrayPtr(source.getInt32ArrayPtr());
  case kByRef | kArray | kInt64:
    return setInt64ArrayPtr(source.getInt64ArrayPtr());
  case kByRef | kArray | kDouble:
    return setDoubleArrayPtr(source.getDoubleArrayPtr());
  case kByRef | kArray | kAnsiString:
    return setAnsiStringArrayPtr(source.getAnsiStringArrayPtr());
  case kByRef | kArray | kRxObjectPtr:
    return setRxObjectPtrArrayPtr(source.getRxObjectPtrArrayPtr());
  // Reached by codes with no case above, such as 0x40 or those of a derived type. It throws before
  // this variant has changed.
  default:
    throw OdError_InvalidVariantType();
  }
}

OdUInt64 OdVariant::readBytes(unsigned width) const noexcept {
  // Little-endian: the low bytes of the storage are the low bytes of the integer.
  OdUInt64 value = 0;
  // Copies only the requested bytes into a zeroed integer, so the upper part stays zero. After
  // setInt16(-2) the storage starts FE FF: four bytes read as 65534, while two bytes cast back to
  // OdInt16 give -2. The width must not exceed 8.
  std::memcpy(&value, m_storage, width);
  return value;
}

// Bytes above the width keep their content, so the type has to be switched before this call for
// them to be zero.
void OdVariant::writeBytes(const void* value, unsigned width) noexcept {
  std::memcpy(m_storage, value, width);
}

// Both bounds are inclusive and rely on the enum order kBool, kInt8, kInt16, kInt32, kInt64 (2 to
// 6). String (1) and double (7) lie just outside, and pointer and array codes far above, so an
// integer getter rejects them all. A wider integer is refused too: getInt16 on a kInt32 throws
// instead of truncating.
void OdVariant::checkType(int lowest, int highest) const {
  if (m_type < lowest || m_type > highest)
    throw OdError_InvalidVariantType();
}

template <class T>
OdVariant& OdVariant::setPointer(int type, T* value) {
  switchType(type);
  // Takes the address of the parameter so that the pointer itself is stored, not the value it
  // points at. A null pointer is stored like any other.
  writeBytes(&value, sizeof value);
  return *this;
}

template <class T>
T* OdVariant::getPointer(int type) const {
  // Needs the exact code, because the stored bytes carry no record of the pointee's type; only the
  // code makes the cast back to T* valid.
  checkType(type);
  T* value = nullptr;
  std::memcpy(&value, m_storage, sizeof value);
  return value;
}

// Values held in place.

OdVariant& OdVariant::setString(const OdString& value) {
  switchType(kString);
  // The switch guarantees a live string in the storage, either a new empty one or the previous
  // value, so plain assignment is valid and takes care of the old contents.
  valueAs<OdString>() = value;
  return *this;
}

OdVariant& OdVariant::setBool(bool value) {
  switchType(kBool);
  // Reduces the value to exactly 1 or 0 in one byte, so the integer getters, which also accept
  // kBool, read true as 1.
  const unsigned char byte = value ? 1 : 0;
  writeBytes(&byte, 1);
  return *this;
}

OdVariant& OdVariant::setInt8(OdInt8 value) {
  switchType(kInt8);
  writeBytes(&value, 1);
  return *this;
}

OdVariant& OdVariant::setInt16(OdInt16 value) {
  switchType(kInt16);
  writeBytes(&value, 2);
  return *this;
}

OdVariant& OdVariant::setInt32(OdInt32 value) {
  switchType(kInt32);
  writeBytes(&value, 4);
  return *this;
}

OdVariant& OdVariant::setInt64(OdInt64 value) {
  switchType(kInt64);
  writeBytes(&value, 8);
  return *this;
}

OdVariant& OdVariant::setDouble(double value) {
  switchType(kDouble);
  // Stores the bit pattern of the double. No numeric conversion exists in either direction:
  // getInt64 on this variant throws, and so does getDouble on an integer.
  writeBytes(&value, 8);
  return *this;
}

OdVariant& OdVariant::setAnsiString(const OdAnsiString& value) {
  switchType(kAnsiString);
  valueAs<OdAnsiString>() = value;
  return *this;
}

OdVariant& OdVariant::setRxObjectPtr(const OdRxObjectPtr& value) {
  switchType(kRxObjectPtr);
  valueAs<OdRxObjectPtr>() = value;
  return *this;
}

// Returns a reference into the variant's own storage. It stops being valid once the variant is
// destroyed or switches to a type with another factory.
const OdString& OdVariant::getString() const {
  checkType(kString);
  return valueAs<OdString>();
}

bool OdVariant::getBool() const {
  checkType(kBool);
  return readBytes(1) != 0;
}

OdInt8 OdVariant::getInt8() const {
  checkType(kBool, kInt8);
  return static_cast<OdInt8>(readBytes(1));
}

OdInt16 OdVariant::getInt16() const {
  checkType(kBool, kInt16);
  return static_cast<OdInt16>(readBytes(2));
}

OdInt32 OdVariant::getInt32Value() const {
  checkType(kBool, kInt32);
  return static_cast<OdInt32>(readBytes(4));
}

OdInt64 OdVariant::getInt64() const {
  checkType(kBool, kInt64);
  return static_cast<OdInt64>(readBytes(8));
}

double OdVariant::getDouble() const {
  checkType(kDouble);
  double value = 0;
  std::memcpy(&value, m_storage, sizeof value);
  return value;
}

const OdAnsiString& OdVariant::getAnsiString() const {
  checkType(kAnsiString);
  return valueAs<OdAnsiString>();
}

const OdRxObjectPtr& OdVariant::getRxObjectPtr() const {
  checkType(kRxObjectPtr);
  return valueAs<OdRxObjectPtr>();
}

// Pointers to values and to arrays.

#define OD_VARIANT_POINTER(Name, Type, Code)                                                       \
  OdVariant& OdVariant::set##Name(Type* value) {                                                   \
    return setPointer(Code, value);                                                                \
  }                                                                                                \
  Type* OdVariant::get##Name() const {                                                             \
    return getPointer<Type>(Code);                                                                 \
  }

// Every line below defines one setter and getter pair that share a code, so the two can't
// disagree. A new pointer type needs a line here, a case in operator= and a slot in the factory
// table.
OD_VARIANT_POINTER(StringPtr, OdString, kByRef | kString)
OD_VARIANT_POINTER(BoolPtr, bool, kByRef | kBool)
OD_VARIANT_POINTER(Int8Ptr, OdInt8, kByRef | kInt8)
OD_VARIANT_POINTER(Int16Ptr, OdInt16, kByRef | kInt16)
OD_VARIANT_POINTER(Int32Ptr, OdInt32, kByRef | kInt32)
OD_VARIANT_POINTER(Int64Ptr, OdInt64, kByRef | kInt64)
OD_VARIANT_POINTER(DoublePtr, double, kByRef | kDouble)
OD_VARIANT_POINTER(AnsiStringPtr, OdAnsiString, kByRef | kAnsiString)
OD_VARIANT_POINTER(RxObjectPtrPtr, OdRxObjectPtr, kByRef | kRxObjectPtr)
OD_VARIANT_POINTER(StringArrayPtr, OdStringArray, kByRef | kArray | kString)
OD_VARIANT_POINTER(BoolArrayPtr, OdBoolArray, kByRef | kArray | kBool)
OD_VARIANT_POINTER(Int8ArrayPtr, OdInt8Array, kByRef | kArray | kInt8)
OD_VARIANT_POINTER(Int16ArrayPtr, OdInt16Array, kByRef | kArray | kInt16)
OD_VARIANT_POINTER(Int32ArrayPtr, OdInt32Array, kByRef | kArray | kInt32)
OD_VARIANT_POINTER(Int64ArrayPtr, OdInt64Array, kByRef | kArray | kInt64)
OD_VARIANT_POINTER(DoubleArrayPtr, OdDoubleArray, kByRef | kArray | kDouble)
OD_VARIANT_POINTER(AnsiStringArrayPtr, OdAnsiStringArray, kByRef | kArray | kAnsiString)
OD_VARIANT_POINTER(RxObjectPtrArrayPtr, OdRxObjectPtrArray, kByRef | kArray | kRxObjectPtr)

#undef OD_VARIANT_POINTER

// Arrays held in place: assignment takes a reference to the new buffer and releases the old one.

#define OD_VARIANT_ARRAY(Name, Type, Code)                                                         \
  OdVariant& OdVariant::set##Name(const Type& value) {                                             \
    switchType(Code);                                                                              \
    valueAs<Type>() = value;                                                                       \
    return *this;                                                                                  \
  }                                                                                                \
  const Type& OdVariant::get##Name() const {                                                       \
    checkType(Code);                                                                               \
    return valueAs<Type>();                                                                        \
  }

OD_VARIANT_ARRAY(StringArray, OdStringArray, kArray | kString)
OD_VARIANT_ARRAY(BoolArray, OdBoolArray, kArray | kBool)
OD_VARIANT_ARRAY(Int8Array, OdInt8Array, kArray | kInt8)
OD_VARIANT_ARRAY(Int16Array, OdInt16Array, kArray | kInt16)
OD_VARIANT_ARRAY(Int32Array, OdInt32Array, kArray | kInt32)
OD_VARIANT_ARRAY(Int64Array, OdInt64Array, kArray | kInt64)
OD_VARIANT_ARRAY(DoubleArray, OdDoubleArray, kArray | kDouble)
OD_VARIANT_ARRAY(AnsiStringArray, OdAnsiStringArray, kArray | kAnsiString)
OD_VARIANT_ARRAY(RxObjectPtrArray, OdRxObjectPtrArray, kArray | kRxObjectPtr)

#undef OD_VARIANT_ARRAY
