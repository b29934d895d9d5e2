#include "database/core/values/OdDbFilerUtils.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/streams/OdStreamBuf.h"

#include <array>

namespace {

// Three byte tables: -6..479, 1000..1071 and 5000..5020.
constexpr int kLowFirst = -6;
constexpr int kLowLast = 479;
constexpr int kXDataFirst = 1000;
constexpr int kXDataLast = 1071;
constexpr int kEngineFirst = 5000;
constexpr int kEngineLast = 5020;

template <int First, int Last>
constexpr std::array<OdDxfValueKind, Last - First + 1> buildKindTable() {
  std::array<OdDxfValueKind, Last - First + 1> table{};
  struct Row {
    int first;
    int last;
    OdDxfValueKind kind;
  };
  constexpr Row kRows[] = {
#define OD_DXF_CODE_KIND(first, last, kind) {first, last, OdDxfValueKind::kind},
#include "database/core/values/OdDxfCodeKinds.def"
  };
  for (const Row& row : kRows) {
    for (int code = row.first; code <= row.last; ++code) {
      if (code >= First && code <= Last)
        table[code - First] = row.kind;
    }
  }
  return table;
}

constexpr auto kLowKinds = buildKindTable<kLowFirst, kLowLast>();
constexpr auto kXDataKinds = buildKindTable<kXDataFirst, kXDataLast>();
constexpr auto kEngineKinds = buildKindTable<kEngineFirst, kEngineLast>();

} // namespace

OdDxfValueKind oddbDxfCodeValueType(int groupCode) {
  if (groupCode >= kLowFirst && groupCode <= kLowLast)
    return kLowKinds[groupCode - kLowFirst];
  if (groupCode >= kXDataFirst && groupCode <= kXDataLast)
    return kXDataKinds[groupCode - kXDataFirst];
  if (groupCode >= kEngineFirst && groupCode <= kEngineLast)
    return kEngineKinds[groupCode - kEngineFirst];
  return OdDxfValueKind::NoValue;
}

void oddbWriteIdArray(OdDbDwgFiler* filer, const OdDbObjectIdArray& ids) {
  if (filer->filerType() == OdDb::kFileFiler) {
    // A file keeps the ids in the handle stream, apart from the count in the data stream, so the
    // count of the ids actually written can follow them.
    OdInt32 written = 0;
    for (const OdDbObjectId& id : ids) {
      if (id.isErased())
        continue;
      filer->writeSoftPointerId(id);
      ++written;
    }
    filer->writeInt32(written);
    return;
  }
  filer->writeInt32(OdInt32(ids.length()));
  for (const OdDbObjectId& id : ids)
    filer->writeSoftPointerId(id);
}

OdUInt64 odrxStreamReadRaw64(OdStreamBuf* stream) {
  OdUInt8 bytes[8];
  stream->getBytes(bytes, sizeof(bytes));
  OdUInt64 value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}
