// Entity records through the split streams of releases AC1014, AC1015, AC1021 and AC1024: every
// entity class with a DWG reader, written, read into a fresh object of its class and written
// again, gives the same bits; made here with values that take the optional branches of its
// filing, and as found in real drawings, as do the other objects and the proxies of those
// drawings.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/host/OdOleItemHandler.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "database/entities/planar/OdDbFrame.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/OdDbProxy.h"
#include "database/services/OdDbSmallObjects.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace dwg_test;

// The record read as the loader reads it; an error text when the object's reader answers
// otherwise than eOk or leaves bits of a part unread.
template <class Stream>
std::string readRecord(OdDbObject* object, const OdDbObjectId& id, const Record& record,
                       OdDbFilerController* controller) {
  // The steps below follow the layout of a record: type number, handle, extended data, graphics
  // for entities, then the object's own fields. Each read starts where the one before it stopped,
  // so none can be moved or left out.
  const OdSmartPtr<Stream> in = OdRxObjectImpl<Stream>::createObject();
  // Some releases put the size behind the graphics. The parts of the record then cannot be told
  // apart yet, and opening them waits until the block further down.
  const bool sizeLate = sizeAfterGraphics(controller);
  in->setSplitHandles(true);
  in->setObjectId(id);
  in->openBuffer(&record.data, controller);
  in->readObjectType();
  in->setHandleStart(record.handleStart);
  if (!sizeLate)
    in->readObjectStreams();
  // A wrong handle means that the stream stands at a wrong bit, so reading stops here instead of
  // giving misleading errors later.
  if (in->readDbHandle() != id.getHandle())
    return "handle read wrong";
  // Extended data is read with split handles off, so a handle inside it is taken from the place
  // where it stands. The split has to be on again before the fields, whose handles lie in the
  // references part.
  in->setSplitHandles(false);
  OdDbObjectImpl::getImpl(object)->readXDataDwg(in.get(), object);
  in->setSplitHandles(true);
  if (OdDbEntity* entity = OdDbEntity::cast(object).get()) {
    // One bit tells whether graphics follow, and it is there only for entities. The byte count
    // behind it is a 64-bit number after AC1021 and a raw 32-bit one up to it.
    if (in->readBool()) {
      const OdUInt32 size =
          controller->dwgVersion() > OdDb::kAC1021 ? OdUInt32(in->readInt64()) : in->readRawLong();
      // The entity makes room for the bytes and hands out its own buffer, so they are read
      // straight into their final place.
      OdUInt8* graphics = OdDbEntityImpl::getImpl(entity)->resizeGraphicsData(size);
      in->readBytes(graphics, size);
    }
  }
  // The number found here is where the handles begin. The handle stream moves there, and the data
  // part ends at the same bit, which is what lets the check for unread data bits work for these
  // records too.
  if (sizeLate) {
    const OdUInt32 handleStart = in->readRawLong();
    in->handleStream()->seek(handleStart, OdDb::kSeekFromStart);
    in->setEndBit(handleStart);
  }
  // The text made from this answer is compared with kMakesProxy further down, so the wording "read
  // answers " has to stay the same in both places.
  const OdResult result = object->readDwgFields(in.get());
  if (result != eOk)
    return "read answers " + std::to_string(int(result));
  // Every part is read to its end.
  if (in->bitsLeft(OdDbDwgFiler::RecordPart::kData) != 0)
    return std::to_string(in->bitsLeft(OdDbDwgFiler::RecordPart::kData)) + " data bits unread";
  // Only streams that keep strings apart have a string stream; for the others the pointer is null
  // and there is nothing to check.
  if (in->stringStream() && in->bitsLeft(OdDbDwgFiler::RecordPart::kStrings) != 0)
    return "string bits unread";
  // The last byte of the references may hold up to seven bits of padding, so 5 bits left are fine.
  // A handle takes at least 8 bits, so 8 or more mean that one was not read.
  if (in->bitsLeft(OdDbDwgFiler::RecordPart::kReferences) >= 8)
    return "references unread";
  return std::string();
}

// The object under `id` is written, replaced on its stub by a new object of its class, which
// reads the record as a loader would, and written again. Empty when both records are equal,
// else what differs.
template <class Stream>
std::string roundTripWith(const OdDbObjectId& id, OdDbFilerController* controller, bool sizeField) {
  Record first;
  OdRxClass* objectClass = nullptr;
  // Stays null for ordinary objects. It is set when a proxy was written in the form of the object
  // it stands for.
  OdRxClass* filedAs = nullptr;
  {
    // The block closes the source before another object takes over its id. What is needed of it
    // later, its class and the class a proxy stands for, is taken out here.
    const OdDbObjectPtr source = id.openObjectOrThrow(OdDb::kForRead);
    first = writeRecord<Stream>(source.get(), controller, sizeField);
    objectClass = source->getRxClass();
    if (first.ownForm)
      filedAs = oddbProxyStuff(source.get())->originalClass();
  }
  // The object is made from the runtime class, so one function serves every kind of object without
  // knowing its type.
  const OdDbObjectPtr fresh = OdDbObject::cast(objectClass->createInstance().get());
  // A record in the form of the object a proxy stands for is read, as the loader does, by a
  // proxy that knows that class.
  if (filedAs)
    OdDbObjectImpl::getImpl(fresh)->setProxyOriginalClass(filedAs);
  // From here on the id leads to the new object. A caller that opens the id after this function
  // gets the object that was read, and the next round trip of the same id starts from it.
  id.bindObject(fresh.get());
  const std::string read = readRecord<Stream>(fresh.get(), id, first, controller);
  // Read as far as it went; the object is closed and no longer new, as after a load.
  OdDbObjectImpl::getImpl(fresh)->setOpenMode(OdDb::kNotOpen);
  if (!read.empty())
    return read;
  Record second;
  {
    // Opened through the id, as any user of the drawing would open it, and not through the pointer
    // kept from reading.
    const OdDbObjectPtr again = id.openObjectOrThrow(OdDb::kForRead);
    second = writeRecord<Stream>(again.get(), controller, sizeField);
  }
  // Checked before the bytes, because a shifted handle start tells that a part changed its length,
  // which is more telling than the first differing byte.
  if (first.handleStart != second.handleStart)
    return "handle start " + std::to_string(first.handleStart) + " then " +
           std::to_string(second.handleStart);
  // The lengths must be known to be equal before the search below, since std::mismatch takes no
  // end for the second sequence and would run past a shorter one.
  if (first.data.length() != second.data.length())
    return "length " + std::to_string(first.data.length()) + " then " +
           std::to_string(second.data.length());
  const auto differs =
      std::mismatch(first.data.begin(), first.data.end(), second.data.begin()).first;
  if (differs == first.data.end())
    return std::string();
  // The index of the first byte that differs; the message shows both records from around the same
  // place so that they can be laid side by side.
  const OdUInt32 at = OdUInt32(differs - first.data.begin());
  return "byte " + std::to_string(at) + " of " + std::to_string(first.data.length()) + ": " +
         hexOf(first.data, at) + "then " + hexOf(second.data, at);
}

// The stream of the release: AC1015 and AC1018 records carry their handle start, so do AC1021
// ones after their strings; from AC1024 on the object header holds it; before AC1015 there is
// none.
std::string roundTrip(const OdDbObjectId& id, OdDbFilerController* controller) {
  // An error thrown while opening, writing or reading becomes a text like any other difference, so
  // a sweep goes on with the next object.
  try {
    const OdDb::DwgVersion version = controller->dwgVersion();
    // One stream serves everything up to AC1018, but the size field comes only after AC1014: the
    // argument is false for AC1014 and true for AC1015.
    if (version <= OdDb::kAC1018b)
      return roundTripWith<OdDwgFileSplitStream>(id, controller, version > OdDb::kAC1014);
    if (version <= OdDb::kAC1021)
      return roundTripWith<OdDwgR21FileSplitStream>(id, controller, true);
    return roundTripWith<OdDwgR24FileSplitStream>(id, controller, false);
  } catch (const OdError& error) {
    return "OdError " + std::to_string(int(error.code()));
  }
}

// Gives the class name, a space and the handle, as in "AcDbLine 2F". The tests cut the text at the
// first space to get the class, so the name has to stay in front. Erased objects are opened too,
// and an id without an object gives "?" for the class.
std::string nameOf(const OdDbObjectId& id) {
  const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, true);
  const std::string name = object.isNull() ? "?" : object->getRxClass()->name().ansiChars();
  return name + " " + std::string(id.getHandle().toHexString().ansiChars());
}

