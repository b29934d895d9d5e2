// The model layout helper over a recording device: views built from the "*Active" viewport
// records, linked both ways, following record and database changes, and letting go cleanly.

#include "display/bridge/accessor/OdGsIndirectEntityAccessorForDbDatabase.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/selection/OdDbParametrizedSFilter.h"
#include "display/bridge/tests/OdTestBridgeEngine.h"
#include "display/bridge/views/OdAbstractViewPeForGsView.h"

#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdAveModule.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsMInsertBlockNode.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <cmath>

namespace {

// Drives the layout helper through its life on a device and checks what it leaves in the views,
// the device and the database. Most tests build a helper from the fixture's device and context,
// change the database or the context, and then read the effect from a view, in some cases after an
// update. View and viewport record point at each other: the view names the record in its client
// info, and the record holds the view. Tests that paint call onSize before update, and update
// needs a database that is still alive.
class LayoutHelper : public OdTestBridgeEngine {
protected:
  OdDbObjectId activeRecordId() const {
    return OdDbViewportTable::cast(m_database->getViewportTableId().openObjectOrThrow().get())
        ->getActiveViewportId();
  }
  // The cast gives an access interface whose gsView and setGsView take the record as an argument,
  // so callers open the record again and pass it in.
  OdDbAbstractViewportDataPtr recordData() const {
    return OdDbAbstractViewportData::cast(activeRecordId().openObjectOrThrow().get());
  }
  // Reads the view's side of the link, which is stored as a plain id in the client info. The
  // record's side is read with gsView, and a full link needs both.
  static OdDbObjectId viewportIdOf(OdGsView* view) {
    OdGsClientViewInfo info;
    view->clientViewInfo(info);
    return OdDbObjectId(info.viewportObjectId);
  }
};

TEST_F(LayoutHelper, ClassesAreRegisteredOnceUnderTheirParents) {
  struct Row {
    OdRxClass* descriptor;
    const OdChar* name;
    OdRxClass* parent;
  };
  int index = 0;
  const Row rows[] = {
      {OdGsLayoutHelper::classDescriptor(), u"OdGsLayoutHelper", OdGsDevice::classDescriptor()},
      {OdGsModelLayoutHelper::classDescriptor(), u"OdGsModelLayoutHelper",
       OdGsLayoutHelper::classDescriptor()},
      {OdDbSelectionFilter::classDescriptor(), u"OdDbSelectionFilter",
       OdRxObject::classDescriptor()},
      {OdAbstractViewPeForGsView::classDescriptor(), u"OdAbstractViewPeForGsView",
       OdAbstractViewPE::classDescriptor()},
  };
  for (const Row& row : rows) {
    ASSERT_NE(row.descriptor, nullptr) << "row " << index++;
    EXPECT_EQ(row.descriptor->name(), OdString(row.name));
    EXPECT_EQ(row.descriptor->parentClass(), row.parent);
  }
  // The rows above show the classes are registered already, so this call must throw. FAIL is
  // reached only if it returns.
  try {
    odgsRegisterLayoutHelperClasses();
    FAIL() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

TEST_F(LayoutHelper, ModelSpaceGetsOneLinkedViewPerActiveRecord) {
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  ASSERT_FALSE(helper.isNull());
  EXPECT_FALSE(OdGsModelLayoutHelper::cast(helper.get()).isNull());
  ASSERT_EQ(helper->numViews(), 1);
  EXPECT_EQ(m_device->numViews(), 1);
  OdGsView* view = helper->viewAt(0);
  EXPECT_EQ(helper->activeView().get(), view);
  EXPECT_EQ(viewportIdOf(view), activeRecordId());
  // The record knows the view that shows it.
  const OdDbObjectPtr record = activeRecordId().openObjectOrThrow();
  EXPECT_EQ(OdDbAbstractViewportData::cast(record.get())->gsView(record.get()), view);
  // Cuts only the record's side of the link. relinkViewports must restore it to the same view, not
  // build another.
  OdDbAbstractViewportData::cast(record.get())->setGsView(record.get(), nullptr);
  helper->relinkViewports();
  EXPECT_EQ(OdDbAbstractViewportData::cast(record.get())->gsView(record.get()), view);
  EXPECT_EQ(helper->layoutId(),
            OdDbBlockTableRecord::cast(m_database->getModelSpaceId().openObjectOrThrow().get())
                ->getLayoutId());
  EXPECT_EQ(helper->underlyingDevice().get(), m_device.get());
  EXPECT_EQ(helper->gsModel(), nullptr); // the context leaves the model cache off
  // A helper without a model must not take null for a match with its own null model.
  EXPECT_FALSE(helper->isModelCompatible(nullptr));
  // A scale of 0 is also what a view holds after LWDISPLAY is switched off and the helper updates.
  EXPECT_EQ(dynamic_cast<OdGsViewImpl&>(*view).lineweightToDcScale(), 0.0);
  EXPECT_FALSE(view->isViewportBorderVisible());
}

TEST_F(LayoutHelper, AChangedRecordIsCopiedIntoItsView) {
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  {
    // The scope ends the write access: releasing the record closes it, and the view must then hold
    // the new values with no call to update.
    const OdSmartPtr<OdDbViewportTableRecord> record =
        OdDbViewportTableRecord::cast(activeRecordId().openObjectOrThrow(OdDb::kForWrite).get());
    // With the centre at zero there is no offset to add, so the view's target is expected to equal
    // the record's target.
    record->setCenterPoint(OdGePoint2d(0.0, 0.0));
    record->setTarget(OdGePoint3d(7.0, 8.0, 0.0));
    record->setHeight(42.0);
    record->setWidth(42.0);
  }
  EXPECT_EQ(helper->activeView()->target(), OdGePoint3d(7.0, 8.0, 0.0));
  EXPECT_DOUBLE_EQ(helper->activeView()->fieldHeight(), 42.0);
}

TEST_F(LayoutHelper, DatabaseChangesWithoutAModelInvalidateTheDevice) {
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  helper->onSize(OdGsDeviceRect{0, 100, 100, 0});
  // Painting once makes the device valid, so the invalid state found later can only come from the
  // database change.
  helper->update();
  ASSERT_TRUE(m_device->isValid());
  {
    const OdSmartPtr<OdDbBlockTableRecord> modelSpace = OdDbBlockTableRecord::cast(
        m_database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1.0, 1.0, 0.0));
    modelSpace->appendEntity(line.get());
  }
  EXPECT_FALSE(m_device->isValid());
  helper->update();
  ASSERT_TRUE(m_device->isValid());
  // A changed header variable counts as well as an added entity. The update just before made the
  // device valid again, which keeps the two causes apart.
  m_database->setMAXACTVP(32);
  EXPECT_FALSE(m_device->isValid());
}

TEST_F(LayoutHelper, LineweightDisplayReachesTheViewsAtTheNextPaintUnlessPlotting) {
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  helper->onSize(OdGsDeviceRect{0, 100, 100, 0});
  auto& view = dynamic_cast<OdGsViewImpl&>(*helper->viewAt(0));
  m_database->setLWDISPLAY(1);
  // While the context generates a plot, update leaves the view's lineweight table empty although
  // LWDISPLAY is already on.
  m_context->setPlotGeneration(true);
  helper->update();
  EXPECT_EQ(view.lineweightEnum().length(), 0u);
  // The update made during plotting must not use up the pending change: the next one outside
  // plotting still has to fill the table.
  m_context->setPlotGeneration(false);
  helper->update();
  ASSERT_EQ(view.lineweightEnum().length(), 24u);
  // LWDISPSCALE 0.55: 2 × 0.55 rounds to 1, 30 × 0.55 to 17.
  EXPECT_EQ(view.lineweightEnum()[0], 1);
  EXPECT_EQ(view.lineweightEnum()[23], 17);
  // Plants a scale other than 0, so that the 0 read below must have been written by the update.
  view.setLineweightToDcScale(2.0);
  m_database->setLWDISPLAY(0);
  helper->update();
  EXPECT_EQ(view.lineweightToDcScale(), 0.0);
}

TEST_F(LayoutHelper, ActiveViewFollowsTheViewsAndRefusesForeignOnes) {
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  helper->onSize(OdGsDeviceRect{0, 100, 100, 0});
  // Made directly on the device, so it shares the device with the helper's views but is not one of
  // them.
  const OdGsViewPtr foreign = m_device->createView();
  EXPECT_THROW(helper->makeViewActive(foreign.get()), OdError);
  EXPECT_FALSE(helper->setActiveViewport(OdDbObjectId()));
  EXPECT_TRUE(helper->setActiveViewport(activeRecordId()));
  // The device area is 100 pixels wide, so (50, 50) falls inside the view and x = 500 falls
  // outside, where the active view is not changed and false comes back.
  EXPECT_TRUE(helper->setActiveViewportAtPoint(OdGePoint2d(50.0, 50.0)));
  EXPECT_FALSE(helper->setActiveViewportAtPoint(OdGePoint2d(500.0, 50.0)));
}

TEST_F(LayoutHelper, ErasingAViewOrTheHelperUnlinksTheRecord) {
  OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  // The record must lose its pointer as soon as the view is erased, while the helper is still
  // alive.
  EXPECT_TRUE(helper->eraseView(helper->viewAt(0)));
  EXPECT_EQ(recordData()->gsView(activeRecordId().openObjectOrThrow().get()), nullptr);

  // The new helper is built before the assignment lets the old one go. The old one's cleanup
  // therefore runs last and must leave the new link intact, which the check below relies on.
  helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  OdGsView* view = helper->viewAt(helper->numViews() - 1);
  const OdDbObjectPtr record = activeRecordId().openObjectOrThrow();
  EXPECT_EQ(recordData()->gsView(record.get()), view);
  // Drops the last reference held here, so the helper is destroyed while the record is still open
  // for reading. It has to clear the link even then, or the record would keep a pointer to a view
  // that nobody maintains.
  helper.release();
  EXPECT_EQ(recordData()->gsView(record.get()), nullptr);
}

TEST_F(LayoutHelper, UnlinkedContextsKeepNoLinks) {
  // Set before the build, because the links are made during it. The view is still created, and
  // only the record's pointer stays null.
  m_context->setViewsUnlinked(true);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  ASSERT_EQ(helper->numViews(), 1);
  EXPECT_EQ(recordData()->gsView(activeRecordId().openObjectOrThrow().get()), nullptr);
}

// A recording device that makes graphics models and takes any.
class ModelMakingDevice : public OdTestGsDevice {
public:
  // Counts the calls, so the test can tell one shared model from several made in turn.
  OdRxObjectPtr createModel() override {
    ++m_modelsMade;
    return OdRxObjectImpl<OdGsBaseModel>::createObject();
  }
  // Accepts whatever it is given, so the device never forces a second helper to make a model of
  // its own.
  bool isModelCompatible(OdGsModel*) const override { return true; }

  int m_modelsMade = 0;
};

TEST_F(LayoutHelper, HelpersOfOneDatabaseShareOneModelUntilBothAreGone) {
  const OdSmartPtr<ModelMakingDevice> device = OdRxObjectImpl<ModelMakingDevice>::createObject();
  m_context->enableGsModel(true);
  // The factory used below takes no context argument. It reaches the database through the context
  // set on the device, so this must come first.
  device->setUserGiContext(m_context.get());
  OdGsModelLayoutHelperPtr first = odgsCreateModelLayoutHelper(device.get(), OdDbObjectId());
  OdGsModelLayoutHelperPtr second = odgsCreateModelLayoutHelper(device.get(), OdDbObjectId());
  ASSERT_NE(first->gsModel(), nullptr);
  EXPECT_EQ(second->gsModel(), first->gsModel());
  EXPECT_EQ(device->m_modelsMade, 1);
  // The database's own graphics node belongs to the shared model, and its presence shows below
  // whether the model is still in use.
  ASSERT_NE(m_database->gsNode(), nullptr);
  EXPECT_EQ(m_database->gsNode()->model(), first->gsModel());
  // The same context generating a plot now gets no model of the cache.
  m_context->setPlotGeneration(true);
  EXPECT_EQ(odgsCreateModelLayoutHelper(device.get(), OdDbObjectId())->gsModel(), nullptr);
  m_context->setPlotGeneration(false);
  // Two helpers use the model. After this release one remains and the node stays, and after the
  // next none remains and the node is gone.
  first.release();
  EXPECT_NE(m_database->gsNode(), nullptr);
  second.release();
  EXPECT_EQ(m_database->gsNode(), nullptr);
}

TEST_F(LayoutHelper, TheModelCacheReachesTheDatabaseThroughTheBridgesAccessor) {
  m_context->enableGsModel(true);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  auto* model = dynamic_cast<OdGsBaseModel*>(helper->gsModel());
  ASSERT_NE(model, nullptr);
  EXPECT_NE(dynamic_cast<OdGsIndirectEntityAccessorForDbDatabase*>(model->entityAccessor()),
            nullptr);
  // Compares pointers: the view filters drawables with the very object the model opens entities
  // with. Without an active view the comparison is with null and fails, since the accessor was
  // found to be non-null above.
  EXPECT_EQ(model->entityAccessor(),
            helper->activeView()
                ? dynamic_cast<OdGsViewImpl&>(*helper->activeView()).drawableFilter()
                : nullptr);
}

// Block caching on: a reference and a 2 x 2 multiple insert of a block holding one line are
// cached with their contents, and a line added to the block reaches both at the next update.
TEST_F(LayoutHelper, DatabaseReferencesAreCachedWithTheirBlockAndFollowIt) {
  m_context->enableGsModel(true);
  m_device->setFlags(OdGsBaseVectorizeDevice::kModelFlag6, true);
  {
    const OdDbViewportTableRecordPtr active =
        OdDbViewportTableRecord::cast(activeRecordId().openObjectOrThrow(OdDb::kForWrite));
    // A field of 100 by 100 units centred on (50, 50), shown on 100 by 100 pixels, makes one unit
    // one pixel. The distances probed below can be read as pixels.
    active->setCenterPoint(OdGePoint2d(50, 50));
    active->setHeight(100);
    active->setWidth(100);
  }
  // Serves both model space and the block. The container is open for writing only within the call,
  // so the next call or update finds it closed.
  auto append = [this](const OdSmartPtr<OdDbEntity>& entity, const OdDbObjectId& blockId) {
    entity->setDatabaseDefaults(m_database.get());
    return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(entity.get());
  };
  auto line = [](const OdGePoint3d& start, const OdGePoint3d& end) {
    OdSmartPtr<OdDbLine> result = OdDbLine::createObject();
    result->setStartPoint(start);
    result->setEndPoint(end);
    return result;
  };
  OdDbObjectId blockId;
  {
    // The scope closes the table and the new block, so that append can open the block for writing
    // again.
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(m_database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"B");
    blockId = blocks->add(block.get());
  }
  // The id is kept because this line is modified at the end of the test.
  const OdDbObjectId firstLineId =
      append(line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 8, 0)), blockId);
  const OdSmartPtr<OdDbBlockReference> reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(blockId);
  reference->setPosition(OdGePoint3d(20, 20, 0));
  const OdDbObjectId referenceId = append(reference, m_database->getModelSpaceId());
  const OdSmartPtr<OdDbMInsertBlock> grid = OdDbMInsertBlock::createObject();
  grid->setBlockTableRecord(blockId);
  grid->setPosition(OdGePoint3d(50, 50, 0));
  // Two rows and two columns 20 apart put the copies at (50, 50), (70, 50), (50, 70) and (70, 70),
  // the last four entries of origins.
  grid->setRows(2);
  grid->setColumns(2);
  grid->setRowSpacing(20);
  grid->setColumnSpacing(20);
  const OdDbObjectId gridId = append(grid, m_database->getModelSpaceId());

  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  helper->onSize(OdGsDeviceRect{0, 100, 100, 0});
  helper->update();
  // Opened only after the update, since the nodes read from these objects are attached while the
  // view is drawn.
  const OdDbObjectPtr referenceObject = referenceId.openObjectOrThrow();
  const OdDbObjectPtr gridObject = gridId.openObjectOrThrow();
  auto* referenceNode = dynamic_cast<OdGsBlockReferenceNode*>(referenceObject->gsNode());
  ASSERT_NE(referenceNode, nullptr);
  // A node of the right class could still be empty, so this checks that the block's contents were
  // cached beneath it.
  EXPECT_NE(referenceNode->firstContentNode(), nullptr);
  auto* gridNode = dynamic_cast<OdGsMInsertBlockNode*>(gridObject->gsNode());
  ASSERT_NE(gridNode, nullptr);
  EXPECT_EQ(gridNode->rows(), 2);
  EXPECT_EQ(gridNode->columns(), 2);

