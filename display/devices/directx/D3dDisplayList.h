#pragma once
// The Direct3D display list: records that draw into a play context, the three record chains and
// four vertex arrays of a cached entity, and the recorder that packs outputs into them.

#include "display/devices/base/OdExExtendedLineWeightStyleClient.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "platform/d3d9/WinD3d9.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <vector>

class D3dMaterialViewRedirect;
class OdGsBaseVectorizer;
struct D3dRenderStateCache;

// Vertex formats, little-endian float32 and ARGB colour, no padding.
struct D3dPlainVertex {
  float x, y, z;
  D3DCOLOR color;
};
struct D3dLitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR color;
};
struct D3dTexturedVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR color;
  float u, v;
};
// A vertex of a dashed line: u is the device length travelled / 8.
struct D3dDashVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(D3dPlainVertex) == 16 && sizeof(D3dLitVertex) == 28 &&
              sizeof(D3dTexturedVertex) == 36 && sizeof(D3dDashVertex) == 24);

inline constexpr DWORD kD3dPlainFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;               // 0x42
inline constexpr DWORD kD3dLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE; // 0x52
inline constexpr DWORD kD3dTexturedFvf = kD3dLitFvf | D3DFVF_TEX1;               // 0x152
inline constexpr DWORD kD3dDashFvf = kD3dPlainFvf | D3DFVF_TEX1;                 // 0x142

// The back of a triangle: vertices in reverse order, normals negated.
std::array<D3dTexturedVertex, 3> d3dReversedTriangle(const std::array<D3dTexturedVertex, 3>& front);

// A managed A8R8G8B8 texture of one level holding the texels, row by row, each row written at
// the pitch the lock reports. Null when the texture cannot be made or locked (nothing written).
IDirect3DTexture9* d3dMakeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                                  const DWORD* texels);
inline constexpr OdUInt32 kD3dHighlightedFlag = 0x400; // the vectoriser's highlighted state bit

// Where records draw: the device, its state cache, the view's vectoriser and the state of playing.
// The textures it makes go with it.
struct D3dPlayContext {
  D3dPlayContext() = default;
  ~D3dPlayContext() { releaseTextures(); }
  D3dPlayContext(const D3dPlayContext&) = delete;
  D3dPlayContext& operator=(const D3dPlayContext&) = delete;

  IDirect3DDevice9* d3dDevice = nullptr;
  D3dRenderStateCache* stateCache = nullptr;
  OdGsBaseVectorizer* vectorizer = nullptr;
  // Lit triangle records negate their normals while drawn (the back of a two-sided triangle).
  bool flipNormals = false;
  // Set while the view draws 2D content: shells in render mode 0, no hidden-line stencil.
  bool flat2dPass = false;
  // Transparency levels (0 opaque) drawn as a screen door, and the highlight stipple of
  // triangles; the stipples go to stage 1 while stage 0 carries a material or image texture, and
  // are off while dashed lines are drawn. Image-textured geometry is never stippled.
  OdUInt8 materialTransparency = 0;
  OdUInt8 entityTransparency = 0;
  // The view's material side; null outside a view.
  D3dMaterialViewRedirect* materialView = nullptr;
  // The material item played last (its device data decides whether a material changes).
  OdRxObjectPtr lastMaterial;
  // Stage 0 carries a material or image texture; an image texture is bound.
  bool textureOnStage0 = false;
  bool imageTextureActive = false;
  // The current material's texture, bound again by textured triangles drawn at once.
  IDirect3DBaseTexture9* materialTexture = nullptr;
  bool highlightStipple = false;
  bool stippleSuspended = false;
  // Arrays of the chain being played that packed records point into.
  const D3dPlainVertex* vertexBase = nullptr;
  const D3dLitVertex* litVertexBase = nullptr;
  const D3dTexturedVertex* texturedVertexBase = nullptr;
  bool pointLineweights = false;
  bool roundStyle = true;
  bool styleIsDefault = true;
  OdInt32 endStyle = 2;
  OdInt32 joinStyle = 2;
  bool defaultRoundStyle = true;
  OdInt32 defaultEndStyle = 2;
  OdInt32 defaultJoinStyle = 2;
  // Output coordinates to device pixels (the lengths of dashes).
  OdGeMatrix3d toDevice;
  // World to output coordinates: the offset mode's CPU transform, else the identity.
  OdGeMatrix3d cpuTransform;
  // Palette entry 0: what the gaps of highlighted lines show from render mode 2 on.
  D3DCOLOR underlayColor = 0xFF000000u;
  // Made on first use, counted; released with releaseTextures.
  IDirect3DTexture9* dashTexture = nullptr;
  IDirect3DTexture9* stippleTexture = nullptr;
  // Screen-door textures by opacity index (255 − transparency level).
  std::vector<IDirect3DTexture9*> transparencyTextures;
  std::map<D3DCOLOR, IDirect3DTexture9*> solidTextures;
  std::vector<D3dDashVertex> dashVertices;
  // Half-circle tables of round dots and capsules by point count (3 … 14), built on first use.
  std::array<std::vector<OdGeVector3d>, 15> circleTables;
  std::array<D3dPlainVertex, 30> fanVertices{};
  std::vector<OdGePoint3d> pointScratch;

