// The symbols of complex linetypes: every symbol a linetype names is vectorised once into a
// recording (primitives, full lightweight polylines and trait changes) with its extents, and
// played for every stroke that carries it through the linetyper's symbol transform (and, for a
// stroke cut at a curve end, its symbol clipper first).

#include "graphics/vectorise/linetype/OdGiDgSymbols.h"

#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/conveyor/OdGiConveyorEmbranchment.h"
#include "graphics/vectorise/extents/OdGiExtAccum.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kTol = 1e-10;
// Draw-context flag: text drawn as geometry.
constexpr OdUInt32 kTextAsGeometry = 0x10;
// The bit of the draw flags that symbols without their own colours lose.
constexpr OdUInt32 kSymbolColourDrawFlag = 0x8000;

// The record layouts: a normal of 24 bytes, 2D points of 16, a transform of 128 (row by row).
static_assert(sizeof(OdGeVector3d) == 24 && sizeof(OdGePoint2d) == 16 &&
              sizeof(OdGeMatrix3d) == 128);

template <class T>
void putValue(OdBlob& stream, const T& value) {
  // Values go out as raw bytes with no type or length, so getValue must ask for the same types in
  // the same order; one mismatch shifts everything that follows.
  static_assert(std::is_trivially_copyable_v<T>);
  stream.putBytes(&value, OdUInt32(sizeof(T)));
}