  const OdGeMatrix3d toDevice =
      dynamic_cast<OdGsViewImpl&>(*helper->activeView()).worldToDeviceMatrix();
  // Paints a new picture on each call, so it shows the state after the latest update. It searches
  // the 3 by 3 pixels around the rounded point, which allows for a line landing one pixel off, and
  // skips pixels outside the picture.
  auto lit = [&](const OdGePoint3d& world) {
    OdTestRasterizer picture(100, 100);
    m_device->paint(picture);
    const OdGePoint3d at = toDevice * world;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const int x = int(std::lround(at.x)) + dx;
        const int y = int(std::lround(at.y)) + dy;
        if (x >= 0 && y >= 0 && x < 100 && y < 100 && picture.isLit(x, y))
          return true;
      }
    return false;
  };
  const OdGePoint3d origins[] = {{20, 20, 0}, {50, 50, 0}, {70, 50, 0}, {50, 70, 0}, {70, 70, 0}};
  for (const OdGePoint3d& origin : origins) {
    // The block's line runs from its origin up to y + 8, so the probe at y + 4 hits its middle.
    // The probe at x + 4 is four pixels away, beyond the one pixel the search allows.
    EXPECT_TRUE(lit(origin + OdGeVector3d(0, 4, 0))) << origin.x << "," << origin.y;
    EXPECT_FALSE(lit(origin + OdGeVector3d(4, 0, 0))) << origin.x << "," << origin.y;
  }

  // A line added to the block: both references draw it at the next update, nothing more asked.
  append(line(OdGePoint3d(0, 0, 0), OdGePoint3d(8, 0, 0)), blockId);
  helper->update();
  for (const OdGePoint3d& origin : origins) {
    // The cached line must survive the addition, so the first probe is repeated along with the one
    // for the new line.
    EXPECT_TRUE(lit(origin + OdGeVector3d(0, 4, 0))) << origin.x << "," << origin.y;
    EXPECT_TRUE(lit(origin + OdGeVector3d(4, 0, 0))) << origin.x << "," << origin.y;
  }

  // The block's first line turned downwards: the block itself is not modified.
  OdDbLine::cast(firstLineId.openObjectOrThrow(OdDb::kForWrite).get())
      ->setEndPoint(OdGePoint3d(0, -8, 0));
  helper->update();
  for (const OdGePoint3d& origin : origins) {
    // The turned line is found four units below each origin, and the dark probe above proves that
    // no stale copy remains. Neighbouring copies do not interfere: the line from (50, 70) ends at
    // y = 62, while the probe above (50, 50) is at y = 54.
    EXPECT_TRUE(lit(origin + OdGeVector3d(0, -4, 0))) << origin.x << "," << origin.y;
    EXPECT_FALSE(lit(origin + OdGeVector3d(0, 4, 0))) << origin.x << "," << origin.y;
  }
}

