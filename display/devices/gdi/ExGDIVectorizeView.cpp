#include "display/devices/gdi/ExGDIVectorizeView.h"

#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "graphics/system/properties/OdGsProperties.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"
#include "graphics/vectorise/hlr/OdGiHLRemover.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"
#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "graphics/vectorise/xform/OdGiXform.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/values/OdRxVariant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr OdUInt32 kFilledDrawFlags = 0x108010;
// TrueType text below this height in device pixels has its glyphs filled only.
constexpr double kSmallTextPixels = 5.0;

// The same entries, bit for bit.
bool sameMatrix(const OdGeMatrix3d& first, const OdGeMatrix3d& second) {
  return std::memcmp(&first, &second, sizeof(OdGeMatrix3d)) == 0;
}

OdGeDoubleArray fiveDeviations() {
  OdGeDoubleArray deviations;
  for (int kind = 0; kind < 5; ++kind)
    deviations.append(0.5);
  return deviations;
}

// The style with its size, width factor, slant and mirrors taken out (they live in u and v).
OdGiTextStyle unitTextStyle(const OdGiTextStyle& style) {
  OdGiTextStyle unit = style;
  unit.setTextSize(1.0);
  unit.setXScale(1.0);
  unit.setObliquingAngle(0.0);
  unit.setBackward(false);
  unit.setUpsideDown(false);
  return unit;
}

// The view's recording object, or null: its own recordings answer their class, others are cast.
const OdGiGeometryMetafile* viewRecording(const OdRxObject* metafile) {
  const OdRxClass* recordingClass = OdGiGeometryMetafile::classDescriptor();
  return metafile && recordingClass && metafile->getRxClass() == recordingClass
             ? static_cast<const OdGiGeometryMetafile*>(metafile)
             : dynamic_cast<const OdGiGeometryMetafile*>(metafile);
}

// An owner-drawn object kept in a recording: its box in world coordinates.
class RecOwnerDrawDc : public CBaseRecord {
public:
  RecOwnerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                 const OdGiSelfGdiDrawable* drawable, bool dcAligned, bool allowClipping)
      : m_origin(origin), m_u(u), m_v(v), m_drawable(const_cast<OdGiSelfGdiDrawable*>(drawable)),
        m_dcAligned(dcAligned), m_allowClipping(allowClipping) {}

  void play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const override {
    auto* view = dynamic_cast<ExGDIVectorizeView*>(context);
    ExGsGDIVectorizeDevice* device = view ? view->gdiDevice() : nullptr;
    if (!device)
      return;
    const OdGeMatrix3d toDevice =
        view->effectiveDeviceTransform() * view->eyeToScreenMatrix() * view->worldToEyeMatrix();
    device->geometry().drawOwnerDrawDc(toDevice * m_origin, toDevice * m_u, toDevice * m_v,
                                       m_drawable.get(), m_dcAligned);
  }

private:
  OdGePoint3d m_origin;
  OdGeVector3d m_u;
  OdGeVector3d m_v;
  OdSmartPtr<OdGiSelfGdiDrawable> m_drawable;
  bool m_dcAligned;
  bool m_allowClipping;
};

// The highlighted state of what follows in a recording.
class RecHighlight : public CBaseRecord {
public:
  explicit RecHighlight(bool state) : m_state(state) {}
  void play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const override {
    if (auto* vectorizer = dynamic_cast<OdGsBaseVectorizer*>(context))
      vectorizer->setHighlighted(m_state);
  }
  bool drawsGeometry() const override { return false; }

  // After the traits of a highlight change: the traits are applied again.
  class RecTM : public CBaseRecord {
  public:
    void play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const override {
      if (context)
        context->onTraitsModified();
    }
    bool drawsGeometry() const override { return false; }
  };

private:
  bool m_state;
};

// The TrueType fill mode of the device geometry for what follows in a recording.
class RecTTF : public CBaseRecord {
public:
  explicit RecTTF(bool value) : m_value(value) {}
  void play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const override {
    auto* view = dynamic_cast<ExGDIVectorizeView*>(context);
    if (ExGsGDIVectorizeDevice* device = view ? view->gdiDevice() : nullptr)
      device->geometry().setTtfFillMode(m_value);
  }
  bool drawsGeometry() const override { return false; }

private:
  bool m_value;
};

// The start of a recorded TrueType text: its height as a vector in world units. Played, it
// fills the text's glyphs only when that height is below a few pixels on the device, as a text
// drawn directly is (never while plotting).
class RecTTFTextBegin : public CBaseRecord {
public:
  explicit RecTTFTextBegin(const OdGeVector3d& up) : m_up(up) {}
  void play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const override {
    auto* view = dynamic_cast<ExGDIVectorizeView*>(context);
    if (!view)
      return;
    const bool plotting = view->context() && view->context()->isPlotGeneration();
    view->beginPlayedText((view->worldToDeviceMatrix() * m_up).length() < kSmallTextPixels &&
                          !plotting);
  }
  bool drawsGeometry() const override { return false; }

private:
  OdGeVector3d m_up;
};

// The end of a recorded TrueType text.
class RecTTFTextEnd : public CBaseRecord {
public:
  void play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const override {
    if (auto* view = dynamic_cast<ExGDIVectorizeView*>(context))
      view->endPlayedText();
  }
  bool drawsGeometry() const override { return false; }
};