template <class T>
T getValue(OdBlob& stream) {
  static_assert(std::is_trivially_copyable_v<T>);
  // The bytes pass through a buffer and memcpy because values lie packed in the stream, where a
  // double can follow a single byte and be misaligned.
  unsigned char bytes[sizeof(T)];
  stream.getBytes(bytes, OdUInt32(sizeof(T)));
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// A vectoriser that draws one symbol drawable into a container and an extents accumulator.
class OdGiDgSymRecorder : public OdGiBaseVectorizer {
public:
  OdGiDgSymRecorder()
      : m_pAccum(OdGiExtAccum::createObject()),
        m_pBranch(OdGiConveyorEmbranchment::createObject()) {
    setDrawContextFlags(kTextAsGeometry, true);
    setVectorizerFlags(vectorizerFlags() | kDrawLayerOff | kDrawHidden);
  }
  ~OdGiDgSymRecorder() override {
    // The links made by bind are undone first, then the draw context is withdrawn, because that
    // context belongs to this recorder and ends with it.
    m_pAccum->input().removeSourceNode(m_pBranch->secondOutput());
    m_pBranch->input().removeSourceNode(output());
    m_pAccum->setDrawContext(nullptr);
    m_pBranch->setDrawContext(nullptr);
  }
  OdGiDgSymRecorder(const OdGiDgSymRecorder&) = delete;
  OdGiDgSymRecorder& operator=(const OdGiDgSymRecorder&) = delete;

  // The recorder lives on the stack of odgiRecordSymbol, so reference counting must not be able to
  // delete it; the count is fixed at 1.
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  // Must run before anything is drawn, because the trait setters write through m_pContainer. The
  // vectoriser's output is split in two: one branch goes to the container as the recording, the
  // other to the accumulator for the extents.
  void bind(OdGiContext* context, OdGiDgSymContainer& container) {
    setContext(context);
    m_pContainer = &container;
    m_pAccum->setDrawContext(&conveyorContext());
    m_pBranch->setDrawContext(&conveyorContext());
    m_pBranch->input().addSourceNode(output());
    m_pBranch->output().setDestGeometry(container);
    m_pAccum->input().addSourceNode(m_pBranch->secondOutput());
  }
  bool extents(OdGeExtents3d& box) const { return m_pAccum->getExtents(box); }

  void setColor(OdUInt16 colorIndex) override {
    m_pContainer->putTrait(OdGiDgSymContainer::kColourTrait);
    // The sub-kind tells playTraits how much to read next: an index takes 16 bits, a colour value
    // 32. The base call afterwards keeps the vectoriser's own traits in step with the recording.
    putValue<OdUInt16>(*m_pContainer, OdGiDgSymContainer::kColourIndex);
    putValue<OdUInt16>(*m_pContainer, colorIndex);
    OdGiBaseVectorizer::setColor(colorIndex);
  }
  void setTrueColor(const OdCmPackedColor& color) override {
    m_pContainer->putTrait(OdGiDgSymContainer::kColourTrait);
    putValue<OdUInt16>(*m_pContainer, OdGiDgSymContainer::kColourValue);
    putValue<OdUInt32>(*m_pContainer, color.color());
    OdGiBaseVectorizer::setTrueColor(color);
  }
  void setFillType(OdGiFillType fillType) override {
    m_pContainer->putTrait(OdGiDgSymContainer::kFillTypeTrait);
    putValue<OdInt32>(*m_pContainer, OdInt32(fillType));
    OdGiBaseVectorizer::setFillType(fillType);
  }
  void setLineWeight(OdDb::LineWeight lineWeight) override {
    m_pContainer->putTrait(OdGiDgSymContainer::kLineWeightTrait);
    putValue<OdInt32>(*m_pContainer, OdInt32(lineWeight));
    OdGiBaseVectorizer::setLineWeight(lineWeight);
  }
  void setDrawFlags(OdUInt32 drawFlags) override {
    m_pContainer->putTrait(OdGiDgSymContainer::kDrawFlagsTrait);
    putValue<OdUInt32>(*m_pContainer, drawFlags);
    OdGiBaseVectorizer::setDrawFlags(drawFlags);
  }
  void setSecondaryTrueColor(const OdCmPackedColor& color) override {
    m_pContainer->putTrait(OdGiDgSymContainer::kSecondaryColourTrait);
    putValue<OdUInt32>(*m_pContainer, color.color());
    OdGiBaseVectorizer::setSecondaryTrueColor(color);
  }

private:
  OdGiDgSymContainer* m_pContainer = nullptr;
  OdGiExtAccumPtr m_pAccum;
  OdGiConveyorEmbranchmentPtr m_pBranch;
};

// A lightweight polyline read back from a recording.
class OdGiDgPlineProc : public OdGiPolyline {
public:
  struct Vertex {
    OdInt32 type = 0;
    OdGePoint2d start;
    OdGePoint2d end;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
  };

  // Mirrors the order in which OdGiDgSymContainer::plineProc writes. The record tag has already
  // been consumed by play, and the transform and segment range that follow the vertices are left
  // for playPline.
  void read(OdBlob& stream) {
    m_closed = getValue<OdUInt8>(stream) != 0;
    m_normal = getValue<OdGeVector3d>(stream);
    m_thickness = getValue<double>(stream);
    m_constantWidth = getValue<double>(stream);
    m_extraFlag = getValue<OdUInt8>(stream) != 0;
    m_elevation = getValue<double>(stream);
    const OdUInt32 count = getValue<OdUInt32>(stream);
    m_vertices.clear();
    for (OdUInt32 i = 0; i < count; ++i) {
      Vertex vertex;
      vertex.type = getValue<OdInt32>(stream);
      // Skips the zero written after each type. It must be read although it is unused, since each
      // vertex takes 64 bytes: 4 + 4 + 2 × 16 + 3 × 8.
      getValue<OdInt32>(stream);
      vertex.start = getValue<OdGePoint2d>(stream);
      vertex.end = getValue<OdGePoint2d>(stream);
      vertex.bulge = getValue<double>(stream);
      vertex.startWidth = getValue<double>(stream);
      vertex.endWidth = getValue<double>(stream);
      m_vertices.append(vertex);
    }
  }

  OdUInt32 numVerts() const override { return m_vertices.length(); }
  bool isClosed() const override { return m_closed; }
  OdGeVector3d normal() const override { return m_normal; }
  double thickness() const override { return m_thickness; }
  double getConstantWidth() const override { return m_constantWidth; }
  bool hasWidth() const override { return false; }
  bool hasPlinegen() const override { return m_extraFlag; }
  double elevation() const override { return m_elevation; }
  SegType segType(OdUInt32 index) const override { return SegType(vertexAt(index).type); }
  void getLineSegAt(OdUInt32 index, OdGeLineSeg2d& segment) const override {
    segment.set(vertexAt(index).start, vertexAt(index).end);
  }
  void getLineSegAt(OdUInt32 index, OdGeLineSeg3d& segment) const override {
    segment.set(lift(vertexAt(index).start), lift(vertexAt(index).end));
  }
  void getArcSegAt(OdUInt32 index, OdGeCircArc2d& arc) const override {
    const Vertex& vertex = vertexAt(index);
    arc.set(vertex.start, vertex.end, vertex.bulge, false);
  }
  void getArcSegAt(OdUInt32 index, OdGeCircArc3d& arc) const override {
    // The arc is built in the polyline's plane first, then its centre is raised to the elevation
    // and turned into world space together with the reference vector. A clockwise arc keeps its
    // angles and gets the reversed normal instead.
    OdGeCircArc2d flat;
    getArcSegAt(index, flat);
    OdGePoint3d centre(flat.center().x, flat.center().y, m_elevation);
    OdGeVector3d reference(flat.refVec().x, flat.refVec().y, 0.0);
    if (!m_normal.isEqualTo(OdGeVector3d::kZAxis)) {
      const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(m_normal);
      centre.transformBy(toWorld);
      reference.transformBy(toWorld);
    }
    arc.set(centre, flat.isClockwise() ? -m_normal : m_normal, reference, flat.radius(),
            flat.startAng(), flat.endAng());
  }
  void getPointAt(OdUInt32 index, OdGePoint2d& point) const override {
    point = vertexAt(index).start;
  }
  double getBulgeAt(OdUInt32 index) const override { return vertexAt(index).bulge; }
  void getWidthsAt(OdUInt32 index, double& startWidth, double& endWidth) const override {
    startWidth = vertexAt(index).startWidth;
    endWidth = vertexAt(index).endWidth;
  }
  OdRxObjectPtr polyline() const override { return OdRxObjectPtr(); }

private:
  const Vertex& vertexAt(OdUInt32 index) const {
    // An index past the recorded vertices throws rather than reading beyond the array. On an open
    // polyline the last index is still valid, as a closing entry is recorded for it.
    if (index >= m_vertices.length())
      throw OdError_InvalidIndex();
    return m_vertices[index];
  }
  OdGePoint3d lift(const OdGePoint2d& point) const {
    // The elevation is measured along the normal, so it is applied before the plane is turned into
    // world space. With the Z axis as normal the turn is left out.
    OdGePoint3d lifted(point.x, point.y, m_elevation);
    if (!m_normal.isEqualTo(OdGeVector3d::kZAxis))
      lifted.transformBy(OdGeMatrix3d::planeToWorld(m_normal));
    return lifted;
  }

  OdArray<Vertex> m_vertices;
  bool m_closed = false;
  OdGeVector3d m_normal;
  double m_thickness = 0.0;
  double m_constantWidth = 0.0;
  bool m_extraFlag = false;
  double m_elevation = 0.0;
};

// Plays one recording into a destination with the symbol's own colours and lineweights or the
// line's.
class OdGiDgSymPlayer {
public:
  OdGiDgSymPlayer(OdGiDgSymContainer& container, OdGiConveyorContext* context,
                  OdGiConveyorGeometry& destination, bool useSymbolColours, bool useSymbolWeights)
      : m_container(container), m_pContext(context), m_destination(destination),
        m_useColours(useSymbolColours), m_useWeights(useSymbolWeights) {}

  void play() {
    // Without a context there are no traits to change: the geometry is still played, and trait
    // records are read and dropped.
    OdGiSubEntityTraits* traits = m_pContext ? &m_pContext->subEntityTraits() : nullptr;
    m_pTraits = traits;
    saveTraits();
    const OdUInt64 end = m_container.recordedLength();
    m_container.seek(0, 0);
    // The recorded length ends the loop, not the size of the stream, which may still hold bytes of
    // an earlier, longer recording.
    while (m_container.tell() < end) {
      const OdInt32 type = getValue<OdInt32>(m_container);
      if (type == OdGiDgSymContainer::kPlineRecord) {
        playPline();
      } else if (type == OdGiDgSymContainer::kTraitRecord) {
        playTraits();
      } else {
        // Any other tag belongs to a primitive written by the container's base, so the 4 bytes
        // just read are given back and the geometry player reads the record from its beginning.
        m_container.seek(-4, 1);
        OdGiGeometryPlayer(m_container, m_destination).play(OdInt32(m_container.tell() + 4));
      }
    }
    restoreTraits();
  }

private:
  bool has(OdUInt32 kind) const { return (m_container.traitKinds() & kind) != 0; }
  void notify() {
    if (m_pContext)
      m_pContext->onTraitsModified();
  }

  // Saves only what playing can change: kinds that occur in the recording and, for colours and
  // lineweights, only if the symbol's own are in use. The line's traits would otherwise leak from
  // one symbol into the dashes after it.
  void saveTraits() {
    if (!m_pTraits)
      return;
    if (has(OdGiDgSymContainer::kColourTrait) && m_useColours)
      m_colour = m_pTraits->trueColor();
    if (has(OdGiDgSymContainer::kFillTypeTrait))
      m_fillType = m_pTraits->fillType();
    if (has(OdGiDgSymContainer::kLineWeightTrait) && m_useWeights)
      m_lineWeight = m_pTraits->lineWeight();
    if (has(OdGiDgSymContainer::kDrawFlagsTrait))
      m_drawFlags = m_pTraits->drawFlags();
    if (has(OdGiDgSymContainer::kSecondaryColourTrait) && m_useColours)
      m_secondary = m_pTraits->secondaryTrueColor();
  }

  // The conditions must match those of saveTraits exactly, or a default member value would be
  // written over the line's trait. The context is notified once, after all traits are back.
  void restoreTraits() {
    if (!m_pTraits)
      return;
    bool restored = false;
    if (has(OdGiDgSymContainer::kColourTrait) && m_useColours) {
      m_pTraits->setTrueColor(m_colour);
      restored = true;
    }
    if (has(OdGiDgSymContainer::kFillTypeTrait)) {
      m_pTraits->setFillType(m_fillType);
      restored = true;
    }
    if (has(OdGiDgSymContainer::kLineWeightTrait) && m_useWeights) {
      m_pTraits->setLineWeight(m_lineWeight);
      restored = true;
    }
    if (has(OdGiDgSymContainer::kDrawFlagsTrait)) {
      m_pTraits->setDrawFlags(m_drawFlags);
      restored = true;
    }
    if (has(OdGiDgSymContainer::kSecondaryColourTrait) && m_useColours) {
      m_pTraits->setSecondaryTrueColor(m_secondary);
      restored = true;
    }
    if (restored)
      notify();
  }

  void playPline() {
    OdStaticRxObject<OdGiDgPlineProc> polyline;
    polyline.read(m_container);
    OdGeMatrix3d transform;
    const bool hasTransform = getValue<OdUInt8>(m_container) != 0;
    // The matrix is present in the stream only when the flag byte before it is set; reading it
    // regardless would swallow the segment range.
    if (hasTransform)
      transform = getValue<OdGeMatrix3d>(m_container);
    const OdUInt32 first = getValue<OdUInt32>(m_container);
    const OdUInt32 count = getValue<OdUInt32>(m_container);
    m_destination.plineProc(polyline, hasTransform ? &transform : nullptr, first, count);
  }

  // In the cases below, the value is read before deciding whether to use it, so that an ignored
  // colour or lineweight still moves the stream on to the next record.
  void playTraits() {
    const OdUInt32 kind = getValue<OdUInt32>(m_container);
    switch (kind) {
    case OdGiDgSymContainer::kColourTrait: {
      const OdUInt16 subKind = getValue<OdUInt16>(m_container);
      if (subKind == OdGiDgSymContainer::kColourIndex) {
        const OdUInt16 index = getValue<OdUInt16>(m_container);
        if (m_useColours && m_pTraits)
          m_pTraits->setColor(index);
      } else {
        const OdUInt32 value = getValue<OdUInt32>(m_container);
        if (m_useColours && m_pTraits)
          m_pTraits->setTrueColor(OdCmPackedColor(value));
      }
      if (m_useColours)
        notify();
      return;
    }
    case OdGiDgSymContainer::kFillTypeTrait: {
      const OdInt32 value = getValue<OdInt32>(m_container);
      if (m_pTraits)
        m_pTraits->setFillType(OdGiFillType(value));
      notify();
      return;
    }
    case OdGiDgSymContainer::kLineWeightTrait: {
      const OdInt32 value = getValue<OdInt32>(m_container);
      if (m_useWeights) {
        if (m_pTraits)
          m_pTraits->setLineWeight(OdDb::LineWeight(value));
        notify();
      }
      return;
    }
    case OdGiDgSymContainer::kDrawFlagsTrait: {
      OdUInt32 value = getValue<OdUInt32>(m_container);
      // When the symbol takes the line's colours this one bit is removed and the others kept:
      // 0x8010 becomes 0x0010.
      if (!m_useColours)
        value &= ~kSymbolColourDrawFlag;
      if (m_pTraits)
        m_pTraits->setDrawFlags(value);
      notify();
      return;
    }
    case OdGiDgSymContainer::kSecondaryColourTrait: {
      const OdUInt32 value = getValue<OdUInt32>(m_container);
      if (m_useColours && m_pTraits)
        m_pTraits->setSecondaryTrueColor(OdCmPackedColor(value));
      notify();
      return;
    }
    default:
      notify();
      return;
    }
  }

  OdGiDgSymContainer& m_container;
  OdGiConveyorContext* m_pContext;
  OdGiConveyorGeometry& m_destination;
  bool m_useColours;
  bool m_useWeights;
  OdGiSubEntityTraits* m_pTraits = nullptr;
  OdCmPackedColor m_colour;
  OdGiFillType m_fillType = kOdGiFillNever;
  OdDb::LineWeight m_lineWeight = OdDb::LineWeight(0);
  OdUInt32 m_drawFlags = 0;
  OdCmPackedColor m_secondary;
};

// The direction at the polyline vertex at the parameter: the mean of the incoming and outgoing
// directions; false away from a vertex.
bool vertexDirection(const OdGeCurve3d& curve, double param, OdGeVector3d& direction) {
  const OdGePolyline3d* polyline = odgiCurveAs<OdGePolyline3d>(&curve);
  if (!polyline)
    return false;
  // The vertex is found by position, not by parameter. Only interior vertices are tried, since the
  // first and last have just one neighbour, and the first match decides.
  const OdGePoint3d at = curve.evalPoint(param);
  const int count = polyline->numFitPoints();
  for (int j = 1; j + 1 < count; ++j) {
    const OdGePoint3d vertex = polyline->fitPointAt(j);
    if (!vertex.isEqualTo(at))
      continue;
    OdGeVector3d in = vertex - polyline->fitPointAt(j - 1);
    OdGeVector3d out = polyline->fitPointAt(j + 1) - vertex;
    if (in.isZeroLength() || out.isZeroLength())
      return false;
    // Unit vectors are added so that segment lengths carry no weight: directions (1, 0) and (0, 1)
    // give the diagonal (0.707, 0.707). A line that doubles back sums to zero and has no mean
    // direction.
    const OdGeVector3d mean = in.normal() + out.normal();
    if (mean.isZeroLength())
      return false;
    direction = mean.normal();
    return true;
  }
  return false;
}

} // namespace

