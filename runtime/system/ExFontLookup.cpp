/*
 * Turns a typeface with its style and character set into the path of a TrueType file by reading
 * the Windows registry. The lookup opens the CurrentVersion key, lets a substitute replace the
 * face, then walks the installed font values, reducing each name to a bare face plus bold and
 * italic flags before comparing. An exact style or a collection member ends the walk, while a
 * match in another style is kept as a fallback. Registry keys stay open through holders that close
 * them on each way out.
 */
#include "runtime/system/ExFontLookup.h"

#include "runtime/system/OdTtfFaceDescriptor.h"
#include "runtime/text/OdString.h"

#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/registry/WinSystemInfo.h"

#include <string>

namespace {

// Registry value buffers start at this many code units and grow by as many while the value does
// not fit.
constexpr DWORD kBufferStep = 20;

// Owns one registry key and closes it on destruction. Copying is deleted because two holders would
// close the same handle. `open` overwrites the handle without closing an earlier one, so use a
// holder for one key.
class KeyHolder {
public:
  KeyHolder() = default;
  ~KeyHolder() {
    if (m_key)
      RegCloseKey(m_key);
  }
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;

  bool open(HKEY parent, const OdChar* subKey) {
    return RegOpenKeyExW(parent, subKey, 0, KEY_READ, &m_key) == ERROR_SUCCESS;
  }
  HKEY get() const { return m_key; }

private:
  HKEY m_key = nullptr;
};

bool isNtPlatform() {
  OSVERSIONINFOW version{};
  // GetVersionExW requires the structure's size to be set before the call.
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExW(&version) && (version.dwPlatformId & VER_PLATFORM_WIN32_NT) != 0;
}

// The face's substitute from "FontSubstitutes\", or the face itself.
OdString substitutedFace(HKEY base, const OdString& face, OdUInt8 charSet) {
  KeyHolder substitutes;
  if (!substitutes.open(base, u"FontSubstitutes\\"))
    return face;
  OdString valueName;
  valueName.formatPrintf(u"%ls,%d", face, static_cast<int>(charSet));
  DWORD type = 0;
  DWORD bytes = 0;
  // The first query passes no buffer and just learns the size in bytes.
  if (RegQueryValueExW(substitutes.get(), valueName.wideChars(), nullptr, &type, nullptr, &bytes) !=
      ERROR_SUCCESS)
    return face;
  // One unit more than the data needs, left zero, because registry strings may be stored without a
  // terminator.
  std::u16string data(bytes / sizeof(OdChar) + 1, u'\0');
  bytes = static_cast<DWORD>(data.size() * sizeof(OdChar));
  if (RegQueryValueExW(substitutes.get(), valueName.wideChars(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS)
    return face;
  OdString substitute(data.c_str());
  const int comma = substitute.findChar(u',');
  // "Arial,0" gives "Arial"; data without a comma, or with one at the very start, is returned
  // whole.
  return comma > 0 ? substitute.leftPart(comma) : substitute;
}

// The value at `index`, with buffers grown until it fits; false at the end or on an error.
bool enumValue(HKEY key, DWORD index, OdString& name, OdString& data) {
  DWORD nameChars = kBufferStep;
  DWORD dataChars = kBufferStep;
  for (;;) {
    std::u16string nameBuffer(nameChars, u'\0');
    std::u16string dataBuffer(dataChars, u'\0');
    // The call overwrites both lengths, so they are set again on each pass. The name is counted in
    // code units, the data in bytes: 20 units are 40 bytes. A 45-unit name fits on the third pass,
    // at 60.
    DWORD nameLength = nameChars;
    DWORD dataBytes = dataChars * sizeof(OdChar);
    DWORD type = 0;
    const LSTATUS status = RegEnumValueW(key, index, nameBuffer.data(), &nameLength, nullptr, &type,
                                         reinterpret_cast<BYTE*>(dataBuffer.data()), &dataBytes);
    if (status == ERROR_MORE_DATA) {
      nameChars += kBufferStep;
      dataChars += kBufferStep;
      continue;
    }
    if (status != ERROR_SUCCESS)
      return false;
    name = OdString(nameBuffer.c_str());
    data = OdString(dataBuffer.c_str());
    return true;
  }
}

// True when `face` is one of the '&'-separated faces of a collection's name. A bare substring
// test would let "Gothic" find "MSGothic&MSPGothic".
bool isCollectionMember(const OdString& name, const OdString& face) {
  if (name.findChar(u'&') < 0)
    return false;
  int start = 0;
  for (;;) {
    const int end = name.findChar(u'&', start);
    const OdString member = end < 0 ? name.midPart(start) : name.midPart(start, end - start);
    if (member == face)
      return true;
    if (end < 0)
      return false;
    start = end + 1;
  }
}

bool hasFolder(const OdString& fileName) {
  return fileName.findChar(u'\\') >= 0 || fileName.findChar(u'/') >= 0;
}

// The first call returns the size with the terminator, the second the length without it: 11 and 10
// for "C:\Windows". Resizing to the length drops the terminator, which would otherwise cut off the
// appended folder.
OdString windowsFontsFolder() {
  const UINT size = GetWindowsDirectoryW(nullptr, 0);
  std::u16string folder(size, u'\0');
  const UINT length = GetWindowsDirectoryW(folder.data(), size);
  folder.resize(length < size ? length : 0);
  folder += u"\\fonts\\";
  return OdString(folder.c_str());
}

} // namespace

bool exFindTrueTypeFile(const OdTtfFaceDescriptor& descriptor, OdString& fileName) {
  OdString face = descriptor.typeface();
  // An empty face ends the search before `fileName` is touched.
  if (face.isEmpty())
    return false;

  OdString basePath;
  basePath.formatPrintf(u"Software\\Microsoft\\Windows%ls\\CurrentVersion\\",
                        isNtPlatform() ? u" nt" : u"");
  KeyHolder base;
  if (!base.open(HKEY_LOCAL_MACHINE, basePath.wideChars()))
    return false;
  face = substitutedFace(base.get(), face, descriptor.charSet());

  KeyHolder fonts;
  if (!fonts.open(base.get(), u"Fonts\\"))
    return false;

  // " BT" (Bitstream faces) is compared by count and otherwise ignored.
  const int hasBT = face.replaceSubstring(u" BT", u" ");
  face.removeChar(u' ');

  OdString fallback;
  OdString result;
  bool found = false;
  OdString name, data;
  for (DWORD index = 0; !found && enumValue(fonts.get(), index, name, data); ++index) {
    // Removing the suffix leaves the space before it, so "Arial Bold (TrueType)" becomes "Arial
    // Bold " and the style searches below, which need a space on both sides, still match the last
    // word.
    if (name.replaceSubstring(u"(TrueType)", nullptr) == 0)
      continue;
    if (name.replaceSubstring(u" BT", nullptr) != hasBT)
      continue;
    bool bold = false;
    // "Extra Bold" is part of the face, not the bold flag, so its words stay in the name. For "
    // BT" names `bold` stays false altogether.
    if (hasBT != 0)
      name.replaceSubstring(u" Extra Bold ", u" XBd ");
    else if (name.findSubstring(u" Extra Bold ") < 0)
      bold = name.replaceSubstring(u" Bold ", u" ") != 0;
    // Each style word is replaced by a space rather than nothing, so the next one keeps its
    // leading space: "Arial Bold Italic " becomes "Arial Italic ", then "Arial ".
    const bool italic = name.replaceSubstring(u" Italic ", u" ") != 0;
    name.removeChar(u' ');

    if (name == face) {
      // A later value in another style replaces an earlier fallback.
      fallback = data;
      if (bold == descriptor.isBold() && italic == descriptor.isItalic()) {
        result = data;
        found = true;
      }
    } else if (isCollectionMember(name, face)) {
      result = data;
      found = true;
    }
  }
  if (!found)
    result = fallback;

  if (!result.isEmpty() && !hasFolder(result)) {
    OdString inFolder = windowsFontsFolder();
    inFolder += result;
    result = inFolder;
  }
  fileName = result;
  return !fileName.isEmpty();
}
