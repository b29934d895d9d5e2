/*
 * Converts text between UTF-16 and code pages, UTF-8 and UTF-32. An id is resolved to a slot, and
 * the slot's entry, fetched from one lazily built table under a lock, names the Windows code page
 * to ask. Single characters go to the system converter first and to the built-in byte tables
 * second. The whole-text functions size their output for the worst case, write through a raw
 * pointer and then cut the array to length. In narrow text, characters that do not convert become
 * escapes, which the reverse direction reads back.
 */
#include "runtime/text/OdCodePage.h"

#include "runtime/containers/OdArray.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdCodePageTables.h"

#include "platform/win32/com/WinCom.h"
#include "platform/win32/text/WinMLang.h"
#include "platform/win32/text/WinText.h"

#include <atomic>
#include <memory>
#include <string>

namespace {

// Ids 0 to 44 have a slot each. Id 45 has only an external name, and slotOf sends it to slot 0.
constexpr OdInt32 kSlotCount = CP_CNT;

// Indexed directly by id, so the order must follow OdCodePageIndex. The extra last element is the
// name of id 45.
constexpr const OdChar* kExternalNames[kSlotCount + 1] = {
    u"undefined", u"ascii",     u"iso8859-1", u"iso8859-2", u"iso8859-3", u"iso8859-4",
    u"iso8859-5", u"iso8859-6", u"iso8859-7", u"iso8859-8", u"iso8859-9", u"dos437",
    u"dos850",    u"dos852",    u"dos855",    u"dos857",    u"dos860",    u"dos861",
    u"dos863",    u"dos864",    u"dos865",    u"dos869",    u"dos932",    u"mac-roman",
    u"big5",      u"ksc5601",   u"johab",     u"dos866",    u"ansi_1250", u"ansi_1251",
    u"ansi_1252", u"gb2312",    u"ansi_1253", u"ansi_1254", u"ansi_1255", u"ansi_1256",
    u"ansi_1257", u"ansi_874",  u"ansi_932",  u"ansi_936",  u"ansi_949",  u"ansi_950",
    u"ansi_1361", u"ansi_1200", u"ansi_1258", u"cnt",
};

// One row of kSlots, whose position is the slot number and so must also follow the enum.
struct SlotData {
  const OdChar* name;
  OdUInt32 windowsCodePage; // 0: the current ANSI code page
};

// Slot 43 is id 0's twin (its external name is "ansi_1200"); the aliases' slots keep their names
// but are never used for converting.
constexpr SlotData kSlots[kSlotCount] = {
    {u"undefined", 0},     {u"ascii", 20127},     {u"iso8859_1", 28591}, {u"iso8859_2", 28592},
    {u"iso8859_3", 28593}, {u"iso8859_4", 28594}, {u"iso8859_5", 28595}, {u"iso8859_6", 28596},
    {u"iso8859_7", 28597}, {u"iso8859_8", 28598}, {u"iso8859_9", 28599}, {u"dos437", 437},
    {u"dos850", 850},      {u"dos852", 852},      {u"dos855", 855},      {u"dos857", 857},
    {u"dos860", 860},      {u"dos861", 861},      {u"dos863", 863},      {u"dos864", 864},
    {u"dos865", 865},      {u"dos869", 869},      {u"dos932", 932},      {u"mac_roman", 10000},
    {u"big5", 950},        {u"ksc5601", 949},     {u"johab", 1361},      {u"dos866", 866},
    {u"ansi_1250", 1250},  {u"ansi_1251", 1251},  {u"ansi_1252", 1252},  {u"gb2312", 936},
    {u"ansi_1253", 1253},  {u"ansi_1254", 1254},  {u"ansi_1255", 1255},  {u"ansi_1256", 1256},
    {u"ansi_1257", 1257},  {u"ansi_874", 874},    {u"ansi_932", 932},    {u"ansi_936", 936},
    {u"ansi_949", 949},    {u"ansi_950", 950},    {u"ansi_1361", 1361},  {u"undefined", 0},
    {u"ansi_1258", 1258},
};

// An inclusive range of bytes that start a two-byte code.
struct LeadByteRange {
  OdUInt8 lowest;
  OdUInt8 highest;
};

// What the conversions need to know about one slot. Aliases share the entry of the id they stand
// for, because slotOf is applied before the lookup.
struct OdCodePageEntry {
  // Read as 128 units for the bytes 0x80 to 0xFF, so element 0 belongs to byte 0x80. Smaller bytes
  // must not be used as an index.
  const OdChar* table;
  // Consulted by odrxIsLeadByte only after the system has said no. Empty for all slots but 38 to
  // 41.
  OdArray<LeadByteRange, OdMemoryAllocator<LeadByteRange>> leadBytes;
  OdInt32 id;
  const OdChar* name;
  OdUInt32 windowsCodePage;
  // Set where the built-in data is all there is to the code page.
  bool complete;
};

struct BigFont {
  const OdChar* fileName;
  // An index into kEscapeCodePages, from 1 to 5: kind 5 gives CP_ANSI_936.
  OdInt32 kind;
};

// The program's own Chinese big font, hztxt.shx, is of the GB kind, as gbcbig.shx is.
constexpr BigFont kBigFonts[] = {
    {u"@extfont2.shx", 1}, {u"bigfont.shx", 1}, {u"chineset.shx", 2}, {u"extfont.shx", 1},
    {u"extfont2.shx", 1},  {u"gbcbig.shx", 5},  {u"hztxt.shx", 5},    {u"whgdtxt.shx", 3},
    {u"whgtxt.shx", 3},    {u"whtgtxt.shx", 3}, {u"whtmtxt.shx", 3},
};

class OdCodePageTable {
public:
  // Null until build() and again after clear(). It points to the constant kBigFonts, so a copy of
  // the pointer stays readable after the table is cleared.
  const BigFont* bigFonts = nullptr;
  // The entries of every slot, made in one allocation while the table is built.
  std::unique_ptr<OdCodePageEntry[]> slots;

