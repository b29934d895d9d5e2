#pragma once
// ExGDIVectorizeView: the view of the GDI devices, its own vectorizer. Its conveyor runs from the
// vectorizer's output (and from an entry connector that recordings play into, through a transform
// node) through an ortho clipper, a perspective node, a second transform node and a hidden-line
// node into the device's input. Drawables are recorded in world coordinates and played through
// the view's world-to-device transform; while drawing directly the traits become the pens and
// brushes of the device's one ExGiGDIGeometry. Recordings carry records of the view's own: the
// highlight state, the TrueType fill mode, tiny TrueType texts as their boxes, owner-drawn
// objects.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/view/OdGsBaseViewVectorizer.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"

#include <vector>

class ExGsGDIVectorizeDevice;
class ExGiGDIGeometry;
class OdGiHLRemover;
class OdGiMetafiler;
class OdGiModelToViewProc;
class OdGiOrthoClipper;
class OdGiPerspectivePreprocessor;
class OdGiXform;

class ExGDIVectorizeView : public OdGsBaseVectorizeViewMT {
public:
  // Bits of the vectorizer's state flags read by the view.
  enum StateBits : OdUInt32 {
    kHighlighted = 0x400,
    kFaded = 0x8000,
    kOutputSuppressed = 0x10000,
  };
  // The flag of push/popDeviceTransform that leaves the stack alone.
  static constexpr OdUInt32 kKeepDeviceTransform = 4;

  // Builds the conveyor (OdError 254 while a node class is not registered).
  ExGDIVectorizeView();
  ~ExGDIVectorizeView() override;

  // The GDI device the view is on, or null.
  ExGsGDIVectorizeDevice* gdiDevice() const;
  // Keeps the device's cast for gdiDevice.
  void init(OdGsBaseVectorizeDevice* device, const OdGsClientViewInfo* clientInfo = nullptr,
            bool perViewLayers = false) override;

  // A mode above 2 is 1; 2 is 1 unless the device removes hidden lines in software.
  void setMode(OdInt32 mode) override;
  using OdGsViewImpl::mode;
  bool isDragging() const override;
  void select(const OdGsDevicePoint* points, OdInt32 count, OdGsSelectionReactor* reactor,
              OdInt32 mode) override;

  // A view of a viewport object first draws its background properties, filled and without
  // hidden-line removal; then the base's drawables.
  void displayDrawables(bool regenerate) override;
  // Hidden lines flushed, the clip made the view's rectangle; then the base's border.
  void drawViewportBorder() override;
  void beginVectorization() override;
  void endVectorization() override;
  void onTraitsModified() override;
  // A TrueType text (its style's font no SHX file) is drawn, or recorded, with the geometry's
  // TrueType fill mode on.
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  using OdGsBaseVectorizeViewMT::text;
  // While a recording plays: the glyphs of a recorded TrueType text that plays a few pixels
  // high are filled only, as they are when drawn directly, until the text's end.
  void beginPlayedText(bool small);
  void endPlayedText();

  OdRxObjectPtr newGsMetafile() override;
  void beginMetafile(OdRxObject* metafile) override;
  void endMetafile(OdRxObject* metafile) override;
  // Plays the world-coordinate recording through the view's world-to-output transform.
  void playMetafile(const OdRxObject* metafile) override;
  // Where played geometry goes straight to device pixels (no depth clip, perspective, hidden
  // lines, model clip boundaries or plot styles; not plotting, highlighted, faded, selecting or
  // dragging) and lineweights stay within a pixel: whether the extents' image lies within one
  // pixel, and its centre.
  bool withinPixel(const OdGeExtents3d& extents, OdInt32 lineweight, OdGePoint3d& pixel) override;
  // The recording's leading trait and state records, then one pixel in the colour they give
  // (nothing when the recording draws nothing or its traits hide it).
  void playAsPixel(const OdRxObject* metafile, const OdGePoint3d& pixel) override;
  bool deviceQueryC() const override;
  void setRenderType(OdInt32 renderType) override;

  // The device transform, applied to what is played into the entry connector.
  void setDeviceTransform(const OdGeMatrix3d& transform) override;
  OdGeMatrix3d deviceTransform() const override { return m_deviceTransform; }
  // Nothing when kKeepDeviceTransform is among the flags.
  void pushDeviceTransform(const OdGeMatrix3d& transform, OdUInt32 flags);
  void popDeviceTransform(OdUInt32 flags);
  using OdGsBaseVectorizer::popDeviceTransform;
  using OdGsBaseVectorizer::pushDeviceTransform;
  OdGeMatrix3d effectiveDeviceTransform() const;
  std::size_t deviceTransformDepth() const { return m_transformStack.size(); }

