// Selection through a graphics view, here the device-less view made for a drawing that is not
// displayed: picks at a point and in boxes, the box's drag direction, block references picked as
// a whole, filters, and refused input.

#include "display/bridge/selection/MemoryGsView.h"
#include "display/bridge/selection/OdDbParametrizedSFilter.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "display/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/OdError.h"

#include <set>

namespace {

class ViewSelection : public OdTestBridgeEngine {
protected:
  ViewSelection() {
    // The active viewport shows 0..150 × -60..60: one unit is about 8.5 pixels.
    const OdSmartPtr<OdDbViewportTable> table =
        OdDbViewportTable::cast(m_database->getViewportTableId().openObjectOrThrow());
    activeId = table->getActiveViewportId();
    const OdDbViewportTableRecordPtr active =
        OdDbViewportTableRecord::cast(activeId.openObjectOrThrow(OdDb::kForWrite));
    active->setCenterPoint(OdGePoint2d(75, 0));
    active->setHeight(120);
    active->setWidth(150);
    lineId = add(line(OdGePoint3d(10, 0, 0), OdGePoint3d(60, 0, 0)), m_database->getModelSpaceId());

    // A block holding a line, referenced at (100, 0).
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(m_database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"B");
    const OdDbObjectId blockId = blocks->add(block.get());
    add(line(OdGePoint3d(0, -10, 0), OdGePoint3d(0, 10, 0)), blockId);
    const OdSmartPtr<OdDbBlockReference> reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(blockId);
    reference->setPosition(OdGePoint3d(100, 0, 0));
    referenceId = add(reference.get(), m_database->getModelSpaceId());
  }

  static OdSmartPtr<OdDbLine> line(const OdGePoint3d& start, const OdGePoint3d& end) {
    OdSmartPtr<OdDbLine> result = OdDbLine::createObject();
    result->setStartPoint(start);
    result->setEndPoint(end);
    return result;
  }
  OdDbObjectId add(const OdSmartPtr<OdDbEntity>& entity, const OdDbObjectId& blockId) {
    entity->setDatabaseDefaults(m_database.get());
    return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(entity.get());
  }
  std::set<OdDbObjectId> selected(std::initializer_list<OdGePoint3d> points,
                                  OdDbVisualSelection::Mode mode,
                                  const OdRxObject* filter = nullptr) {
    const std::vector<OdGePoint3d> list(points);
    const OdDbSelectionSetPtr set =
        OdDbSelectionSet::select(activeId, OdInt32(list.size()), list.data(), mode,
                                 OdDbVisualSelection::kDisableSubents, filter);
    const OdDbObjectIdArray ids = set->objectIdArray();
    return std::set<OdDbObjectId>(ids.begin(), ids.end());
  }

