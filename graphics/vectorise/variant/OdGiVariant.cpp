/*
 * Holds one value whose type can change: a boolean, integer, double or string lies directly in
 * m_value, a colour or table in a container object that m_value refers to. m_type tells which is
 * current; setters store the value before the type, and getters throw on a mismatch instead of
 * converting. Copies are deep: a table is copied item by item through setItem, createCopy and
 * operator=, so two variants do not end up sharing a container.
 */
#include "graphics/vectorise/variant/OdGiVariant.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

#include <utility>

OD_RX_DEFINE_SLOT_CLASS(OdGiVariant, OdRxObject, odrxGiVariantClass)

namespace {

// Payload for a variant without a value; storing it also drops the reference to a former colour or
// table container.
OdVariant falseValue() {
  OdVariant value;
  value.setBool(false);
  return value;
}

} // namespace

// Goes through operator=, so construction and assignment follow the same deep-copy rule.
OdGiVariant::OdGiVariant(const OdGiVariant& source) : OdRxObject() {
  *this = source;
}

OdGiVariant::~OdGiVariant() = default;

OdGiVariant& OdGiVariant::operator=(const OdGiVariant& source) {
  if (this == &source)
    return *this;
  switch (source.m_type) {
  case kBoolean:
  case kInt:
  case kDouble:
  case kString:
    m_value = source.m_value;
    m_type = source.m_type;
    break;
  // set makes a new container. Copying m_value would leave both variants with one container, and a
  // write through asColor() of either would show in both.
  case kColor:
    set(source.asColor());
    break;
  case kTable: {
    // Built aside, so that a failed allocation leaves this variant as it was.
    OdGiVariant rebuilt;
    const OdGiVariantTableItemArray& items = source.tableContainer().m_items;
    for (const OdGiVariantTableItem& item : items)
      rebuilt.setItem(item.m_name, *item.m_variant);
    // rebuilt turns into a table with its first item. An empty source table therefore leaves it
    // with the type of a new variant, which this variant takes over together with the false
    // payload.
    if (rebuilt.m_type == kTable)
      m_value = rebuilt.m_value;
    else
      m_value = falseValue();
    m_type = rebuilt.m_type;
    break;
  }
  default:
    m_value = falseValue();
    m_type = kUndefined;
    break;
  }
  return *this;
}

// Creates the object through the class descriptor, so the class must be registered, or
// eNotInitializedYet is thrown. createCopy makes the same copy without a descriptor.
OdGiVariantPtr OdGiVariant::clone(const OdGiVariant& source) {
  OdRxClass* descriptor = odrxGiVariantClass.descriptor();
  const OdRxObjectPtr made = descriptor ? descriptor->createInstance() : OdRxObjectPtr();
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  const OdGiVariantPtr copy = OdGiVariant::castChecked(made.get());
  *copy = source;
  return copy;
}

OdGiVariantPtr OdGiVariant::createCopy(const OdGiVariant& source) {
  const OdGiVariantPtr copy = OdRxObjectImpl<OdGiVariant>::createObject();
  *copy = source;
  return copy;
}

OdRxObjectPtr OdGiVariant::pseudoConstructor() {
  return OdRxObjectImpl<OdGiVariant>::createObject();
}

void OdGiVariant::set(bool value) {
  m_value.setBool(value);
  m_type = kBoolean;
}

void OdGiVariant::set(OdInt32 value) {
  m_value.setInt32(value);
  m_type = kInt;
}

void OdGiVariant::set(double value) {
  m_value.setDouble(value);
  m_type = kDouble;
}

void OdGiVariant::set(const OdString& value) {
  m_value.setString(value);
  m_type = kString;
}

// Each call replaces the container, so a reference obtained earlier from asColor() must not be
// used afterwards.
void OdGiVariant::set(const OdCmPackedColor& value) {
  const auto container = OdRxObjectImpl<OdGiVariantColorContainer>::createObject();
  container->m_color = value;
  m_value.setRxObjectPtr(OdRxObjectPtr(container));
  m_type = kColor;
}

// There is no conversion: a variant holding the integer 1 throws here.
bool OdGiVariant::asBoolean() const {
  if (m_type != kBoolean)
    throw OdError_InvalidVariantType();
  return m_value.getBool();
}

OdInt32 OdGiVariant::asInt() const {
  if (m_type != kInt)
    throw OdError_InvalidVariantType();
  return m_value.getInt32Value();
}

double OdGiVariant::asDouble() const {
  if (m_type != kDouble)
    throw OdError_InvalidVariantType();
  return m_value.getDouble();
}

const OdString& OdGiVariant::asString() const {
  if (m_type != kString)
    throw OdError_InvalidVariantType();
  return m_value.getString();
}

const OdCmPackedColor& OdGiVariant::asColor() const {
  return colorContainer().m_color;
}

