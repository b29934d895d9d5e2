/*
 * Keeps solid-model data as raw ACIS bytes and turns it into real geometry when an operation needs
 * it. OdDummyModelerGeometry stores the bytes with their form and version;
 * OdModelerGeometryOnDemand passes most other calls through answer() to a body that realModeler()
 * has a creator read from them. The first successful read also puts that body into the owner's
 * slot, which can destroy the wrapper, so after realModeler() returns a body only locals and
 * parameters may be used. Saving prefers the stored bytes, then the real geometry's own output,
 * then an ACIS file conversion.
 */
#include "database/entities/solids/OdModelerGeometryOnDemand.h"

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "modeler/acis/file/File.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Factory handed to the class definition below. OdRxObjectImpl supplies the reference counting, so
// instances come from createObject() and live as long as a smart pointer holds them.
OdRxObjectPtr newDummy() {
  return OdRxObjectImpl<OdDummyModelerGeometry>::createObject();
}

OdRxObjectPtr newOnDemand() {
  return OdRxObjectImpl<OdModelerGeometryOnDemand>::createObject();
}

// Length of kSabSignature and also the least input that in() will look at. The two constants must
// stay in step, since the comparison there takes exactly this many characters.
constexpr std::size_t kHeaderLength = 15;
constexpr std::string_view kSabSignature = "ACIS BinaryFile";
// SAB tags of a record-name part; each is followed by a one-byte length.
constexpr OdUInt8 kSabIdentTag = 13;
constexpr OdUInt8 kSabSubIdentTag = 14;

// Copies SAB bytes up to the last byte of the end marker, the tokens "End", "of", "ACIS" (or
// "ASM" from version 21800 on) and "data"; false when the input ends first.
bool copySabUpToEndMarker(OdStreamBuf* input, OdStreamBuf* output, OdUInt32 version) {
  // The third word depends on the version: 21800 selects ASM, 21799 still selects ACIS. With the
  // wrong word the scan would run past the marker to the end of the input and fail.
  const std::array<std::string_view, 4> tokens = {"End", "of", version >= 21800 ? "ASM" : "ACIS",
                                                  "data"};
  // Each byte is written out before it is examined, so the output is an exact copy of what was
  // consumed, separators and length bytes included, even when the scan fails.
  const auto next = [&](OdUInt8& byte) {
    if (input->isEof())
      return false;
    byte = input->getByte();
    output->putByte(byte);
    return true;
  };
  // Together these say how much of the marker has matched: token counts whole words, position the
  // characters of the current word. For the bytes 14 3 End 14 2 of 14 4 ACIS 13 4 data, the tag 14
  // and the length 2 after End are skipped and matching goes on with the o.
  std::size_t token = 0;
  std::size_t position = 0;
  OdUInt8 byte = 0;
  while (next(byte)) {
    // A differing byte discards all progress, so words matched earlier count only when the rest of
    // the marker follows them directly.
    if (char(byte) != tokens[token][position]) {
      token = 0;
      position = 0;
      continue;
    }
    if (++position < tokens[token].size())
      continue;
    position = 0;
    // Returning before another read leaves the input just behind the final letter of data, so
    // whatever follows the model in the same stream is still there for the caller.
    if (++token == tokens.size())
      return true;
    // Between two words stands a separator: either a tag with its length byte, or a hyphen as in
    // End-of-ACIS-data.
    if (!next(byte))
      return false;
    if (byte == kSabIdentTag || byte == kSabSubIdentTag) {
      // The length value is not checked; it is copied and passed over so that the next loop step
      // sees the first letter of the word.
      if (!next(byte))
        return false;
    } else if (byte != '-') {
      // Any other byte after a whole word means the word was ordinary data, so the search begins
      // again with End. position is already zero here.
      token = 0;
    }
  }
  return false;
}

} // namespace

// Ties each class to its factory above. Both name OdModelerGeometry as their run-time parent,
// although the wrapper uses the raw-data keeper as its C++ base.
OD_RX_DEFINE_CLASS(OdDummyModelerGeometry, OdModelerGeometry, newDummy)
OD_RX_DEFINE_CLASS(OdModelerGeometryOnDemand, OdModelerGeometry, newOnDemand)

// ---------------------------------------------------------------------------------------------
// The raw-data keeper

