#pragma once
// The typed value of visual-style properties and generic texture definitions: a boolean, a
// 32-bit integer, a double, a packed colour, a string, or a table of named variants (so a
// definition can nest). Copies are deep: two variants never share a colour or a table.

#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdVariant.h"

class OdGiVariant;
using OdGiVariantPtr = OdSmartPtr<OdGiVariant>;

// The colour a colour variant holds; method 0xC2, black when new.
class OdGiVariantColorContainer : public OdRxObject {
public:
  OdCmPackedColor m_color{0xC2000000u};
};

// One named entry of a table variant.
struct OdGiVariantTableItem {
  OdString m_name;
  OdGiVariantPtr m_variant;
};
using OdGiVariantTableItemArray =
    OdArray<OdGiVariantTableItem, OdObjectsAllocator<OdGiVariantTableItem>>;

// The entries of a table variant in the order they were added.
class OdGiVariantTableContainer : public OdRxObject {
public:
  OdGiVariantTableItemArray m_items;
};

class OdGiVariant : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiVariant);

public:
  enum VariantType : OdInt32 {
    kUndefined = 0,
    kBoolean = 1,
    kInt = 2,
    kDouble = 3,
    kColor = 4,
    kString = 5,
    kTable = 6
  };

  OdGiVariant() = default;
  // A variant is also a plain value (a member, a temporary) whose counting does nothing;
  // counted instances come from the class or OdRxObjectImpl<OdGiVariant>, which count.
  void addReference() override {}
  void releaseReference() override {}
  // Deep copies.
  OdGiVariant(const OdGiVariant& source);
  // A source of kind 0 gives kind 0; a colour gets a container of its own; a table is rebuilt
  // item by item with setItem, so an empty table gives kind 0. When an allocation fails the
  // target is left as it was.
  OdGiVariant& operator=(const OdGiVariant& source);
  ~OdGiVariant() override;

  // A new variant through the class ("OdGiVariant"), assigned from `source`; OdError 254 when
  // the class creates nothing.
  static OdGiVariantPtr clone(const OdGiVariant& source);
  // A new counted copy of `source` made without the class.
  static OdGiVariantPtr createCopy(const OdGiVariant& source);

  VariantType type() const { return m_type; }

  // Each replaces the kind and the value.
  void set(bool value);
  void set(OdInt32 value);
  void set(double value);
  void set(const OdString& value);
  // Without it a text literal would pick the boolean form.
  void set(const OdChar* value) { set(OdString(value)); }
  // A new colour container holding the colour.
  void set(const OdCmPackedColor& value);

  // The value of the matching kind; OdError_InvalidVariantType for another kind.
  bool asBoolean() const;
  OdInt32 asInt() const;
  double asDouble() const;
  const OdString& asString() const;
  // The colour in the variant's container, writable in place.
  const OdCmPackedColor& asColor() const;
  OdCmPackedColor& asColor();

  // Tables (kind 6); OdError_InvalidVariantType for another kind.
  OdInt32 itemCount() const;
  // The held variant of the first item of that name (compared by UTF-16 unit, letter case
  // counts); null when there is none.
  OdGiVariantPtr item(const OdString& name) const;
  // Null when the index is not below the count; else the item's name and its held variant.
  OdGiVariantPtr itemAt(OdInt32 index, OdString& name) const;
  // Makes this a table first when it is not one (its value released); then assigns `value` to
  // the item of that name, or appends a new item holding a copy of it.
  void setItem(const OdString& name, const OdGiVariant& value);

  // Same kind and value: doubles exactly (NaN differs from itself), colours by word, strings by
  // UTF-16 unit; tables of the same size whose items find an equal item of the same name in the
  // other, whatever the order.
  static bool isEqualTo(const OdGiVariant& a, const OdGiVariant& b);

  // OdError 20 for null, 39 for an object of another class; else operator=.
  void copyFromObject(const OdRxObject* source) override;

  static OdRxObjectPtr pseudoConstructor();

private:
  const OdGiVariantColorContainer& colorContainer() const;
  const OdGiVariantTableContainer& tableContainer() const;
  OdGiVariantTableContainer& tableContainer();

  VariantType m_type = kUndefined;
  OdVariant m_value;
};
