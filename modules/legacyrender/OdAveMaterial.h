#pragma once
// OdAveMaterial: a material of an old release's render data, read from an "RM_SDB" block reference
// carrying the "AVE_MATERIAL" material record: a standard material with colours, factors and
// texture maps, or a procedural granite, marble or wood material whose parameters travel as a
// small binary block. Transient: it never belongs to a database.

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdBinaryData.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxArrayIterator.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

#include <memory>

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbDwgFiler;
class OdResBuf;
struct OdGiMaterialColor;
struct OdGiMaterialMapValue;

// A procedural block: its kind name ("GRANITE", "MARBLE", "WOOD") and its bytes.
struct OdAveProceduralData {
  OdString name;
  OdBinaryData bytes;
};

struct OdAveBitmapImpl {
  double m_blendFactor = 0.0;
  OdString m_fileName;
  double m_scaleU = 0.0;
  double m_offsetU = 0.0;
  double m_scaleV = 0.0;
  double m_offsetV = 0.0;
  bool m_tiling = true;
  bool m_projectionFlag = true;
  bool m_scaleFlag = false;
};

// One texture map of a legacy material; present when its file name is not empty.
class OdAveBitmap : public OdAveBitmapImpl {
public:
  double blendFactor() const { return m_blendFactor; }
  void fileName(OdString& name) const { name = m_fileName; }
  double scaleU() const { return m_scaleU; }
  double scaleV() const { return m_scaleV; }
  double offsetU() const { return m_offsetU; }
  double offsetV() const { return m_offsetV; }
  // 1 with the tiling flag, else 2.
  OdInt32 tilingKind() const { return m_tiling ? 1 : 2; }
  bool projectionFlag() const { return m_projectionFlag; }
  bool scaleFlag() const { return m_scaleFlag; }
  void setBlendFactor(double value) { m_blendFactor = value; }
  void setFileName(const OdString& name) { m_fileName = name; }
  void setScaleU(double value) { m_scaleU = value; }
  void setScaleV(double value) { m_scaleV = value; }
  void setOffsetU(double value) { m_offsetU = value; }
  void setOffsetV(double value) { m_offsetV = value; }
  // The tiling flag becomes kind == 1.
  void setTilingKind(OdInt32 kind) { m_tiling = kind == 1; }
  void setProjectionFlag(bool value) { m_projectionFlag = value; }
  void setScaleFlag(bool value) { m_scaleFlag = value; }
};

// The data of every legacy material; the procedural kinds extend it with their parameters.
struct OdAveMaterialImpl {
  virtual ~OdAveMaterialImpl() = default;
  OdAveMaterialImpl() = default;
  OdAveMaterialImpl(const OdAveMaterialImpl&) = default;
  OdAveMaterialImpl& operator=(const OdAveMaterialImpl&) = default;

  // Reads the procedural block of the kind, consuming it exactly; the stream's error when it is
  // short. Nothing for a standard material.
  virtual void readProcedural(const OdAveProceduralData& data);
  virtual void readProceduralValues(OdDbDwgFiler& filer);
  // Names the block and writes its bytes; nothing for a standard material.
  virtual void writeProcedural(OdAveProceduralData& data) const;

  OdString m_name;
  OdString m_recordLabel = u"1";
  OdString m_description;
  OdUInt16 m_flags = 63;
  OdInt32 m_recordLong = 3;
  double m_ambientFactor = 0.7;
  double m_ambientColor[3] = {-1.0, -1.0, -1.0};
  double m_diffuseFactor = 1.0;
  double m_diffuseColor[3] = {-1.0, -1.0, -1.0};
  OdAveBitmap m_diffuseMap;
  OdAveBitmap m_auxiliaryMap;
  double m_specularFactor = 0.2;
  double m_specularColor[3] = {-1.0, -1.0, -1.0};
  OdAveBitmap m_specularMap;
  OdInt16 m_recordWordC = 0;
  double m_transparency = 0.0;
  OdAveBitmap m_opacityMap;
  double m_roughness = 0.5;
  double m_refractionIndex = 1.0;
  OdAveBitmap m_bumpMap;
  OdInt16 m_recordWordB = 2;
  OdInt16 m_recordWordA = 0;
  double m_recordRealsA[3] = {0.0, 0.0, 0.0};
  double m_recordRealsB[8] = {};
  OdString m_newMaterialHandle;
  OdDbObjectId m_blockReferenceId;
};

struct OdAveGraniteMaterialImpl : OdAveMaterialImpl {
  void readProcedural(const OdAveProceduralData& data) override;
  void readProceduralValues(OdDbDwgFiler& filer) override;
  void writeProcedural(OdAveProceduralData& data) const override;