  // The slot array doubles as the built flag, so it must be assigned only once its entries are
  // complete.
  bool isBuilt() const { return slots != nullptr; }

  // Neither build() nor clear() locks anything: the caller must hold the state's lock. A repeated
  // call returns at once.
  void build() {
    if (isBuilt())
      return;
    // Filled in a local first: if an allocation throws on the way, the table still counts as
    // unbuilt and the next call starts over.
    auto entries = std::make_unique<OdCodePageEntry[]>(kSlotCount);
    for (OdInt32 slot = 0; slot < kSlotCount; ++slot) {
      OdCodePageEntry& entry = entries[slot];
      entry.table = odCodePageByteTable(slot);
      entry.id = slot == CP_ANSI_1200 ? CP_UNDEFINED : slot;
      entry.name = kSlots[slot].name;
      entry.windowsCodePage = kSlots[slot].windowsCodePage;
      // False only for slots 38 to 41, the double-byte code pages 932, 936, 949 and 950. For these
      // the system has to confirm that it knows the code page.
      entry.complete = slot < CP_ANSI_932 || slot > CP_ANSI_950;
    }
    // Two ranges, because in Shift-JIS the half-width katakana lie between them as single bytes:
    // 0xB1 is a character by itself, while 0x82 needs a trail byte.
    entries[CP_ANSI_932].leadBytes.append(LeadByteRange{0x81, 0x9F});
    entries[CP_ANSI_932].leadBytes.append(LeadByteRange{0xE0, 0xFC});
    for (OdInt32 slot : {CP_ANSI_936, CP_ANSI_949, CP_ANSI_950})
      entries[slot].leadBytes.append(LeadByteRange{0x81, 0xFE});
    slots = std::move(entries);
    bigFonts = kBigFonts;
  }

