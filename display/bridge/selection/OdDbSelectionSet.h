#pragma once
// The database selection set: the picked entities of one database, in the order they were added,
// each with the selection method that picked it (may be null) and optionally the paths of its
// picked subentities. Its iterator walks the members in that order; the set must not change while
// an iterator is in use.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "runtime/system/EdSelectionSet.h"

class OdGePoint3d;

class OdDbDatabase;
class OdGePoint3d;
class OdDbSelectionSet;
class OdDbSelectionSetIterator;
using OdDbSelectionSetPtr = OdSmartPtr<OdDbSelectionSet>;
using OdDbSelectionSetIteratorPtr = OdSmartPtr<OdDbSelectionSetIterator>;

// How a selection through a view picks: at a point, in a box (window or crossing by the drag
// direction), a window, a crossing, a fence, a window polygon or a crossing polygon.
enum OdDbVisualSelection::Mode : OdInt32 {
  kPoint = 0,
  kBox = 1,
  kWindow = 2,
  kCrossing = 3,
  kFence = 4,
  kWPoly = 5,
  kCPoly = 6,
};

// Whether a selection through a view collects subentity paths.
enum OdDbVisualSelection::SubentSelectionMode : OdInt32 {
  kDisableSubents = 0,
  kEnableSubents = 1,
};

class OdDbSelectionSetIterator : public OdSelectionSetIterator {
  OD_RX_DECLARE_CLASS(OdDbSelectionSetIterator);

public:
  // The current member's method (null at the end or when it has none).
  virtual OdDbSelectionMethodPtr method() const = 0;
  virtual bool done() const = 0;
  // One member forward; whether the new position is not the end (false, unmoved, at the end).
  virtual bool next() = 0;
  // The current member's subentity paths (0 and false at the end).
  virtual OdUInt32 subentCount() const = 0;
  virtual bool getSubentity(OdUInt32 index, OdDbSubentityPath& path) const = 0;
  virtual OdDbObjectId objectId() const = 0;
};

class OdDbSelectionSet : public OdSelectionSet {
  OD_RX_DECLARE_CLASS(OdDbSelectionSet);

public:
  // A new empty set of the database: OdError 122 for a null database; 254 while the class is not
  // registered.
  static OdDbSelectionSetPtr createObject(const OdDbDatabase* database);
  // The entities picked through the graphics view that shows the viewport object (a viewport
  // entity or viewport record), or through a MemoryGsView made for the call when none shows it:
  // one point (a square of PICKBOX pixels either side), two corners or a polygon, in world
  // coordinates. Mode 0 point, 1 box (window when dragged to the right, else crossing), 2 window,
  // 3 crossing, 4 fence, 5 window polygon, 6 crossing polygon. The filter is null, an
  // OdDbSelectionFilter or a result-buffer chain. Without subentities the top-level entities of
  // the viewport's space are picked (with the viewports whose clip boundary is picked in paper
  // space); with them, the subentity paths the picked entities give. OdError 63 for another
  // filter or an object without viewport data, 5 for a box of other than two points, the open
  // error for a viewport id that does not open.
  static OdDbSelectionSetPtr select(
      const OdDbObjectId& viewportId, OdInt32 count, const OdGePoint3d* points,
      OdDbVisualSelection::Mode mode = OdDbVisualSelection::kCrossing,
      OdDbVisualSelection::SubentSelectionMode subentities = OdDbVisualSelection::kDisableSubents,
      const OdRxObject* filter = nullptr);

  virtual OdDbDatabase* database() const = 0;
  virtual OdDbSelectionSetIteratorPtr newIterator() const = 0;
  virtual OdUInt32 numEntities() const = 0;
  // The member ids in the order they were added.
  virtual OdDbObjectIdArray objectIdArray() const = 0;

  // Nothing when the id is a member already (its method stays); else a member without paths.
  virtual void append(const OdDbObjectId& id, const OdDbSelectionMethod* method = nullptr) = 0;
  virtual void append(const OdDbObjectIdArray& ids,
                      const OdDbSelectionMethod* method = nullptr) = 0;
  // The path's first id is the member: added with the path when new; else the path joins its
  // list (and a given method replaces the member's) unless it is there already. A path without
  // ids does nothing.
  virtual void append(const OdDbSubentityPath& path,
                      const OdDbSelectionMethod* method = nullptr) = 0;
  // Every member of the other set with its method and paths, in its order. OdError 63 when it is
  // not a database selection set.
  virtual void append(const OdSelectionSet* other) = 0;

  virtual void remove(const OdDbObjectId& id) = 0;
  virtual void remove(const OdDbObjectIdArray& ids) = 0;
  // Removes the path from its member's list; a member left without paths is removed.
  virtual void remove(const OdDbSubentityPath& path) = 0;
  // The other set's paths, then its members that are left without paths.
  virtual void remove(const OdSelectionSet* other) = 0;

  virtual bool isMember(const OdDbObjectId& id) const = 0;
  virtual bool isMember(const OdDbSubentityPath& path) const = 0;
  virtual OdDbSelectionMethodPtr method(const OdDbObjectId& id) const = 0;
  virtual OdUInt32 subentCount(const OdDbObjectId& id) const = 0;
  // False, the path unchanged, for a non-member or an index at or beyond the count.
  virtual bool getSubentity(const OdDbObjectId& id, OdUInt32 index,
                            OdDbSubentityPath& path) const = 0;
  virtual void clear() = 0;
};

// Registers and unregisters "OdDbSelectionSet", "OdDbSelectionSetIterator" and
// "OdDbParametrizedSFilter" with their implementations (312 / 254 as for any class).
void odgsInitSelectionClasses();
void odgsUninitSelectionClasses();
