#pragma once
// ExGiGDIGeometry: the last node of a GDI view's conveyor. It receives primitives in device
// pixels and paints them on one device context: lines with cosmetic, user-styled and wide pens,
// points, extruded wireframes, polygons, shell faces with holes and glyph outlines. Pens and
// brushes are made lazily from the fields the setters change; colours can be faded toward a fade
// colour; clip regions are pushed and popped as save levels of the device context.

#include "graphics/vectorise/plot/OdGiPlotGenerator.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "platform/fonts/WinFont.h"
#include "platform/fonts/WinGdiObjects.h"
#include "platform/fonts/WinGdiTypes.h"
#include "platform/gdi/WinGdi.h"
#include "platform/win32/module/WinModule.h"

#include <cstdint>
#include <vector>

class OdCmPackedColor;
class OdGiTextStyle;
class OdGiSelfGdiDrawable;

class ExGiGDIGeometry : public OdGiGeometrySimplifier, public OdGiPlotGenerator::PolylineOut {
public:
  // Fill styles of setFillStyle.
  enum FillStyle : OdUInt32 {
    kFillSolid = 64,
    kFillHighlight = 74,
    kFillNone = 73,
  };
  // The linetype of the dotted highlight pen.
  static constexpr OdUInt32 kHighlightLinetype = 32;

  ExGiGDIGeometry();
  ~ExGiGDIGeometry() override;

  // Starts painting on the device context: default pen and brush fields, end and join style 2,
  // linetype 0, solid fill, transparent background; colours are kept.
  void attachDC(HDC dc);
  // Puts the device context's own pen and brush back and deletes every object made here (the
  // pens and brushes kept for reuse as well).
  void detachDC();
  HDC dc() const { return m_dc; }

  // The device's palette words (0x00BBGGRR; entry 0 the background), owned by the device.
  void setPalette(const OdUInt32* entries, OdUInt16 count);
  const OdUInt32* palette() const { return m_palette; }
  OdUInt16 paletteSize() const { return m_paletteSize; }
  // The pixel rectangle of the device's output (top less than bottom).
  void setOutputRect(OdInt32 left, OdInt32 bottom, OdInt32 right, OdInt32 top);

  // The colour of pens and brushes, faded when fading is on.
  void setColor(COLORREF color);
  COLORREF color() const { return m_penBrush.lbColor; }
  // An index colour (methods 0xC3, 0xC7) from the palette (an index beyond it changes nothing),
  // any other its RGB bytes.
  void setEntityColor(const OdCmPackedColor& color);
  // The colour setEntityColor sets, unfaded; false for an index beyond the palette.
  bool entityColor(const OdCmPackedColor& color, COLORREF& value) const;
  // The pixel at the rounded device point in the colour (faded when fading is on), as SetPixel
  // draws it; pens, brushes and the state serial stay.
  void drawPixel(const OdGePoint3d& point, COLORREF color);
  void setLineweight(OdUInt32 pixels);
  OdUInt32 lineweight() const { return m_penWidth; }
  // 0 continuous, 1 to 30 rows of the linetype table, 32 the dotted highlight pen.
  void setLinetype(OdUInt32 linetype);
  OdUInt32 linetype() const { return m_linetype; }
  // 0 butt (flat), 1 square, 2 and 3 round; other values leave the end-cap bits clear.
  void setLineEndStyle(OdUInt32 style);
  // 0 miter, 1 bevel, 2 and 3 round; other values leave the join bits clear.
  void setLineJoinStyle(OdUInt32 style);
  // 64 solid, 65 to 72 patterns and hatches, 73 none, 74 the highlight pattern; while TrueType
  // fill mode is on every style but 73 and 74 is 64.
  void setFillStyle(OdUInt32 style);
  OdUInt32 fillStyle() const { return m_fillStyle; }
  void setBkMode(int mode);
  int bkMode() const { return m_bkMode; }
  // Fading toward `fadeColor` by `factor` (low byte: 255 keeps the colour, 0 gives the fade
  // colour).
  void setFading(bool on, OdUInt32 factor, COLORREF fadeColor);
  void setPointLineweight(bool on) { m_pointLineweight = on; }
  // End and join styles of wide lines; extended styles are on unless both are 2.
  void setExtendedLineStyles(OdInt32 endStyle, OdInt32 joinStyle);
  bool extendedStyles() const { return m_extendedStyles; }
  void setDrawSelection(bool on) { m_drawSelection = on; }
  bool drawSelection() const { return m_drawSelection; }
  void setDrawDragging(bool on) { m_drawDragging = on; }
  bool drawDragging() const { return m_drawDragging; }
  void setTtfFillMode(bool on) {
    if (on != m_ttfFillMode)
      ++m_stateSerial;
    m_ttfFillMode = on;
  }
  bool ttfFillMode() const { return m_ttfFillMode; }
  // Glyphs of TrueType text only filled, not outlined as well (text a few pixels high, whose
  // outlined glyphs would run together).
  void setGlyphFillOnly(bool on) { m_glyphFillOnly = on; }
  bool glyphFillOnly() const { return m_glyphFillOnly; }

