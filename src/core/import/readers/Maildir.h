// A Maildir folder, as mail servers and clients keep mail: one file per message in the
// subdirectories cur/ (messages seen) and new/ (messages not yet seen); tmp/ holds deliveries
// in progress and is not read. A file's name begins with the time of its delivery in seconds:
//
//   cur/1046686500.M12P345.mail.example.cz:2,S
//   new/1046690000.M13P346.mail.example.cz
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::import {

// The delivery time a file name begins with: its leading decimal digits; nothing for a name
// that does not begin with a digit.
std::optional<int64_t> DeliveryTimeOf(std::string_view fileName);

// The paths of the messages under the root (which ends with "/"): the regular files of cur/
// and new/ whose names do not begin with ".", in delivery order: by the time in the name, then
// by the name; files with no time in their names come last. A missing cur/ or new/ gives
// nothing.
std::vector<std::string> MaildirMessages(const std::string& root);

// Whether the directory holds a cur/ subdirectory, the sign of a Maildir.
bool IsMaildir(const std::string& directory);

}  // namespace tolvaro::import
