/*
 * Reads and edits INI files with no cache: each call that needs the file loads it afresh and
 * splits it into lines. A line keeps its original bytes beside its decoded text; searches go
 * through entryOf on the text, while a write joins the bytes again, so untouched lines survive
 * exactly. Lookups report a miss as an index equal to the end of the searched range. Writers hold
 * one mutex from reading to replacing the file; readers take no lock.
 */
#include "platform/win32/profile/WinProfile.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/file/WinFileIo.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/text/WinText.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

// Larger files are not read as profiles.
constexpr std::uint64_t kLargestFile = 64u << 20;

// Utf8 is also the state of a new document. Ansi is chosen when there is no byte-order mark and
// the bytes are not valid UTF-8.
enum class Encoding { Utf8, Utf8Bom, Utf16Le, Ansi };

// Both forms must be set together when a line is replaced: the text is what later searches see,
// the raw bytes are what gets saved.
struct Line {
  std::string raw;     // the line's bytes in the file, its line break included
  std::u16string text; // decoded, without the line break
};

struct Document {
  Encoding encoding = Encoding::Utf8;
  // Held apart from the lines, so the first line parses like the others and the mark can be put
  // back in front on writing.
  std::string bom;
  std::vector<Line> lines;
  bool crlf = false; // the first line ends with CR LF: new lines do too
};

// What a line holds.
struct Entry {
  // Other covers blank lines, comments and text without "="; such lines are skipped by lookups but
  // kept in the file.
  enum Kind { Other, Section, Key } kind = Other;
  std::u16string name;
  std::u16string value;
};

bool isBlank(char16_t ch) {
  return ch == u' ' || ch == u'\t';
}

// Trailing carriage returns go as well as blanks, since splitting removes just one before the line
// feed.
std::u16string trimmed(std::u16string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && (isBlank(text.back()) || text.back() == u'\r'))
    text.remove_suffix(1);
  return std::u16string(text);
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  return lumdex::compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                               static_cast<std::ptrdiff_t>(b.size())) == 0;
}

// Classifies one line afresh at each call; nothing parsed is stored. "[ Fonts ] x" is the section
// "Fonts", and "[Fonts" without a bracket at the end is too. "a = b=c" splits at the first "="
// into "a" and "b=c".
Entry entryOf(const std::u16string& text) {
  Entry entry;
  const std::u16string line = trimmed(text);
  if (line.empty() || line.front() == u';')
    return entry;
  if (line.front() == u'[') {
    const std::size_t close = line.find(u']');
    entry.kind = Entry::Section;
    entry.name = trimmed(std::u16string_view(line).substr(
        1, close == std::u16string::npos ? std::u16string::npos : close - 1));
    return entry;
  }
  const std::size_t equals = line.find(u'=');
  if (equals == std::u16string::npos)
    return entry;
  entry.kind = Entry::Key;
  entry.name = trimmed(std::u16string_view(line).substr(0, equals));
  entry.value = trimmed(std::u16string_view(line).substr(equals + 1));
  const std::u16string& value = entry.value;
  // The size test keeps a lone quote as a value of its own. Blanks inside the quotes survive,
  // because trimming came before: "' x '" yields " x ".
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front())
    entry.value = value.substr(1, value.size() - 2);
  return entry;
}

std::u16string decodeNarrow(std::string_view bytes, Encoding encoding) {
  std::u16string text;
  if (encoding != Encoding::Ansi || bytes.empty())
    return lumdex::utf16FromSystemName(bytes); // valid UTF-8 here, or kept byte by byte
  // The conversion may change the last error, so the caller's is put back afterwards. The first
  // call measures, the second fills; if measuring fails, the bytes go through the general name
  // conversion instead of being lost.
  const DWORD error = GetLastError();
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (needed > 0) {
    text.resize(static_cast<std::size_t>(needed));
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, text.data(), needed);
  } else {
    text = lumdex::utf16FromSystemName(bytes);
  }
  SetLastError(error);
  return text;
}