  // Changes with every change of what the colour, lineweight, linetype, end, join, fill style,
  // background mode, fading and TrueType fill mode setters and selectPenAndBrush compare and
  // set (the device context among them): at an unchanged serial, setting the values set last
  // again changes nothing.
  // Each geometry's serials start in a range of their own, so that one made where a freed one
  // lay never shows a serial the freed one had.
  OdUInt64 stateSerial() const { return m_stateSerial; }
  OdUInt32 penStyle() const { return m_penStyle; }
  bool penValid() const { return m_penValid; }
  bool brushValid() const { return m_brushValid; }
  // A new pen of the pen fields (geometric when user-styled or with cap or join bits, else
  // cosmetic solid); the caller owns it.
  HPEN createPen();
  // Selects the pen (CreatePen of the fields when `simplePen`) and the brush when their fields
  // changed. Pens and brushes (but pattern brushes) are kept while attached and reused when the
  // same fields come back.
  void selectPenAndBrush(bool simplePen);
  // How many pens and brushes are kept for reuse.
  size_t cachedPenCount() const { return m_pens.size(); }
  size_t cachedBrushCount() const { return m_brushes.size(); }
  // At most this many of each are kept; a new one replaces the oldest not selected.
  static constexpr size_t kCachedObjects = 16;

  // Clip regions, each a save level of the device context; each push is matched by popClip.
  void pushClipPolygon(const POINT* points, const INT* counts, int loopCount);
  void pushClipRect(const POINT& minCorner, const POINT& maxCorner);
  // Integer rectangles {x1, y1, x2, y2} intersected with the clip region as one winding path.
  void pushClipRectangles(const RECT* rectangles, int count);
  // Nothing on an empty stack.
  void popClip();
  OdUInt32 clipDepth() const { return static_cast<OdUInt32>(m_clipStack.size()); }

  // Text of an SHX font less than half a pixel high, whose glyphs fall into the pixels of its box,
  // is that box's middle line (as TrueType text too small to read is its box); other text goes to
  // its glyphs.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  // Conveyor outputs. Shells and meshes with true vertex colours in a filled mode are painted
  // as shaded triangles through "GradientFill" (flat faces without it).
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  // An outlined circle whose every point rounds to one pixel is that pixel, as its sampled polyline
  // comes down to it; other circles are sampled.
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  using OdGiGeometrySimplifier::circleProc;
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

