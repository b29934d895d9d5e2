/*
 * Holds the registry tree in memory and turns it into text and back. registryText() walks the tree
 * through appendKey() and appendValue(), which picks for a value a form that reads back with the
 * same type and bytes. In the other direction parseLines() joins continued lines and hands them to
 * readSection(), which moves `current` to a key, or to readValueLine(), which stores into that
 * key; a value's owner thus depends on the section read last. A value is stored only after its
 * whole line has parsed, so a damaged line leaves nothing half done in the tree.
 */
#include "platform/win32/registry/RegistryTree.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/text/WinCase.h"

#include <algorithm>
#include <cstdio>

namespace lumdex::registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";

// Counting '\r' as blank lets files with CRLF line ends read like those with plain LF.
bool isBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// A high unit needs a low one right after it, a low unit a high one right before: D83D DE00 passes
// at both places, D83D alone does not. UTF-8 has no form for a lone one, so such text would not
// survive being written. `i` must lie within `text`.
bool isLoneSurrogateAt(std::u16string_view text, std::size_t i) {
  const char16_t unit = text[i];
  if (unit >= 0xD800 && unit <= 0xDBFF)
    return i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF;
  if (unit >= 0xDC00 && unit <= 0xDFFF)
    return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
  return false;
}

// Low byte first, as registry data holds it: u"A" (0x0041) becomes 41 00.
std::vector<BYTE> utf16Bytes(std::u16string_view text) {
  std::vector<BYTE> bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}

// The text of REG_SZ data that the quoted form keeps exactly: whole code units, one terminator at
// the end and none before it, no line breaks or other control characters but tabs, no lone
// surrogates. False for anything else.
bool quotableString(const std::vector<BYTE>& data, std::u16string& text) {
  if (data.size() < 2 || data.size() % 2 != 0)
    return false;
  text.clear();
  // Stops before the last unit, which is tested as the terminator below. The bytes 41 00 00 00
  // give "A"; an earlier zero unit lands in `text` and fails the control character test.
  for (std::size_t i = 0; i + 2 < data.size(); i += 2)
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  if (data[data.size() - 2] != 0 || data.back() != 0)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] < 0x20 && text[i] != u'\t') || isLoneSurrogateAt(text, i))
      return false;
  }
  return true;
}

void appendQuoted(std::string& out, std::u16string_view text) {
  out += '"';
  // Escaping byte by byte is sound in UTF-8: the bytes of a longer sequence are all 0x80 or above,
  // so none can pass for a quote or a backslash.
  for (const char ch : utf8FromUtf16(text)) {
    if (ch == '"' || ch == '\\')
      out += '\\';
    out += ch;
  }
  out += '"';
}

void appendHex(std::string& out, const std::vector<BYTE>& data) {
  char digits[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    if (i != 0)
      out += ',';
    out += digits;
  }
}

void appendValue(std::string& out, const Value& value) {
  if (value.name.empty())
    out += '@';
  else
    appendQuoted(out, value.name);
  out += '=';
  std::u16string text;
  char number[24];
  // Data that does not fit its type's own form falls through to hex with the type number: an
  // unterminated REG_SZ becomes hex(1): and a REG_DWORD of 3 bytes hex(4):, so neither type nor
  // bytes are lost. Empty data leaves nothing after the colon, which readHexBytes() accepts.
  if (value.type == REG_SZ && quotableString(value.data, text)) {
    appendQuoted(out, text);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    // The lowest byte comes first, so 0a 00 00 00 is written dword:0000000a. The top byte is
    // widened to unsigned before the shift, as it could otherwise reach the sign bit of an int.
    const std::uint32_t word = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                               (static_cast<std::uint32_t>(value.data[3]) << 24);
    std::snprintf(number, sizeof number, "dword:%08x", word);
    out += number;
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      std::snprintf(number, sizeof number, "hex(%x):", value.type);
      out += number;
    }
    appendHex(out, value.data);
  }
  out += '\n';
}

void appendKey(std::string& out, const Key& key, const std::string& path, bool isRoot) {
  // A key below the root gets its section even without values; otherwise an empty key would be
  // gone after the next read.
  if (!isRoot || !key.values().empty()) {
    out += '\n';
    out += '[';
    out += path;
    out += "]\n";
    for (const Value& value : key.values())
      appendValue(out, value);
  }
  for (const auto& [name, subkey] : key.subkeys())
    appendKey(out, *subkey, path + '\\' + utf8FromUtf16(subkey->name()), false);
}

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'a' && ch <= 'f')
    return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F')
    return ch - 'A' + 10;
  return -1;
}