// The releases of the three split streams, and of AC1014 before them.
const OdDb::DwgVersion kVersions[] = {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018,
                                      OdDb::kAC1021, OdDb::kAC1024, OdDb::kAC1027};

// The entity classes with DWG readers of their own.
// clang-format off
const char* const kClassesWithReaders[] = {
    "AcDbLine", "AcDbCircle", "AcDbArc", "AcDbEllipse", "AcDbPoint", "AcDbRay", "AcDbXline",
    "AcDbSolid", "AcDbTrace", "AcDbFace", "AcDbShape", "AcDbRegion", "AcDbSpline", "AcDbPolyline",
    "AcDb2dPolyline", "AcDb2dVertex", "AcDb3dPolyline", "AcDb3dPolylineVertex", "AcDbPolyFaceMesh",
    "AcDbPolyFaceMeshVertex", "AcDbFaceRecord", "AcDbPolygonMesh", "AcDbPolygonMeshVertex",
    "AcDbSequenceEnd", "AcDbText", "AcDbMText", "AcDbAttribute", "AcDbAttributeDefinition",
    "AcDbBlockReference", "AcDbMInsertBlock", "AcDbBlockBegin", "AcDbBlockEnd", "AcDbOle2Frame",
};
// clang-format on

// ---------------------------------------------------------------------------------------------
// Entities made here

// What every maker gets: the drawing and the records its entities refer to.
struct Drawing {
  // Not owned. The test keeps the smart pointer to the database for as long as these ids are used.
  OdDbDatabase* database;
  OdDbObjectId modelSpace;
  OdDbObjectId paperSpace;
  OdDbObjectId holder; // a block that holds entities
  OdDbObjectId block;  // the block the references refer to
  // Besides being the layer of the decorated entities, this record is the persistent reactor that
  // place adds.
  OdDbObjectId layer;
  OdDbObjectId linetype;
  OdDbObjectId textStyle;
};

