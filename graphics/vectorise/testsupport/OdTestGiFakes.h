/*
 * Gives the vectorisation core objects to question whose answers are either fixed or read from
 * public members, so a test sets a member and the next call sees it. Setters fall into two groups:
 * some write what the matching getter returns, while others do nothing, so code under test cannot
 * disturb an answer the test relies on. In the conveyor context, the traits interface and the
 * effective traits share one record, so a write through the first shows in the second at once.
 * Counters and logs keep the calls a test may want to check, such as drawable opens, plot style
 * fetches and world draws.
 */
#pragma once
// Fakes of what the vectorisation core consults, for tests: a drawing context that opens
// drawables from a map of ids, a view with a render mode, a conveyor context with a traits
// record the test sets, and a drawable scripted by functions. Ids are opaque: odTestStub makes
// distinct ones that are never dereferenced.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/conveyor/OdGiDeviation.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "runtime/objects/RxObjectImpl.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Keeps the vectorisation module (its conveyor node classes) loaded; the run time must be
// started.
class OdTestGiModuleScope {
public:
  // Acquire and release are paired by the object's lifetime, which is why copying is deleted: a
  // copy would release a second time for one acquire. Declare the scope before the objects that
  // need the module, so that it is destroyed after them.
  OdTestGiModuleScope() { odgiAcquireModule(); }
  ~OdTestGiModuleScope() { odgiReleaseModule(); }
  OdTestGiModuleScope(const OdTestGiModuleScope&) = delete;
  OdTestGiModuleScope& operator=(const OdTestGiModuleScope&) = delete;
};

// A distinct id for tests; never dereferenced.
inline OdDbStub* odTestStub(std::uintptr_t number) {
  // The factor keeps the low four bits zero, as in an aligned address: 1 gives 0x10 and 2 gives
  // 0x20. Zero gives a null pointer, which OdTestDrawable takes as having no id, so number real
  // ids from 1. Numbers so large that the product wraps are no longer distinct.
  return reinterpret_cast<OdDbStub*>(number * 16);
}

// A drawing context whose drawables are those of its map.
class OdTestGiContext : public OdGiDefaultContext {
public:
  OdRxObject* database() const override { return nullptr; }
  OdGsModel* gsModelHint() const override { return nullptr; }
  void setGsModelHint(OdGsModel*) override {}
  // Unlike the model hint above, this setter is kept, so isPlotGeneration answers with the value
  // last set by either the test or the code under test.
  void setPlotGeneration(bool plotGeneration) override { m_plotGeneration = plotGeneration; }
  // Regeneration threads may open drawables at once.
  OdGiDrawablePtr openDrawable(OdDbStub* id) override {
    // The lock covers the counter as well as the lookup, since counting an id for the first time
    // inserts into m_openCount. A test that changes m_drawables or reads the counts while threads
    // are still running must hold m_openLock too.
    const std::lock_guard<std::mutex> lock(m_openLock);
    // Counted before the lookup, so a failed open is counted as well. Repeated opens of one id
    // return the same drawable object, not a new one.
    ++m_openCount[id];
    const auto found = m_drawables.find(id);
    return found == m_drawables.end() ? OdGiDrawablePtr() : found->second;
  }
  OdDb::LineWeight hostSettingA() const override { return OdDb::LineWeight(m_defaultLineWeight); }
  bool isPlotGeneration() const override { return m_plotGeneration; }
  bool regenAbort() const override { return m_regenAbort; }
  OdInt32 plotStyleType() const override { return m_plotStyleType; }
  // The styles of the maps; the record stays as given for a key the maps lack.
  void plotStyleById(OdDbStub* id, OdPsPlotStyleValues& data) const override {
    // Counts requests, not hits, and shares its counter with plotStyleByColorIndex: one fetch by
    // id and one by index give 2, whether or not the maps had the keys.
    ++m_plotStyleFetches;
    if (const auto found = m_plotStylesById.find(id); found != m_plotStylesById.end())
      data = found->second;
  }
  void plotStyleByColorIndex(OdInt32 index, OdPsPlotStyleValues& data) const override {
    ++m_plotStyleFetches;
    if (const auto found = m_plotStylesByIndex.find(index); found != m_plotStylesByIndex.end())
      data = found->second;
  }
  OdUInt32 idSettingPercent(OdDbStub*) const override { return m_settingPercent; }
  bool textFillMode() const override { return m_textFill; }
  bool quickTextMode() const override { return m_quickText; }
  bool computeSilhouettes() const override { return m_computeSilhouettes; }
  // The driving members do not share the names of the functions here: set m_placeVerticalText to
  // change contextFlagK, and m_textQuality to change databaseSettingB.
  bool contextFlagK() const override { return m_placeVerticalText; }
  bool contextFlagE() const override { return m_textFlagE; }
  bool contextFlagJ() const override { return m_textFlagJ; }
  OdInt32 databaseSettingB() const override { return m_textQuality; }
  // The scripted boxes when set, else measured as the default context measures.
  void textExtentsByVectorizing(const OdGiTextStyle& style, const OdChar* text, OdInt32 length,
                                OdUInt32 flags, OdGePoint3d& minPoint, OdGePoint3d& maxPoint,
                                OdGePoint3d* endPoint = nullptr) override {
    // One box serves all texts: once it is set, the style, string, length and flags have no effect
    // on the result.
    if (!m_textBox) {
      OdGiDefaultContext::textExtentsByVectorizing(style, text, length, flags, minPoint, maxPoint,
                                                   endPoint);
      return;
    }
    minPoint = m_textBox->minPoint;
    maxPoint = m_textBox->maxPoint;
    // The end point is optional for the caller, so null must be checked before writing.
    if (endPoint)
      *endPoint = m_textBox->endPoint;
  }
  void shapeExtentsBox(const OdGiTextStyle& style, int shapeNumber, OdGePoint3d& minPoint,
                       OdGePoint3d& maxPoint) override {
    // Shapes use the same box as text, so setting m_textBox for a text test also changes shape
    // extents. Its end point plays no part here.
    if (!m_textBox) {
      OdGiDefaultContext::shapeExtentsBox(style, shapeNumber, minPoint, maxPoint);
      return;
    }
    minPoint = m_textBox->minPoint;
    maxPoint = m_textBox->maxPoint;
  }

