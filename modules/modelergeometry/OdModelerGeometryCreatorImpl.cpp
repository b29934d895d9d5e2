/*
 * Moves solid bodies between ACIS streams and modeler geometries, and builds region geometries
 * from curve entities. Reading splits a stream into one ACIS::File per body, and wrap puts each
 * file into a geometry from the virtual createModeler, so the class of the creator decides whether
 * a geometry comes out at all. Writing runs the other way: each body goes through one reused
 * memory buffer into a file of its own, and the files are merged before anything reaches the
 * caller's stream. Regions need entities that already follow each other end to start, since loops
 * are chained in the order given.
 */
#include "modules/modelergeometry/OdModelerGeometryCreatorImpl.h"

#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeInterval.h"
#include "graphics/vectorise/raster/OdGiRasterColors.h"
#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/file/File.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/RxModule.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace {

OdRxObjectPtr newCreator() {
  return OdRxObjectImpl<OdModelerGeometryCreatorImpl>::createObject();
}

OdRxObjectPtr newCreatorAB() {
  return OdRxObjectImpl<OdModelerGeometryCreatorABImpl>::createObject();
}

using FileList = std::vector<std::unique_ptr<ACIS::File>>;

// The pointers are borrowed and keep the order of the list; the list goes on owning the files and
// has to outlive the use of the result.
std::vector<ACIS::File*> pointersOf(const FileList& files) {
  std::vector<ACIS::File*> pointers;
  pointers.reserve(files.size());
  for (const auto& file : files)
    pointers.push_back(file.get());
  return pointers;
}

// A geometry of the creator holding the file; null when the creator makes none.
OdModelerGeometryPtr wrap(OdModelerGeometryCreator& creator, std::unique_ptr<ACIS::File> file) {
  const OdModelerGeometryPtr made = creator.createModeler();
  auto* real = dynamic_cast<OdModelerGeometryNRImpl*>(made.get());
  if (!real)
    return OdModelerGeometryPtr();
  // The geometry owns the file from here on. The release comes only after the cast has succeeded,
  // so with a null or unsuitable geometry the unique_ptr still frees the file.
  real->setFile(file.release());
  return made;
}

// The merged files written to the stream.
OdResult writeMerged(const FileList& files, OdStreamBuf* stream, AcisFormatWord format,
                     bool standardSave, const OdDbDatabase* database) {
  ACIS::File merged;
  if (!merged.mergeFiles(pointersOf(files), false))
    return eExtendedError;
  // Units are millimetres per drawing unit: MEASUREMENT 1 (metric) gives 1.0, other values give
  // 25.4, one inch. writeModelers passes no database, so its merged file keeps the units that the
  // merge left in it.
  if (database)
    merged.setUnits(database->getMEASUREMENT() == 1 ? 1.0 : 25.4);
  return merged.write(stream, format, standardSave) ? eOk : eGeneralModelingFailure;
}

// Reads the bytes of a memory stream back into a new file.
std::unique_ptr<ACIS::File> readBack(OdStreamBuf& buffer, bool standardSave) {
  buffer.rewind();
  auto file = std::make_unique<ACIS::File>();
  if (!file->read(&buffer, nullptr, standardSave, false))
    return nullptr;
  return file;
}

// The body colour of an entity colour as (true colour, index, kinds); false for none.
bool bodyColorOf(const OdCmColor& color, OdUInt32& trueColor, OdUInt16& index, OdUInt32& kinds) {
  // Cleared first because only a true colour fills it; the other kinds travel as an index alone,
  // with 256 for by-layer and 0 for by-block. When the result is false the index is not set, so a
  // caller has to test the result before using it.
  trueColor = 0;
  if (color.isByColor()) {
    trueColor = color.color();
    index = color.colorIndex();
    kinds = ACIS::ColoredEntity::kColorIndex | ACIS::ColoredEntity::kTrueColor;
    return true;
  }
  kinds = ACIS::ColoredEntity::kColorIndex;
  if (color.isByLayer())
    index = 256;
  else if (color.isByBlock())
    index = 0;
  else if (color.isByACI() || color.isForeground())
    index = color.colorIndex();
  else
    return false;
  return true;
}