// Reads a number of 1 to 8 hex digits from the front of `text`.
bool readHexNumber(std::string_view& text, std::uint32_t& number) {
  std::size_t count = 0;
  number = 0;
  while (count < text.size() && hexDigit(text[count]) >= 0) {
    // A ninth digit would push the first out of the 32 bits, so the number is refused instead of
    // cut.
    if (count == 8)
      return false;
    number = (number << 4) | static_cast<std::uint32_t>(hexDigit(text[count]));
    ++count;
  }
  text.remove_prefix(count);
  return count > 0;
}

// Reads a quoted, escaped text from the front of `text` (which starts at the opening quote).
bool readQuoted(std::string_view& text, std::u16string& result) {
  std::string bytes;
  // Callers have checked the opening quote, so reading starts behind it.
  std::size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    // The character after a backslash is taken as it stands, which undoes appendQuoted() and keeps
    // an escaped quote from ending the loop. A backslash with nothing behind it fails.
    if (text[i] == '\\') {
      if (++i == text.size())
        return false;
    }
    bytes += text[i];
  }
  if (i >= text.size())
    return false;
  // Only what follows the closing quote remains, so the caller can go on with the "=" or check
  // that the line ends there.
  text.remove_prefix(i + 1);
  return utf16FromUtf8(bytes, result);
}

// Comma-separated bytes of two hex digits, blanks allowed around them.
bool readHexBytes(std::string_view text, std::vector<BYTE>& data) {
  text = trimmed(text);
  if (text.empty())
    return true;
  while (true) {
    text = trimmed(text);
    std::uint32_t byte = 0;
    const std::size_t before = text.size();
    // The drop in length is the count of digits read: "001" is refused, while a single digit such
    // as "a" passes as 10. After a comma a number must follow, so "01," fails too.
    if (!readHexNumber(text, byte) || before - text.size() > 2)
      return false;
    data.push_back(static_cast<BYTE>(byte));
    text = trimmed(text);
    if (text.empty())
      return true;
    if (text.front() != ',')
      return false;
    text.remove_prefix(1);
  }
}

bool readValueLine(std::string_view line, Key& key) {
  std::u16string name;
  // The unnamed value is spelt @ alone; an empty quoted name is refused. `line` must not be empty,
  // which parseLines() sees to.
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else if (line.front() != '"' || !readQuoted(line, name) || name.empty()) {
    return false;
  }
  line = trimmed(line);
  if (line.empty() || line.front() != '=')
    return false;
  line = trimmed(line.substr(1));

  std::vector<BYTE> data;
  DWORD type;
  if (!line.empty() && line.front() == '"') {
    std::u16string text;
    if (!readQuoted(line, text) || !trimmed(line).empty())
      return false;
    // The quoted form leaves the terminator out, so it is put back here: "abc" becomes 8 bytes and
    // "" becomes 2.
    text += u'\0';
    type = REG_SZ;
    data = utf16Bytes(text);
  } else if (line.starts_with("dword:")) {
    line.remove_prefix(6);
    std::uint32_t word = 0;
    if (!readHexNumber(line, word) || !trimmed(line).empty())
      return false;
    type = REG_DWORD;
    data = {static_cast<BYTE>(word), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word >> 16),
            static_cast<BYTE>(word >> 24)};
  } else if (line.starts_with("hex:")) {
    type = REG_BINARY;
    if (!readHexBytes(line.substr(4), data))
      return false;
  } else if (line.starts_with("hex(")) {
    line.remove_prefix(4);
    // The type is hexadecimal as well, matching the %x in appendValue(), and may be any 32-bit
    // number.
    if (!readHexNumber(line, type) || !line.starts_with("):") ||
        !readHexBytes(line.substr(2), data))
      return false;
  } else {
    return false;
  }
  // When a name occurs twice under one key, the later line's type and data win, in the place of
  // the first.
  key.setValue(name, type, std::move(data));
  return true;
}

bool readSection(std::string_view line, std::u16string_view rootName, Key& root, Key*& current) {
  if (line.size() < 2 || line.back() != ']')
    return false;
  std::u16string path;
  if (!utf16FromUtf8(line.substr(1, line.size() - 2), path))
    return false;
  const std::vector<std::u16string> parts = splitPath(path);
  if (parts.empty() || !sameName(parts.front(), rootName))
    return false;
  // `current` moves only once the line is known to be good. Missing keys on the way are added, so
  // a section for A\B needs none for A before it.
  current = &root;
  for (std::size_t i = 1; i < parts.size(); ++i)
    current = &current->subkey(parts[i]);
  return true;
}