// The bytes of a line in the document's encoding, with the document's line break unless it is
// the file's last line without one.
std::string encodeLine(const std::u16string& text, const Document& document,
                       bool lineBreak = true) {
  const std::u16string line = lineBreak ? text + (document.crlf ? u"\r\n" : u"\n") : text;
  switch (document.encoding) {
  // Low byte first whatever the machine's byte order; a CR LF break becomes the bytes 0D 00 0A 00.
  case Encoding::Utf16Le: {
    std::string bytes;
    for (const char16_t unit : line) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  }
  case Encoding::Ansi: {
    const DWORD error = GetLastError();
    const int length = static_cast<int>(line.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, line.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0)
      WideCharToMultiByte(CP_ACP, 0, line.data(), length, bytes.data(), needed, nullptr, nullptr);
    SetLastError(error);
    return bytes;
  }
  case Encoding::Utf8:
  case Encoding::Utf8Bom:
    break;
  }
  return lumdex::utf8FromUtf16(line);
}

// The view needs its explicit length 2, because a plain literal would stop at the NUL that is the
// line feed's high byte.
bool endsWithLineBreak(const std::string& raw, const Document& document) {
  return document.encoding == Encoding::Utf16Le ? raw.ends_with(std::string_view("\n\0", 2))
                                                : raw.ends_with('\n');
}

// "a=1\r\nb=2" gives two lines: raw "a=1\r\n" with text "a=1", then "b=2" for both. A break at the
// very end of the file adds no empty line after it.
void splitNarrow(std::string_view bytes, Document& document) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view content = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end);
    if (!content.empty() && content.back() == '\r')
      content.remove_suffix(1);
    document.lines.push_back(
        {std::string(bytes.substr(0, length)), decodeNarrow(content, document.encoding)});
    bytes.remove_prefix(length);
  }
}

// Walks in two-byte units rather than searching for the byte 0A, which also occurs inside other
// characters, such as U+010A.
void splitWide(std::string_view bytes, Document& document) {
  while (!bytes.empty()) {
    std::size_t length = 0;
    std::u16string text;
    while (length < bytes.size()) {
      if (length + 1 >= bytes.size()) {
        length = bytes.size(); // an odd last byte stays in the line's bytes
        break;
      }
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[length]) |
                                              (static_cast<unsigned char>(bytes[length + 1]) << 8));
      length += 2;
      if (unit == u'\n')
        break;
      text += unit;
    }
    if (!text.empty() && text.back() == u'\r')
      text.pop_back();
    document.lines.push_back({std::string(bytes.substr(0, length)), std::move(text)});
    bytes.remove_prefix(length);
  }
}

// The marks are tested before UTF-8 validity, and the probe's text is thrown away: the check only
// picks the encoding, and each line is decoded on its own later.
Document decode(std::string_view bytes) {
  Document document;
  std::u16string probe;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    document.encoding = Encoding::Utf8Bom;
    document.bom = bytes.substr(0, 3);
  } else if (bytes.starts_with("\xFF\xFE")) {
    document.encoding = Encoding::Utf16Le;
    document.bom = bytes.substr(0, 2);
  } else if (!lumdex::utf16FromUtf8(bytes, probe)) {
    document.encoding = Encoding::Ansi;
  }
  bytes.remove_prefix(document.bom.size());
  if (document.encoding == Encoding::Utf16Le)
    splitWide(bytes, document);
  else
    splitNarrow(bytes, document);
  // The first line speaks for the whole file. With mixed breaks, old lines keep theirs and new
  // ones follow the first; a single line without a break counts as LF.
  if (!document.lines.empty()) {
    const std::string& first = document.lines.front().raw;
    document.crlf = document.encoding == Encoding::Utf16Le
                        ? first.ends_with(std::string_view("\r\0\n\0", 4))
                        : first.ends_with("\r\n");
  }
  return document;
}

