#pragma once
// OdFieldVariant: the variant under typed values and fields. Beside the kinds of OdVariant it holds
// an object id (kind 10), a 2D point (11), a 3D point (12) and a shared byte array (13).
//
// Ids and byte arrays live in the variant's own storage; points are too wide for it and live in a
// block the storage points at, made and freed by the kind switch.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdBinaryData.h"
#include "runtime/values/OdVariant.h"

class OdGePoint2d;
class OdGePoint3d;

class OdFieldVariant : public OdVariant {
public:
  enum Type : int {
    kObjectId = 0x0A,
    kPoint2d = 0x0B,
    kPoint3d = 0x0C,
    kByteArray = 0x0D,
  };

  OdFieldVariant() noexcept = default;
  OdFieldVariant(const OdFieldVariant& source);
  OdFieldVariant& operator=(const OdFieldVariant& source);
  // Leaves a kind of its own first: the base destructor knows only its own kinds.
  ~OdFieldVariant() override;

  OdFieldVariant& setObjectId(const OdDbObjectId& value);
  OdFieldVariant& setPoint2d(const OdGePoint2d& value);
  OdFieldVariant& setPoint3d(const OdGePoint3d& value);
  // Shares the array's buffer.
  OdFieldVariant& setByteArray(const OdBinaryData& value);

  // OdError_InvalidVariantType (68) when the variant holds another kind.
  const OdDbObjectId& getObjectId() const;
  const OdGePoint2d& getPoint2d() const;
  const OdGePoint3d& getPoint3d() const;
  const OdBinaryData& getByteArray() const;

  // Kinds 10 to 13 through the setters above (the byte array shared); any other kind as OdVariant
  // copies it, after leaving a kind of this class.
  void copyFrom(const OdFieldVariant& source);

protected:
  void setVarType(int newType, int& type, void* storage) override;

private:
  template <class T>
  T& valueAs(int kind);
  template <class T>
  const T& valueAs(int kind) const;
};