  // A capsule as one triangle fan: half circles of `count` points (clamped to 3 … 14) behind v1
  // and ahead of v2, `t` the half width along the segment, `a` the half width across it, in
  // v1's colour. With v1 = v2 a round dot.
  void drawCapsule(OdInt32 count, const D3dPlainVertex& v1, const D3dPlainVertex& v2,
                   const OdGeVector3d& t, const OdGeVector3d& a);
  // A polyline `width` device pixels wide as triangles in the first point's colour: round-capped
  // segments with `roundStyle`, else the pieces of the current end and join styles. One point
  // (or two equal ones) is a dot. Thin when the output cannot be mapped back from the device.
  void drawWidePolyline(const D3dPlainVertex* points, OdInt32 count, OdInt32 width);

  // Lines of the vertices (a strip, or pairs when `isList`) drawn dashed, 4 device units of the
  // colour and 4 of gap; with `underlay` the gaps show `underlayColor`.
  void drawDashedLines(const D3dPlainVertex* vertices, OdInt32 count, bool underlay, bool isList);
  // Thin lines as highlighting wants them: dashed while highlighted, underlaid from mode 2 on.
  void drawLines(D3DPRIMITIVETYPE type, UINT count, const D3dPlainVertex* vertices);
  IDirect3DTexture9* solidTexture(D3DCOLOR color);
  // The 8 × 8 screen door letting through `index` / 255 of the pixels, made on first use; null
  // when it cannot be made.
  IDirect3DTexture9* transparencyTexture(OdUInt32 index);
  void releaseTextures();

  // What setStippleState changes.
  enum StippleField : OdInt32 {
    kMaterialTransparency = 0,
    kEntityTransparency = 1,
    kHighlightStipple = 2,
    kStippleSuspended = 3,
    kStippleReevaluate = 4,
    kStippleClear = 5,
  };
  // Sets a field (nothing when it holds the value already), or clears all four, and binds the
  // stipple the fields ask for: the screen door of the larger transparency, else the 4 × 4
  // highlight stipple, else none. Both are sampled at the device pixel, so they stay in place
  // on the screen.
  void setStippleState(OdInt32 which, OdUInt32 value = 0);
  // Triangles drawn stippled (6 pixels of every 4 × 4), except in the hidden-line mode.
  void drawTrianglesHighlighted(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                UINT stride);
  // Triangles as highlighting wants them.
  void drawTriangles(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride);

  bool isHighlighted() const;
  void setHighlighted(bool on) const;
  // The render mode of the vectoriser's view; 0 without one.
  OdInt32 renderMode() const;
  void draw(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) const;
  void setRenderState(D3DRENDERSTATETYPE state, DWORD value) const;
  DWORD renderState(D3DRENDERSTATETYPE state) const;
  void setFvf(DWORD format) const;
  void setTexture(DWORD stage, IDirect3DBaseTexture9* texture) const;
};

// A display-list record. Records come from chunk allocator 1 (which the module holds while it
// runs); a failed allocation yields no record.
class D3dRecord {
public:
  virtual ~D3dRecord() = default;
  virtual void play(D3dPlayContext& context) const = 0;

  D3dRecord* next = nullptr;

  // `extra` bytes follow the object (the vertices of records of variable size). Null when
  // allocator 1 is not there or has no memory.
  static void* operator new(std::size_t size, std::size_t extra, const std::nothrow_t&) noexcept;
  static void operator delete(void* block, std::size_t extra, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;

protected:
  D3dRecord() = default;
};

// The head of a chain: plays its records in order and deletes them with itself.
class D3dHeadRecord final : public D3dRecord {
public:
  D3dHeadRecord() : tail(this) {}
  ~D3dHeadRecord() override { clear(); }
  D3dHeadRecord(const D3dHeadRecord&) = delete;
  D3dHeadRecord& operator=(const D3dHeadRecord&) = delete;
  void play(D3dPlayContext& context) const override;
  void append(D3dRecord* record);
  void clear();
  bool isEmpty() const { return next == nullptr; }

