/*
 * Copies header variables of a database into the layout that mirrors them. Each callback picks
 * model or paper space and passes a small callable to storeInLayout, which goes from block to
 * layout, opens the layout for writing and lets the callable store the value. The callables read
 * the variable back from the database, so a callback has to run after the new value is in place.
 */
#include "database/core/dbimpl/OdDbLayoutUpdater.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// Both accessors return the address of this one object, so attaching through either gives the same
// reactor.
OdStaticRxObject<OdDbLayoutUpdater> g_layoutUpdater;

// Writes into the layout of the model-space block or of the paper-space block. A block without a
// layout (a drawing whose layouts the reading has not made yet) has nothing to follow; a layout
// that does not open, or an object that is no layout, throws to whoever changed the variable.
template <class Store>
void storeInLayout(const OdDbDatabase* database, bool modelSpace, const Store& store) {
  // Only one layout is touched per change: for paper space, the one belonging to the block the
  // database returns as its paper space at this moment. Other paper layouts keep their values.
  const OdDbObjectId blockId =
      modelSpace ? database->getModelSpaceId() : database->getPaperSpaceId();
  if (blockId.isNull())
    return;
  const OdDbObjectId layoutId = oddbLayoutIdOfBlock(blockId);
  if (layoutId.isNull())
    return;
  // The smart pointer is a local here so that it outlives the store call, which works on a plain
  // layout pointer. An erased layout is opened as well and keeps following its variables.
  OdDbObjectPtr object;
  store(oddbOpenLayout(layoutId, object, /*forWrite=*/true, /*openErased=*/true));
}

} // namespace

OdDbLayoutUpdater* OdDbLayoutUpdater::instance() {
  return &g_layoutUpdater;
}

OdDbLayoutUpdater* oddbGetLayoutUpdater() {
  return &g_layoutUpdater;
}

void OdDbLayoutUpdater::changedINSBASE(const OdDbDatabase* database) {
  storeInLayout(database, true, [&](OdDbLayoutBase* layout) {
    // Reading inside the callable means that nothing is fetched when the block has no layout.
    layout->storeInsertionBase(database->getINSBASE());
  });
}

void OdDbLayoutUpdater::changedEXTMIN(const OdDbDatabase* database) {
  storeInLayout(database, true, [&](OdDbLayoutBase* layout) {
    // The value is kept in a local because its address is passed on. Null stands in for the upper
    // corner, which has its own callback.
    const OdGePoint3d point = database->getEXTMIN();
    layout->storeExtents(&point, nullptr);
  });
}

void OdDbLayoutUpdater::changedEXTMAX(const OdDbDatabase* database) {
  storeInLayout(database, true, [&](OdDbLayoutBase* layout) {
    const OdGePoint3d point = database->getEXTMAX();
    layout->storeExtents(nullptr, &point);
  });
}

void OdDbLayoutUpdater::changedLIMMIN(const OdDbDatabase* database) {
  storeInLayout(database, true, [&](OdDbLayoutBase* layout) {
    const OdGePoint2d point = database->getLIMMIN();
    layout->storeLimits(&point, nullptr);
  });
}

void OdDbLayoutUpdater::changedLIMMAX(const OdDbDatabase* database) {
  storeInLayout(database, true, [&](OdDbLayoutBase* layout) {
    const OdGePoint2d point = database->getLIMMAX();
    layout->storeLimits(nullptr, &point);
  });
}

void OdDbLayoutUpdater::changedLIMCHECK(const OdDbDatabase* database) {
  storeInLayout(database, true, [&](OdDbLayoutBase* layout) {
    // The comparison turns the number into a flag: a LIMCHECK of 1 stores true, 0 stores false.
    layout->storeLayoutFlag(OdDbLayoutBase::kLimCheck, database->getLIMCHECK() != 0);
  });
}

void OdDbLayoutUpdater::changedPINSBASE(const OdDbDatabase* database) {
  // Passing false selects the paper-space block; the layout method is the same one INSBASE uses.
  storeInLayout(database, false, [&](OdDbLayoutBase* layout) {
    layout->storeInsertionBase(database->getPINSBASE());
  });
}

void OdDbLayoutUpdater::changedPLIMCHECK(const OdDbDatabase* database) {
  storeInLayout(database, false, [&](OdDbLayoutBase* layout) {
    layout->storeLayoutFlag(OdDbLayoutBase::kLimCheck, database->getPLIMCHECK() != 0);
  });
}

void OdDbLayoutUpdater::changedPEXTMIN(const OdDbDatabase* database) {
  storeInLayout(database, false, [&](OdDbLayoutBase* layout) {
    const OdGePoint3d point = database->getPEXTMIN();
    layout->storeExtents(&point, nullptr);
  });
}

void OdDbLayoutUpdater::changedPEXTMAX(const OdDbDatabase* database) {
  storeInLayout(database, false, [&](OdDbLayoutBase* layout) {
    const OdGePoint3d point = database->getPEXTMAX();
    layout->storeExtents(nullptr, &point);
  });
}

void OdDbLayoutUpdater::changedPLIMMIN(const OdDbDatabase* database) {
  storeInLayout(database, false, [&](OdDbLayoutBase* layout) {
    // Limits are 2D points, whereas the extents above are 3D, hence the separate store method with
    // the same one-corner-at-a-time pattern.
    const OdGePoint2d point = database->getPLIMMIN();
    layout->storeLimits(&point, nullptr);
  });
}

void OdDbLayoutUpdater::changedPLIMMAX(const OdDbDatabase* database) {
  storeInLayout(database, false, [&](OdDbLayoutBase* layout) {
    const OdGePoint2d point = database->getPLIMMAX();
    layout->storeLimits(nullptr, &point);
  });
}

void OdDbLayoutUpdater::changedPUCSNAME(const OdDbDatabase* database) {
  storeInLayout(database, false,
                [&](OdDbLayoutBase* layout) { layout->storeNamedUcs(database->getPUCSNAME()); });
}

void OdDbLayoutUpdater::changedPSLTSCALE(const OdDbDatabase* database) {
  storeInLayout(database, false, [&](OdDbLayoutBase* layout) {
    // This is the one callback that does two things to the layout: the viewport list is updated
    // first, and the flag is stored after it.
    layout->updateViewportList();
    layout->storeLayoutFlag(OdDbLayoutBase::kPsLtScale, database->getPSLTSCALE() != 0);
  });
}