// The file a profile name stands for; empty, with the last error set, for a name without a folder.
bool profilePath(LPCWSTR fileName, std::string& path) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (std::u16string_view(fileName).find_first_of(u"\\/") == std::u16string_view::npos) {
    SetLastError(ERROR_FILE_NOT_FOUND); // the Windows folder's profiles are not kept here
    return false;
  }
  path = lumdex::systemPathForReading(fileName, /*fontsFolder=*/false);
  return true;
}

// Reads the file; false with the last error set when it cannot be read (ERROR_FILE_NOT_FOUND when
// it does not exist).
bool readDocument(const std::string& path, Document& document, struct stat* status = nullptr) {
  std::string bytes;
  const DWORD error = lumdex::readWholeFile(path, kLargestFile, bytes, status);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return false;
  }
  // Assigned only after a successful read, so on failure the caller's document keeps its defaults.
  // WritePrivateProfileStringW relies on this to start a new file.
  document = decode(bytes);
  return true;
}

// The first line of the section named `section`; lines.size() when there is none.
std::size_t findSection(const Document& document, std::u16string_view section) {
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const Entry entry = entryOf(document.lines[i].text);
    if (entry.kind == Entry::Section && sameName(entry.name, section))
      return i;
  }
  return document.lines.size();
}

// The line after the last line of the section starting at `header`.
std::size_t sectionEnd(const Document& document, std::size_t header) {
  // A section runs to the next header or the end of the file, so comments and blank lines before
  // the next header belong to it.
  std::size_t i = header + 1;
  while (i < document.lines.size() && entryOf(document.lines[i].text).kind != Entry::Section)
    ++i;
  return i;
}

// The line of `key` in the section starting at `header`; `end` when there is none.
std::size_t findKey(const Document& document, std::size_t header, std::size_t end,
                    std::u16string_view key, Entry* found = nullptr) {
  for (std::size_t i = header + 1; i < end; ++i) {
    Entry entry = entryOf(document.lines[i].text);
    if (entry.kind == Entry::Key && sameName(entry.name, key)) {
      if (found)
        *found = std::move(entry);
      return i;
    }
  }
  return end;
}

// "abcdef" with size 4 leaves "abc" and a NUL, and answers 3. With size 0 the buffer is not
// touched.
DWORD copyText(const std::u16string& text, LPWSTR buffer, DWORD size) {
  if (size == 0)
    return 0;
  const std::size_t length = text.size() < size ? text.size() : size - 1;
  text.copy(buffer, length);
  buffer[length] = 0;
  return static_cast<DWORD>(length);
}

