#pragma once
// What the model and paper layout helpers share: the database reactor with the shared graphics
// model (OdGsLayoutHelperInt, OdGsLayoutHelperIntCache), the link reactors that bind views to
// viewport objects, and OdGsLayoutHelperImpl<T>, which forwards every device operation to the
// wrapped device. Included by the helpers' sources only.

#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbObjectReactor.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <atomic>

class OdDbDatabase;
class OdGiContextForDbDatabase;

// What a helper kind adds to the database notices; both do nothing here.
class OdGsLayoutHelperIntCallback {
public:
  virtual ~OdGsLayoutHelperIntCallback() = default;
  virtual void objectModified(const OdDbObject* object);
  virtual void maxActiveViewportsChanged(OdInt16 value);
};

// The graphics model shared by the helpers of one database, kept as the database's graphics node.
class OdGsLayoutHelperIntCache : public OdGsCache {
public:
  OdSmartPtr<OdGiDrawable> underlyingDrawable() const override;
  void setDrawableNull() override;
  OdGsModel* model() const override { return m_pModel.get(); }

  OdSmartPtr<OdGsModel> m_pModel;
  bool m_plotGeneration = false; // the context's plot flag when the model was made
  const OdGiContextForDbDatabase* m_pContext = nullptr; // the context that made it
  std::atomic<OdInt32> m_users{1};                      // helpers sharing it
};

// Binds a view to the viewport object it shows; the viewport object keeps it as a transient
// reactor. On a model-space viewport record a changed record is copied into the view.
class OdDbGsLinkReactorMS : public OdDbObjectReactor {
public:
  void modifiedGraphics(const OdDbObject* object) override;
  // The viewport object is going: the link forgets it.
  void goodbye(const OdDbObject* object) override;

  OdDbObjectId viewportId() const { return m_viewportId; }
  virtual OdGsView* view() const { return m_pView; }

  OdGsView* m_pView = nullptr;
  OdDbObjectId m_viewportId;
};
using OdDbGsLinkReactorMSPtr = OdSmartPtr<OdDbGsLinkReactorMS>;

class OdGsPaperLayoutHelperImpl;

// The link of a paper helper's view to its viewport entity: an erased viewport takes its view
// off the device and an unerased one puts the same view back; a changed viewport brings its view
// and the layout's views into step.
class OdDbGsLinkReactor : public OdDbGsLinkReactorMS {
public:
  void erased(const OdDbObject* object, bool erasing = true) override;
  void modifiedGraphics(const OdDbObject* object) override;
  // The saved view while the viewport is erased.
  OdGsView* view() const override { return m_pView ? m_pView : m_pSavedView.get(); }

  OdGsPaperLayoutHelperImpl* m_pPaperHelper = nullptr;
  OdSmartPtr<OdGsView> m_pSavedView;
  OdInt32 m_savedIndex = -1;
};

// The database reactor of a helper, with the helper's device, layout, active view, model and
// links.
class OdGsLayoutHelperInt : public OdStaticRxObject<OdDbDatabaseReactor> {
public:
  // Keeps the device and the layout; takes the device's context (OdError_NotThatKindOfClass
  // unless an OdGiContextForDbDatabase) and its database; joins or makes the database's shared
  // model when the context enables the model cache; then watches the database.
  void init(OdGsDevice* device, const OdDbObjectId& layoutId);
  // Stops watching the database and lets it go (the shared model with it), then the device.
  void release();

  void objectAppended(const OdDbDatabase* database, const OdDbObject* object) override;
  void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
  void objectErased(const OdDbDatabase* database, const OdDbObject* object,
                    bool erased = true) override;
  void changedMAXACTVP(const OdDbDatabase* database) override;
  void databaseDestroying(const OdDbDatabase* database) override;

  // Whether links are kept: the device's context is a database context with views linked, or
  // there is no device or context at all.
  bool managesViews() const;
  // The link of the view, made when there is none (OdError 5 for a null view or a viewport
  // object that does not open); the viewport object learns that the view shows it. A paper
  // helper's links point back to it.
  OdDbGsLinkReactorMS* linkView(OdGsView* view, OdGsPaperLayoutHelperImpl* paperHelper = nullptr);
  void linkAllViews(OdGsPaperLayoutHelperImpl* paperHelper = nullptr);
  void unlinkView(OdGsView* view);
  // Detaches the links from the last to the first.
  void unlinkAllViews();
  // The index of the view among the device's views; -1 when it is not one of them.
  OdInt32 indexOfView(const OdGsView* view) const;
  // The last visible view, skipping the two indices, that contains the point becomes active;
  // without one, the view at `skipFirst` when it is not below 0.
  bool activateViewAtPoint(const OdGePoint2d& point, OdInt32 skipFirst, OdInt32 skipSecond);

