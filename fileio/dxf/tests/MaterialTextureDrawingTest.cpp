// A corpus drawing drawn shaded through a device that keeps material items and one texture
// manager, as a shading device does: a diffuse image that cannot be read is notified as started
// and failed, the item keeps no diffuse entry, and the faces are still drawn.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "graphics/system/module/OdGsModuleObject.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/view/OdGsBaseMaterialView.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

// The faces a shading view drew, each with whether its material item held a diffuse texture.
struct DrawnFace {
  std::size_t points = 0;
  bool hasItem = false;
  bool textured = false;
};

// The texture manager the test device shares between its views.
OdGiMaterialTextureManager* g_manager = nullptr;

// A shading view: material items made per material, their diffuse textures loaded from the
// material's map through the device's manager and removed again when the load fails.
class TexturingVectorizer : public OdGsBaseMaterialViewPC {
public:
  TexturingVectorizer() {
    setMaterialOptions(kMapping | kMaterialItems);
    output().setDestGeometry(m_faces);
    m_faces.setDrawContext(this);
  }

  OdGiMaterialItemPtr createMaterialItem(OdGiMaterialItem*, const OdGiMapper&,
                                         OdDbStub* materialId) override {
    const OdGiMaterialItemPtr item = OdGiMaterialItem::createObject();
    const OdGiDrawablePtr material = materialId ? context()->openDrawable(materialId) : nullptr;
    if (material.isNull())
      return item;
    OdStaticRxObject<OdGiMaterialTraitsTaker> traits;
    material->setAttributes(&traits);
    const OdGiMaterialMapValue& diffuse = traits.materialTraitsData().m_diffuseMap;
    if (diffuse.m_source == OdGiMaterialMapValue::kSourceNone)
      return item;
    const OdGiMaterialTextureEntryPtr entry = item->createDiffuseTexture();
    if (!entry->loadFromMap(OdGiTextureDeviceInfo(),
                            OdGiDefaultMaterialTextureDataImpl::classDescriptor(), context(),
                            diffuse, g_manager))
      item->removeDiffuseTexture();
    return item;
  }

  void endVectorization() override {
    std::vector<OdTestGsDrawn> drawn;
    {
      const std::lock_guard<std::mutex> lock(s_lock);
      for (const OdTestSimplifiedPrimitive& primitive : m_faces.primitives()) {
        if (primitive.kind != OdTestSimplifiedPrimitive::kPolyline)
          s_faces.push_back({primitive.points.size(), m_itemAtFace, m_texturedAtFace});
        drawn.push_back(OdTestGsDrawn{view().viewId(), primitive, false});
      }
    }
    // The device paints what its views drew, in device pixels.
    if (auto* device = dynamic_cast<OdTestGsDevice*>(view().baseDevice()))
      device->recordDrawn(drawn);
    m_faces.clear();
    OdGsBaseMaterialViewPC::endVectorization();
  }

  static inline std::mutex s_lock;
  static inline std::vector<DrawnFace> s_faces;

private:
  // Notes the current item's texture as the traits reach the faces.
  class FaceRecorder : public OdTestRecordingSimplifier {
  public:
    explicit FaceRecorder(TexturingVectorizer& owner) : m_owner(owner) {}
    void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                    const OdGeVector3d* normal) override {
      m_owner.noteItem();
      OdTestRecordingSimplifier::polygonOut(numPoints, vertexList, normal);
    }
    void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override {
      m_owner.noteItem();
      OdTestRecordingSimplifier::triangleOut(vertexIndices, normal);
    }
    using OdGiGeometrySimplifier::polygonOut;

  private:
    TexturingVectorizer& m_owner;
  };
  void noteItem() {
    m_itemAtFace = currentMaterialItem() != nullptr;
    m_texturedAtFace = m_itemAtFace && currentMaterialItem()->haveDiffuseTexture();
  }

  FaceRecorder m_faces{*this};
  bool m_itemAtFace = false;
  bool m_texturedAtFace = false;
};
using TexturingView = OdGsBaseVectorizeViewJoinMT<TexturingVectorizer>;

