#include "database/entities/solids/OdModelerGeometryOnDemand.h"

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

OdRxObjectPtr newDummy() {
  return OdRxObjectImpl<OdDummyModelerGeometry>::createObject();
}

OdRxObjectPtr newOnDemand() {
  return OdRxObjectImpl<OdModelerGeometryOnDemand>::createObject();
}

constexpr std::size_t kHeaderLength = 15;
constexpr std::string_view kSabSignature = "ACIS BinaryFile";
// SAB tags of a record-name part; each is followed by a one-byte length.
constexpr OdUInt8 kSabIdentTag = 13;
constexpr OdUInt8 kSabSubIdentTag = 14;

// Copies SAB bytes up to the last byte of the end marker, the tokens "End", "of", "ACIS" (or
// "ASM" from version 21800 on) and "data"; false when the input ends first.
bool copySabUpToEndMarker(OdStreamBuf* input, OdStreamBuf* output, OdUInt32 version) {
  const std::array<std::string_view, 4> tokens = {"End", "of", version >= 21800 ? "ASM" : "ACIS",
                                                  "data"};
  const auto next = [&](OdUInt8& byte) {
    if (input->isEof())
      return false;
    byte = input->getByte();
    output->putByte(byte);
    return true;
  };
  std::size_t token = 0;
  std::size_t position = 0;
  OdUInt8 byte = 0;
  while (next(byte)) {
    if (char(byte) != tokens[token][position]) {
      token = 0;
      position = 0;
      continue;
    }
    if (++position < tokens[token].size())
      continue;
    position = 0;
    if (++token == tokens.size())
      return true;
    if (!next(byte))
      return false;
    if (byte == kSabIdentTag || byte == kSabSubIdentTag) {
      if (!next(byte))
        return false;
    } else if (byte != '-') {
      token = 0;
    }
  }
  return false;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDummyModelerGeometry, OdModelerGeometry, newDummy)
OD_RX_DEFINE_CLASS(OdModelerGeometryOnDemand, OdModelerGeometry, newOnDemand)

// ---------------------------------------------------------------------------------------------
// The raw-data keeper

OdResult OdDummyModelerGeometry::in(OdStreamBuf* stream, AcisFormatWord* format, bool) {
  if (!stream) {
    if (format)
      *format = m_format;
    return eOk;
  }
  m_data.rewind();
  m_data.truncate();
  m_format = 0;
  const auto report = [&] {
    if (format)
      *format = m_format;
  };
  const OdUInt64 length = stream->length();
  const OdUInt64 position = stream->tell();
  if (position > length || length - position < kHeaderLength) {
    report();
    return eOk;
  }
  char header[kHeaderLength + 1] = {};
  stream->getBytes(header, kHeaderLength);
  m_data.putBytes(header, kHeaderLength);
  if (std::string_view(header, kHeaderLength) != kSabSignature) {
    AcisFormatWord version = kAcisVersionUnknown;
    char* end = nullptr;
    const long parsed = std::strtol(header, &end, 10);
    if (end != header)
      version = AcisFormatWord(parsed) & kAcisVersionMask;
    stream->copyDataTo(&m_data);
    m_format = kAcisSat | version;
    report();
    return eOk;
  }
  OdUInt8 versionBytes[4] = {};
  bool complete = stream->length() - stream->tell() >= 4;
  OdUInt32 version = 0;
  if (complete) {
    stream->getBytes(versionBytes, 4);
    m_data.putBytes(versionBytes, 4);
    version = OdUInt32(versionBytes[0]) | OdUInt32(versionBytes[1]) << 8 |
              OdUInt32(versionBytes[2]) << 16 | OdUInt32(versionBytes[3]) << 24;
    complete = copySabUpToEndMarker(stream, &m_data, version);
  }
  if (!complete) {
    report();
    m_data.rewind();
    throw OdError(eObjectImproperlyRead);
  }
  m_format = kAcisSab | (version & kAcisVersionMask);
  report();
  return eOk;
}