  OdDbObjectId activeId;
  OdDbObjectId lineId;
  OdDbObjectId referenceId;
};

using Ids = std::set<OdDbObjectId>;

TEST_F(ViewSelection, PicksAndBoxesThroughADevicelessView) {
  EXPECT_EQ(selected({OdGePoint3d(35, 0, 0)}, OdDbVisualSelection::kPoint), Ids{lineId});
  EXPECT_EQ(selected({OdGePoint3d(35, 5, 0)}, OdDbVisualSelection::kPoint), Ids{});
  // A pick on the block's line selects the reference, not the nested line.
  EXPECT_EQ(selected({OdGePoint3d(100, 5, 0)}, OdDbVisualSelection::kPoint), Ids{referenceId});

  // A box around half of the line: dragged left to right it is a window and takes nothing; right
  // to left it is a crossing and takes the line.
  EXPECT_EQ(selected({OdGePoint3d(5, -5, 0), OdGePoint3d(30, 5, 0)}, OdDbVisualSelection::kBox),
            Ids{});
  EXPECT_EQ(selected({OdGePoint3d(30, 5, 0), OdGePoint3d(5, -5, 0)}, OdDbVisualSelection::kBox),
            Ids{lineId});
  EXPECT_EQ(selected({OdGePoint3d(5, 5, 0), OdGePoint3d(65, -5, 0)}, OdDbVisualSelection::kWindow),
            Ids{lineId});
  EXPECT_EQ(
      selected({OdGePoint3d(5, -20, 0), OdGePoint3d(140, 20, 0)}, OdDbVisualSelection::kCrossing),
      (Ids{lineId, referenceId}));
  EXPECT_EQ(
      selected({OdGePoint3d(-10, -30, 0), OdGePoint3d(150, 30, 0)}, OdDbVisualSelection::kWindow),
      (Ids{lineId, referenceId}));
  // A triangle holding the reference's line but not the other line.
  EXPECT_EQ(selected({OdGePoint3d(-10, -30, 0), OdGePoint3d(150, 30, 0), OdGePoint3d(150, -30, 0)},
                     OdDbVisualSelection::kWPoly),
            Ids{referenceId});
  // A window polygon needs three points: with two nothing is selected.
  EXPECT_EQ(
      selected({OdGePoint3d(5, -20, 0), OdGePoint3d(140, 20, 0)}, OdDbVisualSelection::kWPoly),
      Ids{});
}

// PICKBOX p makes the pick the square of ±p device units around the point.
TEST_F(ViewSelection, ThePickSquareIsPickboxUnitsAroundThePoint) {
  const OdDbObjectPtr record = activeId.openObjectOrThrow();
  const OdGeMatrix3d toDevice =
      MemoryGsView::create()->setup(m_database.get(), record.get())->worldToDeviceMatrix();
  const auto above = [&](double units) {
    return toDevice.inverse() * (toDevice * OdGePoint3d(35, 0, 0) + OdGeVector3d(0, units, 0));
  };
  for (const OdInt16 box : {3, 8}) {
    SCOPED_TRACE(box);
    m_host.setPICKBOX(box);
    EXPECT_EQ(selected({above(box - 1.0)}, OdDbVisualSelection::kPoint), Ids{lineId});
    EXPECT_EQ(selected({above(box + 2.0)}, OdDbVisualSelection::kPoint), Ids{});
  }
}

// With subentities the set takes subentity paths only: lines and block references drawn without
// selection markers give none, so a pick that selects them whole adds nothing here.
TEST_F(ViewSelection, SubentityPicksAddOnlyPaths) {
  for (const OdGePoint3d& pick : {OdGePoint3d(35, 0, 0), OdGePoint3d(100, 5, 0)}) {
    const OdDbSelectionSetPtr set = OdDbSelectionSet::select(
        activeId, 1, &pick, OdDbVisualSelection::kPoint, OdDbVisualSelection::kEnableSubents);
    EXPECT_EQ(set->numEntities(), 0u);
    EXPECT_EQ(selected({pick}, OdDbVisualSelection::kPoint).size(), 1u);
  }
}

TEST_F(ViewSelection, FiltersAndRefusedInput) {
  const OdResBufPtr circles = OdResBuf::newRbFromWideChars(0, u"CIRCLE");
  EXPECT_EQ(selected({OdGePoint3d(35, 0, 0)}, OdDbVisualSelection::kPoint, circles.get()), Ids{});
  const OdResBufPtr lines = OdResBuf::newRbFromWideChars(0, u"LINE");
  EXPECT_EQ(selected({OdGePoint3d(35, 0, 0)}, OdDbVisualSelection::kPoint, lines.get()),
            Ids{lineId});

  const auto codeOf = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const OdError& error) {
      return error.code();
    }
    return eOk;
  };
  const OdGePoint3d three[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0)};
  EXPECT_EQ(
      codeOf([&] { OdDbSelectionSet::select(activeId, 3, three, OdDbVisualSelection::kBox); }),
      eInvalidInput);
  const OdRxObjectPtr notAFilter = OdDbLine::createObject();
  EXPECT_EQ(codeOf([&] {
              OdDbSelectionSet::select(activeId, 1, three, OdDbVisualSelection::kPoint,
                                       OdDbVisualSelection::kDisableSubents, notAFilter.get());
            }),
            eNotThatKindOfClass);
  // A line is no viewport; a null id does not open (its open error, not an empty set).
  EXPECT_EQ(codeOf([&] { OdDbSelectionSet::select(lineId, 1, three); }), eNotThatKindOfClass);
  EXPECT_NE(codeOf([&] { OdDbSelectionSet::select(OdDbObjectId(), 1, three); }), eOk);

  EXPECT_EQ(codeOf([&] { MemoryGsView::create()->setup(nullptr, nullptr); }), eNoDatabase);
}

} // namespace