TEST_F(LayoutHelper, RefusesDevicesWithoutADrawingContextOfADatabase) {
  // A valid drawing context, but not one that belongs to a database, so the factory refuses it by
  // class.
  const OdGiContextPtr plain = OdRxObjectImpl<OdTestGiContext>::createObject();
  m_device->setUserGiContext(plain.get());
  EXPECT_THROW(odgsCreateModelLayoutHelper(m_device.get(), OdDbObjectId()),
               OdError_NotThatKindOfClass);
  EXPECT_THROW(oddbBuildLayoutHelper(m_device.get(), nullptr), OdError);
}

TEST_F(LayoutHelper, OutlivesItsDatabase) {
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  // The helper does not keep the database alive. Once it is gone, the queries answer with null
  // values, while update, which would need it to draw, throws.
  m_database.release();
  EXPECT_TRUE(helper->layoutId().isNull());
  EXPECT_TRUE(helper->underlyingDevice().isNull());
  EXPECT_THROW(helper->update(), OdError);
}

// Without the legacy render module there are no legacy lights.
TEST_F(LayoutHelper, NoLegacyLightsWithoutTheRenderModule) {
  // The result is a null pointer, not an empty collection, so callers have to test for null before
  // they use it.
  EXPECT_TRUE(oddbCollectLegacyLights(m_database.get()).isNull());
  // The class itself is registered even though no module is loaded.
  ASSERT_NE(OdAveModule::classDescriptor(), nullptr);
  EXPECT_EQ(OdAveModule::classDescriptor()->name(), OdString(u"OdAveModule"));
}