OdResult OdDummyModelerGeometry::out(OdStreamBuf* stream, AcisFormatWord wanted, bool) {
  const AcisFormatWord form = wanted & kAcisFormMask;
  if (form != 0 && form != (m_format & kAcisFormMask))
    return eOk;
  if (stream && m_data.length() != 0) {
    m_data.rewind();
    m_data.copyDataTo(stream);
  }
  return eOk;
}

OdResult OdDummyModelerGeometry::dummyOperationA(OdModelerWord, OdRxObjectPtr) {
  return eNotImplementedYet;
}

// ---------------------------------------------------------------------------------------------
// The wrapper

OdModelerGeometryPtr OdModelerGeometryOnDemand::createForOwner(OdModelerGeometryPtr* ownerSlot) {
  const OdSmartPtr<OdModelerGeometryOnDemand> wrapper = createObject();
  wrapper->m_pOwner = ownerSlot;
  wrapper->m_standardSave = true;
  return OdModelerGeometry::castChecked(wrapper.get());
}

void OdModelerGeometryOnDemand::detachOwner(const OdModelerGeometryPtr* ownerSlot) noexcept {
  if (m_pOwner == ownerSlot)
    m_pOwner = nullptr;
}

OdModelerGeometryPtr OdModelerGeometryOnDemand::realModeler() {
  const OdRxClass* creatorClass = getModelerGeometryCreator();
  if (!creatorClass)
    return OdModelerGeometryPtr();
  const OdModelerGeometryCreatorPtr creator =
      OdModelerGeometryCreator::castChecked(creatorClass->createInstance().get());
  m_data.rewind();
  OdArray<OdModelerGeometryPtr> bodies;
  creator->readModelers(bodies, &m_data, m_standardSave);
  if (bodies.isEmpty())
    return OdModelerGeometryPtr();
  OdModelerGeometryPtr real = bodies[0];
  // The owner's slot held this wrapper: nothing of it may be used after the assignment.
  if (OdModelerGeometryPtr* owner = std::exchange(m_pOwner, nullptr))
    *owner = real;
  return real;
}

void OdModelerGeometryOnDemand::loadRealModeler() {
  realModeler();
}

OdResult OdModelerGeometryOnDemand::in(OdStreamBuf* stream, AcisFormatWord* format,
                                       bool standardSave) {
  m_standardSave = standardSave;
  const OdUInt64 start = stream ? stream->tell() : 0;
  try {
    return OdDummyModelerGeometry::in(stream, format, standardSave);
  } catch (const OdError& error) {
    if (error.code() != eObjectImproperlyRead)
      throw;
  }
  stream->seek(OdInt64(start), OdSeek::kFromStart);
  const OdModelerGeometryPtr real = realModeler();
  if (real.isNull())
    throw OdError(eObjectImproperlyRead);
  return real->in(stream, format, standardSave);
}

OdResult OdModelerGeometryOnDemand::out(OdStreamBuf* stream, AcisFormatWord wanted,
                                        bool standardSave) {
  if (!stream)
    return eOk;
  if (standardSave == m_standardSave) {
    AcisFormatWord held = 0;
    in(nullptr, &held, true);
    const AcisFormatWord form = wanted & kAcisFormMask;
    const AcisFormatWord version = wanted & kAcisVersionMask;
    if ((form == 0 || form == (held & kAcisFormMask)) &&
        (version == 0 || version == (held & kAcisVersionMask)))
      return OdDummyModelerGeometry::out(stream, wanted, standardSave);
  }
  const OdModelerGeometryPtr real = realModeler();
  if (real.isNull())
    return OdDummyModelerGeometry::out(stream, wanted, standardSave);
  return real->out(stream, wanted, standardSave);
}

// Every other operation: the real geometry's answer, else the default.

bool OdModelerGeometryOnDemand::brep(OdBrBrep& brep) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::brep(brep) : real->brep(brep);
}

OdResult OdModelerGeometryOnDemand::setSubentPath(OdBrEntity& entity,
                                                  const OdDbSubentityPath& path) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setSubentPath(entity, path)
                       : real->setSubentPath(entity, path);
}

bool OdModelerGeometryOnDemand::setFacetResolution(double resolution) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setFacetResolution(resolution)
                       : real->setFacetResolution(resolution);
}

