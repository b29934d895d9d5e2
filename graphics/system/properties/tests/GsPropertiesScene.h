/*
 * Builds a small view whose settings come from fake drawables and records what reaches the
 * vectorizer. The fixture registers the drawables by id in its context, and their callbacks read
 * the fixture's members at each call, so a test changes a member and calls drawFrame again.
 * Vectorizers are created by the device and cannot be handed a recorder, so instructions and
 * results pass through one shared log, which the fixture's constructor clears.
 */
#pragma once
// A test scene for view properties: a device whose vectorizers draw the view's properties before
// the drawables and log the shells and visual styles they receive; fake viewport, background,
// visual-style, render-settings drawables reached through a test context by id.

#include "graphics/system/backgrounds/OdGsBackground.h"
#include "graphics/system/properties/OdGsProperties.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/visualstyle/OdGiVisualStyleDataContainer.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"

#include <vector>

// Also used for the direct output's polygons. For a shell without true colours the colour list
// stays empty.
struct GsShellCall {
  std::vector<OdGePoint3d> points;
  std::vector<OdCmPackedColor> colors;
};

// What the scene's vectorizers do and saw.
struct GsPropertiesLog {
  bool drawBackground = false;
  // 31 is 1 + 2 + 4 + 8 + 16, the bits of the five kinds.
  OdUInt32 flags = 31;
  // Not owned; a test that sets it must keep the output alive while frames are drawn.
  OdGsPropertiesDirectRenderOutput* directOutput = nullptr;
  std::vector<GsShellCall> shells;
  std::vector<const OdGiVisualStyle*> styles;
  // The result of the latest drawViewBackground call; a pass with drawBackground off leaves it
  // unchanged.
  bool answered = false;
};

// One log for the whole process, so entries from several frames of a test add up unless the test
// clears them.
inline GsPropertiesLog& gsPropertiesLog() {
  static GsPropertiesLog log;
  return log;
}

class GsPropertiesVectorizer : public OdTestGsVectorizer {
public:
  // The background comes before the base class's work, so its shells stand ahead of the drawables'
  // shells in the log.
  void vectorizeView() override {
    GsPropertiesLog& log = gsPropertiesLog();
    if (log.drawBackground)
      log.answered = drawViewBackground(log.directOutput, log.flags);
    OdTestGsVectorizer::vectorizeView();
  }
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
             const OdGiVertexData* vertexData) override {
    GsShellCall call;
    // Points and colours are copied because the log is read after this call has returned. Colours
    // are taken per vertex, so the array must hold numVertices entries.
    call.points.assign(vertexList, vertexList + numVertices);
    if (vertexData && vertexData->trueColors())
      call.colors.assign(vertexData->trueColors(), vertexData->trueColors() + numVertices);
    gsPropertiesLog().shells.push_back(call);
    OdTestGsVectorizer::shell(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                              vertexData);
  }
  using OdTestGsVectorizer::setVisualStyleHook;
  void setVisualStyleHook(const OdGiVisualStyle& style) override {
    // Logs the address and not a copy, so an entry may be compared with a style but read only
    // while that style lives.
    gsPropertiesLog().styles.push_back(&style);
    OdTestGsVectorizer::setVisualStyleHook(style);
  }
};

class GsPropertiesModule : public OdTestGsModule {
protected:
  // Puts the logging vectorizer into the views that the device creates.
  OdSmartPtr<OdGsViewImpl> newViewObject() override {
    return OdRxObjectImpl<OdGsBaseVectorizeViewJoinMT<GsPropertiesVectorizer>,
                          OdGsViewImpl>::createObject();
  }
};

// A recording direct output with the flags given.
class GsDirectOutput : public OdGsPropertiesDirectRenderOutput {
public:
  explicit GsDirectOutput(OdUInt32 flags) : m_flags(flags) {}
  OdUInt32 directRenderFlags() const override { return m_flags; }
  void directRenderPolygon(OdUInt32 count, const OdGePoint3d* points,
                           const OdCmPackedColor& color) override {
    // One colour stands for the whole polygon, whereas a gradient polygon below records one for
    // each point.
    m_polygons.push_back({std::vector<OdGePoint3d>(points, points + count), {color}});
  }
  void directRenderGradientPolygon(OdUInt32 count, const OdGePoint3d* points,
                                   const OdCmPackedColor* colors) override {
    m_gradients.push_back({std::vector<OdGePoint3d>(points, points + count),
                           std::vector<OdCmPackedColor>(colors, colors + count)});
  }
  void directRenderImage(const OdGePoint3d* points, const OdGiRasterImage*, OdUInt32 columns,
                         OdUInt32 rows) override {
    // Reads exactly four corners, which the caller must supply; the raster image itself is not
    // recorded.
    m_images.push_back({std::vector<OdGePoint3d>(points, points + 4), columns, rows});
  }

  struct Image {
    std::vector<OdGePoint3d> corners;
    OdUInt32 columns = 0;
    OdUInt32 rows = 0;
  };
  OdUInt32 m_flags;
  std::vector<GsShellCall> m_polygons;
  std::vector<GsShellCall> m_gradients;
  std::vector<Image> m_images;
};

inline OdCmPackedColor gsRgb(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  OdCmPackedColor color;
  color.setRGB(red, green, blue);
  return color;
}

