/*
 * Converts names between UTF-16 and the system's bytes and finds files that were named the Windows
 * way. One strict decoder serves both readers of UTF-8: the one for names keeps bytes it can't
 * decode as lone low surrogates, the one for text gives up. Lookup for reading goes from the exact
 * path to a search ignoring case and then to the fonts folder, so an exact match wins.
 */
#include "platform/win32/WinFileName.h"

#include "platform/fonts/internal/FontSystem.h"
#include "platform/win32/registry/WinSystemInfo.h"
#include "platform/win32/text/WinCase.h"

#include <cstdint>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace lumdex {

namespace {

// Doesn't check the code point: callers replace lone surrogates first. For example U+20AC takes
// three bytes, E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Above U+FFFF the offset from 0x10000 is split into two 10-bit halves: U+1F600 gives 0xF600, so
// D83D and DE00.
void appendUtf16(std::u16string& out, std::uint32_t code) {
  if (code >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(code);
  }
}

// The length of the well-formed UTF-8 sequence at `at` and its code point, or 0.
std::size_t decodeUtf8(std::string_view text, std::size_t at, std::uint32_t& code) {
  // `at` must lie inside the text. The cast to unsigned matters where char is signed, as bytes
  // from 0x80 up would turn negative.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  std::uint32_t minimum;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
    // The smallest code point that needs this length. C0 AF decodes to 0x2F, which is below 0x80,
    // and is refused at the end.
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size())
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms and encoded surrogates are no UTF-8: taken as bytes, they round-trip.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool sameNameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  return compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                       static_cast<std::ptrdiff_t>(b.size())) == 0;
}

// The entry of `folder` that equals `name` ignoring case, the first in byte order; empty for none.
std::string entryIgnoringCase(const std::string& folder, const std::string& name) {
  // An empty folder is the start of a relative path, hence the current directory. One that can't
  // be opened counts as having no match.
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!directory)
    return std::string();
  const std::u16string wanted = utf16FromSystemName(name);
  std::string best;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == ".." ||
        !sameNameIgnoringCase(utf16FromSystemName(candidate), wanted))
      continue;
    // The order of readdir is not defined, so the smallest name is kept to make the choice
    // repeatable: README wins over readme.
    if (best.empty() || candidate < best)
      best = candidate;
  }
  ::closedir(directory);
  return best;
}

// `path` (with "/" separators) found component by component with letter case ignored; empty when
// a component has no match. "." and ".." stay as they are.
std::string pathIgnoringCase(const std::string& path) {
  // "/Tmp/A.DWG" starts as "/"; "Tmp" is not there but "tmp" matches, giving "/tmp", and the next
  // round searches that folder for "A.DWG".
  std::string resolved = path.starts_with('/') ? "/" : "";
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    // Empty parts come from the leading slash and from doubled ones.
    if (part.empty())
      continue;
    // Taken before the separator is added, as this is the folder to list if the exact name is
    // missing.
    const std::string folder = resolved;
    if (!resolved.empty() && resolved.back() != '/')
      resolved += '/';
    // An exact name is preferred, even when another spelling comes earlier in byte order.
    if (part == "." || part == ".." || exists(resolved + part)) {
      resolved += part;
      continue;
    }
    const std::string match = entryIgnoringCase(folder, part);
    if (match.empty())
      return std::string();
    resolved += match;
  }
  // The slash at the end is kept, since it makes the system accept only a folder.
  if (path.ends_with('/') && !resolved.ends_with('/'))
    resolved += '/';
  return resolved;
}