// Gives the stored colour itself, so writing to the result changes this variant.
OdCmPackedColor& OdGiVariant::asColor() {
  return const_cast<OdGiVariantColorContainer&>(colorContainer()).m_color;
}

OdInt32 OdGiVariant::itemCount() const {
  return static_cast<OdInt32>(tableContainer().m_items.length());
}

// Searches in order and returns the table's own item, not a copy, so changes made through the
// pointer show in the table. An unknown name gives null, but a variant that is not a table throws.
OdGiVariantPtr OdGiVariant::item(const OdString& name) const {
  for (const OdGiVariantTableItem& entry : tableContainer().m_items)
    if (entry.m_name == name)
      return entry.m_variant;
  return OdGiVariantPtr();
}

OdGiVariantPtr OdGiVariant::itemAt(OdInt32 index, OdString& name) const {
  const OdGiVariantTableItemArray& items = tableContainer().m_items;
  // Valid indices run from 0 to itemCount() - 1, in the order the names were first set; outside
  // them name is left untouched.
  if (index < 0 || static_cast<OdUInt32>(index) >= items.length())
    return OdGiVariantPtr();
  const OdGiVariantTableItem& entry = items[static_cast<OdUInt32>(index)];
  name = entry.m_name;
  return entry.m_variant;
}

void OdGiVariant::setItem(const OdString& name, const OdGiVariant& value) {
  if (&value == this && m_type != kTable) {
    // Turning this into a table would empty the value first.
    const OdGiVariant copy(value);
    // The recursion goes one level deep, because copy is a different object from this.
    setItem(name, copy);
    return;
  }
  // Any other value held so far is lost when the variant becomes a table.
  if (m_type != kTable) {
    const auto table = OdRxObjectImpl<OdGiVariantTableContainer>::createObject();
    m_value.setRxObjectPtr(OdRxObjectPtr(table));
    m_type = kTable;
  }
  OdGiVariantTableContainer& table = tableContainer();
  for (OdGiVariantTableItem& entry : table.m_items) {
    // Assigning into the existing item keeps names unique, and pointers handed out earlier by
    // item() see the new value.
    if (entry.m_name == name) {
      *entry.m_variant = value;
      return;
    }
  }
  // The copy is complete before the append, so a table added to itself receives its items as they
  // were before.
  table.m_items.append(OdGiVariantTableItem{name, createCopy(value)});
}

bool OdGiVariant::isEqualTo(const OdGiVariant& a, const OdGiVariant& b) {
  // Types are compared first, so the integer 1 and the double 1.0 are unequal.
  if (a.m_type != b.m_type)
    return false;
  switch (a.m_type) {
  case kBoolean:
    return a.asBoolean() == b.asBoolean();
  case kInt:
    return a.asInt() == b.asInt();
  case kDouble:
    return a.asDouble() == b.asDouble();
  case kColor:
    return a.asColor() == b.asColor();
  case kString:
    return a.asString() == b.asString();
  case kTable: {
    // Items are matched by name, so their order does not matter. With equal counts and unique
    // names one direction is enough: {a, b} against {a, c} fails at b.
    const OdGiVariantTableItemArray& items = a.tableContainer().m_items;
    if (items.length() != b.tableContainer().m_items.length())
      return false;
    for (const OdGiVariantTableItem& entry : items) {
      const OdGiVariantPtr other = b.item(entry.m_name);
      if (other.isNull() || !isEqualTo(*entry.m_variant, *other))
        return false;
    }
    return true;
  }
  default:
    return true;
  }
}

// A null source and one of another class give different error codes, and both throw before this
// variant is changed.
void OdGiVariant::copyFromObject(const OdRxObject* source) {
  if (!source)
    throw OdError(eNullObjectPointer);
  const OdGiVariantPtr other = OdGiVariant::cast(source);
  if (other.isNull())
    throw OdError(eWrongObjectType);
  *this = *other;
}

const OdGiVariantColorContainer& OdGiVariant::colorContainer() const {
  if (m_type != kColor)
    throw OdError_InvalidVariantType();
  // The cast relies on set storing a colour container before it marks the type as kColor.
  return *static_cast<const OdGiVariantColorContainer*>(m_value.getRxObjectPtr().get());
}

const OdGiVariantTableContainer& OdGiVariant::tableContainer() const {
  if (m_type != kTable)
    throw OdError_InvalidVariantType();
  return *static_cast<const OdGiVariantTableContainer*>(m_value.getRxObjectPtr().get());
}

OdGiVariantTableContainer& OdGiVariant::tableContainer() {
  // as_const selects the const overload; without it this function would call itself endlessly.
  // Dropping const again is allowed, as this object is not const here.
  return const_cast<OdGiVariantTableContainer&>(std::as_const(*this).tableContainer());
}