// --- Container and drawable ----------------------------------------------------------------------

void OdGiDgSymContainer::putTrait(OdUInt32 kind) {
  // The tag and kind precede the value, which the caller must write next. The kind is also
  // collected in m_traitKinds, from which the player knows what to save before playing.
  putValue<OdInt32>(*this, kTraitRecord);
  putValue<OdUInt32>(*this, kind);
  m_traitKinds |= kind;
}

void OdGiDgSymContainer::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                   OdUInt32 firstSegment, OdUInt32 numSegments) {
  const OdUInt32 count = polyline.numVerts();
  // The field order here is the one OdGiDgPlineProc::read and then playPline expect; a change on
  // one side needs the same change on the other.
  putValue<OdInt32>(*this, kPlineRecord);
  putValue<OdUInt8>(*this, polyline.isClosed() ? 1 : 0);
  putValue<OdGeVector3d>(*this, polyline.normal());
  putValue<double>(*this, polyline.thickness());
  putValue<double>(*this, polyline.getConstantWidth());
  putValue<OdUInt8>(*this, polyline.hasPlinegen() ? 1 : 0);
  putValue<double>(*this, polyline.elevation());
  putValue<OdUInt32>(*this, count);
  OdGePoint2d start;
  OdGePoint2d end;
  double bulge = 0.0;
  // An open polyline has one real segment fewer than vertices; the missing entry is added after
  // the loop so that the count written above holds.
  const OdUInt32 segments = polyline.isClosed() ? count : (count > 0 ? count - 1 : 0);
  const auto putVertex = [&](OdInt32 type, double startWidth, double endWidth) {
    putValue<OdInt32>(*this, type);
    // Filler after the type, which the reader skips.
    putValue<OdInt32>(*this, 0);
    putValue<OdGePoint2d>(*this, start);
    putValue<OdGePoint2d>(*this, end);
    putValue<double>(*this, bulge);
    putValue<double>(*this, startWidth);
    putValue<double>(*this, endWidth);
  };
  for (OdUInt32 i = 0; i < segments; ++i) {
    const OdGiPolyline::SegType type = polyline.segType(i);
    if (type == OdGiPolyline::kCoincident || type == OdGiPolyline::kPoint) {
      polyline.getPointAt(i, start);
      end = start;
      bulge = 0.0;
    } else if (type == OdGiPolyline::kLine || type == OdGiPolyline::kArc) {
      polyline.getPointAt(i, start);
      // The last segment of a closed polyline ends at vertex 0: with 4 vertices, segment 3 runs
      // from vertex 3 back to vertex 0.
      polyline.getPointAt(i + 1 < count ? i + 1 : 0, end);
      bulge = type == OdGiPolyline::kArc ? polyline.getBulgeAt(i) : 0.0;
    }
    double startWidth = 0.0;
    double endWidth = 0.0;
    polyline.getWidthsAt(i, startWidth, endWidth);
    putVertex(type, startWidth, endWidth);
  }
  // Completes the vertex count of an open polyline. With 4 vertices the loop writes 3 entries, and
  // this one stores vertex 3 as a start point, so getPointAt(3) works on the polyline read back.
  if (!polyline.isClosed() && count > 0) {
    polyline.getPointAt(count - 1, start);
    polyline.getPointAt(0, end);
    bulge = 0.0;
    putVertex(OdGiPolyline::kLine, 0.0, 0.0);
  }
  putValue<OdUInt8>(*this, transform ? 1 : 0);
  if (transform)
    putValue<OdGeMatrix3d>(*this, *transform);
  putValue<OdUInt32>(*this, firstSegment);
  putValue<OdUInt32>(*this, numSegments);
}

