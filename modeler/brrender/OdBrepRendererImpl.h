#pragma once
// The brep renderer's implementation. Edge modes walk the brep with the traversers and draw each
// edge curve under the edge's colour with its selection marker: face k (0-based in the brep's
// face order) gets 4k + 5, edge k 4k + 6.

#include "modeler/brrender/OdBrepRenderer.h"

class wrRenderCache;

class OdBrepRendererImpl : public OdBrepRenderer {
public:
  OdBrepRendererImpl() = default;
  OdBrepRendererImpl(const OdBrepRendererImpl&) = delete;
  OdBrepRendererImpl& operator=(const OdBrepRendererImpl&) = delete;
  ~OdBrepRendererImpl() override;

  void attachBrep(const OdBrBrep* brep) override { m_pBrep = brep; }
  void enableCache() override { m_cacheEnabled = true; }
  void disableCache(bool dropCache) override;
  bool isCacheEnabled() const override { return m_cacheEnabled; }
  void setRenderParams(const wrRenderParams* params) override { m_pParams = params; }
  const wrRenderParams* renderParams() const override { return m_pParams; }
  bool drawBrep(OdGiCommonDraw* draw, OdUInt32 modeFlags,
                const OdInt32* isolineCounts = nullptr) override;
  // Tessellates into the cache first when there is none; false when no cache can be built.
  // Without caching enabled no cache is kept afterwards.
  bool drawViewSilhouettes(OdGiViewportDraw* viewportDraw) override;
  // Nothing while there is no render cache.
  void transformCache(const OdGeMatrix3d& matrix) override;
  OdString damageReport() const override { return m_damage; }

  // The shaded tessellation kept between draws; null when there is none.
  const wrRenderCache* renderCache() const { return m_pCache; }

  // The marker of face k and edge k (0-based).
  static constexpr OdInt32 faceMarker(OdInt32 k) { return 4 * k + 5; }
  static constexpr OdInt32 edgeMarker(OdInt32 k) { return 4 * k + 6; }

private:
  // Every edge, or only the edges in no loop (the free edges drawn with shells).
  void drawEdges(OdGiCommonDraw* draw, bool freeOnly) const;
  void drawOrderedEdges(OdGiCommonDraw* draw) const;

  const OdBrBrep* m_pBrep = nullptr;
  bool m_cacheEnabled = false;
  const wrRenderParams* m_pParams = nullptr;
  wrRenderCache* m_pCache = nullptr;
  OdString m_damage;
};
