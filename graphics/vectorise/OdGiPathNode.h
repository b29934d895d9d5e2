#pragma once
// OdGiPathNode: one node of the path that leads from a top-level drawable down to the drawable a
// graphics operation (highlighting) concerns. The innermost node comes first; each node leads to
// the next outer one.

#include "graphics/vectorise/OdGiTypes.h"

class OdGiDrawable;

class OdGiPathNode {
public:
  virtual ~OdGiPathNode() = default;

  // The next outer node; null for the outermost.
  virtual const OdGiPathNode* parent() const = 0;
  // The id of a database-resident drawable; null for a transient one.
  virtual OdDbStub* persistentDrawableId() const = 0;
  // A drawable without id; null when the node names it by id.
  virtual const OdGiDrawable* transientDrawable() const = 0;
  // The part of the drawable's geometry concerned; 0 for the whole, and for every node but the
  // innermost.
  virtual OdGsMarker selectionMarker() const = 0;

protected:
  OdGiPathNode() = default;
  OdGiPathNode(const OdGiPathNode&) = default;
  OdGiPathNode& operator=(const OdGiPathNode&) = default;
};
