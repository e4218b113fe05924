// Finding a row in one of the core's tables of kinds (modules, formats, looks) by one of its fields.
#pragma once

#include <span>

namespace dotforge {

// The row whose field equals the key, or none.
template <auto Field, typename Row, typename Key> const Row* Lookup(std::span<const Row> rows, const Key& key) {
    for (const Row& row : rows) {
        if (row.*Field == key) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace dotforge
