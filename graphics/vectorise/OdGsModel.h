#pragma once
// OdGsModel: the graphics-system model that holds the nodes of a database's drawables. Database
// objects tell it when a drawable took over another's identity or went away, so that it can
// rebuild the nodes concerned, and ask it to highlight their geometry. Abstract here; the
// graphics system implements it.

#include "runtime/OdTypes.h"

class OdDbStub;
class OdGiDrawable;
class OdGiPathNode;

class OdGsModel {
public:
  virtual ~OdGsModel() = default;

  // `added` now stands in the model, below the drawable whose id is `parentId`.
  virtual void onAdded(OdGiDrawable* added, OdDbStub* parentId) = 0;
  // `modified` changed; its node must be regenerated.
  virtual void onModified(OdGiDrawable* modified, OdDbStub* parentId) = 0;
  // `erased` went away from the model.
  virtual void onErased(OdGiDrawable* erased, OdDbStub* parentId) = 0;
  // Shows highlighted (or no longer) the cached geometry the path leads to, in the view of that
  // index.
  virtual void highlight(const OdGiPathNode& path, bool highlightOn, OdUInt32 viewIndex) = 0;
};