// Model space, paper space and a block in turn, so that each entity mode is filed; every fourth
// entity also gets an extension dictionary and a persistent reactor.
OdDbObjectId place(const Drawing& drawing, OdDbEntity* entity, int variant) {
  // Variant 7 goes to paper space, as 7 % 3 is 1, and gets the dictionary and the reactor, as 7 %
  // 4 is 3. Since 3 and 4 share no factor, twelve variants in a row pair every owner with every
  // case of decorate.
  const OdDbObjectId owners[] = {drawing.modelSpace, drawing.paperSpace, drawing.holder};
  const OdDbBlockTableRecordPtr owner =
      OdDbBlockTableRecord::cast(owners[variant % 3].openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbObjectId id = owner->appendEntity(entity);
  // Done after appending, because the extension dictionary is an object of the drawing and the
  // entity has to belong to the drawing first.
  if (variant % 4 == 3) {
    entity->createExtensionDictionary();
    entity->addPersistentReactor(drawing.layer);
  }
  return id;
}

// The common properties take their optional branches in turn: true colour, transparency, a
// linetype by reference, lineweight, invisibility, extended data.
void decorate(OdDbEntity* entity, const Drawing& drawing, int variant) {
  // The layer is set for each variant; the rest depends on variant % 4. Case 0 leaves all other
  // common properties at their defaults, so the shortest form of the common data is filed as well.
  entity->setLayerId(drawing.layer);
  switch (variant % 4) {
  case 0:
    break;
  case 1: {
    OdCmColor color;
    color.setRGB(10, 200, 30);
    entity->setColor(color);
    entity->setTransparency(OdCmPackedTransparency(0x02000064));
    entity->setLinetypeId(drawing.linetype);
    break;
  }
  case 2: {
    entity->setColorIndex(5);
    entity->setLinetypeScale(2.5);
    entity->setLineWeight(OdDb::kLnWt035);
    entity->setVisibility(OdDb::kInvisible);
    // A chain of extended data begins with the name of a registered application under group code
    // 1001. The values that belong to it follow, here a single 16-bit integer.
    OdResBufPtr xdata = OdResBuf::newRb(1001);
    xdata->setString(OdString(u"ACAD"));
    xdata->setNext(OdResBuf::newRbInt16(1070, 7));
    entity->setXData(xdata.get());
    break;
  }
  default:
    // Colour index 0 means by block, which goes with the lineweight by block below. These are the
    // variants that also get an extension dictionary and a reactor in place.
    entity->setColorIndex(0);
    entity->setLineWeight(OdDb::kLnWtByBlock);
    break;
  }
}

// Gives a smart pointer of exactly the class asked for, whatever pointer type its createObject
// returns.
template <class T>
OdSmartPtr<T> make() {
  return OdSmartPtr<T>(T::createObject());
}

using Maker = std::function<OdDbObjectId(const Drawing&, int variant)>;

// Makes a maker for an entity that stands alone. The entity is decorated and filled before it
// enters a drawing. Entities with vertices, faces or attributes need a maker of their own, since
// those parts are appended after placing.
template <class T, class Fill>
Maker plain(Fill fill) {
  // The fill function is captured by copy, because the maker is called long after makers has
  // returned.
  return [fill](const Drawing& drawing, int variant) {
    const OdSmartPtr<T> entity = make<T>();
    decorate(entity.get(), drawing, variant);
    fill(entity.get(), drawing);
    return place(drawing, entity.get(), variant);
  };
}

// Off the axes and not exactly representable, so that conversions between world and object
// coordinates round.
const OdGeVector3d kTilted = OdGeVector3d(0.1234567, -0.4567891, 0.7891234).normal();

// With defaults the text lies at z 0 and keeps rotation, oblique angle, width factor, thickness,
// normal and alignment as the class sets them. Without defaults each of them gets another value,
// so that the fields filed only on demand are present. The string has characters beyond ASCII in
// both cases.
void fillText(OdDbText* text, const Drawing& drawing, bool defaults) {
  text->setTextString(OdString(u"Grüße 文字"));
  text->setPosition(defaults ? OdGePoint3d(1, 2, 0) : OdGePoint3d(1.1, 2.3, 3.7));
  text->setHeight(2.5);
  text->setTextStyle(drawing.textStyle);
  if (defaults)
    return;
  text->setAlignmentPoint(OdGePoint3d(4.3, 2.9, 3.1));
  text->setHorizontalMode(OdDb::kTextCenter);
  text->setVerticalMode(OdDb::kTextVertMid);
  text->setRotation(0.5);
  text->setOblique(0.2);
  text->setWidthFactor(0.75);
  text->setThickness(1.5);
  text->setNormal(kTilted);
}

// Only builds the list; no entity exists until a test calls a maker. Each row is used for two
// variants in turn, so row n gets the variants 2n and 2n + 1: the circle, row 2, gets 4 and 5. A
// row put in the middle shifts the variants, and so the owners and decorations, of all rows behind
// it.
std::vector<std::pair<const char*, Maker>> makers() {
  std::vector<std::pair<const char*, Maker>> rows;
  rows.emplace_back("line", plain<OdDbLine>([](OdDbLine* line, const Drawing&) {
                      line->setStartPoint(OdGePoint3d(1, 2, 3));
                      line->setEndPoint(OdGePoint3d(4, 5.5, 0));
                      line->setThickness(0.5);
                      line->setNormal(kTilted);
                    }));
  // Both ends lie at z 0, and thickness and normal keep their defaults. This is the short case
  // beside the full one above.
  rows.emplace_back("flat line", plain<OdDbLine>([](OdDbLine* line, const Drawing&) {
                      line->setStartPoint(OdGePoint3d(1, 2, 0));
                      line->setEndPoint(OdGePoint3d(4, 2, 0));
                    }));
  rows.emplace_back("circle", plain<OdDbCircle>([](OdDbCircle* circle, const Drawing&) {
                      circle->setCenter(OdGePoint3d(7.1, 8.3, 0.7));
                      circle->setRadius(2.2345);
                      // A negative thickness is a valid value, an extrusion against the normal,
                      // and has to keep its sign.
                      circle->setThickness(-1);
                      circle->setNormal(kTilted);
                    }));
  rows.emplace_back("arc", plain<OdDbArc>([](OdDbArc* arc, const Drawing&) {
                      arc->setCenter(OdGePoint3d(-1.3, 0.1, 2.7));
                      arc->setRadius(3);
                      arc->setStartAngle(0.25);
                      arc->setEndAngle(2);
                      arc->setNormal(kTilted);
                    }));
  rows.emplace_back("ellipse", plain<OdDbEllipse>([](OdDbEllipse* ellipse, const Drawing&) {
                      // The major axis is made with perpVector from the normal, so the two are at
                      // right angles as an ellipse needs. A length of 4.25 and a ratio of 0.5 give
                      // a minor radius of 2.125.
                      ellipse->set(OdGePoint3d(1, 2, 3), kTilted, kTilted.perpVector() * 4.25, 0.5,
                                   0.3, 2.5);
                    }));
  rows.emplace_back("point", plain<OdDbPoint>([](OdDbPoint* point, const Drawing&) {
                      point->setPosition(OdGePoint3d(3.3, 4.1, 5.9));
                      point->setThickness(2);
                      point->setNormal(kTilted);
                      point->setEcsRotation(0.7);
                    }));
  rows.emplace_back("flat point", plain<OdDbPoint>([](OdDbPoint* point, const Drawing&) {
                      point->setPosition(OdGePoint3d(3, 4, 0));
                    }));
  rows.emplace_back("ray", plain<OdDbRay>([](OdDbRay* ray, const Drawing&) {
                      ray->setBasePoint(OdGePoint3d(1.1, 2.2, 3.3));
                      // The direction has unit length as the setter expects: 0.36 + 0.64 is 1.
                      ray->setUnitDir(OdGeVector3d(0.6, 0, 0.8));
                    }));
  rows.emplace_back("xline", plain<OdDbXline>([](OdDbXline* xline, const Drawing&) {
                      xline->setBasePoint(OdGePoint3d(-1, 2, 0));
                      xline->setUnitDir(OdGeVector3d(0, 1, 0));
                    }));
  // Shared by solids and traces, whose setters have the same names. The four corners have the same
  // z, 0.3, because such an entity is flat and has one elevation.
  const auto corners = [](auto* planar, bool tilted) {
    planar->setPointAt(0, OdGePoint3d(0.1, 0.7, 0.3));
    planar->setPointAt(1, OdGePoint3d(2.3, 0.1, 0.3));
    planar->setPointAt(2, OdGePoint3d(0.7, 3.3, 0.3));
    planar->setPointAt(3, OdGePoint3d(2.5, 3.5, 0.3));
    if (tilted) {
      planar->setThickness(1.25);
      planar->setNormal(kTilted);
    }
  };
  rows.emplace_back("solid", plain<OdDbSolid>([corners](OdDbSolid* solid, const Drawing&) {
                      corners(solid, false);
                    }));
  rows.emplace_back("tilted solid", plain<OdDbSolid>([corners](OdDbSolid* solid, const Drawing&) {
                      corners(solid, true);
                    }));
  rows.emplace_back("trace", plain<OdDbTrace>([corners](OdDbTrace* trace, const Drawing&) {
                      corners(trace, true);
                    }));
  // The last two corners are the same point, so the face is a triangle, and it does not lie in the
  // plane z 0. Two hidden edges make the edge flags differ from zero.
  rows.emplace_back("3D face", plain<OdDbFace>([](OdDbFace* face, const Drawing&) {
                      face->setVertexAt(0, OdGePoint3d(0, 0, 1));
                      face->setVertexAt(1, OdGePoint3d(2, 0, 1));
                      face->setVertexAt(2, OdGePoint3d(2, 3, 4));
                      face->setVertexAt(3, OdGePoint3d(2, 3, 4));
                      face->makeEdgeInvisibleAt(1);
                      face->makeEdgeInvisibleAt(3);
                    }));
  // The opposite case: four distinct corners at z 0 and no hidden edge, so both the elevations and
  // the flags have their default values.
  rows.emplace_back("flat 3D face", plain<OdDbFace>([](OdDbFace* face, const Drawing&) {
                      face->setVertexAt(0, OdGePoint3d(0, 0, 0));
                      face->setVertexAt(1, OdGePoint3d(2, 0, 0));
                      face->setVertexAt(2, OdGePoint3d(2, 3, 0));
                      face->setVertexAt(3, OdGePoint3d(0, 3, 0));
                    }));
  rows.emplace_back("shape", plain<OdDbShape>([](OdDbShape* shape, const Drawing& drawing) {
                      shape->setPosition(OdGePoint3d(1.7, 2.9, 3.1));
                      shape->setSize(2);
                      shape->setRotation(0.3);
                      shape->setWidthFactor(0.8);
                      shape->setOblique(0.1);
                      shape->setThickness(0.5);
                      shape->setNormal(kTilted);
                      shape->setShapeNumber(130);
                      shape->setStyleId(drawing.textStyle);
                    }));
  // Nothing is filled in, so the region has no body. Writing and reading have to cope with empty
  // geometry.
  rows.emplace_back("region", plain<OdDbRegion>([](OdDbRegion*, const Drawing&) {}));
  rows.emplace_back("OLE frame", plain<OdDbOle2Frame>([](OdDbOle2Frame* frame, const Drawing&) {
                      OdRectangle3d corners;
                      corners.lowLeft = OdGePoint3d(1.1, 1.3, 0);
                      corners.lowRight = OdGePoint3d(5.7, 1.3, 0);
                      corners.upLeft = OdGePoint3d(1.1, 3.9, 0);
                      corners.upRight = OdGePoint3d(5.7, 3.9, 0);
                      frame->setCornerPoints(corners);
                      // Seven bytes that all differ stand for the embedded item, so a lost or
                      // moved byte would show in the record.
                      OdUInt8 bytes[] = {1, 8, 15, 22, 29, 36, 43};
                      const OdFlatMemStreamPtr stream =
                          OdFlatMemStream::createNew(bytes, sizeof(bytes));
                      // The item handler reads its data from a stream, as it would from a file, so
                      // the bytes are offered through a stream in memory.
                      frame->getItemHandler()->readData(sizeof(bytes), *stream);
                    }));
  rows.emplace_back(
      "spline by fit points", plain<OdDbSpline>([](OdDbSpline* spline, const Drawing&) {
        // A spline given by fit points with a tolerance and both end tangents. The later row
        // without tangents covers the case in which the tolerance is 0 and both tangents are zero
        // vectors.
        OdGePoint3dArray fit;
        fit.append(OdGePoint3d(0, 0, 0));
        fit.append(OdGePoint3d(2, 1, 0));
        fit.append(OdGePoint3d(4, -1, 1));
        fit.append(OdGePoint3d(6, 0, 0));
        spline->setFitData(fit, 3, 0.01, OdGeVector3d(1, 1, 0), OdGeVector3d(1, -1, 0));
      }));
  rows.emplace_back("rational spline", plain<OdDbSpline>([](OdDbSpline* spline, const Drawing&) {
                      OdGePoint3dArray control;
                      control.append(OdGePoint3d(0, 0, 0));
                      control.append(OdGePoint3d(1, 2, 0));
                      control.append(OdGePoint3d(3, 2, 0));
                      control.append(OdGePoint3d(4, 0, 0));
                      // A spline needs as many knots as control points plus degree plus 1, here 4
                      // + 3 + 1 = 8. There is one weight for each control point, and they are not
                      // all equal, so the spline is truly rational.
                      OdGeDoubleArray knots;
                      for (const double knot : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
                        knots.append(knot);
                      OdGeDoubleArray weights;
                      for (const double weight : {1.0, 0.5, 0.75, 1.0})
                        weights.append(weight);
                      spline->setNurbsData(3, true, false, false, control, knots, weights, 1e-9,
                                           1e-9);
                    }));
  rows.emplace_back("closed spline", plain<OdDbSpline>([](OdDbSpline* spline, const Drawing&) {
                      OdGePoint3dArray control;
                      // Six points on a grid that rises with k: k = 4 gives 1.1, 1.7, 1.2, since 4
                      // % 3 and 4 / 3 are both 1.
                      for (int k = 0; k < 6; ++k)
                        control.append(OdGePoint3d(k % 3 + 0.1, k / 3 + 0.7, 0.3 * k));
                      // Degree 2 with six control points takes 6 + 2 + 1 = 9 knots. The inner
                      // knots are unevenly spaced, and the empty weight array makes the spline
                      // non-rational.
                      OdGeDoubleArray knots;
                      for (const double knot : {0.0, 0.0, 0.0, 0.3, 0.5, 0.7, 1.0, 1.0, 1.0})
                        knots.append(knot);
                      spline->setNurbsData(2, false, true, false, control, knots, OdGeDoubleArray(),
                                           1e-9, 1e-9);
                    }));
  rows.emplace_back("spline by fit points without tangents",
                    plain<OdDbSpline>([](OdDbSpline* spline, const Drawing&) {
                      OdGePoint3dArray fit;
                      for (int k = 0; k < 5; ++k)
                        fit.append(OdGePoint3d(k * 1.1, (k % 2) * 0.7, 0));
                      spline->setFitData(fit, 3, 0.0, OdGeVector3d(), OdGeVector3d());
                    }));
  rows.emplace_back("lightweight polyline",
                    plain<OdDbPolyline>([](OdDbPolyline* polyline, const Drawing&) {
                      // Only some vertices have a bulge, widths or an identifier. A single vertex
                      // with such a value is enough for the polyline to have something to file for
                      // that property.
                      polyline->addVertexAt(0, OdGePoint2d(0.1, 0.3), 0.5, 0.1, 0.2, 7);
                      polyline->addVertexAt(1, OdGePoint2d(3.3, 1.7));
                      polyline->addVertexAt(2, OdGePoint2d(4.1, 4.9), -0.25);
                      polyline->setElevation(1.5);
                      polyline->setThickness(0.25);
                      polyline->setNormal(kTilted);
                      polyline->setPlinegen(true);
                      polyline->setClosed(true);
                    }));
  rows.emplace_back("lightweight polyline of constant width",
                    plain<OdDbPolyline>([](OdDbPolyline* polyline, const Drawing&) {
                      polyline->addVertexAt(0, OdGePoint2d(0, 0));
                      polyline->addVertexAt(1, OdGePoint2d(3, 1));
                      // One width for the whole polyline instead of widths at its vertices; the
                      // vertices have no bulges either.
                      polyline->setConstantWidth(0.4);
                    }));
  rows.emplace_back("2D polyline", [](const Drawing& drawing, int variant) {
    const OdDb2dPolylinePtr polyline = make<OdDb2dPolyline>();
    decorate(polyline.get(), drawing, variant);
    polyline->setPolyType(OdDb::k2dFitCurvePoly);
    polyline->setDefaultStartWidth(0.1);
    polyline->setDefaultEndWidth(0.3);
    polyline->setElevation(2);
    polyline->setThickness(0.5);
    polyline->setNormal(kTilted);
    polyline->setLinetypeGenerationOn();
    polyline->makeClosed();
    // The polyline enters the drawing before its vertices are appended, so that they become
    // objects of the same drawing. The pointer still holds it open after placing. The other makers
    // with parts keep the same order.
    const OdDbObjectId id = place(drawing, polyline.get(), variant);
    for (int k = 0; k < 3; ++k) {
      const OdDb2dVertexPtr vertex = make<OdDb2dVertex>();
      // Adding k gives neighbouring vertices different common properties: for variant 5 the three
      // vertices take the cases 1, 2 and 3 of decorate.
      decorate(vertex.get(), drawing, variant + k);
      vertex->setPosition(OdGePoint3d(k + 0.1, k * k + 0.3, 2));
      // Only the middle vertex gets widths, bulge, tangent and identifier, so vertices with
      // default values and one with all of them are filed side by side.
      if (k == 1) {
        vertex->setStartWidth(0.2);
        vertex->setEndWidth(0.4);
        vertex->setBulge(0.5);
        vertex->setTangent(1.25);
        vertex->setVertexIdentifier(9);
      }
      polyline->appendVertex(vertex.get());
    }
    return id;
  });
  rows.emplace_back("3D polyline", [](const Drawing& drawing, int variant) {
    const OdDb3dPolylinePtr polyline = make<OdDb3dPolyline>();
    decorate(polyline.get(), drawing, variant);
    polyline->makeClosed();
    const OdDbObjectId id = place(drawing, polyline.get(), variant);
    for (int k = 0; k < 3; ++k) {
      const OdDb3dPolylineVertexPtr vertex = make<OdDb3dPolylineVertex>();
      vertex->setPosition(OdGePoint3d(k, -k, k * 0.5));
      // One vertex has another type than its neighbours, so the type has to be filed for each
      // vertex and not taken from the polyline.
      if (k == 1)
        vertex->setVertexType(1);
      polyline->appendVertex(vertex.get());
    }
    return id;
  });
  rows.emplace_back("polyface mesh", [](const Drawing& drawing, int variant) {
    const OdDbPolyFaceMeshPtr mesh = make<OdDbPolyFaceMesh>();
    decorate(mesh.get(), drawing, variant);
    const OdDbObjectId id = place(drawing, mesh.get(), variant);
    // The vertices come first, as the face record below refers to them by number. They form a grid
    // of two by two points.
    for (int k = 0; k < 4; ++k) {
      const OdDbPolyFaceMeshVertexPtr vertex = make<OdDbPolyFaceMeshVertex>();
      vertex->setPosition(OdGePoint3d(k % 2, k / 2, k * 0.25));
      mesh->appendVertex(vertex.get());
    }
    const OdDbFaceRecordPtr face = make<OdDbFaceRecord>();
    decorate(face.get(), drawing, variant + 1);
    // A face names its vertices by their position in the mesh counted from 1, so corners 0 to 3
    // get the numbers 1 to 4.
    for (OdUInt16 corner = 0; corner < 4; ++corner)
      face->setVertexAt(corner, OdInt16(corner + 1));
    face->makeEdgeInvisibleAt(2);
    mesh->appendFaceRecord(face.get());
    return id;
  });
  rows.emplace_back("polygon mesh", [](const Drawing& drawing, int variant) {
    const OdDbPolygonMeshPtr mesh = make<OdDbPolygonMesh>();
    decorate(mesh.get(), drawing, variant);
    // The sizes have to fit the number of vertices appended below: 2 times 3 is 6. Vertices go row
    // by row, so k = 5 is the last one of the second row, at 1, 2, 0.5.
    mesh->setMSize(2);
    mesh->setNSize(3);
    const OdDbObjectId id = place(drawing, mesh.get(), variant);
    for (int k = 0; k < 6; ++k) {
      const OdDbPolygonMeshVertexPtr vertex = make<OdDbPolygonMeshVertex>();
      vertex->setPosition(OdGePoint3d(k / 3, k % 3, k * 0.1));
      OdDbObjectId vertexId;
      // The last vertex is appended with another type than the rest, so a type lost in filing
      // shows.
      mesh->appendVertex(vertexId, vertex.get(), k == 5 ? 2 : 0);
    }
    return id;
  });
  rows.emplace_back("text", plain<OdDbText>([](OdDbText* text, const Drawing& drawing) {
                      fillText(text, drawing, false);
                    }));
  rows.emplace_back("plain text", plain<OdDbText>([](OdDbText* text, const Drawing& drawing) {
                      fillText(text, drawing, true);
                    }));
  rows.emplace_back("MText", plain<OdDbMText>([](OdDbMText* mtext, const Drawing& drawing) {
                      // The contents hold a font change in braces, a paragraph break and
                      // characters beyond ASCII; the codes have to come back as they are and not
                      // as formatted text.
                      mtext->setContents(OdString(u"{\\fArial|b1;Zeile}\\PLine two 文字"));
                      mtext->setLocation(OdGePoint3d(1.3, 2.1, 3.9));
                      mtext->setNormal(kTilted);
                      // The direction of the text has to lie in its plane, so it is derived from
                      // the normal.
                      mtext->setDirection(kTilted.perpVector());
                      mtext->setWidth(12);
                      mtext->setDefinedHeight(5);
                      mtext->setTextHeight(1.5);
                      mtext->setAttachment(OdDbMText::kMiddleCenter);
                      mtext->setDrawingDirection(3);
                      mtext->setLineSpacingStyle(2);
                      mtext->setLineSpacingFactor(1.5);
                      mtext->setTextStyle(drawing.textStyle);
                      // The fill is switched on together with a colour, a scale factor and a
                      // transparency of its own. The row with columns asks for the background
                      // colour of the drawing instead.
                      mtext->setBackgroundFill(true);
                      OdCmColor fill;
                      fill.setRGB(1, 2, 3);
                      mtext->setBackgroundFillColor(fill);
                      mtext->setBackgroundScaleFactor(1.75);
                      mtext->setBackgroundTransparency(0x020000FF);
                    }));
  rows.emplace_back("MText with columns",
                    plain<OdDbMText>([](OdDbMText* mtext, const Drawing& drawing) {
                      mtext->setContents(OdString(u"One\\Ptwo\\Pthree"));
                      mtext->setTextStyle(drawing.textStyle);
                      mtext->setTextHeight(2);
                      mtext->setStaticColumns(4, 0.5, 2);
                      mtext->setUseBackgroundColor(true);
                    }));
  rows.emplace_back("attribute definition", [](const Drawing& drawing, int variant) {
    const OdDbAttributeDefinitionPtr definition = make<OdDbAttributeDefinition>();
    decorate(definition.get(), drawing, variant);
    // The two passes of a row have consecutive variants, so one is even and takes the plain text
    // while the other takes the full one. Both forms of the definition are thus covered by one
    // row.
    fillText(definition.get(), drawing, variant % 2 == 0);
    definition->setTag(OdString(u"TAG"));
    definition->setPrompt(OdString(u"Wert?"));
    definition->setFieldLength(12);
    definition->setInvisible(true);
    definition->setPreset(true);
    definition->setPositionLocked(true);
    return place(drawing, definition.get(), variant);
  });
  rows.emplace_back("multi-line attribute definition", [](const Drawing& drawing, int variant) {
    const OdDbAttributeDefinitionPtr definition = make<OdDbAttributeDefinition>();
    decorate(definition.get(), drawing, variant);
    fillText(definition.get(), drawing, true);
    definition->setTag(OdString(u"NOTE"));
    definition->setConstant(true);
    const OdDbMTextPtr mtext = make<OdDbMText>();
    mtext->setContents(OdString(u"first\\Psecond"));
    mtext->setTextHeight(2.5);
    mtext->setWidth(8);
    // The multi-line text belongs to the definition and never enters a block itself. It needs only
    // contents, height and width here.
    definition->setMText(mtext.get());
    return place(drawing, definition.get(), variant);
  });
  rows.emplace_back("block reference with attributes", [](const Drawing& drawing, int variant) {
    const OdDbBlockReferencePtr reference = make<OdDbBlockReference>();
    decorate(reference.get(), drawing, variant);
    reference->setBlockTableRecord(drawing.block);
    reference->setPosition(OdGePoint3d(10.123456789, 20.987654321, 30.5555555));
    // Three different factors, one of them negative for a mirrored block, so no shorter form of
    // the scale applies.
    reference->setScaleFactors(OdGeScale3d(2, -3, 0.5));
    reference->setRotation(1.25);
    reference->setNormal(kTilted);
    const OdDbObjectId id = place(drawing, reference.get(), variant);
    // The first attribute has plain text and a field length of 0. The second has the full text,
    // the flags, a field length of 3 and a multi-line text. Each gets another decoration than the
    // reference that owns it.
    for (int k = 0; k < 2; ++k) {
      const OdDbAttributePtr attribute = make<OdDbAttribute>();
      decorate(attribute.get(), drawing, variant + k + 1);
      fillText(attribute.get(), drawing, k == 0);
      attribute->setTag(OdString(k == 0 ? u"A" : u"B"));
      attribute->setVerify(k == 1);
      attribute->setFieldLength(OdUInt16(3 * k));
      attribute->setPositionLocked(k == 1);
      if (k == 1) {
        const OdDbMTextPtr mtext = make<OdDbMText>();
        mtext->setContents(OdString(u"Mehrzeilig\\Pzwei"));
        mtext->setTextHeight(2.5);
        attribute->setMText(mtext.get());
      }
      reference->appendAttribute(attribute.get());
    }
    return id;
  });
  rows.emplace_back("uniform block reference", [](const Drawing& drawing, int variant) {
    const OdDbBlockReferencePtr reference = make<OdDbBlockReference>();
    decorate(reference.get(), drawing, variant);
    reference->setBlockTableRecord(drawing.block);
    reference->setPosition(OdGePoint3d(1, 2, 0));
    // Equal factors on all axes other than 1, a case between the free scale above and the unit
    // scale below.
    reference->setScaleFactors(OdGeScale3d(1.5, 1.5, 1.5));
    return place(drawing, reference.get(), variant);
  });
  rows.emplace_back("block reference of unit scale", [](const Drawing& drawing, int variant) {
    const OdDbBlockReferencePtr reference = make<OdDbBlockReference>();
    decorate(reference.get(), drawing, variant);
    // Position, scale, rotation and normal are left as the class sets them, so little more than
    // the reference to the block remains to be filed.
    reference->setBlockTableRecord(drawing.block);
    return place(drawing, reference.get(), variant);
  });
  rows.emplace_back("array insert", [](const Drawing& drawing, int variant) {
    const OdDbMInsertBlockPtr insert = make<OdDbMInsertBlock>();
    decorate(insert.get(), drawing, variant);
    insert->setBlockTableRecord(drawing.block);
    insert->setPosition(OdGePoint3d(5.1, 5.3, 0.7));
    insert->setNormal(kTilted);
    insert->setScaleFactors(OdGeScale3d(1, 2, 1));
    // Rows, columns and spacings follow the fields of an ordinary reference. The four values
    // differ, and one spacing is negative, so exchanged fields or a lost sign would show.
    insert->setRows(3);
    insert->setColumns(4);
    insert->setRowSpacing(2.5);
    insert->setColumnSpacing(-1.5);
    return place(drawing, insert.get(), variant);
  });
  return rows;
}

// A drawing of every release's defaults with a layer, a linetype and a block holding an attribute
// definition, through whose records the makers' entities refer.
Drawing prepare(OdDbDatabase* database) {
  // The values are given by position, in the order of the fields of Drawing; a field added in the
  // middle has to be added here too. The empty ids are filled in below, while the text style is
  // there from the start, as fillText needs it.
  Drawing drawing{database,
                  database->getModelSpaceId(),
                  database->getPaperSpaceId(),
                  OdDbObjectId(),
                  OdDbObjectId(),
                  OdDbObjectId(),
                  OdDbObjectId(),
                  database->getTextStyleStandardId()};
  {
    // The inner block closes the table again as soon as its record is added.
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(u"Ebene"));
    drawing.layer = layers->add(layer.get());
  }
  {
    const OdDbSymbolTablePtr linetypes =
        OdDbSymbolTable::cast(database->getLinetypeTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(OdString(u"Strich"));
    drawing.linetype = linetypes->add(linetype.get());
  }
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
  {
    const OdDbBlockTableRecordPtr holder = OdDbBlockTableRecord::createObject();
    holder->setName(OdString(u"Ablage"));
    drawing.holder = blocks->add(holder.get());
  }
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString(u"Teil"));
  block->setOrigin(OdGePoint3d(1, 1, 0));
  // The block is added to its table before the definition is appended, so that the definition
  // becomes an object of the drawing.
  drawing.block = blocks->add(block.get());
  const OdDbAttributeDefinitionPtr definition = make<OdDbAttributeDefinition>();
  fillText(definition.get(), drawing, true);
  // The same tag as the first attribute that the maker of references with attributes appends.
  definition->setTag(OdString(u"A"));
  block->appendEntity(definition.get());
  return drawing;
}

TEST(DwgEntityRecords, EntitiesWriteTheSameBitsAgain) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const Drawing drawing = prepare(database.get());
  // Begins with everything the drawing holds before any maker runs, so that those objects are not
  // taken for new ones.
  std::set<OdDbStub*> known;
  for (const OdDbObjectId& id : allIds(database.get()))
    known.insert(id.stub());
  const AttachedController controller(database.get());
  int variant = 0;
  std::set<std::string> classes;
  for (const auto& [row, maker] : makers()) {
    // The variant goes on counting from row to row, while the pass starts again at 0 for each row.
    for (int pass = 0; pass < 2; ++pass, ++variant) {
      SCOPED_TRACE(std::string(row) + ", variant " + std::to_string(variant));
      // A maker that throws gives its error code instead of ending the test without a message.
      // There is nothing to write after a failure, hence the assertion.
      ASSERT_EQ(errorCodeOf([&] { maker(drawing, variant); }), eOk);
      // The new entity and what it owns: vertices, face records, attributes, SEQEND.
      std::vector<OdDbObjectId> made;
      for (const OdDbObjectId& id : allIds(database.get())) {
        // The insertion comes first and succeeds once for each object, so a later pass does not
        // pick it again. Objects that are not entities, such as an extension dictionary, are noted
        // as known here but left out of the list.
        if (known.insert(id.stub()).second && !OdDbEntity::cast(id.openObjectOrNull()).isNull())
          made.push_back(id);
      }
      ASSERT_FALSE(made.empty());
      for (const OdDbObjectId& id : made) {
        classes.insert(nameOf(id).substr(0, nameOf(id).find(' ')));
        // Each round trip leaves the object it read under the id. The first release of the list
        // writes the values as they were made, and each later one writes what the release before
        // it read back.
        for (const OdDb::DwgVersion version : kVersions) {
          controller->setDwgVersion(version, 0);
          EXPECT_EQ(roundTrip(id, controller.get()), "")
              << nameOf(id) << " in version " << int(version);
        }
      }
    }
  }
  // The block's begin and end and the attribute definition in it.
  std::vector<OdDbObjectId> inBlock;
  {
    // The block is open only while the ids are collected, because the round trips below replace
    // the objects behind them.
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(drawing.block.openObjectOrThrow());
    inBlock = {block->openBlockBegin()->objectId(), block->openBlockEnd()->objectId()};
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      inBlock.push_back(it->objectId());
  }
  for (const OdDbObjectId& id : inBlock) {
    classes.insert(nameOf(id).substr(0, nameOf(id).find(' ')));
    for (const OdDb::DwgVersion version : kVersions) {
      controller->setDwgVersion(version, 0);
      EXPECT_EQ(roundTrip(id, controller.get()), "")
          << nameOf(id) << " in version " << int(version);
    }
  }
  // Every class with a DWG reader of its own had a record.
  for (const char* name : kClassesWithReaders)
    EXPECT_EQ(classes.count(name), 1u) << name;
}

