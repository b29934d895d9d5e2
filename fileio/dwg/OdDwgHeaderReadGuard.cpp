/*
 * Wraps another DWG filer and hands the caller's reads on to it, while keeping a record of what
 * was read and from where. Each read method first calls step(), which numbers the read and decides
 * whether the inner filer is asked, a zero or empty value is given instead, or the reading stops
 * with an error. Values that come from the inner filer may then be judged by check(), which
 * remembers the first doubtful read, or by noted(), which remembers object ids with their read
 * number. The read number, counted from 0 since the last setInner(), is what ties these records
 * together. Writing is refused.
 */
#include "fileio/dwg/internal/OdDwgHeaderReadGuard.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <cstring>

namespace {

// Larger magnitudes come of damaged bits, not of a drawing (an empty drawing's extents are 1e20).
constexpr double kLargestPlausible = 1e100;

// The write methods below all end here, and since this is marked as not returning, none of them
// needs anything after the call.
[[noreturn]] void readOnly() {
  throw OdError(eNotApplicable);
}

} // namespace

// Starts a new pass: the count and the records of the pass before are dropped, so read numbers
// start again at 0. The resume settings that step() uses (read, position and count) are not
// touched here and carry over from one pass to the next. The inner filer is kept as a plain
// pointer and must outlive the reads made through this object.
void OdDwgHeaderReadGuard::setInner(OdDbDwgFiler* inner, std::size_t limit, bool zerosAfterLimit) {
  m_pInner = inner;
  m_limit = limit;
  m_zerosAfterLimit = zerosAfterLimit;
  m_reads = 0;
  // kNoLimit doubles as the mark for "none so far", which check() tests before it stores a read
  // number.
  m_firstImplausible = kNoLimit;
  m_ids.clear();
  m_positions.clear();
  m_textReads.clear();
}

// Gives the number of the earliest read that returned this id: noted() appends in reading order,
// so the first match is the earliest. A null id is not recorded, so asking for one gives kNoLimit,
// as does an id that was not met.
std::size_t OdDwgHeaderReadGuard::firstReadOf(const OdDbObjectId& id) const {
  for (const auto& [read, given] : m_ids) {
    if (given == id)
      return read;
  }
  return kNoLimit;
}

// Passes the id through unchanged, so that it can wrap the inner read in one expression. It must
// run after step(), which has already raised the count: the read in progress is therefore m_reads
// - 1.
OdDbObjectId OdDwgHeaderReadGuard::noted(const OdDbObjectId& id) {
  if (!id.isNull())
    m_ids.emplace_back(m_reads - 1, id);
  return id;
}

// Numbers the next read and tells whether the inner filer is to be asked for it; on false the
// caller must give a zero or empty value and leave the inner filer alone. With a limit of 5, reads
// 0 to 4 get past the limit tests and the sixth call either throws or answers false. The count
// rises before the inner read is made, so if that read throws, m_reads - 1 is the number of the
// read that failed.
bool OdDwgHeaderReadGuard::step() {
  if (m_reads >= m_limit && !m_zerosAfterLimit)
    throw OdError(kStopped);
  // Past the limit the count still rises, but no position is stored and the inner filer stays
  // where it is. m_positions can thus be shorter than the number of reads.
  if (m_reads >= m_limit) {
    ++m_reads;
    return false;
  }
  // The position is taken before a possible jump below, so entry n tells where the inner filer
  // stood when read n was asked for. For the resume read that is the place the jump left, not the
  // one it went to.
  m_positions.push_back(m_pInner->tell());
  const std::size_t read = m_reads++;
  // The jump happens once, at the first read of the skipped run, so the inner filer already stands
  // at the resume position when the run ends.
  if (read == m_resumeRead)
    m_pInner->seek(static_cast<OdInt64>(m_resumePosition), OdDb::kSeekFromStart);
  // Reads from m_resumeRead on, m_resumeCount of them, get zero values. With a resume read of 10
  // and a count of 3, reads 10, 11 and 12 are answered without the inner filer and read 13 takes
  // the data at the resume position; with a count of 0, read 10 itself does. The first test also
  // keeps the subtraction from going below zero.
  return read < m_resumeRead || read - m_resumeRead >= m_resumeCount;
}

