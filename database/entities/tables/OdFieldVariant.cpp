/*
 * Extends the base variant with four more kinds by giving each a factory that builds and destroys
 * its value in the variant's storage. Every setter first switches the kind through setVarType,
 * which ends the old value and constructs an empty new one, and then assigns into it. Getters
 * check the kind before they touch the storage. Copying goes through the same setters, so a copied
 * point gets a block of its own.
 */
#include "database/entities/tables/OdFieldVariant.h"

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"

#include <new>

namespace {

template <class T>
class InPlaceFactory final : public OdVariant::TypeFactory {
public:
  // A wider type would overrun the storage and needs the boxed factory instead.
  static_assert(sizeof(T) <= 8 && alignof(T) <= 8, "the value fits the variant's storage");
  constexpr InPlaceFactory() = default;
  void construct(void* storage) const override { ::new (storage) T(); }
  void destroy(void* storage) const override { std::launder(static_cast<T*>(storage))->~T(); }
};

// The storage holds a pointer to a value of its own block.
template <class T>
class BoxedFactory final : public OdVariant::TypeFactory {
public:
  constexpr BoxedFactory() = default;
  // Two steps: the value is made on the heap, then the pointer to it is placed in the storage.
  void construct(void* storage) const override { ::new (storage) T*(new T()); }
  void destroy(void* storage) const override {
    T** box = std::launder(static_cast<T**>(storage));
    delete *box;
    *box = nullptr;
  }
};

// One shared, stateless object per kind. setVarType compares their addresses to tell whether the
// stored representation changes, so a kind must give the same factory each time.
constinit const InPlaceFactory<OdDbObjectId> g_objectIdFactory;
constinit const BoxedFactory<OdGePoint2d> g_point2dFactory;
constinit const BoxedFactory<OdGePoint3d> g_point3dFactory;
constinit const InPlaceFactory<OdBinaryData> g_byteArrayFactory;

const OdVariant::TypeFactory* factoryOf(int type) {
  switch (type) {
  case OdFieldVariant::kObjectId:
    return &g_objectIdFactory;
  case OdFieldVariant::kPoint2d:
    return &g_point2dFactory;
  case OdFieldVariant::kPoint3d:
    return &g_point3dFactory;
  case OdFieldVariant::kByteArray:
    return &g_byteArrayFactory;
  default:
    return OdVariant::typeFactory(type);
  }
}

// Relies on the four kinds being numbered without a gap, 10 to 13.
bool isOwnKind(int type) {
  return type >= OdFieldVariant::kObjectId && type <= OdFieldVariant::kByteArray;
}

} // namespace

OdFieldVariant::OdFieldVariant(const OdFieldVariant& source) : OdVariant() {
  copyFrom(source);
}

OdFieldVariant& OdFieldVariant::operator=(const OdFieldVariant& source) {
  if (this != &source)
    copyFrom(source);
  return *this;
}

// The switch has to happen here: once the base destructor runs, virtual calls no longer reach this
// class's setVarType, and a point's block would not be freed.
OdFieldVariant::~OdFieldVariant() {
  setVarType(kVoid, m_type, m_storage);
}

// Looks up the new factory before touching the old value, so an unknown kind throws and leaves the
// variant as it was. Going from an object id (10) to a 2D point (11) destroys the id and then
// boxes a new point; setting a point over a point keeps the block and its old value until the
// setter overwrites it.
void OdFieldVariant::setVarType(int newType, int& type, void* storage) {
  const TypeFactory* newFactory = factoryOf(newType);
  if (!newFactory)
    throw OdError_InvalidVariantType();
  const TypeFactory* oldFactory = factoryOf(type);
  if (oldFactory != newFactory) {
    if (oldFactory)
      oldFactory->destroy(storage);
    newFactory->construct(storage);
  }
  type = newType;
}

// T must be the type that really lies in the storage for that kind: the value itself for ids and
// byte arrays, but a pointer for points. The check covers only the kind, not T.
template <class T>
T& OdFieldVariant::valueAs(int kind) {
  if (m_type != kind)
    throw OdError_InvalidVariantType();
  return *std::launder(reinterpret_cast<T*>(m_storage));
}

template <class T>
const T& OdFieldVariant::valueAs(int kind) const {
  if (m_type != kind)
    throw OdError_InvalidVariantType();
  return *std::launder(reinterpret_cast<const T*>(m_storage));
}

OdFieldVariant& OdFieldVariant::setObjectId(const OdDbObjectId& value) {
  setVarType(kObjectId, m_type, m_storage);
  valueAs<OdDbObjectId>(kObjectId) = value;
  return *this;
}

OdFieldVariant& OdFieldVariant::setPoint2d(const OdGePoint2d& value) {
  setVarType(kPoint2d, m_type, m_storage);
  *valueAs<OdGePoint2d*>(kPoint2d) = value;
  return *this;
}

OdFieldVariant& OdFieldVariant::setPoint3d(const OdGePoint3d& value) {
  setVarType(kPoint3d, m_type, m_storage);
  *valueAs<OdGePoint3d*>(kPoint3d) = value;
  return *this;
}

OdFieldVariant& OdFieldVariant::setByteArray(const OdBinaryData& value) {
  setVarType(kByteArray, m_type, m_storage);
  valueAs<OdBinaryData>(kByteArray) = value;
  return *this;
}

const OdDbObjectId& OdFieldVariant::getObjectId() const {
  return valueAs<OdDbObjectId>(kObjectId);
}

const OdGePoint2d& OdFieldVariant::getPoint2d() const {
  return *valueAs<OdGePoint2d*>(kPoint2d);
}

const OdGePoint3d& OdFieldVariant::getPoint3d() const {
  return *valueAs<OdGePoint3d*>(kPoint3d);
}

const OdBinaryData& OdFieldVariant::getByteArray() const {
  return valueAs<OdBinaryData>(kByteArray);
}

void OdFieldVariant::copyFrom(const OdFieldVariant& source) {
  switch (source.varType()) {
  case kObjectId:
    setObjectId(source.getObjectId());
    return;
  case kPoint2d:
    setPoint2d(source.getPoint2d());
    return;
  case kPoint3d:
    setPoint3d(source.getPoint3d());
    return;
  case kByteArray:
    setByteArray(source.getByteArray());
    return;
  default:
    // Ends an id, point or byte array through its own factory before the base assignment takes
    // over the storage.
    if (isOwnKind(m_type))
      setVarType(kVoid, m_type, m_storage);
    OdVariant::operator=(source);
    return;
  }
}
