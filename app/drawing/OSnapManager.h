#pragma once
// OSnapManager: the object snap of a drawing view. It searches the entities under a pick box
// around the cursor for their snap points (a selection of the graphics view that calls it back
// path by path), keeps the best candidate, remembers the centres it met (up to 8) and draws the
// markers as a drawable of the view.

#include "database/core/OdDbObjectId.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiDrawableImpl.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "runtime/containers/OdArray.h"

class OdDbEntity;
class OdGeMatrix3d;
class OdGsView;

class OSnapManager : public OdGiDrawableImpl<OdGiDrawable>, public OdGsSelectionReactor {
public:
  // Candidates at this many device pixels or more from the cursor are refused.
  static constexpr double kSnapRadius = 15.0;
  // The most centres remembered.
  static constexpr unsigned kMaxCentres = 8;

  struct CentreEntry {
    // The entity that gave the centre, then the block references around it, innermost first.
    OdArray<OdDbObjectId> path;
    OdGsMarker marker = -1;
    OdGePoint3d point;
  };

  OSnapManager();

  // Looks for a snap point near the world point in the view; a found point replaces it, else it
  // stays exactly as it came. True when the markers must be redrawn (the centre memory was
  // touched or the snap point changed). A cursor whose device coordinates do not fit 32 bits
  // counts as no snap: the point, the best candidate and the markers stay as they were.
  bool searchSnap(OdGsView* view, OdGePoint3d& point, const OdGePoint3d* reference);

  // The selection's call for one path: 2 when the path's object is no entity, else 0.
  OdUInt32 onPathSelected(const OdGiPathNode& path, const OdGiViewport& viewport);
  OdUInt32 reportPath(const OdGiPathNode& path, const OdGiViewport& viewport) override {
    return onPathSelected(path, viewport);
  }
  bool reportDrawable(const OdGiDrawableDesc&) override { return false; }

  // Bit (1 << mode) switches snap mode 1 to 10 on; -1 at construction.
  OdUInt32 modeMask() const { return m_modeMask; }
  void setModeMask(OdUInt32 mask) { m_modeMask = mask; }
  // 0 no snap point, 1 to 10 the mode of the best point.
  OdInt32 bestMode() const { return m_bestMode; }
  const OdGePoint3d& bestPoint() const { return m_bestPoint; }
  const OdArray<CentreEntry>& centres() const { return m_centres; }

  // The start of a search: keeps the view, the cursor point and the reference, and tests the last
  // best point against the new cursor; without one, or when it fails, the best is reset (mode
  // 100, distance DBL_MAX, point (1e100, 1e100, 1e100)).
  void beginSearch(OdGsView* view, OdGePoint3d* point, const OdGePoint3d* reference);
  // The candidate test against the search's cursor: taken when it is less than 15 device pixels
  // away, strictly closer than the best so far and of a mode not above the best one.
  bool checkCandidate(const OdGePoint3d& candidate, OdInt32 mode);
  // Adds the entry unless one of the same marker and path exists; drops the oldest beyond 8.
  void rememberCentre(const CentreEntry& entry);

protected:
  OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool subWorldDraw(OdGiWorldDraw*) const override { return false; }
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;

private:
  void invalidateMarkerArea(const OdGePoint3d& point) const;
  void collect(const OdDbEntity& entity, const OdGiPathNode& path, OdUInt32 mask,
               const OdGeMatrix3d& modelToWorld, const OdGeMatrix3d& worldToModel,
               const OdGeMatrix3d& worldToEye);

  OdGsView* m_view = nullptr;
  OdGePoint3d* m_point = nullptr;
  const OdGePoint3d* m_reference = nullptr;
  OdUInt32 m_modeMask = 0xFFFFFFFFu;
  OdGePoint3dArray m_snapPoints;
  double m_bestDistance;
  OdGePoint3d m_bestPoint;
  OdInt32 m_bestMode = 0;
  bool m_centresChanged = false;
  OdArray<CentreEntry> m_centres;
};
