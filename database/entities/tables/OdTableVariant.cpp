/*
 * Adds three kinds of value to the variant and switches between them and the inherited kinds. Each
 * kind has a factory that builds and ends its value in the raw storage; setVarType runs them, so
 * the setters here call it first and then assign to the value in place. The getters check the kind
 * before touching the storage. Copies go through assign, which sends the added kinds to the
 * setters and leaves the rest to the base class.
 */
#include "database/entities/tables/OdTableVariant.h"

#include "database/core/values/OdCmColor.h"
#include "runtime/objects/OdError.h"

#include <new>

namespace {

struct FormatData {
  OdInt32 dataType = 0;
  OdInt32 unitType = 0;
  OdString format;
};

class ObjectIdFactory final : public OdVariant::TypeFactory {
public:
  static_assert(sizeof(OdDbObjectId) <= 8 && alignof(OdDbObjectId) <= 8,
                "the id fits the variant's storage");
  constexpr ObjectIdFactory() = default;
  void construct(void* storage) const override { ::new (storage) OdDbObjectId(); }
  void destroy(void* storage) const override {
    std::launder(static_cast<OdDbObjectId*>(storage))->~OdDbObjectId();
  }
};

// The storage holds a pointer to a value of its own block.
template <class T>
class BoxedFactory final : public OdVariant::TypeFactory {
public:
  constexpr BoxedFactory() = default;
  // The storage receives just the pointer, so it has to be read as a T* and followed, not read as
  // a T.
  void construct(void* storage) const override { ::new (storage) T*(new T()); }
  void destroy(void* storage) const override {
    T** box = std::launder(static_cast<T**>(storage));
    delete *box;
    *box = nullptr;
  }
};

// constinit has these ready before any dynamic initialisation, so a variant built by a static
// object in another source file already finds them.
constinit const BoxedFactory<OdCmColor> g_colorFactory;
constinit const ObjectIdFactory g_objectIdFactory;
constinit const BoxedFactory<FormatData> g_formatDataFactory;

// Null means that neither this class nor the base knows the kind.
const OdVariant::TypeFactory* factoryOf(int type) {
  switch (type) {
  case OdTableVariant::kCmColor:
    return &g_colorFactory;
  case OdTableVariant::kObjectId:
    return &g_objectIdFactory;
  case OdTableVariant::kFormatData:
    return &g_formatDataFactory;
  default:
    return OdVariant::typeFactory(type);
  }
}

// Relies on the three kinds having consecutive numbers.
bool isOwnKind(int type) {
  return type >= OdTableVariant::kCmColor && type <= OdTableVariant::kFormatData;
}

// T is what lies in the storage itself: OdDbObjectId for an id, but a pointer such as OdCmColor*
// for the boxed kinds.
template <class T>
T& stored(unsigned char* storage) {
  return *std::launder(reinterpret_cast<T*>(storage));
}

template <class T>
const T& stored(const unsigned char* storage) {
  return *std::launder(reinterpret_cast<const T*>(storage));
}

} // namespace

const OdVariant::TypeFactory& OdTableVariant::cmColor_factory = g_colorFactory;
const OdVariant::TypeFactory& OdTableVariant::cmObjectId_factory = g_objectIdFactory;
const OdVariant::TypeFactory& OdTableVariant::cmFormatData_factory = g_formatDataFactory;

OdTableVariant::OdTableVariant(const OdVariant& source) : OdVariant() {
  assign(source);
}

OdTableVariant::OdTableVariant(const OdTableVariant& source) : OdVariant() {
  assign(source);
}

OdTableVariant::OdTableVariant(bool value) : OdVariant() {
  setBool(value);
}

OdTableVariant::OdTableVariant(OdInt16 value) : OdVariant() {
  setInt16(value);
}

OdTableVariant::OdTableVariant(double value) : OdVariant() {
  setDouble(value);
}