  void clear() {
    bigFonts = nullptr;
    slots.reset();
  }
};

// The table and the one critical section that guards building, clearing and each fetch of an
// entry. Function-local, so the table outlives every static object that converted text before
// it was first needed.
struct CodePageState {
  OdMutex lock;
  OdCodePageTable table;
};

// The language makes the first call construct the state exactly once, even when several threads
// arrive together.
CodePageState& codePageState() {
  static CodePageState state;
  return state;
}

// Resolves aliases and always yields a valid index into the slot array: 24 becomes 41, while 45,
// 1000 and -1 all become 0.
OdInt32 slotOf(OdCodePageIndex id) {
  switch (id) {
  case CP_DOS932:
    return CP_ANSI_932;
  case CP_BIG5:
    return CP_ANSI_950;
  case CP_KSC5601:
    return CP_ANSI_949;
  case CP_JOHAB:
    return CP_ANSI_1361;
  case CP_GB2312:
    return CP_ANSI_936;
  default:
    return id >= 0 && id < kSlotCount ? id : CP_UNDEFINED;
  }
}

// The lock covers building and lookup only. The reference points into the slot array, so it is
// valid until clear() drops that array.
const OdCodePageEntry& entryOf(OdCodePageIndex id) {
  const OdInt32 slot = slotOf(id);
  CodePageState& state = codePageState();
  OdMutexAutoLock lock(state.lock);
  // A conversion after the run-time stop finds the table cleared; rebuilding beats a crash.
  state.table.build();
  return state.table.slots[slot];
}

// The Windows code page of an entry as the system converter is asked for it.
OdUInt32 windowsCodePageOf(const OdCodePageEntry& entry) {
  // The id is tested as well as the number because slot 1 lists 20127, yet id 1 is converted with
  // the current ANSI code page.
  if (entry.windowsCodePage == 0 || entry.id == CP_ASCII)
    return CP_THREAD_ACP;
  return entry.windowsCodePage;
}

// One code unit to at most two bytes in a code page; 0 when it fails.
int unitToBytes(OdUInt32 codePage, OdChar unit, char (&bytes)[2], bool& defaultUsed) {
  // The system reports a replaced character only through this flag. The count is positive even
  // then, so a caller that wants an exact conversion must look at both.
  BOOL usedDefault = FALSE;
  const int count = WideCharToMultiByte(codePage, 0, &unit, 1, bytes, 2, nullptr, &usedDefault);
  defaultUsed = usedDefault != FALSE;
  return count;
}

// Lead byte first: 0x82 and 0xA0 give 0x82A0, and a lone 0x41 gives 0x41. The casts to an unsigned
// byte keep values from 0x80 from turning negative where char is signed.
OdUInt32 codeOf(const char (&bytes)[2], int count) {
  const auto first = static_cast<OdUInt8>(bytes[0]);
  return count == 2 ? first * 256u + static_cast<OdUInt8>(bytes[1]) : first;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a character that isHexDigit accepts, since whatever is neither a decimal digit nor upper
// case is taken for a lower-case letter.
OdUInt32 hexValue(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<OdUInt32>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<OdUInt32>(c - 'A' + 10);
  return static_cast<OdUInt32>(c - 'a' + 10);
}

// Reads exactly four digits, the highest first: "20AC" grows through 0x2, 0x20 and 0x20A to
// 0x20AC.
OdUInt32 parseHex4(const char* digits) {
  OdUInt32 value = 0;
  for (int i = 0; i < 4; ++i)
    value = value * 16 + hexValue(digits[i]);
  return value;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Escape digit N of \M+NXXXX for an id; 0 for a single-byte id.
int escapeDigitOf(OdCodePageIndex id) {
  // An alias and its target share a digit. The digits must stay the inverse of kEscapeCodePages,
  // or an escape written for one code page would be read in another.
  switch (id) {
  case CP_DOS932:
  case CP_ANSI_932:
    return 1;
  case CP_BIG5:
  case CP_ANSI_950:
    return 2;
  case CP_KSC5601:
  case CP_ANSI_949:
    return 3;
  case CP_JOHAB:
  case CP_ANSI_1361:
    return 4;
  case CP_GB2312:
  case CP_ANSI_936:
    return 5;
  default:
    return 0;
  }
}

// Indexed by the escape digit. Element 0 only fills the place of digit 0, which odrxIsCodeEscape
// does not accept.
constexpr OdCodePageIndex kEscapeCodePages[] = {CP_UNDEFINED, CP_ANSI_932,  CP_ANSI_950,
                                                CP_ANSI_949,  CP_ANSI_1361, CP_ANSI_936};

// Output of a whole-text conversion: sized once for the worst case, cut to what was written.
template <class Array>
typename Array::value_type* sizeForConversion(Array& out, OdInt32 length, OdUInt32 unitsPerInput) {
  // Computed in 64 bits so that a long text cannot wrap round to a small size. The 1 is the place
  // of the terminator.
  const std::uint64_t size = static_cast<std::uint64_t>(length) * unitsPerInput + 1;
  if (size > kOdMaxCount32)
    OdArrayBuffer::throwOutOfMemory();
  out.resize(static_cast<OdUInt32>(size));
  // The pointer is good until the array is next resized, so the converters write everything before
  // finishConversion.
  return out.asArrayPtr();
}

template <class Array>
void finishConversion(Array& out, typename Array::value_type* end) {
  *end = 0;
  // The terminator counts towards the array's length, so an empty text leaves one element. `end`
  // must still point into the array sized by sizeForConversion.
  out.resize(static_cast<OdUInt32>(end - out.asArrayPtr()) + 1);
}

// The number of units to convert: up to the first zero for a length of 0, none for a null text
// or a negative length.
template <class Unit>
std::size_t textEnd(const Unit* text, OdInt32 length) {
  // A positive length is taken as given. The UTF-32 converters stop at an earlier zero in their
  // own loops.
  std::size_t end = 0;
  if (text && length == 0) {
    while (text[end])
      ++end;
  } else if (text && length > 0) {
    end = static_cast<std::size_t>(length);
  }
  return end;
}

bool isContinuation(OdUInt8 byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// Whether the font link was created, readable without creating it.
constinit std::atomic<bool> g_fontLinkCreated{false};

// The font link, created on first use and kept for the run; a failed creation is not retried.
struct FontLinkState {
  bool created = false;
  IMLangFontLink2* link = nullptr;

  FontLinkState() {
    // COM refuses the apartment model on a thread that already runs in the multithreaded one.
    // Asking again in that model makes the call succeed.
    if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == RPC_E_CHANGED_MODE)
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    created = SUCCEEDED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_ALL,
                                         IID_IMLangFontLink2, reinterpret_cast<void**>(&link)));
    // Lets odrxUninitCodePages find out whether COM has to be closed without constructing this
    // object just to ask.
    g_fontLinkCreated.store(created);
  }
  ~FontLinkState() {
    if (link)
      link->Release();
  }
};

FontLinkState& fontLinkState() {
  static FontLinkState state;
  return state;
}

} // namespace