  struct TextBox {
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
    OdGePoint3d endPoint;
  };
  // Being optional keeps an unset box apart from one of zero size: a default TextBox put in here
  // is returned as it stands and the default measuring is skipped.
  std::optional<TextBox> m_textBox;

  std::map<OdDbStub*, OdGiDrawablePtr> m_drawables;
  std::map<OdDbStub*, int> m_openCount;
  std::mutex m_openLock;
  OdInt32 m_defaultLineWeight = 0;
  bool m_plotGeneration = false;
  // Atomic so that a test can raise the abort from one thread while regeneration threads poll
  // regenAbort.
  std::atomic<bool> m_regenAbort{false};
  bool m_textFill = true;
  bool m_quickText = false;
  bool m_computeSilhouettes = false;
  bool m_placeVerticalText = false;
  bool m_textFlagE = false;
  bool m_textFlagJ = false;
  OdInt32 m_textQuality = 50;
  OdInt32 m_plotStyleType = 0;
  std::map<OdDbStub*, OdPsPlotStyleValues> m_plotStylesById;
  std::map<OdInt32, OdPsPlotStyleValues> m_plotStylesByIndex;
  mutable int m_plotStyleFetches = 0;
  OdUInt32 m_settingPercent = 100;
};

// A view that keeps its viewport and mode and answers every other question with a default.
class OdTestGsView : public OdGsView {
public:
  // Overriding a few overloads would hide the base class's others of the same name, so the using
  // declarations below bring them back into view.
  void setViewport(const OdGsDeviceRectDouble& screenRect) override { m_rect = screenRect; }
  void getViewport(OdGsDeviceRectDouble& screenRect) const override { screenRect = m_rect; }
  void setViewport(const OdGePoint2d&, const OdGePoint2d&) override {}
  // Answers the unit square whatever was set, because the two-point setter drops its arguments.
  // The rectangle kept by the other overload is not converted.
  void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override {
    lowerLeft = OdGePoint2d(0.0, 0.0);
    upperRight = OdGePoint2d(1.0, 1.0);
  }
  using OdGsView::getViewport;
  using OdGsView::setViewport;
  OdInt32 mode() const override { return m_mode; }
  void setMode(OdInt32 mode) override { m_mode = mode; }