// Ids of the scene's drawables.
enum GsSceneId : std::uintptr_t {
  kGsViewport = 100,
  kGsBackground = 101,
  kGsOtherBackground = 102,
  kGsStyle = 103,
  kGsRenderSettings = 104
};

class GsPropertiesScene : public testing::Test {
protected:
  GsPropertiesScene() : m_module(OdRxObjectImpl<GsPropertiesModule>::createObject()) {
    // Clears what an earlier test left in the shared log before this scene can draw.
    gsPropertiesLog() = GsPropertiesLog();
    m_device = dynamic_cast<OdTestGsDevice*>(m_module->createDevice().get());
    m_device->setUserGiContext(&m_context);
    m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
    m_view = OdGsViewImpl::cast(m_device->createView().get());
    m_device->addView(m_view.get());
    m_view->setViewport(OdGsDeviceRect{0, 100, 100, 0});
    // Looks straight down at (5, 5) with a field of 10 by 10 units. On the 100 by 100 pixel
    // viewport one unit is 10 pixels, and x and y from 0 to 10 fill the view.
    m_view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
    // Must be the id under which the viewport drawable is registered just below.
    m_view->clientInfo().viewportObjectId = odTestStub(kGsViewport);

    m_viewport = addDrawable(kGsViewport, 0);
    m_viewport->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      // The cast of a null traits pointer gives null, so the hiding query of the viewport
      // properties skips the setters and gets m_viewportAnswer alone.
      if (auto* viewport = dynamic_cast<OdGiViewportTraits*>(traits)) {
        viewport->setBackground(m_backgroundId);
        viewport->setVisualStyle(m_styleId);
        viewport->setRenderSettings(m_renderSettingsId);
      }
      return m_viewportAnswer;
    };
    m_gradient = addDrawable(kGsBackground, 6);
    m_gradient->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* gradient = dynamic_cast<OdGiGradientBackgroundTraits*>(traits)) {
        gradient->setColor(0, m_top);
        gradient->setColor(1, m_middle);
        gradient->setColor(2, m_bottom);
        gradient->setValue(0, m_horizon);
        gradient->setValue(1, m_height);
        gradient->setValue(2, m_rotation);
      }
      return 0;
    };
    // Registered but not named at first: a test points m_backgroundId at kGsOtherBackground to
    // switch from the gradient to this one.
    m_solid = addDrawable(kGsOtherBackground, 5);
    m_solid->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* solid = dynamic_cast<OdGiSolidBackgroundTraits*>(traits))
        solid->setColor(m_solidColor);
      return 0;
    };
    // Without this bit the background properties would draw nothing, because the view has a visual
    // style.
    m_style.displayStyle().setDisplaySettings(1);
    m_styleDrawable = addDrawable(kGsStyle, 0);
    m_styleDrawable->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* style = dynamic_cast<OdGiVisualStyleTraits*>(traits))
        style->setVisualStyle(m_style);
      return 0;
    };
    // Read only after a test sets m_renderSettingsId, which starts as null; setting m_grid alone
    // has no effect.
    m_settings = addDrawable(kGsRenderSettings, 0);
    m_settings->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* settings = dynamic_cast<OdGiRenderSettingsTraits*>(traits))
        settings->setFlag(4, m_grid);
      return 0;
    };
  }

  OdTestDrawablePtr addDrawable(std::uintptr_t id, OdInt32 type) {
    OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_id = odTestStub(id);
    drawable->m_type = type;
    // The id has to be set before it serves as the key. Adding the same id again replaces the
    // drawable that the context hands out.
    m_context.m_drawables[drawable->m_id] = drawable;
    return drawable;
  }

  // Updates the properties, then the device with the background drawn first.
  void drawFrame(OdUInt32 flags = 31) {
    // The refresh comes first because drawing uses the cached records. The log fields are set
    // before the device update, during which vectorizeView reads them.
    m_view->updateProperties(flags);
    gsPropertiesLog().drawBackground = true;
    gsPropertiesLog().flags = flags;
    m_view->invalidate();
    m_device->update();
  }

  // Members are destroyed in reverse order, so the context outlives the device that was given its
  // address, and the system scope goes last.
  OdTestGsSystemScope m_system;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdSmartPtr<GsPropertiesModule> m_module;
  OdTestGsDevicePtr m_device;
  OdGsViewImplPtr m_view;
  OdTestDrawablePtr m_viewport, m_gradient, m_solid, m_styleDrawable, m_settings;
  OdGiVisualStyleDataContainer m_style;
  OdDbStub* m_backgroundId = odTestStub(kGsBackground);
  OdDbStub* m_styleId = odTestStub(kGsStyle);
  OdDbStub* m_renderSettingsId = nullptr;
  // What the viewport's setAttributes returns; bit 1 hides an image background.
  OdUInt32 m_viewportAnswer = 0;
  OdCmPackedColor m_top = gsRgb(0, 0, 255), m_middle = gsRgb(0, 255, 0),
                  m_bottom = gsRgb(255, 0, 0), m_solidColor = gsRgb(10, 20, 30);
  double m_horizon = 0.5, m_height = 1.0, m_rotation = 0.0;
  bool m_grid = false;
};