bool OdModelerGeometryOnDemand::worldDraw(OdGiCommonDraw* draw, OdUInt32 geometryFlags,
                                          const OdUInt32* isolineCounts) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::worldDraw(draw, geometryFlags, isolineCounts)
                       : real->worldDraw(draw, geometryFlags, isolineCounts);
}

bool OdModelerGeometryOnDemand::drawSilhouettes(OdGiViewportDraw* draw) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::drawSilhouettes(draw) : real->drawSilhouettes(draw);
}

bool OdModelerGeometryOnDemand::explode(OdDbEntityPtrArray& entities) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::explode(entities) : real->explode(entities);
}

bool OdModelerGeometryOnDemand::getTransformation(OdGeMatrix3d& transform) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getTransformation(transform)
                       : real->getTransformation(transform);
}

void OdModelerGeometryOnDemand::transformBy(const OdGeMatrix3d& transform) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::transformBy(transform) : real->transformBy(transform);
}

void OdModelerGeometryOnDemand::createBox(double xLength, double yLength, double zLength) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::createBox(xLength, yLength, zLength)
                       : real->createBox(xLength, yLength, zLength);
}

void OdModelerGeometryOnDemand::createFrustum(double height, double xRadius, double yRadius,
                                              double topXRadius) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::createFrustum(height, xRadius, yRadius, topXRadius)
                       : real->createFrustum(height, xRadius, yRadius, topXRadius);
}

void OdModelerGeometryOnDemand::createSphere(double radius) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::createSphere(radius) : real->createSphere(radius);
}

void OdModelerGeometryOnDemand::createTorus(double majorRadius, double minorRadius) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::createTorus(majorRadius, minorRadius)
                       : real->createTorus(majorRadius, minorRadius);
}

void OdModelerGeometryOnDemand::createWedge(double xLength, double yLength, double zLength) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::createWedge(xLength, yLength, zLength)
                       : real->createWedge(xLength, yLength, zLength);
}

OdResult OdModelerGeometryOnDemand::modelerOperationA(OdModelerWord word1, double value1,
                                                      double value2, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationA(word1, value1, value2, word2)
                       : real->modelerOperationA(word1, value1, value2, word2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationB(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, double value,
                                                      OdModelerWord word4) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationB(word1, word2, word3, value, word4)
                       : real->modelerOperationB(word1, word2, word3, value, word4);
}

void OdModelerGeometryOnDemand::clearColorAttributes() {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::clearColorAttributes() : real->clearColorAttributes();
}

void OdModelerGeometryOnDemand::clearMaterialAttributes() {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::clearMaterialAttributes()
                       : real->clearMaterialAttributes();
}

void OdModelerGeometryOnDemand::clearMaterialMapperAttributes() {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::clearMaterialMapperAttributes()
                       : real->clearMaterialMapperAttributes();
}

bool OdModelerGeometryOnDemand::hasTrueColorAttributes() {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::hasTrueColorAttributes()
                       : real->hasTrueColorAttributes();
}

OdResult OdModelerGeometryOnDemand::getPlane(OdGePlane& plane) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getPlane(plane) : real->getPlane(plane);
}

bool OdModelerGeometryOnDemand::setMmPerUnit(double mmPerUnit) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setMmPerUnit(mmPerUnit) : real->setMmPerUnit(mmPerUnit);
}

bool OdModelerGeometryOnDemand::getMmPerUnit(double& mmPerUnit) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getMmPerUnit(mmPerUnit) : real->getMmPerUnit(mmPerUnit);
}

OdUInt32 OdModelerGeometryOnDemand::bodyKind() {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::bodyKind() : real->bodyKind();
}

OdResult OdModelerGeometryOnDemand::modelerOperationC(OdModelerWord word1,
                                                      OdModelerGeometryPtr body,
                                                      OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationC(word1, body, word2)
                       : real->modelerOperationC(word1, body, word2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationD(OdModelerWord word,
                                                      OdModelerGeometryPtr body) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationD(word, body)
                       : real->modelerOperationD(word, body);
}

OdResult OdModelerGeometryOnDemand::regionOperationA(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::regionOperationA(word) : real->regionOperationA(word);
}

OdResult OdModelerGeometryOnDemand::getPerimeter(double& perimeter) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getPerimeter(perimeter) : real->getPerimeter(perimeter);
}