const OdChar* odrxCodePageExternalName(OdCodePageIndex id) {
  // The upper bound is inclusive because the name table has one element more than there are slots.
  return id >= 0 && id <= kSlotCount ? kExternalNames[id] : nullptr;
}

OdUInt32 odrxWindowsCodePage(OdCodePageIndex id) {
  return windowsCodePageOf(entryOf(id));
}

bool odrxIsDoubleByteCodePage(OdCodePageIndex id) {
  // Works on the id as given, without resolving aliases, so they are listed by name. The default
  // case relies on ids 38 to 42 being consecutive.
  switch (id) {
  case CP_DOS932:
  case CP_BIG5:
  case CP_KSC5601:
  case CP_JOHAB:
  case CP_GB2312:
    return true;
  default:
    return id >= CP_ANSI_932 && id <= CP_ANSI_1361;
  }
}

bool odrxIsValidCodePage(OdCodePageIndex id) {
  // Only ids that resolve to slots 38 to 41 get as far as asking the system.
  const OdCodePageEntry& entry = entryOf(id);
  // The built-in data answers first: asking the system may load a converter module.
  return id == CP_ASCII || entry.complete || IsValidCodePage(windowsCodePageOf(entry));
}

bool odrxIsLeadByte(OdUInt8 byte, OdCodePageIndex id) {
  const OdCodePageEntry& entry = entryOf(id);
  if (IsDBCSLeadByteEx(windowsCodePageOf(entry), byte))
    return true;
  // Answers for a code page the system does not know: 0x81 still starts a two-byte code for id 38.
  for (const LeadByteRange& range : entry.leadBytes)
    if (byte >= range.lowest && byte <= range.highest)
      return true;
  return false;
}

OdResult odrxWideCharToCode(OdChar unit, OdCodePageIndex id, OdUInt32& code) {
  // The system converter is tried first, the entry's own table last.
  const OdCodePageEntry& entry = entryOf(id);
  char bytes[2];
  bool defaultUsed = false;
  const OdUInt32 codePage = windowsCodePageOf(entry);
  // Only the code page asked answers: bytes of another one would be read back as other
  // characters.
  const int count = unitToBytes(codePage, unit, bytes, defaultUsed);
  // A result made of the default character stands for a different character, so it counts as a
  // failure.
  if (count > 0 && !defaultUsed) {
    OdChar back[2];
    // With flags 0 the system may pick a lookalike without reporting it, such as a plain A for
    // U+0100. Converting back exposes that, as the unit returned differs.
    if (MultiByteToWideChar(codePage, 0, bytes, count, back, 2) == 1 && back[0] == unit) {
      code = codeOf(bytes, count);
      return eOk;
    }
  }
  if (unit < 0x80) {
    code = unit;
    return eCodepageNotFound;
  }
  if (!odCodePageHasOwnTable(slotOf(id)) && !entry.complete)
    return eCodepageNotFound;
  // A linear search of the upper half: a unit found at index 5 has code 0x85.
  for (OdUInt32 i = 0; i < 128; ++i) {
    if (entry.table[i] == unit) {
      code = 0x80 + i;
      return eOk;
    }
  }
  return eCodepageNotFound;
}