// Keeps the number of the first doubtful read and ignores later ones, since one wrong value tends
// to be followed by more. Nothing is thrown: the caller of the read still gets the value, and the
// reading goes on.
void OdDwgHeaderReadGuard::check(bool plausible) {
  if (!plausible && m_firstImplausible == kNoLimit)
    m_firstImplausible = m_reads - 1;
}

// The finite test turns away NaN and the infinities. The bound itself is excluded: 1e20 and -1e20
// pass, 1e100 does not.
bool OdDwgHeaderReadGuard::plausible(double value) {
  return std::isfinite(value) && std::fabs(value) < kLargestPlausible;
}

// This and the queries after it, up to bitsLeft(), go straight to the inner filer. They are not
// reads, so they neither count towards the limit nor leave a position.
OdDb::FilerType OdDwgHeaderReadGuard::filerType() const {
  return m_pInner->filerType();
}

OdDb::DwgVersion OdDwgHeaderReadGuard::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  return m_pInner->dwgVersion(maintReleaseVer);
}

OdDbDatabase* OdDwgHeaderReadGuard::database() const {
  return m_pInner->database();
}

OdDbFilerController* OdDwgHeaderReadGuard::controller() const {
  return m_pInner->controller();
}

OdUInt64 OdDwgHeaderReadGuard::bitsLeft(RecordPart part) const {
  return m_pInner->bitsLeft(part);
}

// Booleans, integers, handles and raw bytes are counted but not judged, as any bit pattern is a
// possible value for them. Only doubles, text, points, vectors and scales go through check().
bool OdDwgHeaderReadGuard::readBool() {
  return step() ? m_pInner->readBool() : false;
}

OdInt8 OdDwgHeaderReadGuard::readInt8() {
  return step() ? m_pInner->readInt8() : OdInt8(0);
}

OdUInt8 OdDwgHeaderReadGuard::readUInt8() {
  return step() ? m_pInner->readUInt8() : OdUInt8(0);
}

OdInt16 OdDwgHeaderReadGuard::readInt16() {
  return step() ? m_pInner->readInt16() : OdInt16(0);
}

OdUInt16 OdDwgHeaderReadGuard::readUInt16() {
  return step() ? m_pInner->readUInt16() : OdUInt16(0);
}

OdInt32 OdDwgHeaderReadGuard::readInt32() {
  return step() ? m_pInner->readInt32() : 0;
}

OdUInt32 OdDwgHeaderReadGuard::readUInt32() {
  return step() ? m_pInner->readUInt32() : 0u;
}

OdInt64 OdDwgHeaderReadGuard::readInt64() {
  return step() ? m_pInner->readInt64() : OdInt64(0);
}

OdUInt64 OdDwgHeaderReadGuard::readUInt64() {
  return step() ? m_pInner->readUInt64() : OdUInt64(0);
}

// A substituted 0.0 returns before the check, so only a value that came from the inner filer can
// mark a read as implausible.
double OdDwgHeaderReadGuard::readDouble() {
  if (!step())
    return 0.0;
  const double value = m_pInner->readDouble();
  check(plausible(value));
  return value;
}

OdString OdDwgHeaderReadGuard::readString() {
  const bool read = step();
  // Noted for substituted strings as well, so the list holds the number of each text read of the
  // pass whether or not data was behind it.
  m_textReads.push_back(m_reads - 1);
  if (!read)
    return OdString();
  const OdString value = m_pInner->readString();
  // A control character below 0x20 other than tab, line feed or carriage return makes the text
  // doubtful; the loop stops at the first one. An empty string counts as printable.
  bool printable = true;
  for (int i = 0; i < value.length() && printable; ++i) {
    const OdChar c = value.wideChars()[i];
    printable = c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
  }
  check(printable);
  return value;
}

// The whole chunk is one read whatever its length. When the inner filer is not asked, the buffer
// is emptied so that the caller does not take its earlier content for data.
void OdDwgHeaderReadGuard::readBinaryChunk(OdBinaryData& buffer) {
  if (step())
    m_pInner->readBinaryChunk(buffer);
  else
    buffer.clear();
}

