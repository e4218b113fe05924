// The names the text formats give their identifiers: which each language takes, and why it refuses the others.
// The checks take ASCII identifiers of at most 63 characters (letters, digits and '_', not starting with a
// digit), the length every C compiler tells apart and the longest name a listing's first line holds. Each
// problem text is "" for a name the language takes, and otherwise what is wrong with it, to follow the name
// ("pic2 is ...").
#pragma once

#include "core/kinds.h"

#include <string>
#include <string_view>

namespace dotforge {

// The C array and the Asm label, and XBM: a C identifier that is no keyword of C or GNU C and not reserved for
// the compiler (a leading "__", or '_' and a capital letter).
std::string CNameProblem(std::string_view name);
bool IsListingName(std::string_view name);

// The C/C++ header: a name IsListingName takes that is also no keyword of C++, whose upper case (the stem of
// NAME_WIDTH, NAME_HEIGHT and NAME_SIZE) is not reserved for the compiler either, and that clashes with nothing
// <stdint.h> declares or reserves: int..._t and uint..._t; INT... and UINT... macros ending in _MAX, _MIN, _C or
// _WIDTH, and the other limits; and NAME_WIDTH is none of its _WIDTH macros (INT8_WIDTH, SIZE_WIDTH).
std::string HeaderNameProblem(std::string_view name);
bool IsHeaderName(std::string_view name);

// Python: no keyword, and none of the special names that start and end with "__".
std::string PythonNameProblem(std::string_view name);
bool IsPythonName(std::string_view name);

// Rust: no keyword, strict or reserved, and not '_' alone.
std::string RustNameProblem(std::string_view name);
bool IsRustName(std::string_view name);

// Why the format cannot take `name` for its identifiers: the problem of the language its row's check stands
// for; "" when it takes the name, or when the format has no names.
std::string NameProblem(Format format, std::string_view name);

// The name in upper case: the stem of the constants beside the data (NAME_WIDTH).
std::string UpperName(std::string_view name);

} // namespace dotforge
