/*
 * Walks DXF files as a flat run of group codes and values, gathers the ACIS data found in them,
 * and compares SAT text. A file is loaded whole and a walker hands each group to a visitor, whose
 * captured flags remember whether a body is open. Collected text is decoded after its pieces are
 * joined, and is then ready to be split into counts, resolutions and records. The views given to a
 * visitor point into the loaded data, so a visitor copies what it wants to keep.
 */
#include "modeler/acis/testsupport/AcisCorpus.h"

#include "modeler/acis/streams/AcisText.h"

#include "runtime/text/OdDToStr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>

namespace acistest {

namespace {

constexpr char kMarker[] = "AcDbModelerGeometry";
constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";

// Calls visit(code, value) for every group of the file; values of kinds other than text are
// empty.
using GroupVisitor = std::function<void(int code, std::string_view value)>;

// Opening at the end lets tellg give the size before the read. A file that cannot be opened gives
// an empty string, the same as an empty file, and no test failure is raised here.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    return {};
  std::string data(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  return data;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Takes lines in pairs, a code and then its value. A code line without a value line after it ends
// the walk unvisited.
void visitAsciiGroups(std::string_view data, const GroupVisitor& visit) {
  std::size_t position = 0;
  const auto nextLine = [&](std::string_view& line) {
    if (position >= data.size())
      return false;
    std::size_t end = data.find('\n', position);
    // The last line may lack a line feed; position then lands past the end and the next call
    // returns false.
    if (end == std::string_view::npos)
      end = data.size();
    line = data.substr(position, end - position);
    // Just the carriage return is cut from a value, because blanks at its ends can belong to
    // encoded SAT text.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    position = end + 1;
    return true;
  };
  std::string_view codeLine;
  std::string_view valueLine;
  while (nextLine(codeLine) && nextLine(valueLine)) {
    int code = 0;
    // from_chars does not skip leading blanks, and DXF pads its codes with them, so the code line
    // is trimmed first.
    const std::string_view digits = trimmed(codeLine);
    std::from_chars(digits.data(), digits.data() + digits.size(), code);
    visit(code, valueLine);
  }
}

// The size of a binary group value by its code, -1 for a zero-ended string, -2 for a chunk
// with a one-byte length.
int binaryValueSize(int code) {
  // This test has to come before the string test: 1004 also lies in the range 1000 to 1009, which
  // would make it a zero-ended string.
  if ((code >= 310 && code <= 319) || code == 1004)
    return -2;
  if ((code >= 0 && code <= 9) || code == 100 || code == 102 || code == 105 ||
      (code >= 300 && code <= 309) || (code >= 320 && code <= 369) ||
      (code >= 390 && code <= 399) || (code >= 410 && code <= 419) ||
      (code >= 430 && code <= 439) || (code >= 470 && code <= 481) || code == 999 ||
      (code >= 1000 && code <= 1009))
    return -1;
  if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059) ||
      (code >= 160 && code <= 169))
    return 8;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) ||
      (code >= 1060 && code <= 1070))
    return 2;
  if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) ||
      code == 1071)
    return 4;
  if (code >= 290 && code <= 299)
    return 1;
  // Zero marks an unknown code, for which the caller cannot work out where the next group starts.
  return 0;
}

void visitBinaryGroups(std::string_view data, const GroupVisitor& visit) {
  // The array size already counts the terminating zero: 21 sentinel bytes and one zero put the
  // first group at offset 22.
  std::size_t position = sizeof(kBinarySentinel) - 1 + 1; // the sentinel and its zero byte
  while (position + 2 <= data.size()) {
    // Codes are two bytes, low byte first. The casts keep bytes from 128 up from being
    // sign-extended into the code.
    const int code = static_cast<unsigned char>(data[position]) |
                     (static_cast<unsigned char>(data[position + 1]) << 8);
    position += 2;
    const int size = binaryValueSize(code);
    std::string_view value;
    if (size == -1) {
      const std::size_t end = data.find('\0', position);
      if (end == std::string_view::npos)
        return;
      value = data.substr(position, end - position);
      position = end + 1;
    } else if (size == -2) {
      if (position >= data.size())
        return;
      // The length byte counts itself out: a length of 5 moves the position by 6. The chunk's
      // bytes are not passed to the visitor.
      position += 1 + static_cast<unsigned char>(data[position]);
    } else if (size == 0) {
      // With the size unknown, every later group would be read from a wrong offset, so the test
      // fails and the walk stops.
      ADD_FAILURE() << "binary DXF group code " << code << " has no known size";
      return;
    } else {
      position += static_cast<std::size_t>(size);
    }
    visit(code, value);
  }
}

