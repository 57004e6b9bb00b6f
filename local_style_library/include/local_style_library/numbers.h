// Number rules of the records: rounding to n decimals and the text form of floats.
#pragma once

#include <string>

namespace local_style_library {

// The double nearest to the correct rounding of the exact binary value of `x`
// to `decimals` places, halfway cases to even: 2.675 gives 2.67 (its binary
// value lies below the half), 0.125 gives 0.12, 0.375 gives 0.38.
double round_to(double x, int decimals);

// The shortest text that reads back as `x`: plain notation with at least one
// digit after the point while the decimal exponent lies from -4 to 15 (120.0,
// 0.0001, 1000000000000000.0), otherwise exponent notation with a sign and at
// least two digits (1e+16, 2.5e-05). Not-a-number and infinities give NaN,
// Infinity and -Infinity.
std::string float_text(double x);

}  // namespace local_style_library
