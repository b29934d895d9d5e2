#pragma once
// OdRxPropDesc: reads and writes one named field of an object that exposes its settings through
// OdRxDispatchImpl<OdRxDictionary>. One descriptor class per property; a descriptor holds nothing
// but its count and reaches its object by converting the dictionary back to the declaring class.

#include "runtime/objects/OdRxDispatchImpl.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

class OdRxPropDesc : public OdRxObject {
public:
  // The property's name.
  virtual OdString name() const = 0;
  // A new value read from the field (an OdRxVariant, or the object itself for object properties).
  virtual OdRxObjectPtr get(const OdRxDispatchDictionary* object) const = 0;
  // Converts and stores the value; throws, leaving the field as it was, for a value of the wrong
  // kind (OdError_NotThatKindOfClass) or type (OdError_InvalidVariantType).
  virtual void put(OdRxDispatchDictionary* object, OdRxObject* value) const = 0;
  // Whether a null value reaches put (object properties, where it clears the field); otherwise
  // the dictionary refuses it.
  virtual bool acceptsNull() const { return false; }
};

using OdRxPropDescPtr = OdSmartPtr<OdRxPropDesc>;

// Helpers of descriptors: values in and out.
namespace OdRxPropValues {
OdRxObjectPtr makeBool(bool value);
OdRxObjectPtr makeInt32(OdInt32 value);
OdRxObjectPtr makeDouble(double value);
OdRxObjectPtr makeString(const OdString& value);
// The variant's boolean (OdVariant::getBool) / 32-bit integer (OdVariant::getInt32Value) /
// double / string; the value must be an OdRxVariant (OdError_NotThatKindOfClass) of that type
// (OdError_InvalidVariantType).
bool readBool(OdRxObject* value);
OdInt32 readInt32(OdRxObject* value);
double readDouble(OdRxObject* value);
OdString readString(OdRxObject* value);
// An object value: null stays null; anything else must be a Class (OdError_NotThatKindOfClass).
template <class Class>
OdSmartPtr<Class> readObject(OdRxObject* value) {
  return value ? Class::castChecked(value) : OdSmartPtr<Class>();
}
} // namespace OdRxPropValues

// Defines, in a source, the descriptor class _<Name>_PropDesc of a boolean (Kind Bool), 32-bit
// integer (Int32), double (Double) or string (String) property of Owner, read with Owner's const
// Getter and written with its Setter.
#define OD_DEVICE_PROP_DESC(Name, Owner, Kind, Getter, Setter)                                     \
  class _##Name##_PropDesc : public OdRxPropDesc {                                                 \
  public:                                                                                          \
    OdString name() const override {                                                               \
      static const OdString text(u"" #Name);                                                       \
      return text;                                                                                 \
    }                                                                                              \
    OdRxObjectPtr get(const OdRxDispatchDictionary* object) const override {                       \
      return OdRxPropValues::make##Kind(static_cast<const Owner*>(object)->Getter());              \
    }                                                                                              \
    void put(OdRxDispatchDictionary* object, OdRxObject* value) const override {                   \
      static_cast<Owner*>(object)->Setter(OdRxPropValues::read##Kind(value));                      \
    }                                                                                              \
  }

// Adds a new descriptor of class Descriptor to a property map under its name (the map owns it).
template <class Descriptor>
void odrxAddProperty(OdRxDictionary* map) {
  const OdRxPropDescPtr descriptor(new OdRxObjectImpl<Descriptor>(), kOdRxObjAttach);
  map->putByKey(descriptor->name(), descriptor.get());
}
