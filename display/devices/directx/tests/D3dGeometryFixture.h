#pragma once
// A Direct3D geometry over a counting device and its state cache, bound to a test view's
// vectoriser, with the record allocator and the two classes of the module in place.

#include "display/devices/directx/D3dRenderStateCache.h"
#include "display/devices/directx/ExGiDirectXGeometry.h"
#include "display/devices/directx/tests/D3dCountingDevice.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"

#include <vector>

class D3dGeometryFixture : public OdTestGsFixture {
protected:
  D3dGeometryFixture() {
    odgiReferenceChunkAllocator(1, true);
    ExGiDirectXGeometry::rxInit();
    ExGiDirectXMetafile::rxInit();
    m_view = addView(OdGsDeviceRect{0, 100, 100, 0});
    m_d3d = new D3dCountingDevice;
    m_cache.device = m_d3d;
    m_cache.reload();
    m_geometry = ExGiDirectXGeometry::createObject();
    m_geometry->setD3dDevice(m_d3d);
    m_geometry->setStateCache(&m_cache);
    setMode(0);
  }
  ~D3dGeometryFixture() override {
    m_geometry.release();
    m_d3d->Release();
    ExGiDirectXMetafile::rxUninit();
    ExGiDirectXGeometry::rxUninit();
    odgiReferenceChunkAllocator(1, false);
  }

  OdGsBaseVectorizer& vectorizer() { return joinOf(m_view); }
  // The view's render mode, bound into the geometry.
  void setMode(OdInt32 mode) {
    m_view->setMode(mode);
    m_geometry->setDrawContext(&vectorizer());
    m_geometry->beginView(&vectorizer());
  }
  void polyline(std::vector<OdGePoint3d> points) {
    m_geometry->polylineOut(OdInt32(points.size()), points.data());
  }
  // One triangle of the vertex list (0,0,0), (1,0,0), (0,1,0).
  void triangle(const OdGeVector3d* normal = nullptr) {
    static const OdGePoint3d kCorners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m_geometry->setVertexData(3, kCorners);
    const OdInt32 indices[3] = {0, 1, 2};
    m_geometry->triangleOut(indices, normal);
  }
  // The records of a chain, in order.
  static std::vector<const D3dRecord*> records(const D3dHeadRecord& chain) {
    std::vector<const D3dRecord*> found;
    for (const D3dRecord* record = chain.next; record; record = record->next)
      found.push_back(record);
    return found;
  }

  OdGsViewImplPtr m_view;
  D3dCountingDevice* m_d3d = nullptr;
  D3dRenderStateCache m_cache;
  ExGiDirectXGeometryPtr m_geometry;
};