// The buffer must have room for numBytes even when the inner filer is skipped, as it is then
// filled with that many zeros.
void OdDwgHeaderReadGuard::readBytes(void* buffer, OdUInt32 numBytes) {
  if (step())
    m_pInner->readBytes(buffer, numBytes);
  else
    std::memset(buffer, 0, numBytes);
}

// A raw handle is not an object id, so it is not recorded and firstReadOf() cannot find it.
OdDbHandle OdDwgHeaderReadGuard::readDbHandle() {
  return step() ? m_pInner->readDbHandle() : OdDbHandle();
}

// The four id reads differ only in the kind of reference they ask the inner filer for. Each
// records its id through noted(); a substituted null id goes past it.
OdDbObjectId OdDwgHeaderReadGuard::readSoftOwnershipId() {
  return step() ? noted(m_pInner->readSoftOwnershipId()) : OdDbObjectId();
}

OdDbObjectId OdDwgHeaderReadGuard::readHardOwnershipId() {
  return step() ? noted(m_pInner->readHardOwnershipId()) : OdDbObjectId();
}

OdDbObjectId OdDwgHeaderReadGuard::readSoftPointerId() {
  return step() ? noted(m_pInner->readSoftPointerId()) : OdDbObjectId();
}

OdDbObjectId OdDwgHeaderReadGuard::readHardPointerId() {
  return step() ? noted(m_pInner->readHardPointerId()) : OdDbObjectId();
}

// A point, vector or scale is a single read, although it holds several numbers: read numbers count
// calls, not doubles. One bad coordinate is enough to mark the read.
OdGePoint2d OdDwgHeaderReadGuard::readPoint2d() {
  if (!step())
    return OdGePoint2d();
  const OdGePoint2d value = m_pInner->readPoint2d();
  check(plausible(value.x) && plausible(value.y));
  return value;
}

OdGePoint3d OdDwgHeaderReadGuard::readPoint3d() {
  if (!step())
    return OdGePoint3d();
  const OdGePoint3d value = m_pInner->readPoint3d();
  check(plausible(value.x) && plausible(value.y) && plausible(value.z));
  return value;
}

OdGeVector2d OdDwgHeaderReadGuard::readVector2d() {
  if (!step())
    return OdGeVector2d();
  const OdGeVector2d value = m_pInner->readVector2d();
  check(plausible(value.x) && plausible(value.y));
  return value;
}

OdGeVector3d OdDwgHeaderReadGuard::readVector3d() {
  if (!step())
    return OdGeVector3d();
  const OdGeVector3d value = m_pInner->readVector3d();
  check(plausible(value.x) && plausible(value.y) && plausible(value.z));
  return value;
}

// The substitute is whatever a default-made OdGeScale3d holds, and it is not checked.
OdGeScale3d OdDwgHeaderReadGuard::readScale3d() {
  if (!step())
    return OdGeScale3d();
  const OdGeScale3d value = m_pInner->readScale3d();
  check(plausible(value.sx) && plausible(value.sy) && plausible(value.sz));
  return value;
}

OdInt32 OdDwgHeaderReadGuard::readRawInt32() {
  return step() ? m_pInner->readRawInt32() : 0;
}

// The filer interface asks for write methods too; here each one throws eNotApplicable before it
// touches the inner filer, the count or the records.
void OdDwgHeaderReadGuard::writeBool(bool) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeInt8(OdInt8) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeUInt8(OdUInt8) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeInt16(OdInt16) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeUInt16(OdUInt16) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeInt32(OdInt32) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeUInt32(OdUInt32) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeInt64(OdInt64) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeUInt64(OdUInt64) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeDouble(double) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeString(const OdString&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeBinaryChunk(const OdUInt8*, OdUInt32) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeBytes(const void*, OdUInt32) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeDbHandle(const OdDbHandle&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeSoftOwnershipId(const OdDbObjectId&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeHardOwnershipId(const OdDbObjectId&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeSoftPointerId(const OdDbObjectId&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeHardPointerId(const OdDbObjectId&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writePoint2d(const OdGePoint2d&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writePoint3d(const OdGePoint3d&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeVector2d(const OdGeVector2d&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeVector3d(const OdGeVector3d&) {
  readOnly();
}
void OdDwgHeaderReadGuard::writeScale3d(const OdGeScale3d&) {
  readOnly();
}