OdResult odrxWideCharToCodeLinked(OdChar unit, OdCodePageIndex id, OdUInt32& code) {
  // The code returned belongs to the code page the font link picks, which need not be that of the
  // id, and the caller is not told which one it was.
  FontLinkState& state = fontLinkState();
  if (state.created && state.link) {
    // A set of bits, one for each code page that holds the character. CodePagesToCodePage reduces
    // it to a single code page number.
    DWORD codePages = 0;
    UINT codePage = 0;
    char bytes[2];
    if (SUCCEEDED(state.link->GetCharCodePages(unit, &codePages)) &&
        SUCCEEDED(state.link->CodePagesToCodePage(codePages, 0, &codePage))) {
      const int count = WideCharToMultiByte(codePage, 0, &unit, 1, bytes, 2, nullptr, nullptr);
      if (count > 0) {
        code = codeOf(bytes, count);
        return eOk;
      }
    }
  }
  return odrxWideCharToCode(unit, id, code);
}

OdResult odrxCodeToWideChar(OdUInt32 code, OdCodePageIndex id, OdChar& unit) {
  const OdCodePageEntry& entry = entryOf(id);
  const auto high = static_cast<OdUInt8>((code >> 8) & 0xFF);
  const auto low = static_cast<char>(code & 0xFF);
  char bytes[2];
  int count = 0;
  // Two bytes are passed on only if the high one is a lead byte in this code page. Otherwise the
  // low byte is converted alone.
  if (high != 0 && odrxIsLeadByte(high, id)) {
    bytes[count++] = static_cast<char>(high);
    bytes[count++] = low;
  } else {
    bytes[count++] = low;
  }
  OdChar converted;
  // There is room for one unit, so a code that needs more makes the call fail and leads to the
  // fallbacks below.
  if (MultiByteToWideChar(windowsCodePageOf(entry), 0, bytes, count, &converted, 1) == 1) {
    unit = converted;
    return eOk;
  }
  if (code < 0x80) {
    unit = static_cast<OdChar>(code);
    return eOk;
  }
  if (!odCodePageHasOwnTable(slotOf(id)) && !entry.complete)
    return eCodepageNotFound;
  if (code < 0x100) {
    // Codes below 0x80 have returned by now, so the index runs from 0 to 127.
    unit = entry.table[code - 0x80];
    return eOk;
  }
  return eCodepageNotFound;
}

void odrxWideToNarrow(OdCodePageIndex id, const OdChar* text, OdInt32 length,
                      OdAnsiCharArray& narrow) {
  // Here a length of 0 means an empty text, not a zero-terminated one as in the UTF-8 and UTF-32
  // functions.
  if (!text || length < 0)
    length = 0;
  // The longest output for one unit is a seven-character escape, so eight per unit always suffice.
  char* out = sizeForConversion(narrow, length, 8);
  for (OdInt32 i = 0; i < length && text[i]; ++i) {
    const OdChar unit = text[i];
    OdUInt32 code = 0;
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
    } else if (odrxWideCharToCode(unit, id, code) == eOk) {
      // Two-byte codes are written lead byte first, the order in which odrxNarrowToWide reads
      // them.
      if (code > 0xFF)
        *out++ = static_cast<char>(code >> 8);
      *out++ = static_cast<char>(code & 0xFF);
    } else {
      // A unit the code page cannot hold stays readable as text: U+20AC is written as \U+20AC.
      out += odrxFormatUnicodeEscape(unit, out, 7);
    }
  }
  finishConversion(narrow, out);
}