// Every coloured record of the file gets its colour again as an explicit RGB colour.
void colourExplicitly(ACIS::File& file, const OdDbEntity& entity) {
  for (OdInt32 i = 0; i < file.entityCount(); ++i) {
    auto* colored = dynamic_cast<ACIS::ColoredEntity*>(file.entityAt(i));
    if (!colored)
      continue;
    OdUInt32 rgb = 0;
    OdUInt32 word = 0;
    OdUInt16 index = 0;
    if (colored->getTrueColor(word)) {
      // The colour sits in the low 24 bits and the top byte is dropped: 0xC2102030 becomes
      // 0x102030.
      rgb = word & 0xFFFFFF;
    } else if (colored->getColorIndex(index)) {
      if (index >= 1 && index <= 255) {
        rgb = odcmLookupRGB(index);
      } else if (index == 256) {
        // Index 256 stands for the colour of the layer, which is taken here from the entity's own
        // layer: its true colour when it has one, else the RGB value of its index. A layer that
        // cannot be opened leaves the record as it was.
        const OdDbLayerTableRecordPtr layer =
            OdDbLayerTableRecord::cast(entity.layerId().openObjectOrNull().get());
        if (layer.isNull())
          continue;
        const OdCmColor layerColor = layer->color();
        rgb = layerColor.isByColor() ? layerColor.color() & 0xFFFFFF
                                     : odcmLookupRGB(layerColor.colorIndex());
      } else {
        continue;
      }
    } else {
      continue;
    }
    colored->setColor(rgb, 0, false, false, ACIS::ColoredEntity::kRgbColor);
  }
}

} // namespace

OD_RX_DEFINE_CLASS(OdModelerGeometryCreatorImpl, OdModelerGeometryCreator, newCreator)
OD_RX_DEFINE_CLASS(OdModelerGeometryCreatorABImpl, OdModelerGeometryCreatorImpl, newCreatorAB)

