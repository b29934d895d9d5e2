#pragma once
// Test support of the DXF writer: saves to DXF text in memory, the groups of a written text file,
// its sections and the names of its HEADER.

#include "fileio/dxf/tests/DxfTestSupport.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dxf_test {

// The text of a DXF save of the database (ASCII, or binary for OdDb::kDxb).
inline std::string savedDxf(OdDbDatabase* database, OdDb::DwgVersion version, int precision = 16,
                            OdDb::SaveType type = OdDb::kDxf, bool thumbnail = false) {
  const OdStreamBufPtr stream = memoryStream(std::string());
  database->writeDrawing(stream, type, version, thumbnail, precision);
  return streamText(stream.get());
}

// The same, a failure of the save reported with its code and text (and an empty text).
inline std::string checkedDxf(OdDbDatabase* database, OdDb::DwgVersion version, int precision = 16,
                              OdDb::SaveType type = OdDb::kDxf) {
  try {
    return savedDxf(database, version, precision, type);
  } catch (const OdError& error) {
    ADD_FAILURE() << "save at " << version << ": OdError " << int(error.code()) << " "
                  << OdAnsiString(error.description(), CP_ASCII).chars();
  }
  return std::string();
}

// The groups of DXF text: code and value lines (value without its line end).
inline DxfGroups parseGroups(const std::string& text) {
  DxfGroups groups;
  std::istringstream lines(text);
  std::string code;
  std::string value;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    groups.emplace_back(std::stoi(code), value);
  }
  return groups;
}

// The groups of one section (between its name and ENDSEC); empty when there is none.
inline DxfGroups sectionGroups(const DxfGroups& groups, const std::string& name) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == std::make_pair(0, std::string("SECTION")) &&
        groups[i + 1] == std::make_pair(2, name)) {
      DxfGroups section;
      for (std::size_t j = i + 2;
           j < groups.size() && groups[j] != std::make_pair(0, std::string("ENDSEC")); ++j)
        section.push_back(groups[j]);
      return section;
    }
  }
  return {};
}

inline std::vector<std::string> sectionNames(const DxfGroups& groups) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == std::make_pair(0, std::string("SECTION")) && groups[i + 1].first == 2)
      names.push_back(groups[i + 1].second);
  }
  return names;
}

// The values of the groups of a code, in order.
inline std::vector<std::string> valuesOf(const DxfGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [groupCode, value] : groups) {
    if (groupCode == code)
      values.push_back(value);
  }
  return values;
}

// The value groups after a HEADER variable's name.
inline DxfGroups headerValue(const DxfGroups& header, const std::string& name) {
  DxfGroups value;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] != std::make_pair(9, name))
      continue;
    for (std::size_t j = i + 1; j < header.size() && header[j].first != 9; ++j)
      value.push_back(header[j]);
    break;
  }
  return value;
}

} // namespace dxf_test
