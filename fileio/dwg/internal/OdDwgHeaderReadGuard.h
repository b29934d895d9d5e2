#pragma once
// OdDwgHeaderReadGuard: the filer through which a recover reads header variables that fail their
// CRC. It hands the reads to the section's own filer and counts them; it notes the first read
// whose value no undamaged header gives (a real that is not finite or beyond 1e100, a text with
// control characters) and the read that first gave each id, and it can end the read before a
// given read, so that what came before it is kept and the rest keeps its defaults, or go on from
// there without reading, which tells the variables a header of the release holds. It can also pass
// over the reads at the damage and go on at a given position, for the reads after it.

#include "database/core/values/OdDbFiler.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class OdDwgHeaderReadGuard : public OdDbDwgFiler {
public:
  // The read that ends a read stopped at its limit.
  static constexpr OdResult kStopped = eUserBreak;

  // Reads through `inner`; with `limit` given, the read of that index (from 0) throws kStopped,
  // or, with `zerosAfterLimit`, that read and those after it give zeros, empty texts and null ids
  // without reading.
  void setInner(OdDbDwgFiler* inner, std::size_t limit = kNoLimit, bool zerosAfterLimit = false);
  // From the next setInner on, the `count` reads from index `read` on give zeros without reading
  // and the reads after them go on from bit `position` of the inner filer; kNoLimit for none.
  void setResume(std::size_t read, std::size_t count, OdUInt64 position) {
    m_resumeRead = read;
    m_resumeCount = count;
    m_resumePosition = position;
  }
  // The inner filer's position at the start of the read of the index, of those handed on;
  // kNoLimit for a read not made.
  OdUInt64 positionOf(std::size_t read) const {
    return read < m_positions.size() ? m_positions[read] : OdUInt64(kNoLimit);
  }
  // Whether the read of the index (handed on or given as a zero) was of a text.
  bool isTextRead(std::size_t read) const {
    return std::find(m_textReads.begin(), m_textReads.end(), read) != m_textReads.end();
  }
  // The reads handed on so far.
  std::size_t reads() const { return m_reads; }
  // The index of the first read that gave a value no undamaged header gives; kNoLimit for none.
  std::size_t firstImplausible() const { return m_firstImplausible; }
  // The number of reads that gave an id of an object of the file.
  std::size_t idsRead() const { return m_ids.size(); }
  // The index of the first read that gave the id; kNoLimit for none.
  std::size_t firstReadOf(const OdDbObjectId& id) const;

  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

  OdDb::FilerType filerType() const override;
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  OdDbDatabase* database() const override;
  OdDbFilerController* controller() const override;
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override;

  bool readBool() override;
  OdInt8 readInt8() override;
  OdUInt8 readUInt8() override;
  OdInt16 readInt16() override;
  OdUInt16 readUInt16() override;
  OdInt32 readInt32() override;
  OdUInt32 readUInt32() override;
  OdInt64 readInt64() override;
  OdUInt64 readUInt64() override;
  double readDouble() override;
  OdString readString() override;
  void readBinaryChunk(OdBinaryData& buffer) override;
  void readBytes(void* buffer, OdUInt32 numBytes) override;
  OdDbHandle readDbHandle() override;
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readSoftPointerId() override;
  OdDbObjectId readHardPointerId() override;
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeScale3d readScale3d() override;
  OdInt32 readRawInt32() override;

  // The guard only reads: OdError 13.
  void writeBool(bool) override;
  void writeInt8(OdInt8) override;
  void writeUInt8(OdUInt8) override;
  void writeInt16(OdInt16) override;
  void writeUInt16(OdUInt16) override;
  void writeInt32(OdInt32) override;
  void writeUInt32(OdUInt32) override;
  void writeInt64(OdInt64) override;
  void writeUInt64(OdUInt64) override;
  void writeDouble(double) override;
  void writeString(const OdString&) override;
  void writeBinaryChunk(const OdUInt8*, OdUInt32) override;
  void writeBytes(const void*, OdUInt32) override;
  void writeDbHandle(const OdDbHandle&) override;
  void writeSoftOwnershipId(const OdDbObjectId&) override;
  void writeHardOwnershipId(const OdDbObjectId&) override;
  void writeSoftPointerId(const OdDbObjectId&) override;
  void writeHardPointerId(const OdDbObjectId&) override;
  void writePoint2d(const OdGePoint2d&) override;
  void writePoint3d(const OdGePoint3d&) override;
  void writeVector2d(const OdGeVector2d&) override;
  void writeVector3d(const OdGeVector3d&) override;
  void writeScale3d(const OdGeScale3d&) override;

private:
  // Counts the read about to be made; at the limit, kStopped. False when the read gives a zero
  // without reading.
  bool step();
  // Notes the read just made as implausible unless `plausible`.
  void check(bool plausible);
  // Notes the id the read just made gave.
  OdDbObjectId noted(const OdDbObjectId& id);
  static bool plausible(double value);

  OdDbDwgFiler* m_pInner = nullptr;
  std::size_t m_limit = kNoLimit;
  bool m_zerosAfterLimit = false;
  std::size_t m_reads = 0;
  std::size_t m_firstImplausible = kNoLimit;
  std::vector<std::pair<std::size_t, OdDbObjectId>> m_ids;
  std::size_t m_resumeRead = kNoLimit;
  std::size_t m_resumeCount = 0;
  OdUInt64 m_resumePosition = 0;
  std::vector<OdUInt64> m_positions;
  std::vector<std::size_t> m_textReads;
};