// A recorded TrueType text drawn by the device's text calls: its position and axes in world
// units, its width as a vector along u, and the style at unit size.
class RecTTFTextDc : public CBaseRecord {
public:
  RecTTFTextDc(const OdGePoint3d& position, const OdString& text, bool raw,
               const OdGiTextStyle& style, const OdGeVector3d& u, const OdGeVector3d& v,
               const OdGeVector3d& extent)
      : m_position(position), m_text(text), m_raw(raw), m_style(style), m_u(u), m_v(v),
        m_extent(extent) {}

  void play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const override {
    auto* view = dynamic_cast<ExGDIVectorizeView*>(context);
    ExGsGDIVectorizeDevice* device = view ? view->gdiDevice() : nullptr;
    if (!device)
      return;
    const OdGeMatrix3d toDevice =
        view->effectiveDeviceTransform() * view->eyeToScreenMatrix() * view->worldToEyeMatrix();
    ExGiGDIGeometry& geometry = device->geometry();
    if (view->isHighlighted())
      geometry.textProc(toDevice * m_position, toDevice * m_u, toDevice * m_v, m_text.wideChars(),
                        m_text.length(), m_raw, &m_style, nullptr);
    else
      geometry.drawTrueTypeText(toDevice * m_position, toDevice * m_u, toDevice * m_v,
                                m_text.wideChars(), m_text.length(), m_raw, &m_style,
                                toDevice * m_extent);
  }

private:
  OdGePoint3d m_position;
  OdString m_text;
  bool m_raw;
  OdGiTextStyle m_style;
  OdGeVector3d m_u;
  OdGeVector3d m_v;
  OdGeVector3d m_extent;
};

} // namespace

ExGDIVectorizeView::ExGDIVectorizeView()
    : m_firstXform(OdGiXform::createObject()), m_clipper(OdGiOrthoClipper::createObject()),
      m_secondXform(OdGiXform::createObject()),
      m_perspective(OdGiPerspectivePreprocessor::createObject()),
      m_hiddenLine(OdGiHLRemover::createObject()), m_metafiler(OdGiMetafiler::createObject()) {
  m_firstXform->input().addSourceNode(m_entry);
  m_clipper->input().addSourceNode(output());
  m_clipper->input().addSourceNode(m_firstXform->output());
  m_perspective->input().addSourceNode(m_clipper->output());
  m_secondXform->input().addSourceNode(m_perspective->output());
  m_hiddenLine->input().addSourceNode(m_secondXform->output());
  m_hiddenLine->setDeviation(fiveDeviations());
  // Recordings hold world coordinates (the regeneration pass draws them so).
  m_metafiler->setCoordinateSpace(OdGiMetafiler::kWorld);
  m_metafiler->setDrawContext(this);
}

ExGDIVectorizeView::~ExGDIVectorizeView() {
  m_metafiler->setMetafile(nullptr);
}

ExGsGDIVectorizeDevice* ExGDIVectorizeView::gdiDevice() const {
  OdGsBaseVectorizeDevice* device = baseDevice();
  if (!device)
    return nullptr;
  // Each trait change and record asks: the cast of the device init gave is kept.
  if (device == m_initDevice)
    return m_gdiDevice;
  return dynamic_cast<ExGsGDIVectorizeDevice*>(device);
}

void ExGDIVectorizeView::init(OdGsBaseVectorizeDevice* device, const OdGsClientViewInfo* clientInfo,
                              bool perViewLayers) {
  OdGsBaseVectorizeViewMT::init(device, clientInfo, perViewLayers);
  m_initDevice = device;
  m_gdiDevice = dynamic_cast<ExGsGDIVectorizeDevice*>(device);
}

bool ExGDIVectorizeView::recording() const {
  return m_metafiler->metafile() != nullptr;
}

// --- View settings ------------------------------------------------------------------------------

void ExGDIVectorizeView::setMode(OdInt32 mode) {
  // This device has no lighting or depth order: the shaded modes draw as wireframe, and hidden
  // lines need the software remover.
  if (mode > 2)
    mode = 1;
  if (mode == 2) {
    const ExGsGDIVectorizeDevice* device = gdiDevice();
    if (!device || !device->softwareHLR())
      mode = 1;
  }
  OdGsViewImpl::setMode(mode);
}

bool ExGDIVectorizeView::isDragging() const {
  const ExGsGDIVectorizeDevice* device = gdiDevice();
  return device && device->OdCommonDeviceProps::drawDragging();
}

void ExGDIVectorizeView::select(const OdGsDevicePoint* points, OdInt32 count,
                                OdGsSelectionReactor* reactor, OdInt32 mode) {
  // Recordings play into the device, not into the selection chain: selection draws the
  // drawables (also those of a model) through the vectorizer.
  m_metafileCacheAllowed = false;
  struct Allow {
    bool& allowed;
    ~Allow() { allowed = true; }
  } allow{m_metafileCacheAllowed};
  OdGsViewImpl::select(points, count, reactor, mode);
}

bool ExGDIVectorizeView::deviceQueryC() const {
  const ExGsGDIVectorizeDevice* device = gdiDevice();
  return m_metafileCacheAllowed && cachedDrawablesCount() != 0 && !(device && device->useTextOut());
}