OdResult OdModelerGeometryCreatorImpl::readModelers(OdArray<OdModelerGeometryPtr>& modelers,
                                                    OdStreamBuf* stream, bool standardSave) {
  if (!stream)
    return eInvalidInput;
  try {
    const OdUInt64 start = stream->tell();
    OdUInt64 attempt = start;
    const OdUInt32 before = modelers.length();
    for (;;) {
      FileList files;
      // Each pass reads one data set into a file per body, so two sets with 2 and 1 bodies add 3
      // geometries. When a pass fails, the stream goes back to where that pass began, so that data
      // which is not ACIS stays unread for the caller.
      if (!ACIS::File::readBodies(stream, nullptr, standardSave, files)) {
        stream->seek(OdInt64(attempt), OdSeek::kFromStart);
        break;
      }
      for (auto& file : files) {
        const OdModelerGeometryPtr made = wrap(*this, std::move(file));
        if (!made.isNull())
          modelers.append(made);
      }
      if (stream->isEof())
        break;
      attempt = stream->tell();
    }
    if (modelers.length() > before)
      return eOk;
    // No geometry came out of the split, so the input is read again from its start as one body. A
    // geometry made this way is appended and the status is still eInvalidInput, so a caller has to
    // look at the array as well as the status. An eOk without a new geometry means that nothing
    // was readable or that this creator makes none.
    auto whole = std::make_unique<ACIS::File>();
    stream->seek(OdInt64(start), OdSeek::kFromStart);
    if (!whole->read(stream, nullptr, standardSave, true))
      return eOk;
    const OdModelerGeometryPtr made = wrap(*this, std::move(whole));
    if (made.isNull())
      return eOk;
    modelers.append(made);
    return eInvalidInput;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryCreatorImpl::writeModelers(const OdArray<OdModelerGeometryPtr>& modelers,
                                                     OdStreamBuf* stream, AcisFormatWord format,
                                                     bool standardSave) {
  if (!stream)
    return eInvalidInput;
  try {
    const OdMemoryStreamPtr buffer = OdMemoryStream::createWithPageSize(2048);
    FileList files;
    for (const OdModelerGeometryPtr& modeler : modelers) {
      // The rewind comes before the truncation so that the cut falls at position 0. Without the
      // cut, a body of 3000 bytes written over one of 5000 would leave 2000 bytes of the old one
      // behind it.
      buffer->rewind();
      buffer->truncate();
      if (modeler.isNull())
        continue;
      const OdResult status = modeler->out(buffer.get(), 0, standardSave);
      if (status != eOk)
        return status;
      std::unique_ptr<ACIS::File> file = readBack(*buffer, standardSave);
      if (!file)
        return eExtendedError;
      files.push_back(std::move(file));
    }
    return writeMerged(files, stream, format, standardSave, nullptr);
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryCreatorImpl::writeEntities(const OdDbEntityPtrArray& entities,
                                                     OdStreamBuf* stream, AcisFormatWord format,
                                                     bool standardSave) {
  if (!stream)
    return eInvalidInput;
  try {
    const OdMemoryStreamPtr buffer = OdMemoryStream::createWithPageSize(2048);
    FileList files;
    const OdDbDatabase* database = nullptr;
    for (const OdDbEntityPtr& entity : entities) {
      if (entity.isNull())
        continue;
      const OdDbModelerEntity* modelerEntity = nullptr;
      if (OdDb3dSolid::cast(entity.get()).get() || OdDbBody::cast(entity.get()).get() ||
          OdDbRegion::cast(entity.get()).get())
        modelerEntity = static_cast<const OdDbModelerEntity*>(entity.get());
      if (!modelerEntity)
        continue;
      // The units follow the first accepted entity that has a database, even when its body is
      // missing and gets skipped below.
      if (!database)
        database = entity->database();
      buffer->rewind();
      buffer->truncate();
      const OdModelerGeometryPtr body = modelerEntity->modelerGeometry();
      if (body.isNull() || body->out(buffer.get(), 0, true) != eOk)
        continue;
      std::unique_ptr<ACIS::File> file = readBack(*buffer, standardSave);
      if (!file)
        return eExtendedError;
      OdUInt32 trueColor = 0;
      OdUInt16 index = 0;
      OdUInt32 kinds = 0;
      // The order matters: the body first takes the entity's colour, by layer and by block
      // included, and colourExplicitly then turns what it can resolve into RGB. It needs the index
      // 256 set here to know that the layer has to be asked.
      if (bodyColorOf(entity->color(), trueColor, index, kinds))
        file->setColorAll(trueColor, index, kinds, true);
      colourExplicitly(*file, *entity);
      files.push_back(std::move(file));
    }
    return writeMerged(files, stream, format, standardSave, database);
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

namespace {

using CurveStore = std::vector<std::unique_ptr<OdGeCurve3d>>;
using LoopStore = std::list<CurveStore>;

// A circular arc as an arc entity describes it: from its start point, angles from 0.
std::unique_ptr<OdGeCurve3d> arcOf(const OdDbArc& arc) {
  OdGePoint3d start;
  arc.getStartPoint(start);
  // The direction to the start point becomes the zero angle, and the span becomes the end angle.
  // An arc entity from 30 to 120 degrees gives a curve from 0 to 90 degrees, that is 0 to pi/2.
  return std::make_unique<OdGeCircArc3d>(arc.center(), arc.normal(), start - arc.center(),
                                         arc.radius(), 0.0, arc.endAngle() - arc.startAngle());
}

// The geometry of the curve entity appended to the store; false for an entity that is skipped
// (an empty polyline) or of a kind that gives no curves.
bool convertEntity(const OdDbEntity* entity, CurveStore& store) {
  if (const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(entity); !polyline.isNull()) {
    OdDbObjectIteratorPtr vertices = polyline->vertexIterator();
    if (vertices->done())
      return false;
    OdRxObjectPtrArray pieces;
    polyline->explode(pieces);
    for (const OdRxObjectPtr& piece : pieces) {
      std::unique_ptr<OdGeCurve3d> curve;
      if (const OdDbLinePtr line = OdDbLine::cast(piece.get()); !line.isNull())
        curve = std::make_unique<OdGeLineSeg3d>(line->startPoint(), line->endPoint());
      else if (const OdDbArcPtr arc = OdDbArc::cast(piece.get()); !arc.isNull())
        curve = arcOf(*arc);
      if (!curve)
        continue;
      // Each curve follows the vertex it starts at.
      if (!vertices->done()) {
        const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(vertices->entity().get());
        if (!vertex.isNull()) {
          const OdGePoint3d at = polyline->vertexPosition(*vertex);
          OdGeInterval interval;
          OdGePoint3d start;
          OdGePoint3d end;
          curve->getInterval(interval, start, end);
          // An exploded arc can run against the polyline. When the vertex lies at the curve's end
          // and not at its start, the curve is reversed so that the pieces follow each other. A
          // curve closed on itself matches at its start and stays as it is.
          if (!at.isEqualTo(start) && at.isEqualTo(end))
            curve->reverseParam();
        }
        vertices->step();
      }
      store.push_back(std::move(curve));
    }
    return true;
  }
  if (const OdDb3dPolylinePtr polyline = OdDb3dPolyline::cast(entity); !polyline.isNull()) {
    if (polyline->vertexIterator()->done())
      return false;
    OdRxObjectPtrArray pieces;
    polyline->explode(pieces);
    for (const OdRxObjectPtr& piece : pieces)
      if (const OdDbLinePtr line = OdDbLine::cast(piece.get()); !line.isNull())
        store.push_back(std::make_unique<OdGeLineSeg3d>(line->startPoint(), line->endPoint()));
    return true;
  }
  if (const OdDbPolylinePtr polyline = OdDbPolyline::cast(entity); !polyline.isNull()) {
    if (polyline->numVerts() == 0)
      return false;
    for (OdUInt32 i = 0; i < polyline->numVerts(); ++i) {
      const OdDbPolyline::SegType type = polyline->segmentType(i);
      if (type == OdDbPolyline::kLine) {
        auto segment = std::make_unique<OdGeLineSeg3d>();
        polyline->getLineSegment3d(i, *segment);
        store.push_back(std::move(segment));
      } else if (type == OdDbPolyline::kArc) {
        auto arc = std::make_unique<OdGeCircArc3d>();
        polyline->getArcSegment3d(i, *arc);
        store.push_back(std::move(arc));
      }
    }
    return true;
  }
  if (const OdDbSplinePtr spline = OdDbSpline::cast(entity); !spline.isNull()) {
    int degree = 0;
    bool rational = false;
    bool closed = false;
    bool periodic = false;
    OdGePoint3dArray points;
    OdGeDoubleArray knots;
    OdGeDoubleArray weights;
    double pointTolerance = 0.0;
    double knotTolerance = 0.0;
    spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTolerance,
                         knotTolerance);
    store.push_back(std::make_unique<OdGeNurbCurve3d>(degree, OdGeKnotVector(knots, 1e-9), points,
                                                      rational ? weights : OdGeDoubleArray(),
                                                      periodic));
    return true;
  }
  if (const OdDbEllipsePtr ellipse = OdDbEllipse::cast(entity); !ellipse.isNull()) {
    double start = 0.0;
    double end = 0.0;
    ellipse->getStartParam(start);
    ellipse->getEndParam(end);
    const OdGeVector3d major = ellipse->majorAxis();
    const OdGeVector3d minor = ellipse->minorAxis();
    store.push_back(std::make_unique<OdGeEllipArc3d>(ellipse->center(), major, minor,
                                                     major.length(), minor.length(), start, end));
    return true;
  }
  if (const OdDbArcPtr arc = OdDbArc::cast(entity); !arc.isNull()) {
    store.push_back(arcOf(*arc));
    return true;
  }
  if (const OdDbCirclePtr circle = OdDbCircle::cast(entity); !circle.isNull()) {
    store.push_back(
        std::make_unique<OdGeCircArc3d>(circle->center(), circle->normal(), circle->radius()));
    return true;
  }
  if (const OdDbLinePtr line = OdDbLine::cast(entity); !line.isNull()) {
    store.push_back(std::make_unique<OdGeLineSeg3d>(line->startPoint(), line->endPoint()));
    return true;
  }
  // An entity of another kind adds no curve and still gives true, so buildLoops goes on to place
  // it in the chain.
  return true;
}

// Whether the curves lie in one plane: their ends and middles, measured against the plane of
// the three points farthest apart, within the tolerance scaled to their size.
bool isPlanarLoop(const CurveStore& store) {
  // Five samples per curve, at 0, 1/4, 1/2, 3/4 and 1 of its interval, so that an arc shows its
  // bulge and not just its ends. One curve is therefore enough for the three points needed below;
  // an empty store is not.
  std::vector<OdGePoint3d> points;
  for (const auto& curve : store) {
    OdGeInterval interval;
    curve->getInterval(interval);
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    for (int k = 0; k <= 4; ++k)
      points.push_back(curve->evalPoint(lower + (upper - lower) * k / 4.0));
  }
  if (points.size() < 3)
    return false;
  const OdGePoint3d& origin = points.front();
  const OdGePoint3d* far = &origin;
  for (const OdGePoint3d& point : points)
    if (point.distanceTo(origin) > far->distanceTo(origin))
      far = &point;
  const OdGeVector3d axis = *far - origin;
  OdGeVector3d normal;
  for (const OdGePoint3d& point : points) {
    const OdGeVector3d candidate = axis.crossProduct(point - origin);
    if (candidate.length() > normal.length())
      normal = candidate;
  }
  const double size = axis.length();
  // A cross product grows with the square of the size, hence size * size in the limit. Points on
  // one line give a normal close to zero and fix no plane, so they are refused.
  if (size <= 0.0 || normal.length() <= 1e-12 * size * size)
    return false;
  normal.normalize();
  // Loops up to size 1 may deviate by 1e-8, larger ones in proportion: 1e-5 for a size of 1000.
  const double tolerance = 1e-8 * std::max(1.0, size);
  for (const OdGePoint3d& point : points)
    if (std::fabs(normal.dotProduct(point - origin)) > tolerance)
      return false;
  return true;
}

// The closed planar loops of the entities, in order; false for a loop off its plane.
bool buildLoops(const OdDbEntityPtrArray& entities, LoopStore& loops) {
  // The open chain gathers in current, and newLoop says that the next entity begins one. For a
  // square A-B, B-C, C-D, D-A the first entity sets loopStart to A, the next two extend the chain,
  // and the fourth ends at A and closes the loop. A circle ends where it starts and makes a loop
  // alone.
  CurveStore current;
  OdGePoint3d loopStart;
  OdGePoint3d previousEnd;
  bool newLoop = true;
  for (const OdDbEntityPtr& entity : entities) {
    if (entity.isNull() || !convertEntity(entity.get(), current))
      continue;
    const OdDbCurvePtr curve = OdDbCurve::cast(entity.get());
    // An entity that is not a curve has no ends and is taken to stand at previousEnd. Inside a
    // chain it changes nothing; where a new loop would begin it closes an empty one, which
    // isPlanarLoop refuses.
    OdGePoint3d start = previousEnd;
    OdGePoint3d end = previousEnd;
    if (!curve.isNull()) {
      curve->getStartPoint(start);
      curve->getEndPoint(end);
    }
    if (newLoop)
      loopStart = start;
    if (end.isEqualTo(loopStart)) {
      if (!isPlanarLoop(current))
        return false;
      loops.push_back(std::move(current));
      current = CurveStore();
      newLoop = true;
    } else if (newLoop) {
      newLoop = false;
    } else if (!start.isEqualTo(previousEnd)) {
      // A gap ends the search without an error: the loops closed so far are kept, the open chain
      // is dropped and later entities are not looked at.
      return true;
    }
    previousEnd = end;
  }
  return true;
}

} // namespace

OdResult
OdModelerGeometryCreatorImpl::createRegionsFromCurves(const OdDbEntityPtrArray& curves,
                                                      OdArray<OdModelerGeometryPtr>& regions) {
  try {
    LoopStore loops;
    if (!buildLoops(curves, loops))
      return eInvalidInput;
    for (const CurveStore& loop : loops) {
      auto file = std::make_unique<ACIS::File>();
      std::vector<const OdGeCurve3d*> pointers;
      pointers.reserve(loop.size());
      for (const auto& curve : loop)
        pointers.push_back(curve.get());
      if (!file->createRegion(pointers.data(), OdInt32(pointers.size())))
        return eInvalidInput;
      // With a creator whose createModeler gives null, the first closed loop ends here. Regions of
      // earlier loops stay in the caller's array.
      const OdModelerGeometryPtr geometry = wrap(*this, std::move(file));
      if (geometry.isNull())
        return eOutOfMemory;
      regions.append(geometry);
    }
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdModelerGeometryPtr OdModelerGeometryCreatorImpl::createModeler() {
  return OdModelerGeometryPtr();
}

OdModelerGeometryCreatorABImpl::OdModelerGeometryCreatorABImpl() {
  // The descriptor is null while the class is not registered. No reference is taken then, and the
  // destructor tests the same pointer, so taking and releasing stay paired.
  if (OdRxClass* own = classDescriptor())
    m_pModule = own->owningModule();
  if (m_pModule)
    m_pModule->addReference();
}

OdModelerGeometryCreatorABImpl::~OdModelerGeometryCreatorABImpl() {
  if (m_pModule)
    m_pModule->releaseReference();
}

OdModelerGeometryPtr OdModelerGeometryCreatorABImpl::createModeler() {
  OdRxClass* geometryClass = OdModelerGeometryImpl::classDescriptor();
  if (!geometryClass)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr made = geometryClass->createInstance();
  // The inner cast makes sure that the object is an OdModelerGeometryNRImpl, the class that wrap
  // needs in order to hand over a file.
  return OdModelerGeometry::castChecked(OdModelerGeometryNRImpl::castChecked(made.get()).get());
}
