#pragma once
// What the entity grid of a table (the form older files carry beside the content) holds, for the
// tests of the file readers above the entities.

#include "runtime/OdTypes.h"

struct OdTableBreakData;

class OdDbTable;
class OdDbTableContent;

struct OdTestTableGrid {
  OdInt32 rows = 0;
  OdInt32 columns = 0;
  OdInt32 valueFlags = 0;
  // Cells whose override flags hold bits above 17.
  int cellsWithHighOverrideBits = 0;
  // The text height of the last row's first cell and the horizontal cell margin, resolved through
  // cell, row kind and table style.
  double lastRowTextHeight = 0.0;
  double horizontalCellMargin = 0.0;
};

OdTestTableGrid odTestTableGrid(const OdDbTable* table);

// The table's break data, to set or read in tests of its drawing.
OdTableBreakData& odTestTableBreakData(OdDbTable* table);

// The content the table's operations work on, to set or read typed cell values in tests.
OdDbTableContent* odTestTableContent(const OdDbTable* table);

// Reads the pre-2007 section of the table's round-trip record into its grid again: true when the
// section's cell data table gave the cells (false without one, or with one that does not fit).
bool odTestRestorePre2007Cells(OdDbTable* table);
