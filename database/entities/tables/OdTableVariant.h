#pragma once
// OdTableVariant: the variant of table properties. Beside the kinds of OdVariant it holds a colour
// (kind 10), an object id (11) and format data (12: a data type, a unit type and a format string,
// stored and copied without interpretation).
//
// The id lives in the variant's own storage; the colour and the format data are too wide for it
// and live in a block the storage points at, made and freed by the kind switch. The three kinds'
// handlers are immutable objects shared by every thread.

#include "database/core/OdDbObjectId.h"
#include "runtime/values/OdVariant.h"

class OdCmColor;

class OdTableVariant : public OdVariant {
public:
  enum Type : int {
    kCmColor = 0x0A,
    kObjectId = 0x0B,
    kFormatData = 0x0C,
  };

  // The handlers of kinds 10, 11 and 12.
  static const TypeFactory& cmColor_factory;
  static const TypeFactory& cmObjectId_factory;
  static const TypeFactory& cmFormatData_factory;

  OdTableVariant() noexcept = default;
  // A copy of a plain variant's value (kinds of other derived variants: OdError 68).
  OdTableVariant(const OdVariant& source);
  OdTableVariant(const OdTableVariant& source);
  explicit OdTableVariant(bool value);
  explicit OdTableVariant(OdInt16 value);
  explicit OdTableVariant(double value);
  OdTableVariant& operator=(const OdTableVariant& source);
  OdTableVariant& operator=(const OdVariant& source);
  // Leaves a kind of its own first: the base destructor knows only its own kinds.
  ~OdTableVariant() override;

  OdTableVariant& setCmColor(const OdCmColor& color);
  OdTableVariant& setObjectId(const OdDbObjectId& id);
  OdTableVariant& setFormatData(OdInt32 dataType, OdInt32 unitType, const OdString& format);

  // OdError_InvalidVariantType (68) when the variant holds another kind.
  const OdCmColor& getCmColor() const;
  const OdDbObjectId& getObjectId() const;
  void getDataTypeRecord(OdInt32& dataType, OdInt32& unitType, OdString& format) const;

  // Kinds 10 to 12 of a table variant through the setters above; any other kind as OdVariant
  // copies it, after leaving a kind of this class. A kind of another derived variant: 68.
  void assign(const OdVariant& source);

protected:
  void setVarType(int newType, int& type, void* storage) override;
};