// What a class answers whose own fields are not read from files yet: objects of it in a drawing
// are made after a load (a layout repair, a default style) or by a new drawing; a file's own
// are proxies.
const std::string kMakesProxy = "read answers " + std::to_string(int(eMakeMeProxy));

// ---------------------------------------------------------------------------------------------
// Other objects made here

// A record of its own kind added to the table.
template <class T>
OdSmartPtr<T> addRecord(const OdDbObjectId& tableId, const OdChar* name) {
  // The record comes back still open, so the caller can fill it after it has entered its table.
  const OdSmartPtr<T> record = make<T>();
  record->setName(OdString(name));
  OdDbSymbolTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite))->add(record.get());
  return record;
}

// Objects that take the optional branches of their filing, beside those every new drawing has.
void makeObjects(const Drawing& drawing) {
  OdDbDatabase* database = drawing.database;
  {
    // The layer was made bare by prepare. It is opened again here to get flags, a lineweight, a
    // transparency and a colour that has names besides its RGB value.
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(drawing.layer.openObjectOrThrow(OdDb::kForWrite));
    OdCmColor color;
    color.setRGB(200, 10, 30);
    color.setNames(OdString(u"Rot"), OdString(u"Buch"));
    layer->setColor(color);
    layer->setIsFrozen(true);
    layer->setIsLocked(true);
    layer->setIsPlottable(false);
    layer->setLinetypeObjectId(drawing.linetype);
    layer->setLineWeight(OdDb::kLnWt050);
    layer->setTransparency(OdCmPackedTransparency(0x0200007F));
  }
  {
    const OdDbLinetypeTableRecordPtr linetype =
        OdDbLinetypeTableRecord::cast(drawing.linetype.openObjectOrThrow(OdDb::kForWrite));
    linetype->setComments(OdString(u"Strich — Punkt 文字"));
    // The number of dashes is set first, since the calls below address the dashes 0 to 2.
    linetype->setNumDashes(3);
    linetype->setDashLengthAt(0, 1.25);
    linetype->setDashLengthAt(1, -0.5);
    linetype->setShapeStyleAt(1, drawing.textStyle);
    // Dash 1 carries a text and dash 2 a shape number, the two kinds of complex dash. Dash 0 stays
    // a plain stroke, so all three kinds are filed in one record.
    linetype->setTextAt(1, OdString(u"GAS"));
    linetype->setShapeScaleAt(1, 0.75);
    linetype->setShapeRotationAt(1, 0.3);
    linetype->setShapeOffsetAt(1, OdGeVector2d(0.1, -0.2));
    linetype->setShapeIsUcsOrientedAt(1, true);
    linetype->setDashLengthAt(2, -0.25);
    linetype->setShapeStyleAt(2, drawing.textStyle);
    linetype->setShapeNumberAt(2, 132);
    // The sum of the dash lengths without their signs: 1.25 + 0.5 + 0.25.
    linetype->setPatternLength(2.0);
  }
  {
    const OdDbTextStyleTableRecordPtr style =
        addRecord<OdDbTextStyleTableRecord>(database->getTextStyleTableId(), u"Senkrecht");
    style->setFileName(OdString(u"txt.shx"));
    style->setBigFontFileName(OdString(u"gbcbig.shx"));
    style->setIsVertical(true);
    style->setIsBackwards(true);
    style->setTextSize(2.5);
    style->setXScale(0.8);
    style->setObliquingAngle(0.25);
    style->setLastHeightUsed(3.5);
  }
  {
    const OdDbUCSTableRecordPtr ucs =
        addRecord<OdDbUCSTableRecord>(database->getUCSTableId(), u"Schräg");
    ucs->setOrigin(OdGePoint3d(1.5, -2.25, 3.125));
    // The Y axis is made perpendicular to X and brought to unit length, so the two form proper
    // axes.
    ucs->setXAxis(kTilted);
    ucs->setYAxis(kTilted.perpVector().normal());
    ucs->setOrthographicOrigin(2, OdGePoint3d(4, 5, 6));
  }
  {
    const OdDbViewTableRecordPtr view =
        addRecord<OdDbViewTableRecord>(database->getViewTableId(), u"Blick");
    view->setCenterPoint(OdGePoint2d(3.5, 4.25));
    view->setHeight(12.5);
    view->setWidth(20.25);
    view->setTarget(OdGePoint3d(1, 2, 3));
    view->setViewDirection(kTilted);
    view->setViewTwist(0.125);
    view->setLensLength(35);
    view->setFrontClipDistance(2);
    view->setBackClipDistance(-3);
    view->setPerspectiveEnabled(true);
    view->setFrontClipEnabled(true);
    view->setFrontClipAtEye(false);
    view->setRenderMode(2);
    view->setElevation(1.5);
    // The axes of the view's own coordinate system are turned by a right angle: X points along
    // world Y and Y along negative world X.
    view->setUcs(OdGePoint3d(1, 1, 1), OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis);
    view->setIsPaperspaceView(false);
    view->setIsCameraPlottable(true);
  }
  {
    // The name *Active is that of the tiled viewports on the screen, and several records may share
    // it. The corners are fractions of the screen, here the lower right quarter.
    const OdDbViewportTableRecordPtr viewport =
        addRecord<OdDbViewportTableRecord>(database->getViewportTableId(), u"*Active");
    viewport->setLowerLeftCorner(OdGePoint2d(0.5, 0));
    viewport->setUpperRightCorner(OdGePoint2d(1, 0.5));
    viewport->setCircleSides(500);
    viewport->setGridEnabled(true);
    viewport->setGridIncrements(OdGeVector2d(0.5, 0.25));
    viewport->setSnapEnabled(true);
    viewport->setIsometricSnapEnabled(true);
    viewport->setSnapPair(2);
    viewport->setSnapAngle(0.5);
    viewport->setSnapBase(OdGePoint2d(0.1, 0.2));
    viewport->setUcsPerViewport(false);
    viewport->setGridMajor(7);
    viewport->setUcs(OdGePoint3d(2, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  }
  addRecord<OdDbRegAppTableRecord>(database->getRegAppTableId(), u"ANWENDUNG");
  // An erased record at the end of its table.
  addRecord<OdDbRegAppTableRecord>(database->getRegAppTableId(), u"WEG")->erase(true);

  const OdDbDictionaryPtr named = OdDbDictionary::cast(
      database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
  // A hard-owning dictionary with a removed entry, an erased one and an anonymous one.
  const OdDbDictionaryPtr owner = OdDbDictionary::createObject();
  // The dictionary enters the drawing before it gets entries of its own, so that the objects set
  // into it join the same drawing.
  named->setEntry(OdString(u"EIGENE"), owner.get());
  owner->setHardOwnership(true);
  const OdDbXrecordPtr record = OdDbXrecord::createObject();
  owner->setEntry(OdString(u"Daten"), record.get());
  // The smart pointer keeps the head of the chain and with it all buffers behind it. The raw
  // pointer follows the tail, so each value is appended without walking the chain.
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1, OdString(u"Text 文字"));
  OdResBuf* last = chain.get();
  const auto append = [&last](const OdResBufPtr& next) {
    last->setNext(next.get());
    last = next.get();
  };
  // One value for each kind of data an xrecord can hold, with the group code that decides the
  // kind. The value under 160 needs more than 32 bits, so a cut to a 32-bit number would show.
  append(OdResBuf::newRbInt16(70, -3));
  append(OdResBuf::newRbInt32(90, 123456789));
  append(OdResBuf::newRbInt64(160, 0x123456789ALL));
  append(OdResBuf::newRbInt8(280, 7));
  append(OdResBuf::newRbBool(290, true));
  append(OdResBuf::newRbDouble(40, 2.718281828));
  append(OdResBuf::newRbPoint(10, OdGePoint3d(1.25, -2.5, 3.75)));
  // The codes 340 and 360 stand for a hard pointer and a hard owner, two kinds of reference that
  // have to stay apart in the record.
  append(OdResBuf::newRbObjectId(340, drawing.layer));
  append(OdResBuf::newRbObjectId(360, drawing.linetype));
  {
    OdResBufPtr binary = OdResBuf::newRb(310);
    OdBinaryData bytes;
    // Forty bytes in steps of 7 that wrap at 256: b = 36 gives 252 and b = 37 gives 3.
    for (OdUInt8 b = 0; b < 40; ++b)
      bytes.append(OdUInt8(b * 7));
    binary->setBinaryChunk(bytes);
    append(binary);
  }
  record->setFromResBufChain(chain.get(), database);
  record->setMergeStyle(2);
  // Set and removed again, so the dictionary has had an entry that must not be filed.
  owner->setEntry(OdString(u"Weg"), OdDbXrecord::createObject().get());
  owner->removeEntryByName(OdString(u"Weg"));
  // Unlike the removed entry, this one is still set when its object is erased through the id.
  const OdDbObjectId erased =
      owner->setEntry(OdString(u"Gelöscht"), OdDbXrecord::createObject().get());
  erased.openObjectOrThrow(OdDb::kForWrite)->erase(true);
  owner->setEntry(OdString(u"*U"), OdDbXrecord::createObject().get());

  const OdDbDictionaryWithDefaultPtr withDefault = OdDbDictionaryWithDefault::createObject();
  named->setEntry(OdString(u"MIT_VORGABE"), withDefault.get());
  // The default is an entry of the other dictionary, so this one refers to an object that it does
  // not own.
  withDefault->setDefaultId(
      owner->setEntry(OdString(u"Vorgabe"), OdDbXrecord::createObject().get()));
  const OdDbDictionaryVarPtr variable = OdDbDictionaryVar::createObject();
  variable->setValue(OdString(u"Wert 42"));
  withDefault->setEntry(OdString(u"VAR"), variable.get());
  const OdDbColorPtr color = OdDbColor::createObject();
  {
    OdCmColor book;
    book.setRGB(1, 2, 3);
    book.setNames(OdString(u"Farbe"), OdString(u"Buch"));
    color->setCmColor(book);
  }
  withDefault->setEntry(OdString(u"Buch$Farbe"), color.get());
  // The last argument asks for the object to be created, as a new drawing need not have one.
  OdDbRasterVariables::openRasterVariables(database, OdDb::kForWrite, true)->setImageFrame(2);

  // Groups: named and anonymous, one not selectable, with a member erased.
  const OdDbDictionaryPtr groups =
      OdDbDictionary::cast(database->getGroupDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing.modelSpace.openObjectOrThrow(OdDb::kForWrite));
  // Lines for the groups to refer to. Both groups get the same three, so each line belongs to more
  // than one group.
  OdDbObjectId members[3];
  for (OdDbObjectId& member : members) {
    const OdDbLinePtr line = make<OdDbLine>();
    member = space->appendEntity(line.get());
  }
  for (int k = 0; k < 2; ++k) {
    const OdDbGroupPtr group = OdDbGroup::createObject();
    // The name * asks for an anonymous group. The named group has a description and can be
    // selected, the anonymous one has neither.
    groups->setEntry(OdString(k == 0 ? u"GRUPPE" : u"*"), group.get());
    group->setDescription(OdString(k == 0 ? u"Beschreibung" : u""));
    group->setSelectable(k == 0);
    for (const OdDbObjectId& member : members)
      group->append(member);
  }
  // Erased only after both groups have taken it in, so that each holds a reference to an erased
  // object when it is written.
  members[1].openObjectOrThrow(OdDb::kForWrite)->erase(true);
}

// Every object that is not an entity, of a new drawing and made as above, in every release.
TEST(DwgEntityRecords, ObjectsWriteTheSameBitsAgain) {
  CorpusScope scope;
  // A new drawing brings its own tables, dictionaries and styles, and they go through the same
  // loop as the objects added by makeObjects.
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  makeObjects(prepare(database.get()));
  const AttachedController controller(database.get());
  std::set<std::string> classes;
  for (const OdDbObjectId& id : allIds(database.get())) {
    // Ids whose object does not open and entities are passed over; the entities have a test of
    // their own.
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull() || !OdDbEntity::cast(object).isNull())
      continue;
    for (const OdDb::DwgVersion version : kVersions) {
      controller->setDwgVersion(version, 0);
      const std::string differs = roundTrip(id, controller.get());
      // Left out before the class is noted, so a class counts as covered only when its own reader
      // took part.
      if (differs == kMakesProxy)
        continue;
      classes.insert(nameOf(id).substr(0, nameOf(id).find(' ')));
      EXPECT_EQ(differs, "") << nameOf(id) << " in version " << int(version);
    }
  }
  // Guards against a pass without substance: if one of these classes were no longer made, or its
  // reader answered with a proxy, the loop above alone would not notice.
  for (const char* name :
       {"AcDbUCSTableRecord", "AcDbViewTableRecord", "AcDbViewportTableRecord", "AcDbXrecord",
        "AcDbDictionaryWithDefault", "AcDbDictionaryVar", "AcDbColor", "AcDbRasterVariables",
        "AcDbGroup", "AcDbRegAppTableRecord", "AcDbTextStyleTableRecord"})
    EXPECT_EQ(classes.count(name), 1u) << name;
}

// ---------------------------------------------------------------------------------------------
// Entities and other objects of real drawings

bool isEntity(const OdDbObject* object) {
  return !OdDbEntity::cast(object).isNull();
}

// The drawings of the corpus sweeps: AC1014 and each split stream.
const char* const kCorpusDrawings[] = {
    "libredwg/example_r14.dwg",    "libredwg/example_2000.dwg",   "libredwg/2000/entities-3d.dwg",
    "acadsharp/sample_AC1018.dwg", "libredwg/example_2007.dwg",   "libredwg/example_2010.dwg",
    "libredwg/2010/gh209_1.dwg",   "libredwg/2000/PolyLine2D.dwg"};

// Every object of a drawing that `picks` chooses is written through the stream of the file's
// release, read again into a fresh object and written again; classes that make proxies are
// passed over. Proxies go round only in a sweep of `proxies`, which sees nothing else. `checks`,
// when given, then looks at the object read again: a text it answers is a failure. Answers how
// many objects went round.
int sweepDrawing(CorpusScope& scope, const std::string& file,
                 const std::function<bool(const OdDbObject*)>& picks, bool proxies = false,
                 const std::function<std::string(const OdDbObjectId&)>& checks = {}) {
  SCOPED_TRACE(file);
  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
  // Declared after the database, so it is taken away before the database goes.
  const AttachedController controller(database.get());
  // Each drawing is tested only in the release it was saved in, which selects the stream in
  // roundTrip.
  const OdDb::DwgVersion version = database->originalFileVersion();
  controller->setDwgVersion(version, 0);
  int picked = 0;
  for (const OdDbObjectId& id : allIds(database.get())) {
    {
      // The inner block closes the object before the round trip replaces it. The proxy test comes
      // before picks, so picks of a proxy sweep may count on getting a proxy.
      const OdDbObjectPtr object = id.openObjectOrNull();
      if (object.isNull() || OdDbObjectImpl::getImpl(object)->isProxy() != proxies ||
          !picks(object.get()))
        continue;
    }
    const std::string differs = roundTrip(id, controller.get());
    if (differs == kMakesProxy)
      continue;
    // An object that fails is counted as well; the number tells how many were tried and not how
    // many passed.
    ++picked;
    EXPECT_EQ(differs, "") << nameOf(id) << " in version " << int(version);
    // Looking at the object makes sense only after a complete read with equal records; otherwise
    // the difference has been reported already.
    if (checks && differs.empty()) {
      EXPECT_EQ(checks(id), "") << nameOf(id) << " in version " << int(version);
    }
  }
  return picked;
}

TEST(DwgEntityRecords, CorpusEntitiesWriteTheSameBitsAgain) {
  CorpusScope scope;
  for (const char* file : kCorpusDrawings) {
    // A count above 0 shows that the drawing was read and held entities at all. Without it an
    // empty drawing would pass.
    EXPECT_GT(sweepDrawing(scope, file, [](const OdDbObject* object) { return isEntity(object); }),
              0)
        << file;
  }
}

// Tables, records, dictionaries, variables, xrecords, groups, placeholders, scales, styles and
// the other objects that are not entities.
TEST(DwgEntityRecords, CorpusObjectsWriteTheSameBitsAgain) {
  CorpusScope scope;
  for (const char* file : kCorpusDrawings) {
    // The selection is the exact opposite of the one above, so the two tests together cover all
    // objects of these drawings that are not proxies.
    EXPECT_GT(sweepDrawing(scope, file, [](const OdDbObject* object) { return !isEntity(object); }),
              0)
        << file;
  }
}

} // namespace

