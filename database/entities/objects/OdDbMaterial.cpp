#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/text/OdString.h"

namespace {

class OdDbMaterialImpl : public OdDbObjectImpl {
public:
  OdString m_name;
};

OdDbMaterialImpl* materialImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMaterialImpl*>(impl);
}

// A map's DXF groups: blend factor, source, file name, projection, tiling, auto-transform.
struct MapGroups {
  int blend, source, fileName, projection, tiling, autoTransform;
  OdInt16 defaultSource;
};

// Diffuse, specular, reflection, opacity, bump and refraction.
constexpr MapGroups kMapGroups[] = {
    {42, 72, 3, 73, 74, 75, 1},      {46, 77, 4, 78, 79, 170, 1},
    {48, 171, 6, 172, 173, 174, 1},  {141, 175, 7, 176, 177, 178, 1},
    {143, 179, 8, 270, 271, 272, 1}, {146, 273, 9, 274, 275, 276, 0}};

// The fields after the maps exist from the release after 2004.
bool hasExtendedFields(const OdDbFiler* filer) {
  return filer->dwgVersion() > OdDb::kAC1018b;
}

void writeDefaultColor(OdDbDwgFiler* filer) {
  filer->writeUInt8(0); // not the material's own colour: no colour word
  filer->writeDouble(1.0);
}

void writeDefaultMap(OdDbDwgFiler* filer, OdUInt8 source) {
  filer->writeDouble(1.0);
  filer->writeUInt8(1); // projection
  filer->writeUInt8(1); // tiling
  filer->writeUInt8(1); // auto-transform
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column)
      filer->writeDouble(row == column ? 1.0 : 0.0);
  }
  filer->writeUInt8(source);
  if (source == 1)
    filer->writeString(OdString());
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbMaterial, OdDbObject, &OdDbMaterial::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 14, .proxyFlags = 0x481, .dxfName = u"MATERIAL",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80,
                   .className = u"AcDbMaterial")

void OdDbMaterial::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMaterial, OdDbMaterialImpl)

OdString OdDbMaterial::name() const {
  return materialImpl(requireOpenForRead())->m_name;
}

void OdDbMaterial::setName(const OdString& name) {
  requireOpenForWrite();
  materialImpl(m_pImpl)->m_name = name;
}

void OdDbMaterial::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdString materialName = name();
  OdDbMaterialBase::writeDwgFields(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  filer->writeString(materialName);
  filer->writeString(OdString());
  writeDefaultColor(filer); // ambient
  writeDefaultColor(filer); // diffuse
  writeDefaultMap(filer, 1);
  writeDefaultColor(filer); // specular
  writeDefaultMap(filer, 1);
  filer->writeDouble(0.5); // gloss
  writeDefaultMap(filer, 1);
  filer->writeDouble(1.0); // opacity
  writeDefaultMap(filer, 1);
  writeDefaultMap(filer, 1); // bump
  filer->writeDouble(1.0);   // refraction index
  writeDefaultMap(filer, 0);
  if (hasExtendedFields(filer)) {
    for (int i = 0; i < 3; ++i)
      filer->writeDouble(0.0);
    filer->writeInt32(0);
    filer->writeInt32(127);
    filer->writeInt32(0);
  }
}

void OdDbMaterial::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdString materialName = name();
  OdDbMaterialBase::writeDxfFields(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  // Groups at their default value are written only where the filer keeps defaults.
  const bool defaults = filer->includesDefaultValues();
  const bool extended = hasExtendedFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbMaterial"));
  filer->writeString(1, materialName);
  if (defaults) {
    filer->writeString(2, OdString());
    for (const int method : {70, 71}) {
      filer->writeInt16(method, 0);
      filer->writeDouble(method - 30, 1.0);
    }
  }
  for (int channel = 0; channel < 6; ++channel) {
    const MapGroups& map = kMapGroups[channel];
    if (defaults) {
      switch (channel) {
      case 1:
        filer->writeDouble(44, 0.5);
        filer->writeInt16(76, 0);
        filer->writeDouble(45, 1.0);
        break;
      case 3:
        filer->writeDouble(140, 1.0);
        break;
      case 5:
        filer->writeDouble(145, 1.0);
        break;
      default:
        break;
      }
      filer->writeDouble(map.blend, 1.0);
    }
    if (defaults || (channel == 0 && extended))
      filer->writeInt16(map.source, map.defaultSource);
    if (defaults) {
      if (map.defaultSource == 1)
        filer->writeString(map.fileName, OdString());
      filer->writeInt16(map.projection, 1);
      filer->writeInt16(map.tiling, 1);
      filer->writeInt16(map.autoTransform, 1);
    }
  }
  if (extended) {
    if (defaults) {
      filer->writeDouble(148, 0.0);
      filer->writeDouble(149, 0.0);
      filer->writeDouble(468, 0.0);
      filer->writeInt32(93, 0);
    }
    filer->writeInt32(94, 127);
    if (defaults)
      filer->writeInt8(282, 0);
  }
}
