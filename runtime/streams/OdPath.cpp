#include "runtime/streams/OdPath.h"

#include "runtime/text/OdString.h"

namespace {

constexpr int kNone = -1;

// End of the component that starts at `start`: the next backslash, or the text's length.
int componentEnd(const OdString& text, int start) {
  const int backslash = text.findChar(u'\\', start);
  return backslash < 0 ? text.length() : backslash;
}

bool sameRange(const OdString& a, int aStart, int aEnd, const OdString& b, int bStart, int bEnd) {
  if (aEnd - aStart != bEnd - bStart)
    return false;
  for (int i = 0; i < aEnd - aStart; ++i) {
    if (a.charAt(aStart + i) != b.charAt(bStart + i))
      return false;
  }
  return true;
}

} // namespace

bool odrxNormalisePath(OdString& path) {
  // Repeated until none is left: "\.\.\" holds a second step that one left-to-right pass skips.
  while (path.replaceSubstring(u"\\.\\", u"\\") > 0) {
  }
  int searchFrom = 0;
  for (;;) {
    const int step = path.findSubstring(u"\\..\\", searchFrom);
    if (step < 0)
      return true;
    int previous = step - 1;
    while (previous >= 0 && path.charAt(previous) != u'\\')
      --previous;
    if (previous < 0)
      return false;
    // "\name\.." goes; the backslash after the ".." stays.
    path.removeRange(previous, step - previous + 3);
    searchFrom = previous;
  }
}

bool odrxRelativePath(const OdString& base, const OdString& target, OdString& relative) {
  if (base.isEmpty() || target.isEmpty())
    return false;
  // Positions are 0 at the start, then the backslash in front of the current component.
  int basePos = 0;
  int targetPos = 0;
  int baseStart = 0;
  int targetStart = 0;
  bool commonRoot = false;
  for (;;) {
    const int baseEnd = componentEnd(base, baseStart);
    const int targetEnd = componentEnd(target, targetStart);
    if (!sameRange(base, baseStart, baseEnd, target, targetStart, targetEnd))
      break;
    commonRoot = true;
    basePos = baseEnd < base.length() ? baseEnd : kNone;
    targetPos = targetEnd < target.length() ? targetEnd : kNone;
    if (basePos == kNone || targetPos == kNone)
      break;
    baseStart = basePos + 1;
    targetStart = targetPos + 1;
  }
  if (!commonRoot)
    return false;

  relative.makeEmpty();
  if (basePos != kNone) {
    // One step up for each folder of the base below the common part; a backslash that ends the
    // base closes its last folder and counts for nothing.
    for (int i = basePos; i < base.length() - 1; ++i) {
      if (base.charAt(i) == u'\\')
        relative += u"..\\";
    }
  }
  if (relative.isEmpty())
    relative = u".\\";
  if (targetPos != kNone) {
    const int from = target.charAt(targetPos) == u'\\' ? targetPos + 1 : targetPos;
    relative += target.midPart(from);
  }
  if (relative.charAt(relative.length() - 1) != u'\\')
    relative += u'\\';
  return true;
}