OdGiDgSymDrawable::~OdGiDgSymDrawable() = default;

OdResult OdGiDgSymDrawable::getGeomExtents(OdGeExtents3d& extents) const {
  // The box is copied out even when it is invalid, so a caller may test the box itself instead of
  // the result, as strokeSymbol does.
  extents = m_extents;
  return m_extents.isValidExtents() ? eOk : eNotApplicable;
}

OdGiDrawablePtr odgiNewSymbolDrawable() {
  return OdRxObjectImpl<OdGiDgSymDrawable>::createObject();
}

// Draws the drawable through a temporary recorder into the container of symbolDrawable, then
// stores the extents. The target must be an OdGiDgSymDrawable, and recordSymbols keeps the result
// only if this returns true.
bool odgiRecordSymbol(OdGiDrawable& symbolDrawable, const OdGiDrawable& drawable,
                      OdGiContext* context) {
  auto* symbol = dynamic_cast<OdGiDgSymDrawable*>(&symbolDrawable);
  if (!symbol)
    return false;
  OdGiDgSymContainer& container = symbol->container();
  // Recording starts over at the beginning of the stream, and the trait kinds are cleared so that
  // the player does not save traits of a previous recording.
  container.seek(0, 0);
  container.resetTraitKinds();
  try {
    OdGiDgSymRecorder recorder;
    recorder.bind(context, container);
    recorder.beginVectorization();
    recorder.draw(&drawable);
    recorder.endVectorization();
    // The position after drawing marks the end of the valid bytes, so it has to be taken before
    // anything else moves the stream.
    container.setRecordedLength(container.tell());
    OdGeExtents3d box;
    // A drawable that produced no geometry has no extents and counts as a failure, so its map
    // entry stays null and strokeSymbol skips it.
    if (!recorder.extents(box))
      return false;
    symbol->setExtents(box);
    return true;
  } catch (const OdError&) {
    // A half-written recording is given the length 0, which makes play end at once. The recorder
    // has already been destroyed and unlinked during unwinding.
    container.setRecordedLength(0);
    return false;
  }
}

