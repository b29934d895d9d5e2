#pragma once
// ExGsDirectXView: the view of the Direct3D devices, its own material vectorizer. Its output,
// in world coordinates, goes to one ExGiDirectXGeometry; Direct3D carries the world-to-eye
// transform as its world matrix and the view's projection onto the device as its projection.
// Each frame the view sets the render states of its render mode (0 to 6), the default light
// and material, clips itself to its viewport through the stencil buffer, and adds the user's
// lights; coordinates too far from the origin for single precision are drawn relative to a
// captured eye frame (the offset mode). Background images are drawn as textured quads through its
// direct output; objects that draw themselves onto a device context are drawn into a bitmap that
// goes to the geometry as a raster image.

#include "display/devices/directx/D3dBackgroundTextures.h"
#include "display/devices/directx/D3dMaterialViewRedirect.h"
#include "display/devices/directx/ExGiDirectXGeometry.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/backgrounds/OdGsBackground.h"
#include "graphics/system/view/OdGsBaseMaterialView.h"
#include "graphics/vectorise/xform/OdGiXform.h"

#include <vector>

class ExGsDirectXDevice;
class OdGiSelfGdiDrawable;
struct OdGiLightCommonData;

class ExGsDirectXView : public OdGsBaseMaterialViewMT,
                        public D3dMaterialViewRedirect,
                        public OdGsPropertiesDirectRenderOutput {
public:
  // Bits of the flags of push/popDeviceTransform.
  static constexpr OdUInt32 kVectorizerTransform = 4;

  // OdError 254 while ExGiDirectXGeometry is not registered.
  ExGsDirectXView();
  ~ExGsDirectXView() override;

  // The Direct3D device the view is on, or null.
  ExGsDirectXDevice* directXDevice() const;
  ExGiDirectXGeometry& d3dGeometry() const { return *m_geometry; }

  // Per frame, before the content: matrices, render states, lights, stencil clip.
  void deviceHookA() override;
  void beginVectorization() override;
  void endVectorization() override;
  // The background, then the content with the depth bias of the hidden-line and shaded-with-edges
  // modes; in the hidden-line mode the background again where faces hide what lies behind them.
  void displayDrawables(bool regenerate) override;
  // The border without depth, lighting, stencil, texture or fog.
  void drawViewportBorder() override;
  void onTraitsModified() override;

  // Display lists of the geometry.
  OdRxObjectPtr newGsMetafile() override;
  void beginMetafile(OdRxObject* metafile) override;
  void endMetafile(OdRxObject* metafile) override;
  // With the fog of faded content (objects outside the work set) when the vectoriser says so.
  void playMetafile(const OdRxObject* metafile) override;
  // Faded content takes the device's background colour by the drawing context's fading
  // percentage, through linear fog over the drawables' depth.
  void setFog(bool on);
  bool fogEnabled() const { return m_fogEnabled; }

  // Material items of the device's form, made current in the geometry.
  OdGiMaterialItemPtr createMaterialItem(OdGiMaterialItem* previous, const OdGiMapper& mapper,
                                         OdDbStub* materialId) override;
  void processMaterialItem(OdGiMaterialItem* item, OdDbStub* materialId) override;
  // Also while measuring extents: nothing is drawn then, and no texture is loaded.
  bool skipMaterialProcess(OdDbStub* materialId) override;
  void materialHookA() override;
  // Delayed mapping of the textured triangles recorded for an object without known extents.
  void materialHookB() override;
  void playDelayedEntry(const DelayCacheEntry& entry) override;

  void addPointLight(const OdRxObject* light) override;
  void addSpotLight(const OdRxObject* light) override;
  void addDistantLight(const OdRxObject* light) override;

  // "DiscardBackFaces" in the shaded modes: lit faces with normals are drawn front side only.
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData = nullptr,
             const OdGiFaceData* faceData = nullptr,
             const OdGiVertexData* vertexData = nullptr) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  using OdGsBaseMaterialViewMT::text;

  // The object draws itself into a bitmap of the part of its box inside the view's field and the
  // device (the whole box while display lists are recorded), drawn as a raster image.
  void ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                   const OdGiSelfGdiDrawable* drawable, bool dcAligned = true,
                   bool allowClipping = false) override;

  // Background images: kDirectRenderImage.
  OdUInt32 directRenderFlags() const override;
  // The image as a quad textured by the view's texture of this background and image (made on
  // first use); tiled `columns` × `rows` times when both are nonzero.
  void directRenderImage(const OdGePoint3d* points, const OdGiRasterImage* image, OdUInt32 columns,
                         OdUInt32 rows) override;
  const std::vector<D3dBackgroundTexture>& backgroundTextures() const {
    return m_backgroundTextures;
  }

  // Depth is kept in full: the drawables' depth range maps onto Direct3D's 0 to 1.
  bool depthRange(double& minDepth, double& maxDepth) const override;
  // -1e20 to 1e20 (all of it inside Direct3D's depth range) in the 2D mode with both depth clips
  // on or both off, for the background's projection and while the drawables' depth is not known;
  // else the drawables' depth.
  bool sceneDepth(double& front, double& back) const override;
  // Whether the view draws relative to a captured eye frame.
  bool deviceQueryA() const override { return m_offsetMode; }

  // Model transforms applied by Direct3D (without kVectorizerTransform) or carried on the CPU
  // in the offset mode (with it). The API DXError when Direct3D refuses the world matrix.
  void pushDeviceTransform(const OdGeMatrix3d& transform, OdUInt32 flags);
  void popDeviceTransform(OdUInt32 flags);
  using OdGsBaseMaterialViewMT::popDeviceTransform;
  using OdGsBaseMaterialViewMT::pushDeviceTransform;

  // What the geometry asks of its view.
  OdGiMapperItemPtr materialMapper(bool update) override { return getMapperItem(update); }
  OdGiMaterialItem* materialItem() const override { return currentMaterialItem(); }
  bool isDelayedMapping() const override;
  void addDelayCacheEntry(OdGsBaseMaterialVectorizer::DelayCacheEntry* entry) override;
  D3dTextureCache* textureCache() override;
  bool secondaryBackground() const override;
  OdUInt32 secondaryColor() const override;
  OdGeMatrix3d cpuTransformOrIdentity() const override;
  OdGeMatrix3d cpuTransformInverseOrIdentity() const override;
  void applyModelTransformInverse(OdGeMatrix3d& matrix) const override;
  OdGiMaterialTextureManager* textureManager() const override;
  D3dResourceSharingProvider* resourceSharing() const override;
  D3dTextureLocks* textureLocks() const override;
  D3dLostStateManager* lostStateManager() const override;
  bool multithreadCopy() const override;

  bool offsetMode() const override { return m_offsetMode; }
  const OdGeMatrix3d& eyeTransform() const override { return m_eyeTransform; }
  const OdGeMatrix3d& eyeTransformInverse() const override { return m_eyeTransformInverse; }
  const OdGeMatrix3d& cpuTransform() const { return m_cpuTransform; }
  const OdGeMatrix3d& cpuTransformInverse() const { return m_cpuTransformInverse; }
  // The world matrix Direct3D draws with: the eye transform times the pushed model transforms.
  OdGeMatrix3d worldMatrix() const;
  OdUInt32 lightCount() const { return m_lightCount; }
  // Device pixels of the device's output rectangle to the clip square, y upwards: the corner
  // (xmin, ymax) goes to (-1, -1), (xmax, ymin) to (1, 1).
  OdGeMatrix3d deviceToClip() const;