namespace {

// What a proxy keeps of the object it stands for.
struct ProxyRecord {
  // The record is a copy, since the proxy it describes is replaced during the round trip. Only the
  // class is kept by pointer.
  const OdRxClass* objectClass = nullptr;
  OdInt32 dataVersion = 0;
  bool dxfForm = false;
  // The length is kept in bits beside the bytes, because the data may end inside its last byte.
  OdUInt32 dataBits = 0;
  std::vector<OdUInt8> data;
  OdUInt32 stringBits = 0;
  std::vector<OdUInt8> strings;
  // Each reference is kept with its kind, so a reference to the right object but of another kind
  // counts as a difference. The order counts too.
  std::vector<std::pair<OdDbObjectId, OdUInt8>> references;

  explicit ProxyRecord(const OdProxyStuff& stuff)
      : objectClass(stuff.originalClass()), dataVersion(stuff.m_dataVersion),
        dxfForm(stuff.m_dataIsDxfFormat != 0), dataBits(stuff.m_dataBits),
        data(stuff.m_data.begin(), stuff.m_data.end()), stringBits(stuff.m_stringBits),
        strings(stuff.m_stringData.begin(), stuff.m_stringData.end()) {
    for (const OdProxyStuff::Reference& reference : stuff.m_references)
      references.emplace_back(reference.id, reference.kind);
  }