// A legacy render module whose drawings hold two legacy lights.
class TwoLegacyLights : public OdAveModule {
public:
  void initApp() override {}
  void uninitApp() override {}
  // Ignores the database and appends in a fixed order, which the test later checks by index.
  void collectLights(OdDbDatabase*, OdRxObjectPtrArray& lights) override {
    lights.append(first());
    lights.append(second());
  }
  // A local static has the same address on each call, so lights can be compared by pointer.
  // OdStaticRxObject is not deleted by reference counting, so smart pointers to it may come and
  // go.
  static OdRxObject* first() {
    static OdStaticRxObject<OdRxObject> light;
    return &light;
  }
  static OdRxObject* second() {
    static OdStaticRxObject<OdRxObject> light;
    return &light;
  }
};

OdRxModule* createTwoLegacyLights(const OdString& name) {
  return OdRxStaticModule<TwoLegacyLights>::createModule(name);
}

// Lists the module without its extension, while unloadModule is given the name with ".tx". The
// null entry ends the table.
const OdRxStaticModuleEntry kLegacyRenderModule[] = {{u"RO_Ziz", &createTwoLegacyLights},
                                                     {nullptr, nullptr}};

// Every model view gets all the drawing's legacy lights, the second view too.
TEST_F(LayoutHelper, ModelViewsGetTheLegacyLightsOfTheRenderModule) {
  {
    const OdSmartPtr<OdDbViewportTable> table = OdDbViewportTable::cast(
        m_database->getViewportTableId().openObjectOrThrow(OdDb::kForWrite).get());
    // The viewport table accepts several records of one name, and each "*Active" record yields a
    // view, so the helper gets two.
    const OdDbViewportTableRecordPtr second = OdDbViewportTableRecord::createObject();
    second->setName(u"*Active");
    table->add(second.get());
  }
  // The table is global to the process. It is saved here and put back on both the normal and the
  // exception path, so that later tests do not find this module.
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kLegacyRenderModule);
  OdGsLayoutHelperPtr helper;
  try {
    helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
  } catch (...) {
    odrxSetStaticModuleTable(previous);
    throw;
  }
  // Success shows that the build did load the module. It has to go before the second helper is
  // built, which would otherwise find it still loaded. The lights already collected stay valid
  // because they are statics of this program.
  EXPECT_TRUE(odrxGetDynamicLinker()->unloadModule(u"RO_Ziz.tx"));
  odrxSetStaticModuleTable(previous);
  ASSERT_EQ(helper->numViews(), 2);
  for (OdInt32 i = 0; i < 2; ++i) {
    const OdArray<OdRxObjectPtr>& lights =
        dynamic_cast<OdGsViewImpl&>(*helper->viewAt(i)).legacyLights();
    ASSERT_EQ(lights.length(), 2u) << i;
    EXPECT_EQ(lights[0].get(), TwoLegacyLights::first()) << i;
    EXPECT_EQ(lights[1].get(), TwoLegacyLights::second()) << i;
  }
  // Without the module the views of another device have none.
  const OdGsDevicePtr device = m_module->createDevice();
  device->setUserGiContext(m_context.get());
  const OdGsLayoutHelperPtr plain = oddbBuildLayoutHelper(device.get(), m_context.get());
  ASSERT_EQ(plain->numViews(), 2);
  EXPECT_TRUE(dynamic_cast<OdGsViewImpl&>(*plain->viewAt(0)).legacyLights().isEmpty());
}

TEST(LayoutHelperPixels, LineweightPixelTableRoundsEachFactor) {
  OdArray<OdUInt8> pixels;
  // A leftover entry shows that the table replaces the array's contents: appending would give a
  // length of 25.
  pixels.append(99);
  oddbLineweightPixelTable(pixels, 1.0);
  // With a factor of 1 nothing is rounded, so these are the base values that other factors
  // multiply.
  const OdUInt8 expected[24] = {2,  2,  2,  2,  2,  2,  2,  2,  6,  6,  8,  10,
                                10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30};
  ASSERT_EQ(pixels.length(), 24u);
  for (OdUInt32 i = 0; i < 24; ++i)
    EXPECT_EQ(pixels[i], expected[i]) << i;
  oddbLineweightPixelTable(pixels, 0.25);
  // The only one of the three that tells rounding half up from rounding half to even, which would
  // give 0 here. The values 1.5 and 7.5 become 2 and 8 under both.
  EXPECT_EQ(pixels[0], 1);  // 0.5 rounds up
  EXPECT_EQ(pixels[8], 2);  // 1.5
  EXPECT_EQ(pixels[23], 8); // 7.5
}

} // namespace