  OdGiContext* userGiContext() const override { return nullptr; }
  void setUserGiContext(OdGiContext*) override {}
  double lineweightToDcScale() const override { return m_lineweightToDcScale; }
  // Ignored, so the scale stays what the test put in m_lineweightToDcScale. The linetype scale
  // multipliers work the same way.
  void setLineweightToDcScale(double) override {}
  void setLineweightEnum(OdInt32, const OdUInt8*) override {}
  void setViewportClipRegion(OdInt32, const OdInt32*, const OdGePoint2d*) override {}
  void setViewportClipRegion(OdInt32, const OdInt32*, const OdGsDevicePoint*) override {}
  // Both overloads leave the caller's containers as they were, so a caller that passes in filled
  // ones gets them back unchanged.
  void viewportClipRegion(OdGsClipCounts&, OdGsClipPoints&) const override {}
  void viewportClipRegion(OdGsClipCounts&, OdGsDeviceClipPoints&) const override {}
  void setViewportBorderProperties(OdUInt32, OdInt32) override {}
  void getViewportBorderProperties(OdUInt32& color, OdInt32& width) const override {
    color = 0;
    width = 0;
  }
  void setViewportBorderVisibility(bool) override {}
  bool isViewportBorderVisible() const override { return false; }
  void setView(const OdGePoint3d&, const OdGePoint3d&, const OdGeVector3d&, double, double,
               Projection) override {}
  OdGePoint3d position() const override { return OdGePoint3d(0.0, 0.0, 1.0); }
  OdGePoint3d target() const override { return OdGePoint3d(); }
  OdGeVector3d upVector() const override { return OdGeVector3d(0.0, 1.0, 0.0); }
  double lensLength() const override { return 50.0; }
  void setLensLength(double) override {}
  bool isPerspective() const override { return m_perspective; }
  // Only the width can be set; the height stays 1.0, so m_fieldWidth is also the ratio of width to
  // height.
  double fieldWidth() const override { return m_fieldWidth; }
  double fieldHeight() const override { return 1.0; }
  void setEnableFrontClip(bool) override {}
  bool isFrontClipped() const override { return false; }
  void setFrontClip(double) override {}
  double frontClip() const override { return 0.0; }
  void setEnableBackClip(bool) override {}
  bool isBackClipped() const override { return false; }
  void setBackClip(double) override {}
  double backClip() const override { return 0.0; }
  OdGeMatrix3d worldToEyeMatrix() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d projectionMatrix() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d screenMatrix() const override { return OdGeMatrix3d(); }
  // The one matrix a test can set. It is not derived from m_rect, the camera answers or the other
  // matrices, so a test that needs them to agree must set it to match.
  OdGeMatrix3d worldToDeviceMatrix() const override { return m_worldToDevice; }
  OdGeMatrix3d objectToDeviceMatrix() const override { return OdGeMatrix3d(); }
  // The view holds no drawables, so adding and erasing both report false.
  bool add(OdGiDrawable*, OdGsModel*) override { return false; }
  bool erase(OdGiDrawable*) override { return false; }
  void eraseAll() override {}
  void invalidate() override {}
  void invalidate(const OdGsDeviceRect&) override {}
  // Stays true even after invalidate, which does nothing here, so code that waits for the view to
  // become invalid sees no change.
  bool isValid() const override { return true; }
  void update() override {}
  void hide() override {}
  void show() override {}
  bool isVisible() override { return true; }
  void freezeLayer(OdDbStub*) override {}
  void thawLayer(OdDbStub*) override {}
  void clearFrozenLayers() override {}
  void invalidateCachedGeometry() override {}
  void dolly(const OdGeVector3d&) override {}
  void dolly(double, double, double) override {}
  void roll(double) override {}
  void orbit(double, double) override {}
  void zoom(double) override {}
  void pan(double, double) override {}
  // The result is a null pointer, so code under test must not use the clone without checking it.
  OdGsViewPtr cloneView(bool, bool) override { return OdGsViewPtr(); }
  void viewParameters(OdGsView*) const override {}
  void setLinetypeScaleMultiplier(double) override {}
  double linetypeScaleMultiplier() const override { return m_linetypeScale; }
  void setAlternateLinetypeScaleMultiplier(double) override {}
  double alternateLinetypeScaleMultiplier() const override { return m_alternateLinetypeScale; }
  void clientViewInfo(OdGsClientViewInfo& info) const override { info = m_clientInfo; }
  void setClearMode(OdInt32) override {}
  bool pointInView(const OdGePoint2d&) const override { return false; }
  void getPixelDensity(const OdGePoint3d&, OdGePoint2d& density, bool) const override {
    density = OdGePoint2d(1.0, 1.0);
  }
  void setBackground(OdDbStub*) override {}
  OdDbStub* background() const override { return nullptr; }
  void setVisualStyle(OdDbStub*) override {}
  OdDbStub* visualStyle() const override { return nullptr; }
  void setLegacyLights(OdRxIterator*) override {}

