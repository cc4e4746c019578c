// Euclidean division of signed whole numbers in double precision, shared by
// the division tool and the GCD and LCM tool.
#pragma once

// a = b x q + r with 0 <= r < |b|: prints the division line (texts 164/165)
// and returns r, with the quotient in *q. On a failure (cancelled entry,
// division by zero, numbers not whole, a failed check) prints its text
// (169, 166, 168, 167), sets ERROR to 1 and returns 0.
double divide_with_remainder(double a, double b, double* q);

// The fraction and the integer part of x (truncated toward zero), split in
// long double.
double fraction_part(double x);
double integer_part(double x);
