#pragma once
// The entity container of owners whose list is closed by a SEQEND entity: block references
// (their attributes), tables, 2D and 3D polylines and meshes (their vertices). The SEQEND is
// owned by the owner but is not in the list; walks, property pass-ons, round-trip conversions
// and filing reach it after the entries.

#include "database/core/objects/OdEntityContainer.h"
#include "database/entities/blocks/OdDbBlockReference.h"

class OdEntitySeqEndContainer : public OdEntityContainer {
public:
  explicit OdEntitySeqEndContainer(OdUInt32 pageSize = 8) noexcept : OdEntityContainer(pageSize) {}

  const OdDbObjectId& sequenceEndId() const noexcept { return m_seqEndId; }
  void setSequenceEndId(const OdDbObjectId& id) noexcept { m_seqEndId = id; }
  // The SEQEND opened in the mode (not erased); null when there is none or it does not open.
  // OdError_NotThatKindOfClass for an object of another class.
  OdDbSequenceEndPtr openSequenceEnd(OdDb::OpenMode mode) const;
  // Makes the SEQEND of a resident owner that is not erased, with the owner's properties.
  virtual void ensureSequenceEnd();
  // Whether the owner needs a SEQEND now; true by default.
  virtual bool needsSequenceEnd() const { return true; }
  // The list's audit, then a missing SEQEND reported and, in fix mode, created.
  virtual void audit(OdAuditInfo* auditInfo);

  // Each entry (erased ones too), then the SEQEND, gets the property with sub-entities excluded.
  void setColorIndex(OdUInt16 colorIndex) override;
  void setColor(const OdCmColor& color) override;
  void setTransparency(const OdCmPackedTransparency& transparency) override;
  // The entries with their sub-entities, the SEQEND without.
  void setDatabaseDefaults(OdDbDatabase* database) override;
  void setColorObjectId(const OdDbObjectId& colorId) override;
  void setLayer(const OdDbObjectId& layerId) override;
  void setLinetype(const OdDbObjectId& linetypeId) override;
  void setMaterial(const OdDbObjectId& materialId) override;
  void setVisualStyle(const OdDbObjectId& visualStyleId, OdInt32 kind) override;
  void setPlotStyleName(OdDb::PlotStyleNameType type, const OdDbObjectId& plotStyleNameId) override;
  void setMaterialMapper(const OdGiMapper* mapper) override;
  void setLinetypeScale(double scale) override;
  void setVisibility(OdDb::Visibility visibility) override;
  void setLineWeight(OdDb::LineWeight lineWeight) override;
  void setPropertiesFrom(const OdDbEntity* source) override;
  void composeForLoad(OdDb::SaveType format, OdDb::DwgVersion version) override;
  void decomposeForSave(OdDb::SaveType format, OdDb::DwgVersion version) override;

  // The walk ends with the SEQEND; the SEQEND's id gives the null id.
  OdDbObjectId nextEntityId(const OdDbObjectId& id) override;
  // The list, then the SEQEND as a hard owner (null for copy filers).
  void dwgOutFields(OdDbDwgFiler* filer) const override;
  void dwgInFields(OdDbDwgFiler* filer) override;
  // File filers: the entries' records, then the SEQEND's.
  void writeEntitiesDxf(OdDbDxfFiler* filer) const override;

private:
  // Applies the setter to every entry (erased ones too) and then to the SEQEND.
  template <class Setter>
  void passOn(Setter setter);

  OdDbObjectId m_seqEndId;
};
