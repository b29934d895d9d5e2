/*
 * Attaches one grip-point extension to each listed entity class at start and detaches them at
 * stop. initApp walks the table filled by rows, while uninitApp walks its own list of names, and
 * both look the classes up in the class dictionary. The attached objects are members of the
 * module, so uninitApp has to run before the module object is destroyed. Between the two calls
 * m_entityModule holds a reference on the module owning the entity class.
 */
#include "modules/grippoints/OdGripPointsModule.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

const OdChar* const OdGripPointsModule::kModuleName = u"GripPoints";

namespace {

// The descriptor registered under the name, or null.
OdRxClass* registeredClass(const OdChar* name) {
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(name)).get()).get();
}

// The order the extensions are taken off again.
constexpr const OdChar* kDetachOrder[] = {
    u"AcDbCamera",
    u"AcDb3dPolyline",
    u"AcDbSolid",
    u"AcDbTrace",
    u"AcDbViewport",
    u"AcDbPdfReference",
    u"AcDbPolyline",
    u"AcDbLine",
    u"AcDbMline",
    u"AcDbArc",
    u"AcDbEntity",
    u"AcDbRotatedDimension",
    u"AcDbAlignedDimension",
    u"AcDbRadialDimension",
    u"AcDbDiametricDimension",
    u"AcDb3PointAngularDimension",
    u"AcDbOrdinateDimension",
    u"AcDb2LineAngularDimension",
    u"AcDbArcDimension",
    u"AcDbRadialDimensionLarge",
    u"AcDbBlockReference",
    u"AcDbMLeader",
    u"AcDbPolygonMesh",
    u"AcDb2dPolyline",
    u"AcDbRasterImage",
};

} // namespace

// A further class needs a member, a row here, a larger array size in the declaration, here and in
// initApp, and an entry in kDetachOrder. Without that last entry, the class would keep a pointer
// to the extension after the stop.
void OdGripPointsModule::rows(Row (&table)[25]) {
  table[0] = {u"AcDbEntity", &m_entity};
  table[1] = {u"AcDbLine", &m_line};
  table[2] = {u"AcDbMline", &m_mline};
  table[3] = {u"AcDbArc", &m_arc};
  table[4] = {u"AcDbPolyline", &m_polyline};
  table[5] = {u"AcDbRotatedDimension", &m_rotatedDim};
  table[6] = {u"AcDbAlignedDimension", &m_alignedDim};
  table[7] = {u"AcDbRadialDimension", &m_radialDim};
  table[8] = {u"AcDbDiametricDimension", &m_diametricDim};
  table[9] = {u"AcDb3PointAngularDimension", &m_threePointAngularDim};
  table[10] = {u"AcDbOrdinateDimension", &m_ordinateDim};
  table[11] = {u"AcDb2LineAngularDimension", &m_twoLineAngularDim};
  table[12] = {u"AcDbArcDimension", &m_arcDim};
  table[13] = {u"AcDbRadialDimensionLarge", &m_radialDimLarge};
  table[14] = {u"AcDbBlockReference", &m_blockReference};
  table[15] = {u"AcDbMLeader", &m_mleader};
  table[16] = {u"AcDbPolygonMesh", &m_polygonMesh};
  table[17] = {u"AcDbPdfReference", &m_pdfUnderlay};
  table[18] = {u"AcDbViewport", &m_viewport};
  table[19] = {u"AcDb2dPolyline", &m_polyline2d};
  table[20] = {u"AcDbRasterImage", &m_rasterImage};
  table[21] = {u"AcDbTrace", &m_trace};
  table[22] = {u"AcDbSolid", &m_solid};
  table[23] = {u"AcDb3dPolyline", &m_polyline3d};
  table[24] = {u"AcDbCamera", &m_camera};
}

void OdGripPointsModule::initApp() {
  OdRxClass* entityClass = OdDbEntity::classDescriptor();
  OdRxClass* extensionClass = OdDbGripPointsPE::classDescriptor();
  // Checked before the reference is taken, so a throw here leaves nothing to undo.
  if (!entityClass || !extensionClass)
    throw OdError(eNotInitializedYet);
  m_entityModule = entityClass->owningModule();
  if (m_entityModule)
    m_entityModule->addReference();
  Row table[25];
  rows(table);
  // What a class held before under the descriptor is released with the returned reference.
  for (const Row& row : table)
    if (OdRxClass* entity = registeredClass(row.className))
      entity->attachExtension(extensionClass, row.extension);
}

void OdGripPointsModule::uninitApp() {
  // Without the extension descriptor there is nothing to detach by, but the module reference below
  // is still given back.
  if (OdRxClass* extensionClass = OdDbGripPointsPE::classDescriptor()) {
    for (const OdChar* name : kDetachOrder)
      if (OdRxClass* entity = registeredClass(name))
        entity->detachExtension(extensionClass);
  }
  // Released only after the loop, since detaching still works on the class descriptors.
  if (m_entityModule)
    m_entityModule->releaseReference();
  // Cleared so that a repeated stop does not release the reference twice.
  m_entityModule = nullptr;
}

OdRxModule* OdGripPointsModule::createModule(const OdString& moduleName) {
  // Creating the module attaches nothing; that waits for initApp.
  return OdRxStaticModule<OdGripPointsModule>::createModule(moduleName);
}
