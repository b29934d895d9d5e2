#pragma once
// The module "RecomputeDimBlock": attaches the recompute extensions to the dimension classes at
// its start and takes them off at its stop. The extensions hold no state; every rebuild makes its
// own recomputor and record.

#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

// The rebuild shared by every dimension kind; the kinds add only their recomputor. A kind without
// one leaves block and measurement as they are.
class OdDbDimRecomputePEImpl : public OdDbDimensionRecomputePE {
  OD_RX_DECLARE_CLASS(OdDbDimRecomputePEImpl);

public:
  void updateMeasurement(OdDbDimension* dimension) override;
  // An OdError while the layout runs keeps the old block and measurement.
  void recomputeDimBlock(OdDbDimension* dimension,
                         OdDbDimensionObjectContextData* contextData) override;
  void formatMeasurement(OdDbDimension* dimension, OdString& formatted, double measurement,
                         const OdString& dimensionText) override;
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};

class OdDbAlignedDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDbAlignedDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDbRotatedDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDbRotatedDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDb2LineAngularDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDb2LineAngularDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDb3PointAngularDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDb3PointAngularDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDbRadialDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDbRadialDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDbDiametricDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDbDiametricDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDbOrdinateDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDbOrdinateDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDbArcDimRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDbArcDimRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};
class OdDbRadialDimLargeRecomputePEImpl : public OdDbDimRecomputePEImpl {
  OD_RX_DECLARE_CLASS(OdDbRadialDimLargeRecomputePEImpl);

public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override;
};

class OdRecomputeDimBlockModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // OdError 254 while OdDbDimension is not registered (nothing attached). Registers the ten
  // extension classes under their names and holds a reference on the module that registered
  // OdDbDimension while attached. Dimension classes not registered (yet) are left out.
  void initApp() override;
  void uninitApp() override;

  static OdRxModule* createModule(const OdString& moduleName);

private:
  struct Row {
    const OdChar* className;
    OdRxObject* extension;
  };
  void rows(Row (&table)[9]);

  OdStaticRxObject<OdDbAlignedDimRecomputePEImpl> m_aligned;
  OdStaticRxObject<OdDbRotatedDimRecomputePEImpl> m_rotated;
  OdStaticRxObject<OdDb2LineAngularDimRecomputePEImpl> m_twoLineAngular;
  OdStaticRxObject<OdDb3PointAngularDimRecomputePEImpl> m_threePointAngular;
  OdStaticRxObject<OdDbRadialDimRecomputePEImpl> m_radial;
  OdStaticRxObject<OdDbDiametricDimRecomputePEImpl> m_diametric;
  OdStaticRxObject<OdDbOrdinateDimRecomputePEImpl> m_ordinate;
  OdStaticRxObject<OdDbArcDimRecomputePEImpl> m_arc;
  OdStaticRxObject<OdDbRadialDimLargeRecomputePEImpl> m_radialLarge;
  OdRxModule* m_dimensionModule = nullptr;
};