void ExGDIVectorizeView::setRenderType(OdInt32 renderType) {
  OdGsBaseVectorizer::setRenderType(renderType);
  const ExGsGDIVectorizeDevice* device = gdiDevice();
  if (device && device->softwareHLR() && mode() == 2 && (renderType == 2 || renderType == 3) &&
      m_hiddenLine->enabled()) {
    m_hiddenLine->process();
    m_hiddenLine->enable(false);
  }
}

// --- Vectorization ------------------------------------------------------------------------------

OdGiConveyorInput& ExGDIVectorizeView::deviceEnd() const {
  ExGsGDIVectorizeDevice* device = gdiDevice();
  if (m_plotting)
    return device->plotGenerator().input();
  return device->deviceInput();
}

void ExGDIVectorizeView::beginVectorization() {
  m_pixelsAllowed = false;
  OdGsBaseVectorizer::beginVectorization();
  ExGsGDIVectorizeDevice* device = gdiDevice();
  if ((stateFlags() & kExtentsPass) || !device)
    return;
  OdGiContext* giContext = context();
  // The device lock, left on every way out of the shared part.
  struct DeviceLock {
    OdMutex* mutex;
    explicit DeviceLock(OdMutex* taken) : mutex(taken) {
      if (mutex)
        mutex->lock();
    }
    ~DeviceLock() { release(); }
    void release() {
      if (mutex)
        mutex->unlock();
      mutex = nullptr;
    }
  } lock(device->multithread() ? &device->deviceLock() : nullptr);
  ExGiGDIGeometry& geometry = device->geometry();
  m_previousGeometryContext = geometry.drawContext();
  geometry.setDrawContext(this);
  if (giContext) {
    geometry.setPointLineweight(giContext->objectKindCode(0) != 0);
    geometry.setExtendedLineStyles(giContext->objectKindCode(1), giContext->objectKindCode(2));
  }
  m_metafiler->setDrawContext(this);
  m_hiddenLine->setDrawContext(this);
  setDrawContextFlags(0x80, true);
  m_plotting = giContext && giContext->isPlotGeneration();
  if (m_plotting) {
    OdGiPlotGenerator& plot = device->plotGenerator();
    plot.setDrawContext(this);
    OdRxObjectPtr dpi = device->properties()->getByKey(u"DPI");
    auto* value = dynamic_cast<OdRxVariant*>(dpi.get());
    if (!value)
      throw OdError(eNotThatKindOfClass);
    plot.setDotPerInch(double(value->getInt32Value()));
  }
  deviceEnd().addSourceNode(m_hiddenLine->output());

  OdGsClipCounts counts;
  OdGsDeviceClipPoints points;
  viewportClipRegion(counts, points);
  if (!counts.isEmpty()) {
    std::vector<POINT> corners;
    corners.reserve(points.length());
    for (const OdGsDevicePoint& point : points)
      corners.push_back({point.x, point.y});
    geometry.pushClipPolygon(corners.data(), counts.asArrayPtr(),
                             static_cast<int>(counts.length()));
  } else {
    pushViewRectangleClip(geometry);
  }
  m_begun = true;
  lock.release();

  bool front = isFrontClipped();
  double frontValue = frontClip();
  const bool back = isBackClipped();
  const double backValue = backClip();
  const bool perspective = OdGsViewImpl::isPerspective();
  if (perspective) {
    const double limit = 0.9 * focalLength();
    frontValue = front ? std::min(frontValue, limit) : limit;
    front = true;
  }
  m_frontClip = front;
  m_frontClipValue = frontValue;
  m_pixelsAllowed = !front && !back && !perspective && mode() < 2 && !m_plotting &&
                    !(appliesPlotStyles() && mode() == 0) &&
                    !device->OdCommonDeviceProps::drawSelection() &&
                    !device->OdCommonDeviceProps::drawDragging();
  m_pixelLineweight = 0;
  m_perspective->enable(perspective);
  m_clipper->set(0, nullptr, back, backValue, front, frontValue);
  m_clipper->setDrawContext(this);

  // Without models: the first transform node carries the device transform only. Clipping in depth
  // and perspective work in eye coordinates; otherwise the vectorizer puts out device pixels.
  m_firstXform->input().removeSourceNode(output());
  m_clipper->input().removeSourceNode(output());
  m_clipper->input().addSourceNode(output());
  m_deviceTransform = OdGeMatrix3d();
  m_deviceTransformIdentity = true;
  m_playTransform = &OdGeMatrix3d::kIdentity;
  m_playStamp = 0;
  applyFirstTransform();
  const OdGeMatrix3d toScreen = eyeToScreenMatrix();
  if (front || back || perspective) {
    setEyeToOutputTransform(OdGeMatrix3d());
    m_secondXform->setTransform(toScreen);
  } else {
    setEyeToOutputTransform(toScreen);
    m_secondXform->setTransform(OdGeMatrix3d());
  }
  m_perspective->setDrawContext(this);
  // The remover takes a larger z as nearer; the screen transform may turn depth around (it does
  // when the device has no depth range).
  m_hiddenLine->setInvertZ(toScreen(2, 2) < 0.0);
  m_hiddenLine->enable(device->softwareHLR() && mode() == 2);
}

