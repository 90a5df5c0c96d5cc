// Selection files: a found set written to disk as a flat run of signed 32-bit little-endian
// message IDs, with no header, count or terminator. A file is tied to no database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvaro::search {

// Reads whole 4-byte records in file order; a last piece of fewer than 4 bytes is ignored.
// The IDs are taken as they stand: not sorted, not cleared of repeats. Returns false when the
// file cannot be opened or read; the IDs read up to that point are kept in ids.
bool ReadSelectionFile(const std::string& path, std::vector<int32_t>& ids);

// Writes the IDs in order, replacing any file of that name. Returns false on any failure.
bool WriteSelectionFile(const std::string& path, const std::vector<int32_t>& ids);

}  // namespace tolvaro::search