// --- The linetyper's side ----------------------------------------------------------------------

void OdGiDgLinetyperCore::recordSymbols() {
  OdGiContext* context = drawContext() ? drawContext()->giContext() : nullptr;
  if (!context)
    return;
  // The map entry is bound by reference, so the assignment below stores the recording in the
  // record itself, and in the cached copy setLinetype makes of it afterwards.
  for (auto& [id, recorded] : m_pCurrentRecord->m_symbols) {
    const OdGiDrawablePtr drawable = context->openDrawable(id);
    if (drawable.isNull())
      continue;
    OdGiDrawablePtr symbol = odgiNewSymbolDrawable();
    if (odgiRecordSymbol(*symbol, *drawable, context))
      recorded = symbol;
  }
}

// Finds the stroke's start u and end t, derives origin and axes from them, and plays the recording
// through the symbol transform. A cut stroke is first extended past the curve to its full length,
// so the symbol sits where it would on an uncut stroke, and is then clipped at the curve's end.
void OdGiDgLinetyperCore::strokeSymbol(double from, double to, const OdGiDgStroke& stroke,
                                       const double* clipEnd, const double* clipStart) {
  const OdGiDrawablePtr symbol = m_pCurrentRecord->m_symbols[stroke.m_symbolId];
  if (symbol.isNull())
    return;
  const OdGeCurve3d& curve = *m_pCurrentCurve;
  const double s = m_effectiveScale;
  const OdGeVector3d n = m_normal;
  OdGeVector3dArray derivatives;
  const auto unitDerivative = [&](double param, OdGePoint3d& point) {
    point = curve.evalPoint(param, 1, derivatives);
    const OdGeVector3d v = derivatives.at(0);
    // A vanishing derivative is returned as it is, since it cannot be normalised; the point is
    // then not moved along the tangent.
    return v.isZeroLength() ? v : v.normal();
  };
  OdGePoint3d u;
  OdGePoint3d t;
  // A stroke without length has no chord, so a second point one unit along the tangent supplies
  // the direction.
  if (std::fabs(from - to) <= kTol) {
    const OdGeVector3d tangent = unitDerivative(from, u);
    t = u + tangent;
  } else {
    const double start = clipStart ? *clipStart : from;
    u = curve.evalPoint(start);
    if (clipEnd) {
      OdGePoint3d p;
      const OdGeVector3d v = unitDerivative(*clipEnd, p);
      const double span = *clipEnd - start;
      // Beyond the cut the curve is continued along its tangent at the mean chord length per
      // parameter. With start 2, cut 4, end 5 and a chord of 6, the rate is 3 and t lies 3 units
      // past the cut. A span near zero adds nothing.
      t = p + v * (std::fabs(span) > kTol ? p.distanceTo(u) / span * (to - *clipEnd) : 0.0);
    } else {
      t = curve.evalPoint(to);
    }
    // The same extension backwards, past the start. It comes second because it measures its rate
    // against t, which must already have its final place.
    if (clipStart) {
      OdGePoint3d p;
      const OdGeVector3d v = unitDerivative(*clipStart, p);
      const double span = to - *clipStart;
      u = p - v * (std::fabs(span) > kTol ? t.distanceTo(p) / span * (*clipStart - from) : 0.0);
    }
  }
  m_pSymbolXform->output().setDestGeometry(destGeom());

  OdGeVector3d d = t - u;
  // When both ends coincide the X axis stands in, so that the frame below still has a direction.
  d = d.isZeroLength() ? OdGeVector3d::kXAxis : d.normal();
  // An effective scale of 2 with a symbol unit of 4 draws the symbol at 0.5. A unit near zero is
  // left out of the division and the effective scale is used alone.
  const double unitScale = std::fabs(stroke.m_symbolUnit) > kTol ? s / stroke.m_symbolUnit : s;
  OdGePoint3d origin = u;
  switch (stroke.m_symbolPosition) {
  case OdGiDgStroke::kAtOrigin:
    origin = u;
    break;
  case OdGiDgStroke::kAtEnd:
    origin = t;
    break;
  case OdGiDgStroke::kAtCentre:
    origin = u + (t - u) * 0.5;
    break;
  default:
    // Without an explicit position the symbol flags decide, and the first that matches wins:
    // start, then end, then vertices. If none is set, the origin stays at u.
    if ((stroke.m_symbolFlags & OdGiDgStroke::kSymbolAtStart) != 0) {
      origin = u;
    } else if ((stroke.m_symbolFlags & OdGiDgStroke::kSymbolAtEnd) != 0) {
      origin = u - d * unitScale;
    } else if ((stroke.m_symbolFlags & OdGiDgStroke::kSymbolAtVertices) != 0) {
      origin = u;
      OdGeVector3d mean;
      // At a corner the symbol follows the mean of both directions; if there is none, the stroke's
      // own direction is kept.
      if (vertexDirection(curve, from, mean))
        d = mean;
    }
    break;
  }
  OdGeVector3d x = (stroke.m_symbolFlags & OdGiDgStroke::kSymbolAbsolute) != 0 ? n.perpVector() : d;
  OdGeVector3d y = n.crossProduct(x);
  // A direction parallel to the normal leaves no usable Y axis, so the frame falls back to an
  // arbitrary perpendicular of the normal; a zero axis would make the matrix singular.
  if (y.isZeroLength()) {
    x = n.perpVector();
    y = n.crossProduct(x);
  }
  if (std::fabs(stroke.m_symbolAngle) > kTol) {
    x.rotateBy(stroke.m_symbolAngle, n);
    y.rotateBy(stroke.m_symbolAngle, n);
  }
  OdGeMatrix3d frame;
  frame.setCoordSystem(OdGePoint3d::kOrigin, x, y, n);
  // Applied from right to left: the symbol is scaled, moved by its offset, turned into the
  // stroke's frame and carried to the origin. The offset stands left of the scaling and so takes
  // the effective scale only, not the symbol unit: offset 3 at scale 2 is 6, whatever the unit.
  const OdGeMatrix3d placement = OdGeMatrix3d::translation(origin.asVector()) * frame *
                                 OdGeMatrix3d::translation(OdGeVector3d(
                                     stroke.m_symbolOffsetX * s, stroke.m_symbolOffsetY * s, 0.0)) *
                                 OdGeMatrix3d::scaling(unitScale);
  m_pSymbolXform->setTransform(placement);

  if (!clipEnd && !clipStart) {
    playSymbol(*symbol, stroke, false);
    return;
  }
  // The clip rectangle reaches across the line and beyond an uncut end by the symbol's half
  // diagonal at the scale it is drawn with.
  OdGeExtents3d box;
  symbol->getGeomExtents(box);
  // A symbol box of 3 by 4 has a half diagonal of 2.5; drawn at scale 2 this gives r = 5.
  const double r = box.isValidExtents()
                       ? box.minPoint().distanceTo(box.maxPoint()) * 0.5 * placement.scale()
                       : 0.0;
  const OdGeVector3d p = n.crossProduct(d);
  OdGePoint3d endCentre = t + d * r;
  OdGePoint3d startCentre = u - d * r;
  // At a cut the rectangle ends exactly on the curve point, without the margin r, and this edge is
  // what trims the symbol.
  if (clipEnd)
    endCentre = curve.evalPoint(*clipEnd);
  if (clipStart)
    startCentre = curve.evalPoint(*clipStart);
  OdGePoint3d corners[4] = {endCentre + p * r, startCentre + p * r, startCentre - p * r,
                            endCentre - p * r};
  // The clipper sits in front of the transform and sees the symbol in its own coordinates, so the
  // corners are taken back through the inverse placement.
  const OdGeMatrix3d inverse = placement.inverse();
  OdGePoint2d boundary[4];
  for (int i = 0; i < 4; ++i) {
    corners[i].transformBy(inverse);
    boundary[i].set(corners[i].x, corners[i].y);
  }
  m_pSymbolClipper->setDrawContext(drawContext());
  if (m_deviations.length() >= 5)
    m_pSymbolClipper->setDeviation(m_deviations);
  m_pSymbolClipper->set(4, boundary, false, 0.0, false, 0.0);
  playSymbol(*symbol, stroke, true);
}

// Requires the symbol transform, and for a clipped symbol the clipper as well, to be set up
// already; strokeSymbol does this immediately before.
void OdGiDgLinetyperCore::playSymbol(const OdGiDrawable& symbol, const OdGiDgStroke& stroke,
                                     bool clipped) {
  const auto* recorded = dynamic_cast<const OdGiDgSymDrawable*>(&symbol);
  if (!recorded)
    return;
  OdGiConveyorGeometry& target = clipped ? m_entryB.destGeometry() : m_entryA.destGeometry();
  // An entry point whose destination is the empty geometry has nothing to receive the symbol, so
  // the recording is not read at all.
  if (&target == &odgiEmptyGeometry)
    return;
  // The const_cast is needed because playing moves the read position of the container. That
  // position is shared by all strokes using the symbol, so one recording cannot be played twice at
  // the same time.
  OdGiDgSymPlayer player(const_cast<OdGiDgSymDrawable*>(recorded)->container(), drawContext(),
                         target, (stroke.m_symbolFlags & OdGiDgStroke::kSymbolColours) != 0,
                         (stroke.m_symbolFlags & OdGiDgStroke::kSymbolWeights) != 0);
  player.play();
}