  double m_colors[4][3] = {{1.0, 1.0, 1.0}, {0.5, 0.5, 0.5}, {0.0, 0.0, 0.0}, {0.7, 0.7, 0.7}};
  double m_colorAmounts[4] = {1.0, 1.0, 1.0, 1.0};
  double m_valuesB[4] = {1.0, 1.0, 1.0, 1.0};
  double m_valueC = 1.0;
  double m_valuesD[3] = {0.16, 0.16, 0.16};
};

struct OdAveMarbleMaterialImpl : OdAveMaterialImpl {
  void readProcedural(const OdAveProceduralData& data) override;
  void readProceduralValues(OdDbDwgFiler& filer) override;
  void writeProcedural(OdAveProceduralData& data) const override;

  double m_colorA[3] = {1.0, 1.0, 1.0};
  double m_valueA = 1.0;
  double m_colorB[3] = {0.0, 0.0, 0.0};
  double m_valueB = 1.0;
  OdInt32 m_count = 3;
  double m_valueC = 1.0;
  double m_valuesD[3] = {0.16, 0.16, 0.16};
};

struct OdAveWoodMaterialImpl : OdAveMaterialImpl {
  void readProcedural(const OdAveProceduralData& data) override;
  void readProceduralValues(OdDbDwgFiler& filer) override;
  void writeProcedural(OdAveProceduralData& data) const override;

  double m_colorA[3] = {0.6, 0.4, 0.3};
  double m_valueA = 1.0;
  double m_colorB[3] = {0.3, 0.2, 0.2};
  double m_valueB = 1.0;
  double m_valuesC[4] = {0.5, 6.0, 0.4, 0.2};
  double m_valuesD[3] = {0.16, 0.16, 0.16};
};

class OdAveMaterial : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdAveMaterial);

public:
  enum Type : OdInt32 { kStandard = 0, kGranite = 1, kMarble = 2, kWood = 3 };

  static OdRxObjectPtr pseudoConstructor();

  OdAveMaterial();
  ~OdAveMaterial() override;

  virtual Type type() const;

  OdString name() const { return m_impl->m_name; }
  OdString description() const { return m_impl->m_description; }
  double ambientFactor() const { return m_impl->m_ambientFactor; }
  double diffuseFactor() const { return m_impl->m_diffuseFactor; }
  double specularFactor() const { return m_impl->m_specularFactor; }
  // Red in bits 0-7, green 8-15, blue 16-23: each component times 255, rounded, held to a byte.
  OdUInt32 ambientColor() const;
  OdUInt32 diffuseColor() const;
  OdUInt32 specularColor() const;
  // True when a component is below 0: the material has no colour of its own there.
  bool ambientInherited() const;
  bool diffuseInherited() const;
  bool specularInherited() const;
  OdAveBitmap& diffuseMap() { return m_impl->m_diffuseMap; }
  OdAveBitmap& opacityMap() { return m_impl->m_opacityMap; }
  // Sets flag bit 256, then hands out the map.
  OdAveBitmap& specularMap();
  // Sets flag bit 64, then hands out the map.
  OdAveBitmap& bumpMap();
  double roughness() const { return m_impl->m_roughness; }
  double transparency() const { return m_impl->m_transparency; }
  double refractionIndex() const { return m_impl->m_refractionIndex; }
  void setNewMaterialHandle(const OdString& handle) { m_impl->m_newMaterialHandle = handle; }
  OdDbObjectId blockReferenceId() const { return m_impl->m_blockReferenceId; }

  OdAveMaterialImpl& impl() { return *m_impl; }
  const OdAveMaterialImpl& impl() const { return *m_impl; }

  // Stores the material in its "RM_SDB" reference: the NAME, COLOR and SURF1 attribute texts and
  // the material record. The database is the reference's when none is given. Results: 0 written,
  // 5 the reference is not a block reference, 38 empty name or a name of another reference,
  // 122 no database. A material without a reference gets a new one (under the handle when it is
  // not null).
  OdResult writeToDatabase(OdDbDatabase* database = nullptr,
                           const OdDbHandle& handle = OdDbHandle());

protected:
  explicit OdAveMaterial(std::unique_ptr<OdAveMaterialImpl> impl);

private:
  std::unique_ptr<OdAveMaterialImpl> m_impl;
};
using OdAveMaterialPtr = OdSmartPtr<OdAveMaterial>;

class OdAveGraniteMaterial : public OdAveMaterial {
  OD_RX_DECLARE_CLASS(OdAveGraniteMaterial);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdAveGraniteMaterial();
  Type type() const override { return kGranite; }
};
using OdAveGraniteMaterialPtr = OdSmartPtr<OdAveGraniteMaterial>;

class OdAveMarbleMaterial : public OdAveMaterial {
  OD_RX_DECLARE_CLASS(OdAveMarbleMaterial);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdAveMarbleMaterial();
  Type type() const override { return kMarble; }
};
using OdAveMarbleMaterialPtr = OdSmartPtr<OdAveMarbleMaterial>;

