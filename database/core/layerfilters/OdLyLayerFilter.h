#pragma once
// Layer filters: a tree of named views of a drawing's layers. A filter selects layers by an
// expression over their properties (OdLyLayerFilterExpr.h), a group by an explicit list of layer
// ids; the built-in filters "All" (the root, every layer) and "All Used Layers" (the layers in
// use) head every tree. The per-database manager loads the tree from, and saves it to, xrecords
// under the layer table's extension dictionary ("ACLYDICTIONARY"), and converts the filters of
// the older "ACAD_LAYERFILTERS" dictionary when no tree is stored.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbDxfFiler;
class OdDbLayerTableRecord;
class OdLyLayerFilter;
class OdLyLayerFilterImpl;
using OdLyLayerFilterPtr = OdSmartPtr<OdLyLayerFilter>;
using OdLyLayerFilterArray = OdArray<OdLyLayerFilterPtr>;

class OdLyLayerFilter : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdLyLayerFilter);

public:
  OdLyLayerFilter();
  ~OdLyLayerFilter() override;
  OdLyLayerFilter(const OdLyLayerFilter&) = delete;
  OdLyLayerFilter& operator=(const OdLyLayerFilter&) = delete;

  static OdRxObjectPtr pseudoConstructor();

  virtual OdString name() const;
  // Refuses (false, name kept) a name holding "$", "#" or "*".
  virtual bool setName(const OdString& name);
  // Whether the layer manager may rename the filter.
  virtual bool allowRename() const;
  // The filter whose nested list holds this one; null for a root or once removed.
  virtual OdLyLayerFilter* parent() const;
  virtual const OdLyLayerFilterArray& nestedFilters() const;
  // Appends (no duplicate check) and becomes the filter's parent.
  virtual void addNested(OdLyLayerFilter* filter);
  // Removes the first entry that is the filter and clears its parent.
  virtual void removeNested(OdLyLayerFilter* filter);
  // A kind code the layer manager may show; 0 for every filter here.
  virtual OdUInt32 filterKind() const;
  virtual bool isBuiltIn() const;
  virtual bool allowNested() const;
  virtual bool allowDelete() const;
  virtual bool isProxy() const;
  virtual bool isGroup() const;
  // Whether the layer passes: a filter without expression passes every layer. The expression is
  // evaluated with the filter's database, else the layer's.
  virtual bool filter(OdDbLayerTableRecord* layer) const;
  virtual OdString filterExpression() const;
  // eOk, the text stored and parsed (the empty text clears the expression); eInvalidInput for a
  // text that does not parse, the previous expression kept.
  virtual OdResult setFilterExpression(const OdString& expression);
  // True for the same filter.
  virtual bool compareTo(const OdLyLayerFilter* other) const;
  // Reads 90 (ignored), 300 (the name, a refused one ignored), 301 (the expression, one that does
  // not parse ignored) to the end of the data; the filter then belongs to the filer's database.
  virtual OdResult dxfIn(OdDbDxfFiler* filer);
  // Writes 90 1, 300 the name, 301 the expression.
  virtual void dxfOut(OdDbDxfFiler* filer) const;

  // The database the filter was read from; null for a filter built in memory.
  OdDbDatabase* database() const;

protected:
  explicit OdLyLayerFilter(OdLyLayerFilterImpl* impl);
  OdLyLayerFilterImpl* m_pImpl;
};

// A filter over an explicit list of layers.
class OdLyLayerGroup : public OdLyLayerFilter {
  OD_RX_DECLARE_CLASS(OdLyLayerGroup);

public:
  OdLyLayerGroup();
  static OdRxObjectPtr pseudoConstructor();

  bool isGroup() const override;
  // Whether the layer's id is in the list.
  bool filter(OdDbLayerTableRecord* layer) const override;
  // Reads 90 (ignored), 300 (the name) and 330 (a layer id each).
  OdResult dxfIn(OdDbDxfFiler* filer) override;
  // Writes 90 1, 300 the name, then 330 per layer id.
  void dxfOut(OdDbDxfFiler* filer) const override;

  // Appended without duplicate check.
  virtual void addLayerId(const OdDbObjectId& layerId);
  // The first equal entry; nothing when absent.
  virtual void removeLayerId(const OdDbObjectId& layerId);
  virtual const OdArray<OdDbObjectId>& layerIds() const;
};
using OdLyLayerGroupPtr = OdSmartPtr<OdLyLayerGroup>;

// The built-in root "All": every layer passes.
class OdLyRootFilter : public OdLyLayerFilter {
  OD_RX_DECLARE_CLASS(OdLyRootFilter);

public:
  OdLyRootFilter();
  static OdRxObjectPtr pseudoConstructor();

  bool allowRename() const override;
  bool isBuiltIn() const override;
  bool allowDelete() const override;
  bool filter(OdDbLayerTableRecord* layer) const override;
};
using OdLyRootFilterPtr = OdSmartPtr<OdLyRootFilter>;

// The built-in "All Used Layers": the layers in use.
class OdLyInUseFilter : public OdLyLayerFilter {
  OD_RX_DECLARE_CLASS(OdLyInUseFilter);

public:
  OdLyInUseFilter();
  static OdRxObjectPtr pseudoConstructor();

  bool allowRename() const override;
  bool isBuiltIn() const override;
  bool allowDelete() const override;
  bool filter(OdDbLayerTableRecord* layer) const override;
};
using OdLyInUseFilterPtr = OdSmartPtr<OdLyInUseFilter>;

class OdLyLayerFilterManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdLyLayerFilterManager);

public:
  // The tree last set; else a new tree read from the drawing (All with All Used Layers, and the
  // stored or converted filters; All current). OdError_NotThatKindOfClass for stored entries that
  // are no xrecords or name classes that are no filters.
  virtual OdResult getFilters(OdLyLayerFilterPtr& root, OdLyLayerFilterPtr& current) = 0;
  // Keeps the tree and stores the root's nested filters (built-in ones left out) in the drawing,
  // replacing what was stored. The layer table is opened for write; its errors pass on.
  virtual void setFilters(OdLyLayerFilter* root, OdLyLayerFilter* current) = 0;
};
using OdLyLayerFilterManagerPtr = OdSmartPtr<OdLyLayerFilterManager>;

class OdLyLayerFilterManagerImpl : public OdLyLayerFilterManager {
  OD_RX_DECLARE_CLASS(OdLyLayerFilterManagerImpl);

public:
  static OdRxObjectPtr pseudoConstructor();

  OdResult getFilters(OdLyLayerFilterPtr& root, OdLyLayerFilterPtr& current) override;
  void setFilters(OdLyLayerFilter* root, OdLyLayerFilter* current) override;

  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }

private:
  OdLyLayerFilterPtr m_pRoot;
  OdLyLayerFilterPtr m_pCurrent;
  OdDbDatabase* m_pDatabase = nullptr;
};

// The database's manager, made through the class "OdLyLayerFilterManagerImpl" on first request
// and kept by the database.
OdLyLayerFilterManagerPtr oddbGetLayerFilterManager(OdDbDatabase* database);

// Registers OdLyLayerFilterManager, OdLyLayerFilterManagerImpl, AcLyLayerFilter, OdLyRootFilter,
// AcLyLayerGroup, OdLyInUseFilter in this order; the reverse.
void oddbRegisterLayerFilterClasses();
void oddbUnregisterLayerFilterClasses();
