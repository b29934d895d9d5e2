#pragma once
// B-spline basis functions: the knot span of a parameter, the basis functions and their
// derivatives by recursion, all non-zero basis functions with their derivatives in one table, and
// the offset of a NURBS surface's control net.

#include "runtime/OdTypes.h"

class OdGeKnotVector;
class OdGeNurbSurface;

// The span i with U[i] <= x < U[i + 1] for a degree p over the knots U, or -1 when x lies outside
// [U[p], U[m - p - 1]] (m knots). Within 1e-10 of either end x counts as that end, and the end of
// the range belongs to the last span, m - p - 2.
int odgeFindSpan(double x, const OdGeKnotVector& knots, int p);

// N(i, p)(x) by the Cox-de Boor recursion; a knot span within the knot tolerance counts as empty.
// N(i, 0) is 1 on [U[i], U[i + 1]) and at x equal to both U[i + 1] and the last knot. OdError 5
// for a negative degree.
double odgeBasisFunction(const OdGeKnotVector& knots, int i, int p, double x);
// dN(i, p)/dx; 0 for p = 0.
double odgeBasisFunctionDeriv1(const OdGeKnotVector& knots, int i, int p, double x);
// d²N(i, p)/dx²; 0 for p <= 1.
double odgeBasisFunctionDeriv2(const OdGeKnotVector& knots, int i, int p, double x);

// The span of x (as odgeFindSpan), and in a new (p + 1) x (p + 1) double table the values of the
// p + 1 basis functions that are not zero there (row 0) and their derivatives of orders 1 to n
// (rows 1 to n; the rows after n are not written). The caller frees the table with
// odgeFreeDoubleTable. For x outside the range: -1, and the table handle is left alone. OdError 5
// when n > p, since the table has no row for such an order.
int odgeBasisFunctionDerivs(const OdGeKnotVector& knots, double x, int p, int n, double**& table);

// A table of rows x columns doubles: one block with the rows contiguous, and rows + 1 row
// pointers of which the last is null. Both come from the process heap (OdError 9 when they cannot
// be had; OdError 5 for a negative size).
double** odgeAllocDoubleTable(int rows, int columns);
// Frees the table and sets the handle to null; a null handle is left alone.
void odgeFreeDoubleTable(double**& table);

// Moves every control point of the surface by `distance` along the averaged normal of its control
// net; false, with the surface unchanged, when the net has no normal. Defined with the NURBS
// surface class.
bool odgeOffsetNurbSurfaceControlNet(OdGeNurbSurface& surface, double distance);