class OdAveWoodMaterial : public OdAveMaterial {
  OD_RX_DECLARE_CLASS(OdAveWoodMaterial);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdAveWoodMaterial();
  Type type() const override { return kWood; }
};
using OdAveWoodMaterialPtr = OdSmartPtr<OdAveWoodMaterial>;

// Registered and creatable; nothing reads or writes one.
class OdAveGlobalMaterial : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdAveGlobalMaterial);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdAveMaterialImpl& impl() { return m_impl; }

private:
  OdAveMaterialImpl m_impl;
};

// The material record of the material ("AVE_MATERIAL" and its items).
OdSmartPtr<OdResBuf> odaveMaterialRecord(const OdAveMaterial& material);
// Reads the record (starting at its application name) into the data and the procedural block of
// item 31; a damaged item ends the reading, keeping what was read before it.
void odaveReadMaterialRecord(const OdResBuf* record, OdAveMaterialImpl& material,
                             OdAveProceduralData& procedural);

// The direct references of the block "RM_SDB".
void odaveFindMaterialReferences(OdDbDatabase* database, OdArray<OdDbObjectId>& references);
// The material of an "RM_SDB" reference (a procedural kind when its block reads), or null when the
// id opens no block reference or it carries no "AVE_MATERIAL" record.
OdAveMaterialPtr odaveReadMaterial(const OdDbObjectId& referenceId);
// Empties `materials`, then appends the material of every "RM_SDB" reference.
void odaveLoadMaterials(OdDbDatabase* database, OdRxObjectPtrArray& materials);

// Refuses a name with a back-quote; else replaces each of / | \ ? * " ; : , = ' by "_".
bool odaveCleanMaterialName(OdString& name);

// A material colour: own colour (method 1) unless inherited (0), the factor, the RGB word's bytes.
OdGiMaterialColor odaveMakeMaterialColor(OdUInt32 rgb, double factor, bool inherited);
// A material map from the bitmap (none: no source, projection 2). `invert` negates the projection
// and scale flags; `keepProjection` leaves projection 2.
OdGiMaterialMapValue odaveMakeMaterialMap(const OdAveBitmap* bitmap, bool invert,
                                          bool keepProjection);

// The first "RM_SDB" reference whose record names the material (any letter case), or null.
OdDbObjectId odaveFindMaterialReference(OdDbDatabase* database, const OdString& name);
// The text of item 3 of the reference's material record; empty when it has none.
OdString odaveMaterialRecordName(const OdDbObjectId& referenceId);
// The material reference named by the object's "AVE_FINISH" link; false without a link.
bool odaveReadFinishLink(const OdDbObjectId& objectId, OdDbObjectId& materialReferenceId);
// Removes the object's "AVE_FINISH" data.
void odaveRemoveFinishLink(const OdDbObjectId& objectId);
// Moves the entities of every block and the layers linked to the material reference onto the
// material, removing their links.
void odaveReassignMaterial(OdDbDatabase* database, const OdDbObjectId& materialReferenceId,
                           const OdDbObjectId& materialId);

// One attribute of the material block: tag, prompt, default text, invisible flag, colour index.
struct OdAveAttributeRow {
  const OdChar* tag;
  const OdChar* prompt;
  const OdChar* defaultText;
  OdUInt8 invisible;
  OdUInt16 colorIndex;
};
// The 23 attributes of "RM_SDB".
const OdAveAttributeRow* odaveMaterialAttributes(OdUInt32& count);
// Registers "AVE_ENTITY_MATERIAL", "AVE_FINISH", "AVE_GLOBAL", "AVE_MATERIAL", "AVE_RENDER".
void odaveRegisterApps(OdDbDatabase* database);
// Appends one attribute definition per row: invisible flag and colour from the row, the layer and
// text style, the style's text size (0.2 when it has none) as height, centred.
void odaveAddAttributeDefinitions(OdDbBlockTableRecord* block, const OdAveAttributeRow* rows,
                                  OdUInt32 count, const OdDbObjectId& layerId,
                                  const OdDbObjectId& textStyleId);
// A new reference of the block in the owner (model space when null) with an attribute per
// definition of the block; the null id for a null block.
OdDbObjectId odaveInsertBlock(const OdDbObjectId& blockId, const OdDbObjectId& layerId,
                              OdUInt16 colorIndex, const OdDbHandle& handle,
                              const OdDbObjectId& ownerId);
// Registers the applications, makes "RM_SDB" with its attribute definitions when it is missing and
// inserts a reference of it in model space.
OdDbObjectId odaveNewMaterialReference(OdDbDatabase* database, const OdDbHandle& handle);
