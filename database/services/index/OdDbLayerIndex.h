#pragma once
// Layer filters and layer indexes. A layer filter ("AcDbLayerFilter", DXF "LAYER_FILTER") names
// layers; a layer index ("AcDbLayerIndex", DXF "LAYER_INDEX") keeps, per layer, an id buffer of
// a block's entities on it, and walks the buffers of a filter's layers. Indexes are carried
// through files and never rebuilt.

#include "database/entities/planar/OdDbFilter.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;

class OdDbLayerFilter : public OdDbFilter {
  OD_DB_DECLARE_CLASS(OdDbLayerFilter);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The class "AcDbLayerIndex".
  OdRxClass* indexClass() const override;
  // Whether every name is a layer of the database (the filter's own when null); false without
  // a database. OdError_NotThatKindOfClass when the layer table is not one.
  virtual bool isValid(OdDbDatabase* database = nullptr) const;

  // Read gate. OdError_InvalidIndex at or past the count.
  int layerCount() const;
  OdString layerAt(int index) const;
  // Write gate.
  void add(const OdString& layerName);

  // DWG: the count and the names. DXF: 100 "AcDbLayerFilter" and 8 per name.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbLayerFilter(OdDbObjectImpl* impl) noexcept : OdDbFilter(impl) {}
};
using OdDbLayerFilterPtr = OdSmartPtr<OdDbLayerFilter>;

class OdDbLayerIndex : public OdDbIndex {
  OD_DB_DECLARE_CLASS(OdDbLayerIndex);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The filter must be a layer filter (else OdError_NotThatKindOfClass). Null unless the index
  // is up to date and the filter valid; else an iterator over the buffers of the filter's layers
  // (names matched ignoring case). Empty buffers are passed over; a walk with nothing left gives
  // the null id.
  OdDbFilteredBlockIteratorPtr newIterator(const OdDbFilter* filter) const override;

  // Write gate. Adds an entry: the layer's name and its id buffer (owned by the index).
  void addEntry(const OdString& layerName, const OdDbObjectId& idBufferId, OdInt32 idCount);
  // Read gate: the number of entries.
  int entryCount() const;

  // DWG: entries only for file filers and id-collecting filers (types 0 and 7); others read
  // none. DXF: 100 "AcDbLayerIndex", per entry 8, 360, 90; 90 appends an entry.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbLayerIndex(OdDbObjectImpl* impl) noexcept : OdDbIndex(impl) {}
};
using OdDbLayerIndexPtr = OdSmartPtr<OdDbLayerIndex>;
