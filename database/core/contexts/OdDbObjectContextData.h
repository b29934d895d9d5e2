#pragma once
// The bases of every per-scale context data of an annotative object. OdDbObjectContextData
// ("OdDbObjectContextData", no pseudo-constructor) holds the class version, a flag that only
// in-memory filers carry and the default-context flag; OdDbAnnotScaleObjectContextData
// ("AcDbAnnotScaleObjectContextData", DXF "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS") adds the id
// of the scale object it belongs to and the annotation-scale context resolved from it. The
// classes of each kind of annotative object derive from the second (database/entities/context).

#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbObjectContextData : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbObjectContextData);

  // True when this is the object's default context. OdError 61 when not open for read.
  bool isDefaultContext() const;
  // OdError 62 when not open for write.
  void setIsDefaultContext(bool isDefault);

  // The fields of the context data after the object base's: its class version, its default flag,
  // the in-memory flag for filers other than files and, for annotation scales, the scale id; then
  // the fields of the class.
  virtual OdResult readContextDwgFields(OdDbDwgFiler* filer);
  virtual void writeContextDwgFields(OdDbDwgFiler* filer) const;
  // The context the data belongs to; null here.
  virtual OdDbObjectContextPtr context() const;
  // Whether the data's context has the unique identifier of `context`; false here.
  virtual bool matchesContext(const OdDbObjectContext& context) const;
  // Binds the data to the context; nothing here.
  virtual void setContext(const OdDbObjectContext* context);
  virtual void releaseCachedContext();
  // The scale factor of the context; 4 here.
  virtual OdResult getScale(double& scale) const;

  // The object base's fields, then readContextDwgFields / writeContextDwgFields.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // Subclass "AcDbObjectContextData": 70 class version, 290 default flag. The writer writes the
  // version 4 from release 28 on, else at most 3, and keeps the version written. The reader reads
  // nothing more (0) without the subclass marker.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbObjectContextData(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbObjectContextDataPtr = OdSmartPtr<OdDbObjectContextData>;

class OdDbAnnotScaleObjectContextData : public OdDbObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbAnnotScaleObjectContextData);

  // The annotation-scale context named by the scale object of the scale id in the
  // "ACDB_ANNOTATIONSCALES" collection of its database, resolved once and cached; null when the
  // id opens nothing (or the collection has no such context). Read gate;
  // OdError_NotThatKindOfClass when the id names an object that is no scale.
  OdDbObjectContextPtr context() const override;
  bool matchesContext(const OdDbObjectContext& context) const override;
  // Caches the context and takes its unique identifier as scale id; no gate.
  void setContext(const OdDbObjectContext* context) override;
  void releaseCachedContext() override;
  // The scale object's factor: 20 (`scale` untouched) when the scale id opens nothing. Read gate.
  OdResult getScale(double& scale) const override;

  // The scale object the data belongs to (null for none). The gates as above; setting drops the
  // cached context.
  OdDbObjectId annotationScaleId() const;
  void setAnnotationScaleId(const OdDbObjectId& scaleId);

  // Subclass "AcDbAnnotScaleObjectContextData": 340 scale id, which must come first (69
  // otherwise); the reader leaves the groups after it to the classes derived.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbAnnotScaleObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbObjectContextData(impl) {}
};
using OdDbAnnotScaleObjectContextDataPtr = OdSmartPtr<OdDbAnnotScaleObjectContextData>;