void ExGDIVectorizeView::pushViewRectangleClip(ExGiGDIGeometry& geometry) {
  OdGsDeviceRect rect;
  getViewport(rect);
  geometry.pushClipRect({std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1)},
                        {std::max(rect.x0, rect.x1), std::max(rect.y0, rect.y1)});
}

void ExGDIVectorizeView::displayDrawables(bool regenerate) {
  if (m_begun && clientInfo().viewportObjectId) {
    const bool hiddenLines = m_hiddenLine->enabled();
    const OdGiFillType fill = subEntityTraits().fillType();
    struct Restore {
      ExGDIVectorizeView& view;
      bool hiddenLines;
      OdGiFillType fill;
      ~Restore() {
        view.m_hiddenLine->enable(hiddenLines);
        view.subEntityTraits().setFillType(fill);
      }
    } restore{*this, hiddenLines, fill};
    m_hiddenLine->enable(false);
    subEntityTraits().setFillType(kOdGiFillAlways);
    drawViewBackground(nullptr, OdGsProperties::kKindViewport | OdGsProperties::kKindBackground);
  }
  OdGsBaseVectorizer::displayDrawables(regenerate);
}

void ExGDIVectorizeView::drawViewportBorder() {
  ExGsGDIVectorizeDevice* device = gdiDevice();
  if (m_begun && device) {
    if (device->softwareHLR() && mode() == 2 && m_hiddenLine->enabled()) {
      m_hiddenLine->process();
      m_hiddenLine->enable(false);
    }
    device->geometry().popClip();
    pushViewRectangleClip(device->geometry());
  }
  OdGsBaseVectorizer::drawViewportBorder();
}

void ExGDIVectorizeView::flushHiddenLines() {
  const ExGsGDIVectorizeDevice* device = gdiDevice();
  if (device && device->softwareHLR() && mode() == 2 && m_hiddenLine->enabled())
    m_hiddenLine->process();
}

void ExGDIVectorizeView::endVectorization() {
  m_pixelsAllowed = false;
  if (m_begun) {
    m_begun = false;
    ExGsGDIVectorizeDevice* device = gdiDevice();
    flushHiddenLines();
    if (m_suppressedOutput) {
      m_hiddenLine->output().setDestGeometry(*m_suppressedOutput);
      m_suppressedOutput = nullptr;
    }
    const bool lock = device->multithread();
    if (lock)
      device->deviceLock().lock();
    device->geometry().popClip();
    deviceEnd().removeSourceNode(m_hiddenLine->output());
    m_hiddenLine->output().setDestGeometry(odgiEmptyGeometry);
    if (device->geometry().drawContext() == this)
      device->geometry().setDrawContext(m_previousGeometryContext);
    m_previousGeometryContext = nullptr;
    if (lock)
      device->deviceLock().unlock();
    m_deviceTransform = OdGeMatrix3d();
    m_deviceTransformIdentity = true;
    m_transformStack.clear();
    applyFirstTransform();
  }
  OdGsBaseVectorizer::endVectorization();
}

bool ExGDIVectorizeView::frontClipUsed(double& front) const {
  front = m_frontClipValue;
  return m_frontClip;
}

// --- Traits -------------------------------------------------------------------------------------