void visitDxfGroups(const std::string& path, const GroupVisitor& visit) {
  const std::string data = readFile(path);
  // Data shorter than the sentinel compares unequal and is walked as ASCII.
  if (data.compare(0, sizeof(kBinarySentinel) - 1, kBinarySentinel) == 0)
    visitBinaryGroups(data, visit);
  else
    visitAsciiGroups(data, visit);
}

// Escapes are undone before the transform, since a caret is itself an encoded byte: "^ " becomes
// "^" (94), and 159 - 94 = 65 gives "A". In the other order the carets would no longer be there to
// find.
std::string decodeSat(const std::string& encoded) {
  std::string unescaped;
  unescaped.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    unescaped += encoded[i];
    if (encoded[i] == '^' && i + 1 < encoded.size() && encoded[i + 1] == ' ')
      ++i;
  }
  for (char& c : unescaped) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Spaces and line feeds are below 33 and stay as they are, so the line structure survives
    // decoding.
    if (byte >= 33 && byte <= 127)
      c = static_cast<char>(159 - byte);
  }
  return unescaped;
}

std::vector<std::string> whitespaceTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    // The unsigned cast keeps bytes from 128 up inside tokens; as negative chars they would count
    // as white space.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32)
      ++i;
    const std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32)
      ++i;
    if (i > start)
      tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

bool isNumber(const std::string& token, double& value) {
  const char* end = nullptr;
  value = odrxParseDouble(token.c_str(), &end);
  // The parse must have used up the whole token. An empty token is refused separately, because its
  // start is also its end.
  return !token.empty() && end == token.c_str() + token.size();
}

bool isEndMarker(const std::string& token) {
  return ACIS::acisEqualNoCase(token.c_str(), "End-of-ACIS-data") ||
         ACIS::acisEqualNoCase(token.c_str(), "End-of-ASM-data");
}

std::string joined(const std::vector<std::string>& tokens) {
  std::string text;
  for (const std::string& token : tokens)
    text += (text.empty() ? "" : " ") + token;
  return text;
}

} // namespace

// The marker opens a body, groups 1 and 3 fill it, and the first other group except 70 closes it.
// Groups 1 "ab", 3 "cd", 1 "ef" collect as "abcd", a line feed, "ef". The pieces are joined while
// still encoded, so an escape split between two groups is decoded whole.
std::vector<std::string> satBodiesFromDxf(const std::string& path) {
  std::vector<std::string> bodies;
  bool inBody = false;
  std::string encoded;
  bool any = false;
  const auto finish = [&] {
    // A marker with no text after it adds no body.
    if (inBody && any)
      bodies.push_back(decodeSat(encoded));
    inBody = false;
  };
  visitDxfGroups(path, [&](int code, std::string_view value) {
    if (inBody) {
      if (code == 70)
        return;
      if (code == 1 || code == 3) {
        // The line feed goes in front of each group 1 but the first, so a body neither starts nor
        // ends with an added one.
        if (code == 1 && any)
          encoded += '\n';
        encoded += value;
        any = true;
        return;
      }
      // No return follows: the group that closes one body may be the marker that opens the next.
      finish();
    }
    if (code == 100 && value == kMarker) {
      inBody = true;
      encoded.clear();
      any = false;
    }
  });
  // Closes a body that runs up to the last group of the file.
  finish();
  return bodies;
}

std::vector<std::string> asmDataFromDxf(const std::string& path) {
  std::vector<std::string> data;
  bool inData = false;
  std::string bytes;
  const auto finish = [&] {
    if (inData && !bytes.empty())
      data.push_back(bytes);
    inData = false;
  };
  // The temporary string lives until this call returns, which keeps the views valid for the whole
  // walk. Groups are read as ASCII without a sentinel test.
  visitAsciiGroups(readFile(path), [&](int code, std::string_view value) {
    if (inData) {
      // These two codes may stand between the name and the data lines without closing the record.
      if (code == 280 || code == 94)
        return;
      if (code == 310) {
        const std::string_view hex = trimmed(value);
        // Two digits make one byte, so "4142" adds "AB"; a single digit left at the end is
        // ignored.
        for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
          unsigned int byte = 0;
          std::from_chars(hex.data() + k, hex.data() + k + 2, byte, 16);
          bytes += static_cast<char>(byte);
        }
        return;
      }
      finish();
    }
    if (code == 2 && value == "ASM_Data") {
      inData = true;
      bytes.clear();
    }
  });
  finish();
  return data;
}

