#pragma once
// The last node of a Direct3D view's conveyor: turns the simplifier's polylines and triangles into
// Direct3D draw calls at once, or packs them into the display list being recorded.

#include "display/devices/directx/D3dDisplayList.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "runtime/objects/RxObject.h"

class D3dMaterialViewRedirect;
class ExGsDelayedMappingEntry;
class OdCmPackedColor;
class OdGiMaterialItem;
struct OdGiMapper;
struct OdGiMaterialTraitsData;

class ExGiDirectXGeometry : public OdGiGeometrySimplifier, public OdRxObject {
  OD_RX_DECLARE_CLASS(ExGiDirectXGeometry);

public:
  ExGiDirectXGeometry();
  ~ExGiDirectXGeometry() override;
  ExGiDirectXGeometry(const ExGiDirectXGeometry&) = delete;
  ExGiDirectXGeometry& operator=(const ExGiDirectXGeometry&) = delete;

  // Set-up by the view.
  void setD3dDevice(IDirect3DDevice9* device);
  void setStateCache(D3dRenderStateCache* cache);
  // COLORREF entries; entry 0 is the background.
  void setPalette(const COLORREF* entries, OdInt32 count);
  void setPresentSuppressed(bool suppressed) { m_presentSuppressed = suppressed; }
  void setTwoSided(bool twoSided) { m_twoSided = twoSided; }
  void setTextMode(bool textMode) { m_textMode = textMode; }
  void setVertexArrayGrowth(bool proportional) { m_recorder.setVertexArrayGrowth(proportional); }
  // Binds the play context to the view's vectoriser and resets its per-view state.
  void beginView(OdGsBaseVectorizer* vectorizer);
  // The view's material side, also the play context's; forgets the last material.
  void setMaterialView(D3dMaterialViewRedirect* materialView);
  D3dMaterialViewRedirect* materialView() const { return m_materialView; }
  void present();

  // Traits.
  void setColor(D3DCOLOR argb) { m_color = argb; }
  void setLineweight(OdInt32 lineweight, OdInt32 pixels);
  void setLineweight(double lineweight, OdInt32 pixels);
  void setLineStyle(bool useDefault, OdInt32 endStyle, OdInt32 joinStyle);
  void setTransparency(OdUInt8 level);

  // Materials. An item of the device's form (the bare item without `withDeviceData`); null
  // before the view set a state cache.
  OdSmartPtr<OdGiMaterialItem> createMaterialItem(bool withDeviceData,
                                                  const OdGiMaterialTraitsData& traits,
                                                  const OdGiMapper& mapper);
  // Makes the item current (null: the default material), recorded or at once; nothing while a
  // display list plays.
  void setMaterial(OdGiMaterialItem* item);
  // While recording: opens an entry of the textured triangles that follow, handed to the
  // material view's delayed entries. The entry's triangles get the mapper's coordinates.
  void beginDelayedMapping();
  void applyDelayedMapping(const ExGsDelayedMappingEntry& entry);

  // Display lists.
  OdRxObjectPtr newMetafile();
  // OdError_NotThatKindOfClass for an object that is not an ExGiDirectXMetafile.
  void beginMetafile(OdRxObject* metafile, OdGsBaseVectorizer* vectorizer);
  void endMetafile();
  void playMetafile(const OdRxObject* metafile);
  void clearMetafile(OdRxObject* metafile);
  bool isRecording() const { return m_recordingMetafile.get() != nullptr; }

  D3dPlayContext& playContext() { return m_playContext; }
  const D3dMetafileRecorder& recorder() const { return m_recorder; }
  D3DCOLOR backgroundColor() const { return m_backgroundColor; }
  // An entity colour as ARGB with the alpha of the current colour: palette entries for index
  // colours, its own bytes otherwise.
  D3DCOLOR argbOf(const OdCmPackedColor& color) const;

  // Simplifier outputs.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  using OdGiGeometrySimplifier::polylineOut;
  void generateMeshFaces(OdInt32 numRows, OdInt32 numColumns,
                         const OdGiFaceData* faceData) override;
  void meshFaceOut(const OdInt32* faceList, const OdGeVector3d* normal) override;
  void generateShellFaces(OdInt32 faceListSize, const OdInt32* faceList,
                          const OdGiEdgeData* edgeData, const OdGiFaceData* faceData) override;
  void shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                    const OdGeVector3d* normal) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  // An image's frame is drawn with the image as texture: a texture of the image (from the
  // device's cache when another drawing made it), at most the device's largest size.
  void imageTextureBegin(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                         const OdGiRasterImage* image, bool transparency, double brightness,
                         double contrast, double fade) override;
  void imageTextureEnd() override;

private:
  // Whether lit triangles take texture coordinates from the material view's mapper.
  bool texturedTriangles() const;
  // Lighting off, no texture, plain vertices: immediate lines, points and unlit triangles.
  void beginUnlit();
  void updateShellFlags(const OdGiFaceData* faceData);
  // The normal handed on for a face whose loop has the unit normal `loopNormal`.
  OdGeVector3d faceNormal(const OdGeVector3d& loopNormal, const OdGeVector3d* given) const;
  D3DCOLOR vertexColor(OdInt32 index) const;
  int lineStream() const { return renderMode() == 0 ? 1 : 0; }

  bool m_gouraudNormals = false;
  bool m_faceNormalsPresent = false;
  bool m_vertexColorsPresent = false;
  bool m_computeFaceNormals = false;
  D3DCOLOR m_backgroundColor = 0xFF000000;
  bool m_presentSuppressed = false;
  bool m_twoSided = true;
  D3DCOLOR m_color = 0xFFFFFFFF;
  OdInt32 m_lineweightPixels = 0;
  OdInt32 m_lineweightIndex = 0;
  double m_lineweightValue = 0.0;
  bool m_lineweightIsReal = false;
  IDirect3DDevice9* m_d3dDevice = nullptr; // counted
  D3dRenderStateCache* m_stateCache = nullptr;
  const COLORREF* m_palette = nullptr;
  OdInt32 m_paletteSize = 0;
  ExGiDirectXMetafilePtr m_recordingMetafile;
  D3dPlayContext m_playContext;
  D3dMetafileRecorder m_recorder;
  bool m_textMode = false;
  bool m_playingMetafile = false;
  D3dMaterialViewRedirect* m_materialView = nullptr;
  // Inside a shell: 1 its material has a diffuse texture, 2 it has none; 0 outside.
  OdUInt8 m_shellTextureMode = 0;
  // Between imageTextureBegin and imageTextureEnd with a texture.
  bool m_imageTexture = false;
  // The open delayed-mapping entry (owned by the view's delayed entries).
  ExGsDelayedMappingEntry* m_delayedEntry = nullptr;
};
using ExGiDirectXGeometryPtr = OdSmartPtr<ExGiDirectXGeometry>;