OdTableVariant& OdTableVariant::operator=(const OdTableVariant& source) {
  if (this != &source)
    assign(source);
  return *this;
}

OdTableVariant& OdTableVariant::operator=(const OdVariant& source) {
  if (this != &source)
    assign(source);
  return *this;
}

OdTableVariant::~OdTableVariant() {
  // In a destructor body this still reaches the class's own override, which can free a colour or
  // format block.
  setVarType(kVoid, m_type, m_storage);
}

void OdTableVariant::setVarType(int newType, int& type, void* storage) {
  // The new kind is checked before anything is destroyed, so an unknown one throws with the old
  // value intact.
  const TypeFactory* newFactory = factoryOf(newType);
  if (!newFactory)
    throw OdError_InvalidVariantType();
  const TypeFactory* oldFactory = factoryOf(type);
  // Equal factories mean the same stored type, so the value is kept: a second colour reuses the
  // first one's block. Going from a colour to an id frees the block, then builds the id.
  if (oldFactory != newFactory) {
    if (oldFactory)
      oldFactory->destroy(storage);
    newFactory->construct(storage);
  }
  type = newType;
}

OdTableVariant& OdTableVariant::setCmColor(const OdCmColor& color) {
  setVarType(kCmColor, m_type, m_storage);
  *stored<OdCmColor*>(m_storage) = color;
  return *this;
}

OdTableVariant& OdTableVariant::setObjectId(const OdDbObjectId& id) {
  setVarType(kObjectId, m_type, m_storage);
  stored<OdDbObjectId>(m_storage) = id;
  return *this;
}

OdTableVariant& OdTableVariant::setFormatData(OdInt32 dataType, OdInt32 unitType,
                                              const OdString& format) {
  setVarType(kFormatData, m_type, m_storage);
  FormatData& data = *stored<FormatData*>(m_storage);
  data.dataType = dataType;
  data.unitType = unitType;
  data.format = format;
  return *this;
}

// The reference points into this variant's block and dies with the next change of kind.
const OdCmColor& OdTableVariant::getCmColor() const {
  if (m_type != kCmColor)
    throw OdError_InvalidVariantType();
  return *stored<OdCmColor*>(m_storage);
}

const OdDbObjectId& OdTableVariant::getObjectId() const {
  if (m_type != kObjectId)
    throw OdError_InvalidVariantType();
  return stored<OdDbObjectId>(m_storage);
}

void OdTableVariant::getDataTypeRecord(OdInt32& dataType, OdInt32& unitType,
                                       OdString& format) const {
  if (m_type != kFormatData)
    throw OdError_InvalidVariantType();
  const FormatData& data = *stored<FormatData*>(m_storage);
  dataType = data.dataType;
  unitType = data.unitType;
  format = data.format;
}

void OdTableVariant::assign(const OdVariant& source) {
  // The number alone is not enough, as another class derived from OdVariant could give 10 to 12 a
  // different meaning.
  const auto* table = dynamic_cast<const OdTableVariant*>(&source);
  if (table && isOwnKind(table->varType())) {
    switch (table->varType()) {
    case kCmColor:
      setCmColor(table->getCmColor());
      return;
    case kObjectId:
      setObjectId(table->getObjectId());
      return;
    default: {
      OdInt32 dataType = 0;
      OdInt32 unitType = 0;
      OdString format;
      table->getDataTypeRecord(dataType, unitType, format);
      setFormatData(dataType, unitType, format);
      return;
    }
    }
  }
  // A kind this class and the base do not know belongs to another derived variant.
  if (!OdVariant::typeFactory(source.varType()))
    throw OdError_InvalidVariantType();
  // The block must be freed by this class's factory before the base copies. Going from a colour to
  // a double frees the colour and builds a double, which the base then assigns.
  if (isOwnKind(m_type))
    setVarType(source.varType(), m_type, m_storage);
  // The qualified name matters: this class's own operator= would call assign again without end.
  OdVariant::operator=(source);
}