  D3dRecord* tail;
};

class D3dPointRecord final : public D3dRecord {
public:
  explicit D3dPointRecord(const D3dPlainVertex& vertex) : vertex(vertex) {}
  void play(D3dPlayContext& context) const override;
  D3dPlainVertex vertex;
};

// A run of a chain's vertex array.
class D3dPackedRecord : public D3dRecord {
public:
  D3dPackedRecord(OdInt32 first, OdInt32 count) : first(first), count(count) {}
  OdInt32 first;
  OdInt32 count;
};
// `count` points.
class D3dPackedPointRecord final : public D3dPackedRecord {
public:
  using D3dPackedRecord::D3dPackedRecord;
  void play(D3dPlayContext& context) const override;
};
// `count` segments of two vertices each.
class D3dPackedPolylineRecord final : public D3dPackedRecord {
public:
  using D3dPackedRecord::D3dPackedRecord;
  void play(D3dPlayContext& context) const override;
};
// A strip of `count` vertices.
class D3dPackedPolylineStripRecord final : public D3dPackedRecord {
public:
  using D3dPackedRecord::D3dPackedRecord;
  void play(D3dPlayContext& context) const override;
};
// `count` triangles of the plain, lit or textured array.
class D3dPackedTriangleRecord final : public D3dPackedRecord {
public:
  using D3dPackedRecord::D3dPackedRecord;
  void play(D3dPlayContext& context) const override;
};
class D3dPackedTriangleNormalRecord final : public D3dPackedRecord {
public:
  using D3dPackedRecord::D3dPackedRecord;
  void play(D3dPlayContext& context) const override;
};
class D3dPackedTriangleNormalTextureRecord final : public D3dPackedRecord {
public:
  using D3dPackedRecord::D3dPackedRecord;
  void play(D3dPlayContext& context) const override;
};

// A line strip whose `count` vertices follow the object (allocate with count × 16 extra bytes).
class D3dPolylineRecord final : public D3dRecord {
public:
  D3dPolylineRecord(OdInt32 count, const D3dPlainVertex* vertices);
  void play(D3dPlayContext& context) const override;
  // Draws a strip of the vertices as the record does.
  static void playVertices(D3dPlayContext& context, OdInt32 count, const D3dPlainVertex* vertices);
  const D3dPlainVertex* vertices() const {
    return reinterpret_cast<const D3dPlainVertex*>(this + 1);
  }
  OdInt32 count;
};

// A polyline drawn `pixelWidth` device pixels wide; highlighted, dashed over it. With a
// `lineweight` (hundredths of a millimetre) the width follows the playing view's lineweight
// scale; one pixel or less draws the thin strip. Drawn at once; display lists pack wide lines
// into D3dPackedLwdPolylineRecord.
class D3dLwdPolylineRecord final : public D3dRecord {
public:
  D3dLwdPolylineRecord(OdInt32 count, const D3dPlainVertex* points, double pixelWidth,
                       OdInt32 lineweight = 0)
      : points(points, points + count), pixelWidth(pixelWidth), lineweight(lineweight) {}
  void play(D3dPlayContext& context) const override;
  std::vector<D3dPlainVertex> points;
  double pixelWidth;
  OdInt32 lineweight;
};

// `count` wide segments of two vertices each in the chain's plain array, of one lineweight (an
// index in hundredths of a millimetre, or a real value). At play the pixel width comes from the
// playing view's lineweight conversion; above one pixel each segment is drawn as a capsule (round
// style) or connected runs of one colour through the wide-line generator, and the offsets of the
// capsules (half width along and across each segment, in output units) are recomputed when the
// pixel width, the view direction or the size of a pixel changed. One pixel or less draws the
// thin line list. The offsets follow the object (allocate with 2 × count × 24 extra bytes).
class D3dPackedLwdPolylineRecord final : public D3dPackedRecord {
public:
  // Bits of `updateFlags`, set by the last play.
  enum UpdateFlags : OdInt32 {
    kPixelWidthChanged = 0x2,
    kScaleChanged = 0x4,
    kDirectionChanged = 0x8,
    kPixelSizeChanged = 0x10,
    kFirstWidth = 0x80,
  };

  D3dPackedLwdPolylineRecord(OdInt32 first, OdInt32 count, bool lineweightIsReal,
                             double lineweightValue, OdInt32 lineweightIndex);
  void play(D3dPlayContext& context) const override;

