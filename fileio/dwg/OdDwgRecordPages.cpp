/*
 * Plans how many unread records touch each page of a section, so that recordRead can release a
 * page when its count falls to 0. plan must run first; rejected input leaves the object cleared,
 * and then no page is found and no record taken. Offsets and page starts stay sorted, since the
 * look-ups are binary searches.
 */
#include "fileio/dwg/OdDwgRecordPages.h"

#include <algorithm>

void OdDwgRecordPages::plan(std::vector<OdUInt64> offsets, std::vector<OdUInt64> pageStarts,
                            OdUInt64 length) {
  clear();
  offsets.erase(std::remove_if(offsets.begin(), offsets.end(),
                               [length](OdUInt64 offset) { return offset >= length; }),
                offsets.end());
  if (offsets.empty() || pageStarts.empty() || pageStarts.front() != 0)
    return;
  std::sort(offsets.begin(), offsets.end());
  // A duplicate would form a record of no length, whose end - 1 lies before its own start.
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  m_offsets = std::move(offsets);
  m_pageStarts = std::move(pageStarts);
  m_length = length;
  m_read.assign(m_offsets.size(), false);
  m_unread.assign(m_pageStarts.size(), 0);
  // With offsets 10 and 50, pages at 0 and 40 and length 100, the first record covers pages 0 to
  // 1, the second page 1: the counts become 1 and 2.
  for (std::size_t i = 0; i < m_offsets.size(); ++i) {
    const OdUInt64 end = i + 1 < m_offsets.size() ? m_offsets[i + 1] : m_length;
    for (std::size_t page = pageOf(m_offsets[i]); page <= pageOf(end - 1); ++page)
      ++m_unread[page];
  }
}

void OdDwgRecordPages::clear() {
  m_offsets.clear();
  m_read.clear();
  m_pageStarts.clear();
  m_unread.clear();
  m_length = 0;
}

std::size_t OdDwgRecordPages::pageOf(OdUInt64 position) const {
  // Page starts 0 and 40 put position 39 in page 0 and 40 in page 1. The subtraction needs a first
  // start of 0, which plan demands.
  const auto after = std::upper_bound(m_pageStarts.begin(), m_pageStarts.end(), position);
  return static_cast<std::size_t>(after - m_pageStarts.begin()) - 1;
}

bool OdDwgRecordPages::pageOfRecord(OdUInt64 offset, std::size_t& page) const {
  if (!planned() || offset >= m_length)
    return false;
  page = pageOf(offset);
  return true;
}

bool OdDwgRecordPages::take(OdUInt64 offset, std::size_t& first, std::size_t& last) {
  const auto found = std::lower_bound(m_offsets.begin(), m_offsets.end(), offset);
  if (found == m_offsets.end() || *found != offset)
    return false;
  const auto index = static_cast<std::size_t>(found - m_offsets.begin());
  if (m_read[index])
    return false;
  // Marking it here stops a second read from lowering the page counts again.
  m_read[index] = true;
  const OdUInt64 end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_length;
  first = pageOf(offset);
  last = pageOf(end - 1);
  return true;
}
