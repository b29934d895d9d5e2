/*
 * Provides the layout helper for model space and registers the helper classes. The helper wraps a
 * device: views added or erased through it are also linked to or unlinked from their viewport
 * records by the shared m_int. Before each drawing, update brings lineweights and contextual
 * colours into line with the database and the context. linkAllViews has to run before the helper
 * can follow the active record, because it stores the viewport table's id and sets the callback
 * through which objectModified is reached.
 */
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/layout/OdGsLayoutHelperImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "geometry/values/OdGePoint2d.h"

OD_RX_DEFINE_CLASS(OdGsLayoutHelper, OdGsDevice, nullptr)
OD_RX_DEFINE_CLASS(OdGsPaperLayoutHelper, OdGsLayoutHelper, nullptr)
OD_RX_DEFINE_CLASS(OdGsModelLayoutHelper, OdGsLayoutHelper, nullptr)

namespace {

// The model-space helper: one view per "*Active" viewport record, each linked to its record.
class OdGsModelLayoutHelperImpl : public OdGsLayoutHelperImpl<OdGsModelLayoutHelper>,
                                  public OdGsLayoutHelperIntCallback {
public:
  void update(OdGsDeviceRect* updatedRect = nullptr) override;
  void addView(OdGsView* view) override {
    // The device takes the view first; if linking then throws, the view is already in the device.
    device()->addView(view);
    if (m_int.managesViews())
      m_int.linkView(view);
  }
  void insertView(OdInt32 index, OdGsView* view) override {
    device()->insertView(index, view);
    if (m_int.managesViews())
      m_int.linkView(view);
  }
  bool eraseView(OdInt32 index) override {
    // The link goes first, because the index names this view only until the device erases it.
    if (m_int.managesViews())
      m_int.unlinkView(device()->viewAt(index));
    return device()->eraseView(index);
  }
  bool eraseView(OdGsView* view) override {
    if (m_int.managesViews())
      m_int.unlinkView(view);
    return device()->eraseView(view);
  }
  void eraseAllViews() override {
    if (m_int.managesViews()) {
      m_int.unlinkAllViews();
      // Table notices no longer reach the helper until linkAllViews sets the callback again.
      m_int.m_pCallback = nullptr;
    }
    device()->eraseAllViews();
  }
  bool setActiveViewportAtPoint(const OdGePoint2d& point) override {
    // With -1 twice no view is skipped and there is no fallback, so a point outside the visible
    // views gives false.
    return m_int.activateViewAtPoint(point, -1, -1);
  }
  void linkAllViews() override;

  // Follows the viewport table's active record.
  void objectModified(const OdDbObject* object) override;

private:
  // Starts as false, so the first update with LWDISPLAY on sends the pixel table, while one with
  // it off leaves the views' lineweights alone.
  bool m_lineweightDisplaySeen = false;
  OdDbObjectId m_viewportTableId;
};

void OdGsModelLayoutHelperImpl::update(OdGsDeviceRect* updatedRect) {
  OdGsDevice* wrapped = device();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdGiContextForDbDatabase::castChecked(wrapped->userGiContext());
  OdDbDatabase* database = m_int.m_pDb;
  if (database && !context->isPlotGeneration()) {
    const bool lineweightDisplay = database->getLWDISPLAY() != 0;
    // The views are touched only when the setting flips. Switching on sends the table built for
    // LWDISPSCALE; switching off sets a scale of 0.
    if (lineweightDisplay != m_lineweightDisplaySeen) {
      m_lineweightDisplaySeen = lineweightDisplay;
      OdArray<OdUInt8> pixels;
      if (lineweightDisplay)
        oddbLineweightPixelTable(pixels, database->appServices()->getLWDISPSCALE());
      for (OdInt32 i = 0, n = wrapped->numViews(); i < n; ++i) {
        if (lineweightDisplay)
          wrapped->viewAt(i)->setLineweightEnum(OdInt32(pixels.length()), pixels.asArrayPtr());
        else
          wrapped->viewAt(i)->setLineweightToDcScale(0.0);
      }
    }
  }
  if (context->useContextualColors())
    for (OdInt32 i = 0, n = wrapped->numViews(); i < n; ++i)
      context->refreshContextualColors(wrapped->viewAt(i));
  wrapped->update(updatedRect);
}

void OdGsModelLayoutHelperImpl::linkAllViews() {
  if (!m_int.managesViews())
    return;
  m_int.linkAllViews();
  if (m_int.m_pDb)
    m_viewportTableId = m_int.m_pDb->getViewportTableId();
  // Set after the links and the table id, both of which objectModified relies on.
  m_int.m_pCallback = this;
}

void OdGsModelLayoutHelperImpl::objectModified(const OdDbObject* object) {
  if (!m_int.managesViews() || m_viewportTableId.isNull() ||
      object->objectId() != m_viewportTableId)
    return;
  const OdSmartPtr<OdDbViewportTable> table = OdDbViewportTable::cast(object);
  const OdGsViewPtr view = activeView();
  if (table.isNull() || view.isNull())
    return;
  OdGsClientViewInfo info;
  info.viewportId = -1;
  view->clientViewInfo(info);
  const OdDbObjectId activeRecord = table->getActiveViewportId();
  // Compared first, so a change of the table that leaves the active record alone does not activate
  // the view again.
  if (activeRecord.stub() != info.viewportObjectId)
    setActiveViewport(activeRecord);
}

} // namespace

OdGsModelLayoutHelperPtr odgsCreateModelLayoutHelper(OdGsDevice* device,
                                                     const OdDbObjectId& layoutId) {
  OdSmartPtr<OdGsModelLayoutHelperImpl> helper =
      OdRxObjectImpl<OdGsModelLayoutHelperImpl>::createObject();
  // If init throws, the smart pointer frees the unfinished helper.
  helper->helperInt().init(device, layoutId);
  return OdGsModelLayoutHelperPtr(helper.get());
}

void odgsRegisterLayoutHelperClasses() {
  OdGsLayoutHelper::rxInit();
  // The base class is registered before the two derived from it. If a later step throws, the
  // earlier ones are undone in reverse and the error is passed on: a failure in the third takes
  // back the second, then the first.
  try {
    OdGsPaperLayoutHelper::rxInit();
    try {
      OdGsModelLayoutHelper::rxInit();
    } catch (...) {
      OdGsPaperLayoutHelper::rxUninit();
      throw;
    }
  } catch (...) {
    OdGsLayoutHelper::rxUninit();
    throw;
  }
}

void odgsUnregisterLayoutHelperClasses() {
  // Derived classes go before their base, the reverse of registration.
  OdGsModelLayoutHelper::rxUninit();
  OdGsPaperLayoutHelper::rxUninit();
  OdGsLayoutHelper::rxUninit();
}
