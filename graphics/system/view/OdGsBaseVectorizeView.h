#pragma once
// OdGsBaseVectorizeView: a view that draws through vectorizers it borrows (getVectorizer) and
// gives back (releaseVectorizer). It keeps the user drawing context and runs the three passes a
// device drives: update (a device without partial update), regenerate and display.

#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"

class OdGsBaseVectorizer;

class OdGsBaseVectorizeView : public OdGsViewImpl {
public:
  ~OdGsBaseVectorizeView() override;

  // The user context; without one the context of the view's vectorizer.
  OdGiContext* userGiContext() const override;
  // Stores the context and invalidates the view.
  void setUserGiContext(OdGiContext* context) override;
  void update() override;
  // Extents of the view content in eye coordinates; false without any.
  bool eyeExtents(OdGeBoundBlock3d& extents) override;
  // Extents of the view content in world coordinates, measured as eyeExtents measures them (from
  // the graphics cache where it serves the view); false without any.
  bool worldExtents(OdGeExtents3d& extents);
  // The world extents of the view's content when the graphics cache serves them whole: the view
  // shows that drawable alone, as a container of a model that is up to date for the view and
  // holds nothing unbounded (whose extents would be the view's). True when served, `extents`
  // invalid for a drawing with nothing to measure; false, nothing measured, otherwise.
  bool cachedWorldExtents(OdDbStub* drawableId, OdGeExtents3d& extents);
  // Runs the device's geometry pass when the view has a device.
  virtual void updateDeviceGeometry();
  // The selection walk through a borrowed vectorizer; an invalid view of a device with partial
  // update has its geometry updated first.
  void selectImpl(const OdGePoint2d* points, OdInt32 count, OdGsSelectionReactor* reactor,
                  OdInt32 mode) override;
  virtual OdInt32 maxVectorizers() const = 0;
  // A vectorizer bound to this view (forUpdate: taken for an update).
  virtual OdGsBaseVectorizer* getVectorizer(bool forUpdate) = 0;
  virtual void releaseVectorizer(OdGsBaseVectorizer* vectorizer) = 0;

  // The device's geometry pass: regenerate the root drawables.
  void regenerate();
  // The device's screen pass: draw the cached content and the border.
  void display();
  // Numbers the vectorizer's thread slot from the device counter (counted, slot below 0), sets
  // it (counted) or clears it (not counted).
  void assignThreadSlot(OdGsBaseVectorizer& vectorizer, bool counted, OdInt32 slot = -1);

protected:
  OdGsBaseVectorizeView();
  // Gives a vectorizer back: its slot is cleared and, outside a parallel display, the device's
  // counter reset.
  void giveBack(OdGsBaseVectorizer* vectorizer);

  OdGiContextPtr m_userContext;
};

// Borrows a vectorizer for a scope and gives it back on every way out.
class OdGsVectorizerScope {
public:
  OdGsVectorizerScope(OdGsBaseVectorizeView& view, bool forUpdate);
  ~OdGsVectorizerScope();
  OdGsVectorizerScope(const OdGsVectorizerScope&) = delete;
  OdGsVectorizerScope& operator=(const OdGsVectorizerScope&) = delete;

  OdGsBaseVectorizer& operator*() const { return *m_pVectorizer; }
  OdGsBaseVectorizer* operator->() const { return m_pVectorizer; }

private:
  OdGsBaseVectorizeView& m_view;
  OdGsBaseVectorizer* m_pVectorizer;
};
