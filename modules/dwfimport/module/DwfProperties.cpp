/*
 * Exposes the fields of DwfProperties by name. A descriptor class for each property ties the name
 * to a getter and a setter, and fillPropertyMap collects the descriptors in one map that the
 * objects of the class share. The map holds no values: a descriptor is passed the object to read
 * or write, and the values stay in that object's fields. A new property needs a field, its
 * accessors, a descriptor and a line in fillPropertyMap.
 */
#include "modules/dwfimport/module/DwfProperties.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "runtime/objects/OdRxPropDesc.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

namespace TD_DWF_IMPORT {

namespace {

// The first argument names the class, so DwfPath yields the _DwfPath_PropDesc used in
// fillPropertyMap; the third is the value type and has to suit the accessors after it.
OD_DEVICE_PROP_DESC(DwfPath, DwfProperties, String, dwfPath, setDwfPath);
OD_DEVICE_PROP_DESC(Password, DwfProperties, String, password, setPassword);
OD_DEVICE_PROP_DESC(PaperWidth, DwfProperties, Double, paperWidth, setPaperWidth);
OD_DEVICE_PROP_DESC(PaperHeight, DwfProperties, Double, paperHeight, setPaperHeight);
OD_DEVICE_PROP_DESC(Background, DwfProperties, Int32, background, setBackground);
OD_DEVICE_PROP_DESC(PreserveColorIndices, DwfProperties, Bool, preserveColorIndices,
                    setPreserveColorIndices);
OD_DEVICE_PROP_DESC(LayoutNumber, DwfProperties, Int32, layoutNumber, setLayoutNumber);
OD_DEVICE_PROP_DESC(ImportW3d, DwfProperties, Bool, importW3d, setImportW3d);
OD_DEVICE_PROP_DESC(UseStableImageNames, DwfProperties, Bool, useStableImageNames,
                    setUseStableImageNames);
OD_DEVICE_PROP_DESC(ProcessGradients, DwfProperties, Bool, processGradients, setProcessGradients);

// An object-valued property: the object itself crosses, a null value clears the field.
template <class Class, Class* (DwfProperties::*Getter)() const,
          void (DwfProperties::*Setter)(Class*)>
class ObjectPropDesc : public OdRxPropDesc {
public:
  // The cast is unchecked, so these descriptors may be used on DwfProperties objects only.
  OdRxObjectPtr get(const OdRxDispatchDictionary* object) const override {
    return OdRxObjectPtr((static_cast<const DwfProperties*>(object)->*Getter)());
  }
  void put(OdRxDispatchDictionary* object, OdRxObject* value) const override {
    const OdSmartPtr<Class> typed = OdRxPropValues::readObject<Class>(value);
    (static_cast<DwfProperties*>(object)->*Setter)(typed.get());
  }
  bool acceptsNull() const override { return true; }
};

class _Database_PropDesc
    : public ObjectPropDesc<OdDbDatabase, &DwfProperties::database, &DwfProperties::setDatabase> {
public:
  OdString name() const override {
    static const OdString text(u"Database");
    return text;
  }
};

class _Stream_PropDesc
    : public ObjectPropDesc<OdStreamBuf, &DwfProperties::stream, &DwfProperties::setStream> {
public:
  OdString name() const override {
    static const OdString text(u"Stream");
    return text;
  }
};

} // namespace

// The constructor, the destructor and the two pointer setters are defined here because the header
// only forward-declares the classes their smart pointers hold.
DwfProperties::DwfProperties() = default;

DwfProperties::~DwfProperties() {
  // Releasing by hand fixes the order, stream before database, whatever order the fields are
  // declared in.
  m_stream.release();
  m_database.release();
}

void DwfProperties::setDatabase(OdDbDatabase* value) {
  m_database = value;
}

void DwfProperties::setStream(OdStreamBuf* value) {
  m_stream = value;
}

OdRxDictionaryPtr DwfProperties::propertyMap() const {
  // This static has to serve this class alone, since later calls reuse the map that the first one
  // filled.
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

void DwfProperties::fillPropertyMap(OdRxDictionary* map) const {
  // The base class's properties go in first; the order of the lines after it is the order in which
  // the properties are listed.
  OdRxDispatchImpl<OdRxDictionary>::fillPropertyMap(map);
  odrxAddProperty<_DwfPath_PropDesc>(map);
  odrxAddProperty<_Password_PropDesc>(map);
  odrxAddProperty<_PaperWidth_PropDesc>(map);
  odrxAddProperty<_PaperHeight_PropDesc>(map);
  odrxAddProperty<_Database_PropDesc>(map);
  odrxAddProperty<_Background_PropDesc>(map);
  odrxAddProperty<_PreserveColorIndices_PropDesc>(map);
  odrxAddProperty<_LayoutNumber_PropDesc>(map);
  odrxAddProperty<_ImportW3d_PropDesc>(map);
  odrxAddProperty<_Stream_PropDesc>(map);
  odrxAddProperty<_UseStableImageNames_PropDesc>(map);
  odrxAddProperty<_ProcessGradients_PropDesc>(map);
}

} // namespace TD_DWF_IMPORT
