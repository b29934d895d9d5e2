#pragma once
// OdGsBaseVectorizer: the graphics system's vectorizer, bound to one vectorize view. It runs the
// passes over the view's root drawables (regenerate, display, extents), draws the viewport
// border, and offers the hooks display devices override: recordings, lights, device transforms
// and option queries, which do nothing here.

#include "graphics/system/cache/OdGsExtAccum.h"
#include "graphics/system/vectorizer/OdGiBaseVectorizerImpl.h"
#include "graphics/system/view/OdGsViewImpl.h"

class OdGsBaseVectorizeView;
class OdGsPropertiesDirectRenderOutput;
class OdGsSelectionReactor;
class OdError;
class OdGiMetafile;

class OdGsBaseVectorizer : public OdGiBaseVectorizerImpl {
public:
  // Bits of stateFlags used by the passes.
  enum StateFlags : OdUInt32 {
    kProcessingModelNode = 0x4,
    kDrawingBorder = 0x8,
    kPerLoopRecording = 0x200,
    kStopSelection = 0x2000,
    kExtentsPass = 0x4000,
    kContainerExtents = 0x80000,
  };

  ~OdGsBaseVectorizer() override;

  // Binds the vectorizer to a view.
  virtual void setView(OdGsBaseVectorizeView* view);
  OdGsBaseVectorizeView& vectorizeView() const;

  // --- Device hooks ---------------------------------------------------------------------------
  // A new recording object; null here: the base records nothing.
  virtual OdRxObjectPtr newGsMetafile();
  virtual void beginMetafile(OdRxObject* metafile);
  virtual void endMetafile(OdRxObject* metafile);
  virtual void playMetafile(const OdRxObject* metafile);
  // Called before each display pass.
  virtual void deviceHookA() {}
  // True makes entity nodes keep one recording per viewport.
  virtual bool deviceQueryA() const { return false; }
  virtual bool isViewCacheEmpty() const;
  virtual void drawViewportBorder();
  // Regenerates and draws the root drawables, then the border.
  virtual void vectorizeView();
  virtual void materialHook(OdDbStub*, OdRxObject*) {}
  virtual void addPointLight(const OdRxObject*) {}
  virtual void addSpotLight(const OdRxObject*) {}
  virtual void addDistantLight(const OdRxObject*) {}
  virtual void addWebLight(const OdRxObject* light) { addPointLight(light); }
  virtual void pushDeviceTransform() {}
  virtual void popDeviceTransform() {}
  virtual bool deviceQueryB() const { return true; }
  // True lets the extents pass reuse cached container extents.
  virtual bool deviceQueryC() const { return false; }
  // The embranchment's first output, where what measures or records the geometry attaches.
  virtual OdGiConveyorOutput& drawContextOfBase() { return embranchment().output(); }
  virtual void setDeviceTransform(const OdGeMatrix3d&) {}
  virtual OdGeMatrix3d deviceTransform() const { return OdGeMatrix3d(); }
  // Reports a drawable that failed to draw.
  virtual void deviceHookB(OdDbStub* drawableId, const OdError& error);
  // Has the view's properties display themselves into this vectorizer for the kinds of the
  // flags; false when the view has none.
  virtual bool drawViewBackground(OdGsPropertiesDirectRenderOutput* directOutput, OdUInt32 flags);
  // Sets the view's visual style by id, then displays its visual-style properties.
  void setVisualStyleId(OdDbStub* visualStyleId);
  // The selection walk: the area in device units (one point picks a square of one unit, none
  // selects everything) is turned into eye coordinates, a selection node is put at the end of the
  // conveyor and the view's root drawables are drawn through it; the vectorizer is left as it was
  // found. Errors of the pipeline, the nodes and the reactor pass through.
  virtual void selectByArea(const OdGePoint2d* points, OdInt32 count, OdGsSelectionReactor* reactor,
                            OdInt32 mode);
  // The selection node of a running selection walk; null otherwise.
  OdGiConveyorNode* selectionNode() const { return m_selectionNode; }
  // The embranchment's branch output, where the device attaches.
  virtual OdGiConveyorOutput& viewHelperQuery() { return embranchmentBranchOutput(); }
  OdGiConveyorOutput& embranchmentBranchOutput() { return embranchment().secondOutput(); }
  virtual void displayDrawables(bool regenerate);
  virtual void regenerateDrawables(bool regenerate);
  virtual void setRenderType(OdInt32 renderType) { m_renderType = renderType; }
  // The linetyper's two options: analytic circles (A sets, B answers) and analytic curves (C
  // sets, D answers).
  virtual void conveyorHookA(bool analytic) { linetyper().setCirclesAnalytic(analytic); }
  virtual bool conveyorHookB() const { return linetyper().circlesAnalytic(); }
  virtual void conveyorHookC(bool analytic) { linetyper().setCurvesAnalytic(analytic); }
  virtual bool conveyorHookD() const { return linetyper().curvesAnalytic(); }
  OdInt32 renderType() const { return m_renderType; }

  bool isLastRecordingEmpty() const { return m_lastRecordingEmpty; }
  void setLastRecordingEmpty(bool empty) { m_lastRecordingEmpty = empty; }
  OdInt32 threadSlot() const { return m_threadSlot; }
  void setThreadSlot(OdInt32 slot) { m_threadSlot = slot; }
  OdGsExtAccum& regenAccumulator() const { return *m_regenAccumulator; }

  void beginVectorization() override;
  void endVectorization() override;
  bool regenAbort() const override;
  using OdGiBaseVectorizerImpl::setVisualStyleHook;
  // Hands the style to the view.
  void setVisualStyleHook(const OdGiVisualStyle& visualStyle) override;
  // Draws the drawable; an error it raises goes to deviceHookB with its id and drawing goes on.
  bool doDraw(OdUInt32 drawableFlags, const OdGiDrawable* drawable) override;

protected:
  // Makes the regeneration accumulator (OdError 254 while "OdGsExtAccum" is not registered).
  OdGsBaseVectorizer();

  // Draws the drawable with the output in world coordinates into the accumulator.
  void accumulateWorldExtents(const OdGiDrawable* drawable, OdGsExtAccum& accumulator);
  OdGsExtAccum& extentsAccumulator();

private:
  void setView(OdGsViewImpl* view) override;
  void regenerateUnmodelled(OdGsViewImpl::DrawableHolder& holder, bool regenerate);

  bool m_lastRecordingEmpty = false;
  OdGsExtAccumPtr m_regenAccumulator;
  OdInt32 m_playValue = 0;
  OdInt32 m_renderType = 0;
  bool m_contextOption = false;
  OdGsExtAccumPtr m_extentsAccumulator;
  OdInt32 m_threadSlot = 0;
  OdGiConveyorNode* m_selectionNode = nullptr;
};