class TexturingModule : public OdTestGsModule {
protected:
  OdSmartPtr<OdGsViewImpl> newViewObject() override {
    return OdRxObjectImpl<TexturingView, OdGsViewImpl>::createObject();
  }
};

class NotedLoads : public OdGiMaterialTextureLoadPE {
public:
  void addReference() override {}
  void releaseReference() override {}
  void textureLoadStarted(const OdString& file, OdRxObject*) override { note("started", file); }
  void textureLoaded(const OdString& file, OdRxObject*) override { note("loaded", file); }
  void textureLoadFailed(const OdString& file, OdRxObject*) override { note("failed", file); }
  std::vector<std::string> events;

private:
  void note(const char* what, const OdString& file) {
    const std::string name = narrow(file);
    events.push_back(std::string(what) + " " + name.substr(name.find_last_of("\\/") + 1));
  }
};

TEST(MaterialTextureDrawing, AnUnreadableDiffuseImageLeavesTheFacesUntextured) {
  DxfEngineScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream("libredwg/2004/material.dwg"),
                                                        false, false);
            }),
            eOk);
  // The drawing's SOLID takes its brown tile material (in the file it draws ByLayer).
  const OdDbDictionaryPtr materials =
      OdDbDictionary::cast(database->getMaterialDictionaryId(false).openObjectOrNull());
  ASSERT_FALSE(materials.isNull());
  const OdDbObjectId brown = materials->getEntryId(u"1.5in Square - Brown");
  ASSERT_FALSE(brown.isNull());
  OdDbSolidPtr solid;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && solid.isNull(); it->step())
    solid = OdDbSolid::cast(it->objectId().openObjectOrThrow(OdDb::kForWrite).get());
  ASSERT_FALSE(solid.isNull());
  ASSERT_EQ(solid->setMaterialId(brown), eOk);
  OdGeExtents3d extents;
  ASSERT_EQ(solid->getGeomExtents(extents), eOk);
  solid.release();

  const OdSmartPtr<OdGiContextForDbDatabase> context = OdGiContextForDbDatabase::createObject();
  context->setDatabase(database.get());
  const OdGiMaterialTextureManagerPtr manager = OdGiMaterialTextureManager::createObject();
  g_manager = manager.get();
  TexturingVectorizer::s_faces.clear();
  NotedLoads loads;
  OdGiMaterialTextureEntry::classDescriptor()->attachExtension(
      OdGiMaterialTextureLoadPE::classDescriptor(), &loads);
  std::size_t litPixels = 0;
  odgsAcquireModule();
  {
    const OdSmartPtr<TexturingModule> module = OdRxObjectImpl<TexturingModule>::createObject();
    const OdGsDevicePtr device = module->createDevice();
    device->setUserGiContext(context.get());
    device->onSize(OdGsDeviceRect{0, 200, 200, 0});
    const OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, 200, 200, 0});
    const OdGePoint3d centre = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2;
    const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
    view->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis, size.x * 1.5,
                  size.y * 1.5);
    view->setMode(OdGsView::kGouraudShaded);
    view->add(space.get(), nullptr);
    device->update();
    // The frame read back: the filled face covers far more than the outline would.
    OdTestRasterizer picture(200, 200);
    static_cast<OdTestGsDevice&>(*device).paint(picture);
    litPixels = picture.litPixels().size();
    view->eraseAll();
  }
  odgsReleaseModule();
  OdGiMaterialTextureEntry::classDescriptor()->detachExtension(
      OdGiMaterialTextureLoadPE::classDescriptor());
  g_manager = nullptr;

  EXPECT_EQ(loads.events,
            (std::vector<std::string>{"started Finishes.Flooring.Tile.Square.Brown.png",
                                      "failed Finishes.Flooring.Tile.Square.Brown.png"}));
  // The SOLID is drawn filled, with its material's item and without a texture.
  EXPECT_GT(litPixels, 5000u);
  ASSERT_FALSE(TexturingVectorizer::s_faces.empty());
  for (const DrawnFace& face : TexturingVectorizer::s_faces) {
    EXPECT_GE(face.points, 3u);
    EXPECT_TRUE(face.hasItem);
    EXPECT_FALSE(face.textured);
  }
}

} // namespace
