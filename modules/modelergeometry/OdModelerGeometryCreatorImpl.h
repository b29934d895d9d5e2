#pragma once
// The creators of the module "ModelerGeometry". OdModelerGeometryCreatorImpl reads, merges and
// writes ACIS data but makes no geometry; OdModelerGeometryCreatorABImpl makes
// OdModelerGeometryImpl geometries and keeps the module that registered its class loaded while it
// lives. Every exception inside an operation becomes 144.

#include "database/entities/solids/OdModelerGeometry.h"

class OdModelerGeometryNRImpl;
class OdRxModule;

class OdModelerGeometryCreatorImpl : public OdModelerGeometryCreator {
  OD_RX_DECLARE_CLASS(OdModelerGeometryCreatorImpl);

public:
  // One geometry per body across consecutive data sets; when none can be split out, the whole
  // data set read as one body gives one geometry and 5.
  OdResult readModelers(OdArray<OdModelerGeometryPtr>& modelers, OdStreamBuf* stream,
                        bool standardSave) override;
  // The ACIS data of the 3D solids, bodies and regions, merged, each body in its entity's colour,
  // with the units of the first entity's database.
  OdResult writeEntities(const OdDbEntityPtrArray& entities, OdStreamBuf* stream,
                         AcisFormatWord format, bool standardSave) override;
  // The geometries' bodies merged into one data set.
  OdResult writeModelers(const OdArray<OdModelerGeometryPtr>& modelers, OdStreamBuf* stream,
                         AcisFormatWord format, bool standardSave) override;
  OdResult createRegionsFromCurves(const OdDbEntityPtrArray& curves,
                                   OdArray<OdModelerGeometryPtr>& regions) override;
  // Null: this creator makes no geometry.
  OdModelerGeometryPtr createModeler() override;
};

class OdModelerGeometryCreatorABImpl : public OdModelerGeometryCreatorImpl {
  OD_RX_DECLARE_CLASS(OdModelerGeometryCreatorABImpl);

public:
  OdModelerGeometryCreatorABImpl();
  ~OdModelerGeometryCreatorABImpl() override;
  OdModelerGeometryCreatorABImpl(const OdModelerGeometryCreatorABImpl&) = delete;
  OdModelerGeometryCreatorABImpl& operator=(const OdModelerGeometryCreatorABImpl&) = delete;

  // A new empty OdModelerGeometryImpl; 254 when its class is not registered.
  OdModelerGeometryPtr createModeler() override;

private:
  OdRxModule* m_pModule = nullptr;
};
