#pragma once
// The solid history of the drawing application: "acadsolidhistory" (the attribute fields only)
// and its per-subentity form, a list of three longs per entry.

#include "modeler/acis/attributes/Attrib.h"

#include <array>
#include <vector>

namespace ACIS {

class Adesksolidhistory : public Attrib {
public:
  explicit Adesksolidhistory(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

class Adesksolidhistory_persubent : public Adesksolidhistory {
public:
  explicit Adesksolidhistory_persubent(File* file) : Adesksolidhistory(file) {}

  // A count, then three longs per entry; a count beyond the data throws ABException 2 before
  // anything is allocated.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  using Entry = std::array<OdInt32, 3>;
  const std::vector<Entry>& entries() const { return m_entries; }
  std::vector<Entry>& entries() { return m_entries; }

private:
  std::vector<Entry> m_entries;
};

} // namespace ACIS
