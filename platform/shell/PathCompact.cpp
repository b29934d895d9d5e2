// Paths shortened with "..." to fit a width in a device context's font.

#include "platform/shell/WinShell.h"

#include "platform/gdi/WinGdi.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool separator(char16_t c) {
  return c == u'/' || c == u'\\';
}

// Whether cutting the text after `length` units keeps surrogate pairs whole.
bool whole(std::u16string_view text, std::size_t length) {
  return length == 0 || length >= text.size() ||
         !(text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00);
}

class Measure {
public:
  Measure(HDC hdc, UINT width) : m_hdc(hdc), m_width(width) {}

  bool fits(std::u16string_view text) const {
    if (text.empty())
      return true;
    SIZE size{0, 0};
    if (!GetTextExtentPoint32W(m_hdc, text.data(), static_cast<int>(text.size()), &size))
      return false;
    return size.cx >= 0 && static_cast<UINT>(size.cx) <= m_width;
  }

  // The most units of `head` (up to `most`) that fit in front of `tail`; -1 when none do.
  std::ptrdiff_t longest(std::u16string_view head, std::size_t most,
                         std::u16string_view tail) const {
    for (std::size_t length = std::min(most, head.size()) + 1; length-- > 0;) {
      if (whole(head, length) &&
          fits(std::u16string(head.substr(0, length)) + std::u16string(tail)))
        return static_cast<std::ptrdiff_t>(length);
    }
    return -1;
  }

private:
  HDC m_hdc;
  UINT m_width;
};

} // namespace

BOOL PathCompactPathW(HDC hdc, LPWSTR path, UINT width) {
  if (!hdc || !path)
    return FALSE;
  const std::u16string text(path);
  const Measure measure(hdc, width);
  if (measure.fits(text))
    return TRUE;
  // The file name: after the last separator that does not end the path.
  std::size_t end = text.size();
  while (end > 0 && separator(text[end - 1]))
    --end;
  std::size_t slash = std::u16string::npos;
  for (std::size_t i = end; i-- > 0;) {
    if (separator(text[i])) {
      slash = i;
      break;
    }
  }
  const std::u16string name = slash == std::u16string::npos ? text : text.substr(slash + 1);
  std::u16string result;
  // Leading characters, "...", the separator and the name; never longer than the path.
  if (slash != std::u16string::npos && slash >= 3) {
    const std::u16string tail = u"..." + std::u16string(1, text[slash]) + name;
    const std::ptrdiff_t length = measure.longest(text, slash - 3, tail);
    if (length >= 0)
      result = text.substr(0, static_cast<std::size_t>(length)) + tail;
  }
  // Else the name's first characters and "...", or as many dots as fit.
  if (result.empty()) {
    const std::size_t most = text.size() >= 3 ? text.size() - 3 : 0;
    const std::ptrdiff_t length = measure.longest(name, most, u"...");
    if (length >= 0) {
      result = name.substr(0, static_cast<std::size_t>(length)) + u"...";
    } else {
      result = u"...";
      while (!result.empty() && !measure.fits(result))
        result.pop_back();
    }
    if (result.size() > text.size())
      result.resize(text.size());
  }
  std::copy(result.begin(), result.end(), path);
  path[result.size()] = 0;
  return TRUE;
}