  // Simplifier outputs.
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal = nullptr) override;
  void generateShellFaces(OdInt32 faceListSize, const OdInt32* faceList,
                          const OdGiEdgeData* edgeData, const OdGiFaceData* faceData) override;
  // A face list names vertices of the shell; a face naming one outside it is skipped.
  void shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                    const OdGeVector3d* normal) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;

  // An image placed by its origin and the device vectors of one pixel column (u) and scan line
  // (v), clipped to its boundary (image pixels counted from the top row; the image rectangle
  // when none): upright in one stretched blit, zoomed into at most two pixels each way as solid
  // rectangles, otherwise resampled without touching device pixels outside the image. With
  // transparency, 32-bit pixels of alpha 0 and 1-bit pixels of the transparent index (1 when the
  // image's colour 1 is the background, else 0) leave the device as it was.
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;

  // TrueType text with a GDI font: `u` the device vector of one text height along the text (times
  // the width factor), `v` of the text height, `extent` the engine's width of the whole string.
  // Advances are spread to that width; rotated, oblique or mirrored text goes through the world
  // transform. Text whose font would be below 5 pixels is a filled box; without a font or a
  // layout of its glyphs the simplifier draws the text.
  void drawTrueTypeText(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                        const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                        const OdGeVector3d& extent);
  // The font of the text (false, lfHeight still set, below 5 pixels); the escapement from u's
  // angle unless the text is drawn transformed.
  static bool makeLogFont(const OdGeVector3d& u, const OdGeVector3d& v, const OdGiTextStyle& style,
                          bool transformed, LOGFONTW& logFont);
  // Adds difference / count to each advance and one more unit (in the difference's sense) to the
  // first |difference mod count|.
  static void spreadSpacing(INT* advances, int count, int difference);

  // An embedded enhanced or Windows metafile played into the bounding box of origin,
  // origin + u, origin + v and origin + u + v, clipped to it, on the window colour. Nothing while
  // dragging, in a render mode other than 0, or for bytes that are neither kind of metafile; a
  // box beyond the 32-bit range raises OdError 308.
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned = true,
                    bool allowClipping = false) override;

  // Lets an owner-drawn object draw itself into the bounding box of origin, origin + u,
  // origin + v and origin + u + v, clipped to it. Nothing without a device context, when the box
  // lies beyond the 32-bit range, or when dcAligned and u, v are not along the device axes.
  void drawOwnerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiSelfGdiDrawable* drawable, bool dcAligned);

  // Wide polylines with a cached geometric pen.
  bool polylineOut(const OdGePoint3d* points, OdInt32 numPoints, OdInt32 endStyle,
                   OdInt32 joinStyle, double width) override;

  // Gradient collection: the vertices with their (faded) colours; false without "GradientFill".
  // OdError 28 for vertex data without colours.
  bool collectGradientVertices(OdInt32 count, const OdGePoint3d* vertices,
                               const OdGiVertexData* vertexData);
  // Keeps a triangle of the collected vertices: dropped wholly outside the output rectangle, cut
  // at the lines 4000 pixels outside it.
  void collectGradientTriangle(const OdInt32* indices, const OdGeVector3d* normal);
  // Sends the collected triangles (in batches of 2500 on raster printers) and ends collection.
  void flushGradients(HDC dc);
  const std::vector<GRADIENT_TRIANGLE>& gradientTriangles() const { return m_gradientTriangles; }
  const std::vector<TRIVERTEX>& gradientVertices() const { return m_gradientVertices; }
  bool hasGradientFill() const { return m_gradientFill != nullptr; }