// Each name NUL-ended and a final NUL; cut to size - 2 when it does not fit.
DWORD copyList(const std::vector<std::u16string>& names, LPWSTR buffer, DWORD size) {
  // "ab" and "c" make 5 units with their NULs and need size 6. With size 5 the first 3 units are
  // copied, two NULs follow, and the answer is 3.
  std::u16string list;
  for (const std::u16string& name : names) {
    list += name;
    list += u'\0';
  }
  if (size < 2) {
    if (size == 1)
      buffer[0] = 0;
    return 0;
  }
  if (list.size() + 1 <= size) {
    list.copy(buffer, list.size());
    buffer[list.size()] = 0;
    // An empty list has no name whose NUL could come first, so the second one is written here;
    // size is at least 2 at this point.
    if (list.empty())
      buffer[1] = 0;
    return static_cast<DWORD>(list.size());
  }
  list.copy(buffer, size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

// The value of `key` in `section`; false when the file, section or key is missing.
bool lookUp(LPCWSTR section, LPCWSTR key, LPCWSTR fileName, std::u16string& value) {
  std::string path;
  Document document;
  if (!profilePath(fileName, path) || !readDocument(path, document))
    return false;
  // Only the first section of that name is searched; a key that stands in a later duplicate is not
  // found.
  const std::size_t header = findSection(document, section);
  if (header == document.lines.size())
    return false;
  Entry entry;
  const std::size_t end = sectionEnd(document, header);
  if (findKey(document, header, end, key, &entry) == end)
    return false;
  value = std::move(entry.value);
  return true;
}

// Null counts as holding none, so the optional arguments of a write can be passed unchecked.
bool holdsLineBreak(LPCWSTR text) {
  return text && std::u16string_view(text).find_first_of(u"\r\n") != std::u16string_view::npos;
}

// A key whose line would read back as something else: a section, a comment or another key.
bool keyReadsBack(LPCWSTR key) {
  // Trimmed first because entryOf does the same on reading: " [a" would come back as a section. An
  // empty name passes, as "=x" still reads as a key.
  const std::u16string name = trimmed(key);
  return name.find(u'=') == std::u16string::npos &&
         (name.empty() || (name.front() != u'[' && name.front() != u';'));
}

// The text has a character in the code page of an ANSI file.
bool fitsAnsi(LPCWSTR text) {
  if (!text || !*text)
    return true;
  // A measuring call without output is enough to learn whether a substitute character would be
  // needed. The last error is restored, as this is only a question.
  const DWORD error = GetLastError();
  BOOL usedDefault = FALSE;
  const int length = static_cast<int>(std::u16string_view(text).size());
  const int needed =
      WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, &usedDefault);
  SetLastError(error);
  return needed == 0 || !usedDefault; // 0: the code page is UTF-8, which holds every text
}

// Without it two threads could read the same old content, and the later write would drop the
// earlier one's change. It covers this process only.
std::mutex& writeMutex() {
  static std::mutex mutex;
  return mutex;
}

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                               LPWSTR returnedString, DWORD size, LPCWSTR fileName) {
  if (!returnedString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A null section wins over the key: the sections are listed even when a key is given. An
  // unreadable file gives an empty list, not the default value.
  if (!section || !key) {
    std::vector<std::u16string> names;
    std::string path;
    Document document;
    if (profilePath(fileName, path) && readDocument(path, document)) {
      std::size_t begin = 0;
      std::size_t end = document.lines.size();
      if (section) {
        // Adding 1 steps past the header. For a missing section in a 10-line file, begin becomes
        // 11, beyond end, so the loop does not run and the list stays empty.
        begin = findSection(document, section) + 1;
        end = begin > end ? end : sectionEnd(document, begin - 1);
      }
      for (std::size_t i = begin; i < end; ++i) {
        Entry entry = entryOf(document.lines[i].text);
        if (entry.kind == (section ? Entry::Key : Entry::Section))
          names.push_back(std::move(entry.name));
      }
      SetLastError(ERROR_SUCCESS);
    }
    return copyList(names, returnedString, size);
  }
  std::u16string value;
  if (lookUp(section, key, fileName, value)) {
    SetLastError(ERROR_SUCCESS);
    return copyText(value, returnedString, size);
  }
  // The default loses its trailing blanks but keeps leading ones and quotes, unlike a value read
  // from the file.
  std::u16string fallback = defaultValue ? defaultValue : u"";
  while (!fallback.empty() && isBlank(fallback.back()))
    fallback.pop_back();
  SetLastError(ERROR_FILE_NOT_FOUND);
  return copyText(fallback, returnedString, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  std::u16string value;
  if (!section || !key || !lookUp(section, key, fileName, value)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return static_cast<UINT>(defaultValue);
  }
  SetLastError(ERROR_SUCCESS);
  // "12px" gives 12 and "-5" gives 0, as reading stops at the first character that is no digit.
  // 4294967297 wraps to 1.
  std::size_t at = 0;
  while (at < value.size() && isBlank(value[at]))
    ++at;
  UINT number = 0;
  for (; at < value.size() && value[at] >= u'0' && value[at] <= u'9'; ++at)
    number = number * 10 + static_cast<UINT>(value[at] - u'0'); // wraps as Windows does
  return number;
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  if (!section) {
    // All three null flushes the cache, which does not exist here.
    SetLastError(!key && !value ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
    return !key && !value ? TRUE : FALSE;
  }
  // A line break inside a name or value would turn one line into several. The key's form is
  // checked only when a value is written, so deleting is not refused for it.
  if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value) ||
      (key && value && !keyReadsBack(key))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path;
  if (!profilePath(fileName, path))
    return FALSE;

  // Taken before the read, so that reading, changing and replacing are one step for other writers
  // here.
  const std::lock_guard lock(writeMutex());
  Document document;
  struct stat status;
  const bool exists = readDocument(path, document, &status);
  // A missing file is a normal start with an empty document. After any other read error, going on
  // would replace existing content with just the new lines.
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
    return FALSE;
  // A link is followed: the file it names is replaced.
  if (exists) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      path = resolved;
      std::free(resolved);
    }
  }

  std::vector<Line>& lines = document.lines;
  const std::size_t header = findSection(document, section);
  const bool sectionFound = header != lines.size();
  const std::size_t end = sectionFound ? sectionEnd(document, header) : lines.size();
  // Equal to end when there is no such key, no section or no key argument; the branches below tell
  // the cases apart by this.
  const std::size_t keyLine = sectionFound && key ? findKey(document, header, end, key) : end;
  // What a file in the ANSI code page cannot hold is not written as question marks.
  if (document.encoding == Encoding::Ansi && key && value &&
      !(fitsAnsi(key) && fitsAnsi(value) && (sectionFound || fitsAnsi(section)))) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  const auto line = [&](const std::u16string& text) {
    return Line{encodeLine(text, document), text};
  };
  // Only the file's last line can lack a break. Without this step, text appended after "a=1" would
  // run on in the same line.
  const auto endLastLine = [&] {
    if (!lines.empty() && !endsWithLineBreak(lines.back().raw, document))
      lines.back().raw += encodeLine(u"", document);
  };

  if (!key) {
    // Deleting what is not there succeeds without writing, so no file is created and none is
    // touched.
    if (!sectionFound) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    // Removes the header and everything up to the next one, comments included.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                lines.begin() + static_cast<std::ptrdiff_t>(end));
  } else if (!value) {
    if (keyLine == end) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(keyLine));
  } else if (keyLine != end) {
    // The name keeps the file's spelling: for the line "Width = 5", key "WIDTH" and value "7" give
    // "Width=7". A last line that had no break still has none.
    const std::u16string text = entryOf(lines[keyLine].text).name + u"=" + value;
    const bool ended = endsWithLineBreak(lines[keyLine].raw, document);
    lines[keyLine] = Line{encodeLine(text, document, ended), text};
  } else if (sectionFound) {
    // After the section's last line that is not blank.
    std::size_t at = end;
    // Keeps blank lines between sections in place: with "[a]", "x=1", a blank line and "[b]", the
    // new key lands right after "x=1". The bound stops the search below the header even if the
    // section is empty.
    while (at > header + 1 && trimmed(lines[at - 1].text).empty())
      --at;
    if (at == lines.size())
      endLastLine();
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 line(std::u16string(key) + u"=" + value));
  } else {
    endLastLine();
    lines.push_back(line(u"[" + std::u16string(section) + u"]"));
    lines.push_back(line(std::u16string(key) + u"=" + value));
  }

  // Joined from the raw bytes, never encoded again, so lines the code page or decoder could not
  // round-trip are still preserved.
  std::string bytes = document.bom;
  for (const Line& each : lines)
    bytes += each.raw;
  // An existing file passes on its permission bits; status is read only in that case, since a
  // missing file gives none.
  const DWORD error =
      lumdex::replaceFile(path, bytes, exists ? (status.st_mode & 07777) : 0666, exists);
  SetLastError(error);
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}
