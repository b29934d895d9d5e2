#pragma once
// Annotation scales as contexts: OdDbAnnotationScale carries a scale's name, ratio and flags and
// the id of its scale object (contexts/OdDbScale.h). The database keeps them in the collection
// "ACDB_ANNOTATIONSCALES" and keeps the view collection "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION"
// beside it; both are registered with its object-context manager when it is built.

#include "database/core/OdDbObjectId.h"
#include "database/core/contexts/OdDbObjectContext.h"

class OdDbDatabase;
class OdDbScale;

class OdDbAnnotationScale : public OdDbObjectContext {
  OD_RX_DECLARE_CLASS(OdDbAnnotationScale);

public:
  // An empty name, 1 paper unit to 1 drawing unit, temporary, no scale object.
  OdDbAnnotationScale() = default;

  OdString getName() const override;
  // Stores it; no check.
  OdResult setName(const OdString& name) override;
  // The scale object's id as an integer; 0 without one.
  OdIntPtr uniqueIdentifier() const override;
  // "ACDB_ANNOTATIONSCALES".
  OdString collectionName() const override;

  // While the scale id has an object, the scale object's values; else the context's own.
  // OdError_NotThatKindOfClass when the id names another kind of object.
  double getPaperUnits() const;
  double getDrawingUnits() const;
  // 5 for a value not above 0; the context's own value otherwise (0).
  OdResult setPaperUnits(double units);
  OdResult setDrawingUnits(double units);
  // The scale object's ratio with a scale id, else the own ratio: 308 when the own drawing units
  // lie within 1e-10 of zero (`value` unchanged).
  OdResult getScale(double& value) const;
  bool isTemporary() const { return m_temporary; }
  bool matchScaleId(const OdDbObjectId& id) const { return id == m_scaleId; }

  const OdDbObjectId& scaleId() const { return m_scaleId; }
  // Takes the scale object's id, name, units and flags.
  void setFromScale(const OdDbScale* scale);

private:
  OdString m_name;
  double m_paperUnits = 1.0;
  double m_drawingUnits = 1.0;
  bool m_unitScale = false;
  bool m_temporary = true;
  OdDbObjectId m_scaleId;
};
using OdDbAnnotationScalePtr = OdSmartPtr<OdDbAnnotationScale>;

// The annotation-scale collection: its database, the current context and the contexts by name
// (ordered by code units, case-sensitive).
class OdDbAnnotationScaleCollection : public OdDbObjectContextCollection {
  OD_RX_DECLARE_CLASS(OdDbAnnotationScaleCollection);

public:
  OdDbAnnotationScaleCollection();
  ~OdDbAnnotationScaleCollection() override;

  // "ACDB_ANNOTATIONSCALES".
  OdString name() const override;
  // The cached current context; without one the current annotation scale of the object's
  // database (the object must be open: 61), which is cached.
  OdDbObjectContextPtr currentContext(const OdDbObject* requestingObject) const override;
  // 5 for a null context or one with an empty name, 26 when no context of that name is held;
  // else the held context of that name becomes current.
  OdResult setCurrentContext(const OdDbObjectContext* context) override;
  OdDbObjectContextPtr getContext(const OdString& name) const override;
  bool hasContext(const OdString& name) const override;
  OdDbObjectContextCollectionIteratorPtr newIterator() const override;

  OdDbDatabase* database() const;
  void setDatabase(OdDbDatabase* database);
  bool isEmpty() const;
  // Holds a new context made from the scale object, replacing one of the same name; returns it.
  OdDbAnnotationScalePtr setScaleContext(const OdDbScale* scale);

protected:
  struct Data;
  Data* m_pData;
};

// The view collection: "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION".
class OdDbAnnotationScaleViewCollection : public OdDbAnnotationScaleCollection {
  OD_RX_DECLARE_CLASS(OdDbAnnotationScaleViewCollection);

public:
  OdString name() const override;
};

// The names under which a database registers its two collections.
inline constexpr const OdChar* kAnnotationScalesCollectionName = u"ACDB_ANNOTATIONSCALES";
inline constexpr const OdChar* kAnnotationScaleViewCollectionName =
    u"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION";