void ExGDIVectorizeView::onTraitsModified() {
  OdGsBaseVectorizer::onTraitsModified();
  if (stateFlags() & kExtentsPass)
    return;
  if (recording()) {
    // Highlighting and the TrueType fill mode go into the recording as records of their own.
    const bool highlighted = (stateFlags() & kHighlighted) != 0;
    bool highlightRecorded = false;
    if (highlighted != m_recordedHighlight) {
      m_metafiler->flush(false);
      m_metafiler->addRecord(new RecHighlight(highlighted));
      m_recordedHighlight = highlighted;
      highlightRecorded = true;
    }
    m_metafiler->saveEffectiveTraits();
    if (appliesPlotStyles()) {
      // The colour before plot-style settlement, so that the replay finds the style again
      // (replacing the traits just made pending).
      OdGiSubEntityTraitsValues traits = effectiveTraits();
      traits.m_color = unsettledColor();
      m_metafiler->saveTraits(&traits, nullptr);
    }
    if (highlightRecorded)
      m_metafiler->addRecord(new RecHighlight::RecTM());
    if (m_ttfFillWanted != m_recordedTtfFill) {
      m_recordedTtfFill = m_ttfFillWanted;
      m_metafiler->addRecord(new RecTTF(m_recordedTtfFill));
    }
    return;
  }
  // The traits of a recording drawn as one pixel are read from the vectorizer.
  if (m_pixelPlay)
    return;
  ExGsGDIVectorizeDevice* device = gdiDevice();
  if (!device)
    return;
  ExGiGDIGeometry& geometry = device->geometry();
  const OdUInt32 state = stateFlags();
  if ((state & kOutputSuppressed) && !m_suppressedOutput) {
    m_suppressedOutput = &m_hiddenLine->output().destGeometry();
    m_hiddenLine->output().setDestGeometry(odgiEmptyGeometry);
  } else if (!(state & kOutputSuppressed) && m_suppressedOutput) {
    m_hiddenLine->output().setDestGeometry(*m_suppressedOutput);
    m_suppressedOutput = nullptr;
  }
  const OdGiSubEntityTraitsValues& traits = effectiveTraits();
  const bool filled = traits.m_fillType == kOdGiFillAlways &&
                      (mode() != 1 || (traits.m_drawFlags & kFilledDrawFlags) != 0);
  const bool drawSelection = device->OdCommonDeviceProps::drawSelection();
  // The plain path's inputs: the same as last time on an unchanged geometry set nothing new.
  AppliedTraits applied;
  const bool plain = !(state & kFaded) && !drawSelection &&
                     !device->OdCommonDeviceProps::drawDragging() &&
                     !(appliesPlotStyles() && mode() == 0);
  if (plain) {
    applied.geometry = &geometry;
    applied.serial = geometry.stateSerial();
    applied.color = traits.m_color;
    applied.pixels =
        traits.m_lineWeight > 0
            ? static_cast<OdUInt32>(std::max(0, lineweightToPixels(traits.m_lineWeight)))
            : 0;
    applied.highlighted = (state & kHighlighted) != 0;
    applied.filled = filled;
    if (applied == m_appliedTraits)
      return;
  }
  m_appliedTraits = AppliedTraits();
  if (state & kFaded) {
    const OdUInt32 percent = context() ? static_cast<OdUInt32>(context()->hostSettingC()) : 0;
    const OdUInt32 factor = 255u - static_cast<OdUInt32>(std::trunc(percent * 2.55));
    geometry.setFading(true, factor, device->getBackgroundColor());
  } else {
    geometry.setFading(false, 0, 0);
  }

  bool simplePen = drawSelection;
  OdUInt32 fillStyle = 0;
  if (drawSelection) {
    geometry.setBkMode(2);
    geometry.setLineweight(0);
    geometry.setEntityColor(traits.m_color);
    geometry.setLinetype(ExGiGDIGeometry::kHighlightLinetype);
    fillStyle = filled ? ExGiGDIGeometry::kFillHighlight : ExGiGDIGeometry::kFillNone;
  } else if (appliesPlotStyles() && mode() == 0 && !device->OdCommonDeviceProps::drawDragging()) {
    // The style the traits were settled with; their colour is the style's where it replaces the
    // object's.
    const OdPsPlotStyleValues& style = appliedPlotStyle();
    geometry.setEntityColor(traits.m_color);
    if (context() && context()->isPlotGeneration()) {
      geometry.setLineweight(1);
      geometry.setLinetype(0);
      geometry.setFillStyle(ExGiGDIGeometry::kFillSolid);
      device->plotGenerator().setPlotStyle(style);
    } else {
      // The style's lineweight is in millimetres; below 0 the object's applies.
      const OdInt32 lineweight = style.m_lineweight >= 0.0
                                     ? odrxRoundToIntSaturated(style.m_lineweight * 100.0)
                                     : traits.m_lineWeight;
      geometry.setLineweight(
          static_cast<OdUInt32>(std::max(0, lineweight > 0 ? lineweightToPixels(lineweight) : 0)));
      // "Use the object's" linetype is the one the linetyper applied; "use the object's" fill
      // keeps the object filled or not.
      geometry.setLinetype(style.m_linetype == OdPsPlotStyleValues::kObjectLinetype
                               ? 0
                               : static_cast<OdUInt32>(style.m_linetype));
      geometry.setLineEndStyle(static_cast<OdUInt32>(style.m_endStyle));
      geometry.setLineJoinStyle(static_cast<OdUInt32>(style.m_joinStyle));
      geometry.setFillStyle(
          style.m_fillStyle == OdPsPlotStyleValues::kObjectFillStyle
              ? (filled ? ExGiGDIGeometry::kFillSolid : ExGiGDIGeometry::kFillNone)
              : static_cast<OdUInt32>(style.m_fillStyle));
    }
    geometry.setBkMode(1);
    geometry.selectPenAndBrush(drawSelection);
    return;
  } else {
    if (device->OdCommonDeviceProps::drawDragging()) {
      // The explicit colour, exclusive or with the background entry.
      const OdCmPackedColor& color = traits.m_color;
      const auto method = color.colorMethod();
      COLORREF explicitColor = 0;
      if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
        const OdUInt16 index = color.colorIndex();
        if (!geometry.palette() || index >= geometry.paletteSize())
          throw OdError(eInvalidIndex);
        explicitColor = geometry.palette()[index];
      } else {
        const OdUInt32 word = color.color();
        explicitColor = RGB(static_cast<BYTE>(word >> 16), static_cast<BYTE>(word >> 8),
                            static_cast<BYTE>(word));
      }
      const COLORREF background = geometry.paletteSize() ? geometry.palette()[0] : 0;
      geometry.setColor((explicitColor ^ background) & 0x00FFFFFFu);
    } else {
      geometry.setEntityColor(traits.m_color);
    }
    if (plain) {
      geometry.setLineweight(applied.pixels);
    } else {
      OdInt32 pixels = 0;
      if (traits.m_lineWeight > 0)
        pixels = lineweightToPixels(traits.m_lineWeight);
      geometry.setLineweight(static_cast<OdUInt32>(std::max(0, pixels)));
    }
    if (state & kHighlighted) {
      geometry.setLinetype(ExGiGDIGeometry::kHighlightLinetype);
      simplePen = true;
      fillStyle = filled ? ExGiGDIGeometry::kFillHighlight : ExGiGDIGeometry::kFillNone;
    } else {
      geometry.setLinetype(0);
      fillStyle = filled ? ExGiGDIGeometry::kFillSolid : ExGiGDIGeometry::kFillNone;
    }
  }
  geometry.setFillStyle(fillStyle);
  geometry.selectPenAndBrush(simplePen);
  if (plain) {
    applied.serial = geometry.stateSerial();
    m_appliedTraits = applied;
  }
}