SatParts splitSat(const std::string& text) {
  SatParts parts;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text that ends in a line feed yields one more, empty line, which adds no tokens later.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  if (lines.empty())
    return parts;
  parts.counts = whitespaceTokens(lines[0]);
  std::size_t recordLine = 1;
  // From version 200 the second line is a header that is kept out of the parts, so differences in
  // it do not affect a comparison. Below 200 everything after the counts line goes into the
  // records.
  if (!parts.counts.empty() && std::atoi(parts.counts[0].c_str()) >= 200 && lines.size() >= 3) {
    parts.resolutions = whitespaceTokens(lines[2]);
    recordLine = 3;
  }
  std::string rest;
  for (std::size_t i = recordLine; i < lines.size(); ++i)
    rest += lines[i] + "\n";
  std::vector<std::string> record;
  for (const std::string& token : whitespaceTokens(rest)) {
    // The end marker counts just where a record could start; inside a record the same word is an
    // ordinary token.
    if (record.empty() && isEndMarker(token))
      break;
    record.push_back(token);
    if (token == "#") {
      parts.records.push_back(std::move(record));
      // A moved-from vector has an unspecified content, so it is cleared before the next record.
      record.clear();
    }
  }
  // Tokens without a closing "#" are kept as a last record, so cut-off text still shows up in a
  // comparison.
  if (!record.empty())
    parts.records.push_back(std::move(record));
  return parts;
}

bool tokensEqual(const std::string& a, const std::string& b) {
  if (a == b)
    return true;
  double x = 0.0;
  double y = 0.0;
  return isNumber(a, x) && isNumber(b, y) && x == y;
}

::testing::AssertionResult satTokenEqual(const std::string& expected, const std::string& actual,
                                         double relativeTolerance) {
  // Both texts are split first, then counts, resolutions, number of records and the records are
  // compared in that order. The first difference is the one reported.
  const SatParts want = splitSat(expected);
  const SatParts got = splitSat(actual);
  const auto sameTokens = [relativeTolerance](const std::vector<std::string>& a,
                                              const std::vector<std::string>& b) {
    if (a.size() != b.size())
      return false;
    // Numbers are compared at the scale of the largest number of the token list.
    double scale = 0.0;
    double value = 0.0;
    // The scale is taken from the expected list. With a tolerance of 1e-6 and a largest number of
    // 1000 the limit is 1e-3, so 0 against 0.0005 passes and 0 against 0.002 does not.
    for (const std::string& token : a) {
      if (isNumber(token, value) && std::isfinite(value))
        scale = std::max(scale, std::fabs(value));
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (tokensEqual(a[i], b[i]))
        continue;
      double x = 0.0;
      double y = 0.0;
      if (relativeTolerance > 0.0 && isNumber(a[i], x) && isNumber(b[i], y) &&
          std::fabs(x - y) <= relativeTolerance * std::max(scale, std::fabs(y)))
        continue;
      return false;
    }
    return true;
  };
  if (!sameTokens(want.counts, got.counts))
    return ::testing::AssertionFailure()
           << "counts \"" << joined(want.counts) << "\" != \"" << joined(got.counts) << "\"";
  if (!sameTokens(want.resolutions, got.resolutions))
    return ::testing::AssertionFailure() << "resolutions \"" << joined(want.resolutions)
                                         << "\" != \"" << joined(got.resolutions) << "\"";
  if (want.records.size() != got.records.size())
    return ::testing::AssertionFailure()
           << want.records.size() << " records != " << got.records.size();
  for (std::size_t i = 0; i < want.records.size(); ++i) {
    if (!sameTokens(want.records[i], got.records[i]))
      return ::testing::AssertionFailure() << "record " << i << ":\n  " << joined(want.records[i])
                                           << "\n  " << joined(got.records[i]);
  }
  return ::testing::AssertionSuccess();
}

// The limit counts input bytes, not characters of the result. A line feed (10) comes out as \x0a,
// four characters for one byte.
std::string printable(const std::string& bytes, std::size_t limit) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 32 && byte < 127) {
      text += static_cast<char>(byte);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  }
  return text;
}

std::vector<CorpusBody> corpusSatBodies(const std::string& corpusRoot) {
  static constexpr const char* kFiles[] = {
      "libredwg/example_r13.dxf",           "libredwg/example_r14.dxf",
      "libredwg/example_2000.dxf",          "libredwg/2000/TS1.dxf",
      "libredwg/2004/Surface.dxf",          "acadsharp/sample_AC1018_ascii.dxf",
      "acadsharp/sample_AC1015_binary.dxf", "acadsharp/sample_AC1024_binary.dxf",
  };
  std::vector<CorpusBody> bodies;
  for (const char* file : kFiles) {
    // An index restarts at 0 for each file, so file and index together identify a body.
    const std::vector<std::string> sats = satBodiesFromDxf(corpusRoot + "/" + file);
    for (std::size_t i = 0; i < sats.size(); ++i)
      bodies.push_back({file, i, sats[i]});
  }
  return bodies;
}

} // namespace acistest