private:
  IDirect3DDevice9* d3d() const;
  D3dRenderStateCache* cache() const;
  void setDefaultLightAndMaterial();
  // The background of a viewport object's view, drawn flat without depth or lighting; the first
  // pass refreshes the view's properties.
  void drawBackground(bool firstPass);
  // The drawer of the view's background and (when asked) the kind of its drawable; null and
  // D3dBackgroundTexture::kEmpty without one.
  OdRxObject* currentBackground(OdInt32* kind) const;
  // A border wider than a pixel: each side a quad of the width, round joints above 2 pixels.
  void drawWideBorder(OdUInt32 colorWord, OdInt32 width);
  void clipToViewport(const OdGeMatrix3d& deviceToClip);
  void decideOffsetMode();
  void setWorldTransform();
  void addLight(D3DLIGHT9& light, const OdGiLightCommonData& data);
  D3DCOLOR traitsColor(const OdCmPackedColor& color) const;

  ExGiDirectXGeometryPtr m_geometry;
  OdUInt32 m_lightCount = 0;
  bool m_fogEnabled = false;
  bool m_offsetMode = false;
  bool m_offsetUndecided = true;
  OdGeMatrix3d m_offsetFrame;
  OdGeMatrix3d m_cpuTransform;
  OdGeMatrix3d m_cpuTransformInverse;
  OdGeMatrix3d m_eyeTransform;
  OdGeMatrix3d m_eyeTransformInverse;
  OdGeMatrix3d m_deviceProjection;
  OdSmartPtr<OdGiXform> m_offsetNode;
  bool m_offsetNodeConnected = false;
  bool m_geometryConnected = false;
  std::vector<OdGeMatrix3d> m_modelTransforms;
  OdUInt32 m_offsetPushFlags = 0;
  // While the projection of the background pass is computed.
  bool m_backgroundPass = false;
  std::vector<D3dBackgroundTexture> m_backgroundTextures;
};
