/*
 * Gives each concrete dimension implementation a fixed type value, answered through one virtual
 * method of a shared abstract base, so code holding only the base can tell the kinds apart.
 */
#pragma once
// Implementations of the dimension entities.

#include "database/entities/OdDbEntityImpl.h"

class OdDbDimensionImpl : public OdDbEntityImpl {
public:
  // The dimension-type value of DXF group 70.
  enum DimensionType : OdUInt8 {
    kRotated = 0,
    kAligned = 1,
    kTwoLineAngular = 2,
    kDiametric = 3,
    kRadial = 4,
    kThreePointAngular = 5,
    kOrdinate = 6,
  };

  // Pure virtual, so a new dimension kind cannot be instantiated until it states its value.
  virtual OdUInt8 dimensionType() const = 0;
};

// The type argument is used inside the class body, so the bare enumerator resolves through the
// base class; OdDbRadialDimensionImpl, for example, answers kRadial, which is 4.
#define OD_DB_DECLARE_DIMENSION_IMPL(ImplClass, type)                                              \
  class ImplClass : public OdDbDimensionImpl {                                                     \
  public:                                                                                          \
    OdUInt8 dimensionType() const override { return type; }                                        \
  };

OD_DB_DECLARE_DIMENSION_IMPL(OdDbOrdinateDimensionImpl, kOrdinate)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRotatedDimensionImpl, kRotated)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbAlignedDimensionImpl, kAligned)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb3PointAngularDimensionImpl, kThreePointAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb2LineAngularDimensionImpl, kTwoLineAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRadialDimensionImpl, kRadial)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbDiametricDimensionImpl, kDiametric)

#undef OD_DB_DECLARE_DIMENSION_IMPL