  OdInt32 m_mode = 0;
  OdGsDeviceRectDouble m_rect;
  bool m_perspective = false;
  OdGeMatrix3d m_worldToDevice;
  double m_lineweightToDcScale = 0.0;
  double m_fieldWidth = 1.0;
  double m_linetypeScale = 1.0;
  double m_alternateLinetypeScale = 1.0;
  OdGsClientViewInfo m_clientInfo;
};

// Sub-entity traits that write into and read from a record.
class OdTestRecordTraits : public OdGiSubEntityTraits {
public:
  // The record is held by reference, not copied: it must outlive the traits, and changes made to
  // it directly are seen by the getters.
  explicit OdTestRecordTraits(OdGiSubEntityTraitsValues& record) : m_record(record) {}

  void setTrueColor(const OdCmPackedColor& color) override { m_record.m_color = color; }
  void setLayer(OdDbStub* layerId) override { m_record.m_layer = layerId; }
  void setLineType(OdDbStub* linetypeId) override { m_record.m_linetype = linetypeId; }
  // Markers go to a log instead of the record, with repeats kept. The last entry is the marker in
  // force, and an empty log means that none was set.
  void setSelectionMarker(OdGsMarker marker) override { m_markers.push_back(marker); }
  void setFillType(OdGiFillType fillType) override { m_record.m_fillType = fillType; }
  void setFillPlane(const OdGeVector3d*) override {}
  void setLineWeight(OdDb::LineWeight lineWeight) override { m_record.m_lineWeight = lineWeight; }
  void setLineTypeScale(double scale) override { m_record.m_linetypeScale = scale; }
  void setThickness(double thickness) override { m_record.m_thickness = thickness; }
  // The type and the id are stored together and unchecked, so an id is kept even when the type
  // given does not call for one.
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* id) override {
    m_record.m_plotStyleNameType = type;
    m_record.m_plotStyleNameId = id;
  }
  void setMaterial(OdDbStub* materialId) override { m_record.m_material = materialId; }
  void setMapper(const OdGiMapper*) override {}
  void setTransparency(const OdCmPackedTransparency& transparency) override {
    m_record.m_transparency = transparency;
  }
  void setDrawFlags(OdUInt32 drawFlags) override { m_record.m_drawFlags = drawFlags; }
  void setShadowFlags(OdUInt8 shadowFlags) override { m_record.m_shadowFlags = shadowFlags; }
  void setSelectionFlags(OdUInt8 selectionFlags) override {
    // Clears the bits under the mask and puts the new flags there, leaving the other bits of
    // m_selection as they were. The flags must lie within the mask, because they are not masked
    // themselves. The cast is needed since the bitwise operators widen their operands to at least
    // int.
    m_record.m_selection = OdUInt16(
        (m_record.m_selection & ~OdGiSubEntityTraitsValues::kSelectionFlagsMask) | selectionFlags);
  }
  OdUInt8 selectionFlags() const override { return m_record.selectionFlags(); }
  OdCmPackedColor trueColor() const override { return m_record.m_color; }
  OdGiFillType fillType() const override { return OdGiFillType(m_record.m_fillType); }
  OdDb::LineWeight lineWeight() const override { return OdDb::LineWeight(m_record.m_lineWeight); }
  OdUInt32 drawFlags() const override { return m_record.m_drawFlags; }
  // Kept beside the record, so replacing the record, as setEffectiveTraits does, leaves the
  // secondary colour untouched.
  void setSecondaryTrueColor(const OdCmPackedColor& color) override { m_secondary = color; }
  OdCmPackedColor secondaryTrueColor() const override { return m_secondary; }
  OdUInt32 auxMode() const override { return kWantsPlotStyle | kWantsMaterial; }

  OdCmPackedColor m_secondary{0xC3000001u};
  std::vector<OdGsMarker> m_markers;

private:
  OdGiSubEntityTraitsValues& m_record;
};

// An image of a given pixel size without pixels; used on the stack as
// OdStaticRxObject<OdTestRasterImage>.
class OdTestRasterImage : public OdGiRasterImage {
public:
  OdTestRasterImage(OdUInt32 width = 1, OdUInt32 height = 1) : m_width(width), m_height(height) {}
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  // Three per pixel with no rounding up to an alignment boundary: a width of 5 gives 15, not 16.
  OdUInt32 scanLineSize() const override { return m_width * 3; }

  OdUInt32 m_width;
  OdUInt32 m_height;
};

// The same deviation for every kind and point.
class OdTestDeviation : public OdGiDeviation {
public:
  double deviation(OdInt32, const OdGePoint3d&) const override { return m_value; }
  double m_value = 0.0;
};