OdResult OdModelerGeometryOnDemand::regionOperationB(OdModelerWord word1, OdModelerWord word2,
                                                     OdModelerWord word3, OdModelerWord word4,
                                                     OdModelerWord word5, OdModelerWord word6,
                                                     OdModelerWord word7, OdModelerWord word8,
                                                     OdModelerWord word9, OdModelerWord word10,
                                                     OdModelerWord word11, OdModelerWord word12,
                                                     OdModelerWord word13) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::regionOperationB(word1, word2, word3, word4, word5, word6, word7,
                                                   word8, word9, word10, word11, word12, word13)
             : real->regionOperationB(word1, word2, word3, word4, word5, word6, word7, word8, word9,
                                      word10, word11, word12, word13);
}

OdResult OdModelerGeometryOnDemand::clearBody() {
  return eNotImplementedYet;
}

OdResult OdModelerGeometryOnDemand::modelerOperationE(OdModelerWord word1, OdModelerWord word2,
                                                      double value, OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationE(word1, word2, value, word3)
                       : real->modelerOperationE(word1, word2, value, word3);
}

OdResult OdModelerGeometryOnDemand::modelerOperationF(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationF(word) : real->modelerOperationF(word);
}

OdResult OdModelerGeometryOnDemand::solidOperationA(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3, OdModelerWord word4) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationA(word1, word2, word3, word4)
                       : real->solidOperationA(word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::solidOperationB(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3, OdModelerWord word4,
                                                    OdModelerWord word5, OdModelerWord word6,
                                                    OdModelerWord word7, OdModelerWord word8) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::solidOperationB(word1, word2, word3, word4, word5, word6, word7,
                                                  word8)
             : real->solidOperationB(word1, word2, word3, word4, word5, word6, word7, word8);
}

OdResult OdModelerGeometryOnDemand::solidOperationC(OdModelerWord word1, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationC(word1, word2)
                       : real->solidOperationC(word1, word2);
}

