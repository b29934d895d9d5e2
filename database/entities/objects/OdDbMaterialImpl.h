#pragma once
// OdDbMaterialImpl: the data of a material with its live and filed maps, and the file forms
// that its DWG, DXF and round-trip code share.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdCmColor.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/text/OdString.h"

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdGiVariant;
class OdResBuf;
class OdResBufChain;

class OdDbMaterialImpl : public OdDbObjectImpl {
public:
  static constexpr int kChannelCount = 6;
  enum Channel { kDiffuse = 0, kSpecular, kReflection, kOpacity, kBump, kRefraction };

  OdDbMaterialImpl();

  // "DIFFUSE" ... "REFRACTION"; null for another index.
  static const OdChar* channelName(int channel);
  // 72, 77, 171, 175, 179, 273; 0 for another index.
  static int channelSourceGroupCode(int channel);

  // Every live map from its filed map.
  void takeFiledMaps();

  // Before a save: channel xrecords (containers, tilings, advanced values) and, for 2000 and
  // 2004 with SAVEROUNDTRIP, the round-trip xrecord; the filed maps reduced to what the record
  // holds. After a load: the xrecords read back and removed, the live maps brought up to date.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // The steps of the conversions.
  // A DXF file of 2000 or older keeps the colours of a generic definition as indices (its
  // xrecords hold no true colours).
  void saveContainerXrecord(OdDbObject* object, int channel, OdDb::DwgVersion version,
                            OdDb::SaveType format = OdDb::kDwg);
  void saveTilingXrecord(OdDbObject* object, int channel);
  void saveAdvancedXrecord(OdDbObject* object);
  void loadContainerXrecord(OdDbObject* object, int channel);
  void loadTilingXrecord(OdDbObject* object, int channel);
  void loadAdvancedXrecord(OdDbObject* object);
  // The wood or marble texture as result buffers from 277 on (nothing for another texture).
  static void proceduralToResBuf(const OdRxObject* texture, OdResBufChain& chain);
  // From the buffer after `item` while the codes belong to a procedural texture; returns the
  // last buffer taken (`item` when none) and the texture made (null when none).
  static OdSmartPtr<OdResBuf> proceduralFromResBuf(const OdSmartPtr<OdResBuf>& item,
                                                   OdRxObjectPtr& texture);
  // The container form of a wood or marble texture after 300 "Container".
  static void dxfOutContainerProcedural(OdDbDxfFiler* filer, const OdRxObject* texture,
                                        int channel);
  // The texture of a container after its 300 "Container".
  static OdRxObjectPtr dxfInContainerProcedural(OdDbDxfFiler* filer);

  // The DWG forms of a colour value, a map, a procedural texture and a value tree.
  static void dwgOutColor(OdDbDwgFiler* filer, const OdGiMaterialColorValue& color);
  static void dwgInColor(OdDbDwgFiler* filer, OdGiMaterialColorValue& color);
  static void dwgOutMap(OdDbDwgFiler* filer, const OdGiMaterialMapValue& map);
  static void dwgInMap(OdDbDwgFiler* filer, OdGiMaterialMapValue& map);
  static void dwgOutVariant(OdDbDwgFiler* filer, const OdGiVariant& value);
  static void dwgInVariant(OdDbDwgFiler* filer, OdGiVariant& value);
  // The DXF form of a value tree (its own groups until the data ends).
  static void dxfOutVariant(OdDbDxfFiler* filer, const OdGiVariant& value);
  static void dxfInVariant(OdDbDxfFiler* filer, OdGiVariant& value);
  // The DXF form of a map's procedural texture (channel: its index for other filers).
  static void dxfOutProcedural(OdDbDxfFiler* filer, const OdRxObject* texture, int channel);
  static void dxfInProcedural(OdDbDxfFiler* filer, OdGiMaterialMapValue& map);

  OdString m_name;
  OdString m_description;
  OdGiMaterialColorValue m_ambient;
  OdGiMaterialColorValue m_diffuseColor;
  OdGiMaterialColorValue m_specularColor;
  double m_glossFactor = 0.5;
  double m_opacityFactor = 1.0;
  double m_refractionIndex = 1.0;
  double m_extendedRealA = 0.0;
  double m_extendedRealB = 0.0;
  double m_extendedRealC = 0.0;
  OdInt32 m_extendedIntC = 0;
  OdInt32 m_extendedIntB = 127;
  OdInt32 m_extendedIntA = 0;
  double m_advancedRealA = 100.0;
  double m_advancedRealB = 100.0;
  double m_advancedRealC = 100.0;
  double m_advancedRealD = 100.0;
  bool m_advancedFlagA = true;
  OdInt32 m_advancedIntA = 0;
  double m_advancedRealE = 0.0;
  OdGiMaterialMapValue m_extraMap;
  OdInt32 m_extraMapKind = 0;
  double m_extraMapFactor = 1.0;
  bool m_advancedFlagB = false;
  OdInt32 m_advancedIntB = 3;
  OdInt32 m_advancedIntC = 3;
  bool m_hasAdvancedData = false;
  // What filing writes and reads, and what the properties and the vectoriser see.
  OdGiMaterialMapValue m_filedMaps[kChannelCount];
  OdGiMaterialMapValue m_liveMaps[kChannelCount];
};

// The colour of a packed word of a value tree; by layer for a word no colour takes.
OdCmColor oddbMaterialColorOfWord(OdUInt32 word);