OdResult OdDummyModelerGeometry::in(OdStreamBuf* stream, AcisFormatWord* format, bool) {
  // A null stream turns the call into a query: it reports the form and version held and leaves the
  // data alone. OdModelerGeometryOnDemand::out depends on this.
  if (!stream) {
    if (format)
      *format = m_format;
    return eOk;
  }
  // Old contents go before anything is read, so a short or failed input does not leave the
  // previous model behind. The rewind comes first because truncate cuts at the current position.
  m_data.rewind();
  m_data.truncate();
  m_format = 0;
  // Reads m_format at the moment of the call, so the short and the failed paths report 0 and the
  // others the format just determined. The caller may pass no format pointer.
  const auto report = [&] {
    if (format)
      *format = m_format;
  };
  const OdUInt64 length = stream->length();
  const OdUInt64 position = stream->tell();
  // The order of the tests matters: with a position beyond the length the unsigned subtraction
  // would wrap to a huge value. With length 20, position 6 leaves 14 bytes, which is taken as
  // empty input and not as an error; position 5 leaves 15 and goes on.
  if (position > length || length - position < kHeaderLength) {
    report();
    return eOk;
  }
  // One byte more than the header and zero-filled, so that strtol below meets a terminator even if
  // all 15 characters are digits.
  char header[kHeaderLength + 1] = {};
  stream->getBytes(header, kHeaderLength);
  // The header has to be stored here because the later copies start after it.
  m_data.putBytes(header, kHeaderLength);
  // Whatever lacks the binary signature is treated as SAT text, without a further check.
  if (std::string_view(header, kHeaderLength) != kSabSignature) {
    AcisFormatWord version = kAcisVersionUnknown;
    char* end = nullptr;
    // A header beginning with 400 0 1 0 gives 400, as parsing stops at the first blank. When no
    // number is found, end stays at header and the version remains kAcisVersionUnknown.
    const long parsed = std::strtol(header, &end, 10);
    if (end != header)
      version = AcisFormatWord(parsed) & kAcisVersionMask;
    // Takes the rest of the stream whole. Unlike the binary branch it looks for no end marker, so
    // SAT text must be the last thing in its stream.
    stream->copyDataTo(&m_data);
    m_format = kAcisSat | version;
    report();
    return eOk;
  }
  OdUInt8 versionBytes[4] = {};
  // The version word may be cut off: a stream that ends right behind the signature has no 4 bytes
  // left and counts as incomplete.
  bool complete = stream->length() - stream->tell() >= 4;
  OdUInt32 version = 0;
  if (complete) {
    stream->getBytes(versionBytes, 4);
    m_data.putBytes(versionBytes, 4);
    // Assembles the little-endian version independently of the machine's byte order. The
    // hexadecimal bytes 28 55 00 00 give 40 + 85 * 256 = 21800. The casts come before the shifts
    // so that the top byte cannot overflow a signed int.
    version = OdUInt32(versionBytes[0]) | OdUInt32(versionBytes[1]) << 8 |
              OdUInt32(versionBytes[2]) << 16 | OdUInt32(versionBytes[3]) << 24;
    // Runs only with a version at hand, since the version decides which marker ends the data.
    complete = copySabUpToEndMarker(stream, &m_data, version);
  }
  if (!complete) {
    // The format reported is 0 here, as m_format has not been set since the reset. The bytes
    // copied so far stay in m_data; OdModelerGeometryOnDemand::in catches this error and tries to
    // obtain a modeler from them.
    report();
    m_data.rewind();
    throw OdError(eObjectImproperlyRead);
  }
  m_format = kAcisSab | (version & kAcisVersionMask);
  report();
  return eOk;
}

