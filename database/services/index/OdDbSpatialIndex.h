#pragma once
// OdDbSpatialIndex ("AcDbSpatialIndex", DXF "SPATIAL_INDEX"): a spatial index a drawing may carry
// for a block. The engine searches with its own index, so one read from a file removes itself
// from its owner dictionary and erases itself; other filers (copy, undo) keep its opaque data.

#include "database/entities/planar/OdDbFilter.h"

class OdDbSpatialIndex : public OdDbIndex {
  OD_DB_DECLARE_CLASS(OdDbSpatialIndex);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Null for any filter.
  OdDbFilteredBlockIteratorPtr newIterator(const OdDbFilter* filter) const override;

  // Six reals, the binary data and the entity ids; a file filer also carries the rest of the
  // record and reading from it discards the object (88).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // 100 "AcDbSpatialIndex", six 40, 90 and the ids as 330, 90 and the data as 310, then 1 "END
  // ACDBSPATIALINDEX BINARY DATA". A successful read discards the object; 69 for an unexpected
  // group in the binary section.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbSpatialIndex(OdDbObjectImpl* impl) noexcept : OdDbIndex(impl) {}
};
using OdDbSpatialIndexPtr = OdSmartPtr<OdDbSpatialIndex>;
