#pragma once
// Test support of the solid-model entities: a DWG bit stream of a chosen filer kind and release,
// sample SAT and SAB data, raw-data bodies made from them, and a spy body that records what it
// is asked and draws a known wireframe.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/RxInit.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace modeler_test {

using Bytes = std::vector<OdUInt8>;

// A DWG bit stream that reports the filer kind and release the test gives it.
class BitFiler : public OdDwgStream {
public:
  OdDb::FilerType m_type = OdDb::kFileFiler;
  OdDb::DwgVersion m_version = OdDb::kAC1015;
  OdDbDatabase* m_pDatabase = nullptr;

  OdDb::FilerType filerType() const override { return m_type; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override {
    if (maintReleaseVer)
      *maintReleaseVer = 0;
    return m_version;
  }
  OdDbDatabase* database() const override { return m_pDatabase; }
};

// Writes through `write` into a new bit stream, then opens the bits for reading.
template <class Write>
OdSmartPtr<BitFiler> written(OdDb::FilerType type, OdDb::DwgVersion version, OdBinaryData& bits,
                             Write write) {
  const OdSmartPtr<BitFiler> filer = OdRxObjectImpl<BitFiler>::createObject();
  filer->m_type = type;
  filer->m_version = version;
  filer->openForWrite(&bits);
  write(filer.get());
  const OdUInt32 end = filer->endBit();
  filer->releaseBuffer();
  filer->openForRead(&bits);
  filer->setEndBit(end);
  return filer;
}

template <class T>
OdArray<T> arrayOf(std::initializer_list<T> items) {
  OdArray<T> array;
  for (const T& item : items)
    array.append(item);
  return array;
}

inline Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// SAT text of the version with `lines` further lines, each ended by a line feed.
inline std::string satText(int version, int bodies = 1) {
  std::string text = std::to_string(version) + " 6 " + std::to_string(bodies) + " 0\n";
  text += "12 Lumdex Tests 12 ACIS 7.0 NT 24 Wed May 02 09:40:07 2007\n";
  text += "1 9.9999999999999995e-007 1e-010\n";
  text += "body $-1 $-1 $-1 $-1 #\n";
  text += "End-of-ACIS-data\n";
  return text;
}

inline void putLong(Bytes& bytes, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(OdUInt8(value >> (8 * i)));
}

// A SAB record-name token: tag 13 (first part) or 14 (further parts), its length, its text.
inline void putToken(Bytes& bytes, OdUInt8 tag, const std::string& text) {
  bytes.push_back(tag);
  bytes.push_back(OdUInt8(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// SAB data of the version: the signature, the version, some records (with an "End" that a
// stray byte breaks) and the end marker ("ASM" from 21800 on).
inline Bytes sabBytes(OdUInt32 version) {
  Bytes bytes = bytesOf("ACIS BinaryFile");
  putLong(bytes, version);
  putLong(bytes, 1);
  putToken(bytes, 13, "body");
  putToken(bytes, 13, "End");
  bytes.push_back(0x20);
  putToken(bytes, 14, "of");
  putToken(bytes, 13, "End");
  putToken(bytes, 14, "of");
  putToken(bytes, 14, version >= 21800 ? "ASM" : "ACIS");
  putToken(bytes, 13, "data");
  return bytes;
}

inline OdStreamBufPtr streamOf(const Bytes& bytes) {
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(1024);
  if (!bytes.empty())
    stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
  stream->rewind();
  return stream;
}

inline Bytes contentOf(OdStreamBuf* stream) {
  Bytes bytes(std::size_t(stream->length()));
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

// What the body writes in the wanted form.
inline Bytes outOf(OdModelerGeometry* body, AcisFormatWord wanted) {
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(1024);
  body->out(stream.get(), wanted, true);
  return contentOf(stream.get());
}

// A raw-data wrapper (no owner) holding the bytes.
inline OdModelerGeometryPtr rawBody(const Bytes& bytes) {
  const OdModelerGeometryPtr body = OdModelerGeometryOnDemand::createForOwner(nullptr);
  body->in(streamOf(bytes).get(), nullptr, true);
  return body;
}

inline AcisFormatWord heldFormat(OdModelerGeometry* body) {
  AcisFormatWord format = 0;
  body->in(nullptr, &format, true);
  return format;
}

// Calls visit(handle, entity, impl) for every solid, region and body of the drawing, in handle
// order.
template <class Visit>
void forEachModelerEntity(OdDbDatabase* database, Visit&& visit) {
  const OdUInt64 end = OdUInt64(OdDbDatabaseImpl::getImpl(database)->nextHandle());
  for (OdUInt64 handle = 1; handle < end; ++handle) {
    const OdDbObjectPtr object =
        database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
    if (auto* entity = dynamic_cast<OdDbModelerEntity*>(object.get()))
      visit(handle, entity, OdDbModelerGeometryImpl::getImpl(entity));
  }
}

// A creator that counts the streams it is asked to read and reads none; its other calls do
// nothing. A test class derives it with its own class descriptor.
class CreatorStub : public OdModelerGeometryCreator {
public:
  static inline int s_reads = 0;
  OdResult readModelers(OdArray<OdModelerGeometryPtr>&, OdStreamBuf*, bool) override {
    ++s_reads;
    return eOk;
  }
  OdResult writeEntities(const OdDbEntityPtrArray&, OdStreamBuf*, AcisFormatWord, bool) override {
    return eOk;
  }
  OdResult writeModelers(const OdArray<OdModelerGeometryPtr>&, OdStreamBuf*, AcisFormatWord,
                         bool) override {
    return eOk;
  }
  OdResult createRegionsFromCurves(const OdDbEntityPtrArray&,
                                   OdArray<OdModelerGeometryPtr>&) override {
    return eOk;
  }
  OdModelerGeometryPtr createModeler() override { return OdModelerGeometryPtr(); }
};

// The creator class registered as the creator service, and taken away again.
template <class Creator>
void putCreatorService() {
  Creator::rxInit();
  odrxGetServiceDictionary()->putByKey(u"OdModelerGeometryCreator", Creator::classDescriptor());
  CreatorStub::s_reads = 0;
}

template <class Creator>
void removeCreatorService() {
  odrxGetServiceDictionary()->removeByKey(u"OdModelerGeometryCreator");
  Creator::rxUninit();
}

// A body that records the drawing asked of it. Its isoline drawing (flags 1 or 16) draws a
// polyline and a circle under the markers 5 and 9; flags 2 and 8 draw one polyline each; its
// silhouette a polyline. Transform, colour and explode are recorded or given by the test.
class SpyBody : public OdModelerGeometry {
public:
  struct Draw {
    OdUInt32 flags;
    bool counts;
    OdUInt32 countU;
    OdUInt32 countV;
  };

  std::vector<Draw> m_draws;
  int m_silhouettes = 0;
  std::vector<double> m_facetResolutions;
  bool m_trueColors = false;
  bool m_hasTransform = false;
  OdGeMatrix3d m_transform;
  int m_colorClears = 0;
  std::vector<OdGeMatrix3d> m_transforms;
  // The pieces explode gives (none: explode fails).
  std::vector<OdDbEntityPtr> m_pieces;
  bool m_explodes = true;

  OdResult in(OdStreamBuf*, AcisFormatWord*, bool) override { return eOk; }
  OdResult out(OdStreamBuf*, AcisFormatWord, bool) override { return eOk; }
  bool setFacetResolution(double resolution) override {
    m_facetResolutions.push_back(resolution);
    return true;
  }
  bool worldDraw(OdGiCommonDraw* draw, OdUInt32 flags, const OdUInt32* counts) override;
  bool drawSilhouettes(OdGiViewportDraw* draw) override;
  bool getTransformation(OdGeMatrix3d& transform) override {
    transform = m_transform;
    return m_hasTransform;
  }
  void transformBy(const OdGeMatrix3d& transform) override { m_transforms.push_back(transform); }
  bool hasTrueColorAttributes() override { return m_trueColors; }
  void clearColorAttributes() override { ++m_colorClears; }
  bool explode(OdDbEntityPtrArray& entities) override {
    for (const OdDbEntityPtr& piece : m_pieces)
      entities.append(piece);
    return m_explodes;
  }

  // Flags of the draws so far, in order.
  std::vector<OdUInt32> flags() const {
    std::vector<OdUInt32> result;
    for (const Draw& draw : m_draws)
      result.push_back(draw.flags);
    return result;
  }
};

inline bool SpyBody::worldDraw(OdGiCommonDraw* draw, OdUInt32 flags, const OdUInt32* counts) {
  m_draws.push_back({flags, counts != nullptr, counts ? counts[0] : 0, counts ? counts[1] : 0});
  OdGiGeometry& geometry = draw->geometry();
  const OdGePoint3d points[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)};
  if (flags == 1 || flags == 16) {
    draw->subEntityTraits().setSelectionMarker(5);
    geometry.polyline(3, points);
    draw->subEntityTraits().setSelectionMarker(9);
    geometry.circle(OdGePoint3d(0, 0, 0), 2.0, OdGeVector3d::kZAxis);
  } else if (flags == 2 || flags == 8) {
    geometry.polyline(2, points);
  }
  return true;
}

inline bool SpyBody::drawSilhouettes(OdGiViewportDraw* draw) {
  ++m_silhouettes;
  const OdGePoint3d points[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 3, 0)};
  draw->geometry().polyline(2, points);
  return true;
}

} // namespace modeler_test
