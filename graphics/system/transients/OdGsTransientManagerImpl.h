#pragma once
// The transient manager of a vectorize device: files each transient drawable under a drawing mode
// (0 to 5), a sub-mode and viewport numbers, adds it to the views that show those viewports with
// one model per mode, and orders a new sub-mode before the next higher one in each view. The
// protocol extension attached to the device class hands clients a device's manager.

#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/contextual/OdGiTransientManager.h"
#include "runtime/objects/RxObjectImpl.h"

#include <map>
#include <vector>

class OdGsBaseVectorizeDevice;
class OdGsViewImpl;

class OdGsTransientManagerImpl : public OdGiTransientManager {
public:
  static constexpr OdInt32 kModeCount = 6;

  // A manager for the device, counted.
  static OdGiTransientManagerPtr create(OdGsBaseVectorizeDevice* device);

  bool addTransientDrawable(OdGiDrawable* drawable, OdInt32 mode, OdInt32 subMode,
                            const OdGiViewportNumbers& viewports) override;
  bool eraseTransientDrawable(OdGiDrawable* drawable,
                              const OdGiViewportNumbers& viewports) override;
  bool eraseTransientGroup(OdInt32 mode, OdInt32 subMode,
                           const OdGiViewportNumbers& viewports) override;
  void updateTransientDrawable(OdGiDrawable* drawable,
                               const OdGiViewportNumbers& viewports) override;
  bool addChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) override;
  bool eraseChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) override;
  void updateChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) override;
  OdUInt32 findFreeSubMode(OdInt32 mode, OdInt32& subMode,
                           const OdGiViewportNumbers& viewports) override;

  // The model of a mode, null until a view showed a drawable of it.
  OdGsModel* modeModel(OdInt32 mode) const;
  // Whether the manager holds the drawable, and the number of its placements.
  bool holds(const OdGiDrawable* drawable) const;
  std::size_t placementCount(const OdGiDrawable* drawable) const;

protected:
  OdGsTransientManagerImpl() = default;

private:
  struct Placement {
    OdUInt32 viewport;
    OdInt32 mode;
    OdInt32 subMode;
    bool operator==(const Placement&) const = default;
  };
  struct DrawableRecord {
    OdGiDrawablePtr drawable;
    std::vector<Placement> placements;
  };
  using SubModeMap = std::map<OdInt32, std::vector<DrawableRecord*>>;
  struct ModeRecord {
    OdGsModelPtr model;
    std::map<OdUInt32, SubModeMap> viewports;
  };

  OdGiViewportNumbers resolve(const OdGiViewportNumbers& viewports) const;
  OdGsViewImpl* findView(OdUInt32 viewport) const;
  void removePlacement(DrawableRecord& record, const Placement& placement);
  void releaseModelIfUnused(ModeRecord& modeRecord);
  // The lowest value from `from` on that is no sub-mode of the viewport (-1: none).
  OdInt64 freeFrom(const ModeRecord& modeRecord, OdUInt32 viewport, OdInt64 from) const;
  static void placeBefore(OdGsViewImpl& view, OdGiDrawable* drawable, OdGiDrawable* following,
                          OdGsModel* model);

  OdGsBaseVectorizeDevice* m_pDevice = nullptr;
  ModeRecord m_modes[kModeCount];
  std::map<const OdGiDrawable*, DrawableRecord> m_drawables;
};

// The protocol extension of the device class: one static instance.
class OdGsTransientManagerPEImpl : public OdGiTransientManagerPE {
public:
  OdGiTransientManager* transientManager(OdGsDevice* device) const override;
  void setTransientManager(OdGsDevice* device, OdGiTransientManager* manager) override;

  static OdGsTransientManagerPEImpl& instance();
};

// Attach and detach the extension on the vectorize device's class (graphics module start, stop).
void odgsAttachTransientManagerPE();
void odgsDetachTransientManagerPE();