// Reads every line that parses; the numbers of the others go to `skipped`. The values below a
// section line that does not parse are skipped with it: their key is unknown.
void parseLines(std::string_view text, std::u16string_view rootName, Key& root,
                std::vector<std::size_t>& skipped) {
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  bool headerSeen = false;
  Key* current = nullptr;
  std::string logical;
  std::size_t lineNumber = 0;
  std::size_t logicalStart = 0; // the number of the logical line's first physical line
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view physical = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (logical.empty())
      logicalStart = lineNumber;
    // Hex data continues on the next line after a backslash.
    if (!physical.empty() && physical.back() == '\\' && physical.front() != '[' &&
        physical.front() != ';' && headerSeen) {
      logical.append(physical.substr(0, physical.size() - 1));
      // With no text left there is nothing to join, so what has been gathered is still read, and
      // reported if it fails.
      if (!text.empty())
        continue;
    } else {
      logical.append(physical);
    }
    const std::string line = std::move(logical);
    // A moved-from string has no certain content, and the next line is appended to it.
    logical.clear();
    if (line.empty() || line.front() == ';')
      continue;
    if (!headerSeen) {
      headerSeen = true;
      if (line == kHeader)
        continue;
      // A file without its header line: what follows is read all the same.
    }
    // A value line before the first section has no key to go to and counts as skipped.
    const bool read = line.front() == '[' ? readSection(line, rootName, root, current)
                                          : current && readValueLine(line, *current);
    if (!read) {
      if (line.front() == '[')
        current = nullptr;
      skipped.push_back(logicalStart);
    }
  }
}

} // namespace

bool sameName(std::u16string_view a, std::u16string_view b) {
  return lumdex::compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                               static_cast<std::ptrdiff_t>(b.size())) == 0;
}

// Uses the same comparison as sameName(), so subkeys and values agree on which names are equal.
bool NameLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return lumdex::compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                               static_cast<std::ptrdiff_t>(b.size())) < 0;
}

// The pointer leads into the vector of values; adding or removing a value may make it invalid.
const Value* Key::findValue(std::u16string_view name) const {
  for (const Value& value : m_values) {
    if (sameName(value.name, name))
      return &value;
  }
  return nullptr;
}

void Key::setValue(const std::u16string& name, DWORD type, std::vector<BYTE> data) {
  for (Value& value : m_values) {
    if (sameName(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  m_values.push_back({name, type, std::move(data)});
}

bool Key::removeValue(std::u16string_view name) {
  const auto found = std::find_if(m_values.begin(), m_values.end(),
                                  [&](const Value& value) { return sameName(value.name, name); });
  if (found == m_values.end())
    return false;
  m_values.erase(found);
  return true;
}

Key* Key::findSubkey(const std::u16string& name) const {
  const auto found = m_subkeys.find(name);
  return found == m_subkeys.end() ? nullptr : found->second.get();
}

Key& Key::subkey(const std::u16string& name, bool* added) {
  auto found = m_subkeys.find(name);
  if (added)
    *added = found == m_subkeys.end();
  // Each Key is allocated on its own, so references to it, such as `current` in readSection(),
  // hold while other keys are added.
  if (found == m_subkeys.end())
    found = m_subkeys.emplace(name, std::make_unique<Key>(name)).first;
  return *found->second;
}

// The key owns its subkeys, so the whole branch below it goes too.
bool Key::removeSubkey(const std::u16string& name) {
  return m_subkeys.erase(name) != 0;
}

Key* Key::find(const std::vector<std::u16string>& path) {
  Key* key = this;
  for (const std::u16string& part : path) {
    key = key->findSubkey(part);
    if (!key)
      return nullptr;
  }
  return key;
}

// The name stays. Pointers to subkeys and values die here, and FileHive clears its root on each
// load, so they must not be kept across one.
void Key::clear() {
  m_values.clear();
  m_subkeys.clear();
}

std::vector<std::u16string> splitPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  // An empty part has `end` equal to `start` and is passed over: "A\\B\" gives "A" and "B", and an
  // empty path gives no parts.
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos)
      end = path.size();
    if (end > start)
      parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool isStorableName(std::u16string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Tabs are refused here, though quotableString() lets them through in data.
    if (name[i] < 0x20 || isLoneSurrogateAt(name, i))
      return false;
  }
  return true;
}

std::vector<std::size_t> parseRegistryText(std::string_view text, std::u16string_view rootName,
                                           Key& root) {
  root.clear();
  std::vector<std::size_t> skipped;
  parseLines(text, rootName, root, skipped);
  return skipped;
}

std::string registryText(const Key& root, std::u16string_view rootName) {
  std::string out(kHeader);
  out += '\n';
  appendKey(out, root, utf8FromUtf16(rootName), true);
  return out;
}

} // namespace lumdex::registry