  // Empty when the other record is the same. A record read in the form of the object takes the
  // release of the stream (maintenance release 0 here); before AC1015 a proxy record holds no
  // data version and reads as data in DXF form.
  std::string differences(const ProxyRecord& other, OdDb::DwgVersion version,
                          bool proxyRecord) const {
    // Called on the record from before the round trip with the one from after it. All differences
    // are gathered into one text instead of stopping at the first.
    std::string text;
    if (objectClass != other.objectClass)
      text += "class; ";
    // The low 16 bits hold the release and the high ones the maintenance release. Under 0xFFFF the
    // values 0x00060017 and 0x00000017 are equal; under -1, used for proxy records, all bits count
    // and they differ.
    const OdInt32 versionMask = proxyRecord ? -1 : 0xFFFF;
    // Data of a later release (a wrapper's class taken back at load) keeps its version in an R14
    // or older file only through the save conversion that wraps it again, not in a bare record.
    const bool laterData = version <= OdDb::kAC1014 && (dataVersion & 0xFFFF) > version;
    if ((!proxyRecord || version > OdDb::kAC1014) && !laterData &&
        ((dataVersion & versionMask) != (other.dataVersion & versionMask) ||
         dxfForm != other.dxfForm))
      text += "data version or form " + std::to_string(dataVersion) + "/" +
              std::to_string(dxfForm) + " then " + std::to_string(other.dataVersion) + "/" +
              std::to_string(other.dxfForm) + " " + objectClass->name().ansiChars() + "; ";
    // The message gives only the lengths, so two equal numbers in it mean that the content differs
    // and not the size.
    if (dataBits != other.dataBits || data != other.data)
      text += "data " + std::to_string(dataBits) + " then " + std::to_string(other.dataBits) +
              " bits; ";
    if (stringBits != other.stringBits || strings != other.strings)
      text += "strings " + std::to_string(stringBits) + " then " +
              std::to_string(other.stringBits) + " bits; ";
    if (references != other.references)
      text += "references " + std::to_string(references.size()) + " then " +
              std::to_string(other.references.size()) + "; ";
    return text;
  }
};

// Whether the database's class list holds the class (a class with a fixed type number, whose
// reader is a least form, is not there: its proxies have no proxy record).
bool isListed(OdDbDatabase* database, const OdRxClass* objectClass) {
  // A missing class, a database without a class list and a name that the list does not hold all
  // give false.
  const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get();
  return objectClass && classes && classes->idOf(objectClass->name()) != OdRxDictionary::kNoId;
}

// Objects of classes without a reader (or whose reader is a least form) load as proxies that
// keep their record. Written through the stream of the file's release, in the form of the object
// they stand for and as proxy records, and read into a fresh proxy, they keep class, data,
// strings and references, and write the same bits again.
TEST(DwgEntityRecords, CorpusProxiesKeepTheirRecords) {
  // Drawings of several releases, so that both forms of a proxy are filed through each of the
  // three split streams.
  const char* const drawings[] = {"libredwg/example_r13.dwg",     "libredwg/example_r14.dwg",
                                  "libredwg/2000/PolyLine2D.dwg", "libredwg/example_2004.dwg",
                                  "libredwg/example_2007.dwg",    "libredwg/example_2013.dwg"};
  CorpusScope scope;
  for (const bool proxyRecords : {false, true}) {
    SCOPED_TRACE(proxyRecords ? "proxy records" : "own form");
    // The flag is shared with the writing code and outlives this test, so it is set before each
    // pass and put back at the end for the tests that follow.
    s_proxyRecords = proxyRecords;
    for (const char* file : drawings) {
      // Holds at most one record. A vector is used because ProxyRecord can only be made from the
      // data of a proxy and so cannot start out empty.
      std::vector<ProxyRecord> before;
      OdDb::DwgVersion version = OdDb::kAC1014;
      // `picks` sees each proxy right before it goes round.
      const auto picks = [&](const OdDbObject* object) {
        const OdProxyStuff* stuff = oddbProxyStuff(object);
        // In the pass with proxy records, a class that the drawing does not list is passed over.
        // In the own form every proxy goes round.
        if (proxyRecords && !isListed(object->database(), stuff->originalClass()))
          return false;
        // The sweep keeps its database to itself, so the release is noted here for the comparison
        // that follows.
        version = object->database()->originalFileVersion();
        // Replaces the record of the proxy before it, so that the comparison always finds the
        // state of the current one.
        before.assign(1, ProxyRecord(*stuff));
        return true;
      };
      const auto checks = [&](const OdDbObjectId& id) {
        // The id now leads to the object that was read. It has to be a proxy again, or there is
        // nothing to compare.
        const OdDbObjectPtr again = id.openObjectOrNull();
        const OdProxyStuff* stuff = again.isNull() ? nullptr : oddbProxyStuff(again.get());
        if (!stuff)
          return std::string("no proxy read");
        // The sweep calls this only for an object that picks has just accepted, so there is a
        // record to compare with.
        return before.front().differences(ProxyRecord(*stuff), version, proxyRecords);
      };
      EXPECT_GT(sweepDrawing(scope, file, picks, true, checks), 0) << file;
    }
  }
  s_proxyRecords = false;
}

} // namespace
