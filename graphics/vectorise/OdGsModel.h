#pragma once
// OdGsModel: the graphics cache of one set of drawables, as a rule one database shown by one or
// more views. Database objects tell it when a drawable was added, modified or erased, with its
// parent by id or as a drawable, and ask it to highlight their geometry; it keeps a model
// transform, render type, render-mode override, insertion mode and visual style. Abstract here;
// the graphics system implements it (OdGsBaseModel).

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

class OdDbStub;
class OdGeMatrix3d;
class OdGiDrawable;
class OdGiPathNode;
class OdGiVisualStyle;
class OdGsView;

class OdGsModel : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsModel);

public:
  // Opens a drawable by id; null when it cannot be opened.
  using OpenDrawableFn = OdSmartPtr<OdGiDrawable> (*)(OdDbStub* id);

  // What invalidate(hint) drops.
  enum InvalidationHint : OdInt32 {
    kInvalidateNothing = 0,
    kInvalidateViewProps = 1, // the view-properties records
    kInvalidateAll = 2,       // every node, the changed layers, the linetype caches, the records
    kInvalidateMaterials = 3, // every material node
    kInvalidateLinetypes = 4, // each view's linetype cache
  };

  // The render mode of setRenderModeOverride that means none.
  static constexpr OdInt32 kNoRenderModeOverride = 7;

  virtual void setOpenDrawableFn(OpenDrawableFn openDrawable) = 0;

  // `added` now stands in the model, below the drawable whose id is `parentId` (or below
  // `parent`; null: at the top).
  virtual void onAdded(OdGiDrawable* added, OdDbStub* parentId) = 0;
  virtual void onAdded(OdGiDrawable* added, OdGiDrawable* parent) = 0;
  // `modified` changed; its node must be regenerated.
  virtual void onModified(OdGiDrawable* modified, OdDbStub* parentId) = 0;
  virtual void onModified(OdGiDrawable* modified, OdGiDrawable* parent) = 0;
  // `erased` went away from the model.
  virtual void onErased(OdGiDrawable* erased, OdDbStub* parentId) = 0;
  virtual void onErased(OdGiDrawable* erased, OdGiDrawable* parent) = 0;

  // Drops what was cached for the view; null: for every view of the model.
  virtual void invalidate(OdGsView* view) = 0;
  // Any other hint than those above: OdError 5, nothing changed.
  virtual void invalidate(InvalidationHint hint) = 0;

  virtual void setTransform(const OdGeMatrix3d& transform) = 0;
  virtual OdGeMatrix3d transform() const = 0;

  // Shows highlighted (or no longer) the cached geometry the path leads to, in the view (null:
  // every view).
  virtual void highlight(const OdGiPathNode& path, bool highlightOn = true,
                         const OdGsView* view = nullptr) = 0;

  virtual void setRenderType(OdInt32 renderType) = 0;
  virtual OdInt32 renderType() const = 0;
  virtual void setRenderModeOverride(OdInt32 renderMode = kNoRenderModeOverride) = 0;
  // 1: drawables added to a container go to the front of its list.
  virtual void setInsertionMode(OdInt32 mode) = 0;
  virtual OdInt32 insertionMode() const = 0;

  virtual void setVisualStyle(const OdGiVisualStyle& visualStyle) = 0;
  virtual void setVisualStyle(OdDbStub* visualStyleId) = 0;
  // False when the model has no visual style.
  virtual bool visualStyle(OdGiVisualStyle& visualStyle) const = 0;
  // The id of a visual style set by id, else null.
  virtual OdDbStub* visualStyle() const = 0;
};

using OdGsModelPtr = OdSmartPtr<OdGsModel>;