protected:
  // The pen areas are filled with (null: the current pen); `outlineSeparately` when a wide
  // outline is drawn apart from the fill.
  HPEN fillPen(bool outlineSeparately) const;
  // Whether polygons get their wide outline drawn apart (solid or no fill, extended styles).
  bool outlinesSeparately() const;
  // The points rounded into the point buffer.
  POINT* roundPoints(const OdGePoint3d* points, OdInt32 count);
  void drawDottedOverlay(COLORREF color, const OdGePoint3d* points, OdInt32 count);
  // The middle line of an SHX text less than half a pixel high (of the box handed along, else
  // measured); false for other text.
  bool drawTinyText(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                    const OdGeVector3d* extrusion, const OdGeExtents3d* extents);
  bool userStyledOrCapped() const;
  void deletePatternBitmap();
  // The kept pen of the pen fields, made on a miss.
  HPEN cachedPen(bool simplePen);
  // The kept brush of the fill fields, made on a miss; null for a pattern brush.
  HBRUSH cachedBrush();
  void selectBrush();
  // The thin pen of TrueType outlines in the pen colour (wide pens in TrueType fill mode).
  void updateThinPen();
  // Deletes the kept pens and brushes.
  void releaseCache();

  struct PenKey {
    OdUInt32 kind = 0; // 0 CreatePen of the fields, 1 ExtCreatePen, 2 cosmetic solid
    OdUInt32 style = 0;
    OdUInt32 width = 0;
    COLORREF color = 0;
    UINT brushStyle = 0;
    std::uintptr_t hatch = 0;
    const OdUInt32* userStyle = nullptr;
    OdUInt32 userStyleCount = 0;
    bool operator==(const PenKey&) const = default;
  };
  struct CachedPen {
    PenKey key;
    HPEN pen = nullptr;
  };
  struct BrushKey {
    UINT style = 0;
    COLORREF color = 0;
    std::uintptr_t hatch = 0;
    bool operator==(const BrushKey&) const = default;
  };
  struct CachedBrush {
    BrushKey key;
    HBRUSH brush = nullptr;
  };
  // The default triangle output: a three-point polygon.
  void polygonTriangleOut(const OdInt32* indices, const OdGeVector3d* normal);
  // Splits a triangle at a cut line (0 x = left - 4000, 1 y = top - 4000, 2 x = right + 4000,
  // 3 y = bottom + 4000) and collects the pieces.
  void splitGradientTriangle(const OdInt32* indices, int line);
  TRIVERTEX fadedVertex(OdInt32 x, OdInt32 y, COLORREF color) const;

  using TriangleOutput = void (ExGiGDIGeometry::*)(const OdInt32*, const OdGeVector3d*);
  TriangleOutput m_triangleOut = &ExGiGDIGeometry::polygonTriangleOut;

  HMODULE m_imageLibrary = nullptr;
  FARPROC m_gradientFill = nullptr;
  std::vector<GRADIENT_TRIANGLE> m_gradientTriangles;
  std::vector<TRIVERTEX> m_gradientVertices;
  OdGePoint3d m_triangle[3];
  std::vector<int> m_clipStack;
  HPEN m_savedPen = nullptr;
  HBRUSH m_savedBrush = nullptr;
  HPEN m_nullPen = nullptr;
  HPEN m_thinPen = nullptr;
  HPEN m_widePen = nullptr;
  HBRUSH m_hollowBrush = nullptr;
  std::vector<CachedPen> m_pens;
  std::vector<CachedBrush> m_brushes;
  HPEN m_selectedPen = nullptr;
  HBRUSH m_selectedBrush = nullptr;
  bool m_ownsSelectedBrush = false; // an uncached brush, deleted when replaced
  COLORREF m_thinPenColor = 0;
  std::vector<POINT> m_pointBuffer;
  // The one-pixel polylines' calls on m_dc.
  lumdex::gdi::LineDrawer m_lines;
  std::vector<INT> m_countBuffer;
  std::vector<OdGePoint3d> m_closedOutline;
  LOGBRUSH m_fillBrush{};
  OdUInt32 m_penStyle = 0;
  OdUInt32 m_penWidth = 1;
  const OdUInt32* m_userStyle = nullptr;
  OdUInt32 m_userStyleCount = 0;
  LOGBRUSH m_penBrush{};
  const OdUInt32* m_palette = nullptr;
  OdUInt16 m_paletteSize = 0;
  OdInt32 m_outputRect[4] = {0, 0, 0, 0}; // left, bottom, right, top
  HDC m_dc = nullptr;
  OdUInt32 m_endStyle = 4;
  OdUInt32 m_joinStyle = 5;
  OdUInt32 m_linetype = 0;
  OdUInt32 m_fillStyle = kFillSolid;
  int m_bkMode = 1;
  bool m_fading = false;
  OdUInt32 m_fadeFactor = 0;
  COLORREF m_fadeColor = 0;
  bool m_pointLineweight = true;
  OdInt32 m_extendedEndStyle = 2;
  OdInt32 m_extendedJoinStyle = 2;
  bool m_extendedStyles = false;
  bool m_penValid = false;
  bool m_brushValid = false;
  bool m_drawSelection = false;
  bool m_drawDragging = false;
  bool m_ttfFillMode = false;
  bool m_glyphFillOnly = false;
  OdUInt64 m_stateSerial = firstStateSerial();

  static OdUInt64 firstStateSerial();
};
