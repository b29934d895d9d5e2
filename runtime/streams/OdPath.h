#pragma once
// Folder-path text with "\" as the only separator. Components compare exactly (case-sensitive).

class OdString;

// Folds "\.\" and "\<name>\..\" steps out of `path` in place. False when a ".." step climbs above
// the first component (the path is then left partly folded).
bool odrxNormalisePath(OdString& path);

// The folder `target` relative to the folder `base`, ending in "\" (..\c\, .\c\). False when
// either text is empty or their first components differ (no common root, such as other drives).
bool odrxRelativePath(const OdString& base, const OdString& target, OdString& relative);