// --- Text ---------------------------------------------------------------------------------------

void ExGDIVectorizeView::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                              const OdGeVector3d& direction, const OdChar* text, OdInt32 length,
                              bool raw, const OdGiTextStyle* style) {
  ExGsGDIVectorizeDevice* device = gdiDevice();
  const bool trueType = style && !style->isShxFont();
  const auto setFillMode = [this, device](bool on) {
    if (recording())
      m_ttfFillWanted = on;
    else if (device)
      device->geometry().setTtfFillMode(on);
  };
  struct Reset {
    const decltype(setFillMode)& set;
    ~Reset() { set(false); }
  } reset{setFillMode};
  onTraitsModified();
  setFillMode(trueType);
  onTraitsModified();

  // TrueType text a few pixels high has its glyphs filled only, as a screen's own text is:
  // outlined as well they run together into a bar. Drawn now, the geometry is told at once; a
  // recording tells it when it plays, at the size it then has.
  struct GlyphFill {
    ExGiGDIGeometry* geometry = nullptr;
    ~GlyphFill() {
      if (geometry)
        geometry->setGlyphFillOnly(false);
    }
  } glyphFill;
  bool recordedText = false;
  if (trueType && device && style) {
    OdGeMatrix3d modelToWorld;
    getModelToWorldTransform(modelToWorld);
    OdGeVector3d up = normal.crossProduct(direction);
    if (!up.isZeroLength()) {
      up = modelToWorld * (up.normal() * style->textSize());
      if (recording()) {
        m_metafiler->flush(true);
        m_metafiler->addRecord(new RecTTFTextBegin(up));
        recordedText = true;
      } else if ((worldToDeviceMatrix() * up).length() < kSmallTextPixels) {
        glyphFill.geometry = &device->geometry();
        glyphFill.geometry->setGlyphFillOnly(true);
      }
    }
  }

  // The text's axes, its style at unit size and its box in those units, measured for the
  // record of the device's text calls.
  struct Measured {
    OdGeVector3d u;
    OdGeVector3d v;
    OdGiTextStyle unit;
    OdGePoint3d low;
    OdGePoint3d high;
    OdGePoint3d end;
    OdGeMatrix3d modelToWorld;
  };
  std::optional<Measured> measured;
  const auto measure = [&]() -> const Measured& {
    if (!measured) {
      Measured& m = measured.emplace();
      odgiTextVectors(normal, direction, style->textSize(), style->xScale(),
                      style->obliquingAngle(), style->isBackward(), style->isUpsideDown(), m.u,
                      m.v);
      m.unit = unitTextStyle(*style);
      context()->textExtentsByVectorizing(m.unit, text, length, raw ? OdGiContext::kTextRaw : 0,
                                          m.low, m.high, &m.end);
      getModelToWorldTransform(m.modelToWorld);
    }
    return *measured;
  };
  if (recordsTextOut(text, length, raw, trueType)) {
    const Measured& m = measure();
    const OdString string = length < 0 ? OdString(text) : OdString(text, length);
    m_metafiler->flush(true);
    m_metafiler->addRecord(new RecTTFTextDc(m.modelToWorld * position, string, raw, m.unit,
                                            m.modelToWorld * m.u, m.modelToWorld * m.v,
                                            m.modelToWorld * (m.u * m.end.x)));
    // The text still counts for the extents, but the record alone draws it.
    OdGiConveyorOutput& branch = output();
    struct Restore {
      OdGiConveyorOutput& branch;
      OdGiConveyorGeometry& destination;
      ~Restore() { branch.setDestGeometry(destination); }
    } restore{branch, branch.destGeometry()};
    branch.setDestGeometry(odgiEmptyGeometry);
    OdGsBaseVectorizeViewMT::text(position, normal, direction, text, length, raw, style);
  } else {
    OdGsBaseVectorizeViewMT::text(position, normal, direction, text, length, raw, style);
  }
  if (recordedText) {
    m_metafiler->flush(true);
    m_metafiler->addRecord(new RecTTFTextEnd());
  }
}

bool ExGDIVectorizeView::recordsTextOut(const OdChar* text, OdInt32 length, bool raw,
                                        bool trueType) {
  const ExGsGDIVectorizeDevice* device = gdiDevice();
  if (!device || !device->useTextOut() || !trueType || !recording() || !context() || !text ||
      std::fabs(effectiveTraits().m_thickness) > 1e-10)
    return false;
  const OdString string = length < 0 ? OdString(text) : OdString(text, length);
  return (raw || string.findSubstring(u"%%") < 0) && string.findSubstring(u"\\U+") < 0 &&
         string.findSubstring(u"\\M+") < 0;
}