// A conveyor context whose effective traits are a record the test sets; the traits interface
// writes into the same record. The hooks are logged.
class OdTestConveyorContext : public OdGiConveyorContext {
public:
  OdGiContext* giContext() const override { return m_pContext; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  const OdGiSubEntityTraitsValues& effectiveTraits() const override { return m_record; }
  // Copies the traits into m_record and drops the vector argument. The reference returned is to
  // m_record itself, so it shows later changes, including those made through subEntityTraits.
  // Nothing is logged here: m_events grows only when a hook is called.
  const OdGiSubEntityTraitsValues& setEffectiveTraits(const OdGiSubEntityTraitsValues& traits,
                                                      const OdGeVector3d*) override {
    m_record = traits;
    return m_record;
  }
  const OdGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
  const OdGiDrawable* currentDrawable() const override { return nullptr; }
  const OdGiViewport* giViewport() const override { return nullptr; }
  const OdGsView* gsView() const override { return m_pView; }
  void onTraitsModified() override { m_events.push_back("onTraitsModified"); }
  void onTextProcessing(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&) override {
    m_events.push_back("onTextProcessing");
  }
  // Fixed, and not linked to the drawing context: setting m_regenAbort on the context that
  // giContext returns does not change this answer.
  bool regenAbort() const override { return false; }
  const OdGiPathNode* currentDrawablePath() const override { return nullptr; }
  // World, model and eye deviation are one object, so setting m_deviation.m_value changes all
  // three together.
  const OdGiDeviation& worldDeviation() const override { return m_deviation; }
  const OdGiDeviation& modelDeviation() const override { return m_deviation; }
  const OdGiDeviation& eyeDeviation() const override { return m_deviation; }
  OdUInt32 drawContextFlags() const override { return m_drawContextFlags; }

  OdGiSubEntityTraitsValues m_record;
  // Bound to this object's own record, which links the traits interface to effectiveTraits.
  // Mutable because subEntityTraits is const but returns a reference that can be written through.
  mutable OdStaticRxObject<OdTestRecordTraits> m_traits{m_record};
  // A plain pointer that is not deleted here: a context put in its place must be kept alive by the
  // test. The view below starts as null, so code that needs one has to be given it first.
  OdGiContext* m_pContext = &odgiDummyContext();
  OdGsView* m_pView = nullptr;
  OdUInt32 m_drawContextFlags = 0;
  OdTestDeviation m_deviation;
  std::vector<std::string> m_events;
};

// A drawable whose operations are the functions given; an id of its own when one is set.
class OdTestDrawable : public OdGiDrawable {
public:
  DrawableType drawableType() const override { return DrawableType(m_type); }
  // Persistence follows from the id alone, so setting m_id to a non-null value is enough to make
  // the drawable count as persistent.
  bool isPersistent() const override { return m_id != nullptr; }
  OdDbStub* id() const override { return m_id; }
  // The node is not kept and gsNode stays null, so a cache attached by one draw is not found by
  // the next.
  void setGsNode(OdGsCache*) override {}
  OdGsCache* gsNode() const override { return nullptr; }

  std::function<OdUInt32(OdGiDrawableTraits*)> m_setAttributes;
  std::function<bool(OdGiWorldDraw*)> m_worldDraw;
  std::function<void(OdGiViewportDraw*)> m_viewportDraw;
  OdDbStub* m_id = nullptr;
  OdInt32 m_type = 0;
  mutable std::atomic<int> m_worldDraws{0}; // drawn from several threads in threaded tests

protected:
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override {
    // With no function set, the attributes are 0 and the traits passed in are left alone.
    return m_setAttributes ? m_setAttributes(traits) : 0;
  }
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override {
    // Counted before the function runs, so a draw whose function throws is still included.
    ++m_worldDraws;
    // By the drawing interface's convention, true means the world draw was enough and no viewport
    // draw is needed. A test that wants m_viewportDraw called should therefore give an m_worldDraw
    // that returns false.
    return m_worldDraw ? m_worldDraw(worldDraw) : true;
  }
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override {
    if (m_viewportDraw)
      m_viewportDraw(viewportDraw);
  }
};
using OdTestDrawablePtr = OdSmartPtr<OdTestDrawable>;

inline OdTestDrawablePtr odTestNewDrawable() {
  // OdRxObjectImpl supplies the reference counting, so the drawable lives on the heap for as long
  // as a smart pointer holds it, for example the one in a context's m_drawables.
  return OdRxObjectImpl<OdTestDrawable>::createObject();
}
