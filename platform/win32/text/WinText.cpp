#include "platform/win32/text/WinText.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <iconv.h>

namespace {

constinit std::atomic<UINT> g_ansiCodePage{936};
constinit std::atomic<bool> g_conversionFails{false};

constexpr const char* kWideName =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

UINT resolveCodePage(UINT codePage) {
  switch (codePage) {
  case CP_ACP:
  case CP_THREAD_ACP:
    return GetACP();
  case CP_OEMCP:
    return GetOEMCP();
  case CP_MACCP:
    return 10000;
  default:
    return codePage;
  }
}

// Whether the converter takes the code page's bytes below 0x80 to the same ASCII units and back
// (code pages 864 and 1361 have other characters among them).
bool asciiTransparent(UINT codePage) {
  switch (codePage) {
  case 437:
  case 737:
  case 775:
  case 850:
  case 852:
  case 855:
  case 857:
  case 860:
  case 861:
  case 862:
  case 863:
  case 865:
  case 866:
  case 869:
  case 874:
  case 932:
  case 936:
  case 949:
  case 950:
  case 10000:
  case 20127:
  case CP_UTF8:
    return true;
  default:
    return (codePage >= 1250 && codePage <= 1258) || (codePage >= 28591 && codePage <= 28599);
  }
}

// The iconv name of a Windows code page; false for one the converter is not given.
bool iconvName(UINT codePage, std::string& name) {
  auto withNumber = [&](const char* prefix, UINT number) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof(digits), number);
    name.assign(prefix);
    name.append(digits, result.ptr);
    return true;
  };
  if ((codePage >= 437 && codePage <= 869) || codePage == 874 || codePage == 932 ||
      codePage == 936 || codePage == 949 || codePage == 950 ||
      (codePage >= 1250 && codePage <= 1258))
    return withNumber("CP", codePage);
  if (codePage >= 28591 && codePage <= 28599)
    return withNumber("ISO-8859-", codePage - 28590);
  switch (codePage) {
  case 1361:
    name = "JOHAB";
    return true;
  case 10000:
    name = "MACINTOSH";
    return true;
  case 20127:
    name = "ASCII";
    return true;
  case CP_UTF8:
    name = "UTF-8";
    return true;
  default:
    return false;
  }
}

iconv_t openDescriptor(UINT codePage, bool toWide) {
  std::string name;
  if (!iconvName(codePage, name))
    return kNoDescriptor;
  return toWide ? iconv_open(kWideName, name.c_str()) : iconv_open(name.c_str(), kWideName);
}

// Conversion descriptors, opened once per thread and direction (an iconv descriptor carries
// state and must not be shared between threads). A code page iconv refuses is remembered too.
class DescriptorCache {
public:
  ~DescriptorCache();

  // kNoDescriptor when the code page is unknown; the descriptor comes back in its initial state.
  iconv_t get(UINT codePage, bool toWide) {
    for (const Entry& entry : m_entries) {
      if (entry.codePage == codePage && entry.toWide == toWide) {
        if (entry.descriptor != kNoDescriptor)
          iconv(entry.descriptor, nullptr, nullptr, nullptr, nullptr);
        return entry.descriptor;
      }
    }
    const iconv_t descriptor = openDescriptor(codePage, toWide);
    m_entries.push_back({codePage, toWide, descriptor});
    return descriptor;
  }

private:
  struct Entry {
    UINT codePage;
    bool toWide;
    iconv_t descriptor;
  };
  std::vector<Entry> m_entries;
};

// Set once the thread's cache is gone: a conversion made by a destructor that runs later (at
// thread or program exit) opens a descriptor of its own.
thread_local bool t_cacheDestroyed = false;

DescriptorCache::~DescriptorCache() {
  t_cacheDestroyed = true;
  for (const Entry& entry : m_entries)
    if (entry.descriptor != kNoDescriptor)
      iconv_close(entry.descriptor);
}

