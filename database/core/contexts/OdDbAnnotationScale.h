#pragma once
// Annotation scales as contexts: OdDbAnnotationScale carries a scale's name, ratio and flags and
// the id of its scale object (contexts/OdDbScale.h). The database keeps them in the collection
// "ACDB_ANNOTATIONSCALES" and keeps contexts of the class OdDbAnnotationScaleView in the view
// collection "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION" beside it; both collections are registered
// with its object-context manager when it is built.

#include "database/core/OdDbObjectId.h"
#include "database/core/contexts/OdDbObjectContext.h"

class OdDbAnnotationScaleCollectionIterator;
class OdDbDatabase;
class OdDbDictionary;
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
  virtual double getPaperUnits() const;
  // 5 for a value not above 0; the context's own value otherwise (0).
  virtual OdResult setPaperUnits(double units);
  virtual double getDrawingUnits() const;
  virtual OdResult setDrawingUnits(double units);
  // The scale object's ratio with a scale id, else the own ratio: 308 when the own drawing units
  // lie within 1e-10 of zero (`value` unchanged).
  virtual OdResult getScale(double& value) const;
  virtual bool isTemporary() const;
  virtual bool matchScaleId(const OdDbObjectId& id) const;

  // From another annotation scale (all six fields) or from an object of exactly the class
  // OdDbScale (its record, with a null scale id); anything else copies nothing.
  void copyFromObject(const OdRxObject* source) override;

  const OdDbObjectId& scaleId() const { return m_scaleId; }
  void setScaleId(const OdDbObjectId& scaleId) { m_scaleId = scaleId; }
  bool isUnitScale() const { return m_unitScale; }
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

// The context class of the view collection; it differs only in its collection name.
class OdDbAnnotationScaleView : public OdDbAnnotationScale {
  OD_RX_DECLARE_CLASS(OdDbAnnotationScaleView);

public:
  // "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION".
  OdString collectionName() const override;
};
using OdDbAnnotationScaleViewPtr = OdSmartPtr<OdDbAnnotationScaleView>;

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
  // 5 for a null context, one of another class or one without a name; 0 without change when the
  // name is held. Else a new scale object of the context's values goes into the database's scale
  // list (made with the default scales when missing or empty) under the next free key, the
  // context takes its id and is held itself. 122 without a database.
  OdResult addContext(const OdDbObjectContext* context) override;
  // Drops the current context of that name first; 26 when the name is not held; else the
  // scale-list entry of the context's scale object goes (the object stays) and so does the
  // context. 122 without a database.
  OdResult removeContext(const OdString& contextName) override;
  // Nothing locks contexts: 3, 3 and true.
  OdResult lockContext(const OdDbObjectContext* context) override;
  OdResult unlockContext() override;
  bool locked() const override;
  OdDbObjectContextPtr getContext(const OdString& name) const override;
  bool hasContext(const OdString& name) const override;
  OdDbObjectContextCollectionIteratorPtr newIterator() const override;

  OdDbDatabase* database() const;
  void setDatabase(OdDbDatabase* database);
  bool isEmpty() const;
  // Holds a new context made from the scale object, replacing one of the same name; returns it.
  OdDbAnnotationScalePtr setScaleContext(const OdDbScale* scale);

protected:
  friend class OdDbAnnotationScaleCollectionIterator;
  // The class of the contexts the collection holds and makes, and of its iterators.
  virtual OdRxClass* contextClass() const;
  virtual OdDbAnnotationScalePtr newContext() const;
  virtual OdSmartPtr<OdDbAnnotationScaleCollectionIterator> newIteratorObject() const;

  struct Data;
  Data* m_pData;
};

// The view collection: "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION", holding OdDbAnnotationScaleView
// contexts.
class OdDbAnnotationScaleViewCollection : public OdDbAnnotationScaleCollection {
  OD_RX_DECLARE_CLASS(OdDbAnnotationScaleViewCollection);

public:
  OdString name() const override;

protected:
  OdRxClass* contextClass() const override;
  OdDbAnnotationScalePtr newContext() const override;
  OdSmartPtr<OdDbAnnotationScaleCollectionIterator> newIteratorObject() const override;
};

// The iterators of the two collections: a position in a collection's map of contexts, in map
// order. Not counted: an iterator must not outlive its collection. One made by its class alone
// iterates nothing.
class OdDbAnnotationScaleCollectionIterator : public OdDbObjectContextCollectionIterator {
  OD_RX_DECLARE_CLASS(OdDbAnnotationScaleCollectionIterator);

public:
  OdDbAnnotationScaleCollectionIterator();
  ~OdDbAnnotationScaleCollectionIterator() override;

  OdResult start() override;
  bool next() override;
  bool done() const override;
  OdDbObjectContextPtr getContext() const override;

  // Iterates the collection's contexts from the first.
  void attach(const OdDbAnnotationScaleCollection* collection);

private:
  struct Position;
  Position* m_pPosition;
};

class OdDbAnnotationScaleViewCollectionIterator : public OdDbAnnotationScaleCollectionIterator {
  OD_RX_DECLARE_CLASS(OdDbAnnotationScaleViewCollectionIterator);
};

// The names under which a database registers its two collections.
inline constexpr const OdChar* kAnnotationScalesCollectionName = u"ACDB_ANNOTATIONSCALES";
inline constexpr const OdChar* kAnnotationScaleViewCollectionName =
    u"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION";

// The key of a new scale-list entry: the letter of code 65 + n / 10 and the digit n mod 10 for a
// list of n entries; when that key is in use, n counts up until the key is free.
OdString oddbNextScaleListKey(const OdDbDictionary* scaleList);