  OdDbDatabase* m_pDb = nullptr;
  OdGsLayoutHelperIntCallback* m_pCallback = nullptr;
  OdGsDevicePtr m_pDevice;
  OdDbObjectId m_layoutId;
  OdInt32 m_activeViewIndex = 0;
  OdSmartPtr<OdGsModel> m_pModel;
  OdArray<OdDbGsLinkReactorMSPtr> m_links;

private:
  // The shared model of the database, or a new one through the device.
  void joinSharedModel(OdGiContextForDbDatabase* context);
  // After the database's destruction notice, or at the end: leaves the shared model.
  void releaseDatabase();
  static void detachLink(OdDbGsLinkReactorMS* link);
};

// The device operations, forwarded to the wrapped device, and the helper's own operations.
template <class T>
class OdGsLayoutHelperImpl : public T {
public:
  ~OdGsLayoutHelperImpl() override {
    if (m_int.managesViews()) {
      m_int.unlinkAllViews();
      m_int.m_pCallback = nullptr;
    }
    m_int.m_links.clear();
    m_int.release();
  }

  // --- OdGsDevice -------------------------------------------------------------------------------
  OdSmartPtr<OdRxDictionary> properties() override { return device()->properties(); }
  void onSize(const OdGsDeviceRect& outputRect) override { device()->onSize(outputRect); }
  using OdGsDevice::onSize;
  OdInt32 numViews() const override { return device()->numViews(); }
  OdGsView* viewAt(OdInt32 viewIndex) override { return device()->viewAt(viewIndex); }
  OdGiContext* userGiContext() const override { return device()->userGiContext(); }
  void setUserGiContext(OdGiContext* context) override { device()->setUserGiContext(context); }
  void invalidate() override { device()->invalidate(); }
  void invalidate(const OdGsDeviceRect& screenRect) override { device()->invalidate(screenRect); }
  OdSmartPtr<OdGsView> createView(const OdGsClientViewInfo* clientInfo = nullptr,
                                  bool perViewLayers = false) override {
    return device()->createView(clientInfo, perViewLayers);
  }
  void addView(OdGsView* view) override { device()->addView(view); }
  void insertView(OdInt32 index, OdGsView* view) override { device()->insertView(index, view); }
  bool eraseView(OdInt32 index) override { return device()->eraseView(index); }
  bool eraseView(OdGsView* view) override { return device()->eraseView(view); }
  void eraseAllViews() override { device()->eraseAllViews(); }
  OdSmartPtr<OdRxObject> createModel() override { return device()->createModel(); }
  // A helper never takes a model made elsewhere.
  bool isModelCompatible(OdGsModel*) const override { return false; }

  // --- OdGsLayoutHelper -------------------------------------------------------------------------
  OdDbObjectId layoutId() const override { return m_int.m_layoutId; }
  OdSmartPtr<OdGsView> activeView() const override {
    return device()->viewAt(m_int.m_activeViewIndex);
  }
  void makeViewActive(OdGsView* view) override {
    const OdInt32 index = m_int.indexOfView(view);
    if (index < 0)
      throw OdError(eInvalidInput);
    m_int.m_activeViewIndex = index;
  }
  OdGsModel* gsModel() override { return m_int.m_pModel.get(); }
  OdGsDevicePtr underlyingDevice() const override { return m_int.m_pDevice; }
  bool setActiveViewport(const OdDbObjectId& viewportId) override {
    OdGsDevice* wrapped = device();
    for (OdInt32 i = 0, n = wrapped->numViews(); i < n; ++i) {
      OdGsClientViewInfo info;
      wrapped->viewAt(i)->clientViewInfo(info);
      if (info.viewportObjectId == viewportId.stub()) {
        m_int.m_activeViewIndex = i;
        return true;
      }
    }
    return false;
  }
  void relinkViewports() override;

  OdGsLayoutHelperInt& helperInt() { return m_int; }

protected:
  // The wrapped device; OdError 254 after the database's destruction took it.
  OdGsDevice* device() const {
    if (m_int.m_pDevice.isNull())
      throw OdError(eNotInitializedYet);
    return m_int.m_pDevice.get();
  }

  OdGsLayoutHelperInt m_int;
};

// Opens a view's viewport object and tells it the view shows it.
void odgsRelinkViewports(OdGsLayoutHelperInt& helperInt);

template <class T>
void OdGsLayoutHelperImpl<T>::relinkViewports() {
  odgsRelinkViewports(m_int);
}