// A descriptor for one call: cached, or owned and closed when the call is done.
class Descriptor {
public:
  Descriptor(UINT codePage, bool toWide) {
    if (g_conversionFails.load())
      return;
    if (t_cacheDestroyed) {
      m_descriptor = openDescriptor(codePage, toWide);
      m_owned = true;
      return;
    }
    thread_local DescriptorCache cache;
    m_descriptor = cache.get(codePage, toWide);
  }
  ~Descriptor() {
    if (m_owned && m_descriptor != kNoDescriptor)
      iconv_close(m_descriptor);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  explicit operator bool() const { return m_descriptor != kNoDescriptor; }
  iconv_t get() const { return m_descriptor; }

private:
  iconv_t m_descriptor = kNoDescriptor;
  bool m_owned = false;
};

size_t textLength(LPCWSTR text) {
  size_t length = 0;
  while (text[length])
    ++length;
  return length;
}

bool isHighSurrogate(WCHAR unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(WCHAR unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Runs the converter over the input, growing the output as needed. Returns 0, or the errno of an
// input failure (EILSEQ, EINVAL) with the input position left at the offending sequence. A null
// input flushes the converter's pending state.
int runConverter(iconv_t descriptor, char** in, size_t* inLeft, std::vector<char>& out,
                 size_t& used) {
  for (;;) {
    if (out.size() - used < 16)
      out.resize(out.size() * 2 + 16);
    char* target = out.data() + used;
    size_t targetLeft = out.size() - used;
    const size_t result = iconv(descriptor, in, inLeft, &target, &targetLeft);
    const int error = errno;
    used = out.size() - targetLeft;
    if (result != static_cast<size_t>(-1))
      return 0;
    if (error != E2BIG)
      return error;
    out.resize(out.size() * 2);
  }
}

// Copies a converted result to the caller's buffer following the Windows size protocol:
// a target length of 0 asks for the size.
template <class Char>
int deliver(const std::vector<char>& converted, size_t bytes, Char* target, int targetLength) {
  const size_t count = bytes / sizeof(Char);
  if (count > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (targetLength == 0)
    return static_cast<int>(count);
  if (count > static_cast<size_t>(targetLength)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(target, converted.data(), count * sizeof(Char));
  return static_cast<int>(count);
}

// The answers of conversions of one unit to bytes, and of one or two bytes to units, kept per
// thread in slots of the input: text draws convert each character on its own, the same few again
// and again, and a code page converts the same input alike each time.
struct NarrowedUnit {
  UINT codePage = 0;
  WCHAR unit = 0;
  // The bytes given (0: nothing kept).
  int count = 0;
  char bytes[4] = {};
  bool defaultUsed = false;
};
struct WidenedBytes {
  UINT codePage = 0;
  // The bytes with their count in the top byte (0: nothing kept).
  std::uint32_t input = 0;
  // The units given, or 0 where the bytes fail to convert.
  int count = 0;
  WCHAR units[2] = {};
};
constexpr std::size_t kKeptConversions = 256;

NarrowedUnit& narrowedSlot(UINT codePage, WCHAR unit) {
  thread_local NarrowedUnit slots[kKeptConversions];
  return slots[(unit ^ (codePage * 40503u)) % kKeptConversions];
}

WidenedBytes& widenedSlot(UINT codePage, std::uint32_t input) {
  thread_local WidenedBytes slots[kKeptConversions];
  return slots[((input * 2654435761u) ^ (codePage * 40503u)) % kKeptConversions];
}

} // namespace

UINT GetACP() {
  return g_ansiCodePage.load();
}

UINT GetOEMCP() {
  switch (GetACP()) {
  case 874:
  case 932:
  case 936:
  case 949:
  case 950:
  case 1258:
  case 1361:
    return GetACP();
  case 1250:
    return 852;
  case 1251:
    return 866;
  case 1253:
    return 737;
  case 1254:
    return 857;
  case 1255:
    return 862;
  case 1256:
    return 720;
  case 1257:
    return 775;
  default:
    return 437;
  }
}

UINT SetProcessACP(UINT codePage) {
  return g_ansiCodePage.exchange(codePage);
}

void SetCodePageConversionFailure(bool fail) {
  g_conversionFails.store(fail);
}

namespace {

// MultiByteToWideChar through the converter.
int widen(UINT resolved, LPCSTR multiByte, size_t inputLength, LPWSTR wide, int wideLength) {
  const Descriptor descriptor(resolved, true);
  if (!descriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  std::vector<char> converted(2 * inputLength + 16);
  size_t used = 0;
  char* in = const_cast<char*>(multiByte);
  size_t inLeft = inputLength;
  // Undefined bytes and a sequence cut off at the end fail the whole call, flags or not.
  if (runConverter(descriptor.get(), &in, &inLeft, converted, used) != 0 ||
      runConverter(descriptor.get(), nullptr, nullptr, converted, used) != 0) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return deliver(converted, used, wide, wideLength);
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR multiByte, int multiByteLength,
                        LPWSTR wide, int wideLength) {
  if (!multiByte || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0 ||
      (wideLength > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT resolved = resolveCodePage(codePage);
  const size_t inputLength =
      multiByteLength == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteLength);
  // ASCII bytes only are the bytes widened in a code page that keeps them: no converter is
  // needed.
  if (asciiTransparent(resolved) && !g_conversionFails.load() &&
      std::all_of(multiByte, multiByte + inputLength,
                  [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
    if (inputLength > static_cast<size_t>(INT32_MAX)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    if (wideLength == 0)
      return static_cast<int>(inputLength);
    if (inputLength > static_cast<size_t>(wideLength)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    for (size_t i = 0; i < inputLength; ++i)
      wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(multiByte[i]));
    return static_cast<int>(inputLength);
  }
  if (inputLength <= 2 && !g_conversionFails.load()) {
    const auto byte = [&](size_t i) {
      return std::uint32_t(static_cast<unsigned char>(multiByte[i]));
    };
    const std::uint32_t input =
        (std::uint32_t(inputLength) << 24) | (inputLength == 2 ? byte(0) << 8 | byte(1) : byte(0));
    WidenedBytes& slot = widenedSlot(resolved, input);
    if (slot.input != input || slot.codePage != resolved) {
      WCHAR units[2];
      const int count = widen(resolved, multiByte, inputLength, units, 2);
      // A failure is answered by the converter each time, with its error.
      if (count <= 0)
        return widen(resolved, multiByte, inputLength, wide, wideLength);
      slot = WidenedBytes{resolved, input, count, {units[0], count > 1 ? units[1] : WCHAR(0)}};
    }
    if (wideLength == 0)
      return slot.count;
    if (slot.count > wideLength) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(wide, slot.units, sizeof(WCHAR) * std::size_t(slot.count));
    return slot.count;
  }
  return widen(resolved, multiByte, inputLength, wide, wideLength);
}

namespace {

// WideCharToMultiByte through the converter.
int narrow(UINT resolved, bool toUtf8, LPCWSTR wide, size_t inputLength, LPSTR multiByte,
           int multiByteLength, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  const Descriptor descriptor(resolved, false);
  if (!descriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string_view replacement = toUtf8 ? std::string_view("\xEF\xBF\xBD") : std::string_view("?");
  if (defaultChar)
    replacement = std::string_view(defaultChar, std::min<size_t>(std::strlen(defaultChar), 2));

  std::vector<char> converted(2 * inputLength + 16);
  size_t used = 0;
  char* in = reinterpret_cast<char*>(const_cast<WCHAR*>(wide));
  size_t inLeft = inputLength * sizeof(WCHAR);
  bool defaultUsed = false;
  while (runConverter(descriptor.get(), &in, &inLeft, converted, used) != 0) {
    // A character the code page lacks, or a lone surrogate: one default character for it (one
    // for a whole surrogate pair).
    const WCHAR* unit = reinterpret_cast<const WCHAR*>(in);
    size_t skip = sizeof(WCHAR);
    if (inLeft >= 2 * sizeof(WCHAR) && isHighSurrogate(unit[0]) && isLowSurrogate(unit[1]))
      skip = 2 * sizeof(WCHAR);
    if (skip > inLeft)
      skip = inLeft;
    in += skip;
    inLeft -= skip;
    if (converted.size() - used < replacement.size())
      converted.resize(converted.size() * 2 + replacement.size());
    std::memcpy(converted.data() + used, replacement.data(), replacement.size());
    used += replacement.size();
    defaultUsed = true;
  }
  runConverter(descriptor.get(), nullptr, nullptr, converted, used);
  if (usedDefaultChar)
    *usedDefaultChar = defaultUsed ? TRUE : FALSE;
  return deliver(converted, used, multiByte, multiByteLength);
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wide, int wideLength,
                        LPSTR multiByte, int multiByteLength, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar) {
  if (!wide || wideLength == 0 || wideLength < -1 || multiByteLength < 0 ||
      (multiByteLength > 0 && !multiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT resolved = resolveCodePage(codePage);
  const bool toUtf8 = resolved == CP_UTF8;
  if (toUtf8 && (defaultChar || usedDefaultChar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t inputLength =
      wideLength == -1 ? textLength(wide) + 1 : static_cast<size_t>(wideLength);
  // ASCII units only are the units narrowed in a code page that keeps them (text draws convert
  // each character on its own): no converter is needed.
  if (asciiTransparent(resolved) && !g_conversionFails.load() &&
      std::all_of(wide, wide + inputLength, [](WCHAR unit) { return unit < 0x80; })) {
    if (inputLength > static_cast<size_t>(INT32_MAX)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    if (usedDefaultChar)
      *usedDefaultChar = FALSE;
    if (multiByteLength == 0)
      return static_cast<int>(inputLength);
    if (inputLength > static_cast<size_t>(multiByteLength)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    for (size_t i = 0; i < inputLength; ++i)
      multiByte[i] = static_cast<char>(wide[i]);
    return static_cast<int>(inputLength);
  }
  if (inputLength == 1 && !defaultChar && !g_conversionFails.load()) {
    NarrowedUnit& slot = narrowedSlot(resolved, wide[0]);
    if (slot.count == 0 || slot.unit != wide[0] || slot.codePage != resolved) {
      char bytes[4];
      BOOL defaultUsed = FALSE;
      const int count =
          narrow(resolved, toUtf8, wide, 1, bytes, 4, nullptr, toUtf8 ? nullptr : &defaultUsed);
      if (count <= 0)
        return narrow(resolved, toUtf8, wide, inputLength, multiByte, multiByteLength, defaultChar,
                      usedDefaultChar);
      slot = NarrowedUnit{resolved, wide[0], count, {}, defaultUsed != FALSE};
      std::memcpy(slot.bytes, bytes, std::size_t(count));
    }
    if (usedDefaultChar)
      *usedDefaultChar = slot.defaultUsed ? TRUE : FALSE;
    if (multiByteLength == 0)
      return slot.count;
    if (slot.count > multiByteLength) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(multiByte, slot.bytes, std::size_t(slot.count));
    return slot.count;
  }
  return narrow(resolved, toUtf8, wide, inputLength, multiByte, multiByteLength, defaultChar,
                usedDefaultChar);
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
  if (g_conversionFails.load())
    return FALSE;
  const unsigned byte = testChar;
  switch (resolveCodePage(codePage)) {
  case 932:
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  case 936:
  case 949:
  case 950:
    return byte >= 0x81 && byte <= 0xFE;
  case 1361:
    return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) ||
           (byte >= 0xE0 && byte <= 0xF9);
  default:
    return FALSE;
  }
}

// The code pages among those named above whose converter modules glibc ships with the C library.
// Answering from the list spares the check loading a module: the conversion that needs one loads
// it. A test holds the list to what iconv opens.
bool providedCodePage(UINT codePage) {
  switch (codePage) {
  case 437:
  case 500:
  case 737:
  case 770:
  case 771:
  case 772:
  case 773:
  case 774:
  case 775:
  case 803:
  case 813:
  case 819:
  case 850:
  case 851:
  case 852:
  case 855:
  case 856:
  case 857:
  case 858:
  case 860:
  case 861:
  case 862:
  case 863:
  case 864:
  case 865:
  case 866:
  case 868:
  case 869:
  case 874:
  case 932:
  case 936:
  case 949:
  case 950:
  case 1361:
  case 10000:
  case 20127:
  case CP_UTF8:
    return true;
  default:
    return (codePage >= 1250 && codePage <= 1258) || (codePage >= 28591 && codePage <= 28599);
  }
}

BOOL IsValidCodePage(UINT codePage) {
  if (g_conversionFails.load())
    return FALSE;
  return providedCodePage(resolveCodePage(codePage)) ? TRUE : FALSE;
}