OdResult OdModelerGeometryOnDemand::solidOperationD(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationD(word1, word2, word3)
                       : real->solidOperationD(word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::solidOperationE(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationE(word1, word2, word3)
                       : real->solidOperationE(word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::solidOperationF() {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationF() : real->solidOperationF();
}

OdResult OdModelerGeometryOnDemand::solidOperationG(double value) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationG(value) : real->solidOperationG(value);
}

OdResult OdModelerGeometryOnDemand::solidOperationH(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationH(word) : real->solidOperationH(word);
}

OdResult OdModelerGeometryOnDemand::modelerOperationG(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationG(word1, word2, word3, word4)
                       : real->modelerOperationG(word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::modelerOperationH(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4,
                                                      OdModelerWord word5) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationH(word1, word2, word3, word4, word5)
                       : real->modelerOperationH(word1, word2, word3, word4, word5);
}

OdResult OdModelerGeometryOnDemand::solidOperationI(double value1, OdModelerWord word,
                                                    double value2, double value3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::solidOperationI(value1, word, value2, value3)
                       : real->solidOperationI(value1, word, value2, value3);
}

OdResult OdModelerGeometryOnDemand::modelerOperationI(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, double value1,
                                                      double value2, OdModelerWord word4,
                                                      OdModelerWord word5) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationI(word1, word2, word3, value1, value2,
                                                              word4, word5)
                       : real->modelerOperationI(word1, word2, word3, value1, value2, word4, word5);
}

OdResult OdModelerGeometryOnDemand::modelerOperationJ(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationJ(word1, word2, word3, word4)
                       : real->modelerOperationJ(word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::reservedOperationA(OdModelerWord word1, OdModelerWord word2,
                                                       OdModelerWord word3, OdModelerWord word4,
                                                       OdModelerWord word5) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedOperationA(word1, word2, word3, word4, word5)
                       : real->reservedOperationA(word1, word2, word3, word4, word5);
}

OdResult OdModelerGeometryOnDemand::reservedOperationB(OdModelerWord word1, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedOperationB(word1, word2)
                       : real->reservedOperationB(word1, word2);
}

OdResult OdModelerGeometryOnDemand::reservedOperationC(OdModelerWord word1, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedOperationC(word1, word2)
                       : real->reservedOperationC(word1, word2);
}

OdResult OdModelerGeometryOnDemand::reservedOperationD(OdModelerWord word1, OdModelerWord word2,
                                                       OdModelerWord word3, OdModelerWord word4,
                                                       OdModelerWord word5, OdModelerWord word6,
                                                       OdModelerWord word7) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedOperationD(word1, word2, word3, word4, word5,
                                                               word6, word7)
                       : real->reservedOperationD(word1, word2, word3, word4, word5, word6, word7);
}

OdResult OdModelerGeometryOnDemand::reservedOperationE(OdModelerWord word1, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedOperationE(word1, word2)
                       : real->reservedOperationE(word1, word2);
}

OdResult OdModelerGeometryOnDemand::reservedOperationF(OdModelerWord word1, OdModelerWord word2,
                                                       OdModelerWord word3, OdModelerWord word4,
                                                       OdModelerWord word5, OdModelerWord word6,
                                                       OdModelerWord word7) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedOperationF(word1, word2, word3, word4, word5,
                                                               word6, word7)
                       : real->reservedOperationF(word1, word2, word3, word4, word5, word6, word7);
}

OdResult OdModelerGeometryOnDemand::modelerOperationK(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationK(word) : real->modelerOperationK(word);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationA(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::surfaceOperationA(word) : real->surfaceOperationA(word);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationB(double value, OdModelerWord word1,
                                                      OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::surfaceOperationB(value, word1, word2)
                       : real->surfaceOperationB(value, word1, word2);
}

OdResult OdModelerGeometryOnDemand::regionOperationC(OdModelerWord word1, OdModelerWord word2,
                                                     OdModelerWord word3, OdModelerWord word4,
                                                     OdModelerWord word5, OdModelerWord word6) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::regionOperationC(word1, word2, word3, word4, word5, word6)
             : real->regionOperationC(word1, word2, word3, word4, word5, word6);
}

OdResult OdModelerGeometryOnDemand::regionOperationD(OdModelerWord word1, OdModelerWord word2,
                                                     OdModelerWord word3, OdModelerWord word4,
                                                     OdModelerWord word5) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::regionOperationD(word1, word2, word3, word4, word5)
                       : real->regionOperationD(word1, word2, word3, word4, word5);
}

OdResult OdModelerGeometryOnDemand::createSubentityEntity(const OdDbSubentityId& subentity,
                                                          OdDbEntityPtr& entity) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::createSubentityEntity(subentity, entity)
                       : real->createSubentityEntity(subentity, entity);
}

OdResult OdModelerGeometryOnDemand::modelerOperationL(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, double value) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationL(word1, word2, word3, value)
                       : real->modelerOperationL(word1, word2, word3, value);
}

OdResult OdModelerGeometryOnDemand::modelerOperationM(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationM(word) : real->modelerOperationM(word);
}

OdResult OdModelerGeometryOnDemand::modelerOperationN(OdModelerWord word, double value) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationN(word, value)
                       : real->modelerOperationN(word, value);
}

OdResult OdModelerGeometryOnDemand::modelerOperationO(OdModelerWord word, double value) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationO(word, value)
                       : real->modelerOperationO(word, value);
}

OdResult OdModelerGeometryOnDemand::modelerOperationP(OdModelerWord word1, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationP(word1, word2)
                       : real->modelerOperationP(word1, word2);
}

OdResult OdModelerGeometryOnDemand::getSubentPathsAtGsMarker(OdDb::SubentType type,
                                                             OdGsMarker marker,
                                                             const OdGePoint3d& pickPoint,
                                                             const OdGeMatrix3d& viewTransform,
                                                             OdDbSubentityPathArray& paths,
                                                             const OdDbObjectIdArray* entityPath) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getSubentPathsAtGsMarker(
                             type, marker, pickPoint, viewTransform, paths, entityPath)
                       : real->getSubentPathsAtGsMarker(type, marker, pickPoint, viewTransform,
                                                        paths, entityPath);
}

