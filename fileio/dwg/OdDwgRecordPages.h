#pragma once
// OdDwgRecordPages: which pages of a paged objects section hold object records not read yet, so
// that a single reader can let a decompressed page go once every record in it has been read.

#include "runtime/OdTypes.h"

#include <cstddef>
#include <vector>

class OdDwgRecordPages {
public:
  // `offsets`: the object map's record offsets, in any order; `pageStarts`: the section's page
  // starts, ascending from 0; `length`: the section's length. A record is taken to reach the
  // next record's offset (the section's end for the last), so that every page a record can
  // touch counts it. Offsets at or past the length are left out.
  void plan(std::vector<OdUInt64> offsets, std::vector<OdUInt64> pageStarts, OdUInt64 length);
  bool planned() const { return !m_offsets.empty(); }
  void clear();

  // The page a record at `offset` starts in; false when nothing is planned or the offset lies
  // past the section.
  bool pageOfRecord(OdUInt64 offset, std::size_t& page) const;

  // Marks the record at `offset` read and calls `release(page)` for every page that no unread
  // record lies in any more. An offset that is no planned record's, or one read before, changes
  // nothing.
  template <class Release>
  void recordRead(OdUInt64 offset, Release release) {
    std::size_t first = 0;
    std::size_t last = 0;
    if (!take(offset, first, last))
      return;
    for (std::size_t page = first; page <= last; ++page) {
      if (--m_unread[page] == 0)
        release(page);
    }
  }

private:
  // The pages [first, last] of the record at `offset` when it is planned and unread; marks it.
  bool take(OdUInt64 offset, std::size_t& first, std::size_t& last);
  std::size_t pageOf(OdUInt64 position) const;

  std::vector<OdUInt64> m_offsets; // ascending, distinct
  std::vector<bool> m_read;
  std::vector<OdUInt64> m_pageStarts;
  std::vector<OdUInt32> m_unread; // per page
  OdUInt64 m_length = 0;
};