  // Nothing while "DrawSelection" is on; drawn at once, or recorded while a recording runs.
  void ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                   const OdGiSelfGdiDrawable* drawable, bool dcAligned = true,
                   bool allowClipping = false) override;

  // The ortho clipper's front and back limits of the last vectorization.
  bool frontClipUsed(double& front) const;
  OdGiPerspectivePreprocessor& perspectiveNode() const { return *m_perspective; }
  OdGiHLRemover& hiddenLineNode() const { return *m_hiddenLine; }
  OdGiMetafiler& metafiler() const { return *m_metafiler; }
  bool recording() const;

private:
  struct TransformEntry {
    OdGeMatrix3d matrix;
    bool identity = true;
  };
  void applyFirstTransform();
  // Whether a text is recorded for the device's text calls ("UseTextOut"): TrueType, flat, and
  // free of "%%" (unless raw), "\U+" and "\M+".
  bool recordsTextOut(const OdChar* text, OdInt32 length, bool raw, bool trueType);
  void flushHiddenLines();
  void pushViewRectangleClip(ExGiGDIGeometry& geometry);
  OdGiConveyorInput& deviceEnd() const;

  OdSmartPtr<OdGiXform> m_firstXform;
  OdSmartPtr<OdGiOrthoClipper> m_clipper;
  OdSmartPtr<OdGiXform> m_secondXform;
  OdSmartPtr<OdGiPerspectivePreprocessor> m_perspective;
  OdSmartPtr<OdGiHLRemover> m_hiddenLine;
  OdSmartPtr<OdGiMetafiler> m_metafiler;
  OdGiConveyorConnector m_entry;
  OdGeMatrix3d m_deviceTransform;
  bool m_deviceTransformIdentity = true;
  std::vector<TransformEntry> m_transformStack;
  // What played recordings go through before the device transform (world to output: the kept
  // product or the identity), and the stamp of the kept product it is (0: none).
  const OdGeMatrix3d* m_playTransform = &OdGeMatrix3d::kIdentity;
  OdUInt64 m_playStamp = 0;
  // The transform the first transform node was last given (it classifies each new one), and the
  // stamp of the play transform it is without a device transform (0: none).
  OdGeMatrix3d m_firstTransform;
  OdUInt64 m_firstTransformStamp = 0;
  bool m_firstTransformSet = false;
  // The stamps of the factors of the last recording's play transform, and their product with a
  // stamp of its own (0 before the first); the recordings playing now.
  struct PlayFactors {
    const OdGiModelToViewProc* proc = nullptr;
    OdUInt64 eyeToOutput = 0;
    OdUInt64 worldToEye = 0;
    OdUInt64 placement = 0;
    OdGeMatrix3d product;
    OdUInt64 stamp = 0;
  };
  PlayFactors m_playFactors;
  OdUInt64 m_lastProductStamp = 0;
  // The kept product, made anew when a factor's stamp changed.
  const PlayFactors& keptPlayFactors();
  // Whether this vectorization draws recordings within a pixel as that pixel; the lineweight
  // last asked about and whether it is a pixel wide at most; a recording's leading traits
  // playing for its pixel.
  bool m_pixelsAllowed = false;
  OdInt32 m_pixelLineweight = 0;
  bool m_pixelLineweightFits = false;
  bool m_pixelPlay = false;
  int m_playDepth = 0;
  // The device init was given and its cast to the GDI device.
  OdGsBaseVectorizeDevice* m_initDevice = nullptr;
  ExGsGDIVectorizeDevice* m_gdiDevice = nullptr;
  bool m_metafileCacheAllowed = true;
  // The highlight state and TrueType fill mode last written into the recording, and the fill
  // mode the text being recorded wants.
  bool m_recordedHighlight = false;
  bool m_recordedTtfFill = false;
  bool m_ttfFillWanted = false;
  OdGiConveyorGeometry* m_suppressedOutput = nullptr;
  // What onTraitsModified last gave the device's geometry on the plain path (no fading,
  // selection, dragging or plot styles), and the geometry's state serial after: the same again
  // on an unchanged geometry is not given again.
  struct AppliedTraits {
    const ExGiGDIGeometry* geometry = nullptr;
    OdUInt64 serial = 0;
    OdCmPackedColor color;
    OdUInt32 pixels = 0;
    bool highlighted = false;
    bool filled = false;
    bool operator==(const AppliedTraits&) const = default;
  };
  AppliedTraits m_appliedTraits;
  // The state of one begun vectorization: what it joined and pushed, and the draw context the
  // device's geometry had before (a multithreaded regeneration begins and ends its pool views
  // inside the vectorization of the view that then plays their recordings).
  bool m_begun = false;
  OdGiConveyorContext* m_previousGeometryContext = nullptr;
  bool m_plotting = false;
  bool m_frontClip = false;
  double m_frontClipValue = 0.0;
};