void ExGDIVectorizeView::beginPlayedText(bool small) {
  if (ExGsGDIVectorizeDevice* device = gdiDevice())
    device->geometry().setGlyphFillOnly(small);
}

void ExGDIVectorizeView::endPlayedText() {
  if (ExGsGDIVectorizeDevice* device = gdiDevice())
    device->geometry().setGlyphFillOnly(false);
}

// --- Recordings ---------------------------------------------------------------------------------

OdRxObjectPtr ExGDIVectorizeView::newGsMetafile() {
  return OdGiGeometryMetafile::createObject();
}

void ExGDIVectorizeView::beginMetafile(OdRxObject* metafile) {
  OdGsBaseVectorizer::beginMetafile(metafile);
  auto* recording = static_cast<OdGiGeometryMetafile*>(metafile);
  recording->clear();
  m_firstXform->input().removeSourceNode(output());
  m_clipper->input().removeSourceNode(output());
  m_metafiler->input().addSourceNode(output());
  m_metafiler->setMetafile(recording);
  m_recordedHighlight = highlightBeforeMarkerChange();
  m_recordedTtfFill = m_ttfFillWanted;
}

void ExGDIVectorizeView::endMetafile(OdRxObject* metafile) {
  m_metafiler->setMetafile(nullptr);
  m_metafiler->input().removeSourceNode(output());
  m_clipper->input().addSourceNode(output());
  setLastRecordingEmpty(static_cast<OdGiGeometryMetafile*>(metafile)->isEmpty());
}

const ExGDIVectorizeView::PlayFactors& ExGDIVectorizeView::keptPlayFactors() {
  // The entities of a view play with the same matrices: their product is kept while the stamps
  // of the factors stay.
  const OdGiModelToViewProc* proc = &modelToViewProc();
  const OdUInt64 eyeToOutput = proc->eyeToOutputStamp();
  const OdUInt64 worldToEye = worldToEyeStamp();
  const OdUInt64 placement = placementStamp();
  PlayFactors& kept = m_playFactors;
  if (!kept.stamp || kept.proc != proc || kept.eyeToOutput != eyeToOutput ||
      kept.worldToEye != worldToEye || kept.placement != placement) {
    kept.product = eyeToOutputTransform() * worldToEyeMatrix() * placementTransform();
    kept.proc = proc;
    kept.eyeToOutput = eyeToOutput;
    kept.worldToEye = worldToEye;
    kept.placement = placement;
    kept.stamp = ++m_lastProductStamp;
  }
  return kept;
}

bool ExGDIVectorizeView::withinPixel(const OdGeExtents3d& extents, OdInt32 lineweight,
                                     OdGePoint3d& pixel) {
  // Only where played geometry goes straight to device pixels in the plain look: no depth clip,
  // perspective, hidden lines, model clipping, plot, highlight, fading, selection or dragging.
  if (!m_pixelsAllowed || recording() ||
      (stateFlags() & (kHighlighted | kFaded | kOutputSuppressed)) || hasClipBoundaries())
    return false;
  if (lineweight > 0) {
    if (lineweight != m_pixelLineweight) {
      m_pixelLineweight = lineweight;
      m_pixelLineweightFits = lineweightToPixels(lineweight) <= 1;
    }
    if (!m_pixelLineweightFits)
      return false;
  }
  const PlayFactors& kept = keptPlayFactors();
  const bool noDevice =
      (m_transformStack.empty() || m_transformStack.back().identity) && m_deviceTransformIdentity;
  const OdGeMatrix3d toDevice = noDevice ? kept.product : effectiveDeviceTransform() * kept.product;
  const OdGePoint3d& low = extents.minPoint();
  const OdGePoint3d& high = extents.maxPoint();
  const OdGePoint3d centre = low + (high - low) * 0.5;
  const OdGeVector3d half = (high - low) * 0.5;
  // The box's extents on the device: the centre's image and, each way, the sum of the absolute
  // images of the half sides.
  double reach[2];
  for (int row = 0; row < 2; ++row)
    reach[row] = std::fabs(toDevice(row, 0)) * half.x + std::fabs(toDevice(row, 1)) * half.y +
                 std::fabs(toDevice(row, 2)) * half.z;
  if (!(reach[0] < 0.5 && reach[1] < 0.5))
    return false;
  pixel = toDevice * centre;
  return true;
}

void ExGDIVectorizeView::playAsPixel(const OdRxObject* metafile, const OdGePoint3d& pixel) {
  const OdGiGeometryMetafile* recording = viewRecording(metafile);
  ExGsGDIVectorizeDevice* device = gdiDevice();
  if (!recording || !device)
    return;
  // The traits the recording starts with, given to the vectorizer alone (the device's pens and
  // brushes stay); the state its records change ends with it, as it does with a played
  // recording.
  struct Restore {
    ExGDIVectorizeView& view;
    bool bypassed;
    bool highlighted;
    ~Restore() {
      view.m_pixelPlay = false;
      view.setLinetypeBypassed(bypassed);
      view.setHighlighted(highlighted);
      if (ExGsGDIVectorizeDevice* device = view.gdiDevice())
        device->geometry().setTtfFillMode(false);
      view.endPlayedText();
    }
  } restore{*this, linetypeBypassed(), isHighlighted()};
  m_pixelPlay = true;
  setLinetypeBypassed(true);
  if (!recording->playLeadingState(m_entry.destGeometry(), this) || !effectivelyVisible())
    return;
  const OdGiSubEntityTraitsValues& traits = effectiveTraits();
  COLORREF color = 0;
  ExGiGDIGeometry& geometry = device->geometry();
  if (traits.selectionGeom() || !geometry.entityColor(traits.m_color, color))
    return;
  geometry.drawPixel(pixel, color);
}