OdResult OdModelerGeometryOnDemand::getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                             OdGsMarkerArray& markers) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getGsMarkersAtSubentPath(path, markers)
                       : real->getGsMarkersAtSubentPath(path, markers);
}

OdModelerWordPair OdModelerGeometryOnDemand::modelerQueryA(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerQueryA(word) : real->modelerQueryA(word);
}

OdUInt32 OdModelerGeometryOnDemand::modelerQueryB(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerQueryB(word) : real->modelerQueryB(word);
}

bool OdModelerGeometryOnDemand::getEdgeCurves(OdGeCurve3dSharedPtrArray& curves) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getEdgeCurves(curves) : real->getEdgeCurves(curves);
}

OdResult OdModelerGeometryOnDemand::reservedOperationG(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedOperationG(word)
                       : real->reservedOperationG(word);
}

OdUInt32 OdModelerGeometryOnDemand::reservedQueryA() {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::reservedQueryA() : real->reservedQueryA();
}

OdResult OdModelerGeometryOnDemand::setSubentColor(const OdDbSubentityId& subentity,
                                                   const OdCmColor& color) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setSubentColor(subentity, color)
                       : real->setSubentColor(subentity, color);
}

OdResult OdModelerGeometryOnDemand::getSubentColor(const OdDbSubentityId& subentity,
                                                   OdCmColor& color) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getSubentColor(subentity, color)
                       : real->getSubentColor(subentity, color);
}

OdResult OdModelerGeometryOnDemand::setSubentMaterial(const OdDbSubentityId& subentity,
                                                      OdDbObjectId materialId) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setSubentMaterial(subentity, materialId)
                       : real->setSubentMaterial(subentity, materialId);
}

OdResult OdModelerGeometryOnDemand::getSubentMaterial(const OdDbSubentityId& subentity,
                                                      OdUInt64& materialHandle) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getSubentMaterial(subentity, materialHandle)
                       : real->getSubentMaterial(subentity, materialHandle);
}

OdResult OdModelerGeometryOnDemand::setSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                            const OdGeMatrix3d& transform,
                                                            const OdUInt8* projection,
                                                            const OdUInt8* tiling,
                                                            const OdUInt8* autoTransform) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setSubentMaterialMapper(
                             subentity, transform, projection, tiling, autoTransform)
                       : real->setSubentMaterialMapper(subentity, transform, projection, tiling,
                                                       autoTransform);
}

OdResult OdModelerGeometryOnDemand::getSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                            OdGeMatrix3d& transform,
                                                            OdUInt8& projection, OdUInt8& tiling,
                                                            OdUInt8& autoTransform) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getSubentMaterialMapper(
                             subentity, transform, projection, tiling, autoTransform)
                       : real->getSubentMaterialMapper(subentity, transform, projection, tiling,
                                                       autoTransform);
}