// Writes the stored bytes unchanged. The version in wanted is not looked at, so a caller that
// needs a particular one has to compare it first, as the wrapper does.
OdResult OdDummyModelerGeometry::out(OdStreamBuf* stream, AcisFormatWord wanted, bool) {
  const AcisFormatWord form = wanted & kAcisFormMask;
  // A form of 0 accepts whatever is held. If the other form is wanted, nothing is written and the
  // result is still eOk; no conversion takes place at this level.
  if (form != 0 && form != (m_format & kAcisFormMask))
    return eOk;
  if (stream && m_data.length() != 0) {
    // Storing the data or an earlier copy can leave the position at the end, so it is reset to
    // send the whole content each time.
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
  // The slot is remembered as a raw pointer and is not filled here. It must outlive the wrapper or
  // be withdrawn with detachOwner, because realModeler writes through the pointer later.
  const OdSmartPtr<OdModelerGeometryOnDemand> wrapper = createObject();
  wrapper->m_pOwner = ownerSlot;
  // A starting value only: in() replaces it with the flag it is given.
  wrapper->m_standardSave = true;
  return OdModelerGeometry::castChecked(wrapper.get());
}

// After this, realModeler still returns geometry but no longer writes it into a slot that may have
// ceased to exist. The comparison means that a call with some other slot does not cut off the one
// the wrapper was created for.
void OdModelerGeometryOnDemand::detachOwner(const OdModelerGeometryPtr* ownerSlot) noexcept {
  if (m_pOwner == ownerSlot)
    m_pOwner = nullptr;
}

// Has the registered creator read the stored bytes. The result is null when no creator is
// registered or no body comes out, and then the owner's slot is left as it was. The wrapper keeps
// no reference to the body, so a caller still using the wrapper after the swap gets another read
// of the same original bytes and not the geometry now in the slot.
OdModelerGeometryPtr OdModelerGeometryOnDemand::realModeler() {
  const OdRxClass* creatorClass = getModelerGeometryCreator();
  if (!creatorClass)
    return OdModelerGeometryPtr();
  const OdModelerGeometryCreatorPtr creator =
      OdModelerGeometryCreator::castChecked(creatorClass->createInstance().get());
  // m_data may stand anywhere after an earlier read or write, so the creator is given it from the
  // beginning.
  m_data.rewind();
  OdArray<OdModelerGeometryPtr> bodies;
  creator->readModelers(bodies, &m_data, m_standardSave);
  if (bodies.isEmpty())
    return OdModelerGeometryPtr();
  // Only the first body is used, however many the creator delivers. The local reference keeps it
  // alive for the return. std::exchange empties m_pOwner ahead of the assignment, so that no
  // member has to be written once the wrapper may be gone.
  OdModelerGeometryPtr real = bodies[0];
  // The owner's slot held this wrapper: nothing of it may be used after the assignment.
  if (OdModelerGeometryPtr* owner = std::exchange(m_pOwner, nullptr))
    *owner = real;
  return real;
}

// Works by side effect alone: the returned geometry is dropped, and what remains is the swap in
// the owner's slot. The wrapper may no longer exist when this returns.
void OdModelerGeometryOnDemand::loadRealModeler() {
  realModeler();
}

// Normally just stores the bytes and builds no geometry. If binary data ends without a recognised
// marker, a real modeler takes over and is given the stream itself.
OdResult OdModelerGeometryOnDemand::in(OdStreamBuf* stream, AcisFormatWord* format,
                                       bool standardSave) {
  // Set before the read because realModeler uses the member, also on the failure path below.
  m_standardSave = standardSave;
  // Remembered because a failed read has already consumed part of the stream, possibly all of it.
  const OdUInt64 start = stream ? stream->tell() : 0;
  try {
    return OdDummyModelerGeometry::in(stream, format, standardSave);
  } catch (const OdError& error) {
    // Only the error raised for incomplete SAB data leads to the second attempt; other errors go
    // on to the caller.
    if (error.code() != eObjectImproperlyRead)
      throw;
  }
  // stream is not null here, since the base call returns before it can throw when it gets a null
  // stream.
  stream->seek(OdInt64(start), OdSeek::kFromStart);
  // The partial bytes serve to obtain a modeler object, which is then handed the stream from its
  // starting position. The swap may have destroyed this wrapper, so only parameters and locals
  // follow.
  const OdModelerGeometryPtr real = realModeler();
  if (real.isNull())
    throw OdError(eObjectImproperlyRead);
  return real->in(stream, format, standardSave);
}

OdResult OdModelerGeometryOnDemand::out(OdStreamBuf* stream, AcisFormatWord wanted,
                                        bool standardSave) {
  if (!stream)
    return eOk;
  // The stored bytes can go out directly only when the requested flag equals m_standardSave.
  // Otherwise their format is not even compared and the real geometry is tried at once.
  if (standardSave == m_standardSave) {
    AcisFormatWord held = 0;
    in(nullptr, &held, true);
    const AcisFormatWord form = wanted & kAcisFormMask;
    const AcisFormatWord version = wanted & kAcisVersionMask;
    // Zero in either part of wanted means no preference. Held SAT 400 suits a request for SAT 400,
    // for SAT without a version and for 400 without a form, but not one for SAT 700.
    if ((form == 0 || form == (held & kAcisFormMask)) &&
        (version == 0 || version == (held & kAcisVersionMask)))
      return OdDummyModelerGeometry::out(stream, wanted, standardSave);
  }
  // A null result also means that the slot was not touched, so the wrapper still exists and its
  // members may be used below.
  const OdModelerGeometryPtr real = realModeler();
  if (!real.isNull())
    return real->out(stream, wanted, standardSave);
  // Without a modeler the ACIS file converts what SAT wanted needs: SAB data, or SAT text of
  // another version (a release's reader takes its own version only). SAT wanted as SAB keeps its
  // own bytes, and SAT text the file cannot convert goes out as it is rather than as nothing.
  AcisFormatWord held = 0;
  in(nullptr, &held, true);
  const AcisFormatWord heldForm = held & kAcisFormMask;
  const AcisFormatWord wantedVersion = wanted & kAcisVersionMask;
  // Held SAT 700 with 400 wanted counts as another version, while a wanted version of 0 or 700
  // does not. SAB data needs no version test, because the condition below accepts it for
  // conversion whatever its version.
  const bool otherVersion =
      heldForm == kAcisSat && wantedVersion != 0 && wantedVersion != (held & kAcisVersionMask);
  // The request must name SAT outright: with form 0 the stored bytes go out at the end even if the
  // versions differ.
  if ((wanted & kAcisFormMask) == kAcisSat && (heldForm == kAcisSab || otherVersion) &&
      m_data.length() != 0) {
    // The conversion writes to memory first, so a failure halfway leaves nothing in stream and the
    // fallback below can still write to it.
    const OdStreamBufPtr converted = OdMemoryStream::createWithPageSize(4096);
    try {
      ACIS::File file;
      file.setKeepDate(true);
      // realModeler may have had m_data read just before, which leaves its position unknown.
      m_data.rewind();
      // The write is tried only after a successful read. A false result and an exception end
      // alike, in the fallback after the block.
      if (file.read(&m_data, nullptr, m_standardSave, false) &&
          file.write(converted.get(), wanted, standardSave)) {
        // Writing left the position at the end, so without the rewind there would be nothing to
        // copy.
        converted->rewind();
        converted->copyDataTo(stream);
        return eOk;
      }
    } catch (...) {
    }
  }
  // The form test there still applies: SAT text of another version is written as it is, while SAB
  // data that could not be converted for a SAT request writes nothing.
  return OdDummyModelerGeometry::out(stream, wanted, standardSave);
}

// Every other operation: the real geometry's answer, else the default.

namespace {

// A modeler that has nothing but the interface's defaults.
class OdModelerDefaults : public OdModelerGeometry {
public:
  // These two are answered here; the other operations run the base class's own versions, which is
  // what answer() falls back on when no real geometry can be had.
  OdResult in(OdStreamBuf*, AcisFormatWord*, bool) override { return eNotImplementedYet; }
  OdResult out(OdStreamBuf*, AcisFormatWord, bool) override { return eNotImplementedYet; }
};

OdModelerGeometry& modelerDefaults() {
  // One object serves all wrappers. It is built on first use and lasts to the end of the program,
  // so the returned reference stays valid.
  static OdStaticRxObject<OdModelerDefaults> defaults;
  return defaults;
}

} // namespace

// Common path of the forwarders below. Parameters is deduced from the member pointer and Arguments
// from the call, as separate packs, so an argument may differ from its parameter in constness or
// reference kind, such as a plain matrix variable for a const reference. A call through a member
// pointer is still virtual, so the real geometry's override runs. The body stands in this source
// file, so new forwarders belong here too.
template <typename Result, typename... Parameters, typename... Arguments>
Result OdModelerGeometryOnDemand::answer(Result (OdModelerGeometry::*operation)(Parameters...),
                                         Arguments&&... arguments) {
  // Once the real geometry is in the owner's slot this wrapper may be gone: only the local
  // reference is used.
  const OdModelerGeometryPtr real = realModeler();
  // Both branches are lvalues of the base type, so target refers to the object itself and nothing
  // is copied.
  OdModelerGeometry& target = real.isNull() ? modelerDefaults() : *real;
  return (target.*operation)(std::forward<Arguments>(arguments)...);
}

// Even a query like this can trigger the read and the swap in the owner's slot, so callers must
// not rely on a raw pointer to the wrapper after any forwarded call.
bool OdModelerGeometryOnDemand::brep(OdBrBrep& brep) {
  return answer(&OdModelerGeometry::brep, brep);
}

OdResult OdModelerGeometryOnDemand::setSubentPath(OdBrEntity& entity,
                                                  const OdDbSubentityPath& path) {
  return answer(&OdModelerGeometry::setSubentPath, entity, path);
}

// The setting goes to the geometry just read and lasts through the owner's slot; the wrapper
// records nothing of it.
bool OdModelerGeometryOnDemand::setFacetResolution(double resolution) {
  return answer(&OdModelerGeometry::setFacetResolution, resolution);
}

// Does not go through answer() because it has to know whether real geometry was found, in order to
// set m_unreadable for lastDrawLoss.
bool OdModelerGeometryOnDemand::worldDraw(OdGiCommonDraw* draw, OdUInt32 geometryFlags,
                                          const OdUInt32* isolineCounts) {
  // Once the real geometry is in the owner's slot this wrapper may be gone.
  const OdModelerGeometryPtr real = realModeler();
  if (!real.isNull())
    return real->worldDraw(draw, geometryFlags, isolineCounts);
  // Reached only when no body was obtained, so the wrapper still exists and may be written to. The
  // flag becomes true when there is a creator and there are bytes, yet no body; a missing modeler
  // or empty data does not count as a loss.
  m_unreadable = getModelerGeometryCreator() != nullptr && m_data.length() != 0;
  return modelerDefaults().worldDraw(draw, geometryFlags, isolineCounts);
}

// The answer comes from m_unreadable, which worldDraw sets, so it is meaningful after a draw
// attempt. An empty string means that there is nothing to report.
OdString OdModelerGeometryOnDemand::lastDrawLoss() const {
  return m_unreadable ? OdString(u"its solid-model data cannot be read: nothing of it is drawn")
                      : OdString();
}

// Goes the plain way through answer() and leaves m_unreadable as worldDraw set it.
bool OdModelerGeometryOnDemand::drawSilhouettes(OdGiViewportDraw* draw) {
  return answer(&OdModelerGeometry::drawSilhouettes, draw);
}

bool OdModelerGeometryOnDemand::explode(OdDbEntityPtrArray& entities) {
  return answer(&OdModelerGeometry::explode, entities);
}

bool OdModelerGeometryOnDemand::getTransformation(OdGeMatrix3d& transform) {
  return answer(&OdModelerGeometry::getTransformation, transform);
}

// Returning a void expression is legal in a void function, which lets such operations share
// answer(). m_data keeps the untransformed bytes, so the change lives in the geometry that is now
// in the owner's slot.
void OdModelerGeometryOnDemand::transformBy(const OdGeMatrix3d& transform) {
  return answer(&OdModelerGeometry::transformBy, transform);
}

// Creation needs a target too: the stored bytes must first yield a body, which then receives the
// call. Without one it ends at the default implementation.
void OdModelerGeometryOnDemand::createBox(double xLength, double yLength, double zLength) {
  return answer(&OdModelerGeometry::createBox, xLength, yLength, zLength);
}

// All four values are doubles, so a swapped pair would compile. The order has to remain height, x
// radius, y radius, top x radius.
void OdModelerGeometryOnDemand::createFrustum(double height, double xRadius, double yRadius,
                                              double topXRadius) {
  return answer(&OdModelerGeometry::createFrustum, height, xRadius, yRadius, topXRadius);
}

void OdModelerGeometryOnDemand::createSphere(double radius) {
  return answer(&OdModelerGeometry::createSphere, radius);
}

// The major radius goes first; as with the frustum, the types would not reveal an exchange.
void OdModelerGeometryOnDemand::createTorus(double majorRadius, double minorRadius) {
  return answer(&OdModelerGeometry::createTorus, majorRadius, minorRadius);
}

void OdModelerGeometryOnDemand::createWedge(double xLength, double yLength, double zLength) {
  return answer(&OdModelerGeometry::createWedge, xLength, yLength, zLength);
}

OdResult OdModelerGeometryOnDemand::modelerOperationA(OdModelerWord word1, double value1,
                                                      double value2, OdModelerWord word2) {
  return answer(&OdModelerGeometry::modelerOperationA, word1, value1, value2, word2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationB(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, double value,
                                                      OdModelerWord word4) {
  return answer(&OdModelerGeometry::modelerOperationB, word1, word2, word3, value, word4);
}

// Operations without parameters leave both packs of answer() empty.
void OdModelerGeometryOnDemand::clearColorAttributes() {
  return answer(&OdModelerGeometry::clearColorAttributes);
}

void OdModelerGeometryOnDemand::clearMaterialAttributes() {
  return answer(&OdModelerGeometry::clearMaterialAttributes);
}

void OdModelerGeometryOnDemand::clearMaterialMapperAttributes() {
  return answer(&OdModelerGeometry::clearMaterialMapperAttributes);
}

bool OdModelerGeometryOnDemand::hasTrueColorAttributes() {
  return answer(&OdModelerGeometry::hasTrueColorAttributes);
}

OdResult OdModelerGeometryOnDemand::getPlane(OdGePlane& plane) {
  return answer(&OdModelerGeometry::getPlane, plane);
}

bool OdModelerGeometryOnDemand::setMmPerUnit(double mmPerUnit) {
  return answer(&OdModelerGeometry::setMmPerUnit, mmPerUnit);
}

bool OdModelerGeometryOnDemand::getMmPerUnit(double& mmPerUnit) {
  return answer(&OdModelerGeometry::getMmPerUnit, mmPerUnit);
}

OdUInt32 OdModelerGeometryOnDemand::bodyKind() {
  return answer(&OdModelerGeometry::bodyKind);
}

// body is a smart pointer held by value, so the second geometry stays referenced for the whole
// call even if the swap in the owner's slot releases other objects.
OdResult OdModelerGeometryOnDemand::modelerOperationC(OdModelerWord word1,
                                                      OdModelerGeometryPtr body,
                                                      OdModelerWord word2) {
  return answer(&OdModelerGeometry::modelerOperationC, word1, body, word2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationD(OdModelerWord word,
                                                      OdModelerGeometryPtr body) {
  return answer(&OdModelerGeometry::modelerOperationD, word, body);
}

OdResult OdModelerGeometryOnDemand::regionOperationA(OdModelerWord word) {
  return answer(&OdModelerGeometry::regionOperationA, word);
}

OdResult OdModelerGeometryOnDemand::getPerimeter(double& perimeter) {
  return answer(&OdModelerGeometry::getPerimeter, perimeter);
}

// With thirteen arguments of one type the compiler checks their number against the interface but
// not their order, so word1 to word13 must be listed in sequence.
OdResult OdModelerGeometryOnDemand::regionOperationB(OdModelerWord word1, OdModelerWord word2,
                                                     OdModelerWord word3, OdModelerWord word4,
                                                     OdModelerWord word5, OdModelerWord word6,
                                                     OdModelerWord word7, OdModelerWord word8,
                                                     OdModelerWord word9, OdModelerWord word10,
                                                     OdModelerWord word11, OdModelerWord word12,
                                                     OdModelerWord word13) {
  return answer(&OdModelerGeometry::regionOperationB, word1, word2, word3, word4, word5, word6,
                word7, word8, word9, word10, word11, word12, word13);
}

// Unlike the forwarders around it, this answers at once and does not call realModeler, so neither
// the stored bytes nor the owner's slot change.
OdResult OdModelerGeometryOnDemand::clearBody() {
  return eNotImplementedYet;
}

OdResult OdModelerGeometryOnDemand::modelerOperationE(OdModelerWord word1, OdModelerWord word2,
                                                      double value, OdModelerWord word3) {
  return answer(&OdModelerGeometry::modelerOperationE, word1, word2, value, word3);
}

OdResult OdModelerGeometryOnDemand::modelerOperationF(OdModelerWord word) {
  return answer(&OdModelerGeometry::modelerOperationF, word);
}

OdResult OdModelerGeometryOnDemand::solidOperationA(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3, OdModelerWord word4) {
  return answer(&OdModelerGeometry::solidOperationA, word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::solidOperationB(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3, OdModelerWord word4,
                                                    OdModelerWord word5, OdModelerWord word6,
                                                    OdModelerWord word7, OdModelerWord word8) {
  return answer(&OdModelerGeometry::solidOperationB, word1, word2, word3, word4, word5, word6,
                word7, word8);
}

OdResult OdModelerGeometryOnDemand::solidOperationC(OdModelerWord word1, OdModelerWord word2) {
  return answer(&OdModelerGeometry::solidOperationC, word1, word2);
}

OdResult OdModelerGeometryOnDemand::solidOperationD(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3) {
  return answer(&OdModelerGeometry::solidOperationD, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::solidOperationE(OdModelerWord word1, OdModelerWord word2,
                                                    OdModelerWord word3) {
  return answer(&OdModelerGeometry::solidOperationE, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::solidOperationF() {
  return answer(&OdModelerGeometry::solidOperationF);
}

OdResult OdModelerGeometryOnDemand::solidOperationG(double value) {
  return answer(&OdModelerGeometry::solidOperationG, value);
}

OdResult OdModelerGeometryOnDemand::solidOperationH(OdModelerWord word) {
  return answer(&OdModelerGeometry::solidOperationH, word);
}

OdResult OdModelerGeometryOnDemand::modelerOperationG(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  return answer(&OdModelerGeometry::modelerOperationG, word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::modelerOperationH(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4,
                                                      OdModelerWord word5) {
  return answer(&OdModelerGeometry::modelerOperationH, word1, word2, word3, word4, word5);
}

OdResult OdModelerGeometryOnDemand::solidOperationI(double value1, OdModelerWord word,
                                                    double value2, double value3) {
  return answer(&OdModelerGeometry::solidOperationI, value1, word, value2, value3);
}

OdResult OdModelerGeometryOnDemand::modelerOperationI(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, double value1,
                                                      double value2, OdModelerWord word4,
                                                      OdModelerWord word5) {
  return answer(&OdModelerGeometry::modelerOperationI, word1, word2, word3, value1, value2, word4,
                word5);
}

OdResult OdModelerGeometryOnDemand::modelerOperationJ(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  return answer(&OdModelerGeometry::modelerOperationJ, word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::reservedOperationA(OdModelerWord word1, OdModelerWord word2,
                                                       OdModelerWord word3, OdModelerWord word4,
                                                       OdModelerWord word5) {
  return answer(&OdModelerGeometry::reservedOperationA, word1, word2, word3, word4, word5);
}

OdResult OdModelerGeometryOnDemand::reservedOperationB(OdModelerWord word1, OdModelerWord word2) {
  return answer(&OdModelerGeometry::reservedOperationB, word1, word2);
}

OdResult OdModelerGeometryOnDemand::reservedOperationC(OdModelerWord word1, OdModelerWord word2) {
  return answer(&OdModelerGeometry::reservedOperationC, word1, word2);
}

// Has the same parameter list as reservedOperationF, so only the member pointer tells the two
// apart, and naming the wrong one would compile.
OdResult OdModelerGeometryOnDemand::reservedOperationD(OdModelerWord word1, OdModelerWord word2,
                                                       OdModelerWord word3, OdModelerWord word4,
                                                       OdModelerWord word5, OdModelerWord word6,
                                                       OdModelerWord word7) {
  return answer(&OdModelerGeometry::reservedOperationD, word1, word2, word3, word4, word5, word6,
                word7);
}

OdResult OdModelerGeometryOnDemand::reservedOperationE(OdModelerWord word1, OdModelerWord word2) {
  return answer(&OdModelerGeometry::reservedOperationE, word1, word2);
}

OdResult OdModelerGeometryOnDemand::reservedOperationF(OdModelerWord word1, OdModelerWord word2,
                                                       OdModelerWord word3, OdModelerWord word4,
                                                       OdModelerWord word5, OdModelerWord word6,
                                                       OdModelerWord word7) {
  return answer(&OdModelerGeometry::reservedOperationF, word1, word2, word3, word4, word5, word6,
                word7);
}

OdResult OdModelerGeometryOnDemand::modelerOperationK(OdModelerWord word) {
  return answer(&OdModelerGeometry::modelerOperationK, word);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationA(OdModelerWord word) {
  return answer(&OdModelerGeometry::surfaceOperationA, word);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationB(double value, OdModelerWord word1,
                                                      OdModelerWord word2) {
  return answer(&OdModelerGeometry::surfaceOperationB, value, word1, word2);
}

OdResult OdModelerGeometryOnDemand::regionOperationC(OdModelerWord word1, OdModelerWord word2,
                                                     OdModelerWord word3, OdModelerWord word4,
                                                     OdModelerWord word5, OdModelerWord word6) {
  return answer(&OdModelerGeometry::regionOperationC, word1, word2, word3, word4, word5, word6);
}

OdResult OdModelerGeometryOnDemand::regionOperationD(OdModelerWord word1, OdModelerWord word2,
                                                     OdModelerWord word3, OdModelerWord word4,
                                                     OdModelerWord word5) {
  return answer(&OdModelerGeometry::regionOperationD, word1, word2, word3, word4, word5);
}

// entity is filled by the target and not here, so what it holds when there is no real geometry is
// decided by the base class default.
OdResult OdModelerGeometryOnDemand::createSubentityEntity(const OdDbSubentityId& subentity,
                                                          OdDbEntityPtr& entity) {
  return answer(&OdModelerGeometry::createSubentityEntity, subentity, entity);
}

OdResult OdModelerGeometryOnDemand::modelerOperationL(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, double value) {
  return answer(&OdModelerGeometry::modelerOperationL, word1, word2, word3, value);
}

OdResult OdModelerGeometryOnDemand::modelerOperationM(OdModelerWord word) {
  return answer(&OdModelerGeometry::modelerOperationM, word);
}

OdResult OdModelerGeometryOnDemand::modelerOperationN(OdModelerWord word, double value) {
  return answer(&OdModelerGeometry::modelerOperationN, word, value);
}

OdResult OdModelerGeometryOnDemand::modelerOperationO(OdModelerWord word, double value) {
  return answer(&OdModelerGeometry::modelerOperationO, word, value);
}

OdResult OdModelerGeometryOnDemand::modelerOperationP(OdModelerWord word1, OdModelerWord word2) {
  return answer(&OdModelerGeometry::modelerOperationP, word1, word2);
}

// entityPath is passed on without a null test; what a null means is up to the target.
OdResult OdModelerGeometryOnDemand::getSubentPathsAtGsMarker(OdDb::SubentType type,
                                                             OdGsMarker marker,
                                                             const OdGePoint3d& pickPoint,
                                                             const OdGeMatrix3d& viewTransform,
                                                             OdDbSubentityPathArray& paths,
                                                             const OdDbObjectIdArray* entityPath) {
  return answer(&OdModelerGeometry::getSubentPathsAtGsMarker, type, marker, pickPoint,
                viewTransform, paths, entityPath);
}

OdResult OdModelerGeometryOnDemand::getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                             OdGsMarkerArray& markers) {
  return answer(&OdModelerGeometry::getGsMarkersAtSubentPath, path, markers);
}

// The pair is returned by value, so the object itself depends neither on the wrapper nor on the
// local reference in answer(), both of which may be gone by then.
OdModelerWordPair OdModelerGeometryOnDemand::modelerQueryA(OdModelerWord word) {
  return answer(&OdModelerGeometry::modelerQueryA, word);
}

OdUInt32 OdModelerGeometryOnDemand::modelerQueryB(OdModelerWord word) {
  return answer(&OdModelerGeometry::modelerQueryB, word);
}

// The target fills the caller's array, which remains after answer() has dropped its own reference
// to the geometry.
bool OdModelerGeometryOnDemand::getEdgeCurves(OdGeCurve3dSharedPtrArray& curves) {
  return answer(&OdModelerGeometry::getEdgeCurves, curves);
}

OdResult OdModelerGeometryOnDemand::reservedOperationG(OdModelerWord word) {
  return answer(&OdModelerGeometry::reservedOperationG, word);
}

OdUInt32 OdModelerGeometryOnDemand::reservedQueryA() {
  return answer(&OdModelerGeometry::reservedQueryA);
}

// The colour is changed in the geometry placed in the owner's slot, and m_data is not rewritten. A
// later getSubentColor sees the change when it is asked of the slot's modeler, not of a wrapper
// that was kept.
OdResult OdModelerGeometryOnDemand::setSubentColor(const OdDbSubentityId& subentity,
                                                   const OdCmColor& color) {
  return answer(&OdModelerGeometry::setSubentColor, subentity, color);
}

OdResult OdModelerGeometryOnDemand::getSubentColor(const OdDbSubentityId& subentity,
                                                   OdCmColor& color) {
  return answer(&OdModelerGeometry::getSubentColor, subentity, color);
}

OdResult OdModelerGeometryOnDemand::setSubentMaterial(const OdDbSubentityId& subentity,
                                                      OdDbObjectId materialId) {
  return answer(&OdModelerGeometry::setSubentMaterial, subentity, materialId);
}

// Delivers the material as a 64-bit handle, while setSubentMaterial takes an object id, so a value
// read here cannot be passed back there without a conversion by the caller.
OdResult OdModelerGeometryOnDemand::getSubentMaterial(const OdDbSubentityId& subentity,
                                                      OdUInt64& materialHandle) {
  return answer(&OdModelerGeometry::getSubentMaterial, subentity, materialHandle);
}

// The three settings come as pointers and are not read here, so a null reaches the target as it
// is. The getter below takes references instead and needs a variable for each.
OdResult OdModelerGeometryOnDemand::setSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                            const OdGeMatrix3d& transform,
                                                            const OdUInt8* projection,
                                                            const OdUInt8* tiling,
                                                            const OdUInt8* autoTransform) {
  return answer(&OdModelerGeometry::setSubentMaterialMapper, subentity, transform, projection,
                tiling, autoTransform);
}

OdResult OdModelerGeometryOnDemand::getSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                            OdGeMatrix3d& transform,
                                                            OdUInt8& projection, OdUInt8& tiling,
                                                            OdUInt8& autoTransform) {
  return answer(&OdModelerGeometry::getSubentMaterialMapper, subentity, transform, projection,
                tiling, autoTransform);
}

OdResult OdModelerGeometryOnDemand::modelerOperationQ(OdModelerWord word1, OdModelerWord word2,
                                                      double value1, double value2) {
  return answer(&OdModelerGeometry::modelerOperationQ, word1, word2, value1, value2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationR(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  return answer(&OdModelerGeometry::modelerOperationR, word1, word2, word3, word4);
}

OdResult OdModelerGeometryOnDemand::modelerOperationS(OdModelerWord word1, OdModelerWord word2) {
  return answer(&OdModelerGeometry::modelerOperationS, word1, word2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationT(OdModelerWord word1, OdRxObjectPtr object,
                                                      OdModelerWord word2) {
  return answer(&OdModelerGeometry::modelerOperationT, word1, object, word2);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationC(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4) {
  return answer(&OdModelerGeometry::surfaceOperationC, word1, word2, word3, word4);
}

// object stands first here, while modelerOperationT takes it second. Being held by value, it stays
// referenced until the call is over.
OdResult OdModelerGeometryOnDemand::surfaceOperationD(OdRxObjectPtr object, OdModelerWord word1,
                                                      OdModelerWord word2, OdModelerWord word3) {
  return answer(&OdModelerGeometry::surfaceOperationD, object, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::modelerOperationU(OdModelerWord word, double value1,
                                                      double value2) {
  return answer(&OdModelerGeometry::modelerOperationU, word, value1, value2);
}

OdResult OdModelerGeometryOnDemand::modelerOperationV(OdModelerWord word1, OdModelerWord word2) {
  return answer(&OdModelerGeometry::modelerOperationV, word1, word2);
}

OdResult OdModelerGeometryOnDemand::setFacesDoubleSided(OdModelerWord flag) {
  return answer(&OdModelerGeometry::setFacesDoubleSided, flag);
}

OdResult OdModelerGeometryOnDemand::surfaceOperationE(OdModelerWord word) {
  return answer(&OdModelerGeometry::surfaceOperationE, word);
}

// The nine outputs are passed by reference and not initialised here, so the result code has to be
// looked at before they are used. In each pair U comes before V; degrees, control point counts and
// knots are same-typed pairs that the compiler would also accept the wrong way round.
OdResult OdModelerGeometryOnDemand::getNurbSurfaceData(
    int& degreeInU, int& degreeInV, bool& rational, int& controlPointsInU, int& controlPointsInV,
    OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights, OdGeKnotVector& knotsInU,
    OdGeKnotVector& knotsInV) {
  return answer(&OdModelerGeometry::getNurbSurfaceData, degreeInU, degreeInV, rational,
                controlPointsInU, controlPointsInV, controlPoints, weights, knotsInU, knotsInV);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationA(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, OdModelerWord word4,
                                                          OdModelerWord word5, OdModelerWord word6,
                                                          OdModelerWord word7, OdModelerWord word8,
                                                          OdModelerWord word9) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationA, word1, word2, word3, word4, word5, word6,
                word7, word8, word9);
}

// The four queries from here to nurbSurfaceQueryD have identical signatures, so a wrong member
// pointer would compile and deliver a different count.
OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryA(int& count) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryA, count);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryB(int& count) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryB, count);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryC(int& count) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryC, count);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryD(int& count) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryD, count);
}

// knots is the caller's object and keeps its old contents if the target does not write to it.
OdResult OdModelerGeometryOnDemand::getUKnots(OdGeKnotVector& knots) {
  return answer(&OdModelerGeometry::getUKnots, knots);
}

OdResult OdModelerGeometryOnDemand::getVKnots(OdGeKnotVector& knots) {
  return answer(&OdModelerGeometry::getVKnots, knots);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryE(int& degree) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryE, degree);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryF(int& degree) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryF, degree);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryG(bool& closed) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryG, closed);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryH(bool& closed) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryH, closed);
}

OdResult OdModelerGeometryOnDemand::isPeriodicInU(bool& periodic) {
  return answer(&OdModelerGeometry::isPeriodicInU, periodic);
}

OdResult OdModelerGeometryOnDemand::isPeriodicInV(bool& periodic) {
  return answer(&OdModelerGeometry::isPeriodicInV, periodic);
}

OdResult OdModelerGeometryOnDemand::getPeriodInU(double& period) {
  return answer(&OdModelerGeometry::getPeriodInU, period);
}

OdResult OdModelerGeometryOnDemand::getPeriodInV(double& period) {
  return answer(&OdModelerGeometry::getPeriodInV, period);
}

// Shares its parameter list with nurbSurfaceOperationD and nurbSurfaceOperationS, so the name in
// the member pointer is the thing to check when one of them is changed.
OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationB(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationB, value1, value2, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationC(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, OdModelerWord word4,
                                                          OdModelerWord word5,
                                                          OdModelerWord word6) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationC, value1, value2, word1, word2, word3,
                word4, word5, word6);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationD(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationD, value1, value2, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationE(double value1, double value2,
                                                          OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationE, value1, value2, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceQueryI(bool& closed) {
  return answer(&OdModelerGeometry::nurbSurfaceQueryI, closed);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationF(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationF, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationG(OdModelerWord word1,
                                                          OdModelerWord word2) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationG, word1, word2);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationH(double value1, double value2,
                                                          OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationH, value1, value2, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationI(OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationI, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationJ(OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationJ, word);
}

// The value comes first and the word second, the reverse of modelerOperationN and
// modelerOperationO.
OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationK(double value, OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationK, value, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationL(double value, OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationL, value, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationM(double value, OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationM, value, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationN(double value, OdModelerWord word1,
                                                          OdModelerWord word2) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationN, value, word1, word2);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationO(double value, OdModelerWord word1,
                                                          OdModelerWord word2) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationO, value, word1, word2);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationP(OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationP, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationQ(OdModelerWord word) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationQ, word);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationR(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, OdModelerWord word4,
                                                          OdModelerWord word5) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationR, word1, word2, word3, word4, word5);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationS(double value1, double value2,
                                                          OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationS, value1, value2, word1, word2, word3);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationT(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationT, word1, word2, word3);
}

// Both counts are ints, so U must stay ahead of V here to match the interface.
OdResult OdModelerGeometryOnDemand::getControlPoints(int& countInU, int& countInV,
                                                     OdGePoint3dArray& points) {
  return answer(&OdModelerGeometry::getControlPoints, countInU, countInV, points);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationU(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationU, word1, word2, word3);
}

// The indices are not checked against the control point counts here; what an index out of range
// does is decided by the target.
OdResult OdModelerGeometryOnDemand::getControlPointAt(int indexInU, int indexInV,
                                                      OdGePoint3d& point, double& weight,
                                                      bool& flag) {
  return answer(&OdModelerGeometry::getControlPointAt, indexInU, indexInV, point, weight, flag);
}

OdResult OdModelerGeometryOnDemand::nurbSurfaceOperationV(OdModelerWord word1, OdModelerWord word2,
                                                          OdModelerWord word3, double value) {
  return answer(&OdModelerGeometry::nurbSurfaceOperationV, word1, word2, word3, value);
}

// Addresses the body as a whole, so it takes no subentity id as setSubentColor does. The change
// again goes to the geometry and not into m_data.
OdResult OdModelerGeometryOnDemand::setBodyColor(const OdCmColor& color) {
  return answer(&OdModelerGeometry::setBodyColor, color);
}

OdResult OdModelerGeometryOnDemand::setBodyMaterial(OdDbObjectId materialId) {
  return answer(&OdModelerGeometry::setBodyMaterial, materialId);
}

// As in setSubentMaterialMapper, the three pointers are passed on unread, null included.
OdResult OdModelerGeometryOnDemand::setBodyMaterialMapper(const OdGeMatrix3d& transform,
                                                          const OdUInt8* projection,
                                                          const OdUInt8* tiling,
                                                          const OdUInt8* autoTransform) {
  return answer(&OdModelerGeometry::setBodyMaterialMapper, transform, projection, tiling,
                autoTransform);
}

// Eight words of one type give the compiler nothing to check but their number, so their sequence
// has to follow the declaration.
OdResult OdModelerGeometryOnDemand::modelerOperationW(OdModelerWord word1, OdModelerWord word2,
                                                      OdModelerWord word3, OdModelerWord word4,
                                                      OdModelerWord word5, OdModelerWord word6,
                                                      OdModelerWord word7, OdModelerWord word8) {
  return answer(&OdModelerGeometry::modelerOperationW, word1, word2, word3, word4, word5, word6,
                word7, word8);
}