void odrxNarrowToWide(OdCodePageIndex id, const char* text, OdInt32 length, OdWideCharArray& wide) {
  if (!text || length < 0)
    length = 0;
  // No input byte produces more than eight units. The largest growth is a two-byte code that turns
  // into an eight-unit escape.
  OdChar* out = sizeForConversion(wide, length, 8);
  const auto end = static_cast<std::size_t>(length);
  std::size_t i = 0;
  while (i < end && text[i]) {
    const std::size_t remaining = end - i;
    const auto byte = static_cast<OdUInt8>(text[i]);
    // The escapes must be tested before the ASCII branch, which would otherwise copy the backslash
    // as an ordinary character.
    if (byte == '\\' && odrxIsUnicodeEscape(text + i, remaining)) {
      *out++ = odrxParseUnicodeEscape(text + i);
      i += 7;
      continue;
    }
    if (byte == '\\' && odrxIsCodeEscape(text + i, remaining)) {
      OdUInt32 code = 0;
      OdCodePageIndex escapeId = CP_UNDEFINED;
      // The escape names its own code page, so the id passed in plays no part in converting it.
      odrxParseCodeEscape(text + i, code, escapeId);
      OdChar unit = 0;
      if (odrxCodeToWideChar(code, escapeId, unit) == eOk) {
        *out++ = unit;
      } else {
        // An escape whose code does not convert is kept literally, all eight characters, so
        // nothing is lost.
        for (int k = 0; k < 8; ++k)
          *out++ = static_cast<OdUInt8>(text[i + k]);
      }
      i += 8;
      continue;
    }
    if (byte < 0x80) {
      *out++ = byte;
      ++i;
      continue;
    }
    // A lead byte whose trail byte lies beyond the text converts as a single byte.
    OdUInt32 code = byte;
    std::size_t consumed = 1;
    // The test for a zero trail byte keeps a lead byte at the end of the text from swallowing the
    // terminator.
    if (remaining >= 2 && text[i + 1] && odrxIsLeadByte(byte, id)) {
      code = byte * 256u + static_cast<OdUInt8>(text[i + 1]);
      consumed = 2;
    }
    OdChar unit = 0;
    // Only bytes from 0x80 get here, so a question mark or a zero can only be the converter's
    // replacement and counts as a failure.
    if (odrxCodeToWideChar(code, id, unit) == eOk && unit != 0 && unit != u'?') {
      *out++ = unit;
    } else if (code > 0xFF && odrxIsDoubleByteCodePage(id)) {
      // The two-byte code is preserved as an escape: 0x8140 under id 38 becomes \M+18140.
      out += odrxFormatCodeEscape(code, id, out, 8);
    } else {
      *out++ = static_cast<OdChar>(code);
    }
    i += consumed;
  }
  finishConversion(wide, out);
}

void odrxUtf8ToWide(const char* text, OdInt32 length, OdWideCharArray& wide) {
  std::size_t end = 0;
  if (text && length == 0) {
    while (text[end])
      ++end;
  } else if (text && length > 0) {
    end = static_cast<std::size_t>(length);
  }
  if (end > kOdMaxCount32 - 1)
    OdArrayBuffer::throwOutOfMemory();
  // One unit per byte is enough: four bytes give two units, and shorter sequences give one.
  OdChar* out = sizeForConversion(wide, static_cast<OdInt32>(end), 1);
  const auto* bytes = reinterpret_cast<const OdUInt8*>(text);
  std::size_t i = 0;
  while (i < end && bytes[i]) {
    const OdUInt8 b0 = bytes[i];
    const std::size_t remaining = end - i;
    if (b0 >= 0xF0 && b0 <= 0xF4 && remaining >= 4 && isContinuation(bytes[i + 1]) &&
        isContinuation(bytes[i + 2]) && isContinuation(bytes[i + 3])) {
      const OdUInt32 codePoint = (b0 & 0x07u) << 18 | (bytes[i + 1] & 0x3Fu) << 12 |
                                 (bytes[i + 2] & 0x3Fu) << 6 | (bytes[i + 3] & 0x3Fu);
      // Rejects four-byte forms of code points that need fewer bytes, and values beyond the
      // Unicode range.
      if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) {
        // F0 9F 98 80 is U+1F600, so the offset is 0xF600 and the pair is D83D DE00.
        const OdUInt32 offset = codePoint - 0x10000;
        *out++ = static_cast<OdChar>(0xD800 + (offset >> 10));
        *out++ = static_cast<OdChar>(0xDC00 + (offset & 0x3FF));
        i += 4;
        continue;
      }
    }
    // Anything else keeps the old reading: a lead byte from 0xE0 starts three bytes, so
    // surrogates written one by one (and lone surrogates) come back as they were.
    if (b0 >= 0xE0 && remaining >= 3 && isContinuation(bytes[i + 1]) &&
        isContinuation(bytes[i + 2])) {
      *out++ =
          static_cast<OdChar>(b0 * 4096u + (bytes[i + 1] & 0x3Fu) * 64u + (bytes[i + 2] & 0x3Fu));
      // The cast to 16 bits above removes the lead byte's marker bits: E2 82 AC adds up to 0xE20AC
      // and leaves 0x20AC.
      i += 3;
    } else if (b0 >= 0xC0 && remaining >= 2 && isContinuation(bytes[i + 1])) {
      *out++ = static_cast<OdChar>((b0 & 0x1Fu) * 64u + (bytes[i + 1] & 0x3Fu));
      i += 2;
    } else {
      *out++ = b0;
      // A byte that starts no complete sequence becomes the unit of the same value, and reading
      // resumes at the next byte.
      ++i;
    }
  }
  finishConversion(wide, out);
}