OdResult OdModelerGeometryOnDemand::modelerOperationQ(OdModelerWord word1, OdModelerWord word2,
                                                      double value1, double value2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationQ(word1, word2, value1, value2)
                       : real->modelerOperationQ(word1, word2, value1, value2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationR(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationR(word1, word2, word3, word4)
                       : real->modelerOperationR(word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::modelerOperationS(OdModelerWord word1, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationS(word1, word2)
                       : real->modelerOperationS(word1, word2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationT(OdModelerWord word1, OdRxObjectPtr object,
                                                      OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationT(word1, object, word2)
                       : real->modelerOperationT(word1, object, word2);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationC(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::surfaceOperationC(word1, word2, word3, word4)
                       : real->surfaceOperationC(word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationD(OdRxObjectPtr object, OdModelerWord word1,
                                                      OdModelerWord word2, OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::surfaceOperationD(object, word1, word2, word3)
                       : real->surfaceOperationD(object, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::modelerOperationU(OdModelerWord word, double value1,
                                                      double value2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationU(word, value1, value2)
                       : real->modelerOperationU(word, value1, value2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationV(OdModelerWord word1, OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::modelerOperationV(word1, word2)
                       : real->modelerOperationV(word1, word2);
}

OdResult OdModelerGeometryOnDemand::setFacesDoubleSided(OdModelerWord flag) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setFacesDoubleSided(flag)
                       : real->setFacesDoubleSided(flag);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationE(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::surfaceOperationE(word) : real->surfaceOperationE(word);
}

OdResult OdModelerGeometryOnDemand::getNurbSurfaceData(
    int& degreeInU, int& degreeInV, bool& rational, int& controlPointsInU, int& controlPointsInV,
    OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights, OdGeKnotVector& knotsInU,
    OdGeKnotVector& knotsInV) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::getNurbSurfaceData(degreeInU, degreeInV, rational,
                                                     controlPointsInU, controlPointsInV,
                                                     controlPoints, weights, knotsInU, knotsInV)
             : real->getNurbSurfaceData(degreeInU, degreeInV, rational, controlPointsInU,
                                        controlPointsInV, controlPoints, weights, knotsInU,
                                        knotsInV);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationA(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, OdModelerWord word4,
                                                          OdModelerWord word5, OdModelerWord word6,
                                                          OdModelerWord word7, OdModelerWord word8,
                                                          OdModelerWord word9) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationA(word1, word2, word3, word4, word5,
                                                                  word6, word7, word8, word9)
                       : real->nurbSurfaceOperationA(word1, word2, word3, word4, word5, word6,
                                                     word7, word8, word9);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryA(int& count) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryA(count)
                       : real->nurbSurfaceQueryA(count);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryB(int& count) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryB(count)
                       : real->nurbSurfaceQueryB(count);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryC(int& count) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryC(count)
                       : real->nurbSurfaceQueryC(count);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryD(int& count) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryD(count)
                       : real->nurbSurfaceQueryD(count);
}

OdResult OdModelerGeometryOnDemand::getUKnots(OdGeKnotVector& knots) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getUKnots(knots) : real->getUKnots(knots);
}

OdResult OdModelerGeometryOnDemand::getVKnots(OdGeKnotVector& knots) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getVKnots(knots) : real->getVKnots(knots);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryE(int& degree) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryE(degree)
                       : real->nurbSurfaceQueryE(degree);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryF(int& degree) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryF(degree)
                       : real->nurbSurfaceQueryF(degree);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryG(bool& closed) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryG(closed)
                       : real->nurbSurfaceQueryG(closed);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryH(bool& closed) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryH(closed)
                       : real->nurbSurfaceQueryH(closed);
}

OdResult OdModelerGeometryOnDemand::isPeriodicInU(bool& periodic) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::isPeriodicInU(periodic) : real->isPeriodicInU(periodic);
}

OdResult OdModelerGeometryOnDemand::isPeriodicInV(bool& periodic) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::isPeriodicInV(periodic) : real->isPeriodicInV(periodic);
}

OdResult OdModelerGeometryOnDemand::getPeriodInU(double& period) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getPeriodInU(period) : real->getPeriodInU(period);
}

OdResult OdModelerGeometryOnDemand::getPeriodInV(double& period) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getPeriodInV(period) : real->getPeriodInV(period);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationB(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::nurbSurfaceOperationB(value1, value2, word1, word2, word3)
             : real->nurbSurfaceOperationB(value1, value2, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationC(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, OdModelerWord word4,
                                                          OdModelerWord word5,
                                                          OdModelerWord word6) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationC(value1, value2, word1, word2,
                                                                  word3, word4, word5, word6)
                       : real->nurbSurfaceOperationC(value1, value2, word1, word2, word3, word4,
                                                     word5, word6);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationD(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::nurbSurfaceOperationD(value1, value2, word1, word2, word3)
             : real->nurbSurfaceOperationD(value1, value2, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationE(double value1, double value2,
                                                          OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationE(value1, value2, word)
                       : real->nurbSurfaceOperationE(value1, value2, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryI(bool& closed) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceQueryI(closed)
                       : real->nurbSurfaceQueryI(closed);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationF(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationF(word1, word2, word3)
                       : real->nurbSurfaceOperationF(word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationG(OdModelerWord word1,
                                                          OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationG(word1, word2)
                       : real->nurbSurfaceOperationG(word1, word2);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationH(double value1, double value2,
                                                          OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationH(value1, value2, word)
                       : real->nurbSurfaceOperationH(value1, value2, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationI(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationI(word)
                       : real->nurbSurfaceOperationI(word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationJ(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationJ(word)
                       : real->nurbSurfaceOperationJ(word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationK(double value, OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationK(value, word)
                       : real->nurbSurfaceOperationK(value, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationL(double value, OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationL(value, word)
                       : real->nurbSurfaceOperationL(value, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationM(double value, OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationM(value, word)
                       : real->nurbSurfaceOperationM(value, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationN(double value, OdModelerWord word1,
                                                          OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationN(value, word1, word2)
                       : real->nurbSurfaceOperationN(value, word1, word2);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationO(double value, OdModelerWord word1,
                                                          OdModelerWord word2) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationO(value, word1, word2)
                       : real->nurbSurfaceOperationO(value, word1, word2);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationP(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationP(word)
                       : real->nurbSurfaceOperationP(word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationQ(OdModelerWord word) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationQ(word)
                       : real->nurbSurfaceOperationQ(word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationR(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, OdModelerWord word4,
                                                          OdModelerWord word5) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationR(word1, word2, word3, word4, word5)
                       : real->nurbSurfaceOperationR(word1, word2, word3, word4, word5);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationS(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::nurbSurfaceOperationS(value1, value2, word1, word2, word3)
             : real->nurbSurfaceOperationS(value1, value2, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationT(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationT(word1, word2, word3)
                       : real->nurbSurfaceOperationT(word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::getControlPoints(int& countInU, int& countInV,
                                                     OdGePoint3dArray& points) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::getControlPoints(countInU, countInV, points)
                       : real->getControlPoints(countInU, countInV, points);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationU(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationU(word1, word2, word3)
                       : real->nurbSurfaceOperationU(word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::getControlPointAt(int indexInU, int indexInV,
                                                      OdGePoint3d& point, double& weight,
                                                      bool& flag) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::getControlPointAt(indexInU, indexInV, point, weight, flag)
             : real->getControlPointAt(indexInU, indexInV, point, weight, flag);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationV(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, double value) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::nurbSurfaceOperationV(word1, word2, word3, value)
                       : real->nurbSurfaceOperationV(word1, word2, word3, value);
}

OdResult OdModelerGeometryOnDemand::setBodyColor(const OdCmColor& color) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setBodyColor(color) : real->setBodyColor(color);
}

OdResult OdModelerGeometryOnDemand::setBodyMaterial(OdDbObjectId materialId) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setBodyMaterial(materialId)
                       : real->setBodyMaterial(materialId);
}

OdResult OdModelerGeometryOnDemand::setBodyMaterialMapper(const OdGeMatrix3d& transform,
                                                          const OdUInt8* projection,
                                                          const OdUInt8* tiling,
                                                          const OdUInt8* autoTransform) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull() ? OdModelerGeometry::setBodyMaterialMapper(transform, projection, tiling,
                                                                  autoTransform)
                       : real->setBodyMaterialMapper(transform, projection, tiling, autoTransform);
}

OdResult OdModelerGeometryOnDemand::modelerOperationW(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4,
                                                      OdModelerWord word5, OdModelerWord word6,
                                                      OdModelerWord word7, OdModelerWord word8) {
  const OdModelerGeometryPtr real = realModeler();
  return real.isNull()
             ? OdModelerGeometry::modelerOperationW(word1, word2, word3, word4, word5, word6, word7,
                                                    word8)
             : real->modelerOperationW(word1, word2, word3, word4, word5, word6, word7, word8);
}