// Stops at one character, so the root stays "/".
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// The font file that a plain file name in the Windows fonts folder stands for; empty otherwise.
std::string fontsFolderFile(const std::string& path) {
  const std::size_t separator = path.rfind('/');
  if (separator == std::string::npos)
    return std::string();
  const std::string name = path.substr(separator + 1);
  // Only a plain file name: no folder, no drive, no way out of the folder.
  if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos)
    return std::string();
  // With no buffer the call returns the size including the terminator; the second call returns the
  // length without it. A length that is not below the size means the text did not fit.
  const UINT needed = GetWindowsDirectoryW(nullptr, 0);
  std::u16string windows(needed, u'\0');
  const UINT length = GetWindowsDirectoryW(windows.data(), needed);
  if (length == 0 || length >= needed)
    return std::string();
  windows.resize(length);
  std::string fontsFolder = systemNameFromUtf16(windows.c_str());
  for (char& ch : fontsFolder) {
    if (ch == '\\')
      ch = '/';
  }
  fontsFolder = withoutTrailingSlashes(fontsFolder) + "/fonts";
  // The separator is included so that a file directly under the root yields "/" and not an empty
  // name.
  const std::string folder = withoutTrailingSlashes(path.substr(0, separator + 1));
  if (!sameNameIgnoringCase(utf16FromSystemName(folder), utf16FromSystemName(fontsFolder)))
    return std::string();
  return fonts::windowsFontFile(name);
}

} // namespace

std::string systemNameFromUtf16(const char16_t* name) {
  std::string out;
  for (std::size_t i = 0; name[i] != 0; ++i) {
    std::uint32_t code = name[i];
    // Reading one unit ahead is fine, as the current one is not the terminator. Pairs must be
    // tested first: U+DC80 to U+DCFF can also be the second half of a pair and would otherwise be
    // taken for a raw byte.
    if (code >= 0xD800 && code <= 0xDBFF && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xDC80 && code <= 0xDCFF) {
      // The way back from utf16FromSystemName: U+DCE9 becomes the single byte E9.
      out += static_cast<char>(code - 0xDC00);
      continue;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

std::u16string utf16FromSystemName(std::string_view name) {
  std::u16string out;
  for (std::size_t at = 0; at < name.size();) {
    std::uint32_t code = 0;
    const std::size_t length = decodeUtf8(name, at, code);
    if (length == 0) {
      // Every byte below 0x80 decodes, so the result lies within U+DC80 to U+DCFF. Only one byte
      // is consumed, and decoding starts afresh at the next.
      out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[at]));
      ++at;
      continue;
    }
    appendUtf16(out, code);
    at += length;
  }
  return out;
}

// On failure `out` holds the part decoded so far, so it is of use only when the result is true.
bool utf16FromUtf8(std::string_view text, std::u16string& out) {
  out.clear();
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = decodeUtf8(text, at, code);
    if (length == 0)
      return false;
    appendUtf16(out, code);
    at += length;
  }
  return true;
}

// Unlike systemNameFromUtf16 it turns U+DC80 to U+DCFF into U+FFFD when they stand alone, so the
// output is well-formed UTF-8. The view needs no terminator, hence the bounds test before looking
// ahead.
std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

std::string systemPathOf(std::string path) {
  if (path.find('\\') == std::string::npos)
    return path;
  struct stat info;
  // A backslash is a legal character in a Linux name, so a file that really has one keeps it.
  // Otherwise all of them are replaced, as in "dir\a.dwg" to "dir/a.dwg".
  if (::lstat(path.c_str(), &info) != 0) {
    for (char& ch : path) {
      if (ch == '\\')
        ch = '/';
    }
  }
  return path;
}

std::string systemPath(const char16_t* name) {
  return systemPathOf(systemNameFromUtf16(name));
}

std::string systemPathForReading(const char16_t* name, bool fontsFolder) {
  const std::string path = systemPath(name);
  if (path.empty() || exists(path))
    return path;
  std::string slashed = path;
  for (char& ch : slashed) {
    if (ch == '\\')
      ch = '/';
  }
  const std::string found = pathIgnoringCase(slashed);
  // Checked again as a whole, because "." and ".." were added untested and a slash at the end
  // fails on a plain file.
  if (!found.empty() && exists(found))
    return found;
  if (fontsFolder) {
    const std::string fontFile = fontsFolderFile(slashed);
    if (!fontFile.empty())
      return fontFile;
  }
  // Returns the path that was not found, not an empty one, so the caller's own open or test fails
  // on the name it asked for.
  return path;
}

} // namespace lumdex