  // The width in pixels the playing view gives the lineweight; the update flags keep only what
  // this pixel width changed (and the first width); the last width is kept when above a pixel.
  OdInt32 updatePixelWidth(const D3dPlayContext& context) const;
  // Notes a changed lineweight scale and view direction; whether the offsets must be checked.
  bool needsUpdate(const D3dPlayContext& context) const;
  // Recomputes the offsets when the pixel width, the view direction or the pixel size changed.
  void updateOffsets(const D3dPlayContext& context) const;

  // Two per segment: half width × its direction, half width × its side direction.
  const OdGeVector3d* offsets() const { return reinterpret_cast<const OdGeVector3d*>(this + 1); }
  OdGeVector3d* offsets() { return reinterpret_cast<OdGeVector3d*>(this + 1); }

  bool lineweightIsReal;
  double lineweightValue;
  OdInt32 lineweightIndex;
  mutable OdGeVector3d viewDirection;
  mutable OdInt32 lastPixelWidth = -1;
  mutable double halfWidth = 0.0;
  mutable double width = 0.0;
  mutable double lineweightScale = 1.0;
  mutable double pixelsPerUnit = 0.0;
  mutable OdInt32 updateFlags = 0;

private:
  OdGeVector3d* mutableOffsets() const {
    return const_cast<D3dPackedLwdPolylineRecord*>(this)->offsets();
  }
};

// The wide-line generator's client of the play context: pieces in device coordinates (normal
// +z, width in pixels) mapped back through `fromDevice` and drawn as fans in one colour.
class OdExDirectXExtendedLineWeightStyleClient : public OdExExtendedLineWeightStyleClient {
public:
  OdExDirectXExtendedLineWeightStyleClient(D3dPlayContext& playContext,
                                           const OdGeMatrix3d& fromDevice, double width,
                                           OdInt32 endStyle, OdInt32 joinStyle, D3DCOLOR color,
                                           OdInt32 pixelWidth);
  bool polygonOut(const OdGePoint3d* points, OdInt32 count) override;
  bool dotOut(const OdGePoint3d& point, const OdGeVector3d& normal, double radius) override;

private:
  D3dPlainVertex vertex(const OdGePoint3d& devicePoint) const;

  D3dPlayContext& playContext;
  OdGeMatrix3d fromDevice;
  D3DCOLOR color;
  OdInt32 pixelWidth;
};

class D3dLwdStyleRecord final : public D3dRecord {
public:
  D3dLwdStyleRecord(bool useDefault, OdUInt8 endStyle, OdUInt8 joinStyle)
      : useDefault(useDefault), endStyle(endStyle), joinStyle(joinStyle) {}
  void play(D3dPlayContext& context) const override;
  bool useDefault;
  OdUInt8 endStyle;
  OdUInt8 joinStyle;
};

class D3dBaseHighlightingRecord : public D3dRecord {
public:
  virtual bool isBegin() const = 0;
  virtual bool isEnd() const = 0;
};
class D3dBeginHighlightingRecord final : public D3dBaseHighlightingRecord {
public:
  void play(D3dPlayContext& context) const override { context.setHighlighted(true); }
  bool isBegin() const override { return true; }
  bool isEnd() const override { return false; }
};
class D3dEndHighlightingRecord final : public D3dBaseHighlightingRecord {
public:
  void play(D3dPlayContext& context) const override { context.setHighlighted(false); }
  bool isBegin() const override { return false; }
  bool isEnd() const override { return true; }
};

class D3dTransparencyRecord final : public D3dRecord {
public:
  explicit D3dTransparencyRecord(OdUInt8 level) : level(level) {}
  void play(D3dPlayContext& context) const override {
    context.setStippleState(D3dPlayContext::kEntityTransparency, level);
  }
  OdUInt8 level;
};

class D3dTriangleRecord final : public D3dRecord {
public:
  void play(D3dPlayContext& context) const override;
  std::array<D3dPlainVertex, 3> vertices{};
};
class D3dTriangleNormalRecord final : public D3dRecord {
public:
  void play(D3dPlayContext& context) const override;
  std::array<D3dLitVertex, 3> vertices{};
};

// A display list: chain 0 holds the lines and points of the 3D modes, chain 1 unlit triangles
// and the lines and points of 2D, chain 2 lit triangles; and the arrays packed records point into.
class ExGiDirectXMetafile : public OdRxObject {
  OD_RX_DECLARE_CLASS(ExGiDirectXMetafile);

public:
  // Deletes the records; the arrays stay.
  void clear();
  bool isEmpty() const;
  void play(D3dPlayContext& context) const;

