#pragma once
// The module "GripPoints": attaches the grip-point extensions to the entity classes at its start
// and takes them off again at its stop. The extensions are members of the module object, static
// and stateless, so any thread may use them while the module is loaded.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

class OdGripPointsModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // OdError 254 while OdDbEntity is not registered (nothing is attached). Holds a reference on the
  // module that registered OdDbEntity while the extensions are attached. The classes are found by
  // their registered names; a class not registered is left out, at the start and at the stop.
  void initApp() override;
  void uninitApp() override;

  // The entry of the application's static module table.
  static OdRxModule* createModule(const OdString& moduleName);

private:
  struct Row {
    const OdChar* className;
    OdRxObject* extension;
  };
  // The 25 classes with their extensions in the order they are attached.
  void rows(Row (&table)[25]);

  OdStaticRxObject<OdDbLineGripPointsPE> m_line;
  OdStaticRxObject<OdDbMlineGripPointsPE> m_mline;
  OdStaticRxObject<OdDbMleaderGripPointsPE> m_mleader;
  OdStaticRxObject<OdDbPolygonMeshGripPointsPE> m_polygonMesh;
  OdStaticRxObject<OdDbArcGripPointsPE> m_arc;
  OdStaticRxObject<OdDbPolylineGripPointsPE> m_polyline;
  OdStaticRxObject<OdDbEntityGripPointsPE> m_entity;
  OdStaticRxObject<OdDbRotatedDimGripPointsPE> m_rotatedDim;
  OdStaticRxObject<OdDbAlignedDimGripPointsPE> m_alignedDim;
  OdStaticRxObject<OdDbRadialDimGripPointsPE> m_radialDim;
  OdStaticRxObject<OdDbDiametricDimGripPointsPE> m_diametricDim;
  OdStaticRxObject<OdDb3PointAngularDimGripPointsPE> m_threePointAngularDim;
  OdStaticRxObject<OdDbOrdinateDimGripPointsPE> m_ordinateDim;
  OdStaticRxObject<OdDb2LineAngularDimGripPointsPE> m_twoLineAngularDim;
  OdStaticRxObject<OdDbArcDimGripPointsPE> m_arcDim;
  OdStaticRxObject<OdDbRadialDimLargeGripPointsPE> m_radialDimLarge;
  OdStaticRxObject<OdDbBlockReferenceGripPointsPE> m_blockReference;
  OdStaticRxObject<OdDbPdfUnderlayGripPointsPE> m_pdfUnderlay;
  OdStaticRxObject<OdDbViewportGripPointsPE> m_viewport;
  OdStaticRxObject<OdDb2dPolylineGripPointsPE> m_polyline2d;
  OdStaticRxObject<OdDbRasterImageGripPointsPE> m_rasterImage;
  OdStaticRxObject<OdDbTraceGripPointsPE> m_trace;
  OdStaticRxObject<OdDbSolidGripPointsPE> m_solid;
  OdStaticRxObject<OdDb3dPolylineGripPointsPE> m_polyline3d;
  OdStaticRxObject<OdDbCameraGripPointsPE> m_camera;
  OdRxModule* m_entityModule = nullptr;
};