void odrxWideToUtf8(const OdChar* text, OdInt32 count, OdAnsiCharArray& utf8) {
  std::size_t end = 0;
  if (text && count == 0) {
    while (text[end])
      ++end;
  } else if (text && count > 0) {
    end = static_cast<std::size_t>(count);
  }
  if (end > kOdMaxCount32 / 3)
    OdArrayBuffer::throwOutOfMemory();
  // Three bytes per unit cover the worst case, since a surrogate pair takes four bytes for two
  // units.
  char* out = sizeForConversion(utf8, static_cast<OdInt32>(end), 3);
  for (std::size_t i = 0; i < end; ++i) {
    const OdUInt32 unit = text[i];
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
      *out++ = static_cast<char>(0xC0 | (unit >> 6));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      // The reverse of the split in odrxUtf8ToWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
      // which is 0x1F600.
      const OdUInt32 codePoint = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
      // The low surrogate has been used up with the high one. A surrogate without its partner
      // takes the three-byte branch below.
      ++i;
    } else {
      *out++ = static_cast<char>(0xE0 | (unit >> 12));
      *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  finishConversion(utf8, out);
}

void odrxUtf32ToWide(const char32_t* text, OdInt32 length, OdWideCharArray& wide) {
  const std::size_t end = textEnd(text, length);
  if (end > kOdMaxCount32 / 2)
    OdArrayBuffer::throwOutOfMemory();
  // Two units per code point, for the case that each one needs a surrogate pair.
  OdChar* out = sizeForConversion(wide, static_cast<OdInt32>(end), 2);
  for (std::size_t i = 0; i < end && text[i]; ++i) {
    const char32_t codePoint = text[i];
    if (codePoint > 0x10FFFF) {
      *out++ = 0xFFFD;
    } else if (codePoint >= 0x10000) {
      const char32_t offset = codePoint - 0x10000;
      *out++ = static_cast<OdChar>(0xD800 + (offset >> 10));
      *out++ = static_cast<OdChar>(0xDC00 + (offset & 0x3FF));
    } else {
      *out++ = static_cast<OdChar>(codePoint);
    }
  }
  finishConversion(wide, out);
}

void odrxWideToUtf32(const OdChar* text, OdInt32 count, OdUtf32CharArray& utf32) {
  const std::size_t end = textEnd(text, count);
  if (end > kOdMaxCount32 - 1)
    OdArrayBuffer::throwOutOfMemory();
  // A pair shrinks to one element and everything else maps one to one, so the output is never
  // longer than the input.
  char32_t* out = sizeForConversion(utf32, static_cast<OdInt32>(end), 1);
  for (std::size_t i = 0; i < end && text[i]; ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      *out++ = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else {
      *out++ = unit;
    }
  }
  finishConversion(utf32, out);
}

int odrxFormatUnicodeEscape(OdChar unit, char* buffer, std::size_t bufferSize) {
  if (!buffer || bufferSize < 7)
    return 0;
  buffer[0] = '\\';
  buffer[1] = 'U';
  buffer[2] = '+';
  // The shifts are 12, 8, 4 and 0, so the highest digit comes first and leading zeros are kept:
  // U+00E9 ends in 00E9.
  for (int i = 0; i < 4; ++i)
    buffer[3 + i] = kHexDigits[(unit >> (12 - 4 * i)) & 0xF];
  return 7;
}

int odrxFormatCodeEscape(OdUInt32 code, OdCodePageIndex id, OdChar* buffer,
                         std::size_t bufferSize) {
  if (!buffer || bufferSize < 8)
    return 0;
  buffer[0] = u'\\';
  buffer[1] = u'M';
  buffer[2] = u'+';
  // For a two-byte code the id should be a double-byte one: other ids give digit 0, which is not
  // recognised on reading.
  buffer[3] = static_cast<OdChar>(u'0' + escapeDigitOf(id));
  for (int i = 0; i < 4; ++i)
    buffer[4 + i] = static_cast<OdChar>(kHexDigits[(code >> (12 - 4 * i)) & 0xF]);
  return 8;
}

bool odrxIsUnicodeEscape(const char* text, std::size_t remaining) {
  // The length is tested before any character, so nothing past the remaining bytes is read. A
  // lower-case u is accepted too, though the formatter writes upper case.
  return text && remaining >= 7 && text[0] == '\\' && (text[1] == 'U' || text[1] == 'u') &&
         text[2] == '+' && isHexDigit(text[3]) && isHexDigit(text[4]) && isHexDigit(text[5]) &&
         isHexDigit(text[6]);
}

OdChar odrxParseUnicodeEscape(const char* text) {
  return static_cast<OdChar>(parseHex4(text + 3));
}

bool odrxIsCodeEscape(const char* text, std::size_t remaining) {
  // Limiting the digit to 1 to 5 is what keeps the table lookup in odrxParseCodeEscape within
  // bounds.
  return text && remaining >= 8 && text[0] == '\\' && (text[1] == 'M' || text[1] == 'm') &&
         text[2] == '+' && text[3] >= '1' && text[3] <= '5' && isHexDigit(text[4]) &&
         isHexDigit(text[5]) && isHexDigit(text[6]) && isHexDigit(text[7]);
}

void odrxParseCodeEscape(const char* text, OdUInt32& code, OdCodePageIndex& id) {
  // \M+182A0 gives CP_ANSI_932 and code 0x82A0.
  id = kEscapeCodePages[text[3] - '0'];
  code = parseHex4(text + 4);
}

OdCodePageIndex odrxCodePageFromCharset(OdInt32 charset) {
  switch (charset) {
  case 0: // ANSI
  case 2: // symbol
    return CP_ANSI_1252;
  case 128: // Shift-JIS
    return CP_ANSI_932;
  case 129: // Hangul
    return CP_ANSI_949;
  case 134: // GB 2312
    return CP_ANSI_936;
  case 136: // Big5
    return CP_ANSI_950;
  case 161: // Greek
    return CP_ANSI_1253;
  case 162: // Turkish
    return CP_ANSI_1254;
  case 177: // Hebrew
    return CP_ANSI_1255;
  case 178: // Arabic
    return CP_ANSI_1256;
  case 186: // Baltic
    return CP_ANSI_1257;
  case 204: // Russian
    return CP_ANSI_1251;
  case 222: // Thai
    return CP_ANSI_874;
  case 238: // East Europe
    return CP_ANSI_1250;
  // Includes the default character set, 1. The id returned stands for the current ANSI code page.
  default:
    return CP_UNDEFINED;
  }
}

OdCodePageIndex odrxCodePageFromBigFont(const OdChar* fontPath) {
  if (!fontPath)
    return CP_UNDEFINED;
  // C:\fonts\GBCBIG is cut to GBCBIG, completed to GBCBIG.shx and matched with gbcbig.shx, which
  // gives CP_ANSI_936.
  std::u16string fileName(fontPath);
  const std::size_t separator = fileName.find_last_of(u"\\/");
  if (separator != std::u16string::npos)
    fileName.erase(0, separator + 1);
  // Tested after the folder is removed, so that a dot in a folder name is not taken for an
  // extension.
  if (fileName.find(u'.') == std::u16string::npos)
    fileName += u".shx";

  const BigFont* bigFonts;
  {
    CodePageState& state = codePageState();
    OdMutexAutoLock lock(state.lock);
    state.table.build();
    // Only the pointer is fetched under the lock. The comparisons run outside it on constant data.
    bigFonts = state.table.bigFonts;
  }
  for (std::size_t i = 0; i < std::size(kBigFonts); ++i) {
    // A kind numbers its code page as the digit of a \M+N escape does.
    if (odrxCompareNoCase(fileName.c_str(), bigFonts[i].fileName) == 0)
      return kEscapeCodePages[bigFonts[i].kind];
  }
  return CP_UNDEFINED;
}

// Builds the table ahead of time. Without this call the first lookup would do it.
void odrxInitCodePages() {
  CodePageState& state = codePageState();
  OdMutexAutoLock lock(state.lock);
  state.table.build();
}

void odrxUninitCodePages() {
  {
    CodePageState& state = codePageState();
    OdMutexAutoLock lock(state.lock);
    state.table.clear();
  }
  // Balances the COM initialisation made with the font link, and runs after the table's lock has
  // been released.
  if (g_fontLinkCreated.load())
    CoUninitialize();
}
