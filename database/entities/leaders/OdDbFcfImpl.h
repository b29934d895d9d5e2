#pragma once
// The data of a feature control frame and its per-scale layout cache.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

#include <vector>

class OdDbFcf;
class OdDbFiler;
class OdDbObjectContextData;
class OdGiCommonDraw;
class OdGiGeometry;
class OdGiViewportDraw;
class OdGiWorldGeometry;

// One text piece of a laid-out frame: its style, its characters and its position (in world
// coordinates once the layout is complete).
struct FcfTextItem {
  OdGiTextStyle style;
  OdGePoint3d position;
  OdString string;
};

// The layout of one annotation scale: per row the x of its vertical box edges (in layout
// coordinates) and half its height, and the text pieces. Rows left empty: not laid out yet.
struct FcfLayoutCacheEntry {
  double annotationScale = 1.0;
  std::vector<FcfTextItem> textItems;
  std::vector<std::vector<double>> rowBoxEdges;
  std::vector<double> rowHalfHeights;
};

class OdDbFcfImpl : public OdDbEntityImpl {
public:
  // With its context data manager, so that the per-scale data stored with a frame is loaded.
  OdDbFcfImpl();
  static OdDbFcfImpl* getImpl(const OdDbFcf* frame);

  // Empties the whole layout cache.
  void invalidateLayout() { layoutCache.clear(); }
  // Empties the entry of one annotation scale (its key stays).
  void invalidateLayout(double scale);
  // The text as the filer's file holds it: narrow through the effective text style's code
  // pages for file filers before 2007.
  OdString filedText(const OdDbFiler* filer, const OdDbFcf* frame) const;

  // X the direction (not normalised), Z the normal, Y = Z x X normalised.
  void getFrameAxes(const OdGeVector3d& direction, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                    OdGeVector3d& zAxis) const;
  // The axes of the frame's coordinate system for the context data (the frame's own direction
  // without it); returns the y axis. A zero y axis stays zero and the geometry error hook gets
  // eInvalidInput.
  OdGeVector3d getFrameAxes(const OdDbObjectContextData* context, OdGeVector3d& xAxis,
                            OdGeVector3d& yAxis, OdGeVector3d& zAxis) const;
  void frameAxes(const OdGeVector3d& direction, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                 OdGeVector3d& zAxis) const {
    getFrameAxes(direction, xAxis, yAxis, zAxis);
  }
  // Maps layout coordinates (rows along +x through the location) to world coordinates.
  OdGeMatrix3d frameTransform(const OdGePoint3d& origin, const OdGeVector3d& direction) const;

  // The location and direction in use with the context data (the frame's own without one).
  OdGePoint3d locationFor(const OdDbObjectContextData* context) const;
  OdGeVector3d directionFor(const OdDbObjectContextData* context) const;

  // The entry of the scale, laid out when it is empty (the style's change counter checked
  // first). The lock of the database's mutex pool is held meanwhile when several threads run.
  const FcfLayoutCacheEntry& layout(const OdDbFcf* frame, const OdDbObjectContextData* context,
                                    double scale);
  // Lays out the frame for the draw (annotative: at the draw's scale) and draws it; at the
  // extents pass a world draw gets the outline's extents only.
  void layoutAndDraw(const OdDbFcf* frame, OdGiCommonDraw* draw, OdGiViewportDraw* viewportDraw,
                     OdGiGeometry& geometry, OdGiWorldGeometry* worldGeometry, bool annotative);
  // The entry of the current annotation scale (1 without context data), laid out; with its
  // location and direction.
  const FcfLayoutCacheEntry& currentLayout(const OdDbFcf* frame, OdGePoint3d& origin,
                                           OdGeVector3d& direction);
  // Draws a complete entry.
  void drawLayout(const OdDbFcf* frame, OdGiCommonDraw* draw, OdGiGeometry& geometry,
                  const FcfLayoutCacheEntry& entry, const OdGePoint3d& origin,
                  const OdGeVector3d& direction) const;

  OdDbObjectId dimensionStyleId;
  OdGePoint3d location;
  OdString text;
  OdGeVector3d xDirection = OdGeVector3d::kXAxis;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  double legacyR14Value = 0.0;
  std::vector<FcfLayoutCacheEntry> layoutCache;
  OdInt32 dimStyleChangeCount = 0;
  // Set by the first close of a new frame, which links it to its style.
  bool m_bClosed = false;
};