  std::array<D3dHeadRecord, 3> chains;
  OdArray<D3dPlainVertex, OdMemoryAllocator<D3dPlainVertex>> plainVertices0;
  OdArray<D3dPlainVertex, OdMemoryAllocator<D3dPlainVertex>> plainVertices1;
  OdArray<D3dLitVertex, OdMemoryAllocator<D3dLitVertex>> litVertices;
  OdArray<D3dTexturedVertex, OdMemoryAllocator<D3dTexturedVertex>> texturedVertices;
};
using ExGiDirectXMetafilePtr = OdSmartPtr<ExGiDirectXMetafile>;

// Packs outputs into a display list: consecutive outputs of one kind share a run of one array,
// closed by a state change or a record of another kind.
class D3dMetafileRecorder {
public:
  enum Primitive : OdInt32 { kNone = -1, kPoints = 0, kLines = 1, kTriangles = 2, kWideLines = 3 };

  struct Stream {
    OdInt32 arraySelector = -1; // 0 plainVertices0, 1 plainVertices1, 2 lit, 3 textured
    OdInt32 primitive = kNone;
    OdInt32 first = 0;
    OdInt32 count = 0;
    // The lineweight of pending wide lines.
    bool lineweightIsReal = false;
    double lineweightValue = 0.0;
    OdInt32 lineweightIndex = 0;
    bool highlighted = false;
    OdUInt8 transparency = 0;
    bool styleUseDefault = true;
    OdInt32 endStyle = 2;
    OdInt32 joinStyle = 2;
    OdInt32 recordCount = 0;
  };

  // Grow-by of the four arrays: proportional (doubling) or about 128 KB per step.
  void setVertexArrayGrowth(bool proportional);
  void begin(OdGsBaseVectorizer* vectorizer, ExGiDirectXMetafile* metafile);
  void finish();
  bool isRecording() const { return m_recording; }

  void setTransparency(OdUInt8 level) { m_transparency = level; }
  void setLineStyle(bool useDefault, OdInt32 endStyle, OdInt32 joinStyle);

  void appendPoint(int stream, const D3dPlainVertex& vertex);
  void appendPolyline(int stream, OdInt32 count, const D3dPlainVertex* vertices);
  // Joins the pending wide segments of the same lineweight (one form and value), else starts a
  // run of its own.
  void appendLwdPolyline(int stream, OdInt32 count, const D3dPlainVertex* vertices,
                         bool lineweightIsReal, double lineweightValue, OdInt32 lineweightIndex);
  void appendUnlitTriangle(const D3dPlainVertex* vertices);
  void appendLitTriangle(bool twoSided, const D3dLitVertex* vertices);
  void appendTexturedTriangle(bool twoSided, const D3dTexturedVertex* vertices);
  // The textured array being recorded.
  OdInt32 texturedLength() const { return OdInt32(m_texturedVertices.length()); }
  OdArray<D3dTexturedVertex, OdMemoryAllocator<D3dTexturedVertex>>& texturedVertices() {
    return m_texturedVertices;
  }
  // Takes the record; a null record is skipped.
  void appendRecord(int stream, D3dRecord* record);

  const Stream& stream(int index) const { return m_streams[index]; }
  int growLength(int array) const { return m_growBy[array]; }

private:
  void flush(int stream);
  void syncStates(int stream);
  void add(int stream, D3dRecord* record);
  // Starts a new pending run unless the stream already collects this array and primitive.
  void openRun(int stream, OdInt32 selector, OdInt32 primitive, OdInt32 length);
  OdInt32 arrayLength(OdInt32 selector) const;
  bool highlightedNow() const;
  void resetArrays();

  bool m_recording = false;
  OdGsBaseVectorizer* m_vectorizer = nullptr;
  ExGiDirectXMetafilePtr m_metafile;
  bool m_endHighlightOff = false;
  bool m_currentHighlight = false;
  OdUInt8 m_transparency = 0;
  bool m_styleUseDefault = true;
  OdInt32 m_endStyle = 2;
  OdInt32 m_joinStyle = 2;
  std::array<Stream, 3> m_streams;
  std::array<int, 4> m_growBy = {8192, 8192, 4681, 3640};
  OdArray<D3dPlainVertex, OdMemoryAllocator<D3dPlainVertex>> m_plainVertices0;
  OdArray<D3dPlainVertex, OdMemoryAllocator<D3dPlainVertex>> m_plainVertices1;
  OdArray<D3dLitVertex, OdMemoryAllocator<D3dLitVertex>> m_litVertices;
  OdArray<D3dTexturedVertex, OdMemoryAllocator<D3dTexturedVertex>> m_texturedVertices;
};