void ExGDIVectorizeView::playMetafile(const OdRxObject* metafile) {
  const OdGiGeometryMetafile* recording = viewRecording(metafile);
  if (!recording)
    return;
  const PlayFactors& kept = keptPlayFactors();
  m_playTransform = &kept.product;
  m_playStamp = kept.stamp;
  // A recording's TrueType fill mode ends with it. Only recordings play into the entry: the
  // first transform node is given the plain device transform again only for a recording that
  // played inside another.
  // Played into the device, geometry never passes the linetyper.
  struct Restore {
    ExGDIVectorizeView& view;
    bool bypassed;
    ~Restore() {
      view.setLinetypeBypassed(bypassed);
      view.m_playTransform = &OdGeMatrix3d::kIdentity;
      view.m_playStamp = 0;
      if (--view.m_playDepth > 0)
        view.applyFirstTransform();
      if (ExGsGDIVectorizeDevice* device = view.gdiDevice())
        device->geometry().setTtfFillMode(false);
      view.endPlayedText();
    }
  } restore{*this, linetypeBypassed()};
  setLinetypeBypassed(!this->recording());
  ++m_playDepth;
  applyFirstTransform();
  recording->play(m_entry.destGeometry(), this);
}

// --- Device transform ---------------------------------------------------------------------------

void ExGDIVectorizeView::applyFirstTransform() {
  const bool noDevice = (m_transformStack.empty() || m_transformStack.back().identity) &&
                        sameMatrix(m_deviceTransform, OdGeMatrix3d::kIdentity);
  // Every recording played sets its transform: most are the same, and the node classifies each
  // new one. Without a device transform the play transform is the node's when it is the same
  // kept product, else it is compared in place.
  if (noDevice) {
    if (m_firstTransformSet && m_playStamp && m_playStamp == m_firstTransformStamp)
      return;
    m_firstTransformStamp = m_playStamp;
    if (m_firstTransformSet && sameMatrix(*m_playTransform, m_firstTransform))
      return;
    m_firstTransform = *m_playTransform;
  } else {
    m_firstTransformStamp = 0;
    const OdGeMatrix3d transform = effectiveDeviceTransform() * *m_playTransform;
    if (m_firstTransformSet && sameMatrix(transform, m_firstTransform))
      return;
    m_firstTransform = transform;
  }
  m_firstXform->setTransform(m_firstTransform);
  m_firstTransformSet = true;
}

void ExGDIVectorizeView::setDeviceTransform(const OdGeMatrix3d& transform) {
  m_deviceTransform = transform;
  m_deviceTransformIdentity = transform.isEqualTo(OdGeMatrix3d::kIdentity);
  applyFirstTransform();
}

OdGeMatrix3d ExGDIVectorizeView::effectiveDeviceTransform() const {
  if (m_transformStack.empty() || m_transformStack.back().identity)
    return m_deviceTransform;
  if (m_deviceTransformIdentity)
    return m_transformStack.back().matrix;
  return m_deviceTransform * m_transformStack.back().matrix;
}

void ExGDIVectorizeView::pushDeviceTransform(const OdGeMatrix3d& transform, OdUInt32 flags) {
  if (flags & kKeepDeviceTransform)
    return;
  TransformEntry entry;
  if (m_transformStack.empty() || m_transformStack.back().identity)
    entry.matrix = transform;
  else
    entry.matrix = m_transformStack.back().matrix * transform;
  entry.identity = entry.matrix.isEqualTo(OdGeMatrix3d::kIdentity);
  m_transformStack.push_back(entry);
  applyFirstTransform();
}

void ExGDIVectorizeView::popDeviceTransform(OdUInt32 flags) {
  if ((flags & kKeepDeviceTransform) || m_transformStack.empty())
    return;
  m_transformStack.pop_back();
  applyFirstTransform();
}

// --- Owner-drawn objects ------------------------------------------------------------------------

void ExGDIVectorizeView::ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                     const OdGeVector3d& v, const OdGiSelfGdiDrawable* drawable,
                                     bool dcAligned, bool allowClipping) {
  ExGsGDIVectorizeDevice* device = gdiDevice();
  if (!device || device->OdCommonDeviceProps::drawSelection() || !drawable)
    return;
  const OdGeMatrix3d& toWorld = modelToViewProc().modelToWorldTransform();
  if (recording()) {
    m_metafiler->flush(true);
    m_metafiler->addRecord(new RecOwnerDrawDc(toWorld * origin, toWorld * u, toWorld * v, drawable,
                                              dcAligned, allowClipping));
    return;
  }
  const OdGeMatrix3d toDevice =
      effectiveDeviceTransform() * eyeToScreenMatrix() * worldToEyeMatrix() * toWorld;
  device->geometry().drawOwnerDrawDc(toDevice * origin, toDevice * u, toDevice * v, drawable,
                                     dcAligned);
}
